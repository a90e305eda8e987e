/*
 * Drives SystemTray through a recording fake and checks both directions of traffic. Going out,
 * start() and update() reach the fake plug-in by way of a registry, and the fake appends one
 * string per accepted request to a log that tests compare in order. Coming back, the fake calls
 * the listener it was given, and the results show up in active() or in the open and quit
 * callbacks. A tray has to be started before updates and events mean anything, and init() rebuilds
 * registry, fake and tray so that no log carries over between tests.
 */
#include "core/platform/system_tray.h"

#include "core/platform/debug_log_capture.h"
#include "support/coro.h"
#include "velmora/engine/plugins.h"

#include <QtTest>
#include <stdexcept>

using namespace velmora;
using test::await;
using Kind = engine::TrayEvent::Kind;

namespace {

// A tray plug-in that writes down what it is asked, and fails where told to.
class FakeTray : public engine::TrayIcon {
public:
    // Accepted requests in the order they came. A refused one leaves no entry, because failIf()
    // throws before the append.
    QStringList calls;
    QSet<QString> failing; // "icon", "tooltip", "menu", "destroy"
    // Two separate conditions, both needed by isShown(): iconUp says the program has set an icon,
    // hostShows says the desktop has a place that displays it.
    bool hostShows = true;
    bool iconUp = false;
    Listener listener;

    void setIcon(const QString &asset, bool isTemplate) override
    {
        // The refusal comes first, so a failed call changes neither the log nor iconUp.
        failIf("icon");
        calls << QStringLiteral("icon %1%2").arg(asset, isTemplate ? " template" : "");
        iconUp = true;
    }
    void setToolTip(const QString &text) override
    {
        failIf("tooltip");
        calls << "tooltip " + text;
    }
    void setContextMenu(const std::vector<engine::TrayMenuItem> &items) override
    {
        failIf("menu");
        QStringList entries;
        // Entries become "key=label", a separator becomes "-", and a disabled item gets " (off)"
        // appended. The usual menu therefore logs as "menu open=Open Velmora | - | quit=Quit".
        for (const auto &item : items)
            entries << (item.kind == engine::TrayMenuItem::Kind::Separator
                            ? QStringLiteral("-")
                            : QStringLiteral("%1=%2%3").arg(item.key, item.label, item.enabled ? "" : " (off)"));
        calls << "menu " + entries.join(" | ");
    }
    void popUpContextMenu() override { calls << "popup"; }
    void destroy() override
    {
        failIf("destroy");
        calls << "destroy";
        iconUp = false;
    }
    bool isShown() const override { return iconUp && hostShows; }
    void setListener(Listener l) override
    {
        // A listener without onEvent counts as taking the listener away, which is how dispose()
        // shows up in the log.
        calls << (l.onEvent ? "listen" : "unlisten");
        listener = std::move(l);
    }

    void send(Kind kind, const QString &key = {})
    {
        // An event sent while nobody listens is dropped, since calling an empty std::function
        // would throw.
        if (listener.onEvent)
            listener.onEvent({kind, key});
    }
    void hostChanges(bool shows)
    {
        // The flag changes before the notice goes out, so a listener that asks isShown() again
        // gets the new state. The notice carries isShown() and not the raw argument: with no icon
        // set, hostChanges(true) still reports false.
        hostShows = shows;
        if (listener.onShownChanged)
            listener.onShownChanged(isShown());
    }

private:
    void failIf(const char *what)
    {
        // Tests compare this text through the debug log, so its wording is part of what they
        // expect: failing "menu" gives "the platform refused the menu".
        if (failing.contains(QLatin1String(what)))
            throw std::runtime_error(std::string("the platform refused the ") + what);
    }
};

TrayLabels labelsFor(const QString &language)
{
    if (language == "de")
        return {"Velmora öffnen", "Beenden"};
    return {"Open Velmora", "Quit"};
}

// These spell out the exact format FakeTray logs, including the " template" suffix it adds for
// isTemplate. A change of format there has to be repeated here.
const QString plainIcon = "icon assets/tray/tray_template.png template";
const QString unreadIcon = "icon assets/tray/tray_template_unread.png template";
const QString englishMenu = "menu open=Open Velmora | - | quit=Quit";

} // namespace

class TestSystemTray : public QObject {
    Q_OBJECT

    engine::BinaryMessenger m_messenger;
    std::unique_ptr<engine::PluginRegistry> m_registry;
    std::shared_ptr<FakeTray> m_fake;
    std::unique_ptr<SystemTray> m_tray;
    // One entry per request to open, so its size is the count. An empty optional means the request
    // came without a token.
    QList<std::optional<QString>> m_opened;
    int m_quits = 0;

