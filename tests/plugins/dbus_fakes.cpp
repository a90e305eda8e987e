/*
 * Plays the desktop's side of D-Bus for tests: a notification service, a status-notifier watcher
 * and a tray host that reads menus. FakeBus owns a connection and a thread; start() of a fake
 * publishes it there, after which bus calls run on that thread while the test reads and changes
 * state from its own. A mutex in each fake guards that shared state, and signals go out after it
 * is released. A fake keeps a reference to its FakeBus, which has to outlive it.
 */
#include "dbus_fakes.h"

#include <QAtomicInt>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMutexLocker>
#include <QSignalSpy>

namespace velmora::test {

namespace {
// Gives each FakeBus of the process its own connection name, from 0 up; connectToBus() with a name
// in use would hand back the existing connection.
QAtomicInt busCount;
}

FakeBus::FakeBus() : m_name(QStringLiteral("velmora-test-fakes-%1").arg(busCount.fetchAndAddRelaxed(1)))
{
    QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name);
    m_thread.setObjectName(QStringLiteral("dbus fakes"));
    m_thread.start();
}

// Stop the fakes first: withdraw() waits for this thread's event loop, which no longer runs after
// quit(). The wait() is needed because a QThread must not be destroyed while running.
FakeBus::~FakeBus()
{
    m_thread.quit();
    m_thread.wait();
    QDBusConnection::disconnectFromBus(m_name);
}

QString FakeBus::unavailableReason()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return QStringLiteral("no session bus: run the test under dbus-run-session");
    if (!QDBusConnection::sessionBus().isConnected())
        return QStringLiteral("the session bus cannot be reached");
    return {};
}

// The object moves first, so that calls reach it on the fakes' thread, and the name comes last, so
// that whoever sees the service finds the object too. The caller must be on the object's current
// thread. A taken name returns before the move; after a later failure the object has already
// moved, and stop() brings it back.
bool FakeBus::publish(QObject *object, const QString &service, const QString &path)
{
    QDBusConnection bus = connection();
    if (!bus.isConnected() || bus.interface()->isServiceRegistered(service))
        return false;
    object->moveToThread(&m_thread);
    if (!bus.registerObject(path, object, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties))
        return false;
    if (!bus.registerService(service)) {
        bus.unregisterObject(path);
        return false;
    }
    return true;
}

void FakeBus::withdraw(QObject *object, const QString &service, const QString &path)
{
    QDBusConnection bus = connection();
    bus.unregisterService(service);
    bus.unregisterObject(path);
    QThread *caller = QThread::currentThread();
    // A QObject has to be pushed to another thread from the one it lives on, so the move runs
    // there. Blocking makes the object the caller's on return; on the same thread it would
    // deadlock, hence the test.
    if (object->thread() != caller)
        QMetaObject::invokeMethod(object, [object, caller] { object->moveToThread(caller); }, Qt::BlockingQueuedConnection);
}

// Notifications

FakeNotificationService::FakeNotificationService(FakeBus &bus, QStringList capabilities)
    : m_bus(bus), m_capabilities(std::move(capabilities))
{
}

FakeNotificationService::~FakeNotificationService()
{
    stop();
}

bool FakeNotificationService::start()
{
    return m_bus.publish(this, service, path);
}

// The object's thread tells whether it is published, so stopping twice, or before start(), does
// nothing.
void FakeNotificationService::stop()
{
    if (thread() == m_bus.thread())
        m_bus.withdraw(this, service, path);
}

QList<FakeNotificationService::Shown> FakeNotificationService::shown() const
{
    QMutexLocker lock(&m_mutex);
    return m_shown;
}

int FakeNotificationService::notifyCalls() const
{
    QMutexLocker lock(&m_mutex);
    return m_notifyCalls;
}

int FakeNotificationService::closeCalls() const
{
    QMutexLocker lock(&m_mutex);
    return m_closeCalls;
}

// The class declares no signals, so the message is built by hand, with the service name doubling
// as the interface name. The notification stays shown.
void FakeNotificationService::invokeAction(uint id, const QString &action)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, service, QStringLiteral("ActionInvoked"));
    signal << id << action;
    m_bus.connection().send(signal);
}

void FakeNotificationService::dismiss(uint id)
{
    {
        QMutexLocker lock(&m_mutex);
        m_shown.removeIf([id](const Shown &s) { return s.id == id; });
    }
    emitClosed(id, 2);
}

QStringList FakeNotificationService::GetCapabilities()
{
    return m_capabilities;
}

uint FakeNotificationService::Notify(const QString &appName, uint replacesId, const QString &, const QString &summary,
                                     const QString &body, const QStringList &actions, const QVariantMap &hints, int)
{
    QMutexLocker lock(&m_mutex);
    ++m_notifyCalls;
    Shown shown{0, replacesId, appName, summary, body, actions, hints};
    // With ids starting at 500, a first call with replacesId 0 returns 500. Repeating it with 500
    // overwrites that entry in place and returns 500 again; an unknown 42 then appends and returns
    // 501.
    for (Shown &s : m_shown) {
        if (replacesId != 0 && s.id == replacesId) {
            shown.id = replacesId;
            s = shown;
            return replacesId;
        }
    }
    // An id that is gone gets a new notification, as the protocol asks.
    shown.id = m_nextId++;
    m_shown.append(shown);
    return shown.id;
}

