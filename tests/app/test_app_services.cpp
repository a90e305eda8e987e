/*
 * Runs the service container against a local StandinServer, preferences in an ini file and a clock
 * moved by hand, and checks how sign-in, live events, writes, counters, language and full screen
 * act on one another. init() builds a new container for each test and data row, and cleanup()
 * takes it down again. Timers that the container starts through startTimer fire only when a test
 * advances the clock, while network answers and queued deliveries need the real event loop. That
 * is why await, processEvents and the QTRY checks stand beside m_timers.advance().
 */
#include "app/app_services.h"
#include "features/auth/auth_test_support.h"
#include "features/auth/memory_credential_store.h"
#include "preferences_plugin.h"
#include "window_manager_plugin.h"
#include "standin/standin_server.h"
#include "support/coro.h"
#include "support/manual_clock.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using test::await;

namespace {

// With the defaults the event names no port; for the type "port" that is published as an empty
// PortId.
LiveEvent liveEvent(const QString &type, std::optional<qint64> port = std::nullopt, bool resumed = false)
{
    LiveEvent e;
    e.type = type;
    e.port = port;
    e.resumed = resumed;
    return e;
}

} // namespace

class TestAppServices : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<standin::StandinServer> m_server;
    std::shared_ptr<plugins::PreferencesPlugin> m_platform;
    // init() replaces the store only after cleanup() has dropped the container that was built on
    // it.
    std::unique_ptr<PrefsKeyValueStore> m_store;
    std::shared_ptr<test::MemoryCredentialStore> m_credentials;
    test::ManualClock m_timers;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<QMainWindow> m_window;

    // Usable only between init() and cleanup(); outside them the pointer is null.
    AppServices &services() { return *m_services; }

