/*
 * Drives SystemNotifier through the real local-notification plug-in and over D-Bus to a fake
 * service that records what it is sent. Calls run from the notifier through the plug-in to the
 * service, and clicks come back as ActionInvoked signals that end up in m_taps. init() makes a
 * fresh registry, plug-in and notifier for each test, while the test itself starts the service and
 * then the notifier, since a notifier started without a service stays unready. Two kinds of id are
 * in play: the application's own, passed to show(), and the one the service assigns.
 */
#include "core/platform/system_notifier.h"

#include "core/platform/debug_log_capture.h"
#include "local_notifications_plugin.h"
#include "plugins/dbus_fakes.h"
#include "support/coro.h"
#include "velmora/engine/plugins.h"

#include <QDBusConnectionInterface>
#include <QtTest>

using namespace velmora;
using test::await;
using test::FakeNotificationService;

// Lets tap_data() use the type as a table column and tap() fetch it.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

struct Tap {
    QString payload;
    std::optional<QString> token;
};

} // namespace

// The notifier over the real plug-in, against a stand-in notification service on the session bus.
class TestSystemNotifier : public QObject {
    Q_OBJECT

    std::unique_ptr<test::FakeBus> m_bus;
    // Declared after the bus it is built on, so it is destroyed before it.
    std::unique_ptr<FakeNotificationService> m_service;
    engine::BinaryMessenger m_messenger;
    std::unique_ptr<engine::PluginRegistry> m_registry;
    std::unique_ptr<SystemNotifier> m_notifier;
    QList<Tap> m_taps;

