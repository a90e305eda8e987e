/*
 * Turns live events into system notifications, and clicks on them back into navigation. After
 * start() each followed event goes through _onEvent(), which either takes a chat's alert away or,
 * unless alerts are to stay quiet, asks the service for the full record and passes text, id and
 * payload to _show(). The payload comes back as JSON in _onTap(), which marks a notification read
 * and opens the route. Requests outlast single calls, so the coroutines hold a weak pointer to
 * m_alive and test it after a wait before they touch members again.
 */
#include "features/notifications/application/desktop_alerts.h"

#include "core/debug_log.h"
#include "features/auth/application/auth_controller.h"
#include "features/messages/data/messages_api.h"
#include "features/notifications/data/notification_routes.h"
#include "features/notifications/data/notifications_api.h"
#include "l10n/app_localizations.h"

#include <QTextBoundaryFinder>

#include <limits>

namespace velmora {

namespace {

constexpr char className[] = "DesktopAlerts";
constexpr int bodyLimit = 200;
constexpr int unreadPageSize = 10;

// 2n + offset, none when n is negative or the sum leaves 64 bits.
std::optional<qint64> alertIdOf(qint64 n, qint64 offset)
{
    // The bound is tested before the sum is formed, because signed overflow is undefined. With
    // offset 3 the largest n let through is 4611686018427387902, and 2n + 3 is then exactly the
    // 64-bit maximum.
    if (n < 0 || n > (std::numeric_limits<qint64>::max() - offset) / 2)
        return std::nullopt;
    return 2 * n + offset;
}

} // namespace

QString AlertPayload::toJson() const
{
    Json object = Json::object();
    // An unset field leaves its key out instead of writing null, so an alert with neither gives an
    // empty object.
    if (route)
        object["route"] = route->toStdString();
    if (note)
        object["note"] = *note;
    return QString::fromStdString(object.dump());
}

AlertPayload AlertPayload::fromJson(const QString &text)
{
    AlertPayload payload;
    const Json json = JsonRead::parse(text.toStdString()).value_or(Json());
    if (!json.is_object())
        return payload; // also what a parse failure gives
    if (auto route = json.find("route"); route != json.end() && route->is_string())
        payload.route = QString::fromStdString(route->get<std::string>());
    // Only whole numbers count: {"route":7,"note":12} reads as no route and note 12, while a note
    // of "12" or 12.5 is dropped.
    if (auto note = json.find("note"); note != json.end() && note->is_number_integer())
        payload.note = note->get<qint64>();
    return payload;
}

namespace AlertIds {
// Notifications take the even ids from 2 and chats the odd ones from 3, which leaves 1 for
// keepsRunning. Notification 5 becomes 12 and port 5 becomes 13.
std::optional<qint64> notification(qint64 notificationId)
{
    return alertIdOf(notificationId, 2);
}
std::optional<qint64> chat(qint64 portId)
{
    return alertIdOf(portId, 3);
}
} // namespace AlertIds

QString alertBody(const QString &body)
{
    if (body.size() <= bodyLimit)
        return body; // never more characters than code units
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, body);
    int count = 0;
    // The finder gives -1 past the end, which stops the loop. For 201 plain letters the 200th
    // boundary is at 200, so the text is cut; 200 emoji of two code units each put it at 400, the
    // full size, and nothing is cut.
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        if (++count == bodyLimit)
            // Only a real cut gets the ellipsis; a text of at most 200 characters stays whole.
            return at < body.size() ? body.left(at) + QChar(0x2026) : body;
    }
    // Reached by a text with more than 200 code units but fewer than 200 characters, such as 150
    // emoji of two units each.
    return body;
}

DesktopAlerts::DesktopAlerts(Services services, SystemNotifier &notifier, OnOpen onOpen)
    : m_services(std::move(services)), m_notifier(notifier), m_onOpen(std::move(onOpen))
{
}

// Defined here because the header only declares the two API classes, and their unique_ptr members
// need the complete types to delete them.
DesktopAlerts::~DesktopAlerts() = default;

