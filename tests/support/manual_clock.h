#pragma once

// Time run by hand: timers fire only when the test moves the clock past them.
#include "core/timers.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::test {

class ManualClock {
public:
    StartTimer starter()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> fire) {
            auto entry = std::make_shared<Entry>(Entry{m_now + delay, std::move(fire)});
            m_entries.push_back(entry);
            return Subscription([entry] { entry->gone = true; });
        };
    }

    // The local time, moving with the timers: the moment of this call (or `start`) plus how far
    // the clock has been advanced since.
    ReadClock reader(std::optional<QDateTime> start = std::nullopt)
    {
        const QDateTime from = start.value_or(QDateTime::currentDateTime());
        return [this, from, at = m_now] { return from.addMSecs((m_now - at).count()); };
    }

    // The hand-run time as a monotonic clock.
    std::function<std::chrono::milliseconds()> monotonicReader()
    {
        return [this] { return m_now; };
    }

    // Fires, in order of their time, every timer that falls due within the step.
    void advance(std::chrono::milliseconds step)
    {
        const auto until = m_now + step;
        while (auto next = earliest(until)) {
            m_now = next->due;
            next->gone = true;
            const auto fire = next->fire;
            fire();
        }
        m_now = until;
    }
    // Moves the clock to the next timer and fires it.
    void fireNext()
    {
        if (auto next = earliest(std::chrono::milliseconds::max()))
            advance(next->due - m_now);
    }

    int pending() const
    {
        return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto &e) { return !e->gone; }));
    }
    // How far away the next timer is; -1 ms when none waits.
    std::chrono::milliseconds nextDelay() const
    {
        auto next = earliest(std::chrono::milliseconds::max());
        return next ? next->due - m_now : std::chrono::milliseconds(-1);
    }

private:
    struct Entry {
        std::chrono::milliseconds due;
        std::function<void()> fire;
        bool gone = false;
    };
    std::shared_ptr<Entry> earliest(std::chrono::milliseconds until) const
    {
        std::shared_ptr<Entry> next;
        for (const auto &entry : m_entries)
            if (!entry->gone && entry->due <= until && (!next || entry->due < next->due))
                next = entry;
        return next;
    }

    std::chrono::milliseconds m_now{0};
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace velmora::test