void FakeNotificationService::CloseNotification(uint id)
{
    bool removed = false;
    {
        QMutexLocker lock(&m_mutex);
        ++m_closeCalls;
        removed = m_shown.removeIf([id](const Shown &s) { return s.id == id; }) > 0;
    }
    // An unknown id is counted but sends no signal, whereas dismiss() signals regardless. Reason 3
    // here against 2 there lets a client tell its own closing from the user's.
    if (removed)
        emitClosed(id, 3);
}

QString FakeNotificationService::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake notifications");
}

void FakeNotificationService::emitClosed(uint id, uint reason)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, service, QStringLiteral("NotificationClosed"));
    signal << id << reason;
    m_bus.connection().send(signal);
}

// Status notifier watcher

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(FakeBus &bus, bool withHost) : m_bus(bus), m_host(withHost) {}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher()
{
    stop();
}

bool FakeStatusNotifierWatcher::start()
{
    return m_bus.publish(this, service, path);
}

void FakeStatusNotifierWatcher::stop()
{
    if (thread() == m_bus.thread())
        m_bus.withdraw(this, service, path);
}

bool FakeStatusNotifierWatcher::isHostRegistered() const
{
    QMutexLocker lock(&m_mutex);
    return m_host;
}

QStringList FakeStatusNotifierWatcher::items() const
{
    QMutexLocker lock(&m_mutex);
    return m_items;
}

void FakeStatusNotifierWatcher::setHostRegistered(bool registered)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_host == registered)
            return;
        m_host = registered;
    }
    emitSignal(registered ? QStringLiteral("StatusNotifierHostRegistered") : QStringLiteral("StatusNotifierHostUnregistered"));
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString &serviceOrPath, const QDBusMessage &message)
{
    // An item may name itself by its object path; the sender then is its bus name.
    const QString name = serviceOrPath.startsWith(QLatin1Char('/')) ? message.service() : serviceOrPath;
    // Like a real watcher, forget items that leave the bus.
    if (!m_itemWatch) {
        // Created here, on the fakes' thread that runs this slot, because a child has to live on
        // its parent's thread. When the parent moves, it goes along.
        m_itemWatch = new QDBusServiceWatcher(QString(), m_bus.connection(), QDBusServiceWatcher::WatchForUnregistration, this);
        connect(m_itemWatch, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString &gone) {
            QMutexLocker lock(&m_mutex);
            m_items.removeAll(gone);
        });
    }
    // Watch first, then check: an item leaving between the two is caught by the check, one leaving
    // afterwards by the watch. The other order could keep a dead name in the list.
    m_itemWatch->addWatchedService(name);
    if (!m_bus.connection().interface()->isServiceRegistered(name))
        return;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_items.contains(name))
            m_items.append(name);
    }
    emitSignal(QStringLiteral("StatusNotifierItemRegistered"), {name});
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString &)
{
    setHostRegistered(true);
}

void FakeStatusNotifierWatcher::emitSignal(const QString &name, const QVariantList &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, service, name);
    signal.setArguments(arguments);
    m_bus.connection().send(signal);
}

// Tray hosts

QDBusMessage callAndWait(const QDBusConnection &bus, const QString &service, const QString &path,
                         const QString &interface, const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCallWatcher call(bus.asyncCall(message));
    // The spy's wait runs an event loop for up to 5 seconds, so objects on this thread can answer
    // meanwhile. Past that the reply is an invalid message, which trayMenuOf() turns into an empty
    // list.
    if (!call.isFinished())
        QSignalSpy(&call, &QDBusPendingCallWatcher::finished).wait(5000);
    return call.reply();
}

namespace {

// One level of a com.canonical.dbusmenu layout: (id, properties, children).
void readLayout(const QDBusArgument &argument, QList<TrayMenuEntry> &out, bool isRoot)
{
    int id = 0;
    QVariantMap properties;
    argument.beginStructure();
    argument >> id >> properties;
    if (!isRoot)
        out << TrayMenuEntry{id, properties.value("label").toString(), properties.value("type", "standard").toString(),
                             properties.value("enabled", true).toBool()};
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // Children are added after their parent to the same list, so a submenu comes out
        // flattened, depth first.
        readLayout(qvariant_cast<QDBusArgument>(child.variant()), out, false);
    }
    argument.endArray();
    argument.endStructure();
}

} // namespace

QList<TrayMenuEntry> trayMenuOf(const QDBusConnection &bus, const QString &item)
{
    // 0 is the root, -1 sets no depth limit and the empty list asks for all properties. The reply
    // holds a revision number and then the layout, hence at(1).
    const QDBusMessage reply =
        callAndWait(bus, item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout", {0, -1, QStringList()});
    QList<TrayMenuEntry> entries;
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
        readLayout(qvariant_cast<QDBusArgument>(reply.arguments().at(1)), entries, true);
    return entries;
}

QDBusMessage clickTrayMenu(const QDBusConnection &bus, const QString &item, int id)
{
    return callAndWait(bus, item, "/MenuBar", "com.canonical.dbusmenu", "Event",
                       {id, "clicked", QVariant::fromValue(QDBusVariant(0)), 0u});
}

} // namespace velmora::test
