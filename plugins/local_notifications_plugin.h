#pragma once

#include "velmora/engine/plugins.h"

#include <QHash>
#include <QObject>
#include <deque>

class QDBusMessage;
class QDBusPendingCall;

namespace velmora::plugins {

// Desktop notifications through org.freedesktop.Notifications on the session bus.
// The service numbers notifications itself; this keeps the map from the program's
// ids to the service's, and listens to the service's owner only.
class LocalNotificationsPlugin : public QObject, public engine::LocalNotifications {
    Q_OBJECT
public:
    LocalNotificationsPlugin();
    ~LocalNotificationsPlugin() override;

    void initialize(OpenHandler onOpen, Done done) override;
    void show(qint64 id, const QString &title, const QString &body, const QString &payload, Done done) override;
    void cancel(qint64 id, Done done) override;
    void cancelAll(Done done) override;

private slots:
    void onActionInvoked(uint serviceId, const QString &action, const QDBusMessage &message);
    void onNotificationClosed(uint serviceId, uint reason, const QDBusMessage &message);

private:
    struct Shown {
        uint serviceId = 0;
        QString payload;
    };
    using Step = std::function<void(std::function<void()> next)>;

    // Calls on one id run one after another, so that a replacement knows the
    // service's id of what it replaces.
    void enqueue(qint64 id, Step step);
    void runNext(qint64 id);
    void call(const QDBusMessage &message, std::function<void(const QDBusMessage &reply)> onReply);
    void setOwner(const QString &owner);
    void forgetServiceId(uint serviceId);

    OpenHandler m_onOpen;
    bool m_listening = false;
    bool m_markup = false;
    QString m_owner;
    QHash<qint64, Shown> m_shown;
    QHash<qint64, std::deque<Step>> m_queues;
};

} // namespace velmora::plugins
