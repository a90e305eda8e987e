// Desktop integration over a real (offscreen) window and the stand-in: close to the tray
// or quit, the tray's menu and icon, the hidden-start fallback, quitting within its limit,
// and where a clicked notification leads.
#include "app/desktop_integration.h"

#include "core/platform/debug_log_capture.h"
#include "features/notifications/desktop_test_support.h"
#include "l10n/app_localizations.h"
#include "standin/inbox_demo.h"
#include "support/fake_navigator.h"

#include <QtTest>

using namespace velmora;
using namespace std::chrono_literals;
using test::await;
using test::FakeNotifier;
using test::FakeTray;

using OptRoute = std::optional<QString>;
// Test-table columns and QFETCH carry their values through Qt's meta-type system, so the optional
// route has to be known there before open_data() can use it as a column.
Q_DECLARE_METATYPE(OptRoute)

class TestDesktopIntegration : public QObject {
    Q_OBJECT

    std::unique_ptr<test::DesktopFixture> m_fx;
    // Borrowed pointers: make() moves both fakes into the integration, so they hold good until
    // m_desktop is reset and are set again by the next make().
    FakeTray *m_tray = nullptr;
    FakeNotifier *m_notifier = nullptr;
    std::unique_ptr<DesktopIntegration> m_desktop;
    test::FakeNavigator m_router;
    // Read through options.inFront at the moment of the call, not copied when the options are
    // built.
    bool m_inFront = false;
    // The listener the integration registered through options.listenFront. Calling it plays the
    // application coming to the front; it is empty before start() and again once the subscription
    // is undone.
    std::function<void()> m_front;

    AppServices &services() { return *m_fx->services; }
    QMainWindow &window() { return *m_fx->window; }
    DesktopIntegration &desktop() { return *m_desktop; }

    // A fresh program: shown or started hidden, with a tray host or without one.
    void make(bool hidden = false, bool trayComesUp = true, bool signIn = true)
    {
        // The integration refers to the services inside m_fx, so it has to go before the next line
        // replaces the fixture. In the other order its teardown would reach services already
        // destroyed.
        m_desktop.reset();
        m_fx = std::make_unique<test::DesktopFixture>(hidden);
        // Signing in comes before the integration is built, so the integration meets a session
        // that already exists.
        if (signIn)
            m_fx->signIn();
        auto tray = std::make_unique<FakeTray>();
        tray->comesUp = trayComesUp;
        auto notifier = std::make_unique<FakeNotifier>();
        // Taken before the unique_ptrs are moved into the constructor; afterwards the locals are
        // null.
        m_tray = tray.get();
        m_notifier = notifier.get();
        DesktopIntegration::Options options;
        // Timers run on the fixture's own clock. The tests step through limits of many seconds
        // with clock.advance() and can stop one millisecond short of them.
        options.startTimer = m_fx->clock.starter();
        options.inFront = [this] { return m_inFront; };
        options.listenFront = [this](std::function<void()> listener) {
            m_front = std::move(listener);
            // The undo step empties m_front, so a test cannot call a listener whose integration
            // has dropped its subscription.
            return Subscription([this] { m_front = nullptr; });
        };
        m_desktop = std::make_unique<DesktopIntegration>(services(), std::move(tray), std::move(notifier), options);
        // Assigned in place, which drops routes recorded under an earlier make() while m_router
        // stays the same object that start() passes by reference.
        m_router = test::FakeNavigator();
    }
    void start(bool hidden = false) { await(desktop().start(m_router, hidden)); }
    // The user closes the window with its own close button.
    void closeWindow() { window().close(); }

private slots:
    // QtTest runs this before each test function and each data row. A test that needs other
    // conditions calls make() again, which throws this first program away.
    void init()
    {
        m_inFront = false;
        make();
    }
    void cleanup()
    {
        // The same order as in make(): the integration first, then the services it refers to.
        m_desktop.reset();
        m_fx.reset();
    }

