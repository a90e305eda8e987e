#pragma once

// What the desktop alert and integration tests share: small fakes of the tray and the
// notifier, and a signed-in service container against the stand-in.
#include "app/app_services.h"
#include "core/platform/system_notifier.h"
#include "core/platform/system_tray.h"
#include "features/auth/auth_test_support.h"
#include "features/auth/memory_credential_store.h"
#include "preferences_plugin.h"
#include "standin/standin_server.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "window_manager_plugin.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <coroutine>
#include <map>
#include <utility>
#include <vector>

namespace velmora::test {

// A platform call that hangs until its owner goes; then it ends, as a call does when its
// connection closes, so nothing that waits for it is left suspended.
class Hang {
public:
    Hang() = default;
    Hang(const Hang &) = delete;
    Hang &operator=(const Hang &) = delete;
    ~Hang()
    {
        for (auto waiting : std::exchange(m_waiting, {}))
            waiting.resume();
    }

    auto operator co_await()
    {
        struct Awaiter {
            Hang &hang;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiting) { hang.m_waiting.push_back(waiting); }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

private:
    std::vector<std::coroutine_handle<>> m_waiting;
};

class FakeNotifier final : public SystemNotifier {
public:
    struct Shown {
        qint64 id = 0;
        QString title, body, payload;
    };
    std::map<qint64, Shown> current; // what the user sees now, by id
    QList<Shown> shows;
    QList<qint64> cancels;
    int cancelAlls = 0;
    bool started = false;
    bool hangCancelAll = false;
    OpenHandler onOpen;

    QCoro::Task<void> start(const OpenHandler &handler) override
    {
        onOpen = handler;
        started = true;
        co_return;
    }
    QCoro::Task<void> show(const SystemNotification &n) override
    {
        const Shown shown{n.id, n.title, n.body, n.payload.value_or(QString())};
        shows << shown;
        current[n.id] = shown;
        co_return;
    }
    QCoro::Task<void> cancel(qint64 id) override
    {
        cancels << id;
        current.erase(id);
        co_return;
    }
    QCoro::Task<void> cancelAll() override
    {
        ++cancelAlls;
        if (hangCancelAll)
            co_await m_hang;
        current.clear();
    }
    // The user clicks the notification shown under id.
    void tap(qint64 id) { onOpen(current.at(id).payload, std::nullopt); }

private:
    Hang m_hang; // last, so the fake's state is still there when a hung call ends
};

class FakeTray final : public SystemTray {
public:
    struct Update {
        TrayLabels labels;
        bool unread = false;
    };
    bool comesUp = true; // false: no tray host, the icon never shows
    QList<Update> updates;
    int disposes = 0;
    OpenAction open;
    QuitAction quit;

    const Observable<bool> &active() const override { return m_active; }
    QCoro::Task<void> start(const OpenAction &o, const QuitAction &q) override
    {
        open = o;
        quit = q;
        co_return;
    }
    QCoro::Task<void> update(const TrayLabels &labels, bool unread) override
    {
        updates << Update{labels, unread};
        if (comesUp)
            m_active.set(true);
        co_return;
    }
    QCoro::Task<void> dispose() override
    {
        ++disposes;
        m_active.set(false);
        co_return;
    }

private:
    Observable<bool> m_active{false};
};

// The stand-in with its demo data, and a service container over a real (offscreen) window.
class DesktopFixture {
public:
    // Set-up may wait long: a busy machine must not fail it.
    static constexpr int setUpLimitMs = 30000;

    QTemporaryDir dir;
    std::unique_ptr<standin::StandinServer> server;
    std::unique_ptr<PrefsKeyValueStore> store;
    std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
    ManualClock clock;
    std::unique_ptr<QMainWindow> window;
    int windowDestroyed = 0;
    std::unique_ptr<AppServices> services;

    explicit DesktopFixture(bool hidden = false)
    {
        server = std::make_unique<standin::StandinServer>();
        server->start();
        auto prefs = std::make_shared<plugins::PreferencesPlugin>(dir.filePath("prefs.ini"));
        store = await(PrefsKeyValueStore::create(prefs), setUpLimitMs);
        window = std::make_unique<QMainWindow>();
        AppServices::Platform platform;
        platform.window = std::make_shared<plugins::WindowManagerPlugin>(window.get(), [this] { ++windowDestroyed; });
        platform.credentials = credentials;
        platform.version = [] { return QStringLiteral("1.0.0"); };
        platform.apiOrigin = QString::fromStdString(server->origin());
        platform.webOrigin = QUrl(QString::fromStdString(server->origin()));
        platform.systemLanguages = {"en"};
        services = AppServices::create(*store, std::move(platform));
        await(services->auth().restore(), setUpLimitMs);
        await(services->initWindow(hidden), setUpLimitMs);
    }
    ~DesktopFixture()
    {
        services.reset();
        window.reset();
        server.reset();
    }

    void signIn(const QString &login = QStringLiteral("dilnoza")) { await(signInAs(services->auth(), login), setUpLimitMs); }
    // Follows the live stream until the stand-in holds it open.
    bool goLive()
    {
        services->followLiveUpdates();
        return QTest::qWaitFor([this] { return services->live().connected().value(); }, setUpLimitMs);
    }
};

} // namespace velmora::test
