/*
 * Shows and removes desktop notifications through the local-notification plug-in, turning its
 * callbacks into awaited calls. start initializes the service and records whether it agreed; the
 * other operations pack their request into a Call and pass it to perform, which does nothing until
 * that flag is set. Exceptions and reported errors end in the debug log.
 */
#include "core/platform/system_notifier.h"

#include "core/debug_log.h"
#include "core/platform/platform_call.h"
#include "velmora/engine/plugins.h"

#include <stdexcept>

namespace velmora {

namespace {

constexpr char className[] = "SystemNotifier";

using Service = engine::LocalNotifications;

// PlatformCall carries a single value, so the two arguments of the service's callback travel
// together in this struct.
struct Outcome {
    bool ok = false;
    QString error;
};

// One call to the service, waited for; its failure is logged, never raised.
using Call = std::function<void(Service &, Service::Done)>;

// The notifier through the platform's local-notification plug-in.
class PluginNotifier final : public SystemNotifier {
public:
    explicit PluginNotifier(std::shared_ptr<Service> service) : m_service(std::move(service)) {}

    QCoro::Task<void> start(const OpenHandler &onOpen) override { return run(onOpen); }

    QCoro::Task<void> show(const SystemNotification &n) override
    {
        // The closure owns a copy of the notification, so it does not depend on the caller's
        // reference. An absent payload is sent as an empty string.
        Call call = [n](Service &service, Service::Done done) {
            service.show(n.id, n.title, n.body, n.payload.value_or(QString()), std::move(done));
        };
        return perform(std::move(call));
    }

    QCoro::Task<void> cancel(qint64 id) override
    {
        Call call = [id](Service &service, Service::Done done) { service.cancel(id, std::move(done)); };
        return perform(std::move(call));
    }

    QCoro::Task<void> cancelAll() override
    {
        Call call = [](Service &service, Service::Done done) { service.cancelAll(std::move(done)); };
        return perform(std::move(call));
    }

private:
    static PlatformCall<Outcome> request(const std::shared_ptr<Service> &service, const Call &call)
    {
        return PlatformCall<Outcome>([service, call](PlatformCall<Outcome>::Answer answer) {
            call(*service, [answer](bool ok, const QString &error) { answer({ok, error}); });
        });
    }

    // Takes the handler by value because a coroutine keeps a reference parameter as a reference,
    // and the caller's handler may be gone after the wait.
    QCoro::Task<void> run(OpenHandler onOpen)
    {
        try {
            if (!m_service)
                throw std::runtime_error("no local-notification plug-in is registered");
            // The handler runs in the service's signal delivery; nothing may escape it.
            Service::OpenHandler opened = [onOpen](const QString &payload) {
                try {
                    if (onOpen)
                        onOpen(payload, std::nullopt);
                } catch (const std::exception &error) {
                    logFailure(className, error);
                }
            };
            // The notifier may be destroyed while the service is still answering. m_alive dies
            // with it, so an expired watch means that m_ready no longer exists and must not be
            // written.
            std::weak_ptr<bool> alive = m_alive;
            auto call = request(m_service, [opened](Service &service, Service::Done done) {
                service.initialize(opened, std::move(done));
            });
            const Outcome outcome = co_await call;
            // The text is tested here, not the flag: a refusal without a text leaves the notifier
            // not ready and writes no log line.
            if (!outcome.error.isEmpty())
                logFailure(className, outcome.error);
            if (!alive.expired())
                m_ready = outcome.ok;
        } catch (const std::exception &error) {
            logFailure(className, error);
        }
    }

    QCoro::Task<void> perform(Call what)
    {
        // Also covers an absent plug-in, since run then fails before it can set the flag; the
        // service pointer below is therefore not null.
        if (!m_ready)
            co_return;
        try {
            auto call = request(m_service, what);
            const Outcome outcome = co_await call;
            if (!outcome.ok)
                logFailure(className, outcome.error);
        } catch (const std::exception &error) {
            logFailure(className, error);
        }
    }

    std::shared_ptr<Service> m_service;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_ready = false;
};

} // namespace

std::unique_ptr<SystemNotifier> SystemNotifier::forPlatform(engine::PluginRegistry &registry)
{
    return std::make_unique<PluginNotifier>(registry.get<Service>(engine::plugin_names::localNotifications));
}

} // namespace velmora
