#pragma once

#include "features/tasks/data/task_item.h"

#include <QList>

namespace velmora {

// The sum of the tasks' level weights.
qint64 effortOf(const QList<TaskItem> &tasks);

// The share of the effort that is done, 0 to 100, halves rounded up; 0 without effort.
int progressPercent(const QList<TaskItem> &tasks);

} // namespace velmora