    // The default capabilities leave out "body-markup", so bodies go out unescaped unless a test
    // asks for that capability.
    void startService(const QStringList &capabilities = {"body", "actions"})
    {
        m_service = std::make_unique<FakeNotificationService>(*m_bus, capabilities);
        if (!m_service->start())
            QSKIP("another notification service owns the name on this bus: run the test under dbus-run-session");
    }
    // Taps are appended from the event loop some time after the click, so tests wait for m_taps to
    // fill before they read it.
    void startNotifier()
    {
        await(m_notifier->start([this](const QString &payload, const std::optional<QString> &token) {
            m_taps << Tap{payload, token};
        }));
    }
    // Waits until the notifier has finished, so the caller can inspect the service straight
    // afterwards. A test that needs two calls underway at once has to use the notifier directly.
    void show(qint64 id, const QString &title, const QString &body, std::optional<QString> payload = std::nullopt)
    {
        await(m_notifier->show({id, title, body, std::move(payload)}));
    }
    // Finds the service's id by title, as the test only knows the application's id. The 0 for an
    // unknown title cannot be mistaken for a real one, because the notification protocol does not
    // assign it.
    uint serviceIdOf(const QString &title) const
    {
        for (const auto &s : m_service->shown())
            if (s.summary == title)
                return s.id;
        return 0;
    }
    QStringList shownTitles() const
    {
        QStringList out;
        for (const auto &s : m_service->shown())
            out << s.summary;
        return out;
    }
    QStringList tappedPayloads() const
    {
        QStringList out;
        for (const Tap &t : m_taps)
            out << t.payload;
        return out;
    }

private slots:
    // A skip at this point skips the whole test class. The bus connection is made once and shared
    // by the tests.
    void initTestCase()
    {
        if (const QString reason = test::FakeBus::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        m_bus = std::make_unique<test::FakeBus>();
    }

    // The new plug-in knows none of the ids of the test before, so a reused number such as 2 or 7
    // starts out as a new notification.
    void init()
    {
        m_registry = std::make_unique<engine::PluginRegistry>(m_messenger);
        m_registry->add(engine::plugin_names::localNotifications, std::make_shared<plugins::LocalNotificationsPlugin>());
        m_notifier = SystemNotifier::forPlatform(*m_registry);
        m_taps.clear();
    }

    void cleanup()
    {
        m_notifier.reset();
        m_registry.reset();
        m_service.reset();
    }

    // Without start() the three calls must finish quietly: nothing reaches the service and nothing
    // is logged.
    void nothingBeforeStart()
    {
        startService();
        test::DebugLogCapture log;
        show(2, "Ada", "hello");
        await(m_notifier->cancel(2));
        await(m_notifier->cancelAll());
        QCOMPARE(m_service->notifyCalls(), 0);
        QCOMPARE(log.lines("SystemNotifier: "), QStringList());
    }

    void show()
    {
        startService();
        startNotifier();
        show(2, "Ada Lovelace", "The engine is ready", "{\"note\":1}");
        const auto shown = m_service->shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].summary, "Ada Lovelace");
        QCOMPARE(shown[0].body, "The engine is ready");
        // Zero asks the service for a new notification instead of replacing one.
        QCOMPARE(shown[0].replacesId, 0u);
        // The list alternates keys and labels, so index 0 is the key of the first action.
        QCOMPARE(shown[0].actions.value(0), "default"); // a click on the notification opens it
    }

    // Our texts are plain: where the service reads markup, the body is escaped for it.
    void plainBody_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("sent");
        const QString body = "<b>5 > 3</b> & \"more\"";
        QTest::newRow("plain service") << QStringList{"body", "actions"} << body;
        QTest::newRow("markup service") << QStringList{"body", "body-markup", "actions"}
                                        << "&lt;b&gt;5 &gt; 3&lt;/b&gt; &amp; &quot;more&quot;";
    }
    // The title carries markup too and must arrive unchanged from both services. value(0) gives an
    // empty entry if nothing was shown, so the comparison fails without reading past the list.
    void plainBody()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, sent);
        startService(capabilities);
        startNotifier();
        show(2, "<i>title</i>", "<b>5 > 3</b> & \"more\"");
        QCOMPARE(m_service->shown().value(0).body, sent);
        QCOMPARE(m_service->shown().value(0).summary, "<i>title</i>"); // the summary is never markup
    }

    void replaceKeepsOne()
    {
        startService();
        startNotifier();
        show(7, "first", "one");
        // Read before the second show, after which the title "first" is no longer there to look
        // up.
        const uint first = serviceIdOf("first");
        show(7, "second", "two");
        QCOMPARE(shownTitles(), QStringList{"second"});
        QCOMPARE(m_service->shown()[0].replacesId, first);
        show(9, "other", "three");
        QCOMPARE(shownTitles(), (QStringList{"second", "other"}));
    }

    // The second show must learn the service's id from the first one's answer.
    void replaceWhileTheFirstIsUnderway()
    {
        startService();
        startNotifier();
        // Both calls are started before either is awaited, so the second begins without the
        // service's id for the first. If it did not wait for that answer, it would ask for a new
        // notification and both titles would stay up.
        QCoro::Task<void> a = m_notifier->show({7, "first", "one", std::nullopt});
        QCoro::Task<void> b = m_notifier->show({7, "second", "two", std::nullopt});
        await(std::move(a));
        await(std::move(b));
        QCOMPARE(shownTitles(), QStringList{"second"});
    }

    void replaceAfterDismissShowsAgain()
    {
        startService();
        startNotifier();
        show(7, "first", "one");
        m_service->dismiss(serviceIdOf("first"));
        // The dismissal is seen through before the same id is used again, so the second show
        // starts with nothing on screen to replace.
        QTRY_VERIFY(m_service->shown().isEmpty());
        show(7, "second", "two");
        QCOMPARE(shownTitles(), QStringList{"second"});
    }

    void cancel()
    {
        startService();
        startNotifier();
        show(2, "a", "one");
        show(3, "b", "two");
        await(m_notifier->cancel(2));
        QCOMPARE(shownTitles(), QStringList{"b"});
        await(m_notifier->cancel(2)); // no longer ours to close
        // Still 1 after two cancels: the second finds no notification under that id and sends
        // nothing to the service.
        QCOMPARE(m_service->closeCalls(), 1);
    }

    void cancelAll()
    {
        startService();
        startNotifier();
        show(1, "kept running", "");
        show(4, "note", "");
        show(5, "chat", "");
        await(m_notifier->cancelAll());
        QCOMPARE(shownTitles(), QStringList());
        show(4, "note again", "");
        // Id 4 was in use before cancelAll(), so a nonzero value here would mean that the old
        // service id had been kept.
        QCOMPARE(m_service->shown().value(0).replacesId, 0u); // a new notification, not a replacement
    }

    void tap_data()
    {
        QTest::addColumn<std::optional<QString>>("payload");
        QTest::addColumn<QString>("received");
        QTest::newRow("payload") << std::optional<QString>("{\"route\":\"/ports/ab\",\"note\":12}")
                                 << "{\"route\":\"/ports/ab\",\"note\":12}";
        // A notification without a payload still reports its click, with an empty text in place of
        // the payload.
        QTest::newRow("none") << std::optional<QString>() << "";
    }
    void tap()
    {
        QFETCH(std::optional<QString>, payload);
        QFETCH(QString, received);
        startService();
        startNotifier();
        show(26, "note", "body", payload);
        m_service->invokeAction(serviceIdOf("note"), "default");
        QTRY_COMPARE(m_taps.size(), 1);
        QCOMPARE(m_taps[0].payload, received);
        // The click carried only an id and an action key, so no token may be reported.
        QVERIFY(!m_taps[0].token.has_value());
    }

    // Each row does something that must not open notification "first"; then the service
    // reports a real click on "second", which must be the only one to arrive.
    void ignoredActions_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("forged by another peer") << "forged broadcast";
        QTest::newRow("forged, sent straight to us") << "forged direct";
        QTest::newRow("another action") << "other action";
        QTest::newRow("an id the service never gave us") << "foreign id";
        QTest::newRow("after the user dismissed it") << "dismissed";
    }
    // The click on "second" serves as an end marker. Signals from one sender arrive in order, so a
    // tap wrongly accepted for "first" would already be in the list ahead of it, and the final
    // comparison would show it.
    void ignoredActions()
    {
        QFETCH(QString, what);
        startService();
        startNotifier();
        show(2, "first", "", "first payload");
        show(3, "second", "", "second payload");
        const uint first = serviceIdOf("first");

        if (what.startsWith("forged")) {
            // A separate connection has its own unique name on the bus. Path, interface, member
            // and arguments match a real signal, so only the sender gives the forgery away.
            QDBusConnection forger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "forger");
            // A targeted signal goes straight to this connection and does not depend on the match
            // rules that filter broadcasts.
            const QString target = QDBusConnection::sessionBus().baseService();
            QDBusMessage signal = what == "forged direct"
                                      ? QDBusMessage::createTargetedSignal(target, FakeNotificationService::path,
                                                                           FakeNotificationService::service, "ActionInvoked")
                                      : QDBusMessage::createSignal(FakeNotificationService::path,
                                                                   FakeNotificationService::service, "ActionInvoked");
            signal << first << QStringLiteral("default");
            QVERIFY(forger.send(signal));
            forger.interface()->isServiceRegistered("org.example.flush"); // the bus has it before the real click
            QDBusConnection::disconnectFromBus("forger");
        } else if (what == "other action") {
            m_service->invokeAction(first, "reply");
        } else if (what == "foreign id") {
            m_service->invokeAction(first + 1000, "default");
        } else if (what == "dismissed") {
            // Once dismissed, the id must be forgotten, so the action that follows it finds
            // nothing to open.
            m_service->dismiss(first);
            m_service->invokeAction(first, "default");
        }
        m_service->invokeAction(serviceIdOf("second"), "default");
        QTRY_COMPARE(m_taps.size(), 1);
        QCOMPARE(tappedPayloads(), QStringList{"second payload"});
    }

    // A restarted service numbers its notifications afresh; ids of the old one mean nothing to it.
    void successorService()
    {
        startService();
        startNotifier();
        show(2, "first", "", "first payload");
        m_service.reset();
        // The successor sits on a connection of its own, so the service name passes to an owner
        // with a different unique name.
        test::FakeBus otherBus;
        m_service = std::make_unique<FakeNotificationService>(otherBus, QStringList{"body", "actions"});
        QVERIFY(m_service->start());
        // Shown before id 2 on purpose. Suppose the old service gave "first" the id 1 and the new
        // one gives 1 to "second": a remembered 1 would then make "first again" replace "second",
        // and only one title would be left.
        show(3, "second", "", "second payload");
        show(2, "first again", "", "first payload");
        QCOMPARE(shownTitles(), (QStringList{"second", "first again"}));
        m_service->invokeAction(serviceIdOf("second"), "default");
        QTRY_COMPARE(tappedPayloads(), QStringList{"second payload"});
        // The service was built on otherBus, a local, so it has to go first. cleanup() runs only
        // after otherBus is gone.
        m_service.reset();
    }

    void idOutsideTheRange_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::newRow("2^31") << (qint64(1) << 31);
        // Works out to -2147483649, one below the smallest 32-bit value. The arithmetic is done in
        // qint64, so it does not overflow.
        QTest::newRow("below -2^31") << -(qint64(1) << 31) - 1;
    }
    void idOutsideTheRange()
    {
        QFETCH(qint64, id);
        startService();
        startNotifier();
        test::DebugLogCapture log;
        show(id, "big", "");
        QCOMPARE(log.lines("SystemNotifier: "),
                 QStringList{QStringLiteral("SystemNotifier: the notification id %1 is outside the 32-bit range").arg(id)});
        QCOMPARE(m_service->notifyCalls(), 0);
        // 2147483647 is the last id that fits, one less than the first row's. It must still be
        // shown, and the refusal before it must not have upset the notifier.
        show(std::numeric_limits<qint32>::max(), "largest", "");
        QCOMPARE(shownTitles(), QStringList{"largest"});
    }

    // Starting without a service has to finish with one logged error and not hang.
    void serviceMissing()
    {
        test::DebugLogCapture log;
        startNotifier();
        QCOMPARE(log.lines("SystemNotifier: ").size(), 1);
        QVERIFY(log.lines("SystemNotifier: ")[0].contains("org.freedesktop.DBus.Error.ServiceUnknown"));
        // Not ready: later calls do nothing, even once a service turns up.
        startService();
        show(2, "a", "");
        QCOMPARE(m_service->notifyCalls(), 0);
    }

    void withoutPlugin()
    {
        m_registry = std::make_unique<engine::PluginRegistry>(m_messenger);
        m_notifier = SystemNotifier::forPlatform(*m_registry);
        test::DebugLogCapture log;
        startNotifier();
        show(2, "a", "");
        // Both the start and the show ran under this capture, yet the reason appears once: the
        // later call stays quiet.
        QCOMPARE(log.lines("SystemNotifier: "), QStringList{"SystemNotifier: no local-notification plug-in is registered"});
    }
};

QTEST_MAIN(TestSystemNotifier)
#include "test_system_notifier.moc"
