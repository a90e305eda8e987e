#pragma once

// The program's services against an in-process stand-in, with a real offscreen main window; and
// HostedApp, the one way to build a screen in a test: the root view nested in the engine's view
// inside the main window, as the host does.
#include "app/app_services.h"
#include "app/router.h"
#include "app/velmora_app.h"
#include "core/theme/app_motion.h"
#include "core/widgets/views/async_view.h"
#include "features/auth/auth_test_support.h"
#include "features/auth/memory_credential_store.h"
#include "preferences_plugin.h"
#include "standin/standin_server.h"
#include "support/coro.h"
#include "support/fake_platform.h"
#include "support/manual_clock.h"
#include "velmora/engine/engine.h"
#include "velmora/engine/messenger.h"
#include "window_manager_plugin.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace velmora::test {

struct AppFixture {
    // With a hand-run clock for the services' timers unless realTimers; the clock starts at
    // `start` when given, else now.
    explicit AppFixture(bool realTimers = false, std::optional<QDateTime> start = std::nullopt)
    {
        server = std::make_unique<standin::StandinServer>();
        server->start();
        prefs = std::make_shared<plugins::PreferencesPlugin>(dir.filePath("p.ini"));
        store = await(PrefsKeyValueStore::create(prefs));
        credentials = std::make_shared<MemoryCredentialStore>();
        window = std::make_unique<QMainWindow>();
        window->resize(1100, 760);
        AppServices::Platform platform;
        platform.window = std::make_shared<plugins::WindowManagerPlugin>(window.get(), [] {});
        platform.credentials = credentials;
        platform.version = [] { return QStringLiteral("1.0.0"); };
        platform.messenger = &messenger;
        platform.apiOrigin = QString::fromStdString(server->origin());
        platform.webOrigin = QUrl(QString::fromStdString(server->origin()));
        platform.systemLanguages = {QStringLiteral("en")};
        platform.urlOpener = urlOpener;
        platform.filePicker = filePicker;
        platform.clipboard = clipboard;
        if (!realTimers) {
            platform.startTimer = clock.starter();
            platform.clock = clock.reader(start);
            platform.monotonicNow = clock.monotonicReader();
        }
        services = AppServices::create(*store, std::move(platform));
        await(services->auth().restore());
    }
    ~AppFixture()
    {
        credentials->settle();
        window.reset();
        services.reset();
        server.reset();
    }

    // Signs in through the sign-in API as a demo user (see the stand-in's demo accounts).
    void signIn(const QString &login = QStringLiteral("dilnoza")) { await(signInAs(services->auth(), login)); }
    void signOut() { await(services->auth().logout()); }

    QTemporaryDir dir;
    engine::BinaryMessenger messenger; // tests answer host channels on it
    std::unique_ptr<standin::StandinServer> server;
    std::shared_ptr<plugins::PreferencesPlugin> prefs;
    std::unique_ptr<PrefsKeyValueStore> store;
    std::shared_ptr<MemoryCredentialStore> credentials;
    ManualClock clock;
    std::shared_ptr<FakeUrlOpener> urlOpener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<FakeFilePicker> filePicker = std::make_shared<FakeFilePicker>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<AppServices> services;
};

// Where reviewers find the rendered pages.
inline QString snapshotPath(const QString &name)
{
    QDir dir(QStringLiteral(VELMORA_BUILD_DIR "/snapshots"));
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name);
}

// A test's own content on the page in front: it fills the router's view and follows its size.
class PageSurface : public QWidget {
public:
    explicit PageSurface(QWidget *routerView) : QWidget(routerView)
    {
        setObjectName(QStringLiteral("PageSurface"));
        setAutoFillBackground(true); // covers the router's own page
        routerView->installEventFilter(this);
        setGeometry(routerView->rect());
        raise();
        show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // A page the router builds later (after a sign-in) goes below the surface.
        if (watched == parentWidget() && event->type() == QEvent::ChildAdded)
            QMetaObject::invokeMethod(this, [this] { raise(); }, Qt::QueuedConnection);
        return QWidget::eventFilter(watched, event);
    }
};

// The program as the host builds it: the main window holds the engine's view, which holds the
// root view with its router, theme, language, overlays and image cache. Settings reach every
// screen through the root view, as they do in the program.
struct HostedApp : AppFixture {
    // Animations jump to their end; a test of one switches them on once the app is built.
    explicit HostedApp(int width = 1100, int height = 760, bool realTimers = false,
                       std::optional<QDateTime> start = std::nullopt)
        : AppFixture(realTimers, start)
    {
        AppMotion::setEnabled(false);
        hostView = new engine::EngineView;
        window->setCentralWidget(hostView);
        root = new VelmoraApp(*services, {});
        hostView->setContent(root);
        window->resize(width, height);
    }

    AppRouter &router() const { return root->router(); }
    // The page the router shows in front.
    QWidget *page() const
    {
        QWidget *view = router().view();
        for (QWidget *w : view->findChildren<QWidget *>()) {
            if (w->isVisible() && !dynamic_cast<PageSurface *>(w) && !router().pathOf(w).isEmpty() && w->parentWidget()
                && router().pathOf(w->parentWidget()).isEmpty())
                return w;
        }
        return nullptr;
    }

    // Shows the window, active.
    void show()
    {
        if (surface)
            surface->raise();
        if (!window->isVisible()) {
            window->show();
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window.get()))
                qWarning("the test window did not become active");
        }
        QApplication::processEvents();
    }
    // Waits until the pages the router holds behind the test's surface have ended their first
    // loads, so that what a test counts afterwards is its own.
    bool settlePages(int timeoutMs = 10000)
    {
        show();
        QWidget *view = router().view();
        return QTest::qWaitFor(
            [this, view] {
                for (const AsyncViewBase *async : view->findChildren<AsyncViewBase *>())
                    if (!async->isLoaded() && !(surface && surface->isAncestorOf(async)))
                        return false;
                return true;
            },
            timeoutMs);
    }
    // A surface of the test's own over the page in front, in the real view tree.
    QWidget *pageSurface()
    {
        if (!surface) {
            surface = new PageSurface(router().view());
            surfaceLayout = new QVBoxLayout(surface);
            surfaceLayout->setContentsMargins(0, 0, 0, 0);
            surfaceLayout->addStretch();
        }
        return surface;
    }
    // Puts content on the surface, one below the other, and shows the window; with a stretch the
    // content takes the height that is left.
    template <typename W> W *place(W *content, int stretch = 0)
    {
        pageSurface();
        surfaceLayout->insertWidget(surfaceLayout->count() - 1, content, stretch);
        show();
        return content;
    }
    void resize(int width, int height = -1)
    {
        window->resize(width, height > 0 ? height : window->height());
        QApplication::processEvents();
    }
    void setTheme(ThemeMode mode)
    {
        services->settings().setThemeMode(mode);
        QApplication::processEvents();
    }
    void setLanguage(const QString &code)
    {
        services->settings().setLocale(code);
        QApplication::processEvents();
    }
    // Renders the window into the build's snapshot folder.
    QImage snapshot(const QString &name)
    {
        if (surface)
            surface->raise();
        QApplication::processEvents();
        const QImage image = window->grab().toImage();
        image.save(snapshotPath(name + QStringLiteral(".png")));
        return image;
    }

    engine::EngineView *hostView = nullptr;
    VelmoraApp *root = nullptr;
    QPointer<QWidget> surface;
    QVBoxLayout *surfaceLayout = nullptr;
};

} // namespace velmora::test
