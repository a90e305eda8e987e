#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

namespace engine {
class PluginRegistry;
}

// One desktop notification. The id names it: showing again under the id of one
// still shown replaces it. Ids must lie in the signed 32-bit range.
struct SystemNotification {
    qint64 id = 0;
    QString title;
    QString body;
    // Comes back unchanged when the user opens the notification.
    std::optional<QString> payload;
};

// The program's desktop notifications. Nothing here raises: until a successful
// start every call does nothing, and every failure goes to the debug log.
class SystemNotifier {
public:
    // The payload of the opened notification ("" when it carried none) and a token,
    // which is always none here.
    using OpenHandler = std::function<void(const QString &payload, const std::optional<QString> &token)>;

    virtual ~SystemNotifier() = default;

    // A notifier over the registry's local-notification plug-in, not ready.
    static std::unique_ptr<SystemNotifier> forPlatform(engine::PluginRegistry &registry);

    // Connects to the notification service; ready once the service says the program may notify.
    virtual QCoro::Task<void> start(const OpenHandler &onOpen) = 0;
    virtual QCoro::Task<void> show(const SystemNotification &notification) = 0;
    // Removes the notification with this id, shown or still pending.
    virtual QCoro::Task<void> cancel(qint64 id) = 0;
    // Removes all of the program's notifications.
    virtual QCoro::Task<void> cancelAll() = 0;
};

} // namespace velmora
