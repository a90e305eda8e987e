#pragma once

#include "core/observable.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

namespace velmora {

// A view that shows the time of now, ticking once a second while it runs. It takes its tick from the
// services' timer and its time from the services' clock; a stopped clock holds no timer and shows
// the time of its last tick. The builder brings the content up to date with the time given.
class LiveClock : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<void(const QDateTime &now)>;
    static constexpr std::chrono::milliseconds tick{1000};

    explicit LiveClock(Builder builder, bool running = false, QWidget *parent = nullptr);
    ~LiveClock() override;

    // Another value sets the tick up again; the same one keeps it, so a redraw never restarts it.
    void setRunning(bool running);
    bool isRunning() const { return m_running; }
    // Whether a timer is held for the next tick.
    bool isTicking() const { return m_ticking; }
    // The time the builder was last given.
    QDateTime now() const { return m_now; }
    // A redraw from the owner: the builder runs again, with the time read afresh while running.
    void rebuild();

protected:
    bool event(QEvent *event) override;

private:
    void setUp();
    void arm();
    QDateTime read() const;

    Builder m_builder;
    bool m_running;
    bool m_placed = false; // under the services, so the clock and the timer can be had
    QDateTime m_now;
    Subscription m_tick;
    bool m_ticking = false;
};

} // namespace velmora
