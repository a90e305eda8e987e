#pragma once

#include "features/tasks/data/port_ref.h"
#include "features/tasks/data/task_item.h"
#include "features/tasks/data/tasks_api.h"
#include "features/tasks/data/timer_entry.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace velmora {

class AppButton;
class AppIconButton;
class ChipGroup;
class DisplayText;
class LiveClock;

// A small rounded note with a lock: why the task cannot be changed here.
class _Note : public QWidget {
    Q_OBJECT
public:
    explicit _Note(const QString &text, QWidget *parent = nullptr);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DisplayText *m_text;
};

// One person's time on the task, summed over their entries.
struct _PersonTime {
    Person user;
    qint64 seconds = 0;
    bool running = false;
};

// The per-person totals of the entries: grouped by user in order of first sight, a running entry
// counting `elapsed` on top of its seconds, the most time first.
QList<_PersonTime> _personTotals(const QList<TimerEntry> &entries, qint64 elapsed);

// What the detail calls back.
struct TaskDetailActions {
    // Every task the service answers here.
    std::function<void(const TaskItem &)> onChanged;
    // After the task was deleted from the editor opened here.
    std::function<void()> onDeleted;
    // After a timer start succeeded.
    std::function<void()> onTimerStarted;
    // Given: the side-pane frame, and closing calls it. None: the modal frame, closing closes the modal.
    std::function<void()> onClose;
};

// One task with the actions the user is entitled to: the timer, the status, the editor and close;
// its marks, description, images, time per person, assignees and last update. Every change is a
// request, and the task the service answers replaces the one shown.
class TaskDetail : public QWidget {
    Q_OBJECT
public:
    using Actions = TaskDetailActions;

    TaskDetail(TasksApi api, TaskItem task, std::optional<PortRef> port, qint64 me, Actions actions,
               QWidget *parent = nullptr);
    ~TaskDetail() override;

    // The caller's newer value of the task; another task clears the entries and loads them afresh.
    void setTask(TaskItem task);
    const TaskItem &task() const { return _task; }

    // Rights, from the port, the user and the task shown.
    bool _manage() const;
    bool _closed() const;
    bool _assigned() const;
    bool _canTrack() const;
    bool _canMove() const;
    bool timerToggleAllowed() const;

    bool isBusy() const { return m_busy; }
    bool entriesLoaded() const { return m_entriesLoaded; }
    const QList<TimerEntry> &entries() const { return m_entries; }
    // How many loads of the entries have come back, kept or dropped.
    int answeredLoads() const { return m_answeredLoads; }
    bool isSidePane() const { return bool(m_actions.onClose); }

    // What is drawn now (null when not shown).
    DisplayText *titleText() const { return m_title; }
    AppButton *timerButton() const { return m_timerButton; }
    QWidget *editButton() const { return m_editButton; }
    ChipGroup *statusChoices() const { return m_choices; }
    _Note *note() const { return m_note; }
    DisplayText *timerCaption() const { return m_caption; }
    DisplayText *timerValue() const { return m_value; }
    DisplayText *timerTotal() const { return m_total; }
    DisplayText *timerHint() const { return m_hint; }
    DisplayText *emptyTimeText() const { return m_noTime; }
    // The person lines of the timer panel: the name and the time of each.
    QList<QPair<QString, QString>> personLines() const;
    LiveClock *clock() const { return m_clock; }

protected:
    bool event(QEvent *event) override;

private:
    void _buildFrame();
    void _redraw();
    QWidget *_content();
    QWidget *_row(const QString &label, QWidget *value);
    QWidget *_people(const QList<Person> &people);
    QWidget *_panel(QWidget *content);
    QWidget *_timerPanel();
    void _tick(const QDateTime &now);
    // One timer or status request under the busy flag; the answered task, none on a failure.
    QCoro::Task<std::optional<TaskItem>> _request(std::function<QCoro::Task<TaskItem>(TasksApi &)> call);
    QCoro::Task<void> _toggleTimer();
    QCoro::Task<void> _move(TaskGroup group);
    QCoro::Task<void> _edit();
    void _close();
    void _deleted();
    QCoro::Task<void> _loadEntries();
    void _apply(const TaskItem &task);
    bool timerRuns() const { return bool(_task.timerStartedAt); }
    QString nameOf(const Person &person) const;

    TasksApi m_api;
    TaskItem _task;
    std::optional<PortRef> m_port;
    qint64 m_me;
    Actions m_actions;

    QList<TimerEntry> m_entries;
    QDateTime m_loadedAt;
    bool m_entriesLoaded = false;
    bool m_busy = false;
    int m_loads = 0; // numbers the loads, so an older answer never replaces a newer one
    int m_answeredLoads = 0;

    bool m_built = false;
    QVBoxLayout *m_frameLayout = nullptr;
    QWidget *m_frame = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_contentView = nullptr;
    DisplayText *m_title = nullptr;
    AppButton *m_timerButton = nullptr;
    QWidget *m_editButton = nullptr;
    ChipGroup *m_choices = nullptr;
    _Note *m_note = nullptr;
    DisplayText *m_caption = nullptr;
    DisplayText *m_value = nullptr;
    DisplayText *m_total = nullptr;
    DisplayText *m_hint = nullptr;
    DisplayText *m_noTime = nullptr;
    QWidget *m_peopleBox = nullptr;
    LiveClock *m_clock = nullptr;
};

} // namespace velmora
