#include "tray_plugin.h"

#include "core/platform/system_tray.h"
#include "plugins/dbus_fakes.h"
#include "support/coro.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QtTest>

using namespace velmora;
using test::await;
using test::FakeStatusNotifierWatcher;
using Kind = engine::TrayEvent::Kind;

namespace {

QMenu *visibleMenu()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->isVisible())
            return menu;
    return nullptr;
}

} // namespace

// The tray plug-in on a real display, shown through a stand-in status-notifier watcher;
// the test plays the tray host's part over the bus.
class TestTrayPlugin : public QObject {
    Q_OBJECT

    std::unique_ptr<test::FakeBus> m_bus;
    std::unique_ptr<FakeStatusNotifierWatcher> m_watcher;
    std::shared_ptr<plugins::TrayPlugin> m_plugin;
    QList<engine::TrayEvent> m_events;
    QList<bool> m_shownChanges;
    engine::BinaryMessenger m_messenger;
    std::unique_ptr<engine::PluginRegistry> m_registry;

    void listen()
    {
        m_plugin->setListener({[this](const engine::TrayEvent &e) { m_events << e; },
                               [this](bool shown) { m_shownChanges << shown; }});
    }
    // The bus name of this test's item, once the plug-in has registered it with the watcher.
    QString itemName()
    {
        if (!QTest::qWaitFor([&] { return m_watcher->items().size() == 1; }, 5000))
            return {};
        return m_watcher->items().constFirst();
    }
    // A call from the tray host's side, waited for while this thread serves the item.
    QDBusMessage hostCall(const QString &service, const QString &path, const QString &interface,
                          const QString &method, const QVariantList &arguments)
    {
        return test::callAndWait(m_bus->connection(), service, path, interface, method, arguments);
    }
    QList<test::TrayMenuEntry> menuOf(const QString &item) { return test::trayMenuOf(m_bus->connection(), item); }
    // The tray service over the plug-in, started; opened counts the open actions.
    std::unique_ptr<SystemTray> startTray(int *opened)
    {
        m_registry = std::make_unique<engine::PluginRegistry>(m_messenger);
        m_registry->add(engine::plugin_names::tray, m_plugin);
        auto tray = SystemTray::forPlatform(*m_registry);
        await(tray->start([opened](const std::optional<QString> &) { ++*opened; }, [] {}));
        return tray;
    }
    std::vector<engine::TrayMenuItem> menu(const QString &openLabel)
    {
        using Item = engine::TrayMenuItem;
        return {Item{Item::Kind::Item, "open", openLabel, true}, Item{Item::Kind::Separator, {}, {}, true},
                Item{Item::Kind::Item, "quit", "Quit", false}};
    }

private slots:
    void initTestCase()
    {
        if (const QString reason = test::FakeBus::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        if (QGuiApplication::platformName() != "xcb")
            QSKIP("the tray needs an X display: run the test under xvfb-run");
        m_bus = std::make_unique<test::FakeBus>();
        m_watcher = std::make_unique<FakeStatusNotifierWatcher>(*m_bus, true);
        if (!m_watcher->start())
            QSKIP("a status-notifier watcher already runs on this bus: run the test under dbus-run-session");
        // Qt, and the plug-in with it, settle on the kind of tray icon once per process;
        // with a host there now, that is a StatusNotifierItem for every test below.
        plugins::TrayPlugin settle;
        settle.setIcon(SystemTray::iconBase + QString(".png"), true);
        QVERIFY(settle.isShown());
        QTRY_COMPARE(m_watcher->items().size(), 1);
        settle.destroy();
    }

    void init()
    {
        m_watcher->setHostRegistered(true);
        if (m_watcher->thread() != m_bus->thread())
            QVERIFY(m_watcher->start());
        m_plugin = std::make_shared<plugins::TrayPlugin>();
        m_events.clear();
        m_shownChanges.clear();
        // Items of earlier tests have left the bus, and with it the watcher's list.
        QTRY_COMPARE(m_watcher->items(), QStringList());
    }

    void cleanup()
    {
        if (m_plugin)
            m_plugin->destroy();
        m_plugin.reset();
    }

    void registersWithTheHost()
    {
        listen();
        QVERIFY(!m_plugin->isShown());
        m_plugin->setIcon("assets/tray/tray_template_unread.png", true);
        QVERIFY(!itemName().isEmpty());
        QVERIFY(m_plugin->isShown());
        QCOMPARE(m_shownChanges, QList<bool>{true});
        const QDBusMessage pixmap = hostCall(itemName(), "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                                             "Get", {"org.kde.StatusNotifierItem", "IconPixmap"});
        QCOMPARE(pixmap.type(), QDBusMessage::ReplyMessage);
    }

    void missingAsset_data()
    {
        QTest::addColumn<QString>("asset");
        QTest::newRow("not there") << "assets/tray/none.png";
        QTest::newRow("outside the assets") << "/etc/passwd";
        QTest::newRow("climbing out") << "assets/../tray/tray.png";
    }
    void missingAsset()
    {
        QFETCH(QString, asset);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_plugin->setIcon(asset, false));
        QVERIFY(!m_plugin->isShown());
    }

    // What the host shows is what the menu items say; choosing one reports its key.
    void menuKeysAndLabels()
    {
        listen();
        m_plugin->setIcon("assets/tray/tray_template.png", true);
        m_plugin->setContextMenu(menu("Open Velmora"));
        const QString item = itemName();
        QList<test::TrayMenuEntry> entries;
        QTRY_COMPARE((entries = menuOf(item)).size(), 3);
        QCOMPARE(entries[0].label, "Open Velmora");
        QVERIFY(entries[0].enabled);
        QCOMPARE(entries[1].type, "separator");
        QCOMPARE(entries[2].label, "Quit");
        QVERIFY(!entries[2].enabled);

        test::clickTrayMenu(m_bus->connection(), item, entries[0].id);
        QTRY_COMPARE(m_events.size(), 1);
        QCOMPARE(int(m_events[0].kind), int(Kind::MenuItemClicked));
        QCOMPARE(m_events[0].key, "open");

        // New labels replace the old ones in place.
        m_plugin->setContextMenu(menu("Velmora öffnen"));
        QTRY_COMPARE(menuOf(item).value(0).label, "Velmora öffnen");
        QCOMPARE(menuOf(item).size(), 3);
    }

    void clicks_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("kind");
        QTest::newRow("left button") << "Activate" << int(Kind::LeftMouseDown);
        QTest::newRow("right button") << "ContextMenu" << int(Kind::RightMouseDown);
    }
    void clicks()
    {
        QFETCH(QString, method);
        QFETCH(int, kind);
        listen();
        m_plugin->setIcon("assets/tray/tray_template.png", true);
        hostCall(itemName(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", method, {10, 10});
        QTRY_COMPARE(m_events.size(), 1);
        QCOMPARE(int(m_events[0].kind), kind);
    }

    void followsTheHost()
    {
        listen();
        m_plugin->setIcon("assets/tray/tray_template.png", true);
        QVERIFY(m_plugin->isShown());
        m_watcher->setHostRegistered(false);
        QTRY_COMPARE(m_shownChanges, (QList<bool>{true, false}));
        m_watcher->setHostRegistered(true);
        QTRY_COMPARE(m_shownChanges, (QList<bool>{true, false, true}));
        m_watcher->stop();
        QTRY_COMPARE(m_shownChanges.size(), 4);
        QVERIFY(!m_shownChanges.last());
        QVERIFY(!m_plugin->isShown());
        QVERIFY(m_watcher->start()); // a tray host that starts again shows the icon again
        QTRY_COMPARE(m_shownChanges.size(), 5);
        QVERIFY(m_plugin->isShown());
    }

    void destroyTakesTheItemOff()
    {
        m_plugin->setIcon("assets/tray/tray_template.png", true);
        const QString item = itemName();
        QCOMPARE(hostCall(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", {0, 0}).type(),
                 QDBusMessage::ReplyMessage);
        m_plugin->destroy();
        QVERIFY(!m_plugin->isShown());
        QTRY_COMPARE(hostCall(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", {0, 0}).type(),
                     QDBusMessage::ErrorMessage);
    }

    // The tray service over the plug-in: active only while a host shows the icon.
    void trayActive_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("active");
        QTest::newRow("host") << "host" << true;
        QTest::newRow("watcher without a host") << "no host" << false;
        QTest::newRow("no watcher") << "no watcher" << false;
    }
    void trayActive()
    {
        QFETCH(QString, host);
        QFETCH(bool, active);
        if (host == "no host")
            m_watcher->setHostRegistered(false);
        if (host == "no watcher")
            m_watcher->stop();
        int opened = 0;
        auto tray = startTray(&opened);
        await(tray->update({"Open Velmora", "Quit"}, false));
        QCOMPARE(tray->active().value(), active);
        if (!active) {
            m_watcher->setHostRegistered(true);
            if (host == "no watcher")
                QVERIFY(m_watcher->start());
            QTRY_VERIFY(tray->active().value()); // a host turned up
        }
        hostCall(itemName(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", {0, 0});
        QTRY_COMPARE(opened, 1);
        await(tray->dispose());
        QVERIFY(!tray->active().value());
        QVERIFY(!m_plugin->isShown());
    }

    // A host that cannot draw menus asks for one with a right click; the tray pops it up.
    void rightClickPopsTheMenuUp()
    {
        int opened = 0;
        auto tray = startTray(&opened);
        await(tray->update({"Open Velmora", "Quit"}, true));
        QVERIFY(!visibleMenu());
        hostCall(itemName(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ContextMenu", {5, 5});
        QTRY_VERIFY(visibleMenu());
        QCOMPARE(visibleMenu()->actions().value(0)->data().toString(), "open");
        QCOMPARE(opened, 0);
        visibleMenu()->hide();
        await(tray->dispose());
    }
};

int main(int argc, char **argv)
{
    // Without a display the test still starts, to say why it skips.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestTrayPlugin test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_tray_plugin.moc"