    // The first close hides the window and shows a hint once; the stored key is what keeps the
    // second close silent.
    void closeHidesToTrayAndTellsOnce()
    {
        start();
        QVERIFY(m_tray->active().value());
        QVERIFY(window().isVisible());
        closeWindow();
        // close() returns before the handling has to be finished, so the effects are polled for
        // instead of read at once.
        QTRY_VERIFY(!window().isVisible());
        QTRY_COMPARE(m_notifier->shows.size(), 1);
        QCOMPARE(services().store().readString(DesktopIntegration::trayHintKey), QStringLiteral("shown"));
        // The hint's id is odd, while the alert id worked out in tapMarksReadAndOpensItsRoute (2n
        // + 2) is even, so the two cannot replace each other.
        QCOMPARE(m_notifier->shows.first().id, qint64(1));
        QCOMPARE(m_notifier->shows.first().title, QStringLiteral("Velmora is still running"));
        QCOMPARE(m_fx->windowDestroyed, 0);

        // The icon brings it back; the next close hides it without a word.
        m_tray->open(std::nullopt);
        QTRY_VERIFY(window().isVisible());
        // Awaiting the handler itself, not the window's close, makes the next checks meaningful: a
        // second hint that was merely late would otherwise go unnoticed.
        await(desktop()._onClose());
        QVERIFY(!window().isVisible());
        QCOMPARE(m_notifier->shows.size(), 1);
        QCOMPARE(m_fx->windowDestroyed, 0);
    }

    // The hint counts as given even if the setting suppressed it. Turning notifications on later
    // does not bring it up at the next close.
    void firstHideWhileNotificationsAreOff()
    {
        start();
        services().settings().setSystemNotifications(false);
        await(desktop()._onClose());
        QVERIFY(!window().isVisible());
        QCOMPARE(services().store().readString(DesktopIntegration::trayHintKey), QStringLiteral("shown"));
        services().settings().setSystemNotifications(true);
        await(desktop()._onClose());
        QVERIFY(m_notifier->shows.isEmpty());
    }

    void closeQuits_data()
    {
        QTest::addColumn<bool>("keepInTray");
        QTest::addColumn<bool>("trayComesUp");
        QTest::newRow("keep in tray off") << false << true;
        QTest::newRow("no tray icon") << true << false;
    }
    // Either condition alone is enough to turn closing into quitting: the user's setting, or a
    // tray icon that did not come up although the setting is on.
    void closeQuits()
    {
        QFETCH(bool, keepInTray);
        QFETCH(bool, trayComesUp);
        make(false, trayComesUp);
        services().settings().setKeepInTray(keepInTray);
        start();
        closeWindow();
        QTRY_COMPARE(m_fx->windowDestroyed, 1);
        QCOMPARE(m_notifier->cancelAlls, 1);
        QCOMPARE(m_tray->disposes, 1);
        // Nothing was hidden, so the hint must stay unused for a later run in which the window
        // does go to the tray.
        QVERIFY(!services().store().readString(DesktopIntegration::trayHintKey));
        QVERIFY(m_notifier->shows.isEmpty());
    }

    void hiddenStartFallback_data()
    {
        QTest::addColumn<bool>("trayComesUp");
        QTest::newRow("tray icon up: stays hidden") << true;
        QTest::newRow("no tray icon: shown after 15 s") << false;
    }
    void hiddenStartFallback()
    {
        QFETCH(bool, trayComesUp);
        make(true, trayComesUp);
        start(true);
        QVERIFY(!window().isVisible());
        // Both sides of the limit are checked: at 14.999 s the window is hidden in both rows, and
        // the last millisecond shows it only in the row without a tray icon.
        m_fx->clock.advance(DesktopIntegration::hiddenStartLimit - 1ms);
        QVERIFY(!window().isVisible());
        m_fx->clock.advance(1ms);
        QCOMPARE(window().isVisible(), !trayComesUp);
        // No timer is left over in either row, so nothing can raise the window later.
        QCOMPARE(m_fx->clock.pending(), 0);
        if (trayComesUp) {
            m_tray->open(std::nullopt);
            QVERIFY(window().isVisible());
        }
    }

