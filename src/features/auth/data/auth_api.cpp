/*
 * Turns each auth operation into one request of the shared client and takes from the answer what
 * the caller needs. Steps before a session exists go through _open, while me, setLanguage and
 * logout use the client directly. Two flows hang on a token: startLogin gives the one that
 * password, verify and resend send back, and startReset the one for confirmReset. Neither is kept
 * here, so the caller holds it between calls.
 */
#include "features/auth/data/auth_api.h"

namespace velmora {

// Each request is made in a statement of its own and then awaited: arguments
// built inside a co_await expression would be destroyed twice by g++ 12.

namespace {

// JSON strings are UTF-8, and so is what toStdString gives, so names outside ASCII pass unharmed.
std::string text(const QString &value)
{
    return value.toStdString();
}

} // namespace

// Path and body are taken by value, so they live in the coroutine's own frame while the request is
// awaited.
QCoro::Task<Json> AuthApi::_open(QString path, Json body)
{
    auto request = m_client->post(path, std::move(body), false);
    co_return co_await std::move(request);
}

QCoro::Task<Account> AuthApi::me()
{
    auto request = m_client->get(QStringLiteral("/auth/me/"));
    Json answer = co_await std::move(request);
    // The Account constructor checks the answer, so a malformed one throws here and not in a later
    // getter.
    co_return Account(std::move(answer));
}

QCoro::Task<void> AuthApi::setLanguage(QString language)
{
    // Only the language is sent and the answer is dropped; the caller updates its own account, as
    // saveLanguage does with withLanguage.
    auto request = m_client->patch(QStringLiteral("/auth/me/"), Json{{"language", text(language)}});
    co_await std::move(request);
}

QCoro::Task<QString> AuthApi::startLogin(QString login)
{
    auto request = _open(QStringLiteral("/auth/login/"), Json{{"login", text(login)}});
    const Json answer = co_await std::move(request);
    co_return JsonRead::string(answer, "auth");
}

QCoro::Task<Json> AuthApi::password(QString flow, QString password)
{
    auto request = _open(QStringLiteral("/auth/login/password/"), Json{{"auth", text(flow)}, {"password", text(password)}});
    const Json answer = co_await std::move(request);
    // An answer that is not an object fails here, before AuthStep::fromJson looks for keys in it.
    co_return JsonRead::asObject(answer);
}

QCoro::Task<Json> AuthApi::verify(QString flow, QString method, QString code)
{
    auto request = _open(QStringLiteral("/auth/login/verify/"),
                         Json{{"auth", text(flow)}, {"method", text(method)}, {"code", text(code)}});
    const Json answer = co_await std::move(request);
    co_return JsonRead::asObject(answer);
}

QCoro::Task<void> AuthApi::resend(QString flow)
{
    auto request = _open(QStringLiteral("/auth/login/resend/"), Json{{"auth", text(flow)}});
    co_await std::move(request);
}

// All five parameters are strings, so swapped arguments compile: the order is first name,
// language, last name, password, user name.
QCoro::Task<Json> AuthApi::signup(QString firstName, QString language, QString lastName, QString password, QString username)
{
    // One password fills both fields, so they cannot differ; comparing a repeated entry is up to
    // the caller, before this call.
    auto request = _open(QStringLiteral("/auth/signup/"), Json{{"username", text(username)},
                                                               {"first_name", text(firstName)},
                                                               {"last_name", text(lastName)},
                                                               {"password", text(password)},
                                                               {"password2", text(password)},
                                                               {"language", text(language)}});
    const Json answer = co_await std::move(request);
    co_return JsonRead::asObject(answer);
}

QCoro::Task<QString> AuthApi::startReset(QString login)
{
    auto request = _open(QStringLiteral("/auth/password/reset/"), Json{{"login", text(login)}});
    const Json answer = co_await std::move(request);
    co_return JsonRead::string(answer, "reset");
}

QCoro::Task<void> AuthApi::confirmReset(QString code, QString password, QString reset)
{
    auto request = _open(QStringLiteral("/auth/password/reset/confirm/"), Json{{"reset", text(reset)},
                                                                               {"code", text(code)},
                                                                               {"password", text(password)},
                                                                               {"password2", text(password)}});
    co_await std::move(request);
}

QCoro::Task<void> AuthApi::logout()
{
    // Ends the session of the current token, so it has to run before the tokens are cleared;
    // AuthController::logout keeps that order.
    auto request = m_client->post(QStringLiteral("/auth/logout/"));
    co_await std::move(request);
}

} // namespace velmora
