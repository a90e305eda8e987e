#pragma once

#include "core/network/api_client.h"
#include "features/tasks/data/port_ref.h"
#include "features/tasks/data/task_draft.h"
#include "features/tasks/data/task_enums.h"
#include "features/tasks/data/task_item.h"
#include "features/tasks/data/task_orders.h"
#include "features/tasks/data/timer_entry.h"
#include "features/tasks/data/timer_summary.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace velmora {

// Which tasks `TasksApi::tasks` asks for; absent values are left out.
struct TaskQuery {
    std::optional<qint64> port;
    std::optional<QString> status; // "task": board tasks only; none: board and backlog
    std::optional<qint64> assignee;
};

// The client of the task, timer and team-port endpoints. It holds only the
// shared REST client, so every screen makes its own. Failures are the
// client's ApiException; answers of the wrong shape are JsonTypeError.
class TasksApi {
public:
    explicit TasksApi(ApiClient &api) : m_api(&api) {}

    // Paged lists are read up to this many pages of `listPageSize`; the rest is cut off.
    static constexpr int maxListPages = 50;
    static constexpr int listPageSize = 100;
    static constexpr int timerPageSize = 25;
    static constexpr int runningPageSize = 50;

    QCoro::Task<TaskItem> task(qint64 taskId);
    // Every task of one list carries the time at which the call started.
    QCoro::Task<QList<TaskItem>> tasks(TaskQuery query = {});
    // The ports in whose team the user is, in the service's order.
    QCoro::Task<QList<PortRef>> teamPorts();
    QCoro::Task<PortRef> port(QString uid);
    // One page of a port's time log, `since` a start instant (sent in UTC).
    QCoro::Task<TimerLog> timerEntries(qint64 portId, std::optional<QDateTime> since = std::nullopt,
                                       std::optional<qint64> user = std::nullopt, int page = 1);
    // The running timers the service reports to the user, its own and teammates'; first page only.
    QCoro::Task<QList<TimerEntry>> runningTimers();
    QCoro::Task<TaskItem> startTimer(qint64 taskId);
    QCoro::Task<TaskItem> pauseTimer(qint64 taskId);
    QCoro::Task<TaskItem> update(qint64 taskId, Json body);
    QCoro::Task<TaskItem> move(qint64 taskId, TaskGroup group);
    // Moves a backlog task to the board.
    QCoro::Task<TaskItem> setBacklog(qint64 taskId);
    // The service stores the new orders of the group and answers them.
    QCoro::Task<TaskOrders> sortByPriority(qint64 portId, TaskGroup group);

    // "port" first, then the draft's body.
    QCoro::Task<TaskItem> create(TaskDraft draft);
    QCoro::Task<void> del(qint64 taskId);
    // One file part "image" read from the local path; a file that cannot be read
    // fails with the code "file" before anything is sent.
    QCoro::Task<TaskImage> addImage(qint64 taskId, QString localPath);
    // Every time entry of one task, in the service's order.
    QCoro::Task<QList<TimerEntry>> taskTimers(qint64 taskId);
    // A port's totals since `since` (sent in UTC; none: all time), for one user or everybody.
    QCoro::Task<TimerSummary> timerSummary(qint64 portId, std::optional<QDateTime> since = std::nullopt,
                                           std::optional<qint64> user = std::nullopt);

    // The id → order pairs of a sort answer, which must be a list; malformed elements are skipped.
    static TaskOrders ordersFromJson(const Json &answer);

private:
    // The "results" of every page, one page after the other, up to maxListPages.
    QCoro::Task<std::vector<JsonValue>> _all(QString path, Query query);

    ApiClient *m_api;
};

} // namespace velmora
