// The live event client against the stand-in's event stream, with the retry
// pauses run by hand.
#include "core/network/api_client.h"
#include "core/network/live_client.h"
#include "standin/standin_server.h"
#include "support/api_support.h"
#include "support/coro.h"
#include "support/manual_clock.h"

#include <QTest>

#include <deque>

using namespace velmora;
using namespace std::chrono_literals;
using standin::Fault;
using standin::StandinServer;

namespace {


// Turns an event into one line that tests can compare, such as "message id=5 port=3
// action=created". Absent fields are left out and the order is fixed, so expected strings must
// follow it. An event with an empty type and nothing else gives an empty string.
QString describe(const LiveEvent &e)
{
    QStringList parts{e.type};
    if (e.id)
        parts << QStringLiteral("id=%1").arg(*e.id);
    if (e.port)
        parts << QStringLiteral("port=%1").arg(*e.port);
    if (e.action)
        parts << QStringLiteral("action=") + *e.action;
    if (e.resumed)
        parts << QStringLiteral("resumed");
    return parts.join(QLatin1Char(' '));
}

// Marks the end of what a test pushed: everything before it has been read.
const std::string sentinel = "data: {\"type\":\"timer\",\"id\":999}\n\n";
// Must be exactly what describe() makes of the sentinel above, and no test may push an event that
// reads the same.
const QString sentinelSeen = QStringLiteral("timer id=999");

std::string repeated(const std::string &piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

// Lets a std::string travel through a test table column, which stores its values as QVariant.
Q_DECLARE_METATYPE(std::string)

class TestLiveClient : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    // The API client keeps a pointer to this object, so it is declared first and outlives it.
    // init() overwrites both tokens for each test.
    test::FakeAuth m_auth;
    std::unique_ptr<ApiClient> m_api;
    // Holds the retry pauses instead of letting time pass: a pause stays pending until a test
    // fires it.
    test::ManualClock m_clock;
    std::unique_ptr<LiveClient> m_live;
    QStringList m_events;
    Subscription m_listening;

    StandinServer &server() { return *m_server; }
    LiveClient &live() { return *m_live; }

    // Counts requests and not open streams, so refused and failed attempts are included.
    size_t streamsAsked() const { return m_server->requestCount("GET", "/events/"); }

    // The events after the stream's own first "ready", up to the sentinel.
    QStringList pushedEvents() const
    {
        // Drops the first event unseen, so this is of use only after started() has received that
        // "ready".
        QStringList out = m_events.mid(1);
        if (!out.isEmpty() && out.last() == sentinelSeen)
            out.removeLast();
        return out;
    }

    bool started()
    {
        // Waits for both conditions, because connected turns true before the "ready" event is
        // handed to listeners.
        live().start();
        return QTest::qWaitFor([&] { return live().connected().value() && !m_events.isEmpty(); }, 5000);
    }

    // Starts against a refused stream; answers the pauses after each of `attempts`
    // failed attempts, running all but the last.
    QList<qint64> failAttempts(int attempts)
    {
        // With attempts = 3 this notes 5, fires it, notes 10, fires it, notes 20 and leaves that
        // one pending for the caller to fire or cancel. On a timeout the list comes back short, so
        // the caller's comparison fails.
        server().setEventsRefused(true);
        live().start();
        QList<qint64> pauses;
        for (int i = 0; i < attempts; ++i) {
            if (!QTest::qWaitFor([&] { return m_clock.pending() == 1; }, 5000))
                return pauses;
            // The count is divided by 1000, so 5000 is noted as 5.
            pauses << qint64(m_clock.nextDelay().count() / 1000);
            if (i + 1 < attempts)
                m_clock.fireNext();
        }
        return pauses;
    }

    // One request answered by the service: what the client sent before it has arrived too.
    void roundTrip()
    {
        // Any answer will do, even an error, so the exception is dropped. Tests use this before
        // claiming that no further stream was requested.
        try {
            test::await(m_api->get("/ports/tasks/"));
        } catch (const ApiException &) {
        }
    }

    // Blocks on one stream arrive in order. Once the sentinel is the last event seen, whatever was
    // pushed before it has been either delivered or dropped.
    bool sentinelArrives()
    {
        server().pushRawEvent(sentinel);
        return QTest::qWaitFor([&] { return !m_events.isEmpty() && m_events.last() == sentinelSeen; }, 5000);
    }

private Q_SLOTS:
    void init()
    {
        // The server comes first because the tokens and the origin are taken from it.
        m_server = std::make_unique<StandinServer>();
        server().start();
        const auto tokens = server().signIn(1);
        m_auth.access = QString::fromStdString(tokens.access);
        m_auth.refresh = QString::fromStdString(tokens.refresh);
        m_api = std::make_unique<ApiClient>([] { return QStringLiteral("en"); }, QString::fromStdString(server().origin()));
        m_api->auth = &m_auth;
        // A fresh clock before the client is built, so no pause left from the last test is still
        // pending when the new client gets its starter.
        m_clock = test::ManualClock();
        m_live = std::make_unique<LiveClient>(*m_api, m_clock.starter());
        m_events.clear();
        // Listens before any test calls start(), so the very first event is recorded.
        m_listening = live().events().listen([this](const LiveEvent &e) { m_events << describe(e); });
    }

    void cleanup()
    {
        // Taken down in the reverse order of building: the live client uses the API client, which
        // in turn talks to the server.
        m_listening.reset();
        m_live.reset();
        m_api.reset();
        m_server.reset();
    }

    // --- Framing -------------------------------------------------------------------

    void parserSplitsAnywhere_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QStringList>("blocks");

        QTest::newRow("LF") << QByteArray("data: a\n\ndata: b\n\n") << QStringList{"a", "b"};
        QTest::newRow("CR LF") << QByteArray("data: a\r\ndata: b\r\n\r\n") << QStringList{"a\nb"};
        QTest::newRow("CR") << QByteArray("data: a\rdata: b\r\r") << QStringList{"a\nb"};
        // Each line ends on its own terms. After "a" comes CR LF and then a lone LF, the empty
        // line that closes the block. After "b" comes a lone CR and then CR LF, which is one empty
        // line and not two.
        QTest::newRow("mixed ends") << QByteArray("data: a\r\n\ndata: b\r\r\n") << QStringList{"a", "b"};
        // All blanks and tabs before the value are removed, not just one, while the blank after
        // "c" is kept.
        QTest::newRow("blanks and tabs after the colon")
            << QByteArray("data:a\ndata:   b\ndata:\t c \n\n") << QStringList{"a\nb\nc "};
        // Only the "data: a" line counts. "datum" must not pass for "data", and a bare "data"
        // without a colon adds no line.
        QTest::newRow("comments and other fields")
            << QByteArray(": hello\r\nevent: x\r\ndata: a\r\nid: 3\r\nretry: 10\r\ndatum: q\r\ndata\r\n\r\n")
            << QStringList{"a"};
        QTest::newRow("empty lines alone") << QByteArray("\n\r\n\r\r\n") << QStringList{};
        // A block counts only once its empty line has come, so "b" is never delivered.
        QTest::newRow("no final empty line") << QByteArray("data: a\n\ndata: b\n") << QStringList{"a"};
        QTest::newRow("text beyond ASCII") << QByteArray("data: \xc3\xa9t\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x99\x82\n\n")
                                           << QStringList{QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x99\x82")};
    }

    void parserSplitsAnywhere()
    {
        QFETCH(QByteArray, wire);
        QFETCH(QStringList, blocks);

        QStringList got;
        const auto collect = [&got](const QByteArray &text) { got << QString::fromUtf8(text); };
        // Tries each cut, including those that leave one half empty, with a fresh parser every
        // time. Some cuts fall between CR and LF or inside a multi-byte character, so that state
        // has to survive from one feed to the next.
        for (qsizetype cut = 0; cut <= wire.size(); ++cut) {
            got.clear();
            SseParser parser(collect);
            QVERIFY(parser.feed(QByteArrayView(wire).first(cut)));
            QVERIFY(parser.feed(QByteArrayView(wire).sliced(cut)));
            QCOMPARE(got, blocks);
        }
        got.clear();
        SseParser parser(collect);
        // One byte per call is the hardest split, as no line, line end or longer character ever
        // arrives whole.
        for (const char c : wire)
            QVERIFY(parser.feed(QByteArrayView(&c, 1)));
        QCOMPARE(got, blocks);
    }

    void framing_data()
    {
        QTest::addColumn<std::string>("wire");
        QTest::addColumn<QStringList>("events");

        QTest::newRow("one block") << std::string("data: {\"type\":\"port\",\"port\":7}\n\n") << QStringList{"port port=7"};
        // Data lines are joined with a line feed, which JSON accepts as white space between
        // members.
        QTest::newRow("halves on two lines")
            << std::string("data: {\"type\":\"message\",\"id\":5,\ndata: \"port\":3,\"action\":\"created\"}\n\n")
            << QStringList{"message id=5 port=3 action=created"};
        // started() has already received the stream's own "ready", so a second one is marked as
        // resumed.
        QTest::newRow("no blank after the colon") << std::string("data:{\"type\":\"ready\"}\n\n") << QStringList{"ready resumed"};
        QTest::newRow("blanks and a tab after the colon")
            << std::string("data:  \t {\"type\":\"notification\",\"id\":1}\n\n") << QStringList{"notification id=1"};
        QTest::newRow("CR LF") << std::string("data: {\"type\":\"read\",\r\ndata: \"port\":4}\r\n\r\n")
                               << QStringList{"read port=4"};
        QTest::newRow("CR") << std::string("data: {\"type\":\"read\",\rdata: \"port\":4}\r\r") << QStringList{"read port=4"};
        QTest::newRow("comment and fields between data lines")
            << std::string("data: {\"type\":\"timer\",\n: keep-alive\nevent: change\nid: 12\nretry: 1000\nfoo: bar\n"
                           "data: \"id\":8}\n\n")
            << QStringList{"timer id=8"};
        // The extra empty line has no data before it and makes no event.
        QTest::newRow("two empty lines") << std::string("data: {\"type\":\"port\"}\n\n\n") << QStringList{"port"};
        QTest::newRow("several in one read")
            << std::string("data: {\"type\":\"port\",\"port\":1}\n\ndata: {\"type\":\"port\",\"port\":2}\n\n")
            << QStringList{"port port=1", "port port=2"};
        // Fractions are cut towards zero: 7.9 becomes 7 and -2.5 becomes -2, not -3.
        QTest::newRow("numbers truncated") << std::string("data: {\"type\":\"port\",\"port\":7.9,\"id\":-2.5}\n\n")
                                           << QStringList{"port id=-2 port=7"};
        // A null reads like an absent key. Both blocks still count as events, with an empty type,
        // hence two empty strings.
        QTest::newRow("nulls and absent keys")
            << std::string("data: {\"type\":null,\"id\":null,\"action\":null}\n\ndata: {}\n\n") << QStringList{"", ""};
        QTest::newRow("other keys ignored")
            << std::string("data: {\"type\":\"port\",\"port\":1,\"at\":\"2024-05-01\",\"more\":{\"a\":[1]}}\n\n")
            << QStringList{"port port=1"};
    }

    void framing()
    {
        QFETCH(std::string, wire);
        QFETCH(QStringList, events);

        QVERIFY(started());
        server().pushRawEvent(wire);
        QVERIFY(sentinelArrives());
        QCOMPARE(pushedEvents(), events);
    }

    void framingSplitAcrossReads()
    {
        QVERIFY(started());
        // A whole event before each cut shows that the first part has been read.
        server().pushRawEvent("data: {\"type\":\"port\",\"port\":1}\n\ndata: {\"type\":\"message\",\r");
        // Waits for "ready" and the port event, so the CR at the end of this push has been read
        // before its LF is sent.
        QTRY_COMPARE(m_events.size(), 2);
        // The LF completes the CR LF pair of the last read; it is not an empty line.
        server().pushRawEvent("\ndata: \"id\":5}\r");
        // This LF completes the line end of the data line. The CR after it is the empty line that
        // closes the block, and the LF in the last push belongs to that CR and must not count as
        // another line.
        server().pushRawEvent("\n\r");
        server().pushRawEvent("\n");
        QVERIFY(sentinelArrives());
        QCOMPARE(pushedEvents(), (QStringList{"port port=1", "message id=5"}));
    }

    // --- Hostile blocks ----------------------------------------------------------------

    void hostileBlocks_data()
    {
        QTest::addColumn<std::string>("wire");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("keepsStream");

        // Adds a row whose block yields no event while the stream goes on.
        const auto skipped = [](const char *name, const std::string &wire) {
            QTest::newRow(name) << wire << QStringList{} << true;
        };
        skipped("not JSON", "data: {type: port}\n\n");
        skipped("cut short", "data: {\"type\":\"port\"\n\n");
        skipped("a list", "data: [{\"type\":\"port\"}]\n\n");
        skipped("a text", "data: \"port\"\n\n");
        skipped("a number", "data: 42\n\n");
        skipped("null", "data: null\n\n");
        skipped("empty data", "data:\n\n");
        skipped("type a number", "data: {\"type\":5}\n\n");
        // One field of the wrong kind drops the whole block; the event is not delivered with that
        // field left out.
        skipped("id a text", "data: {\"type\":\"port\",\"id\":\"7\"}\n\n");
        skipped("port an object", "data: {\"type\":\"port\",\"port\":{}}\n\n");
        skipped("port a flag", "data: {\"type\":\"port\",\"port\":true}\n\n");
        skipped("action a number", "data: {\"type\":\"message\",\"action\":1}\n\n");
        // 1e400 is beyond the largest double, about 1.8e308.
        skipped("number out of range", "data: {\"type\":\"port\",\"port\":1e400}\n\n");
        skipped("trailing text", "data: {\"type\":\"port\"} x\n\n");
        skipped("two values", "data: {\"type\":\"port\"}{\"type\":\"port\"}\n\n");
        skipped("lone surrogate escape", "data: {\"type\":\"\\ud800\"}\n\n");
        // Kept as an array because a std::string built from the bare literal would stop at the
        // embedded NUL. The subtraction leaves out the terminating one.
        const char nul[] = "data: {\"type\":\"po\0rt\"}\n\n";
        skipped("NUL in a text", std::string(nul, sizeof nul - 1));
        skipped("deep nesting cut short", "data: " + repeated("[", 100000) + "\n\n");
        skipped("over-long line", "data: {\"type\":\"port\",\"pad\":\"" + repeated("x", 300000) + "\"}\n\n");
        // Each line holds just 206 characters, but 2000 of them bring the block to more than
        // 400,000.
        skipped("over-long block", "data: {\"type\":\"port\",\"pad\":\"\n" + repeated("data: " + repeated("x", 200) + "\n", 2000)
                                       + "data: \"}\n\n");
        skipped("data field without a colon", "data\n\n");
        skipped("lone CRs", "\r\r\r\r");

        // Every bracket is closed here, so depth alone is the reason to drop it, even though it
        // sits under a key that is otherwise ignored.
        skipped("deep nesting under another key",
                "data: {\"type\":\"port\",\"x\":" + repeated("[", 50000) + repeated("]", 50000) + "}\n\n");
        // The outer object counts as a level. With maxDepth arrays inside it the depth is one too
        // many; with maxDepth - 1, as in the next row, it is exactly at the limit and the event is
        // delivered.
        skipped("nesting just past the limit", "data: {\"type\":\"port\",\"x\":" + repeated("[", JsonRead::maxDepth)
                                                   + repeated("]", JsonRead::maxDepth) + "}\n\n");
        QTest::newRow("nesting at the limit")
            << "data: {\"type\":\"port\",\"x\":" + repeated("[", JsonRead::maxDepth - 1)
                   + repeated("]", JsonRead::maxDepth - 1) + "}\n\n"
            << QStringList{"port"} << true;
        // Too large for 64 bits but finite as a double, so it is held at the largest signed value,
        // 2^63 - 1, where 1e400 above is dropped.
        QTest::newRow("huge id") << std::string("data: {\"type\":\"port\",\"id\":123456789012345678901234567890}\n\n")
                                 << QStringList{"port id=9223372036854775807"} << true;

        // Adds a row whose bytes are not valid UTF-8. This ends the stream, unlike a block that
        // merely fails to parse.
        const auto ends = [](const char *name, const std::string &wire) {
            QTest::newRow(name) << wire << QStringList{} << false;
        };
        ends("malformed UTF-8 in data", "data: {\"type\":\"\xff\"}\n\n");
        // The byte c3 needs a continuation byte and 28 is not one. The text of a comment is
        // discarded, yet it is still checked.
        ends("malformed UTF-8 in a comment", ": \xc3\x28\n");
        // A two-byte form of "/", which fits in one byte; UTF-8 allows the shortest form alone.
        ends("over-long encoding", "data: \xc0\xaf\n\n");
        // These three bytes would stand for U+D800, a surrogate, which UTF-8 may not encode.
        ends("encoded surrogate", "data: {\"type\":\"\xed\xa0\x80\"}\n\n");
        // e6 announces three bytes, but the line ends after two.
        ends("sequence cut by the line end", "data: \xe6\x97\n\n");
    }

    void hostileBlocks()
    {
        QFETCH(std::string, wire);
        QFETCH(QStringList, events);
        QFETCH(bool, keepsStream);

        QVERIFY(started());
        server().pushRawEvent(wire);
        if (keepsStream) {
            // The block is dropped alone: the next one comes over the same stream.
            QVERIFY(sentinelArrives());
            QCOMPARE(pushedEvents(), events);
            QVERIFY(live().connected().value());
            QCOMPARE(streamsAsked(), size_t(1));
            QCOMPARE(m_clock.pending(), 0);
        } else {
            // The client gives up the connection and treats it like any lost one: a first pause of
            // 5, then a new stream whose "ready" is marked as resumed. That the list holds just
            // two events shows the bad block delivered nothing.
            QTRY_COMPARE(m_clock.pending(), 1);
            QVERIFY(!live().connected().value());
            QCOMPARE(qint64(m_clock.nextDelay().count() / 1000), 5);
            QTRY_COMPARE(server().openEventStreams(), 0);
            m_clock.fireNext();
            QTRY_COMPARE(m_events.size(), 2);
            QCOMPARE(m_events.last(), QStringLiteral("ready resumed"));
        }
    }

    // --- Back-off ----------------------------------------------------------------------

    void pausesDoubleUpToTheLongest()
    {
        int changes = 0;
        const Subscription watching = live().connected().listen([&] { ++changes; });
        // Doubling from 5 gives 160 at the sixth failure. The next would be 320, so it is held at
        // 300 from there on.
        QCOMPARE(failAttempts(9), (QList<qint64>{5, 10, 20, 40, 80, 160, 300, 300, 300}));
        // The client was never connected, so failing again is no change and listeners hear
        // nothing.
        QCOMPARE(changes, 0);
        QVERIFY(m_events.isEmpty());
    }

    void readyResetsThePause()
    {
        QCOMPARE(failAttempts(3), (QList<qint64>{5, 10, 20}));
        server().setEventsRefused(false);
        m_clock.fireNext();
        QTRY_VERIFY(live().connected().value());
        // Not marked as resumed: failed attempts do not count as an earlier connection.
        QCOMPARE(m_events, QStringList{"ready"});

        server().closeEvents();
        QTRY_COMPARE(m_clock.pending(), 1);
        QVERIFY(!live().connected().value());
        // Without the reset by "ready", the fourth pause would be 40.
        QCOMPARE(qint64(m_clock.nextDelay().count() / 1000), 5);
    }

    void reconnectResetsThePause()
    {
        QCOMPARE(failAttempts(3), (QList<qint64>{5, 10, 20}));
        // Taken before reconnect(), so the request it sends can be told from the three made so
        // far.
        const size_t asked = streamsAsked();
        live().reconnect();
        QCOMPARE(m_clock.pending(), 0); // the waiting timer is gone; the attempt goes out at once
        QTRY_VERIFY(streamsAsked() > asked);
        QTRY_COMPARE(m_clock.pending(), 1);
        // The service still refuses, so this attempt fails too, but the pause begins again at 5
        // instead of going on to 40.
        QCOMPARE(qint64(m_clock.nextDelay().count() / 1000), 5);
    }

    void lostStreamIsRetried_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("refused") << "refused";
        QTest::newRow("error status") << "error status";
        QTest::newRow("ended by the service") << "ended";
        QTest::newRow("token refresh rejected") << "signed out";
    }

