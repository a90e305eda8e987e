#pragma once

#include "core/observable.h"
#include "core/widgets/controls/pressable.h"
#include "features/tasks/data/timer_entry.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace velmora {

class AppButton;
class DisplayText;
class LiveClock;

// The user's own running timer: task, port and stopwatch with a pause, in the danger colours once
// it has run for the long-timer threshold.
class _MyTimer : public Pressable {
    Q_OBJECT
public:
    static constexpr qint64 longAfter = 28800; // 8 hours

    _MyTimer(TimerEntry entry, const QDateTime &now, bool busy, std::function<void()> onPause,
             std::function<void()> onOpen, QWidget *parent = nullptr);

    void setNow(const QDateTime &now);
    bool isLong() const { return m_long; }
    DisplayText *caption() const { return m_caption; }
    DisplayText *elapsed() const { return m_elapsed; }
    AppButton *pauseButton() const { return m_pause; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TimerEntry m_entry;
    bool m_long = false;
    DisplayText *m_caption;
    DisplayText *m_elapsed;
    AppButton *m_pause;
};

// The teammates whose timers run now, each a row that opens its task.
class _TeamTimers : public QWidget {
    Q_OBJECT
public:
    _TeamTimers(QList<TimerEntry> entries, const QDateTime &now, std::function<void(TimerEntry)> onOpen,
                QWidget *parent = nullptr);

    void setNow(const QDateTime &now);
    const QList<TimerEntry> &entries() const { return m_entries; }
    // The stopwatch of each row, in order.
    const QList<DisplayText *> &elapsed() const { return m_elapsed; }
    QList<Pressable *> rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<TimerEntry> m_entries;
    QList<DisplayText *> m_elapsed;
    QList<Pressable *> m_rows;
};

// The running timers at the top of the user's task list, following the services' list of running
// timers: the user's first own timer, then the teammates'. Nothing at all while none runs.
class _RunningTimers : public QWidget {
    Q_OBJECT
public:
    using EntryAction = std::function<void(TimerEntry)>;

    _RunningTimers(qint64 me, std::optional<qint64> busy, EntryAction onPause, EntryAction onOpen,
                   QWidget *parent = nullptr);
    ~_RunningTimers() override;

    // The task list's busy task changed.
    void setBusy(std::optional<qint64> busy);

    _MyTimer *myTimer() const { return m_mine; }
    _TeamTimers *teamTimers() const { return m_team; }
    LiveClock *clock() const { return m_clock; }

protected:
    bool event(QEvent *event) override;

private:
    void _rebuild();

    qint64 m_me;
    std::optional<qint64> m_busy;
    EntryAction m_onPause;
    EntryAction m_onOpen;
    bool m_placed = false;
    Subscription m_follow;
    QVBoxLayout *m_layout;
    QWidget *m_body = nullptr;
    LiveClock *m_clock = nullptr;
    _MyTimer *m_mine = nullptr;
    _TeamTimers *m_team = nullptr;
};

} // namespace velmora
