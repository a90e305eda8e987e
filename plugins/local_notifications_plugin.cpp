/*
 * Shows and withdraws desktop notifications over the session bus and passes the payload of a
 * clicked one to the open handler. m_shown maps the caller's ids to the service's ids and
 * payloads, and is valid only for the service instance named in m_owner. show and cancel queue
 * their work per id, and each step starts the next once its reply is handled. Clicks and closings
 * are ignored until an owner is known, normally from the first reply that initialize receives.
 */
#include "local_notifications_plugin.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <limits>
#include <memory>

namespace velmora::plugins {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// The action a click on the notification itself invokes.
const QString defaultAction = QStringLiteral("default");

QDBusMessage methodCall(const QString &method)
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

QString errorText(const QDBusMessage &reply)
{
    return QStringLiteral("%1 (%2)").arg(reply.errorMessage(), reply.errorName());
}

bool inInt32Range(qint64 id)
{
    // Both ends are included: 2147483647 passes and 2147483648 does not.
    return id >= std::numeric_limits<qint32>::min() && id <= std::numeric_limits<qint32>::max();
}

} // namespace

LocalNotificationsPlugin::LocalNotificationsPlugin() = default;
LocalNotificationsPlugin::~LocalNotificationsPlugin() = default;

void LocalNotificationsPlugin::initialize(OpenHandler onOpen, Done done)
{
    m_onOpen = std::move(onOpen);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Queued so that done runs on a later turn, as it does for a real reply, and not inside
        // initialize.
        QMetaObject::invokeMethod(
            this, [done] { done(false, QStringLiteral("the session bus cannot be reached")); }, Qt::QueuedConnection);
        return;
    }
    // Calling initialize again replaces the handler, but the signals must be connected only once,
    // or one click would open twice.
    if (!m_listening) {
        m_listening = true;
        // Naming the service lets only its owner's signals through; the slots check again.
        bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                    SLOT(onActionInvoked(uint,QString,QDBusMessage)));
        bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                    SLOT(onNotificationClosed(uint,uint,QDBusMessage)));
        auto *watch = new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watch, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString &, const QString &, const QString &owner) { setOwner(owner); });
    }
    call(methodCall(QStringLiteral("GetCapabilities")), [this, done](const QDBusMessage &reply) {
        if (reply.type() != QDBusMessage::ReplyMessage) {
            done(false, errorText(reply));
            return;
        }
        // The reply carries the service's unique bus name, which is also the sender name on its
        // signals, so the slots can compare the two. It is set before done reports success.
        setOwner(reply.service());
        m_markup = reply.arguments().value(0).toStringList().contains(QLatin1String("body-markup"));
        done(true, {});
    });
}

void LocalNotificationsPlugin::show(qint64 id, const QString &title, const QString &body, const QString &payload,
                                    Done done)
{
    if (!inInt32Range(id)) {
        QMetaObject::invokeMethod(
            this, [done, id] { done(false, QStringLiteral("the notification id %1 is outside the 32-bit range").arg(id)); },
            Qt::QueuedConnection);
        return;
    }
    // Queuing makes a second show of the same id wait for the first reply. If the first is given
    // service id 31, the second then sends 31 and updates that notification instead of adding
    // another.
    enqueue(id, [this, id, title, body, payload, done](std::function<void()> next) {
        // Looked up when the step runs, not when show is called, because earlier steps may have
        // changed it. In this protocol 0 means that nothing is replaced.
        const uint replaces = m_shown.value(id).serviceId;
        QVariantMap hints;
        if (const QString entry = QGuiApplication::desktopFileName(); !entry.isEmpty())
            hints.insert(QStringLiteral("desktop-entry"), entry);
        QDBusMessage notify = methodCall(QStringLiteral("Notify"));
        // Our texts are plain; where the service reads markup, the body says so.
        notify << QGuiApplication::applicationDisplayName() << replaces << QString() << title
               << (m_markup ? body.toHtmlEscaped() : body) << QStringList{defaultAction, QString()} << hints
               << qint32(-1);
        call(notify, [this, id, payload, done, next](const QDBusMessage &reply) {
            if (reply.type() != QDBusMessage::ReplyMessage) {
                done(false, errorText(reply));
            } else {
                // Recorded only on success; after an error an earlier record for this id stays, so
                // it can still be cancelled.
                m_shown.insert(id, {reply.arguments().value(0).toUInt(), payload});
                done(true, {});
            }
            next();
        });
    });
}

void LocalNotificationsPlugin::cancel(qint64 id, Done done)
{
    // Goes through the same queue as show, so a cancel made right after a show waits until the
    // service id is known.
    enqueue(id, [this, id, done](std::function<void()> next) {
        const auto it = m_shown.constFind(id);
        // Never shown, already closed or forgotten with its service: the wanted result holds, so
        // this is a success.
        if (it == m_shown.cend()) {
            done(true, {});
            next();
            return;
        }
        QDBusMessage close = methodCall(QStringLiteral("CloseNotification"));
        close << it->serviceId;
        // Erased only after its service id was copied into the message, and before the reply, so a
        // click arriving meanwhile finds no payload.
        m_shown.erase(it);
        call(close, [done, next](const QDBusMessage &reply) {
            if (reply.type() != QDBusMessage::ReplyMessage)
                done(false, errorText(reply));
            else
                done(true, {});
            next();
        });
    });
}