NotificationsApi &DesktopAlerts::_notifications()
{
    if (!m_notificationsApi)
        m_notificationsApi = std::make_unique<NotificationsApi>(m_services.api);
    return *m_notificationsApi;
}

MessagesApi &DesktopAlerts::_messages()
{
    if (!m_messagesApi)
        m_messagesApi = std::make_unique<MessagesApi>(m_services.api);
    return *m_messagesApi;
}

QCoro::Task<void> DesktopAlerts::start()
{
    const QSet<QString> types{QStringLiteral("notification"), QStringLiteral("message"), QStringLiteral("read")};
    // The task object is dropped at once, but a QCoro task runs on without it. _onEvent() takes
    // the event by value, so its copy lives in the coroutine after this callback has returned.
    m_events = m_services.live.of(types).listen([this](const LiveEvent &event) { auto handling = _onEvent(event); });
    if (m_services.listenFront) {
        // Coming to the front clears all alerts, not just those of the screen being shown.
        m_front = m_services.listenFront([this] { auto clearing = m_notifier.cancelAll(); });
    }
    SystemNotifier::OpenHandler tapped = [this](const QString &payload, const std::optional<QString> &) {
        _onTap(payload);
    };
    co_await m_notifier.start(tapped);
}

bool DesktopAlerts::_quiet() const
{
    // A missing notificationsOn counts as switched off, a missing inFront as not in front.
    const bool on = m_services.notificationsOn && m_services.notificationsOn();
    const bool inFront = m_services.inFront && m_services.inFront();
    return !on || m_services.auth.status() != AuthStatus::signedIn || inFront;
}

QCoro::Task<void> DesktopAlerts::_onEvent(LiveEvent event)
{
    if (event.type == QLatin1String("read")) {
        // A chat read elsewhere takes its alert away, quiet or not.
        if (event.port)
            if (const auto id = AlertIds::chat(*event.port))
                co_await m_notifier.cancel(*id);
        co_return;
    }
    // Tested before any request is made, and again by both handlers after their requests, since
    // the state can change while they wait.
    if (_quiet())
        co_return;
    try {
        if (event.type == QLatin1String("message"))
            co_await _showMessage(std::move(event));
        else
            co_await _showNotification(std::move(event));
    } catch (const std::exception &error) {
        // The caller keeps no task that could deliver the exception, so it ends here in the log.
        logFailure(className, error);
    }
}

QCoro::Task<void> DesktopAlerts::_showNotification(LiveEvent event)
{
    if (!event.id)
        co_return;
    std::weak_ptr<bool> alive = m_alive;
    // The event carries only an id, so the newest ten unread notifications are fetched and
    // searched for it. One already read, or pushed out by ten newer ones, raises no alert.
    auto asking = _notifications().page(unreadPageSize, true);
    const Page<AppNotification> page = co_await std::move(asking);
    if (alive.expired())
        co_return;
    auto found = std::find_if(page.items.begin(), page.items.end(),
                              [&](const AppNotification &n) { return n.id == *event.id; });
    if (found == page.items.end() || _quiet())
        co_return;
    const auto id = AlertIds::notification(found->id);
    if (!id) {
        logFailure(className, QStringLiteral("notification id %1 out of range").arg(found->id));
        co_return;
    }
    // Named first: g++ 12 destroys temporary coroutine arguments inside co_await twice.
    QString body = found->body, title = found->title;
    std::optional<QString> route = routeForNotificationUrl(found->url);
    // The id goes along as the note, which lets a click mark this notification read even when its
    // address has no route.
    co_await _show(std::move(body), *id, std::move(title), std::move(route), found->id);
}