    void startTray()
    {
        await(m_tray->start([this](const std::optional<QString> &token) { m_opened << token; }, [this] { ++m_quits; }));
    }
    void update(const QString &language, bool unread) { await(m_tray->update(labelsFor(language), unread)); }

private slots:
    void init()
    {
        // Qt Test runs this before each test function and each data row. The plug-in has to be in
        // the registry before forPlatform() is called on it.
        m_registry = std::make_unique<engine::PluginRegistry>(m_messenger);
        m_fake = std::make_shared<FakeTray>();
        m_registry->add(engine::plugin_names::tray, m_fake);
        m_tray = SystemTray::forPlatform(*m_registry);
        m_opened.clear();
        m_quits = 0;
    }

    void startShowsNothing()
    {
        QVERIFY(!m_tray->active().value());
        startTray();
        // Starting only subscribes. The icon, tooltip and menu wait for the first update, so until
        // then the tray is not active.
        QCOMPARE(m_fake->calls, QStringList{"listen"});
        QVERIFY(!m_tray->active().value());
    }

    // Each row runs its updates ("<language> <unread>") and checks what the last one asked of the platform.
    void update_data()
    {
        QTest::addColumn<QStringList>("updates");
        QTest::addColumn<QStringList>("lastCalls");
        QTest::newRow("first, nothing unread")
            << QStringList{"en 0"} << QStringList{plainIcon, "tooltip Velmora", englishMenu};
        QTest::newRow("first, unread") << QStringList{"en 1"} << QStringList{unreadIcon, "tooltip Velmora", englishMenu};
        QTest::newRow("unread comes: icon and tooltip only")
            << QStringList{"en 0", "en 1"} << QStringList{unreadIcon, "tooltip Velmora"};
        QTest::newRow("unread goes") << QStringList{"en 1", "en 0"} << QStringList{plainIcon, "tooltip Velmora"};
        QTest::newRow("language change: menu only")
            << QStringList{"en 0", "de 0"} << QStringList{"menu open=Velmora öffnen | - | quit=Beenden"};
        QTest::newRow("nothing changed") << QStringList{"en 1", "en 1"} << QStringList{};
    }
    void update()
    {
        QFETCH(QStringList, updates);
        QFETCH(QStringList, lastCalls);
        startTray();
        int log = 0;
        for (const QString &u : updates) {
            // Taken again before each update, so after the loop it marks where the last update's
            // calls begin. For "en 0", "en 1" it is 1 (after "listen"), then 4, and mid(4) leaves
            // just the icon and tooltip of the second update.
            log = m_fake->calls.size();
            update(u.section(' ', 0, 0), u.section(' ', 1) == "1");
        }
        QCOMPARE(m_fake->calls.mid(log), lastCalls);
        QVERIFY(m_tray->active().value());
    }

