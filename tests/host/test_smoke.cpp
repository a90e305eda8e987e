// Starts the real program on the X display and checks what a user sees.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Ids of mapped top-level windows titled "Velmora" that belong to the process.
QStringList visibleWindows(qint64 pid)
{
    QProcess xdotool;
    xdotool.start("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Velmora$"});
    xdotool.waitForFinished(5000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestSmoke : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QProcessEnvironment m_env;

    void start(QProcess &p, const QStringList &args = {})
    {
        p.setProcessEnvironment(m_env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(qEnvironmentVariable("VELMORA_BIN"), args);
        QVERIFY(p.waitForStarted(5000));
    }
    static void stop(QProcess &p)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(5000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (scripts/test provides one)");
        QVERIFY(m_home.isValid());
        QFile::setPermissions(m_home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QT_QPA_PLATFORM", "xcb");
        m_env.insert("XDG_RUNTIME_DIR", m_home.path());
        m_env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
        m_env.insert("HOME", m_home.path());
    }

    void windowOpensAndASecondLaunchHandsOver()
    {
        QProcess first;
        start(first);
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows(first.processId()).isEmpty(), 30000);

        QProcess second;
        start(second);
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    void hiddenStartShowsOnSecondLaunch()
    {
        QProcess first;
        start(first, {"--hidden"});
        // The program is up once it answers a second launch; its window stays unmapped until then.
        QProcess second;
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_home.filePath("velmora.instance")), 30000);
        QVERIFY(visibleWindows(first.processId()).isEmpty());
        start(second);
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows(first.processId()).isEmpty(), 30000);
        stop(first);
    }
};

QTEST_GUILESS_MAIN(TestSmoke)
#include "test_smoke.moc"
