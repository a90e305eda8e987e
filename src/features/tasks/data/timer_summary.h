#pragma once

#include "core/network/json_read.h"
#include "features/tasks/data/person.h"
#include "features/tasks/data/task_enums.h"
#include "features/tasks/data/timer_entry.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace velmora {

// One task's share of a port's recorded time.
struct TaskTotal {
    qint64 id = 0;
    QString key;
    QString title;
    TaskGroup group = TaskEnum<TaskGroup>::fallback;
    qint64 seconds = 0;

    // {"task": {"id", "key", "title", "group"}, "seconds"}; no "task" reads as an empty one.
    template <typename Object = Json> static TaskTotal fromJson(const Object &object);

    bool operator==(const TaskTotal &) const = default;
};

// One person's share of a port's recorded time.
struct UserTotal {
    Person user;
    qint64 seconds = 0;
    qint64 entries = 0; // how many time entries
    bool running = false;

    template <typename Object = Json> static UserTotal fromJson(const Object &object);

    bool operator==(const UserTotal &) const = default;
};

// A port's recorded time since a start moment, in the service's order.
struct TimerSummary {
    qint64 total = 0;
    QList<TimerEntry> running;
    QList<UserTotal> users;
    QList<TaskTotal> tasks;
    QDateTime fetchedAt; // local time at which the answer was read

    template <typename Object = Json>

    static TimerSummary fromJson(const Object &object, const QDateTime &now = QDateTime::currentDateTime());

    bool operator==(const TimerSummary &) const = default;
};

} // namespace velmora
