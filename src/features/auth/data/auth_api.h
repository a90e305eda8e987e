#pragma once

#include "core/network/api_client.h"
#include "features/auth/data/account.h"

#include <QCoroTask>
#include <QString>

namespace velmora {

// The sign-in flow, sign-up, password reset, sign-out and the user's own record.
// Calls that need no session go without a token and never refresh one.
// Every failure is the ApiException of the client.
class AuthApi {
public:
    explicit AuthApi(ApiClient &client) : m_client(&client) {}

    ApiClient &client() const { return *m_client; }

    QCoro::Task<Account> me();
    QCoro::Task<void> setLanguage(QString language);

    // The flow token that every later step of this sign-in sends back as "auth".
    QCoro::Task<QString> startLogin(QString login);
    // The step's answer object; the session controller reads it.
    QCoro::Task<Json> password(QString flow, QString password);
    QCoro::Task<Json> verify(QString flow, QString method, QString code);
    QCoro::Task<void> resend(QString flow);
    // The token answer ("access", "refresh").
    QCoro::Task<Json> signup(QString firstName, QString language, QString lastName, QString password, QString username);

    // The reset token for confirmReset.
    QCoro::Task<QString> startReset(QString login);
    QCoro::Task<void> confirmReset(QString code, QString password, QString reset);

    QCoro::Task<void> logout();

private:
    QCoro::Task<Json> _open(QString path, Json body);

    ApiClient *m_client;
};

} // namespace velmora
