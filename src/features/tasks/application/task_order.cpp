/*
 * Works out the order values of a dropped task and sorts tasks into the board's groups.
 * `placeTask` first asks `between` for a value that fits the two neighbours, which changes the
 * moved task alone; without room, or above `maxTaskOrder`, it renumbers the column and reports
 * just the orders that differ. `boardGroups` sorts by these values, smallest first.
 */
#include "features/tasks/application/task_order.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

namespace velmora {

namespace {

constexpr qint64 gapStep = 100;

// The order between two neighbours, if there is room for one.
std::optional<qint64> between(std::optional<qint64> before, std::optional<qint64> after)
{
    if (!before && !after)
        return gapStep;
    // Compared by subtraction, since adding the step first could overflow for a very large
    // `before`. The last value that still gets a step is 32667.
    if (!after)
        return *before > maxTaskOrder - gapStep ? std::optional<qint64>() : *before + gapStep;
    // Halving must leave at least 1: an `after` of 100 gives 50, but 1 leaves no room.
    if (!before)
        return *after >= 2 ? std::optional<qint64>(*after / 2) : std::nullopt;
    // Neighbours can share an order, as the board breaks ties by priority and id; nothing fits
    // between them.
    if (*after <= *before)
        return std::nullopt;
    // The gap in unsigned arithmetic: orders read from the service may be far apart.
    const std::uint64_t gap = std::uint64_t(*after) - std::uint64_t(*before);
    // 100 and 103 give 101, while 100 and 101 have no whole number between them.
    if (gap < 2)
        return std::nullopt;
    return *before + qint64(gap / 2);
}

} // namespace

TaskOrders placeTask(const QList<TaskItem> &tasks, qint64 taskId, qsizetype index)
{
    std::vector<const TaskItem *> others;
    others.reserve(std::size_t(tasks.size()));
    std::optional<qint64> movedOrder;
    for (const TaskItem &task : tasks) {
        if (task.id == taskId)
            movedOrder = task.order;
        else
            others.push_back(&task);
    }
    const std::size_t count = others.size();
    // The sign is tested before the cast, which would turn -1 into a huge index and so the bottom
    // instead of the top.
    const std::size_t at = index < 0 ? 0 : std::min(std::size_t(index), count);

    const std::optional<qint64> before = at > 0 ? std::optional<qint64>(others[at - 1]->order) : std::nullopt;
    const std::optional<qint64> after = at < count ? std::optional<qint64>(others[at]->order) : std::nullopt;
    if (const auto candidate = between(before, after); candidate && *candidate <= maxTaskOrder)
        return TaskOrders{{taskId, *candidate}};

    // No room: spread the whole column evenly below the limit.
    const qint64 step = std::min<qint64>(maxTaskOrder / qint64(count + 1), gapStep);
    TaskOrders changed;
    changed.reserve(count + 1);
    for (std::size_t k = 0; k <= count; ++k) {
        // Three tasks get 100, 200 and 300; with 400 tasks the step shrinks to 32767 / 400 = 81.
        const qint64 order = step * qint64(k + 1);
        if (k == at) {
            // If the task was not in the list, `movedOrder` is empty and differs from any number,
            // so its order is reported.
            if (movedOrder != order)
                changed.set(taskId, order);
            continue;
        }
        // `others` lacks the moved task, so past its slot the index runs one behind `k`.
        const TaskItem *task = others[k < at ? k : k - 1];
        if (task->order != order)
            changed.set(task->id, order);
    }
    return changed;
}

std::array<QList<TaskItem>, 4> boardGroups(const QList<TaskItem> &tasks)
{
    // Sort small keys side by side in memory; each task is then copied once, into its place.
    struct Key {
        qint64 order;
        TaskPriority priority;
        qint64 id;
        const TaskItem *task;
        bool operator<(const Key &other) const
        {
            return std::tie(order, priority, id) < std::tie(other.order, other.priority, other.id);
        }
    };
    std::array<std::vector<Key>, 4> sorted;
    for (const TaskItem &task : tasks)
        if (!task.backlog)
            sorted[std::size_t(task.group)].push_back({task.order, task.priority, task.id, &task});
    std::array<QList<TaskItem>, 4> groups;
    for (std::size_t g = 0; g < sorted.size(); ++g) {
        std::sort(sorted[g].begin(), sorted[g].end());
        groups[g].reserve(qsizetype(sorted[g].size()));
        for (const Key &key : sorted[g])
            groups[g].append(*key.task);
    }
    return groups;
}

} // namespace velmora
