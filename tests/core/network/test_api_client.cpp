// The REST client against the stand-in service over loopback HTTP.
#include "core/network/api_client.h"
#include "standin/standin_server.h"
#include "support/api_support.h"
#include "support/coro.h"

#include <QCoroTimer>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;
using standin::Fault;
using standin::StandinServer;
using test::failureOf;
using test::str;

// QTest carries data columns through the meta-type system, so Query has to be registered before
// addColumn<Query> and QFETCH can use it in the query test.
Q_DECLARE_METATYPE(velmora::Query)

namespace {

// The headers the client sets itself, as they went over the wire.
QStringList ownHeaders(const Json &entry)
{
    // The order of this list does not matter: the result follows the order in the logged entry, so
    // comparing two lists checks presence, value and wire order together. Headers added by the
    // network library, such as Host, are left out.
    static const QStringList own = {"Accept", "X-Velmora-Client", "User-Agent", "Accept-Language", "Content-Type",
                                    "Authorization"};
    QStringList out;
    for (const auto &pair : entry["headers"]) {
        const QString name = str(pair[0]);
        // Names match in any case, but the name goes out as it was received. A header sent as
        // "accept" would be picked up and would still differ from the expected "Accept:
        // application/json".
        if (own.contains(name, Qt::CaseInsensitive))
            out << name + ": " + str(pair[1]);
    }
    return out;
}

// Gives the first match. A header that is absent and one with an empty value both compare equal to
// QString(), which is how the tests state that a header was not sent.
QString headerValue(const Json &entry, const QString &name)
{
    for (const auto &pair : entry["headers"])
        if (str(pair[0]).compare(name, Qt::CaseInsensitive) == 0)
            return str(pair[1]);
    return QString();
}

// Answers every request with a JSON body of the given size, sent as the socket
// drains and without a length, so that only its end tells how long it is.
class EndlessAnswer : public QObject {
public:
    // Listening without a port lets the system pick a free one, which origin() then reads back.
    // The lambdas on a socket use that socket as their context, so they end with it.
    explicit EndlessAnswer(qint64 size) : m_size(size)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    // A request can arrive in several pieces, each with its own readyRead. The
                    // property on the socket makes sure that the head is written once, whatever
                    // else comes in.
                    if (socket->property("answered").toBool())
                        return;
                    // Has to be set before feed() is called, because feed() does nothing for a
                    // socket that is not yet answered.
                    socket->setProperty("answered", true);
                    // There is no Content-Length, so the client cannot refuse the answer from its
                    // head and has to count while reading. The body opens a JSON text that feed()
                    // fills with padding and finally closes.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{\"pad\":\"");
                    feed(socket);
                });
                // This keeps the answer going: each time the socket has passed on some bytes,
                // feed() tops up its buffer, until the size is reached or the client hangs up.
                connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { feed(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Counts padding handed to the socket, not what the client has read. It can run ahead of the
    // client by whatever the buffers on the way hold, so a test should compare it with a generous
    // margin.
    qint64 sent() const { return m_sent; }

private:
    // Adds one chunk per call. The check comes before the write, so with exactly 256 KiB waiting
    // another 64 KiB is added, and no more than 320 KiB is queued by it. This keeps the server's
    // own buffer small, which matters because the memory test measures the process that holds both
    // ends.
    void feed(QTcpSocket *socket)
    {
        if (!socket->property("answered").toBool() || socket->bytesToWrite() > 256 * 1024)
            return;
        // For a size of 50 MiB this point is reached after 800 chunks of 64 KiB. Closing the
        // connection is what marks the end of the body.
        if (m_sent >= m_size) {
            socket->write("\"}");
            socket->disconnectFromHost();
            return;
        }
        static const QByteArray chunk(64 * 1024, 'x');
        socket->write(chunk);
        m_sent += chunk.size();
    }

    QTcpServer m_server;
    qint64 m_size;
    // One total for the whole object: it is not reset for a new connection.
    qint64 m_sent = 0;
};

// The resident memory of this process, now and at its peak since the last reset, in bytes.
qint64 memoryLine(const char *name)
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

} // namespace

// Each test function and each data row runs between init() and cleanup(), with a fresh service,
// client and session. A test usually makes the service misbehave through addFault() or
// expireAccessTokens(), awaits a client call, and then checks up to three places: the value or
// failure of the call, the service's request log, and the counters in m_auth or the paths in
// m_writes.
class TestApiClient : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<ApiClient> m_client;
    // init() gives the client the address of this member. Tests therefore sign out by assigning a
    // fresh FakeAuth to it, which changes the contents and keeps the address valid.
    test::FakeAuth m_auth;
    QString m_language;
    // The pair issued by the last signIn(). A refresh changes the tokens in m_auth but not these,
    // so after a refresh the current token has to be read from m_auth.
    standin::TokenPair m_tokens;
    // The paths passed to onWrite, in the order of the calls.
    QStringList m_writes;

    StandinServer &server() { return *m_server; }
    ApiClient &client() { return *m_client; }

    // Replaces just the two tokens. The counters in m_auth go on, so a test that signs in a second
    // time still sees the saves and clears made since init().
    void signIn()
    {
        m_tokens = server().signIn(1);
        m_auth.access = QString::fromStdString(m_tokens.access);
        m_auth.refresh = QString::fromStdString(m_tokens.refresh);
    }

    // Gives a null value when no such request was logged. The helpers that read headers expect a
    // real entry, so the request must have been made first.
    Json lastRequest(const char *method, const char *path)
    {
        const auto entry = server().lastRequest(method, path);
        return entry ? *entry : Json();
    }

    // The QFile closes when the function returns, which writes out its buffer, so the content is
    // on disk before a caller uses the path. The file belongs to dir, which must live until the
    // upload has ended.
    QString newFile(QTemporaryDir &dir, const QString &name, const QByteArray &content)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }

    // One call of the given verb; a failure of the service is of no interest here.
    void perform(const QString &verb, const QString &path)
    {
        // Callers look at what was sent or reported, so a refusal such as the one for a POST
        // without a body is as good as a success here. Exceptions other than ApiException still
        // pass through and fail the test. QFAIL for an unknown verb marks the test as failed but
        // leaves just this helper.
        try {
            if (verb == "get")
                test::await(client().get(path));
            else if (verb == "get-open")
                test::await(client().get(path, {}, false));
            else if (verb == "post")
                test::await(client().post(path, Json{{"port", 101}, {"title", "Write release notes"}}));
            else if (verb == "post-empty")
                test::await(client().post(path));
            else if (verb == "patch")
                test::await(client().patch(path, Json{{"group", "review"}}));
            else if (verb == "delete")
                test::await(client().del(path));
            else if (verb == "bytes")
                test::await(client().bytes(path));
            else if (verb == "stream")
                test::await(client().stream());
            else
                QFAIL("unknown verb");
        } catch (const ApiException &) {
        }
    }