    void quitRemovesEverythingAndCancelsTheFallback()
    {
        make(true, false);
        start(true);
        // The one pending timer is the fallback that would show the window; without a tray icon it
        // stays armed until it fires or the program quits.
        QCOMPARE(m_fx->clock.pending(), 1);
        m_tray->quit();
        QTRY_COMPARE(m_fx->windowDestroyed, 1);
        QCOMPARE(m_notifier->cancelAlls, 1);
        QCOMPARE(m_tray->disposes, 1);
        // Passing the limit after quitting proves the fallback was cancelled: a forgotten timer
        // would bring the window back here.
        m_fx->clock.advance(DesktopIntegration::hiddenStartLimit);
        QVERIFY(!window().isVisible());
    }

    void quitWhileTheNotifierHangs()
    {
        start();
        m_notifier->hangCancelAll = true;
        test::DebugLogCapture log;
        // Kept as a running task, not awaited: the hanging notifier lets it end by the time limit
        // alone, and that clock moves only when this test advances it. Awaiting here would block
        // for good.
        auto quitting = desktop().quit();
        QCOMPARE(m_tray->disposes, 1); // both started together
        m_fx->clock.advance(DesktopIntegration::quitLimit - 1ms);
        QCOMPARE(m_fx->windowDestroyed, 0);
        m_fx->clock.advance(1ms);
        await(std::move(quitting));
        QCOMPARE(m_fx->windowDestroyed, 1);
        // The abandoned cancelAll leaves exactly one line in the log; the capture was set up
        // before quit() so that it cannot miss it.
        QCOMPARE(log.lines("DesktopIntegration: ").size(), 1);
    }

    // "went" lists routes opened with go, which switches tabs, and "pushed" those laid on top of
    // the current page. A row with both lists empty expects the window to appear without
    // navigation.
    void open_data()
    {
        QTest::addColumn<OptRoute>("route");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("went");
        QTest::addColumn<QStringList>("pushed");
        QTest::newRow("a port's chat switches tabs") << OptRoute("/messages?port=NQ4TZP") << "/tasks"
                                                    << QStringList{"/messages?port=NQ4TZP"} << QStringList{};
        QTest::newRow("a port page is pushed") << OptRoute("/ports/NQ4TZP?tab=hiring") << "/tasks" << QStringList{}
                                               << QStringList{"/ports/NQ4TZP?tab=hiring"};
        QTest::newRow("the page in front is not pushed again")
            << OptRoute("/ports/NQ4TZP?tab=hiring") << "/ports/NQ4TZP?tab=hiring" << QStringList{} << QStringList{};
        QTest::newRow("board is no tab root") << OptRoute("/board") << "/tasks" << QStringList{} << QStringList{"/board"};
        QTest::newRow("no route") << OptRoute() << "/tasks" << QStringList{} << QStringList{};
    }
    void open()
    {
        QFETCH(OptRoute, route);
        QFETCH(QString, current);
        QFETCH(QStringList, went);
        QFETCH(QStringList, pushed);
        make(true);
        start(true);
        // Set after the hidden start, so the window becoming visible below can be put down to
        // _open() and the comparison with the current page uses this row's value.
        m_router.current = current;
        desktop()._open(route);
        QTRY_VERIFY(window().isVisible());
        QCOMPARE(m_router.went, went);
        QCOMPARE(m_router.pushed, pushed);
    }