    void lostStreamIsRetried()
    {
        QFETCH(QString, how);
        if (how == "refused")
            server().setEventsRefused(true);
        if (how == "error status")
            server().addFault({.method = "GET", .path = "/events/", .status = 503, .body = "busy", .contentType = "text/plain"});
        // The expired access token forces a refresh, and the revoked refresh token makes that
        // fail.
        if (how == "signed out") {
            server().expireAccessTokens();
            server().revokeRefreshTokens();
        }
        // This case needs an open stream to lose; in the others the first attempt itself fails.
        if (how == "ended") {
            QVERIFY(started());
            server().closeEvents();
        } else {
            live().start();
        }
        QTRY_COMPARE(m_clock.pending(), 1);
        QCOMPARE(qint64(m_clock.nextDelay().count() / 1000), 5);
        QVERIFY(!live().connected().value());
        // The rejected refresh clears the stored token, yet the client has still planned its next
        // attempt.
        if (how == "signed out")
            QVERIFY(!m_auth.refresh);
    }

    void realTimersRetry()
    {
        server().addFault({.method = "GET", .path = "/events/", .status = 503, .body = "busy", .contentType = "text/plain"});
        // Built without a starter, so it runs on its own timers and the test really waits out the
        // first pause of 5 seconds. The usual limit of the QTRY macros is 5 seconds as well, hence
        // the longer one below.
        LiveClient timed(*m_api);
        timed.start();
        QTRY_VERIFY_WITH_TIMEOUT(timed.connected().value(), 10000);
        // One request met the fault and the second got through, so the fault was used up by the
        // first.
        QCOMPARE(streamsAsked(), size_t(2));
    }

