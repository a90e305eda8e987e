#pragma once

#include "core/observable.h"
#include "features/tasks/application/my_tasks_rules.h"
#include "features/tasks/data/port_ref.h"
#include "features/tasks/data/task_item.h"
#include "features/tasks/data/tasks_api.h"
#include "features/tasks/data/timer_entry.h"
#include "features/tasks/presentation/running_timers.h"
#include "features/tasks/presentation/task_quick_add.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace velmora {

class AppIconButton;
class AppScaffold;
class AppServices;
class AsyncViewBase;
class BoardGroup;
class SidePaneHost;
class TaskRow;

// One load of the screen: the user's team ports and their board tasks, in the service's order.
struct _Loaded {
    QList<PortRef> ports;
    QList<TaskItem> tasks;
};
using LoadedTasks = std::shared_ptr<const _Loaded>;

// The user's board tasks of every team port, grouped by status under tabs, with the timer and
// status actions of each row. Keeps the user's choices across reloads.
class _TasksContent : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *scopeKey = "velmora.tasks.scope";
    static constexpr double tableFrom = 760;
    static constexpr int splitFrom = 1100;

    // A port as the filters offer it: its id and the name shown.
    struct PortEntry {
        qint64 id;
        QString name;
        bool operator==(const PortEntry &) const = default;
    };

    _TasksContent(TasksApi api, LoadedTasks loaded, QWidget *parent = nullptr);
    ~_TasksContent() override;

    // A new load: the list is replaced, the choices stay; the same result changes nothing.
    void setLoaded(LoadedTasks loaded);

    const QList<TaskItem> &all() const { return m_all; }
    const QList<PortRef> &_ports() const { return m_loaded->ports; }
    std::optional<PortRef> _portOf(qint64 id) const;
    qint64 _me() const;
    bool _canOversee() const;
    bool _teamScope() const;
    QList<TaskItem> _tasks() const;
    QList<PortRef> _writable() const;
    MyTab tab() const { return m_tab; }
    void setTab(MyTab tab);
    const TaskFilter &filter() const { return m_filter; }
    void setFilter(const TaskFilter &filter);
    std::optional<qint64> createPort() const { return m_createPort; }
    std::optional<qint64> busyId() const { return m_busy; }
    std::optional<qint64> openedId() const { return m_opened; }
    bool _filtered() const;
    // One entry per port met in the tasks, in the order first met.
    QList<PortEntry> _taskPorts(const QList<TaskItem> &tasks) const;
    // The ports of the scope's tasks, by name: what the port filters offer.
    QList<PortEntry> _filterPorts() const;
    QString _tabLabel(MyTab tab) const;
    // The tasks of the list in the order shown, without the collapsed groups.
    QList<TaskItem> _visible() const;
    std::optional<TaskItem> _opened() const;
    bool _wide() const;
    bool _split() const;
    const QSet<TaskGroup> &collapsed() const { return m_collapsed; }
    void toggleGroup(TaskGroup group);

    // What is shown.
    QList<BoardGroup *> groups() const;
    QList<TaskRow *> rows() const;
    TaskRow *rowOf(qint64 taskId) const;
    // The running-timers block at the top of the list.
    _RunningTimers *runningTimers() const { return m_timers; }
    // Null while the list offers none.
    TaskQuickAdd *quickAdd() const { return m_quickShown ? m_quick.data() : nullptr; }
    QWidget *toolbar() const { return m_toolbar; }
    // The narrow toolbar's filter button, null in the wide layout.
    AppIconButton *filterButton() const { return m_filterButton; }
    SidePaneHost *host() const { return m_host; }
    // The overview at the end of the list, null in the split layout.
    QWidget *listOverview() const { return m_listOverview; }

    // The actions; each is also what the controls call.
    QCoro::Task<void> _timer(TaskItem task, bool start);
    void _pauseOthers(qint64 taskId);
    QCoro::Task<void> _pauseEntry(TimerEntry entry);
    void _replace(const TaskItem &task);
    QCoro::Task<void> _pickStatus(TaskItem task);
    QCoro::Task<void> _reopen(TaskItem task);
    QCoro::Task<void> _open(TaskItem task);
    void _openEntry(const TimerEntry &entry);
    QWidget *_detailPanel();
    void _step(int delta);
    void _remove(qint64 id);
    QCoro::Task<void> _create();
    TaskQuickAdd *_quickField();
    void _quickCreated(const TaskItem &task);
    QWidget *_overview(bool inPane);
    void _setScope(bool team);
    bool _mayAct(const TaskItem &task) const;
    bool _canMove(const TaskItem &task) const;
    // The control at the end of a task's row, null for none.
    QWidget *_action(const TaskItem &task);

    // The toolbars and the filters.
    QWidget *_toolbar();
    QWidget *_compactToolbar();
    QWidget *_filters();
    QCoro::Task<void> _pickFilterPort(QList<PortEntry> ports);
    void _openFilters();
    // The filter modal's views; `update` applies a change and redraws the screen and the modal.
    QList<QWidget *> _panel(std::function<void(std::function<void()>)> update);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_tabChips(bool singleRow);
    QWidget *_scopeSwitch(bool raised);
    void _updatePane();
    void _relayoutSoon();
    static bool _manages(const PortRef &port);
    std::optional<qint64> _firstWritable() const;
    void _start(QCoro::Task<void> task);
    // One request through runAction: the changed task, none after a failure (already shown).
    QCoro::Task<std::optional<TaskItem>> _send(std::function<QCoro::Task<TaskItem>(TasksApi &)> call);
    void _rebuild();
    void _listOf(QVBoxLayout *layout, double width);
    QString _groupTitle(TaskGroup group) const;

    TasksApi m_api;
    AppServices *m_services;
    LoadedTasks m_loaded;
    QList<TaskItem> m_all;
    MyTab m_tab = MyTab::active;
    TaskFilter m_filter;
    bool m_scopeTeam = true;
    std::optional<qint64> m_createPort;
    std::optional<qint64> m_busy;
    std::optional<qint64> m_opened;
    QSet<TaskGroup> m_collapsed;
    bool m_table = false;
    bool m_lastWide = false;
    bool m_lastSplit = false;
    bool m_firstBuild = true;
    bool m_relayoutQueued = false;
    // Where a redrawn list goes back to once it is tall enough again; a scroll of the user's drops it.
    std::optional<int> m_restoreScroll;

    SidePaneHost *m_host = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QPointer<QWidget> m_toolbar;
    QPointer<AppIconButton> m_filterButton;
    QScrollArea *m_scroll = nullptr;
    QPointer<TaskQuickAdd> m_quick;
    bool m_quickShown = false;
    QPointer<QWidget> m_listOverview;
    QPointer<_RunningTimers> m_timers;
    QPointer<QWidget> m_listBody;
    QList<BoardGroup *> m_groups;
    QList<TaskRow *> m_rows;
};

// The page of "/tasks": loads the team ports and board tasks together and loads them again on
// every port change, a pull, or when shown again after the data changed while hidden.
class TasksScreen : public QWidget {
    Q_OBJECT
public:
    explicit TasksScreen(QWidget *parent = nullptr);
    ~TasksScreen() override;

    QCoro::Task<LoadedTasks> _load();
    AppScaffold *scaffold() const { return m_scaffold; }
    AsyncViewBase *asyncView() const { return m_view; }
    // Null until the first load has been shown.
    _TasksContent *content() const;
    qint64 reloadCounter() const { return m_reloads; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool _attach();

    AppServices *m_services = nullptr;
    std::optional<TasksApi> m_api;
    // The first load, sent once the screen is in the window's tree; its view takes it over when shown,
    // unless a port changed meanwhile (a hidden start may show the window much later).
    std::optional<QCoro::Task<LoadedTasks>> m_early;
    Subscription m_earlyChanges;
    qint64 m_reloads = 0;
    AppScaffold *m_scaffold = nullptr;
    AsyncViewBase *m_view = nullptr;
};

} // namespace velmora
