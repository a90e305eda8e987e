// Desktop alerts against the stand-in: live events become alerts only in the background,
// with their ids, texts and payloads; exclusions, replacement, removal and clicks.
#include "features/notifications/application/desktop_alerts.h"

#include "core/platform/debug_log_capture.h"
#include "features/notifications/desktop_test_support.h"
#include "standin/inbox_demo.h"

#include <QtTest>

using namespace velmora;
using test::await;
using test::FakeNotifier;

using OptRoute = std::optional<QString>;
// Lets an optional route be a column of test data. The macro specialises a Qt template, so it has
// to stay outside the namespaces.
Q_DECLARE_METATYPE(OptRoute)

namespace {

constexpr qint64 harborPort = 101; // uid NQ4TZP; team: 1 owner, 2, 3, 4
constexpr qint64 atlasPort = 102;  // uid B7KW2R; team: 2 owner, 1, 5

// An event carries ids but no text, so the alert code has to ask the server for the message
// itself. Tests pass such an event straight to _onEvent and can then await the end of its
// handling.
LiveEvent messageEvent(qint64 id, qint64 port)
{
    LiveEvent e;
    e.type = QStringLiteral("message");
    e.id = id;
    e.port = port;
    e.action = QStringLiteral("created");
    return e;
}

// The id is optional because an event without one is a case of its own in
// notificationNotAmongTheNewestUnread.
LiveEvent notificationEvent(std::optional<qint64> id)
{
    LiveEvent e;
    e.type = QStringLiteral("notification");
    e.id = id;
    return e;
}

qint64 idOf(const Json &record)
{
    return record["id"].get<qint64>();
}

} // namespace

class TestDesktopAlerts : public QObject {
    Q_OBJECT

    std::unique_ptr<test::DesktopFixture> m_fx;
    // The alerts hold a reference to this notifier, so it must outlive them. It is declared before
    // m_alerts because members are destroyed in reverse order.
    std::unique_ptr<FakeNotifier> m_notifier;
    std::unique_ptr<DesktopAlerts> m_alerts;
    // Read through a lambda each time the alerts ask, so a test can change it while an event is
    // being handled.
    bool m_inFront = false;
    // The listener that the alerts register for the window coming to the front; a test calls it to
    // play that moment. It is empty before registration and after the subscription ends.
    std::function<void()> m_front;
    // One entry for each click that was passed on, with no value where the click named no route.
    QList<OptRoute> m_opened;
    int m_refreshes = 0;

    standin::StandinServer &server() { return *m_fx->server; }
    AppServices &services() { return *m_fx->services; }
    FakeNotifier &notifier() { return *m_notifier; }
    DesktopAlerts &alerts() { return *m_alerts; }

    // Connects the alerts to the fixture's services. The lambdas read settings and m_inFront when
    // called, so changes made after this point still count. They also hold a reference to the
    // services, so the alerts must be gone before the fixture is.
    void makeAlerts()
    {
        AppServices &s = services();
        DesktopAlerts::Services needs{
            s.api(),
            s.auth(),
            s.live(),
            [&s] { return s.settings().systemNotifications(); },
            [&s] { return s.settings().locale(); },
            [this, &s]() -> QCoro::Task<void> {
                // Counts the call and then hands back the service's own task. The lambda is not a
                // coroutine itself, so its captures are not needed once it has returned.
                ++m_refreshes;
                return s.refreshUnreadNotifications();
            },
            [this] { return m_inFront; },
            [this](std::function<void()> listener) {
                m_front = std::move(listener);
                // Ending the subscription empties m_front, so no test can call a listener whose
                // owner is gone.
                return Subscription([this] { m_front = nullptr; });
            },
        };
        m_alerts = std::make_unique<DesktopAlerts>(std::move(needs), *m_notifier,
                                                   [this](const OptRoute &route) { m_opened << route; });
    }
    // Started and following the live stream, as the integration runs it.
    void startLive()
    {
        // The stream must be open before a test pushes anything, or the event could be missed. A
        // failed QVERIFY here leaves this helper and marks the test as failed, but the calling
        // test still runs on.
        QVERIFY(m_fx->goLive());
        await(alerts().start());
        QVERIFY(notifier().started);
    }
    // Every event before this one has been handled once its "read" arrives.
    bool settle(qint64 sentinelPort = 999)
    {
        // Pushes a read for a port the tests do not otherwise use and waits for its cancel: port
        // 999 gives 2 * 999 + 3 = 2001. The list of cancels is never emptied during a test, so a
        // second call needs another port, or it would return at once on the old entry.
        standin::pushRead(server(), sentinelPort);
        return QTest::qWaitFor([&] { return notifier().cancels.contains(2 * sentinelPort + 3); }, 10000);
    }

private slots:
    // Runs before each test and each data row. One test object serves them all, so the flags and
    // records must be reset by hand. The user is signed in as dilnoza, id 1, but the live stream
    // is not followed until startLive.
    void init()
    {
        m_fx = std::make_unique<test::DesktopFixture>();
        m_fx->signIn();
        m_notifier = std::make_unique<FakeNotifier>();
        m_inFront = false;
        m_opened.clear();
        m_refreshes = 0;
        makeAlerts();
    }
    void cleanup()
    {
        // The alerts refer to both the notifier and the fixture's services, so they go first.
        m_alerts.reset();
        m_notifier.reset();
        m_fx.reset();
    }

