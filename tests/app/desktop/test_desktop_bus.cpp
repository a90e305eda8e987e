// Chat alerts through the real notifier and plug-in, against a stand-in notification service
// on the session bus: the service numbers notifications itself, so replacing, withdrawing
// and clicking must go through its ids.
#include "app/desktop_integration.h"

#include "features/notifications/desktop_test_support.h"
#include "local_notifications_plugin.h"
#include "plugins/dbus_fakes.h"
#include "standin/inbox_demo.h"
#include "support/fake_navigator.h"
#include "velmora/engine/plugins.h"

#include <QtTest>

using namespace velmora;
using test::await;
using test::FakeNotificationService;

class TestDesktopBus : public QObject {
    Q_OBJECT

    std::unique_ptr<test::FakeBus> m_bus;
    std::unique_ptr<FakeNotificationService> m_service;
    engine::BinaryMessenger m_messenger;
    std::unique_ptr<engine::PluginRegistry> m_registry;
    std::unique_ptr<test::DesktopFixture> m_fx;
    std::unique_ptr<DesktopIntegration> m_desktop;
    test::FakeNavigator m_router;

private slots:
    void initTestCase()
    {
        if (const QString reason = test::FakeBus::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        m_bus = std::make_unique<test::FakeBus>();
        m_service = std::make_unique<FakeNotificationService>(*m_bus, QStringList{"body", "actions"});
        if (!m_service->start())
            QSKIP("another notification service owns the name on this bus: run the test under dbus-run-session");
    }
    void cleanupTestCase()
    {
        m_desktop.reset();
        m_fx.reset();
        m_registry.reset();
        m_service.reset();
    }

    void chatAlertReplacedClickedAndWithdrawn()
    {
        m_registry = std::make_unique<engine::PluginRegistry>(m_messenger);
        m_registry->add(engine::plugin_names::localNotifications, std::make_shared<plugins::LocalNotificationsPlugin>());
        m_fx = std::make_unique<test::DesktopFixture>(true);
        m_fx->signIn();
        QVERIFY(m_fx->goLive());
        DesktopIntegration::Options options;
        options.startTimer = m_fx->clock.starter();
        options.inFront = [] { return false; };
        options.listenFront = [](std::function<void()>) { return Subscription(); };
        m_desktop = std::make_unique<DesktopIntegration>(*m_fx->services, std::make_unique<test::FakeTray>(),
                                                         SystemNotifier::forPlatform(*m_registry), options);
        await(m_desktop->start(m_router, true));

        standin::pushMessage(*m_fx->server, 101, 3, "Tiles are batched now.");
        QTRY_COMPARE(m_service->shown().size(), 1);
        const uint first = m_service->shown().first().id;
        QCOMPARE(m_service->shown().first().summary, QStringLiteral("Aiko Sato \u00B7 Harbor mobile app"));

        // The same port's next message takes the place of the first, under the service's id.
        standin::pushMessage(*m_fx->server, 101, 2, "Great, merging.");
        QTRY_COMPARE(m_service->notifyCalls(), 2);
        QTRY_COMPARE(m_service->shown().size(), 1);
        QCOMPARE(m_service->shown().first().replacesId, first);
        QCOMPARE(m_service->shown().first().body, QStringLiteral("Great, merging."));

        // Another port's message stands beside it.
        standin::pushMessage(*m_fx->server, 102, 5, "Feed is back.");
        QTRY_COMPARE(m_service->shown().size(), 2);

        // A click comes back with the payload: the window opens on the port's chat.
        m_service->invokeAction(m_service->shown().first().id, QStringLiteral("default"));
        QTRY_VERIFY(m_fx->window->isVisible());
        QCOMPARE(m_router.went, QStringList{"/messages?port=NQ4TZP"});

        // Read elsewhere: Atlas's alert goes, quitting takes the rest.
        standin::pushRead(*m_fx->server, 102);
        const auto atlasShown = [this] {
            const auto shown = m_service->shown();
            return std::any_of(shown.begin(), shown.end(),
                               [](const auto &s) { return s.summary.endsWith(QStringLiteral("Atlas data pipeline")); });
        };
        QTRY_VERIFY(!atlasShown());
        await(m_desktop->quit());
        QTRY_VERIFY(m_service->shown().isEmpty());
        QCOMPARE(m_fx->windowDestroyed, 1);
    }
};

QTEST_MAIN(TestDesktopBus)
#include "test_desktop_bus.moc"
