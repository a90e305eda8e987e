#pragma once

// Helpers of the sign-in tests.
#include "core/network/api_exception.h"
#include "features/auth/application/auth_controller.h"
#include "standin/demo_accounts.h"
#include "support/api_support.h"
#include "support/coro.h"

#include <optional>

namespace velmora::test {

inline const QString demoPassword = QString::fromLatin1(standin::demoPassword);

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
