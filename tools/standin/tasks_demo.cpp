/*
 * Works out timer durations, finds running timers, converts instants to and from ISO text, and
 * fills a timer book for the demo. The loader first splits each task's recorded time into finished
 * records, then appends running ones, and finally rewrites every task's start mark from the book.
 * Tasks must therefore be loaded beforehand, and their old marks are read before that last pass
 * replaces them. A record without an end counts as running throughout.
 */
#include "standin/tasks_demo.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace velmora::standin {

namespace {

using Json = State::Json;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// The task of `portId` that `pick` accepts first, or none.
template <typename Pick> Json *findTask(State &state, long long portId, Pick pick)
{
    // The result points into the task vector, so it is valid only until that vector grows or is
    // reordered.
    for (auto &task : state.tasks)
        if (task["port"] == portId && pick(task))
            return &task;
    return nullptr;
}

bool assigned(const Json &task, long long userId)
{
    for (const auto &person : task["assignees"])
        if (person["id"] == userId)
            return true;
    return false;
}

} // namespace

long long TimerRecord::seconds(Clock::time_point now) const
{
    // A running record is measured up to `now`; a finished one ignores `now`.
    const auto end = endedAt.value_or(now);
    // Part seconds are cut off, and a `now` earlier than the start gives 0 rather than a negative
    // time.
    return std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(end - startedAt).count());
}

TimerRecord *TimerBook::runningOf(long long taskId, long long userId)
{
    // The pointer handed out refers to an element of `records`, so adding a record may invalidate
    // it.
    for (auto &record : records)
        if (record.running() && record.taskId == taskId && record.userId == userId)
            return &record;
    return nullptr;
}

std::vector<TimerRecord *> TimerBook::runningBy(long long userId)
{
    std::vector<TimerRecord *> found;
    for (auto &record : records)
        if (record.running() && record.userId == userId)
            found.push_back(&record);
    return found;
}

bool TimerBook::anyRunning(long long taskId) const
{
    return std::any_of(records.begin(), records.end(),
                       [taskId](const TimerRecord &r) { return r.running() && r.taskId == taskId; });
}

std::string isoAt(Clock::time_point instant)
{
    const std::time_t t = Clock::to_time_t(instant);
    std::tm tm{};
    // Broken down as UTC, because the format below ends in a literal Z.
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

std::optional<Clock::time_point> parseIsoInstant(const std::string &text)
{
    std::tm tm{};
    int consumed = 0;
    // `%n` stores how many characters were read; requiring 19 rejects unpadded fields, so
    // 2025-3-04T09:15:00 fails at 18.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &consumed)
            != 6
        || consumed != 19)
        return std::nullopt;
    size_t pos = 19;
    long long millis = 0;
    if (pos < text.size() && text[pos] == '.') {
        // Digits weigh 100, 10, 1 and then 0, so .25 gives 250 ms and anything past the third
        // digit is dropped.
        long long scale = 100;
        for (++pos; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos, scale /= 10)
            millis += (text[pos] - '0') * scale;
    }
    long long offsetSeconds = 0;
    if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        int h = 0, m = 0, n = 0;
        if (std::sscanf(text.c_str() + pos + 1, "%2d:%2d%n", &h, &m, &n) != 2 || n != 5)
            return std::nullopt;
        // The offset is subtracted at the end to reach UTC: 10:15:00+01:00 yields 3600 here and
        // becomes 09:15:00Z.
        offsetSeconds = (h * 3600LL + m * 60LL) * (text[pos] == '+' ? 1 : -1);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != text.size() || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31)
        return std::nullopt;
    // `tm` counts years from 1900 and months from 0, so this must follow the 1 to 12 month check.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // `timegm` reads the fields as UTC; `mktime` would apply the machine's local zone.
    const std::time_t utc = timegm(&tm);
    return Clock::from_time_t(utc) - std::chrono::seconds(offsetSeconds) + std::chrono::milliseconds(millis);
}

void loadTimerDemo(State &state, TimerBook &book)
{
    const auto now = Clock::now();
    long long id = 900;

    // History: each task's time spent, in one to three entries by its people. The first entry
    // ends between an hour and nine days ago, the others nine to 45 days ago, so that today,
    // this week, this month and all time each hold more; a closed port's work ended before it closed.
    int stretch = 0;
    for (const auto &task : state.tasks) {
        const long long spent = task.value("time_spent", 0LL);
        if (spent <= 0)
            continue;
        std::vector<long long> people;
        for (const auto &person : task["assignees"])
            people.push_back(person["id"].get<long long>());
        const Json *port = state.port(task["port"].get<long long>());
        // Time on an unassigned task goes to its port's owner, as the modulo below needs at least
        // one person.
        if (people.empty() && port)
            people.push_back((*port)["owner"]["id"].get<long long>());
        const auto closedFor = port && (*port)["status"] == "done" ? hours(24 * 22) : hours(0);
        const long long parts = 1 + task["id"].get<long long>() % 3;
        for (long long k = 0; k < parts; ++k) {
            // The first entry takes the remainder so the lengths add up exactly: 100 seconds in 3
            // parts become 34, 33 and 33.
            const long long length = spent / parts + (k == 0 ? spent % parts : 0);
            // `stretch` runs on across tasks to scatter the end times: 0 gives 1 hour back for a
            // first entry, 1 gives 269 hours for a later one.
            const auto back = k == 0 ? hours(1 + (stretch * 29) % 216) : hours(216 + (stretch * 53) % 864);
            ++stretch;
            const auto end = now - closedFor - back - minutes(7 * k);
            book.records.push_back(
                {++id, task["id"].get<long long>(), people[size_t(k) % people.size()], end - seconds(length), end});
        }
    }

    // Running now: whoever the demo marked on its first task, with the first port's tech lead on
    // the same task; a teammate on the first port; the first user on the second port, and a
    // teammate there who forgot to stop his timer yesterday (over eight hours whenever the demo starts).
    const auto run = [&](Json *task, long long userId, Clock::time_point since) {
        // A search that found no task adds no timer.
        if (task)
            book.records.push_back({++id, (*task)["id"].get<long long>(), userId, since, std::nullopt});
    };
    for (auto &task : state.tasks) {
        const auto marked = task.find("timer_started_at");
        if (marked == task.end() || !marked->is_string() || task["assignees"].empty())
            continue;
        // A mark that cannot be parsed falls back to a start 25 minutes ago.
        const auto since = parseIsoInstant(marked->get<std::string>());
        run(&task, task["assignees"][0]["id"].get<long long>(), since.value_or(now - minutes(25)));
    }
    run(findTask(state, 101,
                 [](const Json &t) { return t["group"] == "progress" && assigned(t, 4) && !assigned(t, 3); }),
        4, now - minutes(70));
    run(findTask(state, 102,
                 [](const Json &t) { return t["group"] != "done" && t["status"] == "task" && assigned(t, 1); }),
        1, now - minutes(12));
    run(state.task(201), 2, now - minutes(40));
    // Excluding user 1 keeps this timer off the task chosen for that user on the same port above.
    run(findTask(state, 102,
                 [](const Json &t) { return t["group"] == "progress" && assigned(t, 5) && !assigned(t, 1); }),
        5, now - hours(8) - minutes(40));

    // Tasks without a running record get null, clearing any earlier mark; with several, the last
    // in book order sets the time.
    for (auto &task : state.tasks) {
        Json started = nullptr;
        for (const auto &record : book.records)
            if (record.running() && record.taskId == task["id"])
                started = isoAt(record.startedAt);
        task["timer_started_at"] = started;
    }
}

} // namespace velmora::standin
