#pragma once

#include "features/tasks/data/port_ref.h"
#include "features/tasks/data/task_item.h"
#include "features/tasks/data/tasks_api.h"

#include "features/tasks/presentation/task_detail.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <optional>

class QWidget;

namespace velmora {

class SidePaneHost;

// Opens a task the one way every task view does: beside the page as a side sheet on a board-wide
// window, else as a dialog. Completes when the sheet or dialog closes.
QCoro::Task<void> showTaskDetail(QWidget *context, TasksApi api, qint64 me, std::function<void(TaskItem)> onChanged,
                                 std::function<void()> onDeleted, std::optional<PortRef> port, TaskItem task,
                                 std::function<void()> onTimerStarted = {});

// Shows the task's detail in the host's pane: the detail already shown for that task takes the
// newer value, another task gets a new detail.
void dockTaskDetail(SidePaneHost *host, TasksApi api, const TaskItem &task, std::optional<PortRef> port, qint64 me,
                    TaskDetail::Actions actions);

// The task `delta` places from the opened one in the list shown; none when the opened task is not
// shown or the step leaves the list.
std::optional<qint64> stepFrom(const QList<TaskItem> &visible, std::optional<qint64> opened, int delta);

} // namespace velmora
