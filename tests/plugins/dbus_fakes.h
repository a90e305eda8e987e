#pragma once

// Stand-ins for the desktop's D-Bus services, registered under their real names
// on the test's private session bus.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <functional>

namespace velmora::test {

// A bus connection of its own whose objects live on a thread of their own, so the
// code under test may call them while its own thread waits (Qt's tray does).
class FakeBus {
public:
    FakeBus();
    ~FakeBus();
    FakeBus(const FakeBus &) = delete;
    FakeBus &operator=(const FakeBus &) = delete;

    // Empty when the test can run; otherwise the reason to skip it.
    static QString unavailableReason();

    QDBusConnection connection() const { return QDBusConnection(m_name); }
    QThread *thread() { return &m_thread; }
    // Moves the object onto the fakes' thread and exports it under the service's name;
    // false when the name is taken.
    bool publish(QObject *object, const QString &service, const QString &path);
    // Gives up the name and brings the object back to the calling thread.
    void withdraw(QObject *object, const QString &service, const QString &path);

private:
    QString m_name;
    QThread m_thread;
};

// org.freedesktop.Notifications as a desktop shell serves it.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id = 0;
        uint replacesId = 0;
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    static constexpr char service[] = "org.freedesktop.Notifications";
    static constexpr char path[] = "/org/freedesktop/Notifications";

    FakeNotificationService(FakeBus &bus, QStringList capabilities);
    ~FakeNotificationService() override;
    bool start();
    void stop();

    // What the user would see now, oldest first.
    QList<Shown> shown() const;
    int notifyCalls() const;
    int closeCalls() const;
    // The user's doing: a click on the notification, or dismissing it.
    void invokeAction(uint id, const QString &action);
    void dismiss(uint id);

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

private:
    void emitClosed(uint id, uint reason);

    FakeBus &m_bus;
    const QStringList m_capabilities;
    mutable QMutex m_mutex;
    QList<Shown> m_shown;
    uint m_nextId = 500; // far from the client's own ids, so a mix-up shows
    int m_notifyCalls = 0;
    int m_closeCalls = 0;
};

// org.kde.StatusNotifierWatcher, with or without a tray host behind it.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    static constexpr char service[] = "org.kde.StatusNotifierWatcher";
    static constexpr char path[] = "/StatusNotifierWatcher";

    FakeStatusNotifierWatcher(FakeBus &bus, bool withHost);
    ~FakeStatusNotifierWatcher() override;
    bool start();
    void stop();

    bool isHostRegistered() const;
    int protocolVersion() const { return 0; }
    // The bus names of the registered items still on the bus, oldest first.
    QStringList items() const;
    void setHostRegistered(bool registered);

public slots:
    void RegisterStatusNotifierItem(const QString &serviceOrPath, const QDBusMessage &message);
    void RegisterStatusNotifierHost(const QString &hostService);

private:
    void emitSignal(const QString &name, const QVariantList &arguments = {});

    FakeBus &m_bus;
    mutable QMutex m_mutex;
    bool m_host;
    QStringList m_items;
    QDBusServiceWatcher *m_itemWatch = nullptr;
};

// A call from a desktop service's side, waited for while this thread goes on serving
// (the callee may live in this process).
QDBusMessage callAndWait(const QDBusConnection &bus, const QString &service, const QString &path,
                         const QString &interface, const QString &method, const QVariantList &arguments);

// One entry of a status-notifier item's menu, as a tray host reads it over com.canonical.dbusmenu.
struct TrayMenuEntry {
    int id = 0;
    QString label;
    QString type;
    bool enabled = true;
};
// The top level of the item's menu, empty when it does not answer.
QList<TrayMenuEntry> trayMenuOf(const QDBusConnection &bus, const QString &item);
// The user's choice of an entry in the host's menu.
QDBusMessage clickTrayMenu(const QDBusConnection &bus, const QString &item, int id);

} // namespace velmora::test
