// The session controller over the REST client and the stand-in service, with
// the session record in a credential store in memory.
#include "features/auth/application/auth_controller.h"
#include "features/auth/auth_test_support.h"
#include "features/auth/memory_credential_store.h"
#include "preferences_plugin.h"
#include "standin/standin_server.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;
using standin::Fault;
using standin::StandinServer;
using test::failureOf;
using test::str;

namespace {

// Written out in full instead of taken from AuthController::sessionItem, so a renamed key makes
// the restore cases fail. The controller uses the same key in the credential store and in the
// preferences.
const QString item = QStringLiteral("velmora.session");
const QString password = test::demoPassword;

// Must be called before the step that logs. Each call takes up one matching message, and a test
// whose expected message never arrives fails, so this asserts the log line as well as hiding it.
void expectLogLine()
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^AuthController: "));
}

} // namespace

class TestAuthController : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<PrefsKeyValueStore> m_prefs;
    std::shared_ptr<test::MemoryCredentialStore> m_keys;
    std::unique_ptr<AuthController> m_auth;
    Subscription m_listening;
    // Notifications since the last makeController() or signIn(), both of which set it back to
    // zero. Tests compare exact counts, so one notification too many fails as surely as a missing
    // one.
    int m_notified = 0;
    standin::TokenPair m_tokens; // a valid pair of user 1

    StandinServer &server() { return *m_server; }
    AuthController &auth() { return *m_auth; }
    QString prefsFile() const { return m_dir.filePath("preferences.ini"); }

    // The controller as the program makes it at start-up.
    void makeController()
    {
        // The subscription was made on the old controller, so it is dropped while that controller
        // still exists.
        m_listening.reset();
        // The client is given the bare address of the controller, which does not keep it alive. It
        // is cleared first because the assignment to m_auth destroys the old controller.
        if (m_client)
            m_client->auth = nullptr;
        m_auth = std::make_unique<AuthController>(AuthApi(*m_client), *m_prefs, m_keys);
        // Without this link the client has no tokens to send and nowhere to put a rotated pair, so
        // the 401 tests depend on it.
        m_client->auth = m_auth.get();
        m_notified = 0;
        m_listening = m_auth->addListener([this] { ++m_notified; });
    }

    QString access() const { return QString::fromStdString(m_tokens.access); }
    QString refresh() const { return QString::fromStdString(m_tokens.refresh); }

    // Placeholders ACCESS and REFRESH stand for the valid pair.
    QString withTokens(QString text) const
    {
        // The replacement is case-sensitive: the lowercase JSON keys "access" and "refresh" stay,
        // and only the capital placeholders in the values change.
        return text.replace("ACCESS", access()).replace("REFRESH", refresh());
    }

    // Parses the item afresh on each call, so it shows what is stored at that moment. With no item
    // it gives a null value, not an error; text that is not JSON throws.
    Json stored() const
    {
        const auto text = m_keys->item(item);
        return text ? Json::parse(text->toStdString()) : Json();
    }

    // Signs in without a restore() before it, so the controller goes from restoring straight to
    // signed in. The counter is cleared at the end, and later counts cover only what the test
    // itself causes.
    void signIn()
    {
        test::await(test::signInAs(auth(), "dilnoza"));
        QCOMPARE(auth().status(), AuthStatus::signedIn);
        m_notified = 0;
    }

