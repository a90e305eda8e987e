// Starts the real program on the X display and checks what a user sees, and that it
// ends the way a user ends it: the window's close button or the tray's Quit.
#include "plugins/dbus_fakes.h"

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <memory>
#include <vector>

namespace {

// A program built with the sanitizers starts and ends several times slower.
constexpr int patient(int ms)
{
#ifdef __SANITIZE_ADDRESS__
    return ms * 4;
#else
    return ms;
#endif
}

// Ids of mapped top-level windows titled "Velmora" that belong to the process. Other tests
// share the display, and a window of theirs that goes during the search can make it come back
// empty: wait for a window with qWaitFor, which ends on a success, not with QTRY_*, which asks again.
QStringList visibleWindows(qint64 pid)
{
    QProcess xdotool;
    xdotool.start("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Velmora$"});
    xdotool.waitForFinished(5000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                                                     &free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// What a window manager sends when the user clicks the window's close button.
bool askToClose(const QString &window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    bool delivered = false;
    if (!xcb_connection_has_error(connection)) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window.toUInt();
        event.type = atom(connection, "WM_PROTOCOLS");
        event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // Checked, so the server has taken the request before we hang up: a server that sees
        // the hang-up first drops what it has not read of this connection.
        const auto sent = xcb_send_event_checked(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                                                 reinterpret_cast<const char *>(&event));
        xcb_generic_error_t *error = xcb_request_check(connection, sent);
        delivered = !error;
        free(error);
    }
    xcb_disconnect(connection);
    return delivered;
}

} // namespace

class TestSmoke : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;
    QTemporaryDir &home() const { return *m_folder; }
    QProcessEnvironment m_env;
    std::vector<std::unique_ptr<QProcess>> m_launched;

    QProcess &launch(const QStringList &args = {}, const QProcessEnvironment &env = {})
    {
        auto &p = *m_launched.emplace_back(std::make_unique<QProcess>());
        p.setProcessEnvironment(env.isEmpty() ? m_env : env);
        p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        p.start(qEnvironmentVariable("VELMORA_BIN"), args);
        if (!p.waitForStarted(5000))
            qWarning("the program did not start");
        return p;
    }
    // Someone listens on the single-instance socket.
    bool answering() const
    {
        QLocalSocket socket;
        socket.connectToServer(home().filePath("velmora.instance"));
        return socket.waitForConnected(1000);
    }
    QString preferences() const
    {
        QFile file(home().filePath("config/velmora/preferences.ini"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static void expectCleanExit(QProcess &p)
    {
        QVERIFY2(p.state() == QProcess::NotRunning || p.waitForFinished(patient(30000)), "the program did not end");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }
    // The user closes the window once; no tray host runs, so the program quits.
    static void closeWindow(QProcess &p)
    {
        QStringList windows;
        QVERIFY(QTest::qWaitFor([&] { return !(windows = visibleWindows(p.processId())).isEmpty(); }, patient(30000)));
        QVERIFY(askToClose(windows.constFirst()));
        expectCleanExit(p);
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (scripts/test provides one)");
    }

    // Every check starts as a new user would: no preferences, no program running.
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(home().isValid());
        QFile::setPermissions(home().path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QT_QPA_PLATFORM", "xcb");
        m_env.insert("XDG_RUNTIME_DIR", home().path());
        m_env.insert("XDG_CONFIG_HOME", home().filePath("config"));
        m_env.insert("HOME", home().path());
    }

    void cleanup()
    {
        // A failed check must not leave a program behind for the next one to meet.
        for (auto &p : m_launched) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        m_launched.clear();
        m_folder.reset();
    }

    void windowOpensAndASecondLaunchHandsOver()
    {
        QProcess &first = launch();
        QVERIFY(QTest::qWaitFor([&] { return !visibleWindows(first.processId()).isEmpty(); }, patient(30000)));

        QProcess &second = launch();
        expectCleanExit(second);
        QCOMPARE(first.state(), QProcess::Running);

        // What the program keeps of its window is on disk, and stays there through the quit.
        QTRY_VERIFY_WITH_TIMEOUT(preferences().contains("velmora.window.bounds"), patient(10000));
        closeWindow(first);
        QVERIFY2(preferences().contains("velmora.window.bounds"), qPrintable(preferences()));
        QVERIFY(!answering());
    }

    void hiddenStartShowsOnSecondLaunch()
    {
        QProcess &first = launch({"--hidden"});
        // The program is up once it answers on its socket; its window stays unmapped until a second launch.
        QTRY_VERIFY_WITH_TIMEOUT(answering(), patient(30000));
        QVERIFY(visibleWindows(first.processId()).isEmpty());
        QProcess &second = launch();
        expectCleanExit(second);
        closeWindow(first);
    }

    void launchesAtTheSameMomentRunOnce()
    {
        QProcess &a = launch();
        QProcess &b = launch();
        QTRY_VERIFY_WITH_TIMEOUT(a.state() == QProcess::NotRunning || b.state() == QProcess::NotRunning, patient(30000));
        QProcess &handedOver = a.state() == QProcess::NotRunning ? a : b;
        QProcess &running = &handedOver == &a ? b : a;
        expectCleanExit(handedOver);
        QCOMPARE(running.state(), QProcess::Running);
        closeWindow(running);
    }

    // A program that was killed leaves its socket and lock behind; the next launch takes them.
    void aKilledProgramDoesNotBlockTheNext()
    {
        QProcess &killed = launch();
        QTRY_VERIFY_WITH_TIMEOUT(answering(), patient(30000));
        killed.kill();
        QVERIFY(killed.waitForFinished(5000));
        QVERIFY(QFile::exists(home().filePath("velmora.instance")));

        QProcess &next = launch();
        closeWindow(next);
    }

    void trayQuitEndsTheProgram()
    {
        if (const QString reason = velmora::test::FakeBus::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        velmora::test::FakeBus bus;
        velmora::test::FakeStatusNotifierWatcher watcher(bus, true);
        QVERIFY(watcher.start());

        QProcess &program = launch();
        QTRY_COMPARE_WITH_TIMEOUT(watcher.items().size(), 1, patient(30000));
        const QString item = watcher.items().constFirst();
        QList<velmora::test::TrayMenuEntry> menu;
        QTRY_VERIFY_WITH_TIMEOUT(!(menu = velmora::test::trayMenuOf(bus.connection(), item)).isEmpty(), patient(10000));
        const auto quit = std::find_if(menu.begin(), menu.end(), [](const auto &entry) { return entry.label == "Quit"; });
        QVERIFY(quit != menu.end());
        velmora::test::clickTrayMenu(bus.connection(), item, quit->id);
        expectCleanExit(program);
        watcher.stop();
    }

    // Preferences that cannot be read end the program with a reason, and leave no claim behind.
    void failedStartEndsTheProgram()
    {
        QTemporaryDir config;
        QVERIFY(QDir().mkpath(config.filePath("velmora/preferences.ini")));
        QProcessEnvironment env = m_env;
        env.insert("XDG_CONFIG_HOME", config.path());
        QProcess &broken = launch({}, env);
        QVERIFY(broken.waitForFinished(patient(30000)));
        QCOMPARE(broken.exitStatus(), QProcess::NormalExit);
        QCOMPARE(broken.exitCode(), 1);
        QVERIFY(broken.readAllStandardError().contains("velmora: cannot start: the preferences could not be loaded"));

        QProcess &next = launch();
        closeWindow(next);
    }
};

QTEST_GUILESS_MAIN(TestSmoke)
#include "test_smoke.moc"
