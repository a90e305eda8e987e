#pragma once

#include "features/tasks/data/task_enums.h"
#include "features/tasks/data/task_item.h"

#include <QList>

#include <optional>

namespace velmora {

// The tabs of the my-tasks list, in the order the screen shows them.
enum class MyTab { active, doing, done, all };

// Which of the listed tasks the my-tasks list keeps.
struct TaskFilter {
    std::optional<qint64> portId; // none: every port
    bool highOnly = false;

    struct Change {
        std::optional<qint64> portId = std::nullopt; // none keeps the port
        std::optional<bool> highOnly = std::nullopt;
        bool clearPort = false; // wins over portId
    };
    TaskFilter copyWith(const Change &change) const;

    bool operator==(const TaskFilter &) const = default;
};

// The tasks of one group under its caption, in the order they came.
struct StatusGroup {
    TaskGroup group = TaskGroup::todo;
    QList<TaskItem> tasks;

    bool operator==(const StatusGroup &) const = default;
};

// Whether one task belongs to the tab.
bool _inTab(const TaskItem &task, MyTab tab);

// The tasks of the tab, running first, then by priority; equal tasks keep
// their incoming order, so rows never swap places between redraws.
QList<TaskItem> inTab(const QList<TaskItem> &tasks, MyTab tab);
qsizetype tabCount(const QList<TaskItem> &tasks, MyTab tab);

// Negative when `a` comes first: a running timer first, then higher priority.
int compareRunningFirst(const TaskItem &a, const TaskItem &b);

// The tasks that pass, in their incoming order.
QList<TaskItem> applyFilter(const QList<TaskItem> &tasks, const TaskFilter &filter);

// Caption groups in the order progress, review, todo, done, empty ones left out;
// the done tab is one group of everything it was given.
QList<StatusGroup> groupByStatus(const QList<TaskItem> &tasks, MyTab tab);

} // namespace velmora
