// The settings client's requests and records against the stand-in, with its request log as the oracle.
#include "features/auth/data/auth_api.h"
#include "features/settings/data/plan_rows.h"
#include "features/settings/data/qr_svg.h"
#include "l10n/app_localizations.h"
#include "features/settings/data/settings_api.h"
#include "standin/demo_accounts.h"
#include "standin/standin_server.h"
#include "support/api_support.h"
#include "support/totp_code.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QUrlQuery>
#include <QtTest>

using namespace velmora;
using test::await;
using test::str;
using test::totpAt;

using OptText = std::optional<QString>;
// Test columns are stored by Qt meta type, so both types must be declared before addColumn and
// QFETCH can carry them. The macro specialises a Qt template and has to stay outside any
// namespace.
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(Json)

namespace {

// The expected request bodies in passwordChange, phoneLink and totpEndToEnd spell this password
// out as literals, so a change of the demo password must be made there too.
const QString password = QString::fromLatin1(standin::demoPassword);

// Builds the QR field as a data URI. The parameters also choose the encoding of the payload: a
// flag ending in base64, in either case, gives base64, and anything else gives percent-encoding.
// So ";BASE64" still carries base64, while an empty parameter text yields "data:image/svg+xml,"
// and escaped markup.
QString dataUri(const QByteArray &svg, const QByteArray &params = ";base64")
{
    return QStringLiteral("data:image/svg+xml") + QString::fromLatin1(params) + u','
        + QString::fromLatin1(params.toLower().endsWith("base64") ? svg.toBase64() : svg.toPercentEncoding());
}

// The smallest document the reader is expected to accept: an svg root in the SVG namespace with
// one path. The rejection rows for charset and stray character reuse it, so only the wrapping can
// be the cause of the refusal.
const QByteArray plainSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\"><path d=\"M0 0h1v1h-1z\"/></svg>";

} // namespace

// Each private slot is a test, and a slot with a _data partner runs once per row. QTest calls init
// and cleanup around every such run, so no row sees the requests, faults or accounts changed by
// another. Most tests queue answers or sign in, call SettingsApi through m_client, then compare
// the parsed record or the logged request.
class TestSettingsData : public QObject {
    Q_OBJECT

    std::unique_ptr<standin::StandinServer> m_server;
    // Holds a plain pointer to m_auth, which is why the client is dropped in cleanup while m_auth
    // lives as long as the test object.
    std::unique_ptr<ApiClient> m_client;
    // Shared by all runs and not rebuilt between them; init overwrites both tokens. Tests switch
    // the acting device by assigning access here, and the next request of m_client uses it.
    test::FakeAuth m_auth;

    // Returns a new temporary for each call. It lives to the end of the full expression, which
    // covers the await or failureOf wrapped around the request.
    SettingsApi api() { return SettingsApi(*m_client); }

    // Answers the next request of `method` `path` with `status` and `body` in place of the route.
    void answer(const std::string &method, const std::string &path, int status, std::string body = "{}")
    {
        // A fault serves one request, so a test that makes the same call twice has to queue its
        // answers twice, as planAnswers does.
        standin::Fault fault;
        fault.method = method;
        fault.path = path;
        fault.status = status;
        fault.body = std::move(body);
        m_server->addFault(fault);
    }
    // Reads the newest logged request for this method and path. The log keeps the body as text,
    // hence the second parse. Dumping the result again removes differences in spacing but keeps
    // the key order, so comparisons with a literal check order as well. If no such request was
    // logged, value() throws and the test fails.
    Json lastBody(const std::string &method, const std::string &path)
    {
        return Json::parse(m_server->lastRequest(method, path).value()["body"].get<std::string>());
    }
    // Signs in through the sign-in endpoints, as the program does, so the stand-in keeps the device.
    void signInThroughLogin(const QString &login, const QString &code = QString())
    {
        // A separate client with no auth attached, so signing in neither sends nor disturbs the
        // tokens held in m_auth.
        ApiClient open([] { return QStringLiteral("en"); }, QString::fromStdString(m_server->origin()));
        AuthApi auth(open);
        const QString flow = await(auth.startLogin(login));
        Json step = await(auth.password(flow, password));
        // Only an account with a second factor answers "verify"; the others get their tokens
        // straight from the password step and ignore the code. A recovery code goes through the
        // same "totp" method as a computed one.
        if (JsonRead::string(step, "step") == QLatin1String("verify"))
            step = await(auth.verify(flow, QStringLiteral("totp"), code));
        // Assigned only after every await has succeeded. A refused sign-in throws before this
        // point and leaves the earlier tokens in place.
        m_auth.access = JsonRead::string(step, "access");
        m_auth.refresh = JsonRead::string(step, "refresh");
    }

private slots:
    void init()
    {
        m_server = std::make_unique<standin::StandinServer>();
        // The server has to be started before its origin is read for the client on the next line.
        m_server->start();
        m_client = std::make_unique<ApiClient>([] { return QStringLiteral("en"); }, QString::fromStdString(m_server->origin()));
        m_client->auth = &m_auth;
        const auto tokens = m_server->signIn(1);
        m_auth.access = QString::fromStdString(tokens.access);
        m_auth.refresh = QString::fromStdString(tokens.refresh);
    }
    void cleanup()
    {
        // The client goes first, so it never outlives the server it talks to.
        m_client.reset();
        m_server.reset();
    }

