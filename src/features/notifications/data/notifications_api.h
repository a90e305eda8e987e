#pragma once

#include "core/network/api_client.h"

namespace velmora {

// The notifications' client of the service.
class NotificationsApi {
public:
    explicit NotificationsApi(ApiClient &api) : m_api(&api) {}

    QCoro::Task<qint64> unreadCount();

private:
    ApiClient *m_api;
};

} // namespace velmora
