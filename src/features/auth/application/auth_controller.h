#pragma once

#include "core/network/api_auth.h"
#include "core/observable.h"
#include "core/storage/credential_store.h"
#include "core/storage/prefs_key_value_store.h"
#include "features/auth/data/account.h"
#include "features/auth/data/auth_api.h"
#include "features/auth/data/auth_step.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

enum class AuthStatus { restoring, signedOut, signedIn };

// The user's session: whether someone is signed in, the tokens and the account.
// Listeners hear of it at the end of restore, after a reload, at the end of a
// sign-in and when the session ends; never for rotated tokens or a language.
//
// The session record lives only in the credential store, under sessionItem.
// When the store cannot read or keep it, the session is not remembered: a
// debug-log line says why, and nothing is written anywhere else.
class AuthController final : public ChangeNotifier, public ApiAuth {
public:
    // The item of the credential store, and the preference key an older version kept it under.
    static inline const QString sessionItem = QStringLiteral("velmora.session");

    AuthController(AuthApi api, PrefsKeyValueStore &store, std::shared_ptr<CredentialStore> credentials);
    ~AuthController() override;
    AuthController(const AuthController &) = delete;
    AuthController &operator=(const AuthController &) = delete;

    // Run after every completed sign-in, before the listeners hear of it.
    std::function<QCoro::Task<void>()> onSignIn;
    // How long restore waits for the credential store (an unlock prompt may stand unanswered);
    // past it the session is not restored for this run, and nothing is written or removed.
    std::chrono::milliseconds readLimit = std::chrono::seconds(5);

    AuthApi &api() { return m_api; }
    AuthStatus status() const { return m_status; }
    const std::optional<Account> &account() const { return m_account; }
    std::optional<QString> accessToken() const override { return m_access; }
    std::optional<QString> refreshToken() const override { return m_refresh; }

    // Reads the stored session once at start-up; a stored account is reloaded in the background.
    QCoro::Task<void> restore();
    // Loads the account again; a failed request changes nothing and is not reported.
    QCoro::Task<void> reload();

    // Steps of the sign-in flow; a finished step signs in before it is answered.
    // An ApiException reaches the caller with the session left as it was.
    QCoro::Task<AuthStep> password(QString flow, QString password);
    QCoro::Task<AuthStep> verify(QString flow, QString method, QString code);
    QCoro::Task<void> signup(QString firstName, QString language, QString lastName, QString password, QString username);

    // Rotated tokens; no refresh token keeps the old one.
    QCoro::Task<void> saveTokens(QString access, std::optional<QString> refresh) override;
    // Makes the account's language the code; false when signed out or the service refused.
    QCoro::Task<bool> saveLanguage(QString code);

    // Ends the session on the service when it can, and here in any case.
    QCoro::Task<void> logout();
    // Ends the session here.
    QCoro::Task<void> clear() override;

private:
    struct Life {};

    QCoro::Task<AuthStep> _step(const Json &answer);
    QCoro::Task<void> _signIn(const Json &answer);
    QCoro::Task<void> _reload(std::weak_ptr<Life> life);
    void _reloadInBackground();
    QCoro::Task<void> _persist();
    // The stored record's text, moving an older one out of the preferences.
    QCoro::Task<std::optional<QString>> _readRecord();

    AuthApi m_api;
    PrefsKeyValueStore &m_store;
    std::shared_ptr<CredentialStore> m_credentials;
    AuthStatus m_status = AuthStatus::restoring;
    std::optional<QString> m_access;
    std::optional<QString> m_refresh;
    std::optional<Account> m_account;
    // Changes with every new or ended session, so late answers of an old one are dropped.
    quint64 m_session = 0;
    std::shared_ptr<Life> m_life = std::make_shared<Life>();
};

} // namespace velmora