void LocalNotificationsPlugin::cancelAll(Done done)
{
    // The ids are copied first because the cancels below change both containers.
    QList<qint64> ids = m_shown.keys();
    // A first show still awaiting its reply is in m_queues but not yet in m_shown; without these
    // ids its notification would appear after everything was cancelled.
    for (auto it = m_queues.cbegin(); it != m_queues.cend(); ++it)
        if (!ids.contains(it.key()))
            ids.append(it.key());
    if (ids.isEmpty()) {
        QMetaObject::invokeMethod(this, [done] { done(true, {}); }, Qt::QueuedConnection);
        return;
    }
    struct Tally {
        qsizetype remaining;
        QString firstError;
    };
    // The full count is set before any cancel starts, so done runs once, after the last one
    // reports. With three ids it falls from 3 to 0, failures included, and the first error is the
    // one passed on.
    auto tally = std::make_shared<Tally>(Tally{ids.size(), {}});
    for (qint64 id : ids) {
        cancel(id, [tally, done](bool ok, const QString &error) {
            if (!ok && tally->firstError.isEmpty())
                tally->firstError = error;
            if (--tally->remaining == 0)
                done(tally->firstError.isEmpty(), tally->firstError);
        });
    }
}

void LocalNotificationsPlugin::onActionInvoked(uint serviceId, const QString &action, const QDBusMessage &message)
{
    // Another program on the bus can send a signal of the same name, so the sender must be the
    // known owner.
    if (m_owner.isEmpty() || message.service() != m_owner || action != defaultAction || !m_onOpen)
        return;
    // The map is keyed by the caller's id while the signal carries the service's, hence the
    // search.
    for (const Shown &shown : std::as_const(m_shown)) {
        if (shown.serviceId == serviceId) {
            // The copy keeps the function alive if the handler calls initialize and so replaces
            // m_onOpen.
            const OpenHandler handler = m_onOpen;
            handler(shown.payload);
            return;
        }
    }
}

void LocalNotificationsPlugin::onNotificationClosed(uint serviceId, uint, const QDBusMessage &message)
{
    if (!m_owner.isEmpty() && message.service() == m_owner)
        forgetServiceId(serviceId);
}

void LocalNotificationsPlugin::enqueue(qint64 id, Step step)
{
    auto &queue = m_queues[id];
    queue.push_back(std::move(step));
    // A size of 1 means the queue was idle. Otherwise a step is still running at the front, and
    // its next() will reach this one.
    if (queue.size() == 1)
        runNext(id);
}

void LocalNotificationsPlugin::runNext(qint64 id)
{
    const auto it = m_queues.find(id);
    if (it == m_queues.end() || it->empty())
        return;
    // Copied out of the queue because a step may call next() before it returns, which pops the
    // front and would destroy the function while it runs.
    const Step step = it->front();
    step([this, id] {
        // Searched again, since other ids may have been added or removed in the meantime and the
        // old iterator may no longer hold.
        const auto it = m_queues.find(id);
        if (it == m_queues.end())
            return;
        it->pop_front();
        // Empty queues are removed, so a key in m_queues means work is pending for that id;
        // cancelAll relies on this.
        if (it->empty())
            m_queues.erase(it);
        else
            runNext(id);
    });
}

void LocalNotificationsPlugin::call(const QDBusMessage &message, std::function<void(const QDBusMessage &)> onReply)
{
    // The plug-in is both parent of the watcher and context of the connection, so no reply runs
    // onReply after the plug-in is destroyed.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, onReply = std::move(onReply)] {
        // Deleted later, not at once, because this code runs inside the watcher's own signal and
        // still reads its reply.
        watcher->deleteLater();
        onReply(watcher->reply());
    });
}

void LocalNotificationsPlugin::setOwner(const QString &owner)
{
    // A repeated initialize reports the same owner; going on would forget notifications that are
    // still on screen.
    if (owner == m_owner)
        return;
    // The service's ids mean nothing to its successor, and what it showed went with it.
    const bool successor = !m_owner.isEmpty();
    m_owner = owner;
    m_shown.clear();
    if (successor && !owner.isEmpty()) {
        call(methodCall(QStringLiteral("GetCapabilities")), [this](const QDBusMessage &reply) {
            if (reply.type() == QDBusMessage::ReplyMessage)
                m_markup = reply.arguments().value(0).toStringList().contains(QLatin1String("body-markup"));
        });
    }
}

void LocalNotificationsPlugin::forgetServiceId(uint serviceId)
{
    // After a cancel the record is already gone, so the closing signal that follows removes
    // nothing.
    m_shown.removeIf([serviceId](QHash<qint64, Shown>::iterator it) { return it->serviceId == serviceId; });
}

} // namespace velmora::plugins
