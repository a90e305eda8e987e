#include "features/messages/data/messages_api.h"

namespace velmora {

QCoro::Task<QMap<qint64, qint64>> MessagesApi::unread()
{
    const Json answer = co_await m_api->get(QStringLiteral("/ports/messages/unread/"));
    QMap<qint64, qint64> counts;
    const Json *ports = JsonRead::object(JsonRead::asObject(answer), "ports");
    if (!ports)
        co_return counts;
    for (auto it = ports->begin(); it != ports->end(); ++it) {
        bool whole = false;
        const qint64 port = QString::fromStdString(it.key()).toLongLong(&whole);
        if (!whole)
            continue;
        counts.insert(port, JsonRead::integer(*ports, it.key()));
    }
    co_return counts;
}

QCoro::Task<Message> MessagesApi::message(qint64 id)
{
    const QString path = QStringLiteral("/ports/messages/%1/").arg(id);
    const Json answer = co_await m_api->get(path);
    co_return Message::fromJson(JsonRead::asObject(answer));
}

} // namespace velmora
