/*
 * Reads task and image objects from the service's JSON and derives changed copies of a task.
 * Reading stamps a task with its fetch time, and the timer arithmetic counts from that stamp, so
 * spent, timerStartedAt and fetchedAt have to stay in step. paused() replaces these three
 * together; the other changes go through copy(). The reader templates are defined here, not in the
 * header, so other files link against the instantiations at the end.
 */
#include "features/tasks/data/task_item.h"

#include <algorithm>

namespace velmora {

namespace {

// As parseEnum of the member's text, compared in place: a page reads thousands of these.
template <typename E, typename Object> E enumAt(const Object &object, std::string_view key)
{
    const auto text = JsonRead::textOrNull(object, key);
    // A missing text and an unknown name both end in the fallback, so a new value from the service
    // doesn't make the task unreadable.
    if (!text)
        return TaskEnum<E>::fallback;
    for (const E member : TaskEnum<E>::members)
        if (memberName(member) == *text)
            return member;
    return TaskEnum<E>::fallback;
}

} // namespace

template <typename Object> TaskImage TaskImage::fromJson(const Object &object)
{
    TaskImage image;
    image.id = JsonRead::integer(object, "id");
    image.url = JsonRead::string(object, "url");
    return image;
}

template <typename Object> TaskItem TaskItem::fromJson(const Object &object, const QDateTime &now)
{
    TaskItem task;
    task.id = JsonRead::integer(object, "id");
    task.portId = JsonRead::integer(object, "port");
    task.portUid = JsonRead::string(object, "port_uid");
    task.key = JsonRead::string(object, "key");
    task.title = JsonRead::string(object, "title");
    task.desc = JsonRead::string(object, "desc");
    task.type = enumAt<TaskType>(object, "type");
    task.group = enumAt<TaskGroup>(object, "group");
    task.priority = enumAt<TaskPriority>(object, "priority");
    task.level = enumAt<TaskLevel>(object, "level");
    // The service says "backlog" or "task"; anything else is a board task too.
    task.backlog = JsonRead::textOrNull(object, "status") == std::string_view("backlog");
    task.order = JsonRead::integer(object, "order");
    for (const auto *person : JsonRead::objects(object, "assignees"))
        task.assignees.append(Person::fromJson(*person));
    for (const auto *image : JsonRead::objects(object, "images"))
        task.images.append(TaskImage::fromJson(*image));
    task.spent = JsonRead::integer(object, "time_spent");
    task.timerStartedAt = JsonRead::date(object, "timer_started_at");
    task.updatedAt = JsonRead::date(object, "updated_at");
    task.fetchedAt = now;
    return task;
}

bool TaskItem::isAssignedTo(qint64 userId) const
{
    for (const Person &person : assignees)
        if (person.id == userId)
            return true;
    return false;
}

bool TaskItem::movableBy(qint64 userId, bool manage) const
{
    if (manage)
        return true;
    return isAssignedTo(userId) && (group == TaskGroup::todo || group == TaskGroup::progress);
}

qint64 TaskItem::liveSpent(const QDateTime &now) const
{
    if (!timerStartedAt)
        return spent;
    // Counts from fetchedAt, not timerStartedAt, because spent already covers the time up to the
    // fetch. With spent 100 and 7900 ms since the fetch, 7900 / 1000 gives 7 and the result is
    // 107. If the clock was set back, the difference is negative and spent is returned as it is.
    const qint64 running = fetchedAt.msecsTo(now) / 1000; // truncated toward zero
    return running > 0 ? spent + running : spent;
}

TaskItem TaskItem::paused(const QDateTime &now) const
{
    TaskItem task = *this;
    task.spent = liveSpent(now);
    task.timerStartedAt.reset();
    // Moves along with spent, which is defined as the seconds up to fetchedAt.
    task.fetchedAt = now;
    return task;
}

qint64 TaskItem::liveSession(const QDateTime &now) const
{
    if (!timerStartedAt)
        return 0;
    return std::max<qint64>(0, timerStartedAt->msecsTo(now) / 1000);
}

TaskItem TaskItem::withImages(const QList<TaskImage> &replaced) const
{
    return copy({.images = replaced});
}

TaskItem TaskItem::copy(const TaskChange &change) const
{
    TaskItem task = *this;
    // Each test asks whether a value was given, not whether it is true or nonzero, so false, order
    // 0 and an empty image list are applied too.
    if (change.backlog)
        task.backlog = *change.backlog;
    if (change.group)
        task.group = *change.group;
    if (change.images)
        task.images = *change.images;
    if (change.order)
        task.order = *change.order;
    return task;
}

TaskItem TaskItem::withBacklog() const
{
    return copy({.backlog = false});
}

// The readers take Json and JsonValue alike.
template TaskImage TaskImage::fromJson(const Json &);
// Reading from a further object type needs its own line here, or its callers fail to link.
template TaskImage TaskImage::fromJson(const JsonValue &);
template TaskItem TaskItem::fromJson(const Json &, const QDateTime &);
template TaskItem TaskItem::fromJson(const JsonValue &, const QDateTime &);

} // namespace velmora
