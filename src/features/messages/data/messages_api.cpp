/*
 * Talks to the service's message endpoints and turns the answers into messages, threads, unread
 * counts and mention sources. The methods are coroutines that await the client and parse what it
 * answers. page and recent ask for the newest first, and recent depends on that order to pick one
 * message per port, which threads then joins to the team ports. Errors pass through to the caller,
 * except in mentionSources, which logs them and answers with what it has.
 */
#include "features/messages/data/messages_api.h"

#include "core/debug_log.h"

namespace velmora {

namespace {

// Ids and sub-paths are appended directly, so the closing slash has to stay.
const QString messagesPath = QStringLiteral("/ports/messages/");

QString messagePath(qint64 id)
{
    return messagesPath + QString::number(id) + QLatin1Char('/');
}

} // namespace

QMap<qint64, qint64> parseUnread(const Json &answer)
{
    QMap<qint64, qint64> counts;
    const Json *ports = JsonRead::object(JsonRead::asObject(answer), "ports");
    if (!ports)
        return counts;
    for (auto it = ports->begin(); it != ports->end(); ++it) {
        // Stays false for a key that is no whole number: {"7": 3, "x": 1} gives just port 7 with
        // 3.
        bool whole = false;
        const qint64 port = QString::fromStdString(it.key()).toLongLong(&whole);
        if (!whole)
            continue;
        counts.insert(port, JsonRead::integer(*ports, it.key()));
    }
    return counts;
}

QCoro::Task<MessagePage> MessagesApi::page(qint64 port, int page)
{
    Query query{{QStringLiteral("port"), port},
                {QStringLiteral("ordering"), "-created_at"},
                {QStringLiteral("page"), page},
                {QStringLiteral("page_size"), pageSize}};
    const JsonValue answer = co_await m_api->get<JsonValue>(messagesPath, std::move(query));
    auto read = Page<Message>::fromJson(JsonRead::asObject(answer), [](const JsonValue &item) { return Message::fromJson(item); });
    MessagePage result;
    // read is not const, so the messages are moved out rather than copied; read.items holds only
    // emptied messages afterwards.
    result.items = QList<Message>(std::make_move_iterator(read.items.begin()), std::make_move_iterator(read.items.end()));
    result.hasMore = read.hasMore;
    co_return result;
}

QCoro::Task<QMap<qint64, Message>> MessagesApi::recent()
{
    // One request covers all ports. A port whose latest message is not among these newest ones
    // gets no entry, and its thread then has no last message.
    Query query{{QStringLiteral("ordering"), "-created_at"}, {QStringLiteral("page_size"), recentSize}};
    const JsonValue answer = co_await m_api->get<JsonValue>(messagesPath, std::move(query));
    QMap<qint64, Message> newest;
    for (const JsonValue *item : JsonRead::objects(JsonRead::asObject(answer), "results")) {
        Message m = Message::fromJson(*item);
        // The results come newest first, so the first message seen for a port is the one to keep
        // and later ones are older.
        if (!newest.contains(m.port))
            newest.insert(m.port, std::move(m));
    }
    co_return newest;
}

QCoro::Task<QList<ChatThread>> MessagesApi::threads()
{
    // Both requests are under way before either is awaited.
    auto ports = m_tasks.teamPorts();
    auto last = recent();
    // Both tasks are awaited even if the first fails, so neither is dropped while its request
    // runs. The failure is rethrown once both have ended; if both fail, the one of the team ports
    // is reported.
    std::exception_ptr failure;
    QList<PortRef> team;
    QMap<qint64, Message> newest;
    try {
        team = co_await std::move(ports);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        newest = co_await std::move(last);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    QList<ChatThread> threads;
    threads.reserve(team.size());
    for (const PortRef &port : team) {
        const auto found = newest.constFind(port.id);
        // A port without a recent message still gets its thread, with last left empty.
        threads.append({port, found == newest.cend() ? std::nullopt : std::optional<Message>(*found)});
    }
    co_return threads;
}

QCoro::Task<QMap<qint64, qint64>> MessagesApi::unread()
{
    const Json answer = co_await m_api->get(messagesPath + QStringLiteral("unread/"));
    co_return parseUnread(answer);
}

QCoro::Task<QMap<qint64, qint64>> MessagesApi::markRead(qint64 port)
{
    Json body;
    body["port"] = port;
    const Json answer = co_await m_api->post(messagesPath + QStringLiteral("read/"), std::move(body));
    co_return parseUnread(answer);
}

QCoro::Task<Message> MessagesApi::send(qint64 port, QString content, std::optional<QString> imagePath)
{
    JsonValue answer;
    if (imagePath) {
        // The text field goes even when empty: the service tells a photo alone by it.
        FormFields files{{QStringLiteral("image"), *imagePath}};
        // Form fields are text, so the port goes as a decimal string here and as a number in the
        // JSON body below.
        FormFields fields{{QStringLiteral("port"), QString::number(port)}, {QStringLiteral("content"), content}};
        answer = co_await m_api->upload<JsonValue>(messagesPath, std::move(files), std::move(fields));
    } else {
        Json body;
        body["port"] = port;
        body["content"] = content.toStdString();
        answer = co_await m_api->post<JsonValue>(messagesPath, std::move(body));
    }
    co_return Message::fromJson(JsonRead::asObject(answer));
}

QCoro::Task<Message> MessagesApi::edit(qint64 id, QString content)
{
    Json body;
    // Only the text is named, so an edit asks for no change of port or image.
    body["content"] = content.toStdString();
    const JsonValue answer = co_await m_api->patch<JsonValue>(messagePath(id), std::move(body));
    co_return Message::fromJson(JsonRead::asObject(answer));
}

QCoro::Task<void> MessagesApi::del(qint64 id)
{
    co_await m_api->del(messagePath(id));
}

QCoro::Task<Message> MessagesApi::message(qint64 id)
{
    const JsonValue answer = co_await m_api->get<JsonValue>(messagePath(id));
    co_return Message::fromJson(JsonRead::asObject(answer));
}

QCoro::Task<TaskItem> MessagesApi::task(qint64 id)
{
    co_return co_await m_tasks.task(id);
}

QCoro::Task<QList<MentionSource>> MessagesApi::mentionSources(qint64 port)
{
    // Declared outside both try blocks, so that what was collected survives a failure among the
    // documents.
    QList<MentionSource> sources;
    try {
        const QList<TaskItem> tasks = co_await m_tasks.tasks(TaskQuery{port, std::nullopt, std::nullopt});
        for (const TaskItem &task : tasks)
            sources.append({task.key, task.title, true, QString()});
    } catch (const std::exception &e) {
        logFailure("MessagesApi", e);
        // A failure of the tasks ends the whole collection with an empty list, and the documents
        // are not asked for.
        co_return QList<MentionSource>{};
    } catch (...) {
        logFailure("MessagesApi", QStringLiteral("mention tasks failed"));
        co_return QList<MentionSource>{};
    }
    try {
        // Ten pages of 100 ask for 1000 documents at most; later ones are not offered as mentions.
        for (int page = 1; page <= maxDocumentPages; ++page) {
            Query query{{QStringLiteral("port"), port},
                        {QStringLiteral("page"), page},
                        {QStringLiteral("page_size"), documentPageSize}};
            const Json answer = co_await m_api->get(QStringLiteral("/ports/documents/"), std::move(query));
            const auto read = Page<MentionSource>::fromJson(JsonRead::asObject(answer), [](const Json &item) {
                return MentionSource{JsonRead::string(item, "key"), JsonRead::string(item, "name"), false,
                                     JsonRead::string(item, "kind")};
            });
            // Added page by page: if page 3 fails, the tasks and the documents of pages 1 and 2
            // are still answered.
            for (const MentionSource &source : read.items)
                sources.append(source);
            if (!read.hasMore)
                break;
        }
    } catch (const std::exception &e) {
        logFailure("MessagesApi", e);
    } catch (...) {
        logFailure("MessagesApi", QStringLiteral("mention documents failed"));
    }
    co_return sources;
}

} // namespace velmora
