#pragma once

#include "core/network/json_read.h"
#include "features/tasks/data/person.h"
#include "features/tasks/data/task_enums.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// An image attached to a task.
struct TaskImage {
    qint64 id = 0;
    QString url; // relative to the API origin, or absolute

    template <typename Object = Json> static TaskImage fromJson(const Object &object);

    bool operator==(const TaskImage &) const = default;
};

// The fields a copy of a task may replace; the others are kept.
struct TaskChange {
    std::optional<bool> backlog = std::nullopt;
    std::optional<TaskGroup> group = std::nullopt;
    std::optional<QList<TaskImage>> images = std::nullopt;
    std::optional<qint64> order = std::nullopt;
};

// One task, as of the moment it was fetched. Never changed in place: every
// change is a copy.
struct TaskItem {
    qint64 id = 0;
    qint64 portId = 0;
    QString portUid;
    QString key; // short key given by the service, shown before the title and used in mentions
    QString title;
    QString desc;
    TaskType type = TaskEnum<TaskType>::fallback;
    TaskGroup group = TaskEnum<TaskGroup>::fallback;
    TaskPriority priority = TaskEnum<TaskPriority>::fallback;
    TaskLevel level = TaskEnum<TaskLevel>::fallback;
    bool backlog = false;
    qint64 order = 0; // position within its group, ascending
    QList<Person> assignees;
    QList<TaskImage> images;
    qint64 spent = 0; // seconds, up to fetchedAt
    std::optional<QDateTime> timerStartedAt; // set only while the task's timer runs
    std::optional<QDateTime> updatedAt;
    QDateTime fetchedAt; // local time

    // `now` is stored as the fetch time; give every task of one answer the same.
    template <typename Object = Json>
    static TaskItem fromJson(const Object &object, const QDateTime &now = QDateTime::currentDateTime());

    bool isAssignedTo(qint64 userId) const;
    // Whether that user may change the task's group; `manage` is the user's
    // management right on the task's port.
    bool movableBy(qint64 userId, bool manage) const;
    // Seconds spent as of `now`: a running timer adds the whole seconds since the fetch.
    qint64 liveSpent(const QDateTime &now) const;
    // The task once the service has stopped its timer at `now`.
    TaskItem paused(const QDateTime &now) const;
    // Whole seconds of the running session alone (stored time not added); 0
    // without a timer, and 0 while the service's clock is ahead of ours.
    qint64 liveSession(const QDateTime &now) const;
    TaskItem withImages(const QList<TaskImage> &images) const;

    TaskItem copy(const TaskChange &change) const;
    // The task moved from the backlog to the board.
    TaskItem withBacklog() const;

    bool operator==(const TaskItem &) const = default;
};

} // namespace velmora
