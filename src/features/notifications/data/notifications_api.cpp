#include "features/notifications/data/notifications_api.h"

namespace velmora {

QCoro::Task<qint64> NotificationsApi::unreadCount()
{
    const Json answer = co_await m_api->get(QStringLiteral("/notifications/unread-count/"));
    co_return JsonRead::integer(JsonRead::asObject(answer), "unread");
}

} // namespace velmora
