#include "features/tasks/presentation/task_openers.h"

#include "app/app_services.h"
#include "core/widgets/board/board_wide.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/side_pane/show_side_panel.h"
#include "features/tasks/presentation/task_detail.h"

namespace velmora {

QCoro::Task<void> showTaskDetail(QWidget *context, TasksApi api, qint64 me, std::function<void(TaskItem)> onChanged,
                                 std::function<void()> onDeleted, std::optional<PortRef> port, TaskItem task,
                                 std::function<void()> onTimerStarted)
{
    TaskDetailActions actions;
    actions.onChanged = [onChanged](const TaskItem &changed) {
        if (onChanged)
            onChanged(changed);
    };
    actions.onDeleted = std::move(onDeleted);
    actions.onTimerStarted = std::move(onTimerStarted);
    if (boardWide(context)) {
        PrefsKeyValueStore &store = AppServicesScope::of(context).store();
        std::function<QWidget *(SidePanelClose<bool>)> builder = [=](SidePanelClose<bool> close) {
            TaskDetailActions inSheet = actions;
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

} // namespace velmora
