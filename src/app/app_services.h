#pragma once

#include "app/app_settings.h"
#include "core/network/api_client.h"
#include "core/network/live_client.h"
#include "core/observable.h"
#include "core/platform/address_opener.h"
#include "core/platform/file_picker.h"
#include "core/platform/secret_clipboard.h"
#include "core/platform/update_checker.h"
#include "core/platform/window_mode.h"
#include "core/storage/credential_store.h"
#include "core/storage/prefs_key_value_store.h"
#include "core/timers.h"
#include "features/auth/application/auth_controller.h"
#include "features/tasks/data/timer_entry.h"

#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

namespace velmora {

class DesktopIntegration;
namespace engine {
class BinaryMessenger;
}

using PortId = std::optional<qint64>; // none: anything may have changed

// The program's long-lived services and the few values many screens share. Built once
// at start-up; every view reaches it through AppServicesScope.
class AppServices {
public:
    static constexpr std::chrono::milliseconds portDebounce{400};

    // What the platform and the build hand in.
    struct Platform {
        std::shared_ptr<engine::WindowController> window;
        std::shared_ptr<CredentialStore> credentials;
        UpdateChecker::VersionSource version;
        std::optional<QString> apiOrigin;  // the build's when none
        QUrl webOrigin;                    // the build's when empty
        QStringList systemLanguages;       // the system's when empty
        velmora::StartTimer startTimer;    // the event loop's timer when none
        // A clock that never goes back (the time since an arbitrary start); the system's steady clock when none.
        std::function<std::chrono::milliseconds()> monotonicNow;
        std::shared_ptr<engine::UrlOpener> urlOpener;
        std::shared_ptr<engine::FilePicker> filePicker;
        std::shared_ptr<engine::Clipboard> clipboard;
        // Whether the program is the one the user works in; the application's state when none.
        std::function<bool()> inFront;
        // Calls the listener whenever the program comes to the front.
        std::function<Subscription(std::function<void()>)> listenFront;
        velmora::ReadClock clock;          // the system's local time when none
        engine::BinaryMessenger *messenger = nullptr; // the engine's, for host channels; none in tests that need none
    };

    static std::unique_ptr<AppServices> create(PrefsKeyValueStore &store, Platform platform);
    ~AppServices();

    ApiClient &api() { return *m_api; }
    PrefsKeyValueStore &store() { return m_store; }
    AuthController &auth() { return *m_auth; }
    AppSettings &settings() { return *m_settings; }
    WindowMode &windowMode() { return *m_windowMode; }
    UpdateChecker &updates() { return *m_updates; }
    LiveClient &live();
    // The service's web site (release manifest, download page), scheme and host.
    const QUrl &webOrigin() const { return m_webOrigin; }
    // Whether both service origins are loopback: a build against the stand-in.
    bool loopbackOrigins() const { return m_loopbackOrigins; }
    // The one way to open an address in the desktop's handler.
    const AddressOpener &opener() const { return *m_opener; }
    const FilePicker &filePicker() const { return *m_filePicker; }
    // The desktop's clipboard; one that holds nothing when the platform has none.
    engine::Clipboard &clipboard() const { return *m_clipboard; }
    // The one way to copy a secret.
    SecretClipboard &secretClipboard() const { return *m_secretClipboard; }
    // The program is in front; the desktop integration and every screen read it here.
    bool inFront() const { return m_platform.inFront(); }
    Subscription listenFront(std::function<void()> listener) const { return m_platform.listenFront(std::move(listener)); }
    // The platform's one-shot timer (the event loop's unless handed in); views that poll take it too.
    const velmora::StartTimer &startTimer() const { return m_platform.startTimer; }
    // The platform's clock, local time; views that show running time read it.
    QDateTime now() const { return m_platform.clock(); }
    // The engine's messenger for channels to the host (start at login); null when there is none.
    engine::BinaryMessenger *messenger() const { return m_platform.messenger; }
    // The monotonic clock of countdowns, run by the same hand as startTimer in tests.
    std::chrono::milliseconds monotonicNow() const { return m_platform.monotonicNow(); }
    // Set once by the start-up; the container only holds it.
    DesktopIntegration *desktop = nullptr;

    Observable<qint64> portsVersion{0};
    Observable<qint64> dataVersion{0};
    Observable<qint64> unreadNotifications{0};
    Observable<qint64> unreadMessages{0};
    Observable<SharedList<TimerEntry>> runningTimers{std::make_shared<const std::vector<TimerEntry>>()};

    // Changed port ids, each burst once, 400 ms after its last change; delivered on a later turn of the event loop.
    Subscription listenPortChanges(std::function<void(PortId)> listener);
    // Only none and the id that `current` answers when the change arrives.
    Subscription listenPortChangesOf(std::function<PortId()> current, std::function<void(PortId)> listener);

    qint64 setUnreadMessages(const QMap<qint64, qint64> &counts);
    QCoro::Task<void> refreshUnreadMessages();
    QCoro::Task<void> refreshUnreadNotifications();
    QCoro::Task<void> refreshRunningTimers();
    std::optional<TimerEntry> myRunningTimer() const;

    // The sign-in hook: a language picked on this device goes to the account, else the account's wins.
    QCoro::Task<void> syncLanguage();
    // Keeps the live client running exactly while signed in, and reconnects it when the window is shown.
    void followLiveUpdates();
    // Prepares the window and binds its full-screen state to the settings both ways.
    QCoro::Task<void> initWindow(bool hidden);

    // The write report of the REST client.
    void onWrite(const QString &path);
    // What the container does with every live event.
    void onLive(const LiveEvent &event);

private:
    AppServices(PrefsKeyValueStore &store, Platform platform);
    void queuePort(PortId id);
    void flushPorts();
    QCoro::Task<void> followLanguage();

    PrefsKeyValueStore &m_store;
    Platform m_platform;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<AuthController> m_auth;
    std::unique_ptr<WindowMode> m_windowMode;
    std::unique_ptr<UpdateChecker> m_updates;
    std::unique_ptr<LiveClient> m_live;
    QUrl m_webOrigin;
    bool m_loopbackOrigins = false;
    std::unique_ptr<AddressOpener> m_opener;
    std::unique_ptr<FilePicker> m_filePicker;
    std::shared_ptr<engine::Clipboard> m_clipboard;
    std::unique_ptr<SecretClipboard> m_secretClipboard;
    QObject m_context; // delivers port changes on a later turn; dies with the container

    ListenerList<PortId> m_portChanges;
    std::vector<PortId> m_pendingPorts;
    Subscription m_debounce;
    QString m_lastLanguage;
    int m_windowListener = -1;
    bool m_windowShownBefore = false;
    std::vector<Subscription> m_subscriptions;
};

// The root of the view tree hands the services to every view below it.
struct AppServicesScope {
    // For as long as root lives.
    static void provide(QWidget *root, AppServices &services);
    // The services above the widget; throws std::logic_error where none were provided.
    static AppServices &of(const QWidget *widget);
};

} // namespace velmora
