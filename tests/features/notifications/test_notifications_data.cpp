// Notification records, the client's requests against the stand-in, and the mapping
// of notification addresses to app routes.
#include "features/notifications/data/app_notification.h"
#include "features/notifications/data/notification_routes.h"
#include "features/notifications/data/notifications_api.h"
#include "standin/inbox_demo.h"
#include "standin/standin_server.h"
#include "support/api_support.h"

#include <QtTest>

using namespace velmora;
using test::await;
using test::str;

using OptText = std::optional<QString>;
// Data table cells are kept as QVariant, so the optional has to be a declared metatype before
// addColumn and QFETCH can carry it. An empty value means that the address leads to no route.
Q_DECLARE_METATYPE(OptText)

class TestNotificationsData : public QObject {
    Q_OBJECT

    std::unique_ptr<standin::StandinServer> m_server;
    std::unique_ptr<ApiClient> m_client;
    // The client holds the address of this object. Members are destroyed in reverse order, so
    // cleanup() has to drop the client first.
    test::FakeAuth m_auth;

    // Gives the last page request's query as "key=value" strings in the order logged, so callers
    // check the order of the parameters too. value() throws when no such request was made.
    QStringList lastQuery()
    {
        QStringList items;
        const Json entry = m_server->lastRequest("GET", "/notifications/").value();
        for (const auto &pair : entry["query"])
            items << str(pair[0]) + "=" + str(pair[1]);
        return items;
    }

private slots:
    // Runs before each test function and each data row, so no read marks or faults carry over. The
    // server is started before its origin goes into the client, and the token is for user 1.
    void init()
    {
        m_server = std::make_unique<standin::StandinServer>();
        m_server->start();
        m_client = std::make_unique<ApiClient>([] { return QStringLiteral("en"); }, QString::fromStdString(m_server->origin()));
        m_client->auth = &m_auth;
        m_auth.access = QString::fromStdString(m_server->signIn(1).access);
    }
    void cleanup()
    {
        // The client goes first, so it never outlives the server it was built to talk to.
        m_client.reset();
        m_server.reset();
    }

