#pragma once

// The program's services against an in-process stand-in, with a real offscreen main window.
#include "app/app_services.h"
#include "features/auth/auth_test_support.h"
#include "features/auth/memory_credential_store.h"
#include "preferences_plugin.h"
#include "standin/standin_server.h"
#include "support/coro.h"
#include "support/fake_platform.h"
#include "support/manual_clock.h"
#include "window_manager_plugin.h"

#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <memory>

namespace velmora::test {

struct AppFixture {
    // With a hand-run clock for the services' timers unless realTimers.
    explicit AppFixture(bool realTimers = false)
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
        platform.apiOrigin = QString::fromStdString(server->origin());
        platform.webOrigin = QUrl(QString::fromStdString(server->origin()));
        platform.systemLanguages = {QStringLiteral("en")};
        platform.urlOpener = urlOpener;
        platform.filePicker = filePicker;
        platform.clipboard = clipboard;
        if (!realTimers)
            platform.startTimer = clock.starter();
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

} // namespace velmora::test
