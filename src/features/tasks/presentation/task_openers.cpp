/*
 * Opens task details in a side sheet, a dialog or a docked pane, and finds the neighbour of an
 * opened task in a list. The sheet and the dialog build the same detail widget from the same
 * callbacks and differ in how it is closed. Docking reuses the widget already in the pane when it
 * shows the same task.
 */
#include "features/tasks/presentation/task_openers.h"

#include "core/widgets/side_pane/side_pane_host.h"

#include "app/app_services.h"
#include "core/widgets/board/board_wide.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/side_pane/show_side_panel.h"
#include "features/tasks/presentation/task_detail.h"

#include <algorithm>

namespace velmora {

QCoro::Task<void> showTaskDetail(QWidget *context, TasksApi api, qint64 me, std::function<void(TaskItem)> onChanged,
                                 std::function<void()> onDeleted, std::optional<PortRef> port, TaskItem task,
                                 std::function<void()> onTimerStarted)
{
    TaskDetailActions actions;
    // The wrapper makes actions.onChanged callable even when the caller passed an empty function;
    // calling an empty std::function throws.
    actions.onChanged = [onChanged](const TaskItem &changed) {
        if (onChanged)
            onChanged(changed);
    };
    actions.onDeleted = std::move(onDeleted);
    actions.onTimerStarted = std::move(onTimerStarted);
    if (boardWide(context)) {
        PrefsKeyValueStore &store = AppServicesScope::of(context).store();
        // Captures by copy, so the builder holds its own task, api and callbacks and does not
        // refer to this function's variables.
        std::function<QWidget *(SidePanelClose<bool>)> builder = [=](SidePanelClose<bool> close) {
            // The captured actions are const inside the lambda, so onClose is set on a copy.
            TaskDetailActions inSheet = actions;
            // Closes the sheet without a bool result.
            inSheet.onClose = [close] { close(std::nullopt); };
            return new TaskDetail(api, task, port, me, inSheet);
        };
        auto showing = showSidePanel<bool>(context, std::move(builder), store);
        co_await std::move(showing);
        co_return;
    }
    // Without onClose the detail's own close pops the dialog.
    auto showing = showAppModal<bool>(context, [=](QWidget *parent) { return new TaskDetail(api, task, port, me, actions, parent); });
    co_await std::move(showing);
}

void dockTaskDetail(SidePaneHost *host, TasksApi api, const TaskItem &task, std::optional<PortRef> port, qint64 me,
                    TaskDetail::Actions actions)
{
    // Null when the pane is empty or holds another kind of widget; a new detail is then created.
    auto *detail = qobject_cast<TaskDetail *>(host->pane());
    if (detail && host->selectionKey() == QVariant(task.id)) {
        // The widget stays in place and only its task is replaced; the port, me and actions passed
        // to this call are not applied to it.
        detail->setTask(task);
        return;
    }
    host->setPane(new TaskDetail(api, task, std::move(port), me, std::move(actions), host), QVariant(task.id));
}

// With ids 7, 9, 12 and 9 opened, a delta of 1 gives 12 and -1 gives 7, while 2 leads to index 3,
// past the end, and gives none. Steps do not wrap around.
std::optional<qint64> stepFrom(const QList<TaskItem> &visible, std::optional<qint64> opened, int delta)
{
    if (!opened)
        return std::nullopt;
    const auto it = std::find_if(visible.begin(), visible.end(), [&](const TaskItem &t) { return t.id == *opened; });
    if (it == visible.end())
        return std::nullopt;
    // Kept signed, so a step before the first task becomes negative and is caught by the check
    // below.
    const qsizetype next = (it - visible.begin()) + delta;
    if (next < 0 || next >= visible.size())
        return std::nullopt;
    return visible[next].id;
}

} // namespace velmora