private slots:
    void init()
    {
        m_server = std::make_unique<StandinServer>();
        m_server->start();
        m_language = "de";
        // The trailing slash is deliberate input. The test paths start with a slash as well, and
        // the query test compares the exact target, so the client has to join the two without
        // doubling it. The language is passed as a function, which lets a test change m_language
        // later.
        m_client = std::make_unique<ApiClient>([this] { return m_language; }, QString::fromStdString(server().origin()) + "/");
        // A new object also sets the counters back, so saves and clears start from the same point
        // in each row.
        m_auth = test::FakeAuth();
        // Must follow the assignment above, which would overwrite it. A test that signs out by
        // assigning another FakeAuth drops this delay too.
        m_auth.delay = 5ms;
        m_client->auth = &m_auth;
        m_writes.clear();
        m_client->onWrite = [this](const QString &path) { m_writes << path; };
        signIn();
    }

    void cleanup()
    {
        // The client goes first, while the service it talks to and the m_auth it points to are
        // both still there.
        m_client.reset();
        m_server.reset();
    }

    // --- Headers --------------------------------------------------------------------

    void headersInOrder_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("expected"); // "Authorization" stands for the bearer header

        const QString agent = "User-Agent: " + ApiClient::clientAgent();
        // The order matters, since the test compares whole lists. "de" is the language that init()
        // sets.
        const QStringList common = {"Accept: application/json", "X-Velmora-Client: app", agent, "Accept-Language: de"};
        const QStringList json = {"Content-Type: application/json"};
        QTest::newRow("get") << "get" << "/ports/tasks/" << true << (common + QStringList{"Authorization"});
        QTest::newRow("get signed out") << "get" << "/ports/tasks/" << false << common;
        QTest::newRow("get without auth") << "get-open" << "/ports/tasks/" << true << common;
        // The content type stands between the common headers and the bearer header. It appears for
        // a JSON body and is missing in the next row, where the POST has none.
        QTest::newRow("post with a body") << "post" << "/ports/tasks/" << true << (common + json + QStringList{"Authorization"});
        QTest::newRow("post without a body") << "post-empty" << "/ports/tasks/" << true << (common + QStringList{"Authorization"});
        QTest::newRow("patch") << "patch" << "/ports/tasks/201/" << true << (common + json + QStringList{"Authorization"});
        QTest::newRow("delete") << "delete" << "/ports/tasks/202/" << true << (common + QStringList{"Authorization"});
        QTest::newRow("bytes") << "bytes" << "/ports/documents/501/download/" << true << (common + QStringList{"Authorization"});
        QTest::newRow("stream") << "stream" << "/events/" << true
                                << QStringList{"Accept: text/event-stream", "X-Velmora-Client: app", agent,
                                               "Accept-Language: de", "Authorization"};
    }

    void headersInOrder()
    {
        QFETCH(QString, verb);
        QFETCH(QString, path);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, expected);
        if (!signedIn)
            m_auth = test::FakeAuth();
        // Turns the placeholder into the real header, for example "Authorization" into
        // "Authorization: Bearer " and the token. It has to happen here because the token does not
        // exist until init() has signed in for this row. Rows without the placeholder stay as they
        // are.
        expected.replaceInStrings("Authorization", "Authorization: Bearer " + QString::fromStdString(m_tokens.access));

        perform(verb, path);
        const auto log = server().requests();
        // Exactly one request also means that the signed-out and no-auth rows caused neither a
        // refresh nor a second try.
        QCOMPARE(log.size(), size_t(1));
        QCOMPARE(ownHeaders(log.front()), expected);
        if (verb == "post-empty") {
            QCOMPARE(str(log.front()["body"]), QString());
            // An empty POST may state a length of 0 or no length at all; both are accepted.
            QVERIFY(headerValue(log.front(), "Content-Length").isEmpty() || headerValue(log.front(), "Content-Length") == "0");
        }
    }

    void aCookieTheServiceSetsIsNeverSent()
    {
        // Sign-in is by token: no later request carries what a cookie jar would keep.
        Fault cookie;
        cookie.method = "GET";
        cookie.path = "/auth/me/";
        cookie.status = 200;
        cookie.body = "{}";
        // The path "/" covers both later requests, so a client that kept cookies would have to
        // send this one with each of them.
        cookie.headers = {{"Set-Cookie", "sessionid=abc; Path=/"}};
        server().addFault(cookie);
        perform("get", "/auth/me/");
        perform("get", "/notifications/unread-count/");
        // Downloads are checked as well as JSON calls. Whether the file exists does not matter,
        // because perform() drops the failure and the request is logged either way.
        perform("bytes", "/media/a.png");
        QCOMPARE(headerValue(lastRequest("GET", "/notifications/unread-count/"), "Cookie"), QString());
        QCOMPARE(headerValue(lastRequest("GET", "/media/a.png"), "Cookie"), QString());
    }

    void agentNamesThisPlatform()
    {
        // The prefix and the suffix are fixed, and what stands between them is left open because
        // it depends on the machine.
        QVERIFY(ApiClient::clientAgent().startsWith("Mozilla/5.0 (X11; Linux "));
        QVERIFY(ApiClient::clientAgent().endsWith(") Velmora/1"));
        QVERIFY(!ApiClient::clientAgent().contains("Macintosh"));
    }

    void languageIsReadForEachRequest()
    {
        test::await(client().get("/ports/tasks/"));
        // Changed behind the same client. The second request can show "uz" only if the client
        // calls the language function again instead of keeping its first answer.
        m_language = "uz";
        test::await(client().get("/ports/tasks/"));
        const auto log = server().requests();
        QCOMPARE(headerValue(log.at(0), "Accept-Language"), QStringLiteral("de"));
        QCOMPARE(headerValue(log.at(1), "Accept-Language"), QStringLiteral("uz"));
    }

    void uploadHeaders()
    {
        QTemporaryDir dir;
        const QString file = newFile(dir, "notes.txt", "hello");
        test::await(client().upload("/ports/documents/", {{"file", file}}, {{"port", "101"}}));
        const Json entry = lastRequest("POST", "/ports/documents/");
        const QStringList own = ownHeaders(entry);
        // The first four headers are compared in order. The place of the other two is left open
        // for a multipart request, so they are looked up by name below.
        QCOMPARE(own.mid(0, 4), (QStringList{"Accept: application/json", "X-Velmora-Client: app",
                                             "User-Agent: " + ApiClient::clientAgent(), "Accept-Language: de"}));
        QVERIFY(own.contains("Authorization: Bearer " + QString::fromStdString(m_tokens.access)));
        // Only the start is compared, since the boundary after it is generated.
        QVERIFY(headerValue(entry, "Content-Type").startsWith("multipart/form-data; boundary="));
    }

    // --- Addresses --------------------------------------------------------------------

    void query_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Query>("query");
        QTest::addColumn<QString>("target");

        // The empty text q and the null tag vanish with their keys. The list [3, 5] becomes the
        // single value "3,5", whose comma is encoded as %2C.
        QTest::newRow("empty and null dropped, list joined")
            << "/ports/tasks/"
            << Query{{"page", 2}, {"page_size", 20}, {"q", ""}, {"tag", nullptr}, {"ids", Json::array({3, 5})}}
            << "/ports/tasks/?page=2&page_size=20&ids=3%2C5";
        // An empty list is not treated like an empty text: the key stays, without an equals sign.
        QTest::newRow("empty list is the key alone")
            << "/ports/tasks/" << Query{{"port", 101}, {"ids", Json::array()}} << "/ports/tasks/?port=101&ids";
        // Keys are encoded like values. A space becomes "+", "é" becomes its two UTF-8 bytes
        // %C3%A9, and "~" and "-" stay as they are.
        QTest::newRow("texts encoded")
            << "/ports/tasks/" << Query{{"q", "a b&c=d/é~"}, {"sort key", "-order"}}
            << "/ports/tasks/?q=a+b%26c%3Dd%2F%C3%A9~&sort+key=-order";
        QTest::newRow("numbers and booleans as literals")
            << "/ports/tasks/" << Query{{"running", true}, {"min", 2.5}, {"port", -3}} << "/ports/tasks/?running=true&min=2.5&port=-3";
        QTest::newRow("list of texts") << "/ports/tasks/" << Query{{"status", Json::array({"task", "back log"})}}
                                       << "/ports/tasks/?status=task%2Cback+log";
        QTest::newRow("no query keeps the path's")
            << "/ports/documents/501/download/?inline=1" << Query{} << "/ports/documents/501/download/?inline=1";
        // What counts is whether a pair is left after the empty ones are dropped. Here none is, so
        // the path keeps its own query; in the next row page=1 is left and replaces x=1 instead of
        // joining it.
        QTest::newRow("only empty values keep the path's")
            << "/ports/documents/501/download/?inline=1" << Query{{"q", ""}} << "/ports/documents/501/download/?inline=1";
        QTest::newRow("a query replaces the path's") << "/ports/tasks/?x=1" << Query{{"page", 1}} << "/ports/tasks/?page=1";
    }

    void query()
    {
        QFETCH(QString, path);
        QFETCH(Query, query);
        QFETCH(QString, target);
        // Some of these values may be refused by the service. The test is about the address that
        // was sent, so the outcome of the call is dropped.
        try {
            test::await(client().get(path, query));
        } catch (const ApiException &) {
        }
        const auto log = server().requests();
        QCOMPARE(log.size(), size_t(1));
        QCOMPARE(str(log.front()["target"]), target);
    }

    void pagedAnswerDecodes()
    {
        const Json answer = test::await(client().get("/ports/tasks/", {{"port", 101}, {"page_size", 5}}));
        // The function turns each item of the page into the caller's type, here just the title.
        // hasMore is true because the port has more tasks than the five asked for.
        const auto page = Page<QString>::fromJson(answer, [](const Json &task) { return JsonRead::string(task, "title"); });
        QCOMPARE(page.items.size(), size_t(5));
        QVERIFY(page.hasMore);
        QCOMPARE(page.items.front(), QStringLiteral("Berth map loads slowly on 3G"));
    }

    // --- 401, refresh and one retry -------------------------------------------------------

    void refreshThenRetryOnce()
    {
        // Copied before the call, because the refresh replaces both tokens in m_auth.
        const QString oldAccess = *m_auth.access, oldRefresh = *m_auth.refresh;
        server().expireAccessTokens();
        const Json answer = test::await(client().get("/ports/tasks/201/"));
        QCOMPARE(JsonRead::integer(answer, "id"), 201);

        const auto log = server().requests();
        // The expected log is the refused request, the refresh and the repeated request, in that
        // order.
        QCOMPARE(log.size(), size_t(3));
        QCOMPARE(str(log[0]["status"]), QStringLiteral("401"));
        QCOMPARE(str(log[1]["path"]), QStringLiteral("/auth/refresh/"));
        // Parsing and dumping again removes differences in spacing. The comparison also proves
        // that the refresh token is the one thing in the body.
        QCOMPARE(Json::parse(log[1]["body"].get<std::string>()).dump(), (Json{{"refresh", oldRefresh.toStdString()}}).dump());
        // The refresh goes out without a bearer header, since the access token has just been
        // refused.
        QCOMPARE(headerValue(log[1], "Authorization"), QString());
        QCOMPARE(headerValue(log[1], "Content-Type"), QStringLiteral("application/json"));
        QCOMPARE(str(log[2]["status"]), QStringLiteral("200"));
        QCOMPARE(headerValue(log[2], "Authorization"), "Bearer " + *m_auth.access);
        QVERIFY(*m_auth.access != oldAccess);
        QVERIFY(*m_auth.refresh != oldRefresh);
        QCOMPARE(m_auth.saves, 1);
    }

    void burstOf401sSharesOneRefresh()
    {
        server().expireAccessTokens();
        // Holds the refresh back for 300 ms so that all three 401 answers arrive while it is under
        // way. With an instant answer, a late 401 could come after the refresh and would not test
        // the sharing.
        server().addFault({.method = "POST", .path = "/auth/refresh/", .headDelay = 300ms});
        // All three calls are started before the first is awaited; awaiting them one by one would
        // make three separate bursts.
        auto a = client().get("/ports/tasks/201/");
        auto b = client().get("/ports/tasks/202/");
        auto c = client().get("/ports/tasks/203/");
        QCOMPARE(JsonRead::integer(test::await(std::move(a)), "id"), 201);
        QCOMPARE(JsonRead::integer(test::await(std::move(b)), "id"), 202);
        QCOMPARE(JsonRead::integer(test::await(std::move(c)), "id"), 203);
        QCOMPARE(server().requestCount("POST", "/auth/refresh/"), size_t(1));
        // Two per path: the 401 and the one retry.
        for (const char *path : {"/ports/tasks/201/", "/ports/tasks/202/", "/ports/tasks/203/"})
            QCOMPARE(server().requestCount("GET", path), size_t(2));
        QCOMPARE(m_auth.saves, 1);
    }

    void laterBurstStartsANewRefresh()
    {
        server().expireAccessTokens();
        test::await(client().get("/ports/tasks/201/"));
        // The first refresh is complete by now. If the client kept its result for later 401s, the
        // second burst would not send a refresh and the count would stay at 1.
        server().expireAccessTokens();
        test::await(client().get("/ports/tasks/201/"));
        QCOMPARE(server().requestCount("POST", "/auth/refresh/"), size_t(2));
    }

    // A 401 of a new session does not wait for a refresh that the previous session sent.
    void newSessionRefreshesForItself()
    {
        server().expireAccessTokens();
        // The refresh stays unanswered until releaseHeld("old"), which lets the test change the
        // session while it is pending.
        server().addFault({.method = "POST", .path = "/auth/refresh/", .hold = "old"});
        auto old = client().get("/ports/tasks/201/");
        // Waits until the refresh has reached the service. Signing in earlier could let the first
        // request pick up the tokens of the new session.
        QTRY_COMPARE(server().heldRequests("old"), 1);
        signIn(); // another session, whose access token the service then lets expire too
        server().expireAccessTokens();
        const QString sessionRefresh = *m_auth.refresh;
        // Completes while the old refresh is still held, which proves that the new session sent
        // its own and did not wait.
        QCOMPARE(JsonRead::integer(test::await(client().get("/ports/tasks/202/")), "id"), 202);
        const QString sessionAccess = *m_auth.access;
        server().releaseHeld("old");
        // The late answer belongs to a session that is gone, so the old request ends with its own
        // 401 and is not repeated with the new session's token.
        QCOMPARE(test::failureOf(std::move(old))->statusCode(), 401);
        QCOMPARE(server().requestCount("POST", "/auth/refresh/"), size_t(2));
        // The tokens from the old refresh must not overwrite those of the new session. The single
        // save counted below says the same.
        QCOMPARE(m_auth.access, sessionAccess);
        QVERIFY(m_auth.refresh != sessionRefresh); // rotated by its own refresh, kept since
        QCOMPARE(m_auth.saves, 1);
    }

    // In these rows the session ends when the service itself rejects the refresh, with 400 or 401.
    // A server error, a lost connection or a 200 without a usable access token says nothing about
    // the refresh token, so the user stays signed in.
    void failedRefresh_data()
    {
        QTest::addColumn<int>("status"); // of the refresh; -1: the connection drops
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("signedOut");

        QTest::newRow("500 keeps the session") << 500 << R"({"detail": "boom"})" << false;
        QTest::newRow("503 HTML keeps the session") << 503 << "<html><body>down</body></html>" << false;
        QTest::newRow("no answer keeps the session") << -1 << "" << false;
        QTest::newRow("200 without access keeps the session") << 200 << R"({"refresh": "r2"})" << false;
        QTest::newRow("200 not JSON keeps the session") << 200 << "access=abc" << false;
        QTest::newRow("200 access not a text keeps the session") << 200 << R"({"access": 12})" << false;
        QTest::newRow("401 signs out") << 401 << R"({"detail": "Token is invalid or expired", "code": "token_not_valid"})" << true;
        QTest::newRow("400 signs out") << 400 << R"({"refresh": ["This field is required."]})" << true;
    }

    void failedRefresh()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, signedOut);
        const auto tokensBefore = std::make_pair(m_auth.access, m_auth.refresh);
        server().expireAccessTokens();
        Fault fault{.method = "POST", .path = "/auth/refresh/"};
        if (status < 0)
            fault.drop = true, fault.times = 0;
        else
            fault.status = status, fault.body = body.toStdString();
        server().addFault(fault);

        const auto e = failureOf(client().get("/ports/tasks/201/"));
        QVERIFY(e);
        QCOMPARE(e->statusCode(), 401);
        QCOMPARE(e->code(), QStringLiteral("token_not_valid")); // the first answer's own code
        QCOMPARE(m_auth.clears, signedOut ? 1 : 0);               // already done when the request fails
        QCOMPARE(m_auth.saves, 0);
        if (!signedOut)
            QCOMPARE(std::make_pair(m_auth.access, m_auth.refresh), tokensBefore);
        // After a failed refresh the request is not repeated, whether the session was kept or not.
        QCOMPARE(server().requestCount("GET", "/ports/tasks/201/"), size_t(1));
    }

    void secondUnauthorizedIsFinal()
    {
        // Two times covers the first try and the retry. The refresh between them succeeds, so the
        // second 401 cannot be blamed on an old token and is handed to the caller.
        server().addFault({.method = "GET", .path = "/ports/tasks/201/", .status = 401, .body = R"({"detail": "no"})", .times = 2});
        const auto e = failureOf(client().get("/ports/tasks/201/"));
        QVERIFY(e);
        QCOMPARE(e->statusCode(), 401);
        // The body has no code of its own, so the name comes from the status. In failedRefresh the
        // service's "token_not_valid" takes precedence.
        QCOMPARE(e->code(), QStringLiteral("unauthorized"));
        QCOMPARE(server().requestCount("GET", "/ports/tasks/201/"), size_t(2));
        QCOMPARE(server().requestCount("POST", "/auth/refresh/"), size_t(1));
    }

    void noRefreshWithoutAuthOrSession_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("auth false") << true;
        QTest::newRow("signed out") << false;
    }

    void noRefreshWithoutAuthOrSession()
    {
        QFETCH(bool, signedIn);
        if (!signedIn)
            m_auth = test::FakeAuth();
        // The first form is signed in but asks for no authentication; the second asks for it but
        // has no token. Both must end at the first 401.
        const auto e = failureOf(signedIn ? client().get("/ports/tasks/", {}, false) : client().get("/ports/tasks/"));
        QVERIFY(e);
        QCOMPARE(e->statusCode(), 401);
        QCOMPARE(server().requestCount("POST", "/auth/refresh/"), size_t(0));
        QCOMPARE(server().requestCount("GET", "/ports/tasks/"), size_t(1));
        QCOMPARE(headerValue(server().requests().front(), "Authorization"), QString());
    }

    void nothingElseIsRetried_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("403") << 403;
        QTest::newRow("500") << 500;
        QTest::newRow("503") << 503;
    }

    void nothingElseIsRetried()
    {
        QFETCH(int, status);
        server().addFault({.method = "GET", .path = "/ports/tasks/", .status = status, .times = 0});
        const auto e = failureOf(client().get("/ports/tasks/"));
        QVERIFY(e);
        QCOMPARE(e->statusCode(), status);
        QCOMPARE(server().requestCount("GET", "/ports/tasks/"), size_t(1));
    }

    // --- Time limits and broken connections ------------------------------------------------

    void headLimit_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<int>("headDelayMs");
        QTest::addColumn<int>("bodyDelayMs");
        QTest::addColumn<bool>("fails");

        // Read against the limits set in the test, 200 ms in general and 5 s for uploads. A head
        // after 3000 ms is too late. A body 600 ms behind its head is fine, because the limit ends
        // with the head. An upload head after 600 ms passes because 5 s applies to it.
        QTest::newRow("late head fails") << "get" << 3000 << 0 << true;
        QTest::newRow("late body is waited for") << "get" << 0 << 600 << false;
        QTest::newRow("upload has its own limit") << "upload" << 600 << 0 << false;
        QTest::newRow("late stream head fails") << "stream" << 3000 << 0 << true;
    }

    void headLimit()
    {
        QFETCH(QString, verb);
        QFETCH(int, headDelayMs);
        QFETCH(int, bodyDelayMs);
        QFETCH(bool, fails);
        client().headLimit = 200ms;
        client().uploadHeadLimit = 5s;
        const std::string path = verb == "upload" ? "/ports/documents/" : verb == "stream" ? "/events/" : "/ports/tasks/";
        server().addFault({.path = path, .headDelay = std::chrono::milliseconds(headDelayMs),
                           .bodyDelay = std::chrono::milliseconds(bodyDelayMs)});
        QTemporaryDir dir;
        QElapsedTimer clock;
        clock.start();
        std::optional<ApiException> e;
        if (verb == "get") {
            e = failureOf(client().get("/ports/tasks/"));
        } else if (verb == "upload") {
            e = failureOf(client().upload("/ports/documents/", {{"file", newFile(dir, "a.pdf", "%PDF")}}, {{"port", "101"}}));
        } else {
            e = failureOf(client().stream());
        }
        QCOMPARE(e.has_value(), fails);
        if (fails) {
            QCOMPARE(e->code(), QStringLiteral("network"));
            QCOMPARE(e->statusCode(), 0);
            // 2500 ms lies between the limit of 200 ms and the answer at 3000 ms, which leaves
            // room for a slow machine and still tells the two cases apart.
            QVERIFY2(clock.elapsed() < 2500, "gave up at the limit, not when the server answered");
        }
    }

    void droppedConnectionIsNetwork()
    {
        server().addFault({.method = "GET", .path = "/ports/tasks/", .drop = true, .times = 0});
        const auto e = failureOf(client().get("/ports/tasks/"));
        QVERIFY(e);
        QCOMPARE(e->code(), QStringLiteral("network"));
    }

    void refusedConnectionIsNetwork()
    {
        // Read first, because the next line destroys the service that knows it.
        const int port = server().port();
        m_server.reset(); // nothing listens there now
        ApiClient lonely([] { return QStringLiteral("en"); }, QStringLiteral("http://127.0.0.1:%1").arg(port));
        const auto e = failureOf(lonely.get("/ports/tasks/"));
        QVERIFY(e);
        QCOMPARE(e->code(), QStringLiteral("network"));
        m_server = std::make_unique<StandinServer>();
    }

    // --- Bodies --------------------------------------------------------------------

    void successBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("decoded"); // dump of the decoded value

        // Neither sorted keys nor 2.0 shortened to 2 would pass, since the dump is compared as
        // text.
        QTest::newRow("object keeps its key order") << QByteArray(R"({"b": 1, "a": 2.0})") << R"({"b":1,"a":2.0})";
        QTest::newRow("empty is null") << QByteArray() << "null";
        // With a success status, a body that does not parse is no failure: the caller gets the raw
        // text as a JSON string. The expected value is the dump of that string, hence the escaped
        // quotes.
        QTest::newRow("malformed JSON is its text") << QByteArray("{\"a\": ") << QStringLiteral("\"{\\\"a\\\": \"");
        QTest::newRow("plain text") << QByteArray("ok") << R"("ok")";
        QTest::newRow("list") << QByteArray("[1, 2]") << "[1,2]";
        // The octal \377 is the byte 0xFF, which is not valid UTF-8 and becomes U+FFFD. An octal
        // escape ends after three digits; a hexadecimal one would take the following "b" as part
        // of the number.
        QTest::newRow("bad UTF-8 inside JSON is replaced")
            << QByteArray("{\"name\": \"a\377b\"}") << QStringLiteral("{\"name\":\"a\uFFFDb\"}");
    }

    void successBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, decoded);
        server().addFault({.method = "GET", .path = "/ports/tasks/", .status = 200, .body = body.toStdString(), .times = 2});
        const Json value = test::await(client().get("/ports/tasks/"));
        QCOMPARE(QString::fromStdString(value.dump()), decoded);
        // The same body is read a second time as JsonValue, and both forms have to decode alike.
        // This is why the fault is set for two answers.
        const JsonValue inPlace = test::await(client().get<JsonValue>("/ports/tasks/"));
        QCOMPARE(QString::fromStdString(inPlace.toJson().dump()), decoded);
    }

    // Deeper than the limit is no JSON: a success gives its text, an error its status alone.
    void deepNestingIsNotJson_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        const QByteArray deep = "{\"full_name\": " + QByteArray(100000, '[') + "\"x\"" + QByteArray(100000, ']') + "}";
        QTest::newRow("success") << 200 << deep;
        QTest::newRow("error body") << 400 << "{\"detail\": " + QByteArray(100000, '[') + "\"x\"" + QByteArray(100000, ']') + "}";
        // A million opening brackets and no end: the parser has to stop at its depth limit before
        // it can notice that the text is incomplete.
        QTest::newRow("error body cut short") << 500 << QByteArray(1000000, '[');
    }

    void deepNestingIsNotJson()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        server().addFault({.method = "GET", .path = "/auth/me/", .status = status, .body = body.toStdString(), .times = 2});
        if (status == 200) {
            const Json value = test::await(client().get("/auth/me/"));
            QVERIFY(value.is_string());
            // The whole text comes back, here 14 + 100000 + 3 + 100000 + 1 = 200018 characters.
            // Comparing lengths keeps a failure message from printing them all.
            QCOMPARE(value.get_ref<const std::string &>().size(), size_t(body.size()));
            const JsonValue inPlace = test::await(client().get<JsonValue>("/auth/me/"));
            QVERIFY(inPlace.isString());
            QCOMPARE(inPlace.toJson().get_ref<const std::string &>().size(), size_t(body.size()));
            return;
        }
        const auto inPlace = failureOf(client().get<JsonValue>("/auth/me/"));
        QVERIFY(inPlace);
        QCOMPARE(inPlace->statusCode(), status);
        const auto e = failureOf(client().get("/auth/me/"));
        QVERIFY(e);
        QCOMPARE(e->statusCode(), status);
        // Nothing of the body is used: the code is derived from the status, and message and body
        // stay empty. Short texts that are not JSON do become the message, as errorAnswers shows.
        QCOMPARE(e->code(), ApiException::codeOfStatus(status));
        QCOMPARE(e->message(), QString());
        QVERIFY(e->body().empty());
    }

    // An answer read as JSON may not grow without bound; raw bytes may.
    void tooLargeWithALength()
    {
        // The frame around the padding adds 8 characters before and 2 after, so the body is 10
        // bytes over the limit.
        const std::string big = "{\"pad\":\"" + std::string(size_t(JsonRead::maxBodyBytes), 'x') + "\"}";
        server().addFault({.method = "GET", .path = "/ports/tasks/", .status = 200, .body = big});
        const auto e = failureOf(client().get("/ports/tasks/"));
        QVERIFY(e);
        // The status is 0 although the service answered 200: a refused body counts as no usable
        // answer. The code is the same when the status is 500, so the size takes precedence over
        // the error.
        QCOMPARE(e->statusCode(), 0);
        QCOMPARE(e->code(), QStringLiteral("too_large"));

        server().addFault({.method = "GET", .path = "/ports/tasks/", .status = 500, .body = big});
        QCOMPARE(failureOf(client().get("/ports/tasks/"))->code(), QStringLiteral("too_large"));

        server().addFault({.method = "GET", .path = "/ports/documents/501/download/", .status = 200, .body = big,
                           .contentType = "application/octet-stream"});
        QCOMPARE(size_t(test::await(client().bytes("/ports/documents/501/download/")).size()), big.size());

        // Sane answers read as before.
        QVERIFY(test::await(client().get("/ports/tasks/201/")).is_object());
    }

    void tooLargeWhileArriving()
    {
        // Far above the limit, so that stopping early and reading to the end differ clearly in
        // both the bytes sent and the memory used.
        const qint64 size = 50 * 1024 * 1024;
        EndlessAnswer answer(size);
        ApiClient client([] { return QStringLiteral("en"); }, answer.origin());
        // On Linux, writing 5 to this file sets the recorded peak of resident memory back to the
        // current value. Where the file cannot be opened, the check of the peak is skipped.
        QFile clear("/proc/self/clear_refs");
        const bool peakReset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        // QFile buffers the write, so it reaches the kernel here. It has to happen before the
        // request for the peak to cover the request alone.
        clear.close();
        const qint64 before = memoryLine("VmRSS:");

        const auto e = failureOf(client.get("/ports/tasks/"));
        QVERIFY(e);
        QCOMPARE(e->code(), QStringLiteral("too_large"));
        QVERIFY2(answer.sent() < size / 2, "the answer was read on after the limit");
        // Four times the limit leaves room for buffers that grow by copying, for the local server
        // in the same process and for what the allocator keeps.
        const qint64 slack = 4 * JsonRead::maxBodyBytes;
        QVERIFY2(memoryLine("VmRSS:") - before < slack, "the refused answer's memory stays taken");
#ifndef __SANITIZE_ADDRESS__
        // The sanitizer's shadow memory and quarantine make the peak say nothing of ours.
        if (peakReset)
            QVERIFY2(memoryLine("VmHWM:") - before < slack, "the refused answer took too much memory at its peak");
#else
        Q_UNUSED(peakReset);
#endif
    }

    void wrongShapeIsATypeError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty where an object is expected") << QByteArray();
        QTest::newRow("list where an object is expected") << QByteArray("[]");
        QTest::newRow("HTML with status 200") << QByteArray("<html><body>Welcome</body></html>");
        QTest::newRow("a title that is a number") << QByteArray(R"({"id": 9, "title": 12})");
    }

    void wrongShapeIsATypeError()
    {
        QFETCH(QByteArray, body);
        server().addFault({.method = "GET", .path = "/ports/tasks/9/", .status = 200, .body = body.toStdString(), .times = 2});
        // The call itself succeeds for all four bodies, since the client does not know what shape
        // the caller expects. An empty body arrives as null and the HTML as a string.
        const Json answer = test::await(client().get("/ports/tasks/9/"));
        // The first three rows fail in asObject(), the last one in string(), because the title is
        // a number. The error is a JsonTypeError, not an ApiException, so callers have to expect
        // both.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, JsonRead::string(JsonRead::asObject(answer), "title"));
        const JsonValue inPlace = test::await(client().get<JsonValue>("/ports/tasks/9/"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, JsonRead::string(JsonRead::asObject(inPlace), "title"));
    }

    void errorAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");

        const QByteArray page = "<!doctype html><html><head><title>502 Bad Gateway</title></head><body>"
                                "<h1>502 Bad Gateway</h1><p>The server did not receive a timely answer from the "
                                "upstream. Please retry in a moment; if it keeps happening, tell us.</p><hr>nginx</body></html>";
        // An HTML page gives no message for the user, while a short plain text, or the broken JSON
        // two rows further on, is passed on as it is. The code follows from the status: 500, 502
        // and 503 give "server", 404 gives "not_found".
        QTest::newRow("HTML error page") << 502 << page << "text/html" << "server" << "";
        QTest::newRow("short text") << 503 << QByteArray("Service Unavailable") << "text/plain" << "server" << "Service Unavailable";
        QTest::newRow("empty 404") << 404 << QByteArray() << "text/plain" << "not_found" << "";
        QTest::newRow("malformed JSON error") << 500 << QByteArray(R"({"detail": )") << "application/json" << "server"
                                              << R"({"detail": )";
    }

    void errorAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, contentType);
        QFETCH(QString, code);
        QFETCH(QString, message);
        server().addFault({.method = "GET", .path = "/ports/tasks/", .status = status, .body = body.toStdString(),
                           .contentType = contentType.toStdString(), .times = 2});
        // Whichever kind of answer the caller reads, the error is the same.
        for (const auto &e : {failureOf(client().get("/ports/tasks/")), failureOf(client().get<JsonValue>("/ports/tasks/"))}) {
            QVERIFY(e);
            QCOMPARE(e->statusCode(), status);
            QCOMPARE(e->code(), code);
            QCOMPARE(e->message(), message);
        }
    }

    void validationErrorFromTheService()
    {
        // Two fields are wrong at once, the blank title and the unknown group. The overall message
        // is that of the first field, and the others are found by name through fieldError().
        const auto e = failureOf(client().post("/ports/tasks/", Json{{"port", 101}, {"title", ""}, {"group", "later"}}));
        QVERIFY(e);
        QCOMPARE(e->statusCode(), 400);
        QCOMPARE(e->code(), QStringLiteral("validation"));
        QCOMPARE(e->message(), QStringLiteral("This field may not be blank."));
        QCOMPARE(e->fieldError("group"), QStringLiteral("\"later\" is not a valid choice."));
        QCOMPARE(e->fieldErrors().front().first, QStringLiteral("title")); // the service's order
    }

    // --- Writes ---------------------------------------------------------------------

    void writeReport_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("writes");

        QTest::newRow("get never reports") << "get" << "/ports/tasks/" << QStringList{};
        QTest::newRow("post reports") << "post" << "/ports/tasks/" << QStringList{"/ports/tasks/"};
        QTest::newRow("patch reports") << "patch" << "/ports/tasks/201/" << QStringList{"/ports/tasks/201/"};
        QTest::newRow("delete reports") << "delete" << "/ports/tasks/202/" << QStringList{"/ports/tasks/202/"};
        QTest::newRow("bytes never reports") << "bytes" << "/ports/documents/501/download/" << QStringList{};
        // A report stands for a change the service accepted. A POST without a body and a PATCH of
        // a task that does not exist are refused, so nothing is reported.
        QTest::newRow("failed post does not") << "post-empty" << "/ports/tasks/" << QStringList{};
        QTest::newRow("failed patch does not") << "patch" << "/ports/tasks/999/" << QStringList{};
        QTest::newRow("the path exactly as given")
            << "delete" << "/ports/tasks/203/?force=1" << QStringList{"/ports/tasks/203/?force=1"};
    }

    void writeReport()
    {
        QFETCH(QString, verb);
        QFETCH(QString, path);
        QFETCH(QStringList, writes);
        perform(verb, path);
        QCOMPARE(m_writes, writes);
    }

    void writeReportAfterARefresh()
    {
        server().expireAccessTokens();
        test::await(client().post("/ports/tasks/", Json{{"port", 101}, {"title", "Check the berth sensors"}}));
        // One entry, although the POST went out twice: the attempt that met the 401 is not
        // reported, the successful retry is.
        QCOMPARE(m_writes, QStringList{"/ports/tasks/"});
    }

    void deleteGivesNone()
    {
        QVERIFY(test::await(client().del("/ports/tasks/202/")).is_null());
    }

    void writesReachTheService()
    {
        const Json created = test::await(client().post("/ports/tasks/", Json{{"port", 101}, {"title", "Calibrate the tide gauge"}}));
        // The service assigns the id, so the path for the later calls is built from its answer.
        const QString path = QStringLiteral("/ports/tasks/%1/").arg(JsonRead::integer(created, "id"));
        const Json changed = test::await(client().patch(path, Json{{"group", "progress"}, {"priority", "high"}}));
        QCOMPARE(JsonRead::string(changed, "group"), QStringLiteral("progress"));
        QCOMPARE(JsonRead::string(test::await(client().get(path)), "priority"), QStringLiteral("high"));
        test::await(client().del(path));
        QCOMPARE(failureOf(client().get(path))->code(), QStringLiteral("not_found"));
    }

    // --- Uploads and downloads -----------------------------------------------------------------

    void uploadSendsFieldsAndFiles()
    {
        QTemporaryDir dir;
        const QByteArray content(70000, 'x');
        // The quotes and the accent test the escaping in the part's header. A bare quote would end
        // the filename early, so it is sent as %22, while "é" goes out as it is.
        const QString file = newFile(dir, "Berth \"map\" é.pdf", content);
        const Json doc = test::await(client().upload("/ports/documents/", {{"file", file}}, {{"port", "101"}}));
        QCOMPARE(JsonRead::integer(doc, "size"), content.size());
        QCOMPARE(JsonRead::string(doc, "kind"), QStringLiteral("pdf"));

        const Json entry = lastRequest("POST", "/ports/documents/");
        QCOMPARE(entry["fields"].dump(), std::string(R"([["port","101"]])"));
        QCOMPARE(entry["files"].size(), size_t(1));
        QCOMPARE(str(entry["files"][0]["name"]), QStringLiteral("file"));
        QCOMPARE(str(entry["files"][0]["filename"]), QStringLiteral("Berth %22map%22 é.pdf"));
        // The client does not derive a type from the name: a .pdf file is sent as octet-stream
        // too.
        QCOMPARE(str(entry["files"][0]["content_type"]), QStringLiteral("application/octet-stream"));
        QCOMPARE(entry["files"][0]["size"].get<qint64>(), content.size());
        QCOMPARE(m_writes, QStringList{"/ports/documents/"});
    }

    void uploadOfAMissingFile_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("no such file") << "missing";
        QTest::newRow("a folder") << "folder";
        // The first file is readable here. The upload must still fail before anything is sent, so
        // files are checked before the request starts.
        QTest::newRow("second of two files") << "second";
    }

    void uploadOfAMissingFile()
    {
        QFETCH(QString, which);
        QTemporaryDir dir;
        FormFields files;
        if (which == "missing")
            files = {{"file", dir.filePath("gone.pdf")}};
        else if (which == "folder")
            files = {{"file", dir.path()}};
        else
            files = {{"file", newFile(dir, "a.pdf", "a")}, {"image", dir.filePath("gone.png")}};
        const auto e = failureOf(client().upload("/ports/documents/", files, {{"port", "101"}}));
        QVERIFY(e);
        QCOMPARE(e->code(), QStringLiteral("file"));
        // Status 0, since no request was made; the empty log and the empty list of writes confirm
        // it.
        QCOMPARE(e->statusCode(), 0);
        QVERIFY(server().requests().empty());
        QVERIFY(m_writes.isEmpty());
    }

    void uploadIsRebuiltForTheRetry()
    {
        QTemporaryDir dir;
        const QByteArray content(5000, 'y');
        const QString file = newFile(dir, "photo.png", content);
        server().expireAccessTokens();
        const Json doc = test::await(client().upload("/ports/documents/", {{"file", file}}, {{"port", "101"}}));
        QCOMPARE(JsonRead::integer(doc, "size"), content.size());
        const auto log = server().requests();
        QCOMPARE(log.size(), size_t(3));
        QCOMPARE(log[0]["status"].get<int>(), 401);
        QCOMPARE(log[2]["status"].get<int>(), 201);
        // The first attempt may already have read the file to its end. Sending that same body
        // again would deliver too little, so the retry has to carry all 5000 bytes once more.
        QCOMPARE(log[2]["files"][0]["size"].get<qint64>(), content.size());
        QCOMPARE(m_writes, QStringList{"/ports/documents/"});
    }

    void bytesOfADocument()
    {
        const QByteArray data = test::await(client().bytes("/ports/documents/501/download/?inline=1"));
        QVERIFY(data.startsWith("%PDF-1.4"));
        // The expected size comes from the service's own state, so the test does not depend on a
        // fixed number for the sample document.
        const auto expected = server().withState([](standin::State &s) { return s.documentContent[501].size(); });
        QCOMPARE(size_t(data.size()), expected);

        const auto e = failureOf(client().bytes("/ports/documents/999/download/"));
        QVERIFY(e);
        QCOMPARE(e->code(), QStringLiteral("not_found"));
        QCOMPARE(e->message(), QStringLiteral("Not found."));
    }

    // --- The live stream ---------------------------------------------------------------------

    void streamCarriesEvents()
    {
        auto stream = test::await(client().stream());
        QCOMPARE(stream->statusCode(), 200);
        QNetworkReply *body = stream->body();
        QByteArray received;
        // Connected before the first direct read, so nothing can slip in between. The read below
        // fetches what came together with the head, and an event split over several pieces is
        // joined in received.
        connect(body, &QIODevice::readyRead, this, [&] { received += body->readAll(); });
        received += body->readAll();
        QTRY_VERIFY(received.contains("data: {\"type\":\"ready\"}\n\n"));
        QCOMPARE(server().openEventStreams(), 1);

        server().pushEvent(Json{{"type", "port"}, {"port", 101}});
        QTRY_VERIFY(received.contains("data: {\"type\":\"port\",\"port\":101}\n\n"));

        // Created before the service closes the stream, because a signal sent earlier would be
        // missed.
        QSignalSpy finished(body, &QNetworkReply::finished);
        server().closeEvents();
        QVERIFY(finished.wait());
        QTRY_COMPARE(server().openEventStreams(), 0);
    }

    void streamClosedByTheClient()
    {
        auto stream = test::await(client().stream());
        QTRY_COMPARE(server().openEventStreams(), 1);
        // The handle owns the connection: dropping it is all a caller has to do to make the
        // service see the stream end.
        stream.reset();
        QTRY_COMPARE(server().openEventStreams(), 0);
    }

    void streamRefreshesOnce()
    {
        server().expireAccessTokens();
        auto stream = test::await(client().stream());
        QCOMPARE(stream->statusCode(), 200);
        QCOMPARE(server().requestCount("GET", "/events/"), size_t(2));
        QCOMPARE(server().requestCount("POST", "/auth/refresh/"), size_t(1));
    }

    void streamGivesErrorStatusesUnread()
    {
        server().expireAccessTokens();
        // With the refresh tokens revoked the refresh is rejected too, so the session is cleared,
        // as the one clear below shows.
        server().revokeRefreshTokens();
        auto stream = test::await(client().stream());
        // Unlike the other calls, stream() does not throw for an error status. The caller gets the
        // stream and has to look at statusCode(); just a missing answer, as in
        // refusedStreamIsNetwork, becomes an ApiException.
        QCOMPARE(stream->statusCode(), 401);
        QCOMPARE(m_auth.clears, 1);

        server().addFault({.method = "GET", .path = "/events/", .status = 503, .body = "busy", .contentType = "text/plain"});
        // The failed refresh above has emptied the session, so a new one is needed for the next
        // request.
        signIn();
        stream = test::await(client().stream());
        QCOMPARE(stream->statusCode(), 503);
    }

    void refusedStreamIsNetwork()
    {
        server().setEventsRefused(true);
        const auto e = failureOf(client().stream());
        QVERIFY(e);
        QCOMPARE(e->code(), QStringLiteral("network"));
    }

    // --- Safe forms ------------------------------------------------------------------------

    void plainHttpOnlyOnLoopback()
    {
        ApiClient remote([] { return QStringLiteral("en"); }, QStringLiteral("http://api.example.com"));
        remote.auth = &m_auth;
        const auto e = failureOf(remote.get("/ports/tasks/"));
        QVERIFY(e);
        QCOMPARE(e->code(), QStringLiteral("network"));
    }

    void noBearerOffTheOrigin()
    {
        // A path that turns the address into another host.
        const QString path = QStringLiteral("@localhost:%1/ports/tasks/").arg(server().port());
        try {
            test::await(client().get(path));
        } catch (const ApiException &) {
        }
        // Without this check the loop below would pass on an empty log and prove nothing.
        QVERIFY(!server().requests().empty());
        for (const auto &entry : server().requests())
            QVERIFY(!headerValue(entry, "Authorization").startsWith("Bearer"));
    }

    void noRedirectToAnotherOrigin()
    {
        // A second service on its own port. The port is part of the origin, so this counts as
        // foreign even on the same machine.
        StandinServer other;
        other.start();
        server().addFault({.method = "GET", .path = "/ports/tasks/", .status = 302,
                           .headers = {{"Location", other.origin() + "/ports/tasks/"}}});
        const auto e = failureOf(client().get("/ports/tasks/"));
        QVERIFY(e);
        QCOMPARE(e->code(), QStringLiteral("network"));
        // The redirect is refused before it is followed: the other service never sees a request,
        // with or without a token.
        QVERIFY(other.requests().empty());
    }

    void nothingSecretIsLogged()
    {
        // Static because a message handler is a plain function pointer, so the lambda cannot
        // capture anything. For the same reason the list has to be cleared by hand.
        static QStringList messages;
        messages.clear();
        const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { messages << m; });
        // Kept because the refresh below replaces it in m_auth, and the token that was sent must
        // not appear in the log either.
        const QString oldRefresh = *m_auth.refresh;
        server().expireAccessTokens();
        test::await(client().get("/ports/tasks/201/"));
        // The failing POST carries one marker text in the answer and another in the request. Both
        // begin with "secret-", so one search covers both.
        server().addFault({.method = "POST", .path = "/ports/tasks/", .status = 500, .body = "secret-body-text"});
        failureOf(client().post("/ports/tasks/", Json{{"title", "secret-request-text"}}));
        // Restored before the checks, because QVERIFY2 returns from the function on failure and
        // would leave the handler installed for the tests that follow.
        qInstallMessageHandler(previous);
        for (const QString &m : messages) {
            QVERIFY2(!m.contains(*m_auth.access) && !m.contains(oldRefresh) && !m.contains("secret-"), qPrintable(m));
        }
    }
};

// Starts a QCoreApplication without any GUI: its event loop is enough for the sockets and
// coroutines, and the tests run without a display.
QTEST_GUILESS_MAIN(TestApiClient)
#include "test_api_client.moc"
