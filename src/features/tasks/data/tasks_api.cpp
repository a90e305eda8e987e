/*
 * Builds the requests to the task, port and timer endpoints and turns their answers into the data
 * types. Each call is a coroutine that awaits the shared client and then reads the answer, so a
 * failure reaches the caller when it awaits the task. Strings and structs are taken by value,
 * since the coroutine may outlive the caller's arguments. Long lists are gathered by _all() as raw
 * values and converted by the calling method, while move() and setBacklog() are small bodies sent
 * through update().
 */
#include "features/tasks/data/tasks_api.h"

#include "core/network/path_segment.h"

namespace velmora {

namespace {

QString taskPath(qint64 taskId, const char *tail = "")
{
    // The tail brings its own closing slash: task 7 with "timer/start/" gives
    // "/ports/tasks/7/timer/start/".
    return QStringLiteral("/ports/tasks/%1/").arg(taskId) + QLatin1String(tail);
}

Json nameOf(TaskGroup group)
{
    return std::string(memberName(group));
}

Json orNull(const std::optional<qint64> &value)
{
    // An empty optional becomes JSON null, which stands for an absent filter in the queries below.
    return value ? Json(*value) : Json();
}

// The instant in UTC with milliseconds, as the service's filters expect it.
QString utcText(const QDateTime &instant)
{
    // The Z is quoted literal text, so the conversion to UTC has to come first; otherwise local
    // time would be labelled as UTC. 14:30 at two hours ahead of UTC becomes 12:30:00.000Z.
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

} // namespace

QCoro::Task<std::vector<JsonValue>> TasksApi::_all(QString path, Query query)
{
    std::vector<JsonValue> results;
    // Pages count from 1 and are fetched one after the other, because hasMore of one decides
    // whether the next is asked for. Reaching the limit ends the loop without an error. Duplicates
    // are not removed, so an item that shifts between pages during the reading can appear twice.
    for (int page = 1; page <= maxListPages; ++page) {
        // A fresh copy for each page: the request consumes it, and adding to the shared query
        // would pile up a "page" entry per round.
        Query pageQuery = query;
        pageQuery.emplace_back(QStringLiteral("page"), page);
        pageQuery.emplace_back(QStringLiteral("page_size"), listPageSize);
        const JsonValue answer = co_await m_api->get<JsonValue>(path, std::move(pageQuery));
        // The reader hands each item through unchanged, which lets one loop serve tasks and ports
        // alike.
        const auto items = Page<JsonValue>::fromJson(JsonRead::asObject(answer), [](const JsonValue &item) { return item; });
        results.insert(results.end(), items.items.begin(), items.items.end());
        if (!items.hasMore)
            break;
    }
    co_return results;
}

QCoro::Task<TaskItem> TasksApi::task(qint64 taskId)
{
    const QString path = taskPath(taskId);
    const JsonValue answer = co_await m_api->get<JsonValue>(path);
    // The default fetch time is evaluated here, after the await, so the task is stamped when its
    // answer is read and not when the call began.
    co_return TaskItem::fromJson(JsonRead::asObject(answer));
}

QCoro::Task<QList<TaskItem>> TasksApi::tasks(TaskQuery query)
{
    // Taken once, before the first request, so that tasks from different pages share one
    // fetchedAt. The stamp also counts in TaskItem's comparison.
    const QDateTime now = QDateTime::currentDateTime();
    Query filter{{QStringLiteral("port"), orNull(query.port)},
                 {QStringLiteral("status"), query.status ? Json(query.status->toStdString()) : Json()},
                 {QStringLiteral("assignee"), orNull(query.assignee)}};
    const QString path = QStringLiteral("/ports/tasks/");
    const std::vector<JsonValue> results = co_await _all(path, std::move(filter));
    QList<TaskItem> tasks;
    tasks.reserve(qsizetype(results.size()));
    for (const JsonValue &item : results)
        tasks.append(TaskItem::fromJson(item, now));
    co_return tasks;
}

QCoro::Task<QList<PortRef>> TasksApi::teamPorts()
{
    Query filter{{QStringLiteral("role"), "team"}};
    const QString path = QStringLiteral("/ports/");
    const std::vector<JsonValue> results = co_await _all(path, std::move(filter));
    QList<PortRef> ports;
    ports.reserve(qsizetype(results.size()));
    for (const JsonValue &item : results)
        ports.append(PortRef::fromJson(item));
    co_return ports;
}

QCoro::Task<PortRef> TasksApi::port(QString uid)
{
    const QString path = QStringLiteral("/ports/") + pathSegmentOrNotFound(uid) + u'/';
    const JsonValue answer = co_await m_api->get<JsonValue>(path);
    co_return PortRef::fromJson(JsonRead::asObject(answer));
}

QCoro::Task<TimerLog> TasksApi::timerEntries(qint64 portId, std::optional<QDateTime> since, std::optional<qint64> user,
                                             int page)
{
    // Asks for a single page; the caller uses hasMore to decide whether to call again with the
    // next number.
    Query query{{QStringLiteral("port"), portId},
                {QStringLiteral("since"), since ? Json(utcText(*since).toStdString()) : Json()},
                {QStringLiteral("user"), orNull(user)},
                {QStringLiteral("page"), page},
                {QStringLiteral("page_size"), timerPageSize}};
    const QString path = QStringLiteral("/ports/timers/");
    const JsonValue answer = co_await m_api->get<JsonValue>(path, std::move(query));
    TimerLog log;
    // Has to be set before the page is read: the reader below refers to log and passes this time
    // on as the start of entries that have none.
    log.fetchedAt = QDateTime::currentDateTime();
    const auto read = [&log](const JsonValue &item) { return TimerEntry::fromJson(item, log.fetchedAt); };
    const auto entries = Page<TimerEntry>::fromJson(JsonRead::asObject(answer), read);
    log.entries = QList<TimerEntry>(entries.items.begin(), entries.items.end());
    log.hasMore = entries.hasMore;
    co_return log;
}

QCoro::Task<QList<TimerEntry>> TasksApi::runningTimers()
{
    // One request without a loop: hasMore is not looked at, so running timers beyond the first
    // page are left out.
    Query query{{QStringLiteral("running"), 1}, {QStringLiteral("page_size"), runningPageSize}};
    const QString path = QStringLiteral("/ports/timers/");
    const JsonValue answer = co_await m_api->get<JsonValue>(path, std::move(query));
    const QDateTime now = QDateTime::currentDateTime();
    const auto read = [&now](const JsonValue &item) { return TimerEntry::fromJson(item, now); };
    const auto running = Page<TimerEntry>::fromJson(JsonRead::asObject(answer), read);
    co_return QList<TimerEntry>(running.items.begin(), running.items.end());
}

QCoro::Task<TaskItem> TasksApi::startTimer(qint64 taskId)
{
    const QString path = taskPath(taskId, "timer/start/");
    const JsonValue answer = co_await m_api->post<JsonValue>(path);
    co_return TaskItem::fromJson(JsonRead::asObject(answer));
}

QCoro::Task<TaskItem> TasksApi::pauseTimer(qint64 taskId)
{
    const QString path = taskPath(taskId, "timer/pause/");
    const JsonValue answer = co_await m_api->post<JsonValue>(path);
    co_return TaskItem::fromJson(JsonRead::asObject(answer));
}

QCoro::Task<TaskItem> TasksApi::update(qint64 taskId, Json body)
{
    // The body names just the fields to change, and the answer is read as a whole task that can
    // replace the caller's copy.
    const QString path = taskPath(taskId);
    const JsonValue answer = co_await m_api->patch<JsonValue>(path, std::move(body));
    co_return TaskItem::fromJson(JsonRead::asObject(answer));
}

QCoro::Task<TaskItem> TasksApi::move(qint64 taskId, TaskGroup group)
{
    Json body{{"group", nameOf(group)}};
    TaskItem task = co_await update(taskId, std::move(body));
    co_return task;
}

QCoro::Task<TaskItem> TasksApi::setBacklog(qint64 taskId)
{
    // "task" is the status for the board; TaskItem::fromJson reads every status but "backlog" that
    // way.
    Json body{{"status", "task"}};
    TaskItem task = co_await update(taskId, std::move(body));
    co_return task;
}

QCoro::Task<TaskOrders> TasksApi::sortByPriority(qint64 portId, TaskGroup group)
{
    std::optional<Json> body = Json{{"port", portId}, {"group", nameOf(group)}};
    const QString path = QStringLiteral("/ports/tasks/sort-by-priority/");
    const Json answer = co_await m_api->post(path, std::move(body));
    co_return ordersFromJson(answer);
}

QCoro::Task<TaskItem> TasksApi::create(TaskDraft draft)
{
    Json body{{"port", draft.port}};
    // Kept in a named variable because items() refers to the object it was called on, which has to
    // live through the loop. A "port" among these fields would replace the one set above.
    const Json fields = draft.body();
    for (const auto &[key, value] : fields.items())
        body[key] = value;
    const QString path = QStringLiteral("/ports/tasks/");
    const JsonValue answer = co_await m_api->post<JsonValue>(path, std::move(body));
    co_return TaskItem::fromJson(JsonRead::asObject(answer));
}

QCoro::Task<void> TasksApi::del(qint64 taskId)
{
    const QString path = taskPath(taskId);
    co_await m_api->del(path);
}

QCoro::Task<TaskImage> TasksApi::addImage(qint64 taskId, QString localPath)
{
    const QString path = taskPath(taskId, "images/");
    FormFields files;
    files.emplace_back(QStringLiteral("image"), std::move(localPath));
    const JsonValue answer = co_await m_api->upload<JsonValue>(path, std::move(files));
    co_return TaskImage::fromJson(JsonRead::asObject(answer));
}

QCoro::Task<QList<TimerEntry>> TasksApi::taskTimers(qint64 taskId)
{
    const QString path = taskPath(taskId, "timers/");
    const JsonValue answer = co_await m_api->get<JsonValue>(path);
    const QDateTime now = QDateTime::currentDateTime();
    QList<TimerEntry> entries;
    // This answer is a plain list, not a page with results. An element that is not an object fails
    // the whole call, whereas ordersFromJson() skips such elements.
    for (const JsonValue &element : JsonRead::asList(answer).elements())
        entries.append(TimerEntry::fromJson(JsonRead::asObject(element), now));
    co_return entries;
}

QCoro::Task<TimerSummary> TasksApi::timerSummary(qint64 portId, std::optional<QDateTime> since,
                                                 std::optional<qint64> user)
{
    Query query{{QStringLiteral("port"), portId},
                {QStringLiteral("since"), since ? Json(utcText(*since).toStdString()) : Json()},
                {QStringLiteral("user"), orNull(user)}};
    const QString path = QStringLiteral("/ports/timers/summary/");
    const JsonValue answer = co_await m_api->get<JsonValue>(path, std::move(query));
    co_return TimerSummary::fromJson(JsonRead::asObject(answer));
}

TaskOrders TasksApi::ordersFromJson(const Json &answer)
{
    TaskOrders orders;
    for (const Json &element : JsonRead::asList(answer)) {
        if (!element.is_object())
            continue;
        const auto id = element.find("id");
        const auto order = element.find("order");
        // The end checks come first, since the iterators may be dereferenced only after them. An
        // order of "2" as text, 2.0 or null is not an integer and drops the element. An id given
        // twice keeps its first place with the last order: 4 with 1, then 4 with 3, leaves one
        // entry, 4 with 3.
        if (id == element.end() || order == element.end() || !id->is_number_integer() || !order->is_number_integer())
            continue;
        orders.set(id->get<qint64>(), order->get<qint64>());
    }
    return orders;
}

} // namespace velmora