private slots:
    void init()
    {
        // The server comes first, because both origins of the platform are read from it below.
        m_server = std::make_unique<standin::StandinServer>();
        m_server->start();
        // The directory is shared by the whole run, so the file of the previous test has to go
        // before the plugin opens the same path; otherwise its locale or full-screen setting would
        // carry over.
        QFile::remove(m_dir.filePath("p.ini"));
        m_platform = std::make_shared<plugins::PreferencesPlugin>(m_dir.filePath("p.ini"));
        m_store = await(PrefsKeyValueStore::create(m_platform));
        m_credentials = std::make_shared<test::MemoryCredentialStore>();
        // Drops timers the last test left pending. This has to happen before starter() is taken
        // from the clock below.
        m_timers = test::ManualClock();
        m_window = std::make_unique<QMainWindow>();
        AppServices::Platform platform;
        platform.window = std::make_shared<plugins::WindowManagerPlugin>(m_window.get(), [] {});
        platform.credentials = m_credentials;
        platform.version = [] { return QStringLiteral("1.0.0"); };
        platform.apiOrigin = QString::fromStdString(m_server->origin());
        platform.webOrigin = QUrl(QString::fromStdString(m_server->origin()));
        // Makes English the starting locale, whatever the machine that runs the tests is set to.
        platform.systemLanguages = {"en"};
        platform.startTimer = m_timers.starter();
        m_services = AppServices::create(*m_store, std::move(platform));
        // The credential store is new and empty, so this ends signed out; tests that need a
        // session sign in themselves.
        await(services().auth().restore());
    }
    void cleanup()
    {
        // The container goes first, as it works with the window and the server that are released
        // after it.
        m_services.reset();
        m_window.reset();
        m_server.reset();
    }

    void originsDecideWhatTheOpenerTakes()
    {
        const QUrl standinPage = QUrl(QString::fromStdString(m_server->origin()) + "/download");
        QCOMPARE(services().webOrigin(), QUrl(QString::fromStdString(m_server->origin())));
        QVERIFY(services().loopbackOrigins());
        QVERIFY(services().opener().allows(standinPage));

        // A build against the real service never opens plain http, not even on loopback.
        AppServices::Platform platform;
        // Window and version are left out, since this second container is only asked about its
        // origins. It shares the store with the first.
        platform.credentials = m_credentials;
        platform.apiOrigin = QStringLiteral("https://api.velmora.app");
        platform.webOrigin = QUrl(QStringLiteral("https://velmora.app"));
        platform.systemLanguages = {"en"};
        platform.startTimer = m_timers.starter();
        auto service = AppServices::create(*m_store, std::move(platform));
        QVERIFY(!service->loopbackOrigins());
        // The same page that the first container accepted is refused once both origins are https.
        QVERIFY(!service->opener().allows(standinPage));
        QVERIFY(service->opener().allows(QUrl(QStringLiteral("https://velmora.app/download"))));
    }

    void portDebounce_data()
    {
        QTest::addColumn<QList<qint64>>("events"); // -1: a port event without an id, -2: a resumed "ready", -3: a first "ready"
        QTest::addColumn<QList<qint64>>("published");
        // Repeats within a burst are dropped, and the ids come out in the order they first
        // appeared.
        QTest::newRow("3, 5, 3 publish 3 then 5") << QList<qint64>{3, 5, 3} << QList<qint64>{3, 5};
        // A change without an id concerns every port, so it swallows the single ids gathered in
        // the same burst.
        QTest::newRow("a port and no id publish only none") << QList<qint64>{3, -1} << QList<qint64>{-1};
        QTest::newRow("first ready publishes nothing") << QList<qint64>{-3} << QList<qint64>{};
        // After a resumed connection changes may have been missed, so it counts as a change
        // without an id; a first "ready" has nothing to catch up on.
        QTest::newRow("resumed ready publishes none") << QList<qint64>{-2} << QList<qint64>{-1};
    }
    void portDebounce()
    {
        QFETCH(QList<qint64>, events);
        QFETCH(QList<qint64>, published);
        QList<qint64> seen;
        // An empty PortId is recorded as -1, to match the table.
        auto sub = services().listenPortChanges([&](PortId id) { seen << id.value_or(-1); });
        for (qint64 e : events) {
            if (e == -2 || e == -3)
                services().onLive(liveEvent("ready", std::nullopt, e == -2));
            else
                services().onLive(liveEvent("port", e == -1 ? std::nullopt : std::optional<qint64>(e)));
            services().onLive(liveEvent("message", 99)); // other types are not the container's
        }
        // One timer runs at a time, restarted by each event of the burst.
        QVERIFY(m_timers.pending() <= 1);
        // The row with only a first "ready" starts no timer, hence the condition. The others wait
        // the full 400 ms counted from the last event.
        if (m_timers.pending())
            QCOMPARE(m_timers.nextDelay(), std::chrono::milliseconds(400));
        QVERIFY(seen.isEmpty());
        m_timers.advance(std::chrono::seconds(1));
        // Delivered on a later turn of the event loop, not from inside the timer.
        QVERIFY(seen.isEmpty());
        QTRY_COMPARE(seen, published);
        // One more turn of the event loop, to catch a surplus delivery. It matters most for the
        // empty row, where the wait above succeeds at once.
        QCoreApplication::processEvents();
        QCOMPARE(seen, published);
    }

    // The port is given as a function, so a listener can follow whichever port is current. A
    // listener hears of its own port and of changes without an id; one whose port is empty hears
    // only the latter.
    void portChangesOfFilters()
    {
        QList<qint64> seven, nothing;
        auto a = services().listenPortChangesOf([] { return PortId(7); }, [&](PortId id) { seven << id.value_or(-1); });
        auto b = services().listenPortChangesOf([] { return PortId(); }, [&](PortId id) { nothing << id.value_or(-1); });
        for (PortId id : {PortId(7), PortId(8)}) {
            services().onLive(liveEvent("port", id));
            // Each event gets a burst of its own. In a single burst the event without an id would
            // swallow the 7, and the filter wouldn't be tested.
            m_timers.advance(std::chrono::seconds(1));
            QCoreApplication::processEvents();
        }
        services().onLive(liveEvent("port"));
        m_timers.advance(std::chrono::seconds(1));
        QTRY_COMPARE(seven, (QList<qint64>{7, -1}));
        QCOMPARE(nothing, (QList<qint64>{-1}));
    }

    // A listener that changes ports while it hears of a change gets that change in a burst of its own.
    void listenerThatChangesPortsAgain()
    {
        QList<qint64> seen;
        auto sub = services().listenPortChanges([&](PortId id) {
            seen << id.value_or(-1);
            // Raises an event from inside a delivery. The check for 3 keeps the listener from
            // setting itself off again when the 4 arrives.
            if (id == 3)
                services().onLive(liveEvent("port", 4));
        });
        services().onLive(liveEvent("port", 3));
        m_timers.advance(std::chrono::seconds(1));
        QTRY_COMPARE(seen, (QList<qint64>{3}));
        // The 4 waits on a new timer and doesn't join the delivery in progress, so it stays unseen
        // until the clock moves again.
        QCOMPARE(m_timers.pending(), 1);
        m_timers.advance(std::chrono::seconds(1));
        QTRY_COMPARE(seen, (QList<qint64>{3, 4}));
        QCOMPARE(m_timers.pending(), 0);
    }

    // A write below "/ports/" raises the data version by one, except for chat messages, which lie
    // below it too. The match is case-sensitive and needs the slash after "ports".
    void writeReport_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("bump");
        QTest::newRow("task") << "/ports/tasks/12/" << 1;
        QTest::newRow("port") << "/ports/5/" << 1;
        QTest::newRow("chat") << "/ports/messages/" << 0;
        QTest::newRow("account") << "/auth/me/" << 0;
        QTest::newRow("notifications") << "/notifications/read-all/" << 0;
        QTest::newRow("case matters") << "/Ports/tasks/" << 0;
        QTest::newRow("ports alone") << "/ports" << 0;
    }
    void writeReport()
    {
        QFETCH(QString, path);
        // Only the difference is compared, so the test doesn't depend on the value the version
        // starts from.
        const qint64 before = services().dataVersion.value();
        services().onWrite(path);
        QTEST(int(services().dataVersion.value() - before), "bump");
    }

    void writesThroughTheClientReport()
    {
        await(test::signInAs(services().auth(), "dilnoza"));
        // Read after signing in, so requests made by the sign-in itself don't count.
        const qint64 before = services().dataVersion.value();
        await(services().api().get("/ports/tasks/"));
        QCOMPARE(services().dataVersion.value(), before);
        // The path is one that would raise the version, but the server answers 500, and a write
        // that failed must not be reported.
        m_server->addFault({"POST", "/ports/tasks/", 500, "{}"});
        QVERIFY(test::failureOf(services().api().post("/ports/tasks/", Json{{"title", "x"}})));
        QCOMPARE(services().dataVersion.value(), before);
    }

    void unreadMessagesSum()
    {
        QCOMPARE(services().setUnreadMessages({}), qint64(0));
        // The map goes from port to unread count: 2 + 3 = 5. The sum is both returned and
        // published in unreadMessages.
        QCOMPARE(services().setUnreadMessages({{4, 2}, {9, 3}}), qint64(5));
        QCOMPARE(services().unreadMessages.value(), qint64(5));
    }

    void liveRunsExactlyWhileSignedIn()
    {
        // Following alone opens nothing while signed out; signing in later starts the stream
        // without another call.
        services().followLiveUpdates();
        QVERIFY(!services().live().running());
        await(test::signInAs(services().auth(), "dilnoza"));
        QVERIFY(services().live().running());
        // The client knows its state at once, but the server notices an opened or closed stream a
        // little later, so its count is polled.
        QTRY_COMPARE(m_server->openEventStreams(), size_t(1));
        await(services().auth().logout());
        QVERIFY(!services().live().running());
        QTRY_COMPARE(m_server->openEventStreams(), size_t(0));
    }

    // The start opens the stream once; a show after a hide opens it again.
    void liveReconnectsOnlyWhenShownAgain()
    {
        await(test::signInAs(services().auth(), "dilnoza"));
        services().followLiveUpdates();
        // The stream has to be up before the drops are counted, or a later disconnect couldn't be
        // told from the first connect.
        QTRY_VERIFY(services().live().connected().value());
        int drops = 0;
        // The listener runs on connects as well, but adds 1 only when the value has become false.
        auto sub = services().live().connected().listen([&] { drops += !services().live().connected().value(); });

        await(services().initWindow(false));
        QVERIFY(m_window->isVisible());
        QCOMPARE(drops, 0);

        await(services().windowMode().hide());
        await(services().windowMode().show(std::nullopt));
        // Hiding and showing together cost exactly one disconnect.
        QCOMPARE(drops, 1);
        QTRY_VERIFY(services().live().connected().value());
    }

    void signOutZeroesCountersAtOnce()
    {
        await(test::signInAs(services().auth(), "dilnoza"));
        services().unreadNotifications.set(3);
        services().setUnreadMessages({{1, 4}});
        TimerEntry entry;
        // The entry must carry the id of the signed-in user, as myRunningTimer() picks out that
        // user's own.
        entry.user.id = services().auth().account()->id();
        services().runningTimers.set(std::make_shared<const std::vector<TimerEntry>>(std::vector<TimerEntry>{entry}));
        QVERIFY(services().myRunningTimer());

        std::optional<std::pair<qint64, qint64>> seenInListener;
        auto sub = services().auth().addListener([&] {
            seenInListener = {services().unreadNotifications.value(), services().unreadMessages.value()};
        });
        await(services().auth().logout());
        QCOMPARE(services().unreadNotifications.value(), qint64(0));
        QCOMPARE(services().unreadMessages.value(), qint64(0));
        // Signing out leaves the list itself alone. myRunningTimer() is empty nevertheless,
        // because there is no longer a user to match.
        QCOMPARE(services().runningTimers.value()->size(), size_t(1));
        QVERIFY(!services().myRunningTimer());
        // Clears the record of the logout, so the count below covers the refresh alone: signed
        // out, it empties the list without asking the server.
        m_server->clearRequests();
        await(services().refreshRunningTimers());
        QVERIFY(services().runningTimers.value()->empty());
        QCOMPARE(m_server->requests().size(), size_t(0));
    }

    void languagePickedWhileSignedOutGoesToTheAccount()
    {
        services().settings().setLocale("de");
        QVERIFY(services().settings().localeChosen());
        // The pending choice beats the language of the account: it is written to the account at
        // sign-in, and only then is the flag cleared.
        await(test::signInAs(services().auth(), "omar")); // an Arabic account
        QCOMPARE(services().auth().account()->language(), QString("de"));
        QVERIFY(!services().settings().localeChosen());
        QCOMPARE(services().settings().locale(), QString("de"));
    }

    // With no choice pending the direction is reversed: the locale follows the account, and doing
    // so doesn't count as a choice.
    void accountLanguageWinsWithoutAChoice()
    {
        await(test::signInAs(services().auth(), "lena_w")); // a German account
        QCOMPARE(services().settings().locale(), QString("de"));
        QVERIFY(!services().settings().localeChosen());
    }

    void failedLanguageWriteKeepsTheChoice()
    {
        services().settings().setLocale("fr");
        // Only the PATCH that carries the language fails, so the sign-in still succeeds. The flag
        // stays set, which marks the choice as not yet delivered, and the account keeps Arabic.
        m_server->addFault({"PATCH", "/auth/me/", 500, "{}", "application/json", {}, {}, {}, false, 0});
        await(test::signInAs(services().auth(), "omar"));
        QVERIFY(services().settings().localeChosen());
        QCOMPARE(services().auth().account()->language(), QString("ar"));
    }

    void languagePickedWhileSignedInIsSentAtOnce()
    {
        await(test::signInAs(services().auth(), "dilnoza"));
        services().settings().setLocale("ja");
        // The request runs in the background, so the flag is polled. By the time it clears, the
        // account must already hold the new language.
        QTRY_VERIFY(!services().settings().localeChosen());
        QCOMPARE(services().auth().account()->language(), QString("ja"));
    }

    void fullScreenFollowsBothWays()
    {
        await(services().initWindow(false));
        QVERIFY(!services().windowMode().fullscreen());
        // First direction: the setting moves the window, which happens through the event loop.
        services().settings().setFullscreen(true);
        QTRY_VERIFY(m_window->isFullScreen());
        QVERIFY(services().windowMode().fullscreen());
        // The system leaves full screen: the setting follows and is saved once.
        int notified = 0;
        auto sub = services().settings().addListener([&] { ++notified; });
        m_window->showNormal();
        QTRY_VERIFY(!services().settings().fullscreen());
        // One notification means that the change coming from the window isn't sent round again by
        // the setting.
        QCOMPARE(notified, 1);
        // Reads the raw stored text to prove that the value was saved and not just changed in
        // memory.
        QVERIFY(m_store->readString(AppSettings::storeKey)->contains("\"fullscreen\":false"));
    }
};

// The tests use a real QMainWindow, so the generated main has to provide a QApplication.
QTEST_MAIN(TestAppServices)
#include "test_app_services.moc"
