#pragma once

#include "core/network/api_client.h"
#include "features/notifications/data/app_notification.h"

#include <optional>

namespace velmora {

// The notifications' client of the service.
class NotificationsApi {
public:
    explicit NotificationsApi(ApiClient &api) : m_api(&api) {}

    // Newest first; `before` continues after the notification with that id.
    QCoro::Task<Page<AppNotification>> page(int pageSize, bool unreadOnly, std::optional<qint64> before = std::nullopt);
    QCoro::Task<qint64> unreadCount();
    QCoro::Task<void> markRead(qint64 id);
    QCoro::Task<void> markAllRead();

private:
    ApiClient *m_api;
};

} // namespace velmora
