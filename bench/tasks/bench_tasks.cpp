// Placing a dropped task and grouping a port's tasks for the board must stay
// linear in the number of tasks. Each run reports the time per 1,000 tasks.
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
