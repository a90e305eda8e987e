/*
 * Runs WindowMode against a real main window, the real window plug-in and a real preferences file.
 * Window events travel from the plug-in to WindowMode, which starts a save timer, and the timer's
 * end writes the bounds through the store. Two kinds of time are at work: Qt's events and the
 * plug-in's resize delay need real waiting, while WindowMode's own timers run only when a test
 * advances the manual clock. A stored record must be in place before init(), and a second Rig on
 * the same file plays the next run of the program.
 */
#include "core/platform/window_mode.h"
#include "core/storage/prefs_key_value_store.h"
#include "preferences_plugin.h"
#include "window_manager_plugin.h"

#include "support/coro.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include "support/manual_clock.h"

#include <QtTest>

using namespace velmora;
using namespace std::chrono_literals;

using test::await;
using Event = engine::WindowController::Event;
using Object = PrefsKeyValueStore::Object;

namespace {

// The real preferences, with a count of the writes of the window bounds.
class CountingPreferences : public engine::Preferences {
public:
    explicit CountingPreferences(const QString &file) : m_inner(file) {}
    int writes = 0;
    bool load(QMap<QString, QString> *values) override { return m_inner.load(values); }
    void setString(const QString &key, const QString &value, Done done) override
    {
        // Counts requests to write the bounds, before the outcome is known. Writes under other
        // keys pass through uncounted.
        if (key == StoredWindowBounds::key)
            ++writes;
        m_inner.setString(key, value, std::move(done));
    }
    void remove(const QString &key, Done done) override { m_inner.remove(key, std::move(done)); }

private:
    plugins::PreferencesPlugin m_inner;
};

// A window that never leaves full screen when asked to.
class StubbornWindow : public plugins::WindowManagerPlugin {
public:
    using WindowManagerPlugin::WindowManagerPlugin;
    void setFullScreen(bool on) override
    {
        // A request to leave is swallowed, so the window stays in full screen and hide() runs into
        // its time limit.
        if (on)
            WindowManagerPlugin::setFullScreen(on);
    }
};

// One offscreen main window with the real plug-in, real preferences and hand-run timers.
struct Rig {
    explicit Rig(const QString &prefsFile, bool stubborn = false)
    {
        // The window's own place, chosen to differ from plain(). Tests recognise it as "no record
        // was applied".
        window.setGeometry(60, 70, 640, 600);
        auto quit = [this] { ++quits; };
        plugin = stubborn ? std::make_shared<StubbornWindow>(&window, quit)
                          : std::make_shared<plugins::WindowManagerPlugin>(&window, quit);
        // Restarted by each event the plug-in reports, which lets quiet() tell how long the window
        // has been still.
        plugin->addListener([this](Event) { sinceEvent.restart(); });
        // Started once by hand as well, because a QElapsedTimer has no valid elapsed time before
        // its first start, and an event may not have come yet.
        sinceEvent.start();
        prefs = std::make_shared<CountingPreferences>(prefsFile);
        store = await(PrefsKeyValueStore::create(prefs));
        // Handing over the manual clock's starter is what keeps saveDelay and leaveLimit from
        // running in real time.
        mode = WindowMode::forPlatform(plugin, timers.starter());
        listening = mode->addListener([this] { ++notified; });
    }

    void init(bool fullscreen = false, bool hidden = false) { await(mode->init(fullscreen, hidden, *store)); }

    // Lets the window's own events die down and the save they asked for run, then counts afresh.
    bool settle()
    {
        if (!QTest::qWaitFor([this] { return quiet(); }, 5000))
            return false;
        // Runs a save that the opening events may have asked for. The counters are cleared only
        // afterwards, or that save would be counted in the test.
        timers.advance(WindowMode::saveDelay);
        prefs->writes = 0;
        notified = 0;
        return true;
    }

    bool quiet() const
    {
        // Longer than the plug-in's resize delay, so the late report of an ended resize has had
        // time to arrive before the window counts as still.
        return sinceEvent.elapsed() > (plugins::WindowManagerPlugin::resizeQuietPeriod + 250ms).count();
    }
    std::optional<Object> stored() const { return store->readJson(StoredWindowBounds::key); }
    void store_(const QString &json)
    {
        // An empty string stands for a first run and writes nothing at all.
        if (!json.isEmpty())
            await(store->writeString(StoredWindowBounds::key, json));
    }

