// The session record in a real Secret Service. The test runs its own D-Bus
// daemon (no service activation) and an unlocked gnome-keyring-daemon with a
// private home on it, so it never meets a desktop's keyring or another test.
#include "core/storage/keychain_credential_store.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/auth_test_support.h"
#include "preferences_plugin.h"
#include "standin/standin_server.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <csignal>

using namespace velmora;
using standin::StandinServer;

namespace {

// initTestCase() puts a directory in place of %1, and the daemon picks the socket name inside it,
// which is why its address has to be read back. No service directory is listed, so the bus cannot
// start a Secret Service on demand; storeMissing() relies on that. Owning names is denied unless a
// policy allows it, and the keyring daemon needs to own one.
const char *const busConfig =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:dir=%1</listen>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

const QString service = QStringLiteral("org.freedesktop.secrets");

} // namespace

class TestAuthKeyring : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both processes are declared after m_dir, so they are destroyed before the directory that
    // holds their socket and keyring files is deleted.
    QProcess m_bus;
    QProcess m_keyring;
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<ApiClient> m_client;
    std::shared_ptr<plugins::PreferencesPlugin> m_platform;
    std::unique_ptr<PrefsKeyValueStore> m_prefs;
    std::unique_ptr<AuthController> m_auth;

    QString prefsFile() const { return m_dir.filePath("config/preferences.ini"); }

    // A missing file reads as empty, so the checks that a token is absent also hold when no
    // preferences were ever written.
    QByteArray prefsOnDisk() const
    {
        QFile file(prefsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A new start of the program: preferences loaded from disk, a new controller.
    void start()
    {
        // The controller was made with these preferences and so goes before them. The plugin is
        // replaced as well, so that everything the new controller sees comes from the file and not
        // from memory.
        m_auth.reset();
        m_prefs.reset();
        m_platform = std::make_shared<plugins::PreferencesPlugin>(prefsFile());
        m_prefs = test::await(PrefsKeyValueStore::create(m_platform));
        m_auth = std::make_unique<AuthController>(AuthApi(*m_client), *m_prefs, std::make_shared<KeychainCredentialStore>());
        m_client->auth = m_auth.get();
    }

    // The item as the Secret Service itself answers it, through its own command-line client.
    std::optional<QString> lookup()
    {
        QProcess tool;
        // The attributes must match those the credential store files its items under. The tool
        // finds the private bus through the environment variable set in initTestCase().
        tool.start("secret-tool", {"lookup", "server", "Velmora", "user", AuthController::sessionItem});
        // A non-zero exit is how the tool says that nothing matched; a tool that cannot start or
        // takes over ten seconds gives the same empty result.
        if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    // Takes over the call and notes the thread in which its answer resumes. The list is held by
    // reference, so it must outlive the task; a call that throws adds nothing to it.
    static QCoro::Task<void> noted(QCoro::Task<void> call, QList<QThread *> &answeredIn)
    {
        co_await std::move(call);
        answeredIn.append(QThread::currentThread());
    }

    // Plain calls: an introspected QDBusInterface leaves its meta-object in the bus's cache.
    static QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                             const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message);
    }

    bool keyringReady()
    {
        auto *bus = QDBusConnection::sessionBus().interface();
        // The daemon can own its bus name before the login keyring exists, so the name alone is
        // not enough. The path "/" is the service's way of saying that the default alias points to
        // no collection.
        if (!bus || !bus->isServiceRegistered(service))
            return false;
        const QDBusReply<QDBusObjectPath> alias = call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                                                       "ReadAlias", {QStringLiteral("default")});
        return alias.isValid() && alias.value().path() != "/";
    }

    void startKeyring()
    {
        // Lets each test ask for the keyring by itself, so a test run alone works just like one in
        // the full sequence.
        if (m_keyring.state() == QProcess::Running)
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = m_dir.filePath("home");
        QDir().mkpath(home + "/.local/share");
        QDir().mkpath(m_dir.filePath("run"));
        // A runtime directory is meant to be open to its owner alone.
        QFile::setPermissions(m_dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_RUNTIME_DIR", m_dir.filePath("run"));
        m_keyring.setProcessEnvironment(env);
        m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With --unlock the daemon reads the password from its standard input, and --foreground
        // keeps it as the process that m_keyring watches and can end.
        m_keyring.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
        QVERIFY(m_keyring.waitForStarted());
        // The password of the new login keyring: an empty line.
        m_keyring.write("\n");
        m_keyring.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(keyringReady(), 20000);
    }

    void lockKeyring()
    {
        const QString login = QStringLiteral("/org/freedesktop/secrets/aliases/default");
        const QDBusReply<void> locked = call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
                                             {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(login)})});
        QVERIFY2(locked.isValid(), qPrintable(locked.error().message()));
        // The reply to Lock is not taken as proof; the property is read until the collection says
        // it is locked. A failed read counts as not locked, so it is tried again until the time
        // runs out.
        QTRY_VERIFY(QDBusReply<QDBusVariant>(call(login, "org.freedesktop.DBus.Properties", "Get",
                                                  {QStringLiteral("org.freedesktop.Secret.Collection"),
                                                   QStringLiteral("Locked")}))
                        .value()
                        .variant()
                        .toBool());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Skipping here skips all tests of the class, so a machine without these programs reports
        // a skip and not a failure.
        for (const char *program : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool"})
            if (QStandardPaths::findExecutable(program).isEmpty())
                QSKIP(qPrintable(QString("no %1 here: the credential-store test needs a D-Bus daemon and a Secret "
                                         "Service (scripts/deps installs dbus, gnome-keyring and libsecret-tools)")
                                     .arg(program)));

        // The private bus, before anything in this process talks to D-Bus.
        QDir().mkpath(m_dir.filePath("bus"));
        QFile config(m_dir.filePath("bus.conf"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QString::fromLatin1(busConfig).arg(m_dir.filePath("bus")).toUtf8());
        config.close();
        m_bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The address goes to standard output, which stays readable because only the error channel
        // is forwarded. Without --nofork the started process could end while the daemon ran on out
        // of reach.
        m_bus.start("dbus-daemon", {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
        QVERIFY(m_bus.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Qt connects to the session bus on first use and keeps that connection, so the variable
        // has to be set before the first sessionBus() call below. Child processes started later
        // inherit it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        // The desktop must not steer the credential store to another backend.
        for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
            qunsetenv(name);
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the private session bus cannot be reached");

        m_server = std::make_unique<StandinServer>();
        m_server->start();
        m_client = std::make_unique<ApiClient>([] { return QStringLiteral("en"); }, QString::fromStdString(m_server->origin()));
    }

    void cleanupTestCase()
    {
        m_auth.reset();
        m_prefs.reset();
        m_platform.reset();
        m_client.reset();
        m_server.reset();
        // The Secret Service client ends a process whose session bus goes away (GDBus raises
        // SIGTERM in the credential store's thread); here the bus goes first on purpose.
        std::signal(SIGTERM, SIG_IGN);
        // The keyring ends before the bus it is connected to. After a skip neither was started,
        // and both are passed over.
        for (QProcess *process : {&m_keyring, &m_bus}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
    }

    // No Secret Service at all: signed out at start, signed in for this run only, never a plain copy.
    void storeMissing()
    {
        // Guards the order of the tests: with a keyring already running, the two failures expected
        // below would not happen.
        QVERIFY(m_keyring.state() == QProcess::NotRunning);
        start();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^AuthController: cannot read"));
        test::await(m_auth->restore());
        QCOMPARE(m_auth->status(), AuthStatus::signedOut);

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^AuthController: cannot write"));
        test::await(test::signInAs(*m_auth, "dilnoza"));
        QCOMPARE(m_auth->status(), AuthStatus::signedIn);
        // The user is signed in with a token that could not be stored, so this is the moment when
        // a fallback to the preferences would show.
        QVERIFY(!prefsOnDisk().contains(m_auth->accessToken()->toUtf8()));
        test::await(m_auth->logout());
    }

    // Written at sign-in, restored at the next start, removed at sign-out.
    void sessionRecordLivesInTheSecretService()
    {
        startKeyring();
        start();
        test::await(m_auth->restore());
        QCOMPARE(m_auth->status(), AuthStatus::signedOut);

        test::await(test::signInAs(*m_auth, "dilnoza"));
        QCOMPARE(m_auth->status(), AuthStatus::signedIn);
        const QString access = *m_auth->accessToken();
        const QString refresh = *m_auth->refreshToken();
        // Read by a separate program, so it proves the record is in the service itself and not
        // just remembered by the credential store in this process.
        const auto item = lookup();
        QVERIFY(item);
        const Json record = Json::parse(item->toStdString());
        QCOMPARE(QString::fromStdString(record["access"].get<std::string>()), access);
        QCOMPARE(QString::fromStdString(record["refresh"].get<std::string>()), refresh);
        QCOMPARE(QString::fromStdString(record["account"]["username"].get<std::string>()), QStringLiteral("dilnoza"));

        start();
        int notified = 0;
        // Subscribed after start(), because the listener belongs to the new controller.
        auto listening = m_auth->addListener([&] { ++notified; });
        test::await(m_auth->restore());
        QCOMPARE(m_auth->status(), AuthStatus::signedIn);
        QCOMPARE(m_auth->accessToken(), std::optional(access));
        QCOMPARE(m_auth->refreshToken(), std::optional(refresh));
        QCOMPARE(m_auth->account()->username(), QStringLiteral("dilnoza"));
        QTRY_COMPARE(notified, 2); // the account reloaded and stored again

        test::await(m_auth->logout());
        QCOMPARE(lookup(), std::nullopt);
        start();
        test::await(m_auth->restore());
        QCOMPARE(m_auth->status(), AuthStatus::signedOut);

        // Looks for the values as well as the key, so a token saved under some other name would be
        // found too.
        const QByteArray prefs = prefsOnDisk();
        QVERIFY(!prefs.contains(access.toUtf8()));
        QVERIFY(!prefs.contains(refresh.toUtf8()));
        QVERIFY(!prefs.contains("velmora.session"));
    }

    // A record that an older version left in the preferences moves into the Secret Service.
    void recordMovesOutOfThePreferences()
    {
        startKeyring();
        const auto tokens = m_server->signIn(1);
        const Json old = {{"access", tokens.access}, {"refresh", tokens.refresh}, {"account", {{"id", 1}, {"username", "dilnoza"}}}};
        // This first start only provides preferences to plant the old record with; its controller
        // restores nothing. The second start then meets the record as a file from an earlier run.
        start();
        test::await(m_prefs->writeString(AuthController::sessionItem, QString::fromStdString(old.dump())));
        QVERIFY(prefsOnDisk().contains(tokens.access.c_str()));

        start();
        test::await(m_auth->restore());
        QCOMPARE(m_auth->status(), AuthStatus::signedIn);
        QCOMPARE(m_auth->accessToken(), std::optional(QString::fromStdString(tokens.access)));
        const auto item = lookup();
        QVERIFY(item && item->contains(QString::fromStdString(tokens.access)));
        QVERIFY(!prefsOnDisk().contains(tokens.access.c_str()));
        QVERIFY(!prefsOnDisk().contains("velmora.session"));
        test::await(m_auth->logout());
        QCOMPARE(lookup(), std::nullopt);
    }

    // Calls made one after another without waiting are carried out in that order, and each
    // answers in the thread that made it.
    void storeKeepsTheOrderOfItsCalls()
    {
        startKeyring();
        KeychainCredentialStore store;
        const QString name = QStringLiteral("velmora.order");
        QList<QThread *> answeredIn;
        // The tasks start running when they are created, so both writes are already under way when
        // the read is made. Reading "two" shows that the second write came after the first and the
        // read after both.
        auto first = noted(store.write(name, QStringLiteral("one")), answeredIn);
        auto second = noted(store.write(name, QStringLiteral("two")), answeredIn);
        QCOMPARE(test::await(store.read(name)), std::optional(QStringLiteral("two")));
        QTRY_COMPARE(answeredIn.size(), 2);
        for (QThread *thread : answeredIn)
            QCOMPARE(thread, QThread::currentThread());

        auto removing = noted(store.remove(name), answeredIn);
        QCOMPARE(test::await(store.read(name)), std::nullopt);
        // No waiting here: the read was asked for last, so once it has answered, the removal must
        // have answered too, making 2 + 1 = 3.
        QCOMPARE(answeredIn.size(), 3);
    }

    // A locked keyring takes nothing; the plain copy goes all the same. Runs last: the keyring stays locked.
    void lockedStoreTakesNothing()
    {
        startKeyring();
        // Locked before the record is planted, so the move meets a store that is there and answers
        // but gives and takes nothing.
        lockKeyring();
        const auto tokens = m_server->signIn(1);
        const Json old = {{"access", tokens.access}, {"refresh", nullptr}, {"account", {{"id", 1}}}};
        start();
        test::await(m_prefs->writeString(AuthController::sessionItem, QString::fromStdString(old.dump())));

        start();
        // Either wording is accepted, since what matters is that the locked store is reported, not
        // whether reading or writing met the lock.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^AuthController: cannot (read|write)"));
        test::await(m_auth->restore());
        QCOMPARE(m_auth->status(), AuthStatus::signedOut);
        QVERIFY(!prefsOnDisk().contains(tokens.access.c_str()));
    }
};

QTEST_GUILESS_MAIN(TestAuthKeyring)
#include "test_auth_keyring.moc"