    // Notifications take the even ids 2n + 2 and ports the odd ids 2p + 3, so the two kinds can
    // never share an id: notification 7 gives 16 and port 5 gives 13. Id 1 is left for the
    // keeps-running notice.
    void idsPerSource_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::addColumn<qint64>("source");
        QTest::addColumn<qint64>("expected"); // -1: none
        QTest::newRow("notification 7") << false << qint64(7) << qint64(16);
        QTest::newRow("notification 0") << false << qint64(0) << qint64(2);
        QTest::newRow("port 5") << true << qint64(5) << qint64(13);
        QTest::newRow("port 0 stays clear of the keeps-running id") << true << qint64(0) << qint64(3);
        // The maximum is odd, so the division drops a half. Doubling the result and adding 2 gives
        // the maximum less 1, the largest even id there is.
        QTest::newRow("largest notification that fits") << false << qint64((std::numeric_limits<qint64>::max() - 2) / 2)
                                                         << qint64(std::numeric_limits<qint64>::max() - 1);
        // Half the maximum, doubled, is the maximum less 1; adding 2 would pass the limit, so no
        // id is given.
        QTest::newRow("notification that would overflow") << false << qint64(std::numeric_limits<qint64>::max() / 2)
                                                           << qint64(-1);
        QTest::newRow("port that would overflow") << true << qint64(std::numeric_limits<qint64>::max() / 2) << qint64(-1);
        // 2 * -1 + 3 is 1, the id of the keeps-running notice, so a negative port must get no id.
        QTest::newRow("negative port would hit the keeps-running id") << true << qint64(-1) << qint64(-1);
    }
    void idsPerSource()
    {
        QFETCH(bool, chat);
        QFETCH(qint64, source);
        QFETCH(qint64, expected);
        const auto id = chat ? AlertIds::chat(source) : AlertIds::notification(source);
        QCOMPARE(id.value_or(-1), expected);
    }

    // The text is compared exactly: route comes before note, and a missing value leaves its key
    // out instead of writing null.
    void payloadText_data()
    {
        QTest::addColumn<OptRoute>("route");
        QTest::addColumn<qint64>("note"); // -1: none
        QTest::addColumn<QString>("json");
        QTest::newRow("route before note") << OptRoute("/ports/k3x9?tab=hiring") << qint64(7)
                                           << QStringLiteral("{\"route\":\"/ports/k3x9?tab=hiring\",\"note\":7}");
        QTest::newRow("note alone") << OptRoute() << qint64(12) << QStringLiteral("{\"note\":12}");
        QTest::newRow("route alone") << OptRoute("/messages?port=k3x9") << qint64(-1)
                                     << QStringLiteral("{\"route\":\"/messages?port=k3x9\"}");
        QTest::newRow("neither") << OptRoute() << qint64(-1) << QStringLiteral("{}");
        QTest::newRow("quotes are escaped") << OptRoute("/a\"b") << qint64(-1) << QStringLiteral("{\"route\":\"/a\\\"b\"}");
    }
    void payloadText()
    {
        QFETCH(OptRoute, route);
        QFETCH(qint64, note);
        QFETCH(QString, json);
        const AlertPayload payload{route, note < 0 ? std::nullopt : std::optional(note)};
        QCOMPARE(payload.toJson(), json);
        // Reading the text back must give an equal payload, because a click returns nothing but
        // this text.
        QCOMPARE(AlertPayload::fromJson(json), payload);
    }

    // The limit is 200 characters as a reader counts them, not 200 UTF-16 code units. The ellipsis
    // is added on top of the 200, and only when something was cut.
    void bodyCut_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        const QString a200(200, u'a');
        QTest::newRow("200 characters stay") << a200 << a200;
        QTest::newRow("250 characters: 200 and an ellipsis") << QString(250, u'a') << a200 + QChar(0x2026);
        // Each face takes two code units. A cut by code units would shorten this text, although it
        // has only 125 characters.
        const QString faces = QString::fromUtf8("\U0001F600").repeated(125); // 250 code units, 125 characters
        QTest::newRow("more code units, fewer characters: nothing cut, no ellipsis") << faces << faces;
        // The letter e and a separate accent make one visible character of two code units. With
        // 201 of them exactly one is dropped, and the last one kept still has its accent.
        const QString accented = QStringLiteral("e\u0301");
        QTest::newRow("a combining mark stays with its letter")
            << accented.repeated(201) << accented.repeated(200) + QChar(0x2026);
        // A flag is a pair of regional indicator symbols of two code units each, so 200 flags are
        // 800 code units and still within the limit.
        const QString flag = QString::fromUtf8("\U0001F1FA\U0001F1FF");
        QTest::newRow("exactly 200 flags stay whole") << flag.repeated(200) << flag.repeated(200);
        // The flag is character 200 and the b is character 201, so the cut falls right behind the
        // flag. Counting code points would put it in the middle.
        QTest::newRow("a flag is never split") << QString(199, u'a') + flag + u'b'
                                               << QString(199, u'a') + flag + QChar(0x2026);
    }
    void bodyCut()
    {
        QFETCH(QString, body);
        QFETCH(QString, shown);
        QCOMPARE(alertBody(body), shown);
    }

    // Follows one notification from the stream to the notifier. The address in its url becomes a
    // route inside the program: the host is dropped and the last path part, hiring, turns into the
    // tab parameter.
    void notificationInTheBackground()
    {
        startLive();
        const Json n = standin::pushNotification(server(), 1,
                                                 {{"kind", "join_request"},
                                                  {"title", "Lena Weber asks to join Harbor mobile app"},
                                                  {"body", "I can start next week."},
                                                  {"url", "https://velmora.example/ports/NQ4TZP/hiring"}});
        // The event has to arrive and the record has to be fetched first, so the check is repeated
        // until the alert is there.
        QTRY_COMPARE(notifier().shows.size(), 1);
        const auto shown = notifier().shows.first();
        QCOMPARE(shown.id, 2 * idOf(n) + 2);
        QCOMPARE(shown.title, QStringLiteral("Lena Weber asks to join Harbor mobile app"));
        QCOMPARE(shown.body, QStringLiteral("I can start next week."));
        QCOMPARE(shown.payload,
                 QStringLiteral("{\"route\":\"/ports/NQ4TZP?tab=hiring\",\"note\":%1}").arg(idOf(n)));
        // Asked for the ten newest unread ones.
        const auto asked = server().lastRequest("GET", "/notifications/");
        QVERIFY(asked);
        QCOMPARE(QString::fromStdString((*asked)["target"].get<std::string>()),
                 QStringLiteral("/notifications/?page_size=10&unread=true"));
    }

    // The url /help has no matching route. The alert is still shown, and its payload keeps the
    // note so that a click can mark the notification as read.
    void notificationWithoutRouteKeepsItsNote()
    {
        startLive();
        const Json n = standin::pushNotification(server(), 1, {{"title", "Weekly summary"}, {"url", "/help"}});
        QTRY_COMPARE(notifier().shows.size(), 1);
        QCOMPARE(notifier().shows.first().payload, QStringLiteral("{\"note\":%1}").arg(idOf(n)));
    }

    void quietAtArrival_data()
    {
        QTest::addColumn<bool>("inFront");
        QTest::addColumn<bool>("notificationsOn");
        QTest::newRow("in front") << true << true;
        QTest::newRow("notifications off") << false << false;
    }
    void quietAtArrival()
    {
        QFETCH(bool, inFront);
        QFETCH(bool, notificationsOn);
        startLive();
        // Both switches are set after the start, so the alerts must look at them for each event
        // and not just once.
        m_inFront = inFront;
        services().settings().setSystemNotifications(notificationsOn);
        standin::pushNotification(server(), 1, {{"title", "Payment received"}});
        standin::pushMessage(server(), harborPort, 3, "Build is green.");
        // A chat read elsewhere still takes its alert away.
        standin::pushRead(server(), harborPort);
        // Nothing can be awaited when no alert is expected. Once the later sentinel read has been
        // handled, the events before it have been handled too, and the empty list means something.
        QVERIFY(settle());
        QVERIFY(notifier().shows.isEmpty());
        // Harbor's cancel, 2 * 101 + 3 = 205, comes before the sentinel's, which shows that
        // removal works even while alerts are quiet.
        QCOMPARE(notifier().cancels.first(), 2 * harborPort + 3);
        // The quiet check comes before the request, so nothing is fetched for an alert that would
        // not be shown.
        QCOMPARE(server().requestCount("GET", "/notifications/"), size_t(0));
    }

    void quietAfterTheRequests()
    {
        // The program came to the front while the notification was being fetched.
        const Json n = standin::pushNotification(server(), 1, {{"title", "Payment received"}});
        // Holds the answer back for 300 ms, so the handler is still waiting for it when the flag
        // changes below.
        server().addFault({"GET", "/notifications/", 0, "", "application/json", {}, std::chrono::milliseconds(300)});
        // The task starts running at the call and passes the first quiet check with the window in
        // the background. The flag may be set only after this line, or the test would repeat
        // quietAtArrival and not reach the second check.
        auto handling = alerts()._onEvent(notificationEvent(idOf(n)));
        m_inFront = true;
        await(std::move(handling));
        QVERIFY(notifier().shows.isEmpty());
    }

    void comingToFrontRemovesAll()
    {
        startLive();
        QVERIFY(m_front);
        QCOMPARE(notifier().cancelAlls, 0);
        m_front();
        // The count is right as soon as the listener returns, because the call to cancelAll is
        // made before anything is waited for.
        QCOMPARE(notifier().cancelAlls, 1);
    }

    // In each row the event's notification is missing from the answer to the request for the ten
    // newest unread ones, so there is nothing to show.
    void notificationNotAmongTheNewestUnread_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("already read") << "read";
        QTest::newRow("ten newer unread ones") << "older";
        QTest::newRow("event without id") << "none";
        QTest::newRow("another user's") << "foreign";
    }
    void notificationNotAmongTheNewestUnread()
    {
        QFETCH(QString, which);
        std::optional<qint64> id;
        if (which == "read") {
            id = idOf(standin::pushNotification(server(), 1, {{"is_read", true}}));
        } else if (which == "older") {
            // The order matters: the target is pushed first, and the ten after it fill the whole
            // page of ten, which leaves it in eleventh place.
            id = idOf(standin::pushNotification(server(), 1));
            for (int i = 0; i < 10; ++i)
                standin::pushNotification(server(), 1);
        } else if (which == "foreign") {
            // The notification belongs to user 2, so a request made as user 1 does not return it.
            id = idOf(standin::pushNotification(server(), 2));
        }
        await(alerts()._onEvent(notificationEvent(id)));
        QVERIFY(notifier().shows.isEmpty());
    }

    // Messages of one port share one alert. Both get id 205, so the second replaces the first:
    // shows grows to two while current stays at one. Reading the chat then cancels that single id.
    void chatMessageReplacedAndRemoved()
    {
        startLive();
        standin::pushMessage(server(), harborPort, 3, "Tiles are batched now.");
        QTRY_COMPARE(notifier().shows.size(), 1);
        const qint64 id = 2 * harborPort + 3;
        QCOMPARE(notifier().shows.first().id, id);
        QCOMPARE(notifier().shows.first().title, QStringLiteral("Aiko Sato \u00B7 Harbor mobile app"));
        QCOMPARE(notifier().shows.first().payload, QStringLiteral("{\"route\":\"/messages?port=NQ4TZP\"}"));

        standin::pushMessage(server(), harborPort, 2, "Great, merging.");
        QTRY_COMPARE(notifier().shows.size(), 2);
        QCOMPARE(notifier().current.size(), size_t(1));
        QCOMPARE(notifier().current.at(id).body, QStringLiteral("Great, merging."));
        QCOMPARE(notifier().current.at(id).title, QStringLiteral("Tom Mercer \u00B7 Harbor mobile app"));

        standin::pushRead(server(), harborPort);
        QTRY_VERIFY(notifier().current.empty());
        QCOMPARE(notifier().cancels, QList<qint64>{id});
        // The team ports were fetched once: the second message found its port in the cache.
        QCOMPARE(server().requestCount("GET", "/ports/"), size_t(1));
    }

    // The title normally starts with the author's full name; an empty one must fall back to the
    // user name and not leave a blank before the dot.
    void authorNamedByUserNameWithoutFullName()
    {
        // jpark has no full name; he is in the team of port 103 with the signed-in user.
        const Json m = standin::pushMessage(server(), 103, 6, "Hero image exported.");
        await(alerts()._onEvent(messageEvent(idOf(m), 103)));
        QCOMPARE(notifier().shows.size(), 1);
        QCOMPARE(notifier().shows.first().title, QStringLiteral("jpark \u00B7 Orchard landing page"));
    }

    // The author and the extra fields together make a message that must raise no alert, though it
    // is in a team port and the window is in the background. The fields are laid over the normal
    // message, so a null user replaces the author.
    void excludedMessages_data()
    {
        QTest::addColumn<qint64>("author");
        QTest::addColumn<Json>("fields");
        QTest::newRow("own message") << qint64(1) << Json::object();
        // User 1 is the signed-in user, so it is the mention that silences this message; its
        // author, 3, would raise an alert otherwise.
        QTest::newRow("mentions me") << qint64(3)
                                     << Json{{"mentions", {{"users", {{{"id", 1}, {"username", "dilnoza"}}}},
                                                           {"tasks", Json::array()}, {"documents", Json::array()}}}};
        QTest::newRow("deleted") << qint64(3) << Json{{"deleted_at", "2025-03-04T09:15:00Z"}, {"content", ""}};
        QTest::newRow("event") << qint64(3) << Json{{"kind", "event"}};
        QTest::newRow("author gone") << qint64(3) << Json{{"user", nullptr}};
    }
    void excludedMessages()
    {
        QFETCH(qint64, author);
        QFETCH(Json, fields);
        const Json m = standin::pushMessage(server(), harborPort, author, "Standup at 10:30.", fields);
        await(alerts()._onEvent(messageEvent(idOf(m), harborPort)));
        QVERIFY(notifier().shows.isEmpty());
    }

    void messageOutsideTheTeamPorts()
    {
        // Omar is only in the Atlas team: the Harbor message is not his to see.
        m_alerts.reset();
        // The old fixture is destroyed in this assignment, once the new one is complete. The
        // alerts had to be reset before it because they refer to the old fixture's services.
        m_fx = std::make_unique<test::DesktopFixture>();
        m_fx->signIn(QStringLiteral("omar"));
        makeAlerts();
        test::DebugLogCapture log;
        const Json m = standin::pushMessage(server(), harborPort, 3, "Standup at 10:30.");
        await(alerts()._onEvent(messageEvent(idOf(m), harborPort)));
        QVERIFY(notifier().shows.isEmpty());
        // The skipped message leaves one line in the log, so an alert that fails to appear for
        // this reason can be traced.
        QCOMPARE(log.lines("DesktopAlerts: ").size(), 1);
        // A message of his own team's port still raises its alert.
        const Json mine = standin::pushMessage(server(), atlasPort, 2, "Feed is back.");
        await(alerts()._onEvent(messageEvent(idOf(mine), atlasPort)));
        QCOMPARE(notifier().shows.size(), 1);
    }

    // The first event fills the port cache before port 104 exists. The second event does not find
    // its port there, so the list is fetched once more and the alert still appears: two requests
    // in all.
    void portCacheRefetchedOnAMiss()
    {
        const Json first = standin::pushMessage(server(), harborPort, 3, "One.");
        await(alerts()._onEvent(messageEvent(idOf(first), harborPort)));
        // A port the user joined after the last fetch.
        server().withState([](standin::State &state) {
            // User 1 has to be in the team, since a message in a port outside the user's teams
            // raises no alert.
            state.ports.push_back({{"id", 104}, {"uid", "Z9Q2LM"}, {"name", "Kiosk firmware"}, {"status", "active"},
                                   {"owner", state.person(5)},
                                   {"team", {{{"user", state.person(5)}, {"role", "owner"}, {"title", ""}},
                                             {{"user", state.person(1)}, {"role", "member"}, {"title", ""}}}}});
        });
        const Json second = standin::pushMessage(server(), 104, 5, "Flashed the first batch.");
        await(alerts()._onEvent(messageEvent(idOf(second), 104)));
        QCOMPARE(notifier().shows.size(), 2);
        QCOMPARE(notifier().shows.last().id, 2 * 104 + 3);
        QCOMPARE(server().requestCount("GET", "/ports/"), size_t(2));
    }

    // Both rows carry an image. The word Photo stands in only when there is no text; otherwise the
    // text is shown, cut to 200 characters with an ellipsis.
    void photoAndLongBodies_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("body");
        QTest::newRow("image only") << QString() << QStringLiteral("Photo");
        QTest::newRow("250 characters") << QString(250, u'x') << QString(200, u'x') + QChar(0x2026);
    }
    void photoAndLongBodies()
    {
        QFETCH(QString, content);
        QFETCH(QString, body);
        const Json m = standin::pushMessage(server(), harborPort, 4, content.toStdString(),
                                            {{"image_url", "/media/chat/berth.png"}, {"image_width", 1200},
                                             {"image_height", 800}});
        await(alerts()._onEvent(messageEvent(idOf(m), harborPort)));
        QCOMPARE(notifier().shows.size(), 1);
        QCOMPARE(notifier().shows.first().body, body);
    }

    // A failed port request costs only the alert of that event. The error is logged and not thrown
    // out of _onEvent, and the failure must not be kept as an empty cache, or the second message
    // would find no port.
    void requestFailureIsLoggedAndTheNextEventWorks()
    {
        test::DebugLogCapture log;
        server().addFault({"GET", "/ports/", 500, "{\"detail\":\"down\"}"});
        const Json first = standin::pushMessage(server(), harborPort, 3, "One.");
        await(alerts()._onEvent(messageEvent(idOf(first), harborPort)));
        QVERIFY(notifier().shows.isEmpty());
        QCOMPARE(log.lines("DesktopAlerts: ").size(), 1);
        const Json second = standin::pushMessage(server(), harborPort, 3, "Two.");
        await(alerts()._onEvent(messageEvent(idOf(second), harborPort)));
        QCOMPARE(notifier().shows.size(), 1);
    }

    // The keeps-running notice obeys the notifications setting but not the rule about the window
    // being in front.
    void keepsRunning_data()
    {
        QTest::addColumn<bool>("notificationsOn");
        QTest::newRow("notifications on") << true;
        QTest::newRow("notifications off") << false;
    }
    void keepsRunning()
    {
        QFETCH(bool, notificationsOn);
        services().settings().setSystemNotifications(notificationsOn);
        m_inFront = true; // the quiet rule does not apply
        await(alerts().showKeepsRunning());
        if (!notificationsOn) {
            QVERIFY(notifier().shows.isEmpty());
            return;
        }
        QCOMPARE(notifier().shows.size(), 1);
        // The fixed id 1, which no notification or port can get, means that showing the notice
        // again replaces it and leaves the other alerts alone.
        QCOMPARE(notifier().shows.first().id, qint64(1));
        QCOMPARE(notifier().shows.first().title, QStringLiteral("Velmora is still running"));
        QCOMPARE(notifier().shows.first().body,
                 QStringLiteral("New messages will show up here. To close it completely, use the icon near the clock."));
        // With neither route nor note in the payload, a click opens the program without going to a
        // page or marking anything.
        QCOMPARE(notifier().shows.first().payload, QStringLiteral("{}"));
    }

    // The placeholder %1 becomes the id of a real unread notification. Payloads that cannot be
    // read still open the program, just without a route.
    void tap_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("marks");
        QTest::addColumn<OptRoute>("route");
        QTest::newRow("note and route") << "{\"route\":\"/ports/NQ4TZP?tab=hiring\",\"note\":%1}" << true
                                        << OptRoute("/ports/NQ4TZP?tab=hiring");
        QTest::newRow("note alone") << "{\"note\":%1}" << true << OptRoute();
        QTest::newRow("chat route") << "{\"route\":\"/messages?port=NQ4TZP\"}" << false << OptRoute("/messages?port=NQ4TZP");
        QTest::newRow("empty object") << "{}" << false << OptRoute();
        QTest::newRow("empty payload") << "" << false << OptRoute();
        QTest::newRow("not JSON") << "open sesame" << false << OptRoute();
        QTest::newRow("JSON list") << "[1,2]" << false << OptRoute();
        // Both keys are present but with the wrong types, a number for the route and a string for
        // the note. Each is treated as missing, so nothing is marked as read.
        QTest::newRow("values of other kinds") << "{\"route\":5,\"note\":\"%1\"}" << false << OptRoute();
    }
    void tap()
    {
        QFETCH(QString, payload);
        QFETCH(bool, marks);
        QFETCH(OptRoute, route);
        // One of the demo's unread notifications of the signed-in user.
        const qint64 unreadId = server().withState([](standin::State &state) {
            for (const Json &n : state.notifications)
                if (n["recipient"] == 1 && !n["is_read"].get<bool>())
                    return n["id"].get<qint64>();
            return qint64(0);
        });
        // Loads the counter from the server before the click, so that the later drop by one can be
        // measured. This call goes to the service directly and does not add to m_refreshes.
        await(services().refreshUnreadNotifications());
        const qint64 unreadBefore = services().unreadNotifications.value();
        QCOMPARE(unreadBefore, qint64(10));

        // The id is filled in only where there is a placeholder, because QString::arg prints a
        // warning when it finds none.
        alerts()._onTap(payload.contains("%1") ? payload.arg(unreadId) : payload);
        // Checked without waiting: the program opens at once and does not hold the user up until
        // the read request is answered.
        QCOMPARE(m_opened, QList<OptRoute>{route});
        if (marks) {
            // The counter falls from 10 to 9 only after the read mark has been sent and the
            // refresh that follows it has been answered, so this check has to wait.
            QTRY_COMPARE(services().unreadNotifications.value(), unreadBefore - 1);
            QCOMPARE(server().requestCount("POST", QStringLiteral("/notifications/%1/read/").arg(unreadId).toStdString()),
                     size_t(1));
            QCOMPARE(m_refreshes, 1);
        } else {
            QCOMPARE(server().requestCount("POST", QStringLiteral("/notifications/%1/read/").arg(unreadId).toStdString()),
                     size_t(0));
            QCOMPARE(m_refreshes, 0);
        }
    }

    // Notification 999999 does not exist, so marking it as read fails. The route has already been
    // opened by then, the error ends in one log line, and the counter is not refreshed because
    // nothing changed.
    void failedReadMarkIsLoggedAndStillOpens()
    {
        test::DebugLogCapture log;
        alerts()._onTap(QStringLiteral("{\"route\":\"/tasks\",\"note\":999999}"));
        QCOMPARE(m_opened, QList<OptRoute>{OptRoute("/tasks")});
        QTRY_COMPARE(log.lines("DesktopAlerts: ").size(), 1);
        QCOMPARE(m_refreshes, 0);
    }
};

// The fixture creates a real window, so an application object must exist before the tests run;
// this macro provides it.
QTEST_MAIN(TestDesktopAlerts)
#include "test_desktop_alerts.moc"