    void openWithoutNavigating_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("started");
        QTest::newRow("signed out") << false << true;
        // The router reaches the integration through start(), so before that there is nothing to
        // navigate with; the window is shown all the same.
        QTest::newRow("before start") << true << false;
    }
    void openWithoutNavigating()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, started);
        make(true, true, signedIn);
        if (started)
            start(true);
        desktop()._open(QStringLiteral("/ports/NQ4TZP"));
        QTRY_VERIFY(window().isVisible());
        QVERIFY(m_router.went.isEmpty() && m_router.pushed.isEmpty());
    }

    void tapMarksReadAndOpensItsRoute()
    {
        make(true);
        QVERIFY(m_fx->goLive());
        start(true);
        const Json n = standin::pushNotification(*m_fx->server, 1,
                                                 {{"title", "Lena Weber asks to join Harbor mobile app"},
                                                  {"url", "/ports/NQ4TZP/hiring"}});
        // Alert ids are derived from the server's notification id: number 7 would stand under 2 *
        // 7 + 2 = 16.
        const qint64 alertId = 2 * n["id"].get<qint64>() + 2;
        QTRY_COMPARE(m_notifier->current.count(alertId), size_t(1));
        await(services().refreshUnreadNotifications());
        QCOMPARE(services().unreadNotifications.value(), qint64(11)); // the demo's 10 and this one
        QVERIFY(m_tray->updates.last().unread);

        m_notifier->tap(alertId);
        QTRY_VERIFY(window().isVisible());
        // The server's path form, /ports/NQ4TZP/hiring, is turned into the application's own route
        // with a tab query before it is pushed.
        QCOMPARE(m_router.pushed, QStringList{"/ports/NQ4TZP?tab=hiring"});
        QTRY_COMPARE(services().unreadNotifications.value(), qint64(10));
        const std::string readPath = "/notifications/" + std::to_string(n["id"].get<qint64>()) + "/read/";
        QCOMPARE(m_fx->server->requestCount("POST", readPath), size_t(1));
    }

    void tapOnAPayloadThatIsNoJsonOnlyShowsTheWindow()
    {
        make(true);
        start(true);
        m_notifier->onOpen(QStringLiteral("route=/ports/NQ4TZP"), std::nullopt);
        QTRY_VERIFY(window().isVisible());
        QVERIFY(m_router.went.isEmpty() && m_router.pushed.isEmpty());
        QCOMPARE(m_fx->server->requestCount("POST", "/notifications/"), size_t(0));
    }

    void comingToFrontRemovesTheAlerts()
    {
        start();
        // Calling an empty std::function throws, so this also states that start() must have
        // registered the listener.
        QVERIFY(m_front);
        m_front();
        QCOMPARE(m_notifier->cancelAlls, 1);
    }

    void trayFollowsCountersAndLanguage()
    {
        start();
        QCOMPARE(m_tray->updates.size(), 1);
        QCOMPARE(m_tray->updates.first().labels, (TrayLabels{"Open Velmora", "Quit"}));
        QVERIFY(!m_tray->updates.first().unread);
        const auto unreadNow = [this] { return m_tray->updates.last().unread; };
        services().unreadMessages.set(2);
        QVERIFY(unreadNow());
        // Raised before the message counter falls to 0, so the mark has to survive on
        // notifications alone: the icon shows unread when either counter is above zero.
        services().unreadNotifications.set(1);
        services().unreadMessages.set(0);
        QVERIFY(unreadNow());
        services().unreadNotifications.set(0);
        QVERIFY(!unreadNow());

        services().settings().setLocale(QStringLiteral("de"));
        const auto german = lookupAppLocalizations(u"de");
        QCOMPARE(m_tray->updates.last().labels, (TrayLabels{german->trayOpen(), german->trayQuit()}));
        // Guards the comparison above, which would also pass if the German lookup had fallen back
        // to the English texts.
        QVERIFY(m_tray->updates.last().labels.open != QStringLiteral("Open Velmora"));
    }
};

QTEST_MAIN(TestDesktopIntegration)
#include "test_desktop_integration.moc"
