/*
 * Wraps the service's notification endpoints as coroutines that send one request through the
 * shared ApiClient and, where there is an answer to read, turn its JSON into typed values.
 */
#include "features/notifications/data/notifications_api.h"

namespace velmora {

// With unreadOnly false the "unread" key is left out altogether, not sent as "false". To get the
// next page, pass the id of the last item received as `before`.
QCoro::Task<Page<AppNotification>> NotificationsApi::page(int pageSize, bool unreadOnly, std::optional<qint64> before)
{
    // Null values are left out of the query.
    Query query{{QStringLiteral("page_size"), pageSize},
                {QStringLiteral("unread"), unreadOnly ? Json("true") : Json()},
                {QStringLiteral("before"), before ? Json(*before) : Json()}};
    const QString path = QStringLiteral("/notifications/");
    const JsonValue answer = co_await m_api->get<JsonValue>(path, std::move(query));
    co_return Page<AppNotification>::fromJson(JsonRead::asObject(answer),
                                              [](const JsonValue &item) { return AppNotification::fromJson(item); });
}

QCoro::Task<qint64> NotificationsApi::unreadCount()
{
    const JsonValue answer = co_await m_api->get<JsonValue>(QStringLiteral("/notifications/unread-count/"));
    // The answer has to be an object holding the count under "unread".
    co_return JsonRead::integer(JsonRead::asObject(answer), "unread");
}

QCoro::Task<void> NotificationsApi::markRead(qint64 id)
{
    // The path is named: g++ 12 destroys a temporary coroutine argument inside co_await twice.
    const QString path = QStringLiteral("/notifications/%1/read/").arg(id);
    co_await m_api->post(path);
}

// Covers the whole account in one request, without ids.
QCoro::Task<void> NotificationsApi::markAllRead()
{
    const QString path = QStringLiteral("/notifications/read-all/");
    co_await m_api->post(path);
}

} // namespace velmora
