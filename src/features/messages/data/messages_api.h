#pragma once

#include "core/network/api_client.h"
#include "features/messages/data/message.h"
#include "features/tasks/data/tasks_api.h"

#include <QMap>

namespace velmora {

// Unread counts per port id from {"ports": {"<id>": count}}: keys that are not decimal ids are
// skipped, null counts 0, fractions are truncated; a value of another kind is a JsonTypeError.
QMap<qint64, qint64> parseUnread(const Json &answer);

// The chat's client of the service. Failures are the client's ApiException, except
// mentionSources, which answers what it could collect.
class MessagesApi {
public:
    explicit MessagesApi(ApiClient &api) : m_api(&api), m_tasks(api) {}

    static constexpr int pageSize = 50;
    static constexpr int recentSize = 100;
    static constexpr int documentPageSize = 100;
    static constexpr int maxDocumentPages = 10;

    // One page of a port's history, from 1.
    QCoro::Task<MessagePage> page(qint64 port, int page);
    // Port id → its newest message among the newest messages of all the user's ports.
    QCoro::Task<QMap<qint64, Message>> recent();
    // One thread per team port, in the team-port order.
    QCoro::Task<QList<ChatThread>> threads();
    QCoro::Task<QMap<qint64, qint64>> unread();
    // Marks the port read; answers the unread counts after it.
    QCoro::Task<QMap<qint64, qint64>> markRead(qint64 port);
    // With an image path the message goes as a multipart form with the file part "image".
    QCoro::Task<Message> send(qint64 port, QString content, std::optional<QString> imagePath = std::nullopt);
    QCoro::Task<Message> edit(qint64 id, QString content);
    QCoro::Task<void> del(qint64 id);
    QCoro::Task<Message> message(qint64 id);
    QCoro::Task<TaskItem> task(qint64 id);
    // The port's tasks, then up to ten pages of its documents; never fails.
    QCoro::Task<QList<MentionSource>> mentionSources(qint64 port);

    TasksApi &tasks() { return m_tasks; }

private:
    ApiClient *m_api;
    TasksApi m_tasks;
};

} // namespace velmora
