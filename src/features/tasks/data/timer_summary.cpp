/*
 * Reads the summary of a port's timers: a total and the lists of running entries, users and tasks,
 * each element going through its own type's reader. The numbers are taken as the service sends
 * them; nothing is added up or compared with the total here.
 */
#include "features/tasks/data/timer_summary.h"

namespace velmora {

template <typename Object> TaskTotal TaskTotal::fromJson(const Object &object)
{
    TaskTotal total;
    // Without a "task" object the id, texts and group keep their defaults, but the seconds are
    // still read, so the row stays in the list.
    if (const auto task = JsonRead::object(object, "task")) {
        total.id = JsonRead::integer(*task, "id");
        total.key = JsonRead::string(*task, "key");
        total.title = JsonRead::string(*task, "title");
        total.group = parseEnum<TaskGroup>(JsonRead::stringOrNull(*task, "group"));
    }
    total.seconds = JsonRead::integer(object, "seconds");
    return total;
}

template <typename Object> UserTotal UserTotal::fromJson(const Object &object)
{
    UserTotal total;
    total.user = Person::fromMember(object, "user");
    total.seconds = JsonRead::integer(object, "seconds");
    total.entries = JsonRead::integer(object, "entries");
    // A flag here, whereas "running" at the top level of the summary is a list of entries.
    total.running = JsonRead::flag(object, "running");
    return total;
}

template <typename Object> TimerSummary TimerSummary::fromJson(const Object &object, const QDateTime &now)
{
    TimerSummary summary;
    summary.total = JsonRead::integer(object, "total");
    for (const auto *entry : JsonRead::objects(object, "running"))
        summary.running.append(TimerEntry::fromJson(*entry, now));
    for (const auto *user : JsonRead::objects(object, "users"))
        summary.users.append(UserTotal::fromJson(*user));
    for (const auto *task : JsonRead::objects(object, "tasks"))
        summary.tasks.append(TaskTotal::fromJson(*task));
    // The same moment that was passed to the running entries, so their fallback starts and the
    // summary agree.
    summary.fetchedAt = now;
    return summary;
}

// The readers take Json and JsonValue alike.
template TaskTotal TaskTotal::fromJson(const Json &);
template TaskTotal TaskTotal::fromJson(const JsonValue &);
template UserTotal UserTotal::fromJson(const Json &);
template UserTotal UserTotal::fromJson(const JsonValue &);
template TimerSummary TimerSummary::fromJson(const Json &, const QDateTime &);
template TimerSummary TimerSummary::fromJson(const JsonValue &, const QDateTime &);

} // namespace velmora
