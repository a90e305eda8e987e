// The sign-in API against the stand-in service and its demo accounts.
#include "features/auth/auth_test_support.h"
#include "features/auth/data/auth_api.h"
#include "standin/standin_server.h"

#include <QTest>

#include <functional>

using namespace velmora;
using standin::StandinServer;
using test::failureOf;
using test::str;

using ApiCall = std::function<void(AuthApi &)>;
// Lets the data tables hold a call as a column value and QFETCH read it back. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(ApiCall)

namespace {


// Each logged header is a pair with the name first. HTTP header names ignore case, hence the
// comparison; the value is not looked at, only the presence of the header.
bool hasAuthorization(const Json &entry)
{
    for (const auto &pair : entry["headers"])
        if (str(pair[0]).compare("Authorization", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// These have static storage, so the lambdas in the data tables can use them with an empty capture
// list.
const QString password = test::demoPassword;
const QString totpCode = QString::fromLatin1(standin::demoTotpCode);
const QString telegramCode = QString::fromLatin1(standin::demoTelegramCode);

} // namespace

// Runs AuthApi calls over HTTP against a StandinServer that is new for every test and data row.
// The parts lean on each other: the api works through the client, and the client reads its tokens
// from m_tokens. Tests therefore change who is signed in by writing to m_tokens and leave the
// client alone.
class TestAuthApi : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<AuthApi> m_api;
    // The client holds a pointer to this member, so init() resets it by assignment, which keeps
    // the address the same. It has to outlive the client, which cleanup() destroys first.
    test::FakeAuth m_tokens;

    StandinServer &server() { return *m_server; }
    AuthApi &api() { return *m_api; }

    // Signs in through the whole flow and answers the token answer.
    Json signIn(const QString &login, const QString &pass, const QString &method = {}, const QString &code = {})
    {
        // The flow id ties the steps together. The password answer is final for an account without
        // a second step; otherwise verify() must follow, and its answer replaces the first. With
        // an empty method the unfinished password answer is returned as it is.
        const QString flow = test::await(api().startLogin(login));
        Json answer = test::await(api().password(flow, pass));
        if (!method.isEmpty())
            answer = test::await(api().verify(flow, method, code));
        return answer;
    }

    // Replaces the session that init() set up, so that later calls such as me() go out as the
    // account that has just signed in.
    void useTokens(const Json &answer)
    {
        m_tokens.access = str(answer["access"]);
        m_tokens.refresh = str(answer["refresh"]);
    }

private slots:
    void init()
    {
        m_server = std::make_unique<StandinServer>();
        m_server->start();
        // The server has to be running before this line, since the client gets its origin here.
        // The callback gives a fixed language.
        m_client = std::make_unique<ApiClient>([] { return QStringLiteral("en"); }, QString::fromStdString(server().origin()));
        m_tokens = test::FakeAuth();
        m_client->auth = &m_tokens;
        m_api = std::make_unique<AuthApi>(*m_client);
        // Asks the server object directly for a session, not through the client. That leaves the
        // request log empty, which requests() relies on when it expects exactly one entry.
        const auto pair = server().signIn(1);
        m_tokens.access = QString::fromStdString(pair.access);
        m_tokens.refresh = QString::fromStdString(pair.refresh);
    }

    // Takes the objects down in reverse order of their creation, so that none outlives the one it
    // works with.
    void cleanup()
    {
        m_api.reset();
        m_client.reset();
        m_server.reset();
    }

    // --- What goes over the wire -------------------------------------------------------

    void requests_data()
    {
        // The body is compared as text, so the order of the JSON keys counts as well as their
        // values. The last column says whether an Authorization header must be present.
        QTest::addColumn<ApiCall>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("token");

        QTest::newRow("me") << ApiCall([](AuthApi &a) { test::await(a.me()); }) << "GET" << "/auth/me/" << "" << true;
        QTest::newRow("setLanguage") << ApiCall([](AuthApi &a) { test::await(a.setLanguage("de")); }) << "PATCH"
                                     << "/auth/me/" << "{\"language\":\"de\"}" << true;
        QTest::newRow("startLogin") << ApiCall([](AuthApi &a) { test::await(a.startLogin("dilnoza")); }) << "POST"
                                    << "/auth/login/" << "{\"login\":\"dilnoza\"}" << false;
        // The blanks in " pw " must reach the service, since they can be part of a password.
        QTest::newRow("password") << ApiCall([](AuthApi &a) { test::await(a.password("F1", " pw ")); }) << "POST"
                                  << "/auth/login/password/" << "{\"auth\":\"F1\",\"password\":\" pw \"}" << false;
        QTest::newRow("verify") << ApiCall([](AuthApi &a) { test::await(a.verify("F1", "totp", "123")); }) << "POST"
                                << "/auth/login/verify/" << "{\"auth\":\"F1\",\"method\":\"totp\",\"code\":\"123\"}" << false;
        QTest::newRow("resend") << ApiCall([](AuthApi &a) { test::await(a.resend("F1")); }) << "POST"
                                << "/auth/login/resend/" << "{\"auth\":\"F1\"}" << false;
        // The arguments are first name, language, last name, password and user name, an order
        // unlike that of the body. All are strings, so the compiler won't catch a swap, but the
        // distinct values here will. The single password fills both "password" and "password2".
        QTest::newRow("signup") << ApiCall([](AuthApi &a) { test::await(a.signup("Ann", "fr", "Lee", "secret-12", "ann")); })
                                << "POST" << "/auth/signup/"
                                << "{\"username\":\"ann\",\"first_name\":\"Ann\",\"last_name\":\"Lee\","
                                   "\"password\":\"secret-12\",\"password2\":\"secret-12\",\"language\":\"fr\"}"
                                << false;
        QTest::newRow("startReset") << ApiCall([](AuthApi &a) { test::await(a.startReset("omar")); }) << "POST"
                                    << "/auth/password/reset/" << "{\"login\":\"omar\"}" << false;
        // The call takes the code, the new password and then the reset id, while the body puts the
        // reset id first. As in signup, one password is sent twice.
        QTest::newRow("confirmReset") << ApiCall([](AuthApi &a) { test::await(a.confirmReset("77", "new-pass", "R1")); })
                                      << "POST" << "/auth/password/reset/confirm/"
                                      << "{\"reset\":\"R1\",\"code\":\"77\",\"password\":\"new-pass\","
                                         "\"password2\":\"new-pass\"}"
                                      << false;
        QTest::newRow("logout") << ApiCall([](AuthApi &a) { test::await(a.logout()); }) << "POST" << "/auth/logout/" << ""
                                << true;
    }

    // The calls that need no session never carry a token, also while signed in.
    void requests()
    {
        QFETCH(ApiCall, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(bool, token);
        // Ids such as "F1" and "R1" are made up, so the service may refuse the call. Only the
        // logged request counts here; an exception of another type still fails the test.
        try {
            call(api());
        } catch (const ApiException &) {
            // The answer does not matter here.
        }
        const auto log = server().requests();
        // A single entry also rules out hidden extra traffic, such as a token refresh or a
        // repeated call.
        QCOMPARE(log.size(), size_t(1));
        QCOMPARE(str(log.front()["method"]), method);
        QCOMPARE(str(log.front()["path"]), path);
        QCOMPARE(str(log.front()["body"]), body);
        // init() has already stored tokens, so a missing header means that the call left them out
        // and not that there were none to send.
        QCOMPARE(hasAuthorization(log.front()), token);
    }

    // --- Sign-in flows of the demo accounts ---------------------------------------------

    void signInFlows_data()
    {
        // An empty methods list marks an account whose password alone completes the sign-in; the
        // method and code columns are then unused.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("username");

        QTest::newRow("password only") << "dilnoza" << QStringList{} << "" << "" << "dilnoza";
        QTest::newRow("user name in another case") << "DilNoza" << QStringList{} << "" << "" << "dilnoza";
        // Spaces, dashes and the plus sign are part of the input, and the login must still find
        // the account "dilnoza".
        QTest::newRow("phone number") << "+998 90 123-45-67" << QStringList{} << "" << "" << "dilnoza";
        QTest::newRow("authenticator") << "tmercer" << QStringList{"totp"} << "totp" << totpCode << "tmercer";
        QTest::newRow("telegram") << "aiko.s" << QStringList{"telegram"} << "telegram" << telegramCode << "aiko.s";
        QTest::newRow("code with blanks") << "tmercer" << QStringList{"totp"} << "totp" << (" " + totpCode + " ") << "tmercer";
    }

    void signInFlows()
    {
        QFETCH(QString, login);
        QFETCH(QStringList, methods);
        QFETCH(QString, method);
        QFETCH(QString, code);
        QFETCH(QString, username);

        const QString flow = test::await(api().startLogin(login));
        QVERIFY(!flow.isEmpty());
        Json answer = test::await(api().password(flow, password));
        if (!methods.isEmpty()) {
            // Between the password and the code the answer must not be final: it names the methods
            // on offer and holds no access token yet.
            QVERIFY(str(answer["step"]) != "done");
            QStringList offered;
            for (const auto &m : answer["methods"])
                offered << str(m);
            QCOMPARE(offered, methods);
            QVERIFY(!answer.contains("access"));
            // Asking for another code must leave the flow usable, because the verify that follows
            // uses the same flow id.
            if (method == "telegram")
                test::await(api().resend(flow));
            answer = test::await(api().verify(flow, method, code));
        }
        QCOMPARE(str(answer["step"]), QStringLiteral("done"));
        // Needed before me(): with the old tokens it would answer for the account from init() and
        // say nothing about this sign-in.
        useTokens(answer);
        QCOMPARE(test::await(api().me()).username(), username);
        // A finished flow cannot be used again.
        QCOMPARE(failureOf(api().password(flow, password))->code(), QStringLiteral("invalid_auth"));
    }

    void signInFailures_data()
    {
        // The lambdas are only stored here and run later in signInFailures(). They take the api as
        // a parameter because init() builds a new one for each row.
        QTest::addColumn<ApiCall>("call");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("field");

        QTest::newRow("unknown login") << ApiCall([](AuthApi &a) { test::await(a.startLogin("nobody")); }) << "validation"
                                       << "login";
        QTest::newRow("blank login") << ApiCall([](AuthApi &a) { test::await(a.startLogin("  ")); }) << "validation"
                                     << "login";
        // Only the last step is meant to fail. An exception from an earlier step would be caught
        // just the same, and the code column is what tells the two apart.
        QTest::newRow("wrong password") << ApiCall([](AuthApi &a) {
            const QString flow = test::await(a.startLogin("dilnoza"));
            test::await(a.password(flow, password + "x"));
        }) << "wrong_password" << "";
        QTest::newRow("unknown flow") << ApiCall([](AuthApi &a) { test::await(a.password("flow.nothing", password)); })
                                      << "invalid_auth" << "";
        // The code itself is right; the flow is refused because the password step was skipped.
        QTest::newRow("code before the password") << ApiCall([](AuthApi &a) {
            const QString flow = test::await(a.startLogin("tmercer"));
            test::await(a.verify(flow, "totp", totpCode));
        }) << "invalid_auth" << "";
        QTest::newRow("wrong code") << ApiCall([](AuthApi &a) {
            const QString flow = test::await(a.startLogin("tmercer"));
            test::await(a.password(flow, password));
            test::await(a.verify(flow, "totp", "000000"));
        }) << "wrong_code" << "";
        // The code is the valid Telegram one, but "tmercer" is offered only "totp". The refusal
        // therefore names the method field instead of reporting a wrong code.
        QTest::newRow("method not offered") << ApiCall([](AuthApi &a) {
            const QString flow = test::await(a.startLogin("tmercer"));
            test::await(a.password(flow, password));
            test::await(a.verify(flow, "telegram", telegramCode));
        }) << "validation" << "method";
        QTest::newRow("resend without Telegram") << ApiCall([](AuthApi &a) {
            const QString flow = test::await(a.startLogin("tmercer"));
            test::await(a.password(flow, password));
            test::await(a.resend(flow));
        }) << "http_400" << "";
        // The first four wrong passwords each answer "wrong_password" and leave the flow open; the
        // fifth ends it with "invalid_auth". The last call is awaited directly so that its
        // exception reaches the caller.
        QTest::newRow("too many wrong passwords") << ApiCall([](AuthApi &a) {
            const QString flow = test::await(a.startLogin("dilnoza"));
            // A failing QCOMPARE returns only from this lambda. The test function then goes on
            // without an exception and stops at its own check of the error.
            for (int i = 0; i < 4; ++i)
                QCOMPARE(failureOf(a.password(flow, "wrong"))->code(), QStringLiteral("wrong_password"));
            test::await(a.password(flow, "wrong"));
        }) << "invalid_auth" << "";
    }

    // Every refusal is an error body of the service's form, with a message to show.
    void signInFailures()
    {
        QFETCH(ApiCall, call);
        QFETCH(QString, code);
        QFETCH(QString, field);
        // Stays empty if the call succeeds, and the QVERIFY after the try block then ends the test
        // before the error is dereferenced.
        std::optional<ApiException> error;
        try {
            call(api());
        } catch (const ApiException &e) {
            error = e;
        }
        QVERIFY(error);
        QCOMPARE(error->statusCode(), 400);
        QCOMPARE(error->code(), code);
        QVERIFY(!error->message().isEmpty());
        // An empty field name skips this check; it does not claim that the error has no field
        // messages.
        if (!field.isEmpty())
            QVERIFY(!error->fieldError(field).isEmpty());
    }

    // --- Sign-up, reset, the account, sign-out ---------------------------------------------

    void signup()
    {
        // The blanks around "Ann" and "ann.lee" must be gone in the stored account, as the user
        // name and the display name "Ann Lee" show below.
        const Json answer = test::await(api().signup(" Ann ", "fr", "Lee", "secret-12", " ann.lee "));
        QVERIFY(answer.contains("access") && answer.contains("refresh"));
        // Sign-up answers with a token pair of its own, so me() can read the new account without a
        // separate sign-in.
        useTokens(answer);
        const Account account = test::await(api().me());
        QCOMPARE(account.username(), QStringLiteral("ann.lee"));
        QCOMPARE(account.displayName(), QStringLiteral("Ann Lee"));
        QCOMPARE(account.language(), QStringLiteral("fr"));
        // The new account signs in like any other.
        QCOMPARE(str(signIn("ann.lee", "secret-12")["step"]), QStringLiteral("done"));
    }

    void signupRefused_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("fields");
        // The taken name is "tmercer", so "TMercer" shows that user names clash regardless of
        // case.
        QTest::newRow("user name taken") << "TMercer" << "secret-12" << "username";
        QTest::newRow("user name malformed") << "a b" << "secret-12" << "username";
        QTest::newRow("password too short") << "newbie" << "short" << "password";
    }
    void signupRefused()
    {
        QFETCH(QString, username);
        QFETCH(QString, pass);
        QFETCH(QString, fields);
        const auto error = failureOf(api().signup("Ann", "en", "Lee", pass, username));
        QVERIFY(error);
        QCOMPARE(error->code(), QStringLiteral("validation"));
        // Joining all refused fields makes the comparison exact: a second refused field would add
        // a comma and another name, and the test would fail.
        QStringList named;
        for (const auto &[name, message] : error->fieldErrors())
            named << name;
        QCOMPARE(named.join(','), fields);
    }

    void passwordReset()
    {
        const QString reset = test::await(api().startReset("tmercer"));
        QVERIFY(!reset.isEmpty());
        // The reset is confirmed with the Telegram code, although this account signs in with an
        // authenticator. The blanks around the code must not matter.
        test::await(api().confirmReset(" " + telegramCode + " ", "brand-new-1", reset));
        // startLogin() still succeeds, as only the password changed; the old one is then refused
        // at the next step.
        QCOMPARE(failureOf(api().password(test::await(api().startLogin("tmercer")), password))->code(),
                 QStringLiteral("wrong_password"));
        // The new password does not replace the second step, so the authenticator code is still
        // required.
        QCOMPARE(str(signIn("tmercer", "brand-new-1", "totp", totpCode)["step"]), QStringLiteral("done"));
    }

    void passwordResetRefused()
    {
        QCOMPARE(failureOf(api().startReset("nobody"))->fieldError("login").isEmpty(), false);
        // A wrong code spends the reset.
        const QString reset = test::await(api().startReset("omar"));
        // Both calls use the same reset id. The second brings the right code and is refused all
        // the same, because the first attempt used the reset up.
        QCOMPARE(failureOf(api().confirmReset("000000", "brand-new-1", reset))->code(), QStringLiteral("invalid_auth"));
        QCOMPARE(failureOf(api().confirmReset(telegramCode, "brand-new-1", reset))->code(), QStringLiteral("invalid_auth"));
        // Passwords that the service refuses keep the reset for another try.
        const QString again = test::await(api().startReset("omar"));
        // Here the code is right and only the password is too short, so the same id must work on
        // the next line. That call has no check of its own: a refusal would throw and fail the
        // test.
        QCOMPARE(failureOf(api().confirmReset(telegramCode, "short", again))->fieldError("password").isEmpty(), false);
        test::await(api().confirmReset(telegramCode, "brand-new-1", again));
    }

    void account()
    {
        // This account has a second step, so signIn() needs the method and code to return an
        // answer with tokens.
        useTokens(signIn("tmercer", password, "totp", totpCode));
        const Account account = test::await(api().me());
        QCOMPARE(account.id(), 2);
        QCOMPARE(account.displayName(), QStringLiteral("Tom Mercer"));
        QCOMPARE(account.language(), QStringLiteral("en"));
        // Agrees with the sign-in above, which needed a "totp" code.
        QVERIFY(JsonRead::flag(*JsonRead::object(account.json(), "two_factor"), "totp"));
        test::await(api().setLanguage("uz"));
        // Reads the account again from the service, so the change must have been stored there and
        // not just accepted.
        QCOMPARE(test::await(api().me()).language(), QStringLiteral("uz"));
        QCOMPARE(failureOf(api().setLanguage("xx"))->code(), QStringLiteral("validation"));
    }

    // Signing out ends both tokens of the session: the refresh that follows the 401 is refused.
    void logoutEndsTheSession()
    {
        // Starts a session through the full flow, so the tokens that logout() ends are the ones
        // now in m_tokens.
        useTokens(signIn("dilnoza", password));
        test::await(api().logout());
        // The access token is refused first, and the client then tries the refresh token once.
        // That fails too, so the caller sees the 401 and the client clears the stored tokens once,
        // as the next two checks confirm.
        QCOMPARE(failureOf(api().me())->statusCode(), 401);
        QCOMPARE(server().requestCount("POST", "/auth/refresh/"), size_t(1));
        QCOMPARE(m_tokens.clears, 1);
    }
};

// No widgets are involved, so an application object without a GUI is enough for the event loop
// that network calls need.
QTEST_GUILESS_MAIN(TestAuthApi)
#include "test_auth_api.moc"
