#pragma once

#include "core/network/api_client.h"
#include "features/messages/data/message.h"
#include "features/tasks/data/tasks_api.h"

#include <QMap>

namespace velmora {

// The chat's client of the service.
class MessagesApi {
public:
    explicit MessagesApi(ApiClient &api) : m_api(&api), m_tasks(api) {}

    // Unread messages per port id.
    QCoro::Task<QMap<qint64, qint64>> unread();
    // One message by its id.
    QCoro::Task<Message> message(qint64 id);

    TasksApi &tasks() { return m_tasks; }

private:
    ApiClient *m_api;
    TasksApi m_tasks;
};

} // namespace velmora