QCoro::Task<void> DesktopAlerts::_showMessage(LiveEvent event)
{
    const auto &account = m_services.auth.account();
    if (event.action != QLatin1String("created") || !account || !event.id)
        co_return;
    // Only the id is needed after the wait, so account is not read again there.
    const qint64 me = account->id();
    std::weak_ptr<bool> alive = m_alive;
    auto fetching = _messages().message(*event.id);
    const Message message = co_await std::move(fetching);
    if (alive.expired())
        co_return;
    const bool mentionsMe = std::any_of(message.mentionedUsers.begin(), message.mentionedUsers.end(),
                                        [me](const Person &p) { return p.id == me; });
    // Events, deleted messages, messages without a user, the user's own and those that mention the
    // user raise no chat alert.
    if (message.kind == MessageKind::event || message.deletedAt || !message.user || message.user->id == me || mentionsMe)
        co_return;
    auto looking = _port(message.port);
    const std::optional<PortRef> port = co_await std::move(looking);
    if (alive.expired() || !port || _quiet())
        co_return;
    // The id comes from the port, not the message, so the "read" event of that port can cancel the
    // alert.
    const auto id = AlertIds::chat(port->id);
    if (!id) {
        logFailure(className, QStringLiteral("port id %1 out of range").arg(port->id));
        co_return;
    }
    QString title = message.user->displayName() + QStringLiteral(" \u00B7 ") + port->name;
    QString body = message.content.isEmpty() ? lookupAppLocalizations(m_services.locale())->chatPhoto() : message.content;
    std::optional<QString> route = chatRoute(port->uid);
    co_await _show(std::move(body), *id, std::move(title), std::move(route), std::nullopt);
}

QCoro::Task<std::optional<PortRef>> DesktopAlerts::_port(qint64 id)
{
    // A known port costs no request and keeps the name it was fetched with until some other id
    // misses.
    if (auto cached = m_ports.constFind(id); cached != m_ports.constEnd())
        co_return *cached;
    std::weak_ptr<bool> alive = m_alive;
    auto fetching = _messages().tasks().teamPorts();
    const QList<PortRef> ports = co_await std::move(fetching);
    if (alive.expired())
        co_return std::nullopt;
    // A miss replaces the whole cache, so ports no longer in the answer drop out. An id the answer
    // lacks is not remembered and is fetched again next time.
    m_ports.clear();
    for (const PortRef &port : ports)
        m_ports.insert(port.id, port);
    if (auto found = m_ports.constFind(id); found != m_ports.constEnd())
        co_return *found;
    co_return std::nullopt;
}

QCoro::Task<void> DesktopAlerts::_show(QString body, qint64 id, QString title, std::optional<QString> route,
                                       std::optional<qint64> note)
{
    const AlertPayload payload{std::move(route), note};
    const SystemNotification notification{id, std::move(title), alertBody(body), payload.toJson()};
    co_await m_notifier.show(notification);
}

QCoro::Task<void> DesktopAlerts::showKeepsRunning()
{
    // Only the setting is asked, not _quiet(), so the notice also shows while signed out or in
    // front.
    if (!m_services.notificationsOn || !m_services.notificationsOn())
        co_return;
    try {
        const auto l10n = lookupAppLocalizations(m_services.locale());
        QString body = l10n->desktopStillRunningHint(), title = l10n->desktopStillRunning();
        std::optional<QString> route;
        co_await _show(std::move(body), AlertIds::keepsRunning, std::move(title), std::move(route), std::nullopt);
    } catch (const std::exception &error) {
        logFailure(className, error);
    }
}

void DesktopAlerts::_onTap(const QString &payload)
{
    const AlertPayload tapped = AlertPayload::fromJson(payload);
    if (tapped.note) {
        auto marking = _markRead(*tapped.note); // runs alongside the navigation
    }
    // Runs even for an unreadable payload, then with no route.
    if (m_onOpen)
        m_onOpen(tapped.route);
}

QCoro::Task<void> DesktopAlerts::_markRead(qint64 id)
{
    std::weak_ptr<bool> alive = m_alive;
    try {
        auto marking = _notifications().markRead(id);
        co_await std::move(marking);
        // The unread count is refreshed only after the service has accepted the mark; a failed
        // request goes to the catch instead.
        if (alive.expired() || !m_services.refreshUnreadNotifications)
            co_return;
        auto refreshing = m_services.refreshUnreadNotifications();
        co_await std::move(refreshing);
    } catch (const std::exception &error) {
        logFailure(className, error);
    }
}

} // namespace velmora
