/*
 * Sends the settings pages' requests for profile, password, phone, two-factor sign-in, sessions,
 * plan and storage, and turns the answers into typed data. Each method builds a path and a JSON
 * body, awaits the shared m_api, and lets its exceptions pass to the caller. The three methods
 * that need two answers start both requests first and then wait in joint, which reports failures
 * as one JointRequestError. Changes that may need a further proof add it to their body through
 * addProof.
 */
#include "features/settings/data/settings_api.h"

#include <QUrl>

#include <utility>

namespace velmora {

namespace {

// JSON strings hold UTF-8, which is what toStdString gives.
std::string text(const QString &s)
{
    return s.toStdString();
}

// Both answers, once both requests have ended; the two were started by the caller.
QCoro::Task<std::pair<Json, Json>> joint(QCoro::Task<Json> first, QCoro::Task<Json> second)
{
    Json a, b;
    std::exception_ptr failedA, failedB;
    // The exception is kept and not let out, because leaving here would drop the second request
    // while it may still run.
    try {
        a = co_await std::move(first);
    } catch (...) {
        failedA = std::current_exception();
    }
    try {
        b = co_await std::move(second);
    } catch (...) {
        failedB = std::current_exception();
    }
    // If only one request failed, the other pointer is null, which tells the catcher which of the
    // two it was.
    if (failedA || failedB)
        throw JointRequestError(failedA, failedB);
    co_return std::pair{std::move(a), std::move(b)};
}

const QString configPath = QStringLiteral("/config/");

} // namespace

// The message is fixed; the real causes are in the two pointers, in the order the requests were
// given to joint, and have to be rethrown to be read.
JointRequestError::JointRequestError(std::exception_ptr first, std::exception_ptr second)
    : std::runtime_error("one of two requests failed"), first(std::move(first)), second(std::move(second))
{
}

// No method adds nothing. "session" adds only current_method, as it has no code to send. An empty
// method adds only current_code, and any other adds both.
void SettingsApi::addProof(Json &body, const std::optional<QString> &method, const QString &proofCode)
{
    if (!method)
        return;
    if (!method->isEmpty())
        body["current_method"] = text(*method);
    if (*method != QLatin1String("session"))
        body["current_code"] = text(proofCode);
}

QCoro::Task<void> SettingsApi::updateProfile(Json changes)
{
    // A local of the coroutine, so the path lives until the request has ended, even if the callee
    // holds a reference to it.
    const QString path = QStringLiteral("/auth/me/");
    co_await m_api->patch(path, std::move(changes));
}

QCoro::Task<void> SettingsApi::changeUsername(QString password, QString username)
{
    const QString path = QStringLiteral("/auth/me/username/");
    const Json body{{"username", text(username)}, {"password", text(password)}};
    co_await m_api->post(path, body);
}

QCoro::Task<void> SettingsApi::uploadPhoto(QString localPath)
{
    const QString path = QStringLiteral("/auth/me/photo/");
    // Maps the form field to a local path; the file itself is not opened or checked here.
    const FormFields files{{QStringLiteral("photo"), localPath}};
    co_await m_api->upload(path, files);
}

QCoro::Task<void> SettingsApi::deletePhoto()
{
    const QString path = QStringLiteral("/auth/me/photo/");
    co_await m_api->del(path);
}

QCoro::Task<void> SettingsApi::changePassword(QString current, QString password, QString repeated)
{
    const QString path = QStringLiteral("/auth/password/");
    // The new password and its repetition are not compared here; both are sent as they are.
    const Json body{{"old_password", text(current)}, {"password", text(password)},
                                    {"password2", text(repeated)}};
    co_await m_api->post(path, body);
}

QCoro::Task<PhoneCodeSent> SettingsApi::requestPhone(QString password, QString phone)
{
    const QString path = QStringLiteral("/auth/phone/");
    const Json body{{"phone", text(phone)}, {"password", text(password)}};
    const Json answer = co_await m_api->post(path, body);
    co_return PhoneCodeSent::fromJson(answer);
}

QCoro::Task<void> SettingsApi::verifyPhone(QString code, std::optional<QString> method, QString proofCode)
{
    const QString path = QStringLiteral("/auth/phone/verify/");
    Json body{{"code", text(code)}};
    // The code being verified goes under "code" and the proof under "current_code", so the two do
    // not overwrite each other.
    addProof(body, method, proofCode);
    co_await m_api->post(path, std::move(body));
}

QCoro::Task<std::optional<PhoneUnlinkPending>> SettingsApi::unlinkPhone(std::optional<QString> method, QString proofCode,
                                                                        QString password)
{
    const QString path = QStringLiteral("/auth/phone/");
    Json body{{"password", text(password)}};
    addProof(body, method, proofCode);
    const Json answer = co_await m_api->del(path, std::move(body));
    // A null answer gives none, and any other is read as a pending unlink. A normal return alone
    // does not say which it was, so the caller has to look at the result.
    if (answer.is_null())
        co_return std::nullopt;
    co_return PhoneUnlinkPending::fromJson(answer);
}

QCoro::Task<TotpSetup> SettingsApi::startTotp(QString password)
{
    const QString path = QStringLiteral("/auth/2fa/totp/");
    const Json body{{"password", text(password)}};
    const Json answer = co_await m_api->post(path, body);
    co_return TotpSetup::fromJson(answer);
}

QCoro::Task<QStringList> SettingsApi::enableTotp(QString code)
{
    const QString path = QStringLiteral("/auth/2fa/totp/enable/");
    const Json body{{"code", text(code)}};
    const Json answer = co_await m_api->post(path, body);
    // The recovery codes leave only as this return value; nothing here stores them.
    co_return textList(JsonRead::asObject(answer), "recovery_codes");
}

QCoro::Task<void> SettingsApi::disableTotp(QString code, QString password)
{
    const QString path = QStringLiteral("/auth/2fa/totp/disable/");
    const Json body{{"password", text(password)}, {"code", text(code)}};
    co_await m_api->post(path, body);
}

QCoro::Task<SecurityData> SettingsApi::security()
{
    const QString sessionsPath = QStringLiteral("/auth/sessions/");
    const QString activityPath = QStringLiteral("/auth/activity/");
    // Both requests are started before either is awaited, so they overlap. Awaiting each call in
    // place would run them one after the other.
    auto sessions = m_api->get(sessionsPath);
    auto activity = m_api->get(activityPath);
    const auto answers = co_await joint(std::move(sessions), std::move(activity));
    SecurityData data;
    for (const Json &item : JsonRead::asList(answers.first))
        data.sessions.push_back(DeviceSession::fromJson(item));
    for (const Json &item : JsonRead::asList(answers.second))
        data.events.push_back(SignInEvent::fromJson(item));
    co_return data;
}

// An id that cannot name a session sends nothing and returns normally, so the caller sees no
// error. Other ids are encoded: "a/b" becomes "a%2Fb" and cannot reach another path. The dots need
// their own check because encoding leaves them as they are.
QCoro::Task<void> SettingsApi::revokeSession(QString sessionId)
{
    // "." and ".." would be taken as steps of the path even encoded.
    if (sessionId.isEmpty() || sessionId == QLatin1String(".") || sessionId == QLatin1String(".."))
        co_return;
    // One path segment whatever the id holds.
    const QString path = QStringLiteral("/auth/sessions/") + QString::fromLatin1(QUrl::toPercentEncoding(sessionId))
        + QLatin1Char('/');
    co_await m_api->del(path);
}

QCoro::Task<void> SettingsApi::revokeOthers()
{
    const QString path = QStringLiteral("/auth/sessions/revoke-others/");
    co_await m_api->post(path);
}

QCoro::Task<void> SettingsApi::logoutEverywhere()
{
    const QString path = QStringLiteral("/auth/logout/all/");
    co_await m_api->post(path);
}

// The limits are not requested here; they come from the caller and are taken by value, so they
// last through the wait and can be moved into the result.
QCoro::Task<PlanData> SettingsApi::plan(Json limits)
{
    const QString usagePath = QStringLiteral("/auth/me/usage/");
    auto usage = m_api->get(usagePath);
    auto config = m_api->get(configPath, {}, false);
    // The order of the arguments is the order of the answers: first is the usage, second the
    // configuration, and a JointRequestError follows it too.
    const auto answers = co_await joint(std::move(usage), std::move(config));
    co_return PlanData::fromJson(std::move(limits), answers.first, answers.second);
}

QCoro::Task<StorageData> SettingsApi::storage()
{
    const QString storagePath = QStringLiteral("/ports/storage/");
    auto storage = m_api->get(storagePath);
    auto config = m_api->get(configPath, {}, false);
    const auto answers = co_await joint(std::move(storage), std::move(config));
    // Both answers are needed, so a failed configuration request fails the whole call even when
    // the storage figures arrived.
    co_return StorageData::fromJson(answers.first, answers.second);
}

} // namespace velmora
