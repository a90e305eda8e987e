#pragma once

#include "core/observable.h"
#include "core/platform/system_notifier.h"
#include "core/platform/system_tray.h"
#include "core/timers.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class AppServices;
class DesktopAlerts;
class Navigator;

// Ties the running program to the desktop: closing the window hides it behind the tray
// icon or quits, the tray's menu and unread icon follow the counters, a clicked desktop
// notification brings the window up and opens its route, and after a hidden start the
// window appears when no tray icon came up. Goes before the services and the router.
class DesktopIntegration {
public:
    static inline const QString trayHintKey = QStringLiteral("velmora.tray.hint");
    static constexpr std::chrono::milliseconds hiddenStartLimit{15000};
    static constexpr std::chrono::milliseconds quitLimit{2000};

    // What tests replace; the defaults are the event loop's timer and the services' in-front state.
    struct Options {
        velmora::StartTimer startTimer;
        std::function<bool()> inFront;
        std::function<Subscription(std::function<void()>)> listenFront;
    };

    // Shows nothing before start.
    DesktopIntegration(AppServices &services, std::unique_ptr<SystemTray> tray, std::unique_ptr<SystemNotifier> notifier,
                       Options options = {});
    ~DesktopIntegration();
    DesktopIntegration(const DesktopIntegration &) = delete;
    DesktopIntegration &operator=(const DesktopIntegration &) = delete;

    // Once, when the router exists; hidden: the program was started with "--hidden".
    QCoro::Task<void> start(Navigator &router, bool hidden);
    // Takes notifications and tray icon away (at most 2 s), then destroys the window, which ends the program.
    QCoro::Task<void> quit();

    SystemTray &tray() { return *m_tray; }

    // The window's close request: into the tray while it is up and the user wants it, else quit.
    QCoro::Task<void> _onClose();
    // Where a clicked notification lands.
    void _open(const std::optional<QString> &route);

private:
    QCoro::Task<void> _updateTray();
    QCoro::Task<void> _removeAll();
    DesktopAlerts &_alerts();
    void _show(std::optional<QString> token = std::nullopt);

    AppServices &m_services;
    std::unique_ptr<SystemTray> m_tray;
    std::unique_ptr<SystemNotifier> m_notifier;
    std::unique_ptr<DesktopAlerts> m_alertsObject;
    Navigator *m_router = nullptr;
    Subscription m_hiddenStart;
    Options m_options;
    std::vector<Subscription> m_listeners;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
