#include "features/auth/application/auth_controller.h"

#include "core/debug_log.h"
#include "core/platform/platform_call.h"
#include "core/timers.h"

namespace velmora {

// Requests are made in a statement of their own and then awaited: arguments
// built inside a co_await expression would be destroyed twice by g++ 12.

namespace {

const char *const kClass = "AuthController";

QString jsonText(const Json &value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

struct StoredSession {
    QString access;
    std::optional<QString> refresh;
    Account account;
};

// A record without an access token or an account is no session.
std::optional<StoredSession> readSession(const Json &record)
{
    const auto access = JsonRead::stringOrNull(record, "access");
    const Json *account = JsonRead::object(record, "account");
    if (!access || !account)
        return std::nullopt;
    return StoredSession{*access, JsonRead::stringOrNull(record, "refresh"), Account(*account)};
}

// A record that is not of the shape the controller writes: none, and why.
std::optional<StoredSession> readSession(const QString &text, QString &unreadable)
{
    const std::optional<Json> record = JsonRead::parse(text.toStdString());
    if (!record || !record->is_object()) {
        unreadable = QStringLiteral("the stored session is not a JSON object");
        return std::nullopt;
    }
    try {
        return readSession(*record);
    } catch (const JsonTypeError &error) {
        unreadable = QStringLiteral("the stored session does not read: ") + QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

} // namespace

AuthController::AuthController(AuthApi api, PrefsKeyValueStore &store, std::shared_ptr<CredentialStore> credentials)
    : m_api(api), m_store(store), m_credentials(std::move(credentials))
{
}

AuthController::~AuthController() = default;

namespace {

struct ReadOutcome {
    bool answered = false;
    std::optional<QString> text;
    std::exception_ptr error;
};

// Runs on by itself; an answer after the limit is dropped by the call it goes to.
QCoro::Task<void> readInto(std::shared_ptr<CredentialStore> credentials, QString name,
                           std::function<void(ReadOutcome)> answer)
{
    ReadOutcome outcome{true, std::nullopt, nullptr};
    try {
        auto read = credentials->read(name);
        outcome.text = co_await std::move(read);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    answer(std::move(outcome));
}

} // namespace

QCoro::Task<std::optional<QString>> AuthController::_readRecord()
{
    Subscription limit;
    PlatformCall<ReadOutcome> reading([this, &limit](PlatformCall<ReadOutcome>::Answer answer) {
        limit = startQtTimer(readLimit, [answer] { answer(ReadOutcome{}); });
        auto read = readInto(m_credentials, sessionItem, answer);
    });
    const ReadOutcome outcome = co_await reading;
    limit.reset();
    if (!outcome.answered) {
        logFailure(kClass, QStringLiteral("the credential store did not answer within %1 ms; signed out for this run")
                               .arg(readLimit.count()));
        co_return std::nullopt;
    }

    std::optional<QString> text = outcome.text;
    bool readable = true;
    if (outcome.error) {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const CredentialStoreError &error) {
            readable = false;
            logFailure(kClass, error);
        }
    }

    // An older version kept the record in the preferences: move it once. The
    // plain copy goes in every case, also when the store cannot take it.
    const bool plainCopy = m_store.readString(sessionItem).has_value();
    if (readable && !text) {
        if (const auto old = m_store.readJson(sessionItem)) {
            const QString moved = jsonText(*old);
            try {
                auto write = m_credentials->write(sessionItem, moved);
                co_await std::move(write);
                text = moved;
            } catch (const CredentialStoreError &error) {
                logFailure(kClass, error);
            }
        }
    }
    if (plainCopy) {
        auto remove = m_store.writeJson(sessionItem, std::nullopt);
        co_await std::move(remove);
    }
    co_return text;
}

QCoro::Task<void> AuthController::restore()
{
    auto read = _readRecord();
    const std::optional<QString> text = co_await std::move(read);
    QString unreadable;
    auto session = text ? readSession(*text, unreadable) : std::nullopt;
    if (!unreadable.isEmpty()) {
        // Kept, it would fail every start the same way.
        logFailure(kClass, unreadable);
        try {
            auto remove = m_credentials->remove(sessionItem);
            co_await std::move(remove);
        } catch (const CredentialStoreError &error) {
            logFailure(kClass, error);
        }
    }
    if (session) {
        m_access = session->access;
        m_refresh = session->refresh;
        m_account = std::move(session->account);
        m_status = AuthStatus::signedIn;
        ++m_session;
        // The stored account shows at once; the fresh one replaces it when it comes.
        _reloadInBackground();
    } else {
        m_status = AuthStatus::signedOut;
    }
    notifyListeners();
}

void AuthController::_reloadInBackground()
{
    struct Background {
        static QCoro::Task<void> run(AuthController *self, std::weak_ptr<Life> life)
        {
            try {
                auto reload = self->_reload(life);
                co_await std::move(reload);
            } catch (const std::exception &error) {
                logFailure(kClass, error);
            }
        }
    };
    Background::run(this, m_life);
}

QCoro::Task<void> AuthController::reload()
{
    auto reload = _reload(m_life);
    co_await std::move(reload);
}

QCoro::Task<void> AuthController::_reload(std::weak_ptr<Life> life)
{
    if (m_status != AuthStatus::signedIn)
        co_return;
    const quint64 session = m_session;
    std::optional<Account> fresh;
    try {
        auto me = m_api.me();
        fresh = co_await std::move(me);
    } catch (const ApiException &) {
        co_return; // the stored account stays in use
    }
    // An answer for a session that has ended since is dropped.
    if (life.expired() || session != m_session)
        co_return;
    m_account = std::move(fresh);
    auto persist = _persist();
    co_await std::move(persist);
    if (life.expired() || session != m_session)
        co_return;
    notifyListeners();
}

QCoro::Task<AuthStep> AuthController::password(QString flow, QString password)
{
    auto request = m_api.password(flow, password);
    const Json answer = co_await std::move(request);
    auto step = _step(answer);
    co_return co_await std::move(step);
}

QCoro::Task<AuthStep> AuthController::verify(QString flow, QString method, QString code)
{
    auto request = m_api.verify(flow, method, code);
    const Json answer = co_await std::move(request);
    auto step = _step(answer);
    co_return co_await std::move(step);
}

QCoro::Task<void> AuthController::signup(QString firstName, QString language, QString lastName, QString password,
                                         QString username)
{
    auto request = m_api.signup(firstName, language, lastName, password, username);
    const Json answer = co_await std::move(request);
    auto signIn = _signIn(answer);
    co_await std::move(signIn);
}

QCoro::Task<AuthStep> AuthController::_step(const Json &answer)
{
    const AuthStep step = AuthStep::fromJson(answer);
    if (step.done) {
        auto signIn = _signIn(answer);
        co_await std::move(signIn);
    }
    co_return step;
}

QCoro::Task<void> AuthController::_signIn(const Json &answer)
{
    const QString access = JsonRead::string(answer, "access");
    const std::optional<QString> refresh = JsonRead::stringOrNull(answer, "refresh");

    // The account is asked for with the new token; when that fails, the
    // session is left exactly as it was.
    const auto previousAccess = m_access;
    const auto previousRefresh = m_refresh;
    m_access = access;
    m_refresh = refresh;
    std::optional<Account> account;
    try {
        auto me = m_api.me();
        account = co_await std::move(me);
    } catch (...) {
        m_access = previousAccess;
        m_refresh = previousRefresh;
        throw;
    }

    m_account = std::move(account);
    m_status = AuthStatus::signedIn;
    ++m_session;
    auto persist = _persist();
    co_await std::move(persist);
    if (onSignIn) {
        try {
            auto hook = onSignIn();
            co_await std::move(hook);
        } catch (const std::exception &error) {
            // The session is signed in all the same; the listeners must hear of it.
            logFailure(kClass, error);
        }
    }
    notifyListeners();
}

QCoro::Task<void> AuthController::saveTokens(QString access, std::optional<QString> refresh)
{
    // A refresh that finishes after the session ended brings nothing back.
    if (!m_access)
        co_return;
    m_access = access;
    if (refresh)
        m_refresh = refresh;
    if (m_status == AuthStatus::signedIn) {
        auto persist = _persist();
        co_await std::move(persist);
    }
}

QCoro::Task<bool> AuthController::saveLanguage(QString code)
{
    if (m_status != AuthStatus::signedIn || !m_account)
        co_return false;
    if (m_account->language() == code)
        co_return true;
    const quint64 session = m_session;
    try {
        auto request = m_api.setLanguage(code);
        co_await std::move(request);
    } catch (const ApiException &) {
        co_return false;
    }
    // The service took it; the account here is replaced only while its session lasts.
    if (session == m_session && m_account) {
        m_account = m_account->withLanguage(code);
        auto persist = _persist();
        co_await std::move(persist);
    }
    co_return true;
}

QCoro::Task<void> AuthController::logout()
{
    if (m_access) {
        try {
            auto request = m_api.logout();
            co_await std::move(request);
        } catch (const ApiException &) {
            // Signed out here all the same.
        }
    }
    auto end = clear();
    co_await std::move(end);
}

QCoro::Task<void> AuthController::clear()
{
    m_access.reset();
    m_refresh.reset();
    m_account.reset();
    m_status = AuthStatus::signedOut;
    ++m_session;
    try {
        auto remove = m_credentials->remove(sessionItem);
        co_await std::move(remove);
    } catch (const CredentialStoreError &error) {
        logFailure(kClass, error);
    }
    notifyListeners();
}

QCoro::Task<void> AuthController::_persist()
{
    Json record = Json::object();
    record["access"] = m_access ? Json(m_access->toStdString()) : Json();
    record["refresh"] = m_refresh ? Json(m_refresh->toStdString()) : Json();
    record["account"] = m_account ? m_account->json() : Json();
    try {
        auto write = m_credentials->write(sessionItem, jsonText(record));
        co_await std::move(write);
    } catch (const CredentialStoreError &error) {
        // Signed in for this run only: the session is not remembered.
        logFailure(kClass, error);
    }
}

} // namespace velmora