    // --- Resuming ----------------------------------------------------------------------

    void readyAfterReconnectionIsResumed()
    {
        QVERIFY(started());
        server().closeEvents();
        QTRY_COMPARE(m_clock.pending(), 1);
        m_clock.fireNext();
        QTRY_COMPARE(m_events.size(), 2);

        live().reconnect();
        QTRY_COMPARE(m_events.size(), 3);

        // Stopping does not make the client forget that it was connected before, so the "ready"
        // after a new start is marked as resumed too.
        live().stop();
        live().start();
        QTRY_COMPARE(m_events.size(), 4);
        QCOMPARE(m_events, (QStringList{"ready", "ready resumed", "ready resumed", "ready resumed"}));
        QTRY_COMPARE(server().openEventStreams(), 1);
    }

    // --- Start, stop, reconnect ---------------------------------------------------------

    void stopEndsTheStreamForGood()
    {
        QVERIFY(started());
        live().stop();
        QVERIFY(!live().connected().value());
        // The client's own state changes within stop(), but the service notices the closed
        // connection later, so this has to be waited for.
        QTRY_COMPARE(server().openEventStreams(), 0);
        QCOMPARE(m_clock.pending(), 0);

        // Nothing comes back by itself.
        roundTrip();
        QCOMPARE(streamsAsked(), size_t(1));
        QCOMPARE(m_events, QStringList{"ready"});
    }