    void phoneBodies_data()
    {
        QTest::addColumn<bool>("unlink");
        // None, an empty text and a name are three different cases. None leaves out both the
        // method and the proof; an empty text leaves out only the method and still sends the
        // proof.
        QTest::addColumn<OptText>("method");
        QTest::addColumn<QString>("proof");
        QTest::addColumn<QString>("body");
        QTest::newRow("verify, no method: the code alone") << false << OptText() << "99" << "{\"code\":\"424242\"}";
        // The session is its own proof, so the "99" passed along must not appear in the body.
        QTest::newRow("verify by session: no code") << false << OptText("session") << "99"
                                                    << "{\"code\":\"424242\",\"current_method\":\"session\"}";
        // For a method that needs a code, an empty one is still sent as an empty text and not
        // dropped, leaving the refusal to the server.
        QTest::newRow("verify by telegram with an empty code")
            << false << OptText("telegram") << "" << "{\"code\":\"424242\",\"current_method\":\"telegram\",\"current_code\":\"\"}";
        QTest::newRow("verify, empty method: the code only")
            << false << OptText("") << "7" << "{\"code\":\"424242\",\"current_code\":\"7\"}";
        QTest::newRow("unlink, no method: the password alone") << true << OptText() << "99" << "{\"password\":\"pw\"}";
        QTest::newRow("unlink by totp") << true << OptText("totp") << "123456"
                                        << "{\"password\":\"pw\",\"current_method\":\"totp\",\"current_code\":\"123456\"}";
    }
    void phoneBodies()
    {
        QFETCH(bool, unlink);
        QFETCH(OptText, method);
        QFETCH(QString, proof);
        QFETCH(QString, body);
        // The stand-in's own routes answer (and may refuse); the log keeps what was sent.
        if (unlink) {
            // failureOf is used here for its tolerance: the result is ignored, because the row is
            // about the request and not about the answer.
            test::failureOf(api().unlinkPhone(method, proof, QStringLiteral("pw")));
            // Comparing whole texts also catches an extra key or a key sent as null, which a check
            // of single fields would miss.
            QCOMPARE(str(lastBody("DELETE", "/auth/phone/").dump()), body);
        } else {
            test::failureOf(api().verifyPhone(QStringLiteral("424242"), method, proof));
            QCOMPARE(str(lastBody("POST", "/auth/phone/verify/").dump()), body);
        }
    }

    void unlinkAnswers()
    {
        // Two outcomes share one return type. A 204 gives no value, meaning the phone is unlinked;
        // a 200 gives a pending record that asks for proof first.
        answer("DELETE", "/auth/phone/", 204, "");
        QCOMPARE(await(api().unlinkPhone(std::nullopt, {}, password)), std::nullopt);
        answer("DELETE", "/auth/phone/", 200, "{}");
        const auto empty = await(api().unlinkPhone(std::nullopt, {}, password));
        // Even an empty object counts as pending. Its missing fields fall back to no methods and a
        // wait of 0 seconds.
        QVERIFY(empty);
        QVERIFY(empty->currentMethods.isEmpty());
        QCOMPARE(empty->resendIn, 0);

        // Kept in a variable because the comma inside the braces would split the arguments of
        // QCOMPARE. Elsewhere extra parentheses serve the same purpose.
        const auto methods = QStringList{"telegram", "session"};
        answer("DELETE", "/auth/phone/", 200, "{\"current_methods\":[\"telegram\",\"session\"],\"resend_in\":60}");
        const auto pending = await(api().unlinkPhone(std::nullopt, {}, password));
        QCOMPARE(pending->currentMethods, methods);
        QCOMPARE(pending->resendIn, 60);
    }

