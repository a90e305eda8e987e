// Where the chat opens a mentioned task. The task detail view lives with the task screens; this
// is the one place that connects the two.
#include "features/messages/presentation/chat_pane.h"
#include "features/tasks/presentation/task_openers.h"

namespace velmora {

QCoro::Task<void> openChatTask(QWidget *context, TasksApi &tasks, qint64 me, PortRef port, TaskItem task)
{
    // The chat keeps no task list, so a change or a deletion there needs no answer here.
    auto showing = showTaskDetail(context, tasks, me, [](TaskItem) {}, [] {}, std::move(port), std::move(task));
    co_await std::move(showing);
}

} // namespace velmora
