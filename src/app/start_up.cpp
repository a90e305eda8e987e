#include "app/start_up.h"

#include "app/app_services.h"
#include "app/desktop_integration.h"
#include "app/router.h"
#include "app/velmora_app.h"
#include "core/debug_log.h"
#include "core/network/tls_warm_up.h"
#include "core/storage/keychain_credential_store.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/views/brand_logo.h"
#include "velmora/engine/engine.h"
#include "velmora/engine/plugins.h"

#include <QCoreApplication>
#include <QPointer>
#include <cstdio>

namespace velmora {

namespace {

// What the start-up builds; the root view goes first, the services last.
class Running : public QObject {
public:
    explicit Running(QObject *parent) : QObject(parent) {}
    ~Running() override
    {
        delete app;
        desktop.reset();
        services.reset();
        store.reset();
        // A start that ended early leaves its workers running; they use the application's globals.
        finishAppFonts();
        finishTlsWarmUp();
        BrandLogo::finishWindowIcon();
    }

    std::unique_ptr<PrefsKeyValueStore> store;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<DesktopIntegration> desktop;
    QPointer<VelmoraApp> app;
};

AppServices::Platform platformOf(engine::PluginRegistry &registry)
{
    AppServices::Platform platform;
    platform.window = registry.get<engine::WindowController>(engine::plugin_names::windowManager);
    platform.credentials = std::make_shared<KeychainCredentialStore>();
    platform.urlOpener = registry.get<engine::UrlOpener>(engine::plugin_names::urlOpener);
    platform.filePicker = registry.get<engine::FilePicker>(engine::plugin_names::filePicker);
    platform.clipboard = registry.get<engine::Clipboard>(engine::plugin_names::clipboard);
    platform.messenger = &registry.messenger();
    if (auto package = registry.get<engine::PackageInfo>(engine::plugin_names::packageInfo))
        platform.version = [package] { return package->version(); };
    return platform;
}

// The faces of the first screens: the sign-in page's, then the shell's and My tasks'.
std::vector<TextStyle> firstFaces()
{
    const TextStyle body = AppTextStyles::body, small = AppTextStyles::small, caption = AppTextStyles::caption;
    const TextStyle heading = AppTextStyles::heading;
    return {body,
            AppTextStyles::display,
            small,
            heading.withWeight(400),
            caption,
            small.withWeight(500),
            heading.withWeight(600),
            body.withWeight(600),
            AppTextStyles::title,
            AppTextStyles::titleLarge,
            AppTextStyles::micro.withWeight(700),
            body.withWeight(500),
            small.withWeight(600),
            heading,
            caption.withWeight(600),
            small.withWeight(700),
            caption.withWeight(700),
            AppTextStyles::bodyLarge.withWeight(700),
            body.withWeight(700),
            caption.withWeight(500),
            TextStyle{9, 700}};
}

// Runs beside the first frames; nobody waits for it.
QCoro::Task<void> startDesktop(DesktopIntegration &desktop, AppRouter &router, bool hidden)
{
    try {
        auto starting = desktop.start(router, hidden);
        co_await std::move(starting);
    } catch (const std::exception &error) {
        logFailure("DesktopIntegration", error);
    }
}

QCoro::Task<void> start(engine::Engine &engine, QPointer<Running> running, bool hidden)
{
    try {
        auto prefs = engine.registry().get<engine::Preferences>(engine::plugin_names::preferences);
        auto opening = PrefsKeyValueStore::create(prefs);
        auto store = co_await std::move(opening);
        if (!running)
            co_return;
        running->store = std::move(store);
        running->services = AppServices::create(*running->store, platformOf(engine.registry()));
        AppServices &services = *running->services;

        auto restoring = services.auth().restore();
        co_await std::move(restoring);
        if (!running)
            co_return;
        services.followLiveUpdates();
        auto preparing = services.initWindow(hidden);
        co_await std::move(preparing);
        if (!running)
            co_return;

        running->desktop = std::make_unique<DesktopIntegration>(services, SystemTray::forPlatform(engine.registry()),
                                                                SystemNotifier::forPlatform(engine.registry()));
        services.desktop = running->desktop.get();

        // The first release check runs beside the first frames.
        [](UpdateChecker &updates) -> QCoro::Task<void> {
            try {
                auto checking = updates.start();
                co_await std::move(checking);
            } catch (const std::exception &error) {
                logFailure("UpdateChecker", error);
            }
        }(services.updates());
        DesktopIntegration *desktop = running->desktop.get();
        auto *app = new VelmoraApp(services, [desktop, hidden](AppRouter &router) { startDesktop(*desktop, router, hidden); });
        running->app = app;
        engine.view()->setContent(app);
    } catch (const std::exception &error) {
        // No window, no tray: a process left running would only keep later launches from starting.
        logFailure("StartUp", error);
        std::fprintf(stderr, "velmora: cannot start: %s\n", error.what());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    }
}

} // namespace

bool hiddenStart(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--hidden"), Qt::CaseSensitive);
}

int runApp(engine::Engine &engine)
{
    // The faces, the TLS backend and the window icon are made ready on worker threads while
    // the preferences and the keyring answer.
    prepareAppFonts();
    warmUpTls();
    BrandLogo::prepareWindowIcon();
    auto *running = new Running(&engine);
    // While the preferences and the credential store answer, the UI thread has nothing else to do.
    new FaceWarmUp(firstFaces(), running);
    start(engine, running, hiddenStart(engine.arguments()));
    return 0;
}

} // namespace velmora
