#pragma once

#include "features/tasks/data/task_enums.h"
#include "features/tasks/data/task_item.h"
#include "features/tasks/data/task_orders.h"

#include <QList>

#include <array>

namespace velmora {

// The highest order the client ever computes; a place beyond it renumbers the column.
inline constexpr qint64 maxTaskOrder = 0x7FFF;

// The orders that must change when task `taskId` is dropped at `index` among
// the other tasks of a column (0 is the top). `tasks` are the column's tasks as
// it shows them, the moved one among them with the order it had before the
// move. Empty when nothing has to change.
TaskOrders placeTask(const QList<TaskItem> &tasks, qint64 taskId, qsizetype index);

// The board tasks (not in the backlog) of each group, indexed by TaskGroup, in
// board order: ascending order, then priority (high first), then id.
std::array<QList<TaskItem>, 4> boardGroups(const QList<TaskItem> &tasks);

} // namespace velmora