    // A part the platform refused is not taken as shown: the next update tries it again.
    void failures_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("retryCalls");
        // Icon and tooltip are retried as one part: a refused tooltip brings the accepted icon
        // call again. The menu is in these rows too, because a refusal there ends the update
        // before the menu is set. In the last row only the menu is still owed.
        QTest::newRow("icon") << "icon" << QStringList{plainIcon, "tooltip Velmora", englishMenu};
        QTest::newRow("tooltip") << "tooltip" << QStringList{plainIcon, "tooltip Velmora", englishMenu};
        QTest::newRow("menu") << "menu" << QStringList{englishMenu};
    }
    void failures()
    {
        QFETCH(QString, failing);
        QFETCH(QStringList, retryCalls);
        test::DebugLogCapture log;
        startTray();
        m_fake->failing = {failing};
        update("en", false);
        QCOMPARE(log.lines("SystemTray: "), QStringList{"SystemTray: the platform refused the " + failing});
        QVERIFY(!m_tray->active().value());

        m_fake->failing.clear();
        // The log already holds "listen" and whatever was accepted in the failed update, so the
        // retry is judged from this point on.
        const int before = m_fake->calls.size();
        update("en", false);
        QCOMPARE(m_fake->calls.mid(before), retryCalls);
        QVERIFY(m_tray->active().value());
    }

    void laterFailureKeepsActive()
    {
        startTray();
        update("en", false);
        m_fake->failing = {"menu"};
        test::DebugLogCapture log;
        // Both label language and unread flag change, so the icon part goes through and only the
        // menu is refused. The icon is still up, hence active() stays true and a single line is
        // logged.
        update("de", true);
        QCOMPARE(log.lines("SystemTray: ").size(), 1);
        QVERIFY(m_tray->active().value());
    }

    void withoutPlugin()
    {
        m_registry = std::make_unique<engine::PluginRegistry>(m_messenger);
        // It is registered under the tray's name but is no TrayIcon, so it has to be treated like
        // an absent plug-in. start(), update() and dispose() must all still complete, with one log
        // line for start and update together.
        m_registry->add(engine::plugin_names::tray, std::make_shared<engine::Plugin>()); // a placeholder
        m_tray = SystemTray::forPlatform(*m_registry);
        test::DebugLogCapture log;
        startTray();
        update("en", false);
        QCOMPARE(log.lines("SystemTray: "), QStringList{"SystemTray: no tray plug-in is registered"});
        QVERIFY(!m_tray->active().value());
        await(m_tray->dispose());
    }

    // Active only while a host shows the icon, so a close never hides the window out of reach.
    void followsTheHost()
    {
        // The update succeeds and sets iconUp, yet isShown() is false, so active() has to follow
        // the host and not the success of the update.
        m_fake->hostShows = false;
        startTray();
        update("en", false);
        QVERIFY(!m_tray->active().value());
        m_fake->hostChanges(true);
        QVERIFY(m_tray->active().value());
        m_fake->hostChanges(false);
        QVERIFY(!m_tray->active().value());
    }

    void hostBeforeFirstUpdateIsNotActive()
    {
        startTray();
        // iconUp is still false here, so the fake reports "not shown" even though the host is
        // willing.
        m_fake->hostChanges(true);
        QVERIFY(!m_tray->active().value());
    }

    void events_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("opens");
        QTest::addColumn<int>("quits");
        QTest::addColumn<bool>("popup");
        // A left press opens at once, a right press asks the plug-in for its menu, and a menu
        // click is told apart by its key. An unknown key must do nothing.
        QTest::newRow("left button") << int(Kind::LeftMouseDown) << "" << 1 << 0 << false;
        QTest::newRow("right button") << int(Kind::RightMouseDown) << "" << 0 << 0 << true;
        QTest::newRow("open item") << int(Kind::MenuItemClicked) << "open" << 1 << 0 << false;
        QTest::newRow("quit item") << int(Kind::MenuItemClicked) << "quit" << 0 << 1 << false;
        QTest::newRow("unknown item") << int(Kind::MenuItemClicked) << "other" << 0 << 0 << false;
    }
    void events()
    {
        QFETCH(int, kind);
        QFETCH(QString, key);
        QFETCH(int, opens);
        QFETCH(int, quits);
        QFETCH(bool, popup);
        startTray();
        update("en", false);
        m_fake->send(Kind(kind), key);
        QCOMPARE(m_opened.size(), opens);
        // Without this guard first() would be called on an empty list in the rows that open
        // nothing.
        if (opens)
            QVERIFY(!m_opened.first().has_value()); // the tray passes no token
        QCOMPARE(m_quits, quits);
        QCOMPARE(m_fake->calls.contains("popup"), popup);
    }

    void disposeWhileInactive()
    {
        startTray();
        await(m_tray->dispose());
        // No icon was ever set, so there must be no "destroy" in the log.
        QCOMPARE(m_fake->calls, (QStringList{"listen", "unlisten"}));
    }

    void disposeTakesTheIconDown_data()
    {
        QTest::addColumn<bool>("hostShows");
        QTest::newRow("shown") << true;
        // Here active() is false while an icon exists. The "destroy" call must therefore depend on
        // the icon having been set, not on active().
        QTest::newRow("up, but no host shows it") << false;
    }
    void disposeTakesTheIconDown()
    {
        QFETCH(bool, hostShows);
        m_fake->hostShows = hostShows;
        startTray();
        update("en", false);
        await(m_tray->dispose());
        // Order matters: the listener goes first, so the plug-in has nobody to report to while the
        // icon is being torn down.
        QCOMPARE(m_fake->calls.mid(m_fake->calls.size() - 2), (QStringList{"unlisten", "destroy"}));
        QVERIFY(!m_tray->active().value());
        m_fake->hostChanges(true);
        QVERIFY(!m_tray->active().value());
    }

    void disposeFailureReachesTheCaller()
    {
        startTray();
        update("en", false);
        m_fake->failing = {"destroy"};
        // Unlike a refusal during update(), which ends up in the debug log, this one is thrown to
        // whoever awaits dispose().
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(m_tray->dispose()));
    }
};

QTEST_GUILESS_MAIN(TestSystemTray)
#include "test_system_tray.moc"
