/*
 * Reads one time entry and works out its length at a given moment. The running flag, not endedAt,
 * decides whether the stored seconds or the time since the start counts.
 */
#include "features/tasks/data/timer_entry.h"

#include <algorithm>

namespace velmora {

template <typename Object> TimerEntry TimerEntry::fromJson(const Object &object, const QDateTime &now)
{
    TimerEntry entry;
    entry.id = JsonRead::integer(object, "id");
    entry.taskId = JsonRead::integer(object, "task");
    entry.user = Person::fromMember(object, "user");
    // With this fallback a running entry without a start counts up from 0 at the time of reading.
    entry.startedAt = JsonRead::date(object, "started_at").value_or(now);
    entry.endedAt = JsonRead::date(object, "ended_at");
    entry.seconds = JsonRead::integer(object, "seconds");
    entry.running = JsonRead::flag(object, "is_running");
    entry.taskKey = JsonRead::string(object, "task_key");
    entry.taskTitle = JsonRead::string(object, "task_title");
    entry.portName = JsonRead::string(object, "port_name");
    return entry;
}

qint64 TimerEntry::liveSeconds(const QDateTime &now) const
{
    if (!running)
        return seconds;
    // A start 90500 ms ago gives 90; a start still ahead of now would be negative and is raised to
    // 0.
    return std::max<qint64>(0, startedAt.msecsTo(now) / 1000);
}

// The readers take Json and JsonValue alike.
template TimerEntry TimerEntry::fromJson(const Json &, const QDateTime &);
template TimerEntry TimerEntry::fromJson(const JsonValue &, const QDateTime &);

} // namespace velmora
