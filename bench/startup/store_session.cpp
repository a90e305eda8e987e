// For the start-up benchmark, run in the benchmark's own home and session bus before the
// program starts:
//
//     bench_store_session [--sign-in LOGIN --origin URL]
//
// waits until the Secret Service has its default collection and, with --sign-in, signs a
// stand-in account in as the program does, so its session record is in the keyring and the
// next start is a signed-in one.
#include "core/network/api_client.h"
#include "core/storage/keychain_credential_store.h"
#include "features/auth/application/auth_controller.h"
#include "preferences_plugin.h"
#include "standin/demo_accounts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

using namespace velmora;

namespace {

bool keyringReady()
{
    const QString service = QStringLiteral("org.freedesktop.secrets");
    auto *bus = QDBusConnection::sessionBus().interface();
    if (!bus || !bus->isServiceRegistered(service))
        return false;
    QDBusInterface secrets(service, QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"));
    const QDBusReply<QDBusObjectPath> alias = secrets.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    return alias.isValid() && alias.value().path() != QLatin1String("/");
}

QCoro::Task<int> signIn(QString login, QString origin)
{
    ApiClient client([] { return QStringLiteral("en"); }, origin);
    auto preferences = std::make_shared<plugins::PreferencesPlugin>();
    auto opening = PrefsKeyValueStore::create(preferences);
    auto store = co_await std::move(opening);
    AuthController auth(AuthApi(client), *store, std::make_shared<KeychainCredentialStore>());
    client.auth = &auth;
    try {
        auto starting = auth.api().startLogin(login);
        const QString flow = co_await std::move(starting);
        auto password = auth.password(flow, QString::fromLatin1(standin::demoPassword));
        const AuthStep step = co_await std::move(password);
        if (!step.done) {
            std::fprintf(stderr, "bench_store_session: %s needs a second step; pick an account with a password only\n",
                         qPrintable(login));
            co_return 1;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_store_session: %s\n", error.what());
        co_return 1;
    }
    // The record must have reached the keyring: read it back as the next start will.
    KeychainCredentialStore check;
    auto reading = check.read(AuthController::sessionItem);
    const auto record = co_await std::move(reading);
    co_return record ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    const QStringList args = QCoreApplication::arguments();
    const auto value = [&args](const char *name) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    const QString login = value("--sign-in");
    const QString origin = value("--origin");
    if (!login.isEmpty() && origin.isEmpty()) {
        std::fprintf(stderr, "usage: bench_store_session [--sign-in LOGIN --origin URL]\n");
        return 2;
    }

    QElapsedTimer waited;
    waited.start();
    while (!keyringReady()) {
        if (waited.elapsed() > 20000) {
            std::fprintf(stderr, "bench_store_session: no Secret Service with a default collection on the session bus\n");
            return 1;
        }
        QThread::msleep(20);
    }
    if (login.isEmpty())
        return 0;

    int status = 1;
    [](QString login, QString origin, int &status) -> QCoro::Task<void> {
        auto signing = signIn(login, origin);
        status = co_await std::move(signing);
        QCoreApplication::quit();
    }(login, origin, status);
    QCoreApplication::exec();
    return status;
}