    // The order of these members matters, as they are destroyed from last to first: the
    // subscription goes before the mode, the mode before the clock, store and plug-in, and the
    // window, to which the plug-in holds a plain pointer, goes last.
    QMainWindow window;
    int quits = 0;
    std::shared_ptr<plugins::WindowManagerPlugin> plugin;
    QElapsedTimer sinceEvent;
    std::shared_ptr<CountingPreferences> prefs;
    std::unique_ptr<PrefsKeyValueStore> store;
    test::ManualClock timers;
    std::unique_ptr<WindowMode> mode;
    int notified = 0;
    Subscription listening;
};

// JSON written with single quotes, for legibility.
QString j(const char *text)
{
    // Every single quote is replaced, so the text itself cannot contain an apostrophe.
    return QString::fromLatin1(text).replace(QLatin1Char('\''), QLatin1Char('"'));
}

// A window of the last run that was not maximized.
QString plain()
{
    return j("{'maximized':false,'x':100.0,'y':80.0,'width':600.0,'height':640.0}");
}

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class TestWindowMode : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    int m_run = 0;

private slots:
    // Called before each test and each data row, so the files are prefs-1.ini, prefs-2.ini and so
    // on, and no record leaks into another row.
    void init() { m_file = m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(++m_run)); }

    void storedForms_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("maximized");
        QTest::newRow("nothing stored") << "" << j("{'maximized':true}");
        // Maximizing changes only the flag and keeps the bounds already stored, so there is a size
        // to return to later.
        QTest::newRow("normal record") << j("{'maximized':false,'x':1.0,'y':2.0,'width':3.0,'height':4.0}")
                                       << j("{'maximized':true,'x':1.0,'y':2.0,'width':3.0,'height':4.0}");
        // Records are compared as text, so the order of keys counts: an existing flag is changed
        // in place, a missing one is added at the end.
        QTest::newRow("no flag yet") << j("{'x':1.0,'width':3.0}") << j("{'x':1.0,'width':3.0,'maximized':true}");
    }
    void storedForms()
    {
        QFETCH(QString, last);
        QFETCH(QString, maximized);
        const auto record = last.isEmpty() ? std::nullopt : std::optional(Object::parse(last.toStdString()));
        QCOMPARE(QString::fromStdString(StoredWindowBounds::maximizedOver(record).dump()), maximized);
        // Whole numbers are written as doubles, 10 as 10.0, which the text comparison depends on.
        QCOMPARE(QString::fromStdString(StoredWindowBounds::normal(QRectF(10, 20, 900, 700)).dump()),
                 (j("{'maximized':false,'x':10.0,'y':20.0,'width':900.0,'height':700.0}")));
    }

    // Bounds of the last run come back at the first show.
    void restoresAtFirstShow_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QRect>("normal"); // null: the window's own place and size
        QTest::addColumn<bool>("centred");
        QTest::newRow("first run") << "" << true << QRect() << false;
        QTest::newRow("plain") << j("{'maximized':false,'x':100.0,'y':80.0,'width':600.0,'height':640.0}") << false
                               << QRect(100, 80, 600, 640) << false;
        // x = -8 puts the left edge off the screen. The stored size is kept but the place is
        // dropped for the centre, so only the size of this QRect is compared.
        QTest::newRow("left of the screen") << j("{'maximized':false,'x':-8,'y':20,'width':600,'height':640}")
                                            << false << QRect(0, 0, 600, 640) << true;
        QTest::newRow("maximized over bounds") << j("{'x':100,'y':80,'width':600,'height':640,'maximized':true}")
                                               << true << QRect(100, 80, 600, 640) << false;
        // Half a size makes the stored place unusable too: x and y are ignored and the window
        // stays where it was.
        QTest::newRow("width without height") << j("{'maximized':false,'x':100,'y':80,'width':600}") << false
                                              << QRect() << false;
        QTest::newRow("width without height, maximized") << j("{'maximized':true,'width':600}") << true << QRect()
                                                         << false;
        // x is a string here, so the whole record is rejected, its flag included. The window opens
        // maximized as on a first run, although the record says false.
        QTest::newRow("not our record") << j("{'maximized':false,'x':'100','y':80,'width':600,'height':640}")
                                        << true << QRect() << false;
    }
    void restoresAtFirstShow()
    {
        QFETCH(QString, record);
        QFETCH(bool, maximized);
        QFETCH(QRect, normal);
        QFETCH(bool, centred);
        Rig rig(m_file);
        rig.store_(record);
        // Taken before init(), as the reference for rows whose expected rectangle is null.
        const QRect before = rig.window.geometry();
        rig.init();

        QVERIFY(rig.window.isVisible());
        QCOMPARE(rig.window.isMaximized(), maximized);
        QCOMPARE(rig.mode->controls()->maximized(), maximized);
        QVERIFY(!rig.mode->fullscreen());
        // The normal bounds cannot be seen while the window is maximized, so it is brought back
        // first. This also checks that the bounds were set beneath the maximized state.
        if (maximized)
            await(rig.mode->controls()->toggleMaximize());
        QTRY_VERIFY(!rig.window.isMaximized());
        const QRect now = rig.window.geometry();
        if (normal.isNull())
            QCOMPARE(now, before);
        else if (!centred)
            QTRY_COMPARE(rig.window.geometry(), normal);
        else {
            QCOMPARE(now.size(), normal.size());
            // The frame is centred, not the content, within the area free of panels. Four pixels
            // in all, horizontal plus vertical, are allowed for rounding.
            QVERIFY2((rig.window.frameGeometry().center() - available().center()).manhattanLength() <= 4,
                     qPrintable(QStringLiteral("%1,%2").arg(now.x()).arg(now.y())));
        }
    }

    void fullscreenStartLeavesBoundsAlone()
    {
        Rig rig(m_file);
        rig.store_(plain());
        rig.init(true);
        QVERIFY(rig.window.isFullScreen());
        QVERIFY(rig.mode->fullscreen());
        // The record asks for (100, 80) and 600 by 640, but the normal geometry is still the Rig's
        // own, so it was not applied.
        QCOMPARE(rig.window.normalGeometry(), QRect(60, 70, 640, 600));
    }

    void hiddenStartWaitsForTheFirstShow()
    {
        Rig rig(m_file);
        rig.store_(plain());
        rig.init(false, true);
        QVERIFY(!rig.window.isVisible());
        // While the window is hidden the record waits; applying it belongs to the first show.
        QCOMPARE(rig.window.geometry(), QRect(60, 70, 640, 600));

        await(rig.mode->show());
        QVERIFY(rig.window.isVisible());
        QTRY_COMPARE(rig.window.geometry(), QRect(100, 80, 600, 640));

        // Later shows do not apply the record again.
        rig.window.setGeometry(120, 90, 500, 600);
        await(rig.mode->hide());
        await(rig.mode->show());
        QVERIFY(rig.window.isVisible());
        QCOMPARE(rig.window.geometry(), QRect(120, 90, 500, 600));
    }

    void showComesBackFromMinimized()
    {
        Rig rig(m_file);
        rig.init(); // first run: maximized
        await(rig.mode->controls()->minimize());
        QVERIFY(rig.window.isMinimized());
        await(rig.mode->show(QStringLiteral("token")));
        QVERIFY(!rig.window.isMinimized());
        // Coming back from minimized must return to the state before it, here maximized, and not
        // to a normal window.
        QVERIFY(rig.window.isMaximized());
    }

    void burstOfMovesIsSavedOnceAfterTheLast()
    {
        Rig rig(m_file);
        rig.store_(plain());
        rig.init();
        QVERIFY(rig.settle());

        // Ten moves, 30 ms apart on the manual clock, put 270 ms between the first and the last. A
        // delay counted from the first move would run out during the next advance and write too
        // early, so each move has to restart it.
        for (int i = 1; i <= 10; ++i) {
            if (i > 1)
                rig.timers.advance(30ms);
            rig.window.move(100 + i, 80 + i);
            // Delivers the move event now, so that the delay is restarted before the clock goes
            // on.
            QCoreApplication::processEvents();
        }
        rig.timers.advance(WindowMode::saveDelay - 1ms);
        QCOMPARE(rig.prefs->writes, 0);
        // The last millisecond completes the delay: no write just before it, exactly one at it.
        rig.timers.advance(1ms);
        QCOMPARE(rig.prefs->writes, 1);
        // Read back instead of assuming 110 and 90: move() places the frame, while geometry()
        // describes the content inside it.
        const QRect g = rig.window.geometry();
        QCOMPARE(QString::fromStdString(rig.stored()->dump()),
                 (j("{'maximized':false,'x':%1.0,'y':%2.0,'width':%3.0,'height':%4.0}"))
                     .arg(g.x())
                     .arg(g.y())
                     .arg(g.width())
                     .arg(g.height()));
        rig.timers.advance(10s);
        QCOMPARE(rig.prefs->writes, 1);
    }

    void resizeIsSavedWhenItHasEnded()
    {
        Rig rig(m_file);
        rig.store_(plain());
        rig.init();
        QVERIFY(rig.settle());

        rig.window.resize(520, 600);
        rig.window.resize(540, 610);
        // Nothing is asked until the resize has been still for a while.
        QCOMPARE(rig.timers.pending(), 0);
        // The plug-in reports a resize only after a real quiet period, so this polls in real time
        // until WindowMode has started its timer. Both resizes lead to one timer, and the stored
        // size is that of the second, 540 by 610.
        QTRY_COMPARE(rig.timers.pending(), 1);
        rig.timers.advance(WindowMode::saveDelay);
        QCOMPARE(rig.prefs->writes, 1);
        QCOMPARE(rig.stored()->at("width").get<double>(), 540.0);
        QCOMPARE(rig.stored()->at("height").get<double>(), 610.0);
    }

    // Maximizing keeps the normal bounds, so the next run opens maximized with somewhere to unmaximize to.
    void maximizedWindowComesBackMaximized()
    {
        {
            // The inner block destroys this Rig before the next one opens the same file, as with
            // two separate runs.
            Rig rig(m_file);
            rig.store_(plain());
            rig.init();
            QVERIFY(rig.settle());
            await(rig.mode->controls()->toggleMaximize());
            QVERIFY(rig.mode->controls()->maximized());
            // settle() has cleared the count, so this is the toggle alone: one change of state,
            // one notice.
            QCOMPARE(rig.notified, 1);
            QVERIFY(rig.settle());
            QCOMPARE(QString::fromStdString(rig.stored()->dump()),
                     (j("{'maximized':true,'x':100.0,'y':80.0,'width':600.0,'height':640.0}")));
        }
        Rig again(m_file);
        again.init();
        QVERIFY(again.window.isMaximized());
        await(again.mode->controls()->toggleMaximize());
        QVERIFY(!again.mode->controls()->maximized());
        QTRY_COMPARE(again.window.geometry(), QRect(100, 80, 600, 640));
    }

    void nothingIsSavedInFullScreen()
    {
        Rig rig(m_file);
        rig.store_(plain());
        rig.init();
        QVERIFY(rig.settle());
        await(rig.mode->setFullscreen(true));
        QVERIFY(rig.window.isFullScreen());
        rig.window.move(10, 10);
        // settle() would not do here, as it sets the write count to zero and would hide a wrong
        // save. Waiting and advancing separately keeps the count for the check below.
        QTRY_VERIFY(rig.quiet());
        rig.timers.advance(WindowMode::saveDelay);
        QCOMPARE(rig.prefs->writes, 0);
        QCOMPARE(rig.stored()->at("x").get<double>(), 100.0);
    }

    void fullscreenFollowsBothWays()
    {
        Rig rig(m_file);
        rig.store_(plain());
        rig.init();
        QList<bool> external;
        rig.mode->onExternalChange = [&](bool value) { external << value; };
        QVERIFY(rig.settle());

        // The program asks: the window follows, nobody is told of a change from outside.
        await(rig.mode->setFullscreen(true));
        QVERIFY(rig.window.isFullScreen());
        QVERIFY(rig.mode->fullscreen());
        QCOMPARE(rig.notified, 1);
        // Asking for the state the window is already in must not notify anyone again.
        await(rig.mode->setFullscreen(true));
        QCOMPARE(rig.notified, 1);
        QCOMPARE(external, QList<bool>());

        // The system leaves and enters full screen by itself.
        rig.window.setWindowState(rig.window.windowState() & ~Qt::WindowFullScreen);
        // No event loop runs in between, so the change has to be taken in while the state is being
        // set.
        QVERIFY(!rig.mode->fullscreen());
        rig.window.setWindowState(rig.window.windowState() | Qt::WindowFullScreen);
        QVERIFY(rig.mode->fullscreen());
        QCOMPARE(external, QList<bool>({false, true}));
        // One notice from the program's own request and two from the changes made outside. Only
        // the latter two are in external.
        QCOMPARE(rig.notified, 3);

        await(rig.mode->setFullscreen(false));
        QVERIFY(!rig.window.isFullScreen());
        // Leaving at the program's request adds nothing to external, just as entering did not.
        QCOMPARE(external, QList<bool>({false, true}));
    }

    void hidingLeavesFullScreenFirst()
    {
        Rig rig(m_file);
        rig.init(true);
        QList<bool> external;
        rig.mode->onExternalChange = [&](bool value) { external << value; };
        await(rig.mode->hide());
        QVERIFY(!rig.window.isVisible());
        QVERIFY(!rig.window.isFullScreen());
        QVERIFY(!rig.mode->fullscreen());
        // The caller asked for hiding, not for the end of full screen, so that end is reported
        // like a change from outside.
        QCOMPARE(external, QList<bool>({false}));
        // It comes back as a plain window.
        await(rig.mode->show());
        QVERIFY(rig.window.isVisible());
        QVERIFY(!rig.window.isFullScreen());
    }

    void hidingGivesUpWaitingForFullScreenToEnd()
    {
        Rig rig(m_file, true);
        rig.init(true);
        // Kept as a task and not awaited yet: it waits on the manual clock, which only this test
        // moves, so awaiting it here would never end.
        auto hiding = rig.mode->hide();
        rig.timers.advance(WindowMode::leaveLimit - 1ms);
        QCoreApplication::processEvents();
        // One millisecond before the limit the window must still be visible. The next millisecond
        // ends the wait and lets the hiding go through.
        QVERIFY(!hiding.isReady());
        QVERIFY(rig.window.isVisible());
        rig.timers.advance(1ms);
        await(std::move(hiding));
        QVERIFY(!rig.window.isVisible());
        // The window never left full screen, so the mode must go on saying so even though the
        // window is hidden.
        QVERIFY(rig.mode->fullscreen());
    }

    void closeRequestIsHandedOn_data()
    {
        QTest::addColumn<bool>("handler");
        QTest::addColumn<bool>("fromCaption");
        QTest::newRow("close button, to the tray") << true << false;
        QTest::newRow("caption, to the tray") << true << true;
        QTest::newRow("close button, nobody answers") << false << false;
        QTest::newRow("caption, nobody answers") << false << true;
    }
    void closeRequestIsHandedOn()
    {
        QFETCH(bool, handler);
        QFETCH(bool, fromCaption);
        Rig rig(m_file);
        rig.init();
        int asked = 0;
        if (handler) {
            // Both the captures and the coroutine refer to locals of this test. The captures live
            // in the closure stored in onCloseRequest, so it must not be replaced while the
            // coroutine is suspended.
            rig.mode->onCloseRequest = [&]() -> QCoro::Task<void> {
                ++asked;
                co_await rig.mode->hide();
            };
        }
        if (fromCaption)
            await(rig.mode->controls()->close());
        else
            rig.window.close();
        // Closing the window directly returns no task to await, so the result is polled for in
        // both cases.
        QTRY_VERIFY(!rig.window.isVisible());
        QCOMPARE(asked, handler ? 1 : 0);
        // A close request has one outcome: the handler is asked once and the program goes on, or
        // without a handler the program quits once.
        QCOMPARE(rig.quits, handler ? 0 : 1);
    }

    void quitEndsTheProgram()
    {
        Rig rig(m_file);
        rig.init();
        await(rig.mode->quit());
        QCOMPARE(rig.quits, 1);
        QVERIFY(!rig.window.isVisible());
    }

    void desktopFacts()
    {
        Rig rig(m_file);
        // These answers have to be available before init() has run.
        QVERIFY(rig.mode->isDesktop());
        QVERIFY(rig.mode->controls());
        QVERIFY(!rig.mode->fullscreen());
        QVERIFY(!rig.mode->controls()->maximized());
        await(rig.mode->controls()->showSystemMenu());
        // Without a plug-in an object is still created; the failure comes later, from awaiting
        // init().
        auto without = WindowMode::forPlatform(nullptr);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(without->init(false, false, *rig.store)));
    }
};

QTEST_MAIN(TestWindowMode)
#include "test_window_mode.moc"
