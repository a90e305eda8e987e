/*
 * Drives a real main window through the window manager plug-in on the offscreen platform and
 * checks both the resulting window state and the events heard. main() writes a two-screen layout
 * and selects it before the application starts, because the expected placements are worked out
 * from those screen sizes. Tests that need a window build a fresh Rig, whose listener appends to a
 * list, so no events carry over. Reports due on a later turn are awaited with QTRY_COMPARE; the
 * others are read straight after the call.
 */
#include "window_manager_plugin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using Event = engine::WindowController::Event;

namespace {

// One main window with the plug-in and a record of what it reported.
struct Rig {
    Rig() : plugin(&window, [this] { ++quits; })
    {
        window.setGeometry(100, 80, 600, 640);
        plugin.addListener([this](Event event) { events << event; });
    }
    int count(Event event) const { return int(events.count(event)); }

    // Declared ahead of plugin, which is given its address: members are destroyed in reverse
    // order, so the window outlives the plug-in.
    QMainWindow window;
    int quits = 0;
    plugins::WindowManagerPlugin plugin;
    QList<Event> events;
};

// The whole rectangle must fit one screen's available area; one lying across both screens fails
// even if all of it is visible.
bool insideAScreen(const QRect &rect)
{
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](QScreen *screen) { return screen->availableGeometry().contains(rect); });
}

} // namespace