    void routes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<OptText>("route");
        QTest::newRow("full address with a query") << "https://velmora.example/ports/k3x9?task=12" << OptText("/ports/k3x9?task=12");
        QTest::newRow("third segment is the tab") << "/ports/k3x9/hiring" << OptText("/ports/k3x9?tab=hiring");
        QTest::newRow("tab added last, later segments ignored") << "/ports/k3x9/tasks/extra?task=12"
                                                                << OptText("/ports/k3x9?task=12&tab=tasks");
        // An existing tab keeps its position and only its value changes; in the row above there
        // was none, so it went to the end.
        QTest::newRow("tab of the address replaced in its place") << "/ports/k3x9/members?tab=x&task=4"
                                                                  << OptText("/ports/k3x9?tab=members&task=4");
        QTest::newRow("last value of a key, first place") << "/ports/k3x9?task=1&b=2&task=3"
                                                          << OptText("/ports/k3x9?task=3&b=2");
        QTest::newRow("bare port") << "/ports/k3x9/" << OptText("/ports/k3x9");
        QTest::newRow("ports list") << "/ports" << OptText("/ports");
        QTest::newRow("doubled slashes") << "/ports//k3x9//hiring/" << OptText("/ports/k3x9?tab=hiring");
        // %3F decodes to "?" within the segment. It has to be encoded again when the route is
        // built, or "tab=x" would turn into a real parameter.
        QTest::newRow("a decoded ? cannot become a query") << "/ports/k3x9%3Ftab=x" << OptText("/ports/k3x9%3Ftab%3Dx");
        QTest::newRow("query values encoded") << "/ports/k3x9?note=a%20b%26c" << OptText("/ports/k3x9?note=a%20b%26c");
        QTest::newRow("chat") << "/messages?port=k3x9" << OptText("/messages?port=k3x9");
        QTest::newRow("chat without port") << "/messages" << OptText("/messages");
        QTest::newRow("chat with an empty port") << "/messages?port=" << OptText("/messages");
        QTest::newRow("settings page") << "/settings/security/devices" << OptText("/settings/security");
        QTest::newRow("profile") << "https://velmora.example/settings/profile" << OptText("/settings/profile");
        // An unknown page below /settings falls back to /settings, while an unknown first segment,
        // as in "/help", gives no route at all.
        QTest::newRow("unknown settings page") << "/settings/billing" << OptText("/settings");
        QTest::newRow("dashboard") << "/dashboard" << OptText("/tasks");
        QTest::newRow("tasks") << "/tasks/44/edit" << OptText("/tasks");
        QTest::newRow("notifications") << " /notifications " << OptText("/notifications");
        QTest::newRow("a space in the query is taken") << "/ports/k3x9?note=a b" << OptText("/ports/k3x9?note=a%20b");
        QTest::newRow("case matters") << "/Tasks" << OptText();
        QTest::newRow("unknown") << "/help" << OptText();
        QTest::newRow("root") << "/" << OptText();
        QTest::newRow("empty") << "" << OptText();
        // The bracket of the IPv6 host is never closed, so QUrl rejects the address and no route
        // comes out.
        QTest::newRow("does not parse") << "http://[::1" << OptText();
    }
    void routes()
    {
        QFETCH(QString, url);
        QFETCH(OptText, route);
        // Compares the optionals themselves, so a missing route and a route that is an empty
        // string would count as different.
        QCOMPARE(routeForNotificationUrl(url), route);
    }

    void chatAndTabRoutes()
    {
        QCOMPARE(chatRoute("k3x9"), QStringLiteral("/messages?port=k3x9"));
        // The "&" must become %26, otherwise "c" would start a second parameter.
        QCOMPARE(chatRoute("a b&c"), QStringLiteral("/messages?port=a%20b%26c"));
        QVERIFY(isShellTabRoute("/messages?port=k3x9"));
        for (const char *tab : {"/ports", "/tasks", "/messages", "/notifications"})
            QVERIFY2(isShellTabRoute(tab), tab);
        // The query does not matter for a tab, but a further path segment does:
        // "/messages?port=k3x9" is a tab, "/messages/x" is not.
        for (const char *other : {"/ports/k3x9", "/board", "/settings", "/messages/x", ""})
            QVERIFY2(!isShellTabRoute(other), other);
    }

    void notificationRecord()
    {
        // Awkward values on purpose: the id 7.9 is cut to 7, and the empty full_name makes the
        // actor take the username.
        const Json full = {{"id", 7.9}, {"kind", "offer"}, {"title", "T"}, {"body", "B"}, {"url", "/ports/a"},
                           {"actor", {{"full_name", ""}, {"username", "tmercer"}, {"photo", "/p.jpg"}}},
                           {"is_read", true}, {"created_at", "2025-03-04T09:15:00Z"}};
        const AppNotification n = AppNotification::fromJson(full);
        QCOMPARE(n.id, qint64(7));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(n.actor, (NotificationActor{"tmercer", QStringLiteral("/p.jpg")}));
        QVERIFY(n.isRead);
        QCOMPARE(n.createdAt, QDateTime(QDate(2025, 3, 4), QTime(9, 15), Qt::UTC));
        QCOMPARE(n.withRead(), n);

        // Taken before parsing, because a created_at that is missing or unreadable becomes the
        // current time.
        const QDateTime before = QDateTime::currentDateTime();
        // The first record has a null actor and no date, the second no actor and a date that
        // cannot be parsed. Both must give the same defaults.
        for (const Json &bare : {Json{{"id", 1}, {"actor", nullptr}}, Json{{"id", 1}, {"created_at", "soon"}}}) {
            const AppNotification d = AppNotification::fromJson(bare);
            QVERIFY(!d.actor);
            QVERIFY(!d.isRead);
            QVERIFY(d.createdAt >= before.addSecs(-1));
            QCOMPARE(d.withRead().isRead, true);
            QCOMPARE(d.withRead().title, d.title);
        }
        // A string is not converted to a number, even when it holds only digits.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, AppNotification::fromJson({{"id", "7"}}));
    }

    void pageQuery_data()
    {
        QTest::addColumn<bool>("unreadOnly");
        QTest::addColumn<qint64>("before"); // 0: none
        QTest::addColumn<QStringList>("query");
        QTest::newRow("plain") << false << qint64(0) << QStringList{"page_size=30"};
        QTest::newRow("unread after 81") << true << qint64(81)
                                         << QStringList{"page_size=30", "unread=true", "before=81"};
    }
    void pageQuery()
    {
        QFETCH(bool, unreadOnly);
        QFETCH(qint64, before);
        QFETCH(QStringList, query);
        NotificationsApi api(*m_client);
        // The table's 0 becomes nullopt here, and then no "before" is sent; "unread" is likewise
        // absent when the flag is false.
        await(api.page(30, unreadOnly, before ? std::optional(before) : std::nullopt));
        QCOMPARE(lastQuery(), query);
    }

    void markAllReadTouchesOnlyTheUser()
    {
        NotificationsApi api(*m_client);
        // Counts unread records of everyone but user 1, straight from the server's state. It is
        // run before and after the call and must give the same number.
        const auto othersUnread = [&] {
            return m_server->withState([](standin::State &state) {
                return std::count_if(state.notifications.begin(), state.notifications.end(), [](const auto &n) {
                    return n["recipient"] != 1 && !n["is_read"].template get<bool>();
                });
            });
        };
        const auto before = othersUnread();
        // With nothing unread for others, the last comparison would hold whatever the call did.
        QVERIFY(before > 0);
        await(api.markAllRead());
        const auto sent = m_server->lastRequest("POST", "/notifications/read-all/");
        QVERIFY(sent);
        QCOMPARE(str((*sent)["body"]), QString());
        QCOMPARE(int((*sent)["status"]), 204);
        QCOMPARE(await(api.unreadCount()), qint64(0));
        QVERIFY(await(api.page(30, true)).items.empty());
        QCOMPARE(othersUnread(), before);
    }

    void pageReadMarkAndCount()
    {
        NotificationsApi api(*m_client);
        const auto all = await(api.page(30, false));
        QCOMPARE(all.items.size(), size_t(30)); // 31 of user 1 in the demo, newest first
        QVERIFY(all.items.front().createdAt >= all.items.back().createdAt);
        QVERIFY(all.hasMore);
        // Exactly the 10 unread ones of the demo, so the page is full and still agrees with the
        // count below.
        const auto unread = await(api.page(10, true));
        QCOMPARE(unread.items.size(), size_t(10));
        QCOMPARE(await(api.unreadCount()), qint64(10));

        await(api.markRead(unread.items.front().id));
        QVERIFY(m_server->lastRequest("POST", QStringLiteral("/notifications/%1/read/").arg(unread.items.front().id).toStdString()));
        QCOMPARE(await(api.page(10, true)).items.size(), size_t(9));
        QCOMPARE(await(api.unreadCount()), qint64(9));

        // The cursor is exclusive: asking for those before items[1] starts at items[2]. Of 31, 29
        // are left, so a page of 2 has more behind it.
        const auto after = await(api.page(2, false, all.items[1].id));
        QCOMPARE(after.items.size(), size_t(2));
        QCOMPARE(after.items.front().id, all.items[2].id);
        QVERIFY(after.hasMore);
    }

    void failuresAreApiExceptions()
    {
        NotificationsApi api(*m_client);
        const auto missing = test::failureOf(api.markRead(999999));
        QVERIFY(missing);
        QCOMPARE(missing->statusCode(), 404);
        // The message checked below is taken from "detail" in the body, not from the status text.
        m_server->addFault({"GET", "/notifications/", 503, "{\"detail\":\"Maintenance\"}"});
        const auto down = test::failureOf(api.page(10, true));
        QVERIFY(down);
        QCOMPARE(down->message(), QStringLiteral("Maintenance"));
    }
};

// Nothing here draws, so a QCoreApplication is enough to run the event loop that the requests
// need.
QTEST_GUILESS_MAIN(TestNotificationsData)
#include "test_notifications_data.moc"
