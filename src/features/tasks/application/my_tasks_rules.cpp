/*
 * Picks, counts, sorts and groups tasks, working on the arguments alone and returning new values.
 * `_inTab` is the one membership test behind both `inTab` and `tabCount`, so for the same tasks
 * the count equals the length of the list. `applyFilter` and `groupByStatus` keep the order they
 * are given, so the sort made by `inTab` survives them.
 */
#include "features/tasks/application/my_tasks_rules.h"

#include <algorithm>
#include <array>

namespace velmora {

TaskFilter TaskFilter::copyWith(const Change &change) const
{
    TaskFilter next = *this;
    // An empty `portId` in a change means "keep", so going back to every port needs this separate
    // flag.
    if (change.clearPort)
        next.portId.reset();
    else if (change.portId)
        next.portId = change.portId;
    if (change.highOnly)
        next.highOnly = *change.highOnly;
    return next;
}

bool _inTab(const TaskItem &task, MyTab tab)
{
    switch (tab) {
    case MyTab::active:
        return task.group != TaskGroup::done;
    case MyTab::doing:
        return task.group == TaskGroup::progress || task.group == TaskGroup::review;
    case MyTab::done:
        return task.group == TaskGroup::done;
    case MyTab::all:
        return true;
    }
    return true;
}

QList<TaskItem> inTab(const QList<TaskItem> &tasks, MyTab tab)
{
    QList<TaskItem> kept;
    for (const TaskItem &task : tasks)
        if (_inTab(task, tab))
            kept.append(task);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const TaskItem &a, const TaskItem &b) { return compareRunningFirst(a, b) < 0; });
    return kept;
}

qsizetype tabCount(const QList<TaskItem> &tasks, MyTab tab)
{
    return std::count_if(tasks.begin(), tasks.end(), [tab](const TaskItem &task) { return _inTab(task, tab); });
}

int compareRunningFirst(const TaskItem &a, const TaskItem &b)
{
    const bool aRuns = a.timerStartedAt.has_value(), bRuns = b.timerStartedAt.has_value();
    // The timer outranks priority: a running low task comes before a high one that is not running.
    if (aRuns != bRuns)
        return aRuns ? -1 : 1;
    // Declaration order: high before medium before low.
    return int(a.priority) - int(b.priority);
}

QList<TaskItem> applyFilter(const QList<TaskItem> &tasks, const TaskFilter &filter)
{
    QList<TaskItem> kept;
    for (const TaskItem &task : tasks)
        if ((!filter.portId || *filter.portId == task.portId)
            && (!filter.highOnly || task.priority == TaskPriority::high))
            kept.append(task);
    return kept;
}

QList<StatusGroup> groupByStatus(const QList<TaskItem> &tasks, MyTab tab)
{
    // The tasks are not split or checked here, and an empty list gives no group rather than a bare
    // caption.
    if (tab == MyTab::done) {
        if (tasks.isEmpty())
            return {};
        return {StatusGroup{TaskGroup::done, tasks}};
    }
    static constexpr std::array order{TaskGroup::progress, TaskGroup::review, TaskGroup::todo, TaskGroup::done};
    QList<StatusGroup> groups;
    for (const TaskGroup group : order) {
        StatusGroup caption{group, {}};
        for (const TaskItem &task : tasks)
            if (task.group == group)
                caption.tasks.append(task);
        if (!caption.tasks.isEmpty())
            groups.append(std::move(caption));
    }
    return groups;
}

} // namespace velmora