private slots:
    void init()
    {
        // The service has to be listening before the client is built, because the client is given
        // its origin.
        m_server = std::make_unique<StandinServer>();
        m_server->start();
        m_client = std::make_unique<ApiClient>([] { return QStringLiteral("en"); }, QString::fromStdString(server().origin()));
        // The temporary directory lives as long as the test object, so a preferences file from the
        // previous row would still be there.
        QFile::remove(prefsFile());
        m_prefs = test::await(PrefsKeyValueStore::create(std::make_shared<plugins::PreferencesPlugin>(prefsFile())));
        m_keys = std::make_shared<test::MemoryCredentialStore>();
        // This pair comes straight from the service, past the controller. Tests can therefore
        // plant a record whose tokens really work while the controller knows nothing of them yet.
        m_tokens = server().signIn(1);
        makeController();
    }

    void cleanup()
    {
        // The order follows what was built from what: the subscription before its controller, and
        // the controller before the client and the preferences it was made with.
        m_listening.reset();
        m_auth.reset();
        m_client.reset();
        m_server.reset();
        m_prefs.reset();
    }

    // --- Restore ----------------------------------------------------------------------------

    void restore_data()
    {
        QTest::addColumn<QString>("keychain"); // null: no item
        QTest::addColumn<QString>("prefs");    // null: no key
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("refusesWrites");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("hasRefresh");
        QTest::addColumn<QString>("keptInKeychain"); // null: no item afterwards

        // User 1 is "dilnoza" at the service. The record says "stale" so that restore() can tell
        // the stored account from the one fetched afterwards.
        const QString full = "{\"access\":\"ACCESS\",\"refresh\":\"REFRESH\",\"account\":{\"id\":1,\"username\":\"stale\"}}";
        const QString noRefresh = "{\"access\":\"ACCESS\",\"refresh\":null,\"account\":{\"id\":1,\"username\":\"stale\"}}";
        // A null string, which isNull() tells apart from an empty one; the rows use it for "no
        // such item".
        const QString none;
        QTest::newRow("nothing stored") << none << none << false << false << false << false << none;
        QTest::newRow("full record") << full << none << false << false << true << true << full;
        QTest::newRow("null refresh") << noRefresh << none << false << false << true << false << noRefresh;
        // Here and in the next row the JSON reads but lacks a part a session needs. That means
        // signed out with the item left as it is, unlike the unreadable records further down,
        // which are removed.
        QTest::newRow("no account") << "{\"access\":\"ACCESS\",\"refresh\":\"REFRESH\"}" << none << false << false << false
                                    << false << "{\"access\":\"ACCESS\",\"refresh\":\"REFRESH\"}";
        QTest::newRow("null access") << "{\"access\":null,\"account\":{\"id\":1}}" << none << false << false << false
                                     << false << "{\"access\":null,\"account\":{\"id\":1}}";
        // A record that does not read would fail every start: it goes.
        QTest::newRow("not JSON") << "{" << none << false << false << false << false << none;
        QTest::newRow("access of another kind") << "{\"access\":5,\"account\":{\"id\":1}}" << none << false << false
                                                << false << false << none;
        QTest::newRow("account of another kind") << "{\"access\":\"ACCESS\",\"account\":[1]}" << none << false << false
                                                 << false << false << none;
        QTest::newRow("account field of another kind")
            << "{\"access\":\"ACCESS\",\"account\":{\"id\":1,\"full_name\":7}}" << none << false << false << false
            << false << none;
        // The brackets balance, so this is well-formed JSON; its depth of 100000 alone makes it
        // unreadable. The row also shows that such depth ends as a refused record and not as an
        // exhausted stack.
        QTest::newRow("account nested too deeply")
            << "{\"access\":\"ACCESS\",\"account\":{\"id\":1,\"x\":" + QString(100000, '[') + QString(100000, ']') + "}}"
            << none << false << false << false << false << none;
        QTest::newRow("only in the preferences: moved") << none << full << false << false << true << true << full;
        // The preferences hold "old" tokens and the credential store the valid pair, so the access
        // token compared in restore() tells which of the two was used.
        QTest::newRow("in both: the credential store wins")
            << full << "{\"access\":\"old\",\"refresh\":\"old\",\"account\":{\"id\":1}}" << false << false << true << true
            << full;
        QTest::newRow("preferences hold no object") << none << "[1, 2]" << false << false << false << false << none;
        // In this row and the last one the plain copy holds a valid session, yet the user ends up
        // signed out and the copy is still deleted. A session that cannot be held in the
        // credential store is given up, not run from the preferences.
        QTest::newRow("store locked: the plain copy goes unused") << none << full << true << false << false << false
                                                                  << none;
        QTest::newRow("store refuses the move") << none << full << false << true << false << false << none;
    }

    void restore()
    {
        QFETCH(QString, keychain);
        QFETCH(QString, prefs);
        QFETCH(bool, locked);
        QFETCH(bool, refusesWrites);
        QFETCH(bool, signedIn);
        QFETCH(bool, hasRefresh);
        QFETCH(QString, keptInKeychain);

        if (!keychain.isNull())
            m_keys->items[item] = withTokens(keychain);
        if (!prefs.isNull()) {
            // The size check proves that the plain copy really reached the disk. Without it, the
            // search of the file at the end of the test could pass simply because nothing had been
            // written.
            test::await(m_prefs->writeString(item, withTokens(prefs)));
            QVERIFY(QFile(prefsFile()).size() > 0);
        }
        m_keys->failReads = locked;
        m_keys->failWrites = refusesWrites;
        // Rows with an unreadable record log too, but an unannounced debug message is no failure.
        // The text of that message is pinned in unreadableRecordIsRemovedAndLogged().
        if (locked || refusesWrites)
            expectLogLine();

        QCOMPARE(auth().status(), AuthStatus::restoring);
        test::await(auth().restore());

        QCOMPARE(auth().status(), signedIn ? AuthStatus::signedIn : AuthStatus::signedOut);
        // restore() does not wait for the fresh account, so at this point only the change of
        // status has been announced.
        QCOMPARE(m_notified, 1);
        QCOMPARE(auth().accessToken().has_value(), signedIn);
        QCOMPARE(auth().account().has_value(), signedIn);
        QCOMPARE(auth().refreshToken().has_value(), hasRefresh);
        if (signedIn) {
            QCOMPARE(*auth().accessToken(), access());
            // The stored account shows at once, then the fresh one replaces it.
            QCOMPARE(auth().account()->username(), QStringLiteral("stale"));
            // Runs the event loop until the background reload has arrived and been announced,
            // which is the second notification.
            QTRY_COMPARE(m_notified, 2);
            QCOMPARE(auth().account()->username(), QStringLiteral("dilnoza"));
            // Compared with no further wait: once listeners have heard of the new account, the
            // record must already hold it.
            QCOMPARE(str(stored()["account"]), str(auth().account()->json()));
        } else {
            // The whole text is compared, so a kept record must be unchanged to the byte, not just
            // equal in meaning.
            QCOMPARE(m_keys->item(item), keptInKeychain.isNull() ? std::nullopt : std::optional(withTokens(keptInKeychain)));
        }
        // True just for the row where the record starts in the preferences alone. In "full record"
        // prefs is null, and in "in both" it holds the old tokens, so neither equals
        // keptInKeychain.
        if (signedIn && keptInKeychain == prefs)
            QCOMPARE(str(stored()["access"]), access()); // moved into the credential store
        // No plain copy is left, in memory or on disk.
        QCOMPARE(m_prefs->readString(item), std::nullopt);
        QFile file(prefsFile());
        // Rows that never wrote to the preferences may have no file, and a file that does not open
        // is passed over. The search is for the key, so even an emptied entry would be found.
        if (file.open(QIODevice::ReadOnly))
            QVERIFY(!file.readAll().contains("velmora.session"));
    }

    // A reload that fails changes nothing and reports nothing.
    void reloadFailureChangesNothing()
    {
        m_keys->items[item] = withTokens("{\"access\":\"ACCESS\",\"refresh\":\"REFRESH\",\"account\":{\"username\":\"stale\"}}");
        // With times at 0 the fault stays for both requests: the background reload started by
        // restore() and the explicit reload() below.
        server().addFault({.method = "GET", .path = "/auth/me/", .drop = true, .times = 0});
        test::await(auth().restore());
        QCOMPARE(m_notified, 1);
        // Taken after restore() so that only writes made by the failed reload would show.
        const int writes = m_keys->writes;

        test::await(auth().reload());
        QCOMPARE(auth().status(), AuthStatus::signedIn);
        QCOMPARE(auth().account()->username(), QStringLiteral("stale"));
        QCOMPARE(m_notified, 1);
        QCOMPARE(m_keys->writes, writes);
    }

    // An account answer that does not read is an error of that request: never
    // kept, never stored, so the next start still has the last good record.
    void hostileAccountAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // Ends in a comma so that each row can append the one field that is wrong. The user name
        // row builds its own object, since this piece already holds a valid username.
        const QByteArray fields = R"("id": 1, "username": "dilnoza", )";
        QTest::newRow("full name a number") << "{" + fields + R"("full_name": 5})";
        QTest::newRow("user name a number") << QByteArray(R"({"id": 1, "username": 7})");
        QTest::newRow("photo a number") << "{" + fields + R"("photo": 3})";
        QTest::newRow("photo an object") << "{" + fields + R"("photo": {"url": "/a.png"}})";
        QTest::newRow("flag a text") << "{" + fields + R"("is_premium": "yes"})";
        QTest::newRow("nested too deeply") << "{" + fields + R"("x": )" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
        QTest::newRow("a list") << QByteArray("[]");
    }

    void hostileAccountAnswer()
    {
        QFETCH(QByteArray, answer);
        const QString record = withTokens("{\"access\":\"ACCESS\",\"refresh\":\"REFRESH\",\"account\":{\"username\":\"stale\"}}");
        m_keys->items[item] = record;
        server().addFault({.method = "GET", .path = "/auth/me/", .status = 200, .body = answer.toStdString(), .times = 0});
        // The background reload has no caller to throw to, so its error ends in the log. The
        // pattern asks for "expected" so that some other failure does not pass for this one.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^AuthController: .*expected"));
        test::await(auth().restore()); // its background reload meets the answer first
        // An answer of the wrong shape reaches the caller as an exception, whereas the dropped
        // connection in reloadFailureChangesNothing() is swallowed by the same method.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, test::await(auth().reload()));
        QCOMPARE(auth().status(), AuthStatus::signedIn);
        QCOMPARE(auth().account()->username(), QStringLiteral("stale"));
        QCOMPARE(m_keys->item(item), std::optional(record));

        // Nor does a sign-in take it.
        test::await(auth().clear());
        // The fault sits on the account request alone, so starting the login works. It is
        // password() that fails, when it loads the account after the service has accepted the
        // password.
        const QString flow = test::await(auth().api().startLogin("dilnoza"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, test::await(auth().password(flow, password)));
        QCOMPARE(auth().status(), AuthStatus::signedOut);
        QCOMPARE(m_keys->item(item), std::nullopt);
    }

    // A record that does not read is no session: removed, signed out, logged, at every start.
    void unreadableRecordIsRemovedAndLogged()
    {
        // The photo is an object where a text belongs; everything else in the record is fine. One
        // field of the wrong kind is enough to reject the whole session.
        m_keys->items[item] = withTokens("{\"access\":\"ACCESS\",\"account\":{\"id\":1,\"photo\":{}}}");
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^AuthController: the stored session does not read: .*photo"));
        test::await(auth().restore());
        QCOMPARE(auth().status(), AuthStatus::signedOut);
        QCOMPARE(m_keys->item(item), std::nullopt);
        // A restart over the same credential store. The item is gone by now, so this start finds
        // nothing to read and just ends signed out.
        makeController();
        test::await(auth().restore());
        QCOMPARE(auth().status(), AuthStatus::signedOut);
    }

    // --- Signing in ---------------------------------------------------------------------------

    void signInWithPassword()
    {
        QStringList events;
        // The hook notes what it finds at the time it runs. Code in such a hook can count on the
        // status and the account being in place; were it called sooner, the list would hold "hook
        // early".
        auth().onSignIn = [&]() -> QCoro::Task<void> {
            events << (auth().status() == AuthStatus::signedIn && auth().account() ? "hook signed in" : "hook early");
            co_return;
        };
        auto listening = auth().addListener([&] { events << "notified"; });

        test::await(test::signInAs(auth(), "dilnoza"));
        QCOMPARE(auth().status(), AuthStatus::signedIn);
        QCOMPARE(auth().account()->username(), QStringLiteral("dilnoza"));
        // Fixes both order and number: the hook has finished before listeners are told, and each
        // runs once.
        QCOMPARE(events, (QStringList{"hook signed in", "notified"}));
        QCOMPARE(m_notified, 1);

        const Json record = stored();
        QStringList keys;
        for (const auto &[key, value] : record.items())
            keys << QString::fromStdString(key);
        // Sorted keys would come as access, account, refresh. The comparison therefore also pins
        // that the record keeps the order in which it was put together.
        QCOMPARE(keys, (QStringList{"access", "refresh", "account"}));
        QCOMPARE(str(record["access"]), *auth().accessToken());
        QCOMPARE(str(record["refresh"]), *auth().refreshToken());
        QCOMPARE(str(record["account"]), str(auth().account()->json()));
        // The account was asked for with the new token.
        const auto me = server().lastRequest("GET", "/auth/me/");
        // Searches the whole recorded request for the token, so it does not depend on how the
        // request was laid out.
        QVERIFY(me && me->dump().find(auth().accessToken()->toStdString()) != std::string::npos);
    }

    void secondFactor_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("code");
        QTest::newRow("authenticator") << "tmercer" << "totp" << QString::fromLatin1(standin::demoTotpCode);
        QTest::newRow("telegram") << "aiko.s" << "telegram" << QString::fromLatin1(standin::demoTelegramCode);
    }

    void secondFactor()
    {
        QFETCH(QString, login);
        QFETCH(QString, method);
        QFETCH(QString, code);
        const QString flow = test::await(auth().api().startLogin(login));
        const AuthStep step = test::await(auth().password(flow, password));
        QVERIFY(!step.done);
        QCOMPARE(step.methods, QStringList{method});
        // Nothing was restored in this test, so restoring is the state from before the attempt: a
        // half-finished sign-in leaves it alone, stores nothing and tells nobody.
        QCOMPARE(auth().status(), AuthStatus::restoring);
        QCOMPARE(m_notified, 0);

        // The code has to differ from both demo codes. A wrong one must not use up the flow,
        // because the same flow is completed a few lines below.
        QCOMPARE(failureOf(auth().verify(flow, method, "000000"))->code(), QStringLiteral("wrong_code"));
        QCOMPARE(auth().accessToken(), std::nullopt);
        QCOMPARE(m_keys->item(item), std::nullopt);

        QVERIFY(test::await(auth().verify(flow, method, code)).done);
        QCOMPARE(auth().status(), AuthStatus::signedIn);
        QCOMPARE(auth().account()->username(), login);
        QCOMPARE(m_notified, 1);
        QVERIFY(m_keys->item(item));
    }

    void tokenAnswerWithoutRefresh()
    {
        // The body has no "refresh" key at all. The access token is the valid one of user 1, so
        // the account request that follows is answered by the service in the normal way.
        const std::string body = Json{{"step", "done"}, {"access", m_tokens.access}}.dump();
        server().addFault({.method = "POST", .path = "/auth/login/password/", .status = 200, .body = body});
        // The flow name can be anything here, since the planted answer replies in place of the
        // service.
        QVERIFY(test::await(auth().password("any", password)).done);
        QCOMPARE(auth().status(), AuthStatus::signedIn);
        QCOMPARE(auth().accessToken(), std::optional(access()));
        QCOMPARE(auth().refreshToken(), std::nullopt);
        QVERIFY(stored()["refresh"].is_null());
    }

    void accountLoadFailureLeavesTheSession()
    {
        // The password is accepted and tokens are issued before this request fails. They must then
        // be thrown away: a session without an account is neither kept nor announced, and the
        // status stays as it was.
        server().addFault({.method = "GET", .path = "/auth/me/", .status = 500, .body = "{}"});
        const QString flow = test::await(auth().api().startLogin("dilnoza"));
        QCOMPARE(failureOf(auth().password(flow, password))->code(), QStringLiteral("server"));
        QCOMPARE(auth().status(), AuthStatus::restoring);
        QCOMPARE(auth().accessToken(), std::nullopt);
        QCOMPARE(auth().refreshToken(), std::nullopt);
        QCOMPARE(m_keys->item(item), std::nullopt);
        QCOMPARE(m_notified, 0);
    }

    void signup()
    {
        test::await(auth().signup("Ann", "de", "Lee", "secret-12", "ann"));
        QCOMPARE(auth().status(), AuthStatus::signedIn);
        QCOMPARE(auth().account()->username(), QStringLiteral("ann"));
        QCOMPARE(auth().account()->language(), QStringLiteral("de"));
        QCOMPARE(m_notified, 1);
        QCOMPARE(str(stored()["account"]["username"]), QStringLiteral("ann"));

        // The user name is taken by now, so the service refuses. The failed attempt must leave the
        // running session, its account and the notification count untouched.
        const auto refused = failureOf(auth().signup("Ann", "de", "Lee", "secret-12", "ann"));
        QVERIFY(!refused->fieldError("username").isEmpty());
        QCOMPARE(auth().account()->username(), QStringLiteral("ann"));
        QCOMPARE(m_notified, 1);
    }

    // --- Tokens --------------------------------------------------------------------------------

    void saveTokens_data()
    {
        QTest::addColumn<QString>("newRefresh"); // null: none given
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << "r2" << "r2";
        // The refresh token is known only after signing in, so the row carries the placeholder
        // OLD, which the test replaces. "r2" does not contain it and passes through unchanged.
        QTest::newRow("no refresh keeps the old one") << QString() << "OLD";
    }

    void saveTokens()
    {
        QFETCH(QString, newRefresh);
        QFETCH(QString, expected);
        signIn();
        const QString old = *auth().refreshToken();
        expected.replace("OLD", old);
        test::await(auth().saveTokens("a2", newRefresh.isNull() ? std::nullopt : std::optional(newRefresh)));
        QCOMPARE(auth().accessToken(), std::optional<QString>("a2"));
        QCOMPARE(auth().refreshToken(), std::optional(expected));
        QCOMPARE(str(stored()["access"]), QStringLiteral("a2"));
        QCOMPARE(str(stored()["refresh"]), expected);
        // New tokens change neither status nor account, so listeners are not told.
        QCOMPARE(m_notified, 0);
    }

    // The REST client stores the pair it rotated on a 401.
    void rotatedTokensAreStored()
    {
        signIn();
        const QString oldAccess = *auth().accessToken();
        // The next account request gets a 401. The client then trades the refresh token for a new
        // pair, hands it to the controller and repeats the request, all inside this one reload().
        server().expireAccessTokens();
        test::await(auth().reload());
        QCOMPARE(server().requestCount("POST", "/auth/refresh/"), size_t(1));
        QCOMPARE(auth().status(), AuthStatus::signedIn);
        QVERIFY(*auth().accessToken() != oldAccess);
        QCOMPARE(str(stored()["access"]), *auth().accessToken());
        QCOMPARE(str(stored()["refresh"]), *auth().refreshToken());
    }

    void rejectedRefreshSignsOut()
    {
        signIn();
        server().expireAccessTokens();
        server().revokeRefreshTokens();
        // Both tokens are refused now. reload() still returns normally; the outcome shows as a
        // signed-out status, an emptied store and one notification.
        test::await(auth().reload());
        QCOMPARE(auth().status(), AuthStatus::signedOut);
        QCOMPARE(auth().accessToken(), std::nullopt);
        QCOMPARE(auth().account(), std::nullopt);
        QCOMPARE(m_keys->item(item), std::nullopt);
        QCOMPARE(m_notified, 1);
    }

    void restoredWithoutRefreshCannotRefresh()
    {
        m_keys->items[item] = withTokens("{\"access\":\"ACCESS\",\"refresh\":null,\"account\":{\"id\":1}}");
        // The planted tokens are valid at the service, so the 401 has to be forced, and for both
        // the background and the explicit reload. With no refresh token there is nothing to send,
        // and the session is left standing.
        server().addFault({.method = "GET", .path = "/auth/me/", .status = 401, .body = "{}", .times = 0});
        test::await(auth().restore());
        test::await(auth().reload());
        QCOMPARE(server().requestCount("POST", "/auth/refresh/"), size_t(0));
        QCOMPARE(auth().status(), AuthStatus::signedIn);
    }

    // A refresh that completes after the session ended brings no tokens back.
    void tokensAfterSignOutAreDropped()
    {
        signIn();
        test::await(auth().logout());
        // saveTokens() on its own must not start a session: without one, the pair is dropped and
        // nothing is stored.
        test::await(auth().saveTokens("late", QStringLiteral("late")));
        QCOMPARE(auth().accessToken(), std::nullopt);
        QCOMPARE(m_keys->item(item), std::nullopt);
    }

    // A refresh answers for the session that sent it: one that lands after a local sign-out
    // leaves the next user's session as it is, also while that sign-in is still under way.
    void lateRefreshTouchesNoOtherSession_data()
    {
        QTest::addColumn<int>("status"); // 0: the service's own answer, a new pair for the first user
        QTest::addColumn<bool>("duringSignIn");
        QTest::newRow("new tokens after another sign-in") << 0 << false;
        QTest::newRow("rejected after another sign-in") << 401 << false;
        QTest::newRow("rejected during the next sign-in") << 401 << true;
    }
    void lateRefreshTouchesNoOtherSession()
    {
        QFETCH(int, status);
        QFETCH(bool, duringSignIn);
        signIn();
        server().expireAccessTokens();
        // With status 0 the fault only holds the request back and the service gives its own answer
        // on release. With 401 the held request is refused.
        server().addFault({.method = "POST", .path = "/auth/refresh/", .status = status,
                           .body = status ? "{}" : "", .hold = "refresh"});
        auto firstUser = auth().reload();
        // Waits until the first user's refresh is really at the service. Clearing the session any
        // sooner could end it before the request was sent, and nothing would be late.
        QTRY_COMPARE(server().heldRequests("refresh"), 1);
        test::await(auth().clear());

        // Added only now, since the first user's own account request uses the same path and would
        // otherwise have been held too.
        if (duringSignIn)
            server().addFault({.method = "GET", .path = "/auth/me/", .hold = "account"});
        auto secondUser = test::signInAs(auth(), "omar");
        // In the row "during the next sign-in" the second user has tokens but no account yet when
        // the first user's 401 is released. Taking that refusal for the current session would end
        // a sign-in that is half done.
        if (duringSignIn)
            QTRY_COMPARE(server().heldRequests("account"), 1);
        else
            test::await(std::move(secondUser));
        server().releaseHeld("refresh");
        // The first user's call is run to its end before the held account is released, so its late
        // answer is fully handled while the second sign-in is still open.
        test::await(std::move(firstUser));
        if (duringSignIn) {
            server().releaseHeld("account");
            test::await(std::move(secondUser));
        }

        QCOMPARE(auth().status(), AuthStatus::signedIn);
        QCOMPARE(auth().account()->username(), QStringLiteral("omar"));
        const auto access = auth().accessToken();
        QVERIFY(access);
        QCOMPARE(str(stored()["access"]), *access);
        QCOMPARE(str(stored()["account"]["username"]), QStringLiteral("omar"));
        // The tokens kept are the second user's: the service still knows them as that user's.
        test::await(auth().reload());
        QCOMPARE(auth().account()->username(), QStringLiteral("omar"));
        // An unchanged token also shows that the service took it as it was, with no further
        // refresh.
        QCOMPARE(auth().accessToken(), access);
    }

    // --- Language ------------------------------------------------------------------------------

    void saveLanguage_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("serviceFails");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("patches");
        QTest::addColumn<QString>("language");
        // Choosing the language already set counts as success without a request, hence true with 0
        // patches.
        QTest::newRow("the current language") << true << "en" << false << true << 0 << "en";
        QTest::newRow("another language") << true << "uz" << false << true << 1 << "uz";
        QTest::newRow("service refuses") << true << "uz" << true << false << 1 << "en";
        // This row runs on a new controller that never signed in. The answer is false with 0
        // patches, while a refusal by the service is also false but after 1.
        QTest::newRow("signed out") << false << "uz" << false << false << 0 << "";
    }

    void saveLanguage()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, code);
        QFETCH(bool, serviceFails);
        QFETCH(bool, answer);
        QFETCH(int, patches);
        QFETCH(QString, language);
        if (signedIn)
            signIn();
        if (serviceFails)
            server().addFault({.method = "PATCH", .path = "/auth/me/", .status = 500, .body = "{}"});

        QCOMPARE(test::await(auth().saveLanguage(code)), answer);
        QCOMPARE(server().requestCount("PATCH", "/auth/me/"), size_t(patches));
        QCOMPARE(m_notified, 0);
        if (signedIn) {
            QCOMPARE(auth().account()->language(), language);
            QCOMPARE(str(stored()["account"]["language"]), language);
        }
    }

    // --- Signing out ---------------------------------------------------------------------------

    void logout_data()
    {
        QTest::addColumn<bool>("networkDown");
        QTest::newRow("service reached") << false;
        QTest::newRow("network down") << true;
    }

    void logout()
    {
        QFETCH(bool, networkDown);
        signIn();
        // Copied before logout(), which clears the token; it is needed to check the request
        // afterwards.
        const QString token = *auth().accessToken();
        if (networkDown)
            server().addFault({.method = "POST", .path = "/auth/logout/", .drop = true});

        test::await(auth().logout());
        QCOMPARE(auth().status(), AuthStatus::signedOut);
        QCOMPARE(auth().accessToken(), std::nullopt);
        QCOMPARE(auth().refreshToken(), std::nullopt);
        QCOMPARE(auth().account(), std::nullopt);
        QCOMPARE(m_keys->item(item), std::nullopt);
        QCOMPARE(m_notified, 1);
        // The service records a request even when it drops the connection, so this holds in both
        // rows: the session's token was sent, and a failed request did not stop the local
        // sign-out.
        const auto sent = server().lastRequest("POST", "/auth/logout/");
        QVERIFY(sent && sent->dump().find(token.toStdString()) != std::string::npos);
    }

    void logoutWhileSignedOutSendsNothing()
    {
        test::await(auth().restore());
        test::await(auth().logout());
        QCOMPARE(server().requestCount("POST", "/auth/logout/"), size_t(0));
        QCOMPARE(auth().status(), AuthStatus::signedOut);
    }

    // An account answer for a session that ended meanwhile is dropped.
    void lateReloadIsDropped()
    {
        signIn();
        // Only the account answer is delayed. The logout finishes within those 300 ms, so the
        // account arrives for a session that no longer exists.
        server().addFault({.method = "GET", .path = "/auth/me/", .headDelay = 300ms});
        auto reload = auth().reload();
        test::await(auth().logout());
        test::await(std::move(reload));
        QCOMPARE(auth().status(), AuthStatus::signedOut);
        QCOMPARE(auth().account(), std::nullopt);
        QCOMPARE(m_keys->item(item), std::nullopt);
        QCOMPARE(m_notified, 1);
    }

    // --- A credential store that cannot keep the record -----------------------------------------

    // Signed in for this run only; nothing is written anywhere else.
    void storeRefusesWrites()
    {
        m_keys->failWrites = true;
        expectLogLine();
        test::await(test::signInAs(auth(), "dilnoza"));
        QCOMPARE(auth().status(), AuthStatus::signedIn);
        QCOMPARE(m_notified, 1);
        // Checks both places a record could have gone, so a fallback to the preferences would be
        // caught. The restart below then finds nothing and is signed out.
        QVERIFY(m_keys->items.empty());
        QVERIFY(m_prefs->readString(item) == std::nullopt);

        makeController();
        test::await(auth().restore());
        QCOMPARE(auth().status(), AuthStatus::signedOut);
    }

    // An unlock prompt nobody answers does not keep the start waiting: signed out for this
    // run, and the stored record, the old plain copy and the late answer change nothing.
    void storeThatDoesNotAnswer()
    {
        const QString record = withTokens("{\"access\":\"ACCESS\",\"refresh\":\"REFRESH\",\"account\":{\"id\":1}}");
        m_keys->items[item] = record;
        test::await(m_prefs->writeString(item, record));
        m_keys->holdReads = true;
        // Shortens the wait for the store so that the test does not sit out the normal limit.
        auth().readLimit = 100ms;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^AuthController: the credential store did not answer"));
        test::await(auth().restore());
        QCOMPARE(auth().status(), AuthStatus::signedOut);
        QCOMPARE(m_notified, 1);

        m_keys->holdReads = false;
        // Lets the held read finish with a valid record. The controller has already settled on
        // signed out and must not sign in behind the user's back.
        m_keys->settle();
        QCOMPARE(auth().status(), AuthStatus::signedOut);
        QCOMPARE(m_notified, 1);
        QCOMPARE(m_keys->item(item), std::optional(record));
        QCOMPARE(m_keys->writes, 0);
        QCOMPARE(m_keys->removes, 0);
        // A read that fails makes the plain copy go, as the locked row of restore() shows. Silence
        // does not: both copies stay for the next start.
        QCOMPARE(m_prefs->readString(item), std::optional(record));
    }

    void storeRefusesRemoval()
    {
        signIn();
        // Set after signing in, so only the removal fails. The session must still end in memory,
        // with the failure going no further than the log.
        m_keys->failRemoves = true;
        expectLogLine();
        test::await(auth().logout());
        QCOMPARE(auth().status(), AuthStatus::signedOut);
        QCOMPARE(auth().accessToken(), std::nullopt);
        QCOMPARE(m_notified, 1);
    }
};

QTEST_GUILESS_MAIN(TestAuthController)
#include "test_auth_controller.moc"
