#pragma once

#include "core/network/json_read.h"
#include "features/tasks/data/person.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// One stretch of work of one user on one task.
struct TimerEntry {
    qint64 id = 0;
    qint64 taskId = 0;
    Person user;
    QDateTime startedAt;
    std::optional<QDateTime> endedAt; // none while running
    qint64 seconds = 0;
    bool running = false;
    QString taskKey;
    QString taskTitle;
    QString portName;

    // An entry without a start is taken to start at `now`, the time of reading.
    template <typename Object = Json>
    static TimerEntry fromJson(const Object &object, const QDateTime &now = QDateTime::currentDateTime());

    // Stopped: the stored seconds. Running: the whole seconds since the start
    // (the stored ones not added), 0 while the service's clock is ahead of ours.
    qint64 liveSeconds(const QDateTime &now) const;

    bool operator==(const TimerEntry &) const = default;
};

// One page of a port's time log.
struct TimerLog {
    QList<TimerEntry> entries;
    bool hasMore = false;
    QDateTime fetchedAt; // local time at which the page was read

    bool operator==(const TimerLog &) const = default;
};

} // namespace velmora
