/*
 * Asks the host program over a method channel whether the program starts at login, and tells it to
 * change that. Each request becomes an awaitable PlatformCall, and answerOf turns its result into
 * a value or an exception. The two public coroutines catch that exception and log it, so a caller
 * sees only none or a finished task.
 */
#include "core/platform/autostart.h"

#include "core/debug_log.h"
#include "core/platform/platform_call.h"
#include "velmora/engine/method_channel.h"

#include <stdexcept>

namespace velmora {

namespace {

constexpr char className[] = "Autostart";

PlatformCall<engine::MethodResult> invoke(engine::BinaryMessenger &messenger, const char *method,
                                          const engine::EncodableValue &argument)
{
    // Nothing is sent until the result is awaited. The messenger is held by reference and the
    // method name by pointer, so both must last until then.
    return PlatformCall<engine::MethodResult>([&messenger, method, argument](auto answer) {
        engine::MethodChannel(messenger, Autostart::channel).invokeMethod(method, argument, answer);
    });
}

// The success value; a failure of the call raises.
engine::EncodableValue answerOf(const char *method, const engine::MethodResult &result)
{
    using Kind = engine::MethodResult::Kind;
    switch (result.kind) {
    case Kind::Success:
        return result.value;
    case Kind::NotImplemented:
        throw std::runtime_error(std::string("nothing answers \"") + method + "\" on " + Autostart::channel);
    case Kind::Error:
        // Leaves the switch for the shared text below: code "E1" with message "denied" reads
        // "isEnabled" failed: E1: denied.
        break;
    }
    std::string text = std::string("\"") + method + "\" failed: " + result.errorCode;
    if (!result.errorMessage.empty())
        text += ": " + result.errorMessage;
    throw std::runtime_error(text);
}

} // namespace

QCoro::Task<std::optional<bool>> Autostart::isEnabled() const
{
    try {
        auto call = invoke(*m_messenger, "isEnabled", {});
        const engine::EncodableValue answer = answerOf("isEnabled", co_await call);
        // Null is a regular answer and gives none without a log line, unlike a value of the wrong
        // type, which is raised and logged below.
        if (answer.isNull())
            co_return std::nullopt;
        if (const bool *enabled = answer.getIf<bool>())
            co_return *enabled;
        throw std::runtime_error("\"isEnabled\" answered something other than a boolean");
    } catch (const std::exception &error) {
        logFailure(className, error);
    }
    co_return std::nullopt;
}

QCoro::Task<void> Autostart::setEnabled(bool enabled) const
{
    try {
        auto call = invoke(*m_messenger, "setEnabled", engine::EncodableValue(enabled));
        // Called only for its exception on failure; the success value is dropped.
        answerOf("setEnabled", co_await call);
    } catch (const std::exception &error) {
        logFailure(className, error);
    }
}

} // namespace velmora