    void stopCancelsTheRetry()
    {
        server().setEventsRefused(true);
        live().start();
        QTRY_COMPARE(m_clock.pending(), 1);
        live().stop();
        // The pause is cancelled within the call, so there is nothing left that could start a new
        // attempt.
        QCOMPARE(m_clock.pending(), 0);
        QVERIFY(!live().running());
    }

    void stopWhileWaitingForTheHead_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("stopped") << false;
        QTest::newRow("destroyed") << true;
    }

    void stopWhileWaitingForTheHead()
    {
        QFETCH(bool, destroy);
        // Holds back the answer's head, so stop() or the destructor runs while the request is
        // still under way.
        server().addFault({.method = "GET", .path = "/events/", .headDelay = 300ms});
        live().start();
        if (destroy) {
            // Same order as in cleanup(), which later resets both again without effect.
            m_listening.reset();
            m_live.reset();
        } else {
            live().stop();
        }
        // The late answer is opened by the service, then dropped by the client unread.
        QTRY_COMPARE(streamsAsked(), size_t(1));
        QTRY_COMPARE(server().openEventStreams(), 0);
        QCOMPARE(m_clock.pending(), 0);
        QVERIFY(m_events.isEmpty());
        if (!destroy)
            QVERIFY(!live().connected().value());
    }

    void oneStreamAtATime_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("reconnect") << false;
        QTest::newRow("stop and start") << true;
    }

    void oneStreamAtATime()
    {
        QFETCH(bool, restart);
        // Delays the first request only. The second, made by the restart or by reconnect(),
        // overtakes it and is the one that must be kept.
        server().addFault({.method = "GET", .path = "/events/", .headDelay = 300ms});
        live().start();
        if (restart) {
            live().stop();
            live().start();
        } else {
            live().reconnect();
        }
        QTRY_VERIFY(live().connected().value());
        // The first, late answer arrives after the second and is dropped.
        QTRY_COMPARE(streamsAsked(), size_t(2));
        QTRY_COMPARE(server().openEventStreams(), 1);
        QVERIFY(sentinelArrives());
        // A single "ready", not marked as resumed: the late stream neither delivered its own nor
        // counted as an earlier connection.
        QCOMPARE(m_events, (QStringList{"ready", sentinelSeen}));
        QCOMPARE(m_clock.pending(), 0);
    }

    void startWhileRunningDoesNothing()
    {
        QVERIFY(started());
        live().start();
        QVERIFY(sentinelArrives());
        // A second stream would show here as a second request and below as a second open stream.
        QCOMPARE(streamsAsked(), size_t(1));
        QCOMPARE(server().openEventStreams(), 1);
    }

    void reconnectWhileStoppedDoesNothing()
    {
        // Reconnecting does not start a stopped client. The round trip gives a wrongly sent
        // request time to reach the service before the count is read.
        live().reconnect();
        roundTrip();
        QCOMPARE(streamsAsked(), size_t(0));
        QVERIFY(!live().running());
    }

    void reconnectReplacesTheStream()
    {
        QVERIFY(started());
        bool sawDown = false;
        const Subscription watching = live().connected().listen([&] { sawDown |= !live().connected().value(); });
        live().reconnect();
        // Checked without running the event loop, so connected must turn false during the
        // reconnect() call itself.
        QVERIFY(sawDown);
        QTRY_COMPARE(m_events.size(), 2);
        QCOMPARE(m_events.last(), QStringLiteral("ready resumed"));
        QVERIFY(live().connected().value());
        QCOMPARE(streamsAsked(), size_t(2));
        QTRY_COMPARE(server().openEventStreams(), 1);
    }

    void refreshesTheTokenOnce()
    {
        server().expireAccessTokens();
        const QString before = *m_auth.access;
        QVERIFY(started());
        QCOMPARE(server().requestCount("POST", "/auth/refresh/"), size_t(1));
        // The first request fails on the expired token and is repeated after one refresh. All this
        // happens within one attempt, so no retry pause is started.
        QCOMPARE(streamsAsked(), size_t(2));
        QVERIFY(*m_auth.access != before);
        QCOMPARE(m_clock.pending(), 0);
    }

    // --- Listening -----------------------------------------------------------------------

    void ofDeliversOnlyTheNamedTypes()
    {
        QStringList chosen;
        const Subscription listening =
            live().of({"notification", "ready"}).listen([&](const LiveEvent &e) { chosen << describe(e); });
        QVERIFY(started());
        server().pushEvent({{"type", "port"}, {"port", 1}});
        server().pushEvent({{"type", "notification"}, {"id", 4}});
        server().pushEvent({{"type", "message"}, {"id", 5}});
        // Types are matched with their case, so this one is not delivered to the chosen listener.
        server().pushEvent({{"type", "Notification"}, {"id", 6}});
        QVERIFY(sentinelArrives());
        QCOMPARE(chosen, (QStringList{"ready", "notification id=4"}));
    }

    void listenersInOrderUntilTheirSubscriptionGoes()
    {
        QStringList log;
        Subscription first = live().events().listen([&](const LiveEvent &e) { log << "first " + e.type; });
        const Subscription second = live().events().listen([&](const LiveEvent &e) { log << "second " + e.type; });
        QVERIFY(started());
        QTRY_COMPARE(log.size(), 2);
        // Letting go of the subscription ends delivery to the first listener and leaves the second
        // in place.
        first.reset();
        server().pushEvent({{"type", "port"}});
        QVERIFY(sentinelArrives());
        QCOMPARE(log, (QStringList{"first ready", "second ready", "second port", "second timer"}));

        // A stream kept beyond its client stays harmless.
        const LiveEventStream kept = live().of({"port"});
        m_listening.reset();
        // "second" is still held when the client goes and is released only at the end of the test,
        // so a subscription must also survive its client.
        m_live.reset();
        Subscription late = kept.listen([](const LiveEvent &) {});
        late.reset();
    }

    void eventsArriveAfterTheReadThatBroughtThem()
    {
        // `connected` turns true while the "ready" block is read; a listener that
        // subscribes right then still hears that "ready".
        QStringList heard;
        // Declared after the list it writes to and before the watcher that assigns it, so it is
        // destroyed in between the two.
        Subscription late;
        const Subscription watching = live().connected().listen([&] {
            if (live().connected().value())
                late = live().events().listen([&](const LiveEvent &e) { heard << describe(e); });
        });
        QVERIFY(started());
        QTRY_COMPARE(heard, QStringList{"ready"});
    }

    void listenerMayStopTheClient()
    {
        const Subscription stopping = live().connected().listen([&] {
            // Stops the client from inside its own notification, while the block that made it
            // connected is still being handled. The "ready" of that block is delivered all the
            // same, but the stream is closed and no retry follows.
            if (live().connected().value())
                live().stop();
        });
        live().start();
        QTRY_COMPARE(m_events, QStringList{"ready"});
        QVERIFY(!live().connected().value());
        QTRY_COMPARE(server().openEventStreams(), 0);
        QCOMPARE(m_clock.pending(), 0);
    }
};

// Networking and timers need an event loop but no GUI, so this main creates just a core
// application.
QTEST_GUILESS_MAIN(TestLiveClient)
#include "test_live_client.moc"
