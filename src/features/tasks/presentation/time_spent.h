#pragma once

#include "features/tasks/data/task_item.h"

#include <QDateTime>
#include <QWidget>

namespace velmora {

class LiveClock;

// A task's time: nothing for a task never timed; the clock icon and the recorded time while
// stopped; a pill with the running session's stopwatch, ticking, while its timer runs.
class TimeSpent : public QWidget {
    Q_OBJECT
public:
    explicit TimeSpent(TaskItem task, QWidget *parent = nullptr);

    const TaskItem &task() const { return m_task; }
    void setTask(TaskItem task);
    LiveClock *clock() const { return m_clock; }
    bool isEmpty() const { return !m_task.timerStartedAt && m_task.spent == 0; }
    // What it shows now: "" when empty, the recorded time, or the running stopwatch.
    QString text() const;
    bool isPill() const { return bool(m_task.timerStartedAt); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void show(const QDateTime &now);

    TaskItem m_task;
    LiveClock *m_clock;
    QString m_text;
};

} // namespace velmora
