// Where the chat opens a mentioned task. The task detail view lives with the task screens; this
// is the one place that connects the two.
#include "features/messages/presentation/chat_pane.h"

namespace velmora {

QCoro::Task<void> openChatTask(QWidget *, TasksApi &, qint64, PortRef, TaskItem)
{
    co_return;
}

} // namespace velmora