    void revokeSession_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("target");
        QTest::newRow("plain") << "s42" << "/auth/sessions/s42/";
        // Unescaped, the slash would add a path segment and the question mark would start a query,
        // so the request would name another address. They become %2F and %3F.
        QTest::newRow("slash and question mark stay in the segment") << "a/b?c" << "/auth/sessions/a%2Fb%3Fc/";
        // The percent sign is escaped as well, to %25; otherwise "%z" would reach the server as a
        // broken escape.
        QTest::newRow("hash and percent") << "x#y%z" << "/auth/sessions/x%23y%25z/";
            }
    void revokeSession()
    {
        QFETCH(QString, id);
        QFETCH(QString, target);
        // The path is left empty because the address is what each row examines; it is read from
        // the log afterwards.
        answer("DELETE", "", 204, "");
        await(api().revokeSession(id));
        const Json last = m_server->requests().back();
        QCOMPARE(str(last["method"]), QStringLiteral("DELETE"));
        QCOMPARE(str(last["target"]), target);
    }

    // An empty id, and dots that the address would take as steps, send nothing.
    void sessionIdsThatSendNothing()
    {
        for (const QString id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
            // The call must still finish normally, without a request: await returns and the log
            // stays at zero entries.
            await(api().revokeSession(id));
            QCOMPARE(m_server->requests().size(), size_t(0));
        }
    }

    void bodilessPosts()
    {
        test::failureOf(api().revokeOthers());
        test::failureOf(api().logoutEverywhere());
        for (const char *path : {"/auth/sessions/revoke-others/", "/auth/logout/all/"}) {
            const Json entry = m_server->lastRequest("POST", path).value();
            QCOMPARE(str(entry["body"]), QString());
            // Each logged header is a pair of name and value. Names are compared without regard to
            // case, as HTTP treats them, and a post without a body must not announce a content
            // type.
            for (const Json &header : entry["headers"])
                QVERIFY2(str(header[0]).compare("Content-Type", Qt::CaseInsensitive) != 0, path);
        }
    }

    void textLists_data()
    {
        QTest::addColumn<Json>("answer");
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<bool>("typeError");
        // Elements that are not texts are written out as JSON instead of being skipped or refused,
        // so 5 becomes "5" and null becomes "null".
        QTest::newRow("mixed elements as texts") << Json::parse("{\"current_methods\":[\"telegram\",5,null]}")
                                                 << QStringList{"telegram", "5", "null"} << false;
        QTest::newRow("absent") << Json::object() << QStringList{} << false;
        QTest::newRow("null") << Json::parse("{\"current_methods\":null}") << QStringList{} << false;
        // Missing and null both mean an empty list, but a value of another type is an error and
        // not a list of one.
        QTest::newRow("a text is no list") << Json::parse("{\"current_methods\":\"telegram\"}") << QStringList{} << true;
    }
    void textLists()
    {
        QFETCH(Json, answer);
        QFETCH(QStringList, methods);
        QFETCH(bool, typeError);
        if (typeError) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, PhoneCodeSent::fromJson(answer));
            return;
        }
        // Both records read current_methods by the same rule, so each accepted row is checked
        // against the two of them.
        QCOMPARE(PhoneCodeSent::fromJson(answer).currentMethods, methods);
        QCOMPARE(PhoneUnlinkPending::fromJson(answer).currentMethods, methods);
    }

    void qrSvg_data()
    {
        QTest::addColumn<QString>("qr");
        QTest::addColumn<OptText>("svg");
        const QString plain = QString::fromLatin1(plainSvg);
        QTest::newRow("empty") << QString() << OptText();
        QTest::newRow("a web address") << "https://example.com/qr.svg" << OptText();
        QTest::newRow("base64") << dataUri(plainSvg) << OptText(plain);
        QTest::newRow("base64, upper case flag") << dataUri(plainSvg, ";BASE64") << OptText(plain);
        QTest::newRow("percent-encoded") << dataUri(plainSvg, "") << OptText(plain);
        // The byte 0xE9 is é in ISO-8859-1, is outside US-ASCII, and starts a UTF-8 sequence that
        // the following "<" breaks off. The same bytes therefore succeed or fail by the declared
        // charset alone.
        const QByteArray latin = "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>caf\xe9</title></svg>";
        QTest::newRow("ISO-8859-1") << dataUri(latin, ";charset=ISO-8859-1;base64")
                                    << OptText(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><title>café</title></svg>"));
        // 0x80 is the euro sign in windows-1252 but a control character in ISO-8859-1, so this row
        // fails if the two charsets are treated as one.
        QTest::newRow("windows-1252 through ICU")
            << dataUri("<svg xmlns=\"http://www.w3.org/2000/svg\"><title>\x80</title></svg>", ";charset=windows-1252;base64")
            << OptText(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><title>€</title></svg>"));
        QTest::newRow("US-ASCII by default: a high byte fails") << dataUri(latin) << OptText();
        QTest::newRow("UTF-8 that is not") << dataUri(latin, ";charset=utf-8;base64") << OptText();
        QTest::newRow("unknown charset") << dataUri(plainSvg, ";charset=x-nothing;base64") << OptText();
        // The header "data:image/svg+xml;base64," takes 26 characters, so position 40 falls inside
        // the payload. A lenient decoder would skip the "!" and accept the image.
        QTest::newRow("base64 with a stray character")
            << QString(dataUri(plainSvg)).insert(40, QLatin1Char('!')) << OptText();
        // From here on the rows decode well, and the content itself is the reason for refusal:
        // references that lead out of the document, then declarations, then a wrong or broken
        // root.
        QTest::newRow("image of a local file")
            << dataUri("<svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"file:///etc/passwd\"/></svg>") << OptText();
        QTest::newRow("xlink href on a shape")
            << dataUri("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"><path xlink:href=\"/x\"/></svg>")
            << OptText();
        // The blank and the quote inside the brackets are deliberate: a search for the bare text
        // "url(file:" would not find this reference.
        QTest::newRow("url() to outside")
            << dataUri("<svg xmlns=\"http://www.w3.org/2000/svg\"><path style=\"fill:url( 'file:///x')\"/></svg>") << OptText();
        // A reference beginning with "#" stays within the document, so url() as such is not
        // refused, and the markup comes back unchanged.
        const QByteArray local = "<svg xmlns=\"http://www.w3.org/2000/svg\"><path fill=\"url(#a)\"/></svg>";
        QTest::newRow("url() inside the document") << dataUri(local) << OptText(QString::fromLatin1(local));
        QTest::newRow("DOCTYPE")
            << dataUri("<!DOCTYPE svg [<!ENTITY x \"y\">]><svg xmlns=\"http://www.w3.org/2000/svg\"><title>&x;</title></svg>")
            << OptText();
        QTest::newRow("stylesheet instruction")
            << dataUri("<?xml-stylesheet href=\"file:///s.css\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>") << OptText();
        QTest::newRow("no SVG namespace") << dataUri("<svg><path/></svg>") << OptText();
        // The namespace is right but the root is not svg; the row above has the opposite mismatch.
        // Both conditions have to hold.
        QTest::newRow("not SVG") << dataUri("<html xmlns=\"http://www.w3.org/2000/svg\"/>") << OptText();
        QTest::newRow("not XML") << dataUri("<svg xmlns=\"http://www.w3.org/2000/svg\">") << OptText();
        // Well-formed SVG with a comment of 204800 characters, so its length is the only thing
        // that can get it refused.
        const QByteArray big = "<svg xmlns=\"http://www.w3.org/2000/svg\"><!--" + QByteArray(200 * 1024, 'x') + "--></svg>";
        QTest::newRow("too long") << dataUri(big) << OptText();
    }
    void qrSvg()
    {
        QFETCH(QString, qr);
        QFETCH(OptText, svg);
        // svg() works from the third field alone; the secret and the address stay empty.
        const TotpSetup setup{QString(), QString(), qr};
        QCOMPARE(setup.svg(), svg);
    }

    void trusted_data()
    {
        QTest::addColumn<Json>("sessions");
        QTest::addColumn<bool>("trusted");
        // A fixed moment keeps the rows independent of the clock. The test function below passes
        // the same moment to trusted(), so the two must be changed together.
        const QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
        // Writes a moment relative to now as the server would: at(60) gives
        // "2026-05-01T12:01:00Z".
        const auto at = [&](int secs) { return now.addSecs(secs).toString(Qt::ISODate).toStdString(); };
        // The moment lies an hour ahead, yet the answer is true: with no session marked as current
        // there is nothing to hold back.
        QTest::newRow("no current session")
            << Json::array({{{"id", "a"}, {"current", false}, {"trusted_at", at(3600)}}}) << true;
        // The other session became trusted a minute ago, which does not help; only the moment of
        // the current one counts.
        QTest::newRow("current, a minute ahead")
            << Json::array({{{"id", "b"}, {"trusted_at", at(-60)}}, {{"id", "a"}, {"current", true}, {"trusted_at", at(60)}}})
            << false;
        // The boundary is inclusive: a session is trusted from the very second of trusted_at.
        QTest::newRow("current, now") << Json::array({{{"id", "a"}, {"current", true}, {"trusted_at", at(0)}}}) << true;
        QTest::newRow("current without a moment") << Json::array({{{"id", "a"}, {"current", true}}}) << true;
    }
    void trusted()
    {
        QFETCH(Json, sessions);
        QFETCH(bool, trusted);
        SecurityData data;
        for (const Json &s : sessions)
            data.sessions.push_back(DeviceSession::fromJson(s));
        QCOMPARE(data.trusted(QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC)), trusted);
    }

    void securityAnswers()
    {
        answer("GET", "/auth/sessions/", 200,
               "[{\"id\":\"7\",\"platform\":\"Mac\",\"ip\":\"10.0.0.1\",\"country\":\"\",\"is_mobile\":true,\"current\":true},{\"id\":\"8\",\"country\":\"UZ\"}]");
        answer("GET", "/auth/activity/", 200,
               "[{\"kind\":\"reset\",\"result\":\"success\"},{\"kind\":\"Reset\",\"result\":\"failed\",\"country\":\"UZ\",\"ip\":\"1.2.3.4\"},{\"result\":\"ok\"},{}]");
        const SecurityData data = await(api().security());
        QCOMPARE(data.sessions.size(), size_t(2));
        // The first session has an empty country and shows its address alone; the second has only
        // a country. With both present, as in the second event below, they are joined by a middle
        // dot.
        QCOMPARE(data.sessions[0].place(), QStringLiteral("10.0.0.1"));
        QCOMPARE(data.sessions[1].place(), QStringLiteral("UZ"));
        QVERIFY(data.sessions[0].isMobile);
        // The current session carries no trusted_at, so it counts as trusted whatever the clock
        // says.
        QVERIFY(data.trusted());
        QCOMPARE(data.events.size(), size_t(4));
        // The kind is matched with its exact case: "reset" counts and "Reset" does not.
        QVERIFY(data.events[0].reset);
        QVERIFY(!data.events[1].reset);
        QCOMPARE(data.events[1].place(), QStringLiteral("UZ · 1.2.3.4"));
        // Only "success" and "failed" are recognised. The unknown "ok" and the missing result both
        // become incomplete.
        const std::vector<SignInResult> results{SignInResult::success, SignInResult::failed, SignInResult::incomplete,
                                                SignInResult::incomplete};
        for (size_t i = 0; i < results.size(); ++i)
            QCOMPARE(data.events[i].result, results[i]);
    }

    // Two requests together fail together, not as an ApiException, and the other one still ends.
    void jointFailures_data()
    {
        // Selects the call under test: 0 is security, 1 is plan and 2 is storage.
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("failingPath");
        QTest::addColumn<QString>("otherPath");
        QTest::newRow("security: activity fails") << 0 << "/auth/activity/" << "/auth/sessions/";
        QTest::newRow("plan: config fails") << 1 << "/config/" << "/auth/me/usage/";
        QTest::newRow("storage: storage fails") << 2 << "/ports/storage/" << "/config/";
    }
    void jointFailures()
    {
        QFETCH(int, op);
        QFETCH(QString, failingPath);
        QFETCH(QString, otherPath);
        answer("GET", failingPath.toStdString(), 500, "{\"detail\":\"down\"}");
        // The surviving request needs an answer of the right shape, a list for the security data
        // and an object for the others, so that the 500 remains the only failure.
        answer("GET", otherPath.toStdString(), 200, op == 0 ? "[]" : "{}");
        bool joint = false;
        try {
            if (op == 0)
                await(api().security());
            else if (op == 1)
                await(api().plan(Json::object()));
            else
                await(api().storage());
        } catch (const ApiException &) {
            // Catching ApiException first proves that the joint error is not derived from it; code
            // that handles only ApiException will not see this failure.
            QFAIL("an ApiException escaped");
        } catch (const JointRequestError &e) {
            joint = true;
            // Together the two checks say that exactly one side holds an error, so a caller can
            // tell which request failed.
            QVERIFY(e.first || e.second);
            QVERIFY(!(e.first && e.second));
        }
        // Without the flag, a call that returned normally would pass unnoticed.
        QVERIFY(joint);
        // The successful request was not abandoned when its partner failed: it reached the server
        // and was answered.
        QCOMPARE(m_server->lastRequest("GET", otherPath.toStdString()).value()["status"], 200);
        QCOMPARE(m_server->lastRequest("GET", failingPath.toStdString()).value()["status"], 500);
    }

    void configIsSentWithoutAuthorization()
    {
        answer("GET", "/auth/me/usage/", 200, "{\"storage_bytes\":5}");
        // A 401 would be the occasion to refresh the tokens and try again. One request to /config/
        // and none to /auth/refresh/ show that neither happens for a request sent without
        // authorization.
        answer("GET", "/config/", 401, "{\"detail\":\"no\"}");
        QVERIFY_THROWS_EXCEPTION(JointRequestError, await(api().plan(Json::object())));
        QCOMPARE(m_server->requestCount("GET", "/config/"), size_t(1));
        QCOMPARE(m_server->requestCount("POST", "/auth/refresh/"), size_t(0));
        const auto authorised = [&](const char *path) {
            const Json entry = m_server->lastRequest("GET", path).value();
            for (const Json &header : entry["headers"])
                if (str(header[0]).compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        QVERIFY(!authorised("/config/"));
        QVERIFY(authorised("/auth/me/usage/"));
    }

    void planAnswers()
    {
        answer("GET", "/auth/me/usage/", 200, "{\"storage_bytes\":5}");
        answer("GET", "/config/", 200, "{}");
        // The limits are those handed in by the caller, and the usage comes from the answer. A
        // config without plans gives empty objects, so readers need no null check.
        const PlanData empty = await(api().plan(Json{{"storage_bytes", 10}}));
        QCOMPARE(empty.free, Json::object());
        QCOMPARE(empty.premium, Json::object());
        QCOMPARE(empty.limits, (Json{{"storage_bytes", 10}}));
        QCOMPARE(empty.usage, (Json{{"storage_bytes", 5}}));

        answer("GET", "/auth/me/usage/", 200, "{}");
        // A plan that is null is treated like a missing one and also becomes an empty object.
        answer("GET", "/config/", 200, "{\"plans\":{\"free\":{\"daily_ports\":1},\"premium\":null}}");
        const PlanData plans = await(api().plan(Json::object()));
        QCOMPARE(plans.free, (Json{{"daily_ports", 1}}));
        QCOMPARE(plans.premium, Json::object());
    }

    void storageAnswers_data()
    {
        QTest::addColumn<QString>("storage");
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("typeError");
        QTest::addColumn<OptText>("limit");   // as text, none for none
        QTest::addColumn<OptText>("premium"); // likewise
        QTest::addColumn<qint64>("documentsBytes");
        QTest::addColumn<qint64>("imagesBytes");
        // Expected sums over both ports: documents 4 + 1 = 5 bytes and images 2 + 3 = 5 bytes.
        // Port b has a fractional total and no documents key, which the test function checks
        // separately.
        const QString twoPorts = "{\"used\":10,\"limit\":100,\"ports\":[\n"
            "            {\"uid\":\"a\",\"name\":\"A\",\"status\":\"done\",\"total\":6,\"documents\":2,\"documents_bytes\":4,\"images_bytes\":2},\n"
            "            {\"uid\":\"b\",\"name\":\"B\",\"status\":\"active\",\"total\":4.9,\"documents_bytes\":1,\"images_bytes\":3}]}";
        QTest::newRow("two ports") << twoPorts << "{\"plans\":{\"premium\":{\"storage_bytes\":1000}}}" << false
                                   << OptText("100") << OptText("1000") << qint64(5) << qint64(5);
        QTest::newRow("limit null, no ports") << "{\"used\":0,\"limit\":null}" << "{}" << false << OptText() << OptText()
                                              << qint64(0) << qint64(0);
        QTest::newRow("limit absent, ports null") << "{\"used\":3,\"ports\":null}" << "{\"plans\":{\"premium\":{}}}"
                                                  << false << OptText() << OptText() << qint64(0) << qint64(0);
        // Unlike planNumber, which reads a wrong type as absent, these records are strict: one bad
        // field in one port fails the whole answer.
        QTest::newRow("a total as text fails the answer")
            << "{\"used\":3,\"ports\":[{\"uid\":\"a\",\"total\":\"6\"}]}" << "{}" << true << OptText() << OptText() << qint64(0) << qint64(0);
        QTest::newRow("a name as number fails the answer")
            << "{\"used\":3,\"ports\":[{\"uid\":\"a\",\"name\":5}]}" << "{}" << true << OptText() << OptText() << qint64(0) << qint64(0);
        QTest::newRow("a port that is no object") << "{\"used\":3,\"ports\":[null]}" << "{}" << true << OptText()
                                                  << OptText() << qint64(0) << qint64(0);
        QTest::newRow("premium storage as text") << "{\"used\":3}" << "{\"plans\":{\"premium\":{\"storage_bytes\":\"1\"}}}"
                                                 << true << OptText() << OptText() << qint64(0) << qint64(0);
    }
    void storageAnswers()
    {
        QFETCH(QString, storage);
        QFETCH(QString, config);
        QFETCH(bool, typeError);
        QFETCH(OptText, limit);
        QFETCH(OptText, premium);
        QFETCH(qint64, documentsBytes);
        QFETCH(qint64, imagesBytes);
        answer("GET", "/ports/storage/", 200, storage.toStdString());
        answer("GET", "/config/", 200, config.toStdString());
        if (typeError) {
            // Both requests succeed here, so the reading error arrives as JsonTypeError itself and
            // not wrapped in a JointRequestError.
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, await(api().storage()));
            return;
        }
        const StorageData data = await(api().storage());
        // Keeps a missing limit apart from a limit of 0, since none stays none and 0 becomes "0".
        const auto asText = [](std::optional<qint64> v) { return v ? OptText(QString::number(*v)) : OptText(); };
        QCOMPARE(asText(data.limit), limit);
        QCOMPARE(asText(data.premiumLimit), premium);
        QCOMPARE(data.documentsBytes(), documentsBytes);
        QCOMPARE(data.imagesBytes(), imagesBytes);
        // Only the "two ports" row gets here with ports, so the second index exists. Its total of
        // 4.9 is cut to 4, and the missing count of documents reads as 0.
        if (!data.ports.empty()) {
            QVERIFY(data.ports[0].isClosed());
            QVERIFY(!data.ports[1].isClosed());
            QCOMPARE(data.ports[1].total(), qint64(4));
            QCOMPARE(data.ports[1].documents(), qint64(0));
        }
    }

    void passwordChange()
    {
        // The end of the test looks at which devices survive, so both sign in through the
        // endpoints and not through the shortcut in init.
        signInThroughLogin(QStringLiteral("dilnoza"));
        const QString mine = *m_auth.access;
        // A second device of the same user.
        signInThroughLogin(QStringLiteral("dilnoza"));
        const QString second = *m_auth.access;
        // Returns to the first device, which makes the change and is therefore the one that must
        // stay signed in.
        m_auth.access = mine;

        // Each refusal is reported under the field that caused it: the old password here, the
        // repetition below. Neither changes the password, so the third attempt can still use the
        // old one.
        const auto wrong = test::failureOf(api().changePassword(QStringLiteral("nope"), "newpass12", "newpass12"));
        QVERIFY(wrong);
        QVERIFY(!wrong->fieldError(QStringLiteral("old_password")).isEmpty());
        const auto mismatch = test::failureOf(api().changePassword(password, "newpass12", "newpass13"));
        QVERIFY(!mismatch->fieldError(QStringLiteral("password2")).isEmpty());

        await(api().changePassword(password, QStringLiteral("newpass12"), QStringLiteral("newpass12")));
        QCOMPARE(str(lastBody("POST", "/auth/password/").dump()),
                 QStringLiteral("{\"old_password\":\"demo1234\",\"password\":\"newpass12\",\"password2\":\"newpass12\"}"));
        // This device stays; the other one has ended.
        m_server->withState([&](standin::State &state) {
            QVERIFY(state.accessTokens.count(mine.toStdString()));
            QVERIFY(!state.accessTokens.count(second.toStdString()));
        });
    }

    void phoneLink()
    {
        signInThroughLogin(QStringLiteral("lena_w")); // no phone yet
        // The password and the number are refused under separate field names, so the form can mark
        // the right input.
        const auto wrongPassword = test::failureOf(api().requestPhone(QStringLiteral("x"), QStringLiteral("+4915112345678")));
        QVERIFY(!wrongPassword->fieldError(QStringLiteral("password")).isEmpty());
        const auto badNumber = test::failureOf(api().requestPhone(password, QStringLiteral("12")));
        QVERIFY(!badNumber->fieldError(QStringLiteral("phone")).isEmpty());

        const PhoneCodeSent sent = await(api().requestPhone(password, QStringLiteral("+4915112345678")));
        QCOMPARE(sent.resendIn, 60);
        QVERIFY(sent.botUrl.startsWith(QLatin1String("https://t.me/")));
        QVERIFY(sent.botUrl.contains(QLatin1String("?start=")));
        QVERIFY(sent.currentMethods.isEmpty()); // nothing linked yet, nothing to prove
        QVERIFY(!sent.maskedPhone.contains(QLatin1String("12345")));
        QCOMPARE(str(lastBody("POST", "/auth/phone/").dump()),
                 QStringLiteral("{\"phone\":\"+4915112345678\",\"password\":\"demo1234\"}"));

        // Repeating the request at once falls within the 60 seconds announced above. The refusal
        // tells how long is left to wait.
        const auto soon = test::failureOf(api().requestPhone(password, QStringLiteral("+4915112345678")));
        QCOMPARE(soon->code(), QStringLiteral("too_soon"));
        QVERIFY(soon->body().value("resend_in", 0) > 0);

        // A wrong code does not use up the pending request; the right one is accepted straight
        // after it.
        QCOMPARE(test::failureOf(api().verifyPhone(QStringLiteral("1"), std::nullopt, {}))->code(), QStringLiteral("wrong_code"));
        await(api().verifyPhone(QStringLiteral("424242"), std::nullopt, {}));
    }

    void phoneChangeWantsProof()
    {
        // Dilnoza has a phone; her session is trusted only after a delay.
        m_server->withState([](standin::State &state) { state.sessionTrustDelay = 3600; });
        signInThroughLogin(QStringLiteral("dilnoza"));
        const PhoneCodeSent sent = await(api().requestPhone(password, QStringLiteral("+998901111111")));
        // A phone is linked, yet no method is offered, because the session is not trusted yet. The
        // two attempts below fail for that reason, first without a proof and then with the
        // untrusted session.
        QCOMPARE(sent.currentMethods, QStringList{});
        QCOMPARE(test::failureOf(api().verifyPhone(QStringLiteral("424242"), std::nullopt, {}))->code(),
                 QStringLiteral("current_proof_required"));
        QVERIFY(test::failureOf(api().verifyPhone(QStringLiteral("424242"), QStringLiteral("session"), {})));

        m_server->withState([](standin::State &state) { state.sessionTrustDelay = 0; });
        // Signs in again so that the proof comes from a session begun with no delay. The number
        // requested earlier is still pending and needs no new request.
        signInThroughLogin(QStringLiteral("dilnoza"));
        await(api().verifyPhone(QStringLiteral("424242"), QStringLiteral("session"), {}));

        // Linked through Telegram now: an unlink first asks for its proof.
        const auto pending = await(api().unlinkPhone(std::nullopt, {}, password));
        QVERIFY(pending);
        QCOMPARE(pending->currentMethods, (QStringList{"telegram", "session"}));
        // Naming a method with a wrong code gives an error, while naming none gives the pending
        // answer above. The correct code then returns no value, which means unlinked.
        QCOMPARE(test::failureOf(api().unlinkPhone(QStringLiteral("telegram"), QStringLiteral("1"), password))->code(),
                 QStringLiteral("wrong_current_code"));
        QCOMPARE(await(api().unlinkPhone(QStringLiteral("telegram"), QStringLiteral("424242"), password)), std::nullopt);
    }

    void totpEndToEnd()
    {
        signInThroughLogin(QStringLiteral("dilnoza"));
        QVERIFY(test::failureOf(api().startTotp(QStringLiteral("wrong"))));
        const TotpSetup setup = await(api().startTotp(password));
        // In base32 each character carries 5 bits, so 32 characters make a secret of 160 bits.
        QCOMPARE(setup.secret.size(), 32);
        QVERIFY(setup.uri.startsWith(QLatin1String("otpauth://totp/")));
        // The secret for typing and the one inside the address must agree, or the two ways of
        // setting up an authenticator would produce different codes.
        QCOMPARE(QUrlQuery(QUrl(setup.uri)).queryItemValue(QStringLiteral("secret")), setup.secret);
        const auto svg = setup.svg();
        QVERIFY(svg);
        QVERIFY(svg->contains(QLatin1String("<path")));

        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // A code from 300 seconds ago is refused, but the setup stays open: the same secret is
        // confirmed on the next line.
        QCOMPARE(test::failureOf(api().enableTotp(totpAt(setup.secret, now - 300)))->code(), QStringLiteral("wrong_code"));
        const QStringList recovery = await(api().enableTotp(totpAt(setup.secret, now)));
        QCOMPARE(recovery.size(), 8);
        // The set removes duplicates, so a size of 8 proves that the codes differ.
        QCOMPARE(QSet<QString>(recovery.begin(), recovery.end()).size(), 8);

        // Signing in now asks for the authenticator; a computed code and a recovery code both pass.
        signInThroughLogin(QStringLiteral("dilnoza"), totpAt(setup.secret, QDateTime::currentSecsSinceEpoch()));
        QVERIFY(!m_auth.access->isEmpty());
        signInThroughLogin(QStringLiteral("dilnoza"), recovery[0]);
        QVERIFY(!m_auth.access->isEmpty());
        // The code was spent by the sign-in above, so the same text is refused the second time.
        QVERIFY_THROWS_EXCEPTION(ApiException, signInThroughLogin(QStringLiteral("dilnoza"), recovery[0]));
        QVERIFY_THROWS_EXCEPTION(ApiException, signInThroughLogin(QStringLiteral("dilnoza"), QStringLiteral("123456")));

        m_auth.access = QString::fromStdString(m_server->signIn(1).access);
        // Disabling draws on the same recovery codes as signing in: the spent first one fails here
        // too, and the unused second one works.
        QCOMPARE(test::failureOf(api().disableTotp(recovery[0], password))->code(), QStringLiteral("wrong_code"));
        await(api().disableTotp(recovery[1], password));
        QCOMPARE(str(lastBody("POST", "/auth/2fa/totp/disable/").dump()),
                 QStringLiteral("{\"password\":\"demo1234\",\"code\":\"%1\"}").arg(recovery[1]));
        // Passes no code, so it succeeds only if the verify step is no longer asked for.
        signInThroughLogin(QStringLiteral("dilnoza")); // the password alone again
    }

    void formatBytes_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        const double gib = 1024.0 * 1024 * 1024;
        QTest::newRow("zero") << 0.0 << "0 B";
        QTest::newRow("below a kilobyte") << 1023.0 << "1023 B";
        QTest::newRow("one kilobyte") << 1024.0 << "1 KB";
        QTest::newRow("a half") << 1536.0 << "1.5 KB";
        // 1065 / 1024 is about 1.04. Below ten, a value that is not whole keeps one decimal even
        // when it rounds to zero, while exactly 1024 bytes gives "1 KB".
        QTest::newRow("not whole below ten keeps a decimal") << 1065.0 << "1.0 KB";
        // 10199 / 1024 is about 9.96. The number of decimals is chosen before rounding, hence
        // "10.0" and not "10".
        QTest::newRow("9.96 is below ten") << 10199.0 << "10.0 KB";
        // 10752 / 1024 is exactly 10.5. Rounding half to even would give 10.
        QTest::newRow("10.5 rounds half away from zero") << 10752.0 << "11 KB";
        QTest::newRow("whole gigabytes") << 5 * gib << "5 GB";
        QTest::newRow("two and a half gigabytes") << 2.5 * gib << "2.5 GB";
        // No larger unit follows, so the number simply grows past 1024.
        QTest::newRow("terabytes are the last unit") << 2048 * 1024 * gib << "2048 TB";
    }
    void formatBytes()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        // The qualifier is needed because this slot has the same name and hides the function under
        // test.
        QCOMPARE(velmora::formatBytes(bytes), text);
    }

    // Cells of the plan table; a value of a kind the row cannot write reads as absent.
    void planValues_data()
    {
        QTest::addColumn<Json>("value"); // null for an absent key: see `absent`
        QTest::addColumn<bool>("absent");
        // The enum travels as an int, which needs no meta type declaration, and is cast back in
        // the test function.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("flag true") << Json(true) << false << int(PlanFormat::flag) << "✓";
        QTest::newRow("flag false") << Json(false) << false << int(PlanFormat::flag) << "—";
        QTest::newRow("flag null") << Json() << false << int(PlanFormat::flag) << "—";
        QTest::newRow("flag absent") << Json() << true << int(PlanFormat::flag) << "—";
        // Only a JSON true gives the tick; the text "true" is not converted.
        QTest::newRow("flag as text") << Json("true") << false << int(PlanFormat::flag) << "—";
        // For counts and days, null and a missing key both mean that there is no limit, whereas a
        // flag in the same state shows a dash.
        QTest::newRow("count null: unlimited") << Json() << false << int(PlanFormat::count) << "Unlimited";
        QTest::newRow("count absent: unlimited") << Json() << true << int(PlanFormat::count) << "Unlimited";
        QTest::newRow("count truncated, no grouping") << Json(12345.9) << false << int(PlanFormat::count) << "12345";
        // A value of the wrong type shows a dash and not "Unlimited", so a malformed answer never
        // looks like a generous plan.
        QTest::newRow("count as text") << Json("3") << false << int(PlanFormat::count) << "—";
        QTest::newRow("count as a list") << Json::array({1}) << false << int(PlanFormat::count) << "—";
        QTest::newRow("bytes") << Json(1073741824) << false << int(PlanFormat::bytes) << "1 GB";
        QTest::newRow("one day") << Json(1) << false << int(PlanFormat::days) << "1 day";
        QTest::newRow("thirty days") << Json(30) << false << int(PlanFormat::days) << "30 days";
        QTest::newRow("days null") << Json() << false << int(PlanFormat::days) << "Unlimited";
    }
    void planValues()
    {
        QFETCH(Json, value);
        QFETCH(bool, absent);
        QFETCH(int, format);
        QFETCH(QString, text);
        const auto l10n = lookupAppLocalizations(u"en");
        // The null pointer stands for a key that is missing; a pointer to a JSON null stands for a
        // key that is present without a value.
        QCOMPARE(planValue(*l10n, absent ? nullptr : &value, PlanFormat(format)), text);
    }

    void planNumbersNeverFail()
    {
        const Json usage = Json::parse("{\"a\":5,\"b\":2.9,\"c\":\"7\",\"d\":null,\"e\":true,\"f\":-1.5}");
        QCOMPARE(planNumber(usage, "a"), std::optional<qint64>(5));
        // Fractions are cut towards zero, so 2.9 gives 2 and -1.5 gives -1, not -2.
        QCOMPARE(planNumber(usage, "b"), std::optional<qint64>(2));
        QCOMPARE(planNumber(usage, "f"), std::optional<qint64>(-1));
        // Nothing is converted: a digit in a text, a null and a boolean all read as no number,
        // just like a missing key.
        for (const char *key : {"c", "d", "e", "missing"})
            QCOMPARE(planNumber(usage, key), std::nullopt);
        // A container that is not an object is accepted too and simply holds no numbers.
        QCOMPARE(planNumber(Json::array(), "a"), std::nullopt);
        const auto l10n = lookupAppLocalizations(u"en");
        QCOMPARE(planLabel(*l10n, "daily_invites"), QStringLiteral("Invitations per day"));
        QCOMPARE(usageLabel(*l10n, "daily_ports"), QStringLiteral("New ports, 24 h"));
        // A key without a translation is shown as it stands, so a limit newly added on the server
        // still gets a label.
        QCOMPARE(planLabel(*l10n, "unknown_key"), QStringLiteral("unknown_key"));
        // Both counts are fixed on purpose: adding or removing a row or a usage key has to be
        // repeated here.
        QCOMPARE(usageKeys().size(), size_t(8));
        QCOMPARE(planRows().size(), size_t(13));
    }

    void seededAuthenticatorKeepsItsCode()
    {
        // This account has its authenticator switched on from the start, so the fixed demo code
        // must pass the verify step without any setup.
        signInThroughLogin(QStringLiteral("tmercer"), QString::fromLatin1(standin::demoTotpCode));
        QVERIFY(!m_auth.access->isEmpty());
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop without needing a
// display. The moc output is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestSettingsData)
#include "test_settings_data.moc"
