#pragma once

// The timers of the stand-in's task area: the records, and the demo's history
// and running timers laid over the demo tasks.

#include "standin/standin_state.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace velmora::standin {

using Clock = std::chrono::system_clock;

// One stretch of work of one user on one task.
struct TimerRecord {
    long long id = 0;
    long long taskId = 0;
    long long userId = 0;
    Clock::time_point startedAt;
    std::optional<Clock::time_point> endedAt; // none while running

    bool running() const { return !endedAt; }
    long long seconds(Clock::time_point now) const;
};

// Kept beside the shared state and, like it, touched only under the state lock.
// A task's "time_spent" in the state holds the seconds of its finished records.
struct TimerBook {
    std::vector<TimerRecord> records;

    TimerRecord *runningOf(long long taskId, long long userId);
    // The user's running records on any task.
    std::vector<TimerRecord *> runningBy(long long userId);
    bool anyRunning(long long taskId) const;
};

// An instant as the service writes it, to the second: 2025-03-04T09:15:00Z.
std::string isoAt(Clock::time_point instant);
// An ISO 8601 date-time with "Z" or an offset, fractions allowed; none when it is not one.
std::optional<Clock::time_point> parseIsoInstant(const std::string &text);

// Finished entries that add up to each demo task's time spent, and five running
// timers (the first demo user's own, two on one task, one past eight hours), marked on their tasks.
void loadTimerDemo(State &state, TimerBook &book);

} // namespace velmora::standin
