// Placing a dropped task and grouping a port's tasks for the board must stay
// linear in the number of tasks; the my-tasks list's scope, tab counts, filters
// and status groups linear or n log n. Each run reports the time per 1,000 tasks.
#include "features/tasks/application/my_tasks_rules.h"
#include "features/tasks/application/task_order.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace velmora;

namespace {

// Time per 1,000 tasks, from the tasks handled per iteration.
void perThousand(benchmark::State &state, qint64 tasks)
{
    state.counters["per_1k_tasks"] = benchmark::Counter(
        double(tasks) / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(tasks);
}

TaskItem makeTask(qint64 id, qint64 order, TaskGroup group, TaskPriority priority, bool backlog)
{
    TaskItem task;
    task.id = id;
    task.key = QStringLiteral("K%1").arg(id);
    task.title = QStringLiteral("Task %1").arg(id);
    task.order = order;
    task.group = group;
    task.priority = priority;
    task.backlog = backlog;
    return task;
}

// The worst case: a drop into a gap too small to split renumbers the whole column.
void placeTaskRenumbering(benchmark::State &state)
{
    const qint64 n = state.range(0);
    QList<TaskItem> column;
    column.reserve(n + 1);
    for (qint64 i = 0; i < n; ++i)
        column << makeTask(i + 1, i + 1, TaskGroup::todo, TaskPriority::medium, false);
    column << makeTask(n + 1, 0, TaskGroup::progress, TaskPriority::high, false);
    for (auto _ : state) {
        TaskOrders orders = placeTask(column, n + 1, n / 2);
        benchmark::DoNotOptimize(orders);
    }
    perThousand(state, n);
}

// The usual case: one new order between two neighbours.
void placeTaskBetween(benchmark::State &state)
{
    const qint64 n = state.range(0);
    QList<TaskItem> column;
    column.reserve(n + 1);
    for (qint64 i = 0; i < n; ++i)
        column << makeTask(i + 1, (i + 1) * 2, TaskGroup::todo, TaskPriority::medium, false);
    column << makeTask(n + 1, 0, TaskGroup::progress, TaskPriority::high, false);
    for (auto _ : state) {
        TaskOrders orders = placeTask(column, n + 1, 0);
        benchmark::DoNotOptimize(orders);
    }
    perThousand(state, n);
}

// A port's tasks as they come from the service: all groups, a backlog, orders in no particular order.
void boardGrouping(benchmark::State &state)
{
    const qint64 n = state.range(0);
    std::mt19937 random(17);
    QList<TaskItem> tasks;
    tasks.reserve(n);
    for (qint64 i = 0; i < n; ++i)
        tasks << makeTask(i + 1, qint64(random() % 32768), TaskGroup(random() % 4), TaskPriority(random() % 3),
                          random() % 10 == 0);
    for (auto _ : state) {
        auto groups = boardGroups(tasks);
        benchmark::DoNotOptimize(groups);
    }
    perThousand(state, n);
}

// The user of the my-tasks list: assigned to about a third of the tasks.
constexpr qint64 me = 1;

// Every board task of a busy user's team ports: fifty ports, teams of twenty, one to three
// people on most tasks, a few timers running.
QList<TaskItem> myTasks(qint64 n)
{
    std::mt19937 random(29);
    QList<TaskItem> tasks;
    tasks.reserve(n);
    for (qint64 i = 0; i < n; ++i) {
        TaskItem task = makeTask(i + 1, qint64(random() % 32768), TaskGroup(random() % 4), TaskPriority(random() % 3),
                                 false);
        task.portId = 100 + qint64(random() % 50);
        for (unsigned k = random() % 4; k > 0; --k) {
            Person person;
            person.id = 1 + qint64(random() % 20);
            person.fullName = QStringLiteral("Person %1").arg(person.id);
            task.assignees << person;
        }
        if (random() % 30 == 0)
            task.timerStartedAt = QDateTime::currentDateTime();
        tasks << task;
    }
    return tasks;
}

// What one rebuild of the list computes: the scope (Mine keeps the user's own tasks), the
// four tab counts before any filter, then the tab, the filter and the status groups.
void myTasksList(benchmark::State &state, bool team, MyTab tab, TaskFilter filter)
{
    const qint64 n = state.range(0);
    const QList<TaskItem> all = myTasks(n);
    for (auto _ : state) {
        QList<TaskItem> scoped;
        if (team) {
            scoped = all;
        } else {
            for (const TaskItem &task : all)
                if (task.isAssignedTo(me))
                    scoped.append(task);
        }
        qsizetype counts = 0;
        for (const MyTab each : {MyTab::active, MyTab::doing, MyTab::done, MyTab::all})
            counts += tabCount(scoped, each);
        auto groups = groupByStatus(applyFilter(inTab(scoped, tab), filter), tab);
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(groups);
    }
    perThousand(state, n);
}

// One family per view, each at sizes from one to a hundred thousand tasks; the tab's sort makes
// it n log n at most. From about 30,000 tasks the copies no longer fit the processor's cache,
// so the time per 1,000 tasks rises there without any change of the algorithm.
[[maybe_unused]] const bool myTasksRegistered = [] {
    TaskFilter portAndHigh;
    portAndHigh.portId = 100;
    portAndHigh.highOnly = true;
    const struct {
        const char *name;
        bool team;
        MyTab tab;
        TaskFilter filter;
    } views[] = {
        {"myTasksList/team/active", true, MyTab::active, {}}, // the landing view
        {"myTasksList/team/doing", true, MyTab::doing, {}},
        {"myTasksList/team/done", true, MyTab::done, {}},
        {"myTasksList/team/all", true, MyTab::all, {}},
        {"myTasksList/mine/active/port_high", false, MyTab::active, portAndHigh},
    };
    for (const auto &view : views) {
        auto *family = benchmark::RegisterBenchmark(view.name, myTasksList, view.team, view.tab, view.filter);
        for (const int n : {1000, 3000, 10000, 30000, 100000})
            family->Arg(n);
        family->Complexity(benchmark::oNLogN)->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace

BENCHMARK(placeTaskRenumbering)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(placeTaskBetween)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(boardGrouping)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