class TestWindowManager : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the test functions, so a layout that was not picked up
    // does not show as wrong placements.
    void initTestCase() { QCOMPARE(QGuiApplication::screens().size(), 2); }

    // Two screens side by side: 1280 × 800 at the origin, 1024 × 768 to its right.
    void boundsStayWithinReach_data()
    {
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QRect>("placed"); // null: anywhere inside a screen
        QTest::newRow("first screen") << QRectF(100, 80, 600, 640) << QRect(100, 80, 600, 640);
        QTest::newRow("second screen") << QRectF(1400, 50, 600, 640) << QRect(1400, 50, 600, 640);
        QTest::newRow("across both") << QRectF(1000, 50, 600, 640) << QRect(1000, 50, 600, 640);
        // Edges are rounded, not the size.
        QTest::newRow("fractions") << QRectF(100.4, 80.6, 600.2, 640.5) << QRect(100, 81, 600, 640);
        // Out of reach, so the size is kept and the window centred on the nearest screen: 1280 +
        // (1024 - 600) / 2 = 1492 and (768 - 640) / 2 = 64.
        QTest::newRow("right of all screens") << QRectF(5000, 100, 600, 640) << QRect(1492, 64, 600, 640);
        QTest::newRow("far above") << QRectF(100, -2000, 600, 640) << QRect(340, 80, 600, 640);
        // The lower 340 pixels would still show, yet the window is centred: (1280 - 600) / 2 = 340
        // and (800 - 640) / 2 = 80.
        QTest::newRow("title bar above the top") << QRectF(100, -300, 600, 640) << QRect(340, 80, 600, 640);
        // Cut down to the first screen's full size, which leaves no margin to centre in, hence the
        // origin.
        QTest::newRow("too large, far away") << QRectF(-5000, 100, 3000, 2000) << QRect(0, 0, 1280, 800);
        QTest::newRow("absurd") << QRectF(1e12, -1e12, 1e12, 1e12) << QRect();
    }
    void boundsStayWithinReach()
    {
        QFETCH(QRectF, bounds);
        QFETCH(QRect, placed);
        Rig rig;
        rig.plugin.setBounds(bounds);
        if (placed.isNull())
            QVERIFY2(insideAScreen(rig.window.geometry()), qPrintable(QDebug::toString(rig.window.geometry())));
        else
            QCOMPARE(rig.window.geometry(), placed);
        QCOMPARE(rig.plugin.bounds(), QRectF(rig.window.geometry()));
    }

    void stateChangesAreReported()
    {
        Rig rig;
        rig.window.show();
        rig.events.clear();
        // Changes the window system makes arrive the same way as the program's own.
        rig.window.setWindowState(Qt::WindowMaximized);
        rig.window.setWindowState(Qt::WindowMaximized | Qt::WindowFullScreen);
        // Minimized alone drops both other flags, which gives the first unmaximize and
        // leaveFullScreen in the expected list; restore() then adds no entry.
        rig.window.setWindowState(Qt::WindowMinimized);
        rig.plugin.restore();
        rig.plugin.setFullScreen(true);
        rig.plugin.maximize();
        rig.plugin.unmaximize();
        rig.plugin.setFullScreen(false);
        const QList<Event> states = [&] {
            QList<Event> only;
            for (Event e : rig.events)
                if (e != Event::moved && e != Event::resizeEnded && e != Event::front)
                    only << e;
            return only;
        }();
        QCOMPARE(states, QList<Event>({Event::maximize, Event::enterFullScreen, Event::unmaximize,
                                       Event::leaveFullScreen, Event::enterFullScreen, Event::maximize,
                                       Event::unmaximize, Event::leaveFullScreen}));
    }

    void restoreKeepsTheWindowMaximized()
    {
        Rig rig;
        rig.window.show();
        rig.plugin.maximize();
        rig.plugin.minimize();
        QVERIFY(rig.plugin.isMinimized());
        rig.plugin.restore();
        QVERIFY(!rig.plugin.isMinimized());
        QVERIFY(rig.plugin.isMaximized());
    }

    void prepareStartsFromAPlainWindow()
    {
        Rig rig;
        // Set beforehand so that prepare() has flags to clear; on a fresh window the state checks
        // below would prove nothing.
        rig.window.setWindowState(Qt::WindowMaximized | Qt::WindowFullScreen);
        rig.plugin.prepare({QStringLiteral("Velmora"), QSizeF(400, 560), true});
        QCOMPARE(rig.window.windowTitle(), QStringLiteral("Velmora"));
        QCOMPARE(rig.window.minimumSize(), QSize(400, 560));
        QVERIFY(!rig.plugin.isMaximized() && !rig.plugin.isFullScreen() && !rig.plugin.isMinimized());
        // The system keeps its frame on this platform.
        QVERIFY(!(rig.window.windowFlags() & Qt::FramelessWindowHint));
    }

    void resizeEndsOnceItHasBeenStill()
    {
        Rig rig;
        rig.window.show();
        // Showing the window leads to a report of its own; if it were not awaited here, it could
        // be counted with the resizes below.
        QTRY_COMPARE(rig.count(Event::resizeEnded), 1);
        rig.events.clear();
        QElapsedTimer sinceLast;
        for (int width = 610; width <= 650; width += 10) {
            rig.window.resize(width, 640);
            sinceLast.start();
        }
        QCOMPARE(rig.count(Event::resizeEnded), 0);
        QTRY_COMPARE(rig.count(Event::resizeEnded), 1);
        QVERIFY(sinceLast.elapsed() >= plugins::WindowManagerPlugin::resizeQuietPeriod.count());
    }

    void closeCanBePrevented_data()
    {
        QTest::addColumn<bool>("prevent");
        QTest::newRow("prevented") << true;
        QTest::newRow("allowed") << false;
    }
    void closeCanBePrevented()
    {
        QFETCH(bool, prevent);
        Rig rig;
        rig.window.show();
        rig.plugin.setPreventClose(prevent);
        rig.plugin.close();
        QCOMPARE(rig.window.isVisible(), prevent);
        // Reported on a later turn, once.
        QCOMPARE(rig.count(Event::close), 0);
        // With closing allowed this passes at once on 0, so the turn processed next is what would
        // expose a late report; with closing prevented it would expose a second one.
        QTRY_COMPARE(rig.count(Event::close), prevent ? 1 : 0);
        QCoreApplication::processEvents();
        QCOMPARE(rig.count(Event::close), prevent ? 1 : 0);
    }

    void destroyEndsTheProgram()
    {
        Rig rig;
        rig.window.show();
        // Shows that destroy() is not held back by the guard that stops close().
        rig.plugin.setPreventClose(true);
        rig.plugin.destroy();
        QCOMPARE(rig.quits, 1);
        QVERIFY(!rig.window.isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(rig.count(Event::close), 0);
    }

    void shownOnEveryAppearance()
    {
        Rig rig;
        rig.plugin.show();
        rig.plugin.show();
        QCOMPARE(rig.count(Event::shown), 1);
        // Coming back from minimized is not a new appearance; only show() after hide() raises the
        // count.
        rig.plugin.minimize();
        rig.plugin.restore();
        rig.plugin.hide();
        QCOMPARE(rig.count(Event::shown), 1);
        rig.plugin.show();
        QCOMPARE(rig.count(Event::shown), 2);
    }

    void listenersCanBeRemoved()
    {
        Rig rig;
        int heard = 0;
        const int id = rig.plugin.addListener([&](Event) { ++heard; });
        rig.plugin.maximize();
        rig.plugin.removeListener(id);
        rig.plugin.unmaximize();
        QCOMPARE(heard, 1);
        // The rig's own listener still hears the change, so the silence above comes from the
        // removal and not from a missing event.
        QCOMPARE(rig.count(Event::unmaximize), 1);
    }
};

int main(int argc, char *argv[])
{
    // Two offscreen screens, so that "nearest screen" means something.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write("{\"screens\": ["
               "{\"name\": \"a\", \"x\": 0, \"y\": 0, \"width\": 1280, \"height\": 800,"
               " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1},"
               "{\"name\": \"b\", \"x\": 1280, \"y\": 0, \"width\": 1024, \"height\": 768,"
               " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
    file.close();
    // Has to precede the QApplication constructor, which loads the platform plugin and with it the
    // screen layout; the file is closed by then, so its text is on disk.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    QApplication app(argc, argv);
    TestWindowManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_manager.moc"
