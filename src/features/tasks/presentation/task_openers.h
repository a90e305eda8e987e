#pragma once

#include "features/tasks/data/port_ref.h"
#include "features/tasks/data/task_item.h"
#include "features/tasks/data/tasks_api.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace velmora {

// Opens a task the one way every task view does: beside the page as a side sheet on a board-wide
// window, else as a dialog. Completes when the sheet or dialog closes.
QCoro::Task<void> showTaskDetail(QWidget *context, TasksApi api, qint64 me, std::function<void(TaskItem)> onChanged,
                                 std::function<void()> onDeleted, std::optional<PortRef> port, TaskItem task,
                                 std::function<void()> onTimerStarted = {});

} // namespace velmora
