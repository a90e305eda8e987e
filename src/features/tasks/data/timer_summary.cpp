#include "features/tasks/data/timer_summary.h"

namespace velmora {

TaskTotal TaskTotal::fromJson(const Json &object)
{
    TaskTotal total;
    if (const Json *task = JsonRead::object(object, "task")) {
        total.id = JsonRead::integer(*task, "id");
        total.key = JsonRead::string(*task, "key");
        total.title = JsonRead::string(*task, "title");
        total.group = parseEnum<TaskGroup>(JsonRead::stringOrNull(*task, "group"));
    }
    total.seconds = JsonRead::integer(object, "seconds");
    return total;
}

UserTotal UserTotal::fromJson(const Json &object)
{
    UserTotal total;
    total.user = Person::fromMember(object, "user");
    total.seconds = JsonRead::integer(object, "seconds");
    total.entries = JsonRead::integer(object, "entries");
    total.running = JsonRead::flag(object, "running");
    return total;
}

TimerSummary TimerSummary::fromJson(const Json &object, const QDateTime &now)
{
    TimerSummary summary;
    summary.total = JsonRead::integer(object, "total");
    for (const Json *entry : JsonRead::objects(object, "running"))
        summary.running.append(TimerEntry::fromJson(*entry, now));
    for (const Json *user : JsonRead::objects(object, "users"))
        summary.users.append(UserTotal::fromJson(*user));
    for (const Json *task : JsonRead::objects(object, "tasks"))
        summary.tasks.append(TaskTotal::fromJson(*task));
    summary.fetchedAt = now;
    return summary;
}

} // namespace velmora
