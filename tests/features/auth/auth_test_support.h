#pragma once

// Helpers of the sign-in tests.
#include "core/network/api_exception.h"
#include "features/auth/application/auth_controller.h"
#include "standin/demo_accounts.h"
#include "support/coro.h"

#include <optional>

namespace velmora::test {

inline const QString demoPassword = QString::fromLatin1(standin::demoPassword);

// The ApiException a call ends with, none when it succeeds.
template <typename T> std::optional<ApiException> failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const ApiException &e) {
        return e;
    }
    return std::nullopt;
}

// A text as it stands, any other value as its JSON.
inline QString str(const Json &j)
{
    return QString::fromStdString(j.is_string() ? j.get<std::string>() : j.dump());
}

// The sign-in screen's road: the flow token, the password, the code when one is asked for.
inline QCoro::Task<void> signInAs(AuthController &auth, QString login, QString method = {}, QString code = {})
{
    auto start = auth.api().startLogin(login);
    const QString flow = co_await std::move(start);
    auto first = auth.password(flow, demoPassword);
    const AuthStep step = co_await std::move(first);
    if (!step.done) {
        auto second = auth.verify(flow, method, code);
        co_await std::move(second);
    }
}

} // namespace velmora::test
