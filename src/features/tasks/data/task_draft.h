#pragma once

#include "core/network/json_read.h"
#include "features/tasks/data/task_enums.h"

#include <QList>
#include <QString>

namespace velmora {

// What the user entered for a new or edited task.
struct TaskDraft {
    qint64 port = 0; // sent only when creating
    QString title;   // callers trim it
    QString desc;
    TaskType type = TaskEnum<TaskType>::fallback;
    TaskPriority priority = TaskEnum<TaskPriority>::fallback;
    TaskLevel level = TaskEnum<TaskLevel>::fallback;
    QList<qint64> assigneeIds;
    bool backlog = false;

    // "title", "desc", "type", "priority", "level", "status", "assignee_ids" in
    // this order; never "port". The body of an edit as it is.
    Json body() const;

    bool operator==(const TaskDraft &) const = default;
};

} // namespace velmora
