/*
 * Weighs tasks by level instead of counting them: a done hard task beside an open easy one gives 3
 * of 4, or 75 percent.
 */
#include "features/tasks/application/task_progress.h"

#include <cmath>

namespace velmora {

qint64 effortOf(const QList<TaskItem> &tasks)
{
    qint64 total = 0;
    for (const TaskItem &task : tasks)
        total += weight(task.level);
    return total;
}

int progressPercent(const QList<TaskItem> &tasks)
{
    qint64 total = 0, done = 0;
    for (const TaskItem &task : tasks) {
        total += weight(task.level);
        if (task.group == TaskGroup::done)
            done += weight(task.level);
    }
    // An empty list has no effort to divide by.
    if (total == 0)
        return 0;
    return int(std::round(double(done) * 100.0 / double(total)));
}

} // namespace velmora
