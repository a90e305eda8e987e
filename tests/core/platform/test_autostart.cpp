/*
 * Exercises Autostart over a method channel, first against the host's own handler and an XDG
 * autostart folder, then against handlers the test installs itself. Each test makes its own
 * messenger, sets up the host side on it, and only then calls Autostart and awaits the answers.
 * Where an empty answer is expected, the debug log is compared too, because it alone tells a host
 * without support from a failed call. The temporary directory is shared by the tests, so init()
 * clears its config folder between them.
 */
#include "core/platform/autostart.h"

#include "autostart.h"
#include "core/platform/debug_log_capture.h"
#include "support/coro.h"

#include "velmora/engine/method_channel.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using engine::EncodableValue;
using test::await;

Q_DECLARE_METATYPE(std::optional<bool>)

class TestAutostart : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // The host's own handler over an XDG autostart folder; no folder means the host cannot tell.
    void registerHost(engine::BinaryMessenger &messenger, bool withConfigFolder)
    {
        const QString exe = m_dir.filePath("bin/velmora");
        QDir().mkpath(m_dir.filePath("bin"));
        // Opening for writing creates an empty file, so the path handed to XdgAutostart names
        // something that exists.
        QFile(exe).open(QIODevice::WriteOnly);
        const QString config = withConfigFolder ? m_dir.filePath("config") : QString();
        host::registerAutostart(messenger, std::make_shared<host::XdgAutostart>(config, exe));
    }

private slots:
    // QtTest runs this before each test function and data row, so an entry left by an earlier test
    // cannot make the first isEnabled() answer true.
    void init() { QDir(m_dir.filePath("config")).removeRecursively(); }

    void againstTheHost()
    {
        engine::BinaryMessenger messenger;
        registerHost(messenger, true);
        const Autostart autostart(messenger);
        test::DebugLogCapture log;
        // Nothing in the test has created the config folder at this point: a missing entry reads
        // as false, not as nullopt.
        QCOMPARE(await(autostart.isEnabled()), std::optional<bool>(false));
        await(autostart.setEnabled(true));
        QCOMPARE(await(autostart.isEnabled()), std::optional<bool>(true));
        QVERIFY(QFile::exists(m_dir.filePath("config/autostart/velmora.desktop")));
        await(autostart.setEnabled(false));
        QCOMPARE(await(autostart.isEnabled()), std::optional<bool>(false));
        QCOMPARE(log.lines("Autostart: "), QStringList());
    }

    void hostCannotTell()
    {
        engine::BinaryMessenger messenger;
        registerHost(messenger, false);
        const Autostart autostart(messenger);
        test::DebugLogCapture log;
        QCOMPARE(await(autostart.isEnabled()), std::nullopt);
        await(autostart.setEnabled(true));
        QCOMPARE(await(autostart.isEnabled()), std::nullopt);
        QCOMPARE(log.lines("Autostart: "), QStringList()); // no support is not a failure
    }

    // Host answers that give none, each with its line in the debug log.
    void failures_data()
    {
        // The column picks the handler in failures(): "none" installs nothing, "error" replies
        // with an error, and other text replies with a string.
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("isEnabledLog");
        QTest::addColumn<QString>("setEnabledLog");
        QTest::newRow("no handler") << "none" << "Autostart: nothing answers \"isEnabled\" on velmora/autostart"
                                    << "Autostart: nothing answers \"setEnabled\" on velmora/autostart";
        QTest::newRow("an error") << "error" << "Autostart: \"isEnabled\" failed: denied: not allowed"
                                  << "Autostart: \"setEnabled\" failed: denied: not allowed";
        QTest::newRow("not a boolean") << "text"
                                       << "Autostart: \"isEnabled\" answered something other than a boolean"
                                       << ""; // setEnabled ignores its answer
    }
    void failures()
    {
        QFETCH(QString, host);
        QFETCH(QString, isEnabledLog);
        QFETCH(QString, setEnabledLog);
        engine::BinaryMessenger messenger;
        if (host != "none") {
            // The channel object is a temporary, so the handler has to stay with the messenger
            // after this statement for the calls below to reach it.
            engine::MethodChannel(messenger, Autostart::channel)
                .setMethodCallHandler([host](const engine::MethodCall &, const engine::MethodResponder &reply) {
                    if (host == "error")
                        reply.error("denied", "not allowed");
                    else
                        reply.success(EncodableValue("yes"));
                });
        }
        const Autostart autostart(messenger);
        {
            // The scope ends this capture before the next begins: DebugLogCapture keeps one
            // current instance in a static pointer, and the second check must not see the line
            // from isEnabled().
            test::DebugLogCapture log;
            QCOMPARE(await(autostart.isEnabled()), std::nullopt);
            QCOMPARE(log.lines("Autostart: "), QStringList{isEnabledLog});
        }
        test::DebugLogCapture log;
        await(autostart.setEnabled(true));
        // An empty text means no line at all. A list holding one empty string has size 1 and would
        // not equal the empty log.
        QCOMPARE(log.lines("Autostart: "), setEnabledLog.isEmpty() ? QStringList() : QStringList{setEnabledLog});
    }

    void setEnabledSendsTheBareBoolean_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("true") << true;
        QTest::newRow("false") << false;
    }
    // The handler keeps the call it received, and the comparison with EncodableValue(enabled)
    // fails if the boolean comes wrapped in a map or list.
    void setEnabledSendsTheBareBoolean()
    {
        QFETCH(bool, enabled);
        engine::BinaryMessenger messenger;
        std::optional<engine::MethodCall> received;
        engine::MethodChannel(messenger, Autostart::channel)
            .setMethodCallHandler([&](const engine::MethodCall &call, const engine::MethodResponder &reply) {
                received = call;
                reply.success();
            });
        await(Autostart(messenger).setEnabled(enabled));
        QVERIFY(received.has_value());
        QCOMPARE(QString::fromStdString(received->method), "setEnabled");
        QVERIFY(received->arguments == EncodableValue(enabled));
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "test_autostart.moc"
