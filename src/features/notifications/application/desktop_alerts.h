#pragma once

#include "core/network/live_client.h"
#include "core/observable.h"
#include "core/platform/system_notifier.h"
#include "features/tasks/data/port_ref.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class ApiClient;
class AuthController;
class MessagesApi;
class NotificationsApi;

// The text every desktop alert carries and gets back when it is clicked: compact JSON,
// "route" (the app route to open) before "note" (the notification a click marks read).
struct AlertPayload {
    std::optional<QString> route;
    std::optional<qint64> note;

    QString toJson() const;
    // Text that is not a JSON object reads as an empty payload; values of another kind are left out.
    static AlertPayload fromJson(const QString &text);

    bool operator==(const AlertPayload &) const = default;
};

// Alert ids by source, so that sources never share one and a newer alert of a source
// replaces the older one. None when the source's id is out of range.
namespace AlertIds {
inline constexpr qint64 keepsRunning = 1;
std::optional<qint64> notification(qint64 notificationId); // 2n + 2
std::optional<qint64> chat(qint64 portId);                 // 2p + 3
} // namespace AlertIds

// A body of more than 200 user-perceived characters is cut to 200 and ends with "…".
QString alertBody(const QString &body);

// Turns live events into desktop notifications while the program is not in front:
// new notifications of the account and new chat messages in the user's team ports.
// Failures are written to the debug log, never raised.
class DesktopAlerts {
public:
    // What the alerts need of the running program.
    struct Services {
        ApiClient &api;
        AuthController &auth;
        LiveClient &live;
        std::function<bool()> notificationsOn; // the user's setting
        std::function<QString()> locale;       // the settings' language
        std::function<QCoro::Task<void>()> refreshUnreadNotifications;
        // Whether the program is in front, and a listener for each time it comes there.
        std::function<bool()> inFront;
        std::function<Subscription(std::function<void()>)> listenFront;
    };
    using OnOpen = std::function<void(const std::optional<QString> &route)>;

    DesktopAlerts(Services services, SystemNotifier &notifier, OnOpen onOpen);
    ~DesktopAlerts();
    DesktopAlerts(const DesktopAlerts &) = delete;
    DesktopAlerts &operator=(const DesktopAlerts &) = delete;

    // Follows the live events and the program coming to the front, then starts the notifier.
    QCoro::Task<void> start();
    // The notice that closing the window left the program running; only while notifications are on.
    QCoro::Task<void> showKeepsRunning();

    // Every live event of the three types goes through here.
    QCoro::Task<void> _onEvent(LiveEvent event);
    // Where a clicked alert lands: marks its notification read and opens its route.
    void _onTap(const QString &payload);

private:
    QCoro::Task<void> _showNotification(LiveEvent event);
    QCoro::Task<void> _showMessage(LiveEvent event);
    QCoro::Task<std::optional<PortRef>> _port(qint64 id);
    QCoro::Task<void> _show(QString body, qint64 id, QString title, std::optional<QString> route,
                            std::optional<qint64> note);
    QCoro::Task<void> _markRead(qint64 id);
    bool _quiet() const;
    NotificationsApi &_notifications();
    MessagesApi &_messages();

    Services m_services;
    SystemNotifier &m_notifier;
    OnOpen m_onOpen;
    std::unique_ptr<NotificationsApi> m_notificationsApi;
    std::unique_ptr<MessagesApi> m_messagesApi;
    QHash<qint64, PortRef> m_ports;
    Subscription m_events;
    Subscription m_front;
    // Work still waiting on the service checks it after each step.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
