/*
 * Loads the user's ports and tasks and shows them as a grouped list with an optional side pane.
 * The screen starts loading as soon as it finds the services, builds its view on first show and
 * passes each new answer to the same content, so the tab, filters and opened task survive a
 * reload. The content edits its own copy, m_all, and draws everything again through _rebuild()
 * after each change. Requests run as coroutines that check the view still exists once they resume,
 * and m_busy lets one timer or reopen request run at a time.
 */
#include "features/tasks/presentation/tasks_screen.h"

#include "app/app_services.h"
#include "app/shell/app_scaffold.h"
#include "core/debug_log.h"
#include "core/layout/widget_scope.h"
#include "core/run_detached.h"
#include "core/widgets/board/board_group.h"
#include "core/widgets/board/board_wide.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/side_pane/pane_width.h"
#include "core/widgets/side_pane/side_pane.h"
#include "core/widgets/side_pane/side_pane_host.h"
#include "core/widgets/views/async_view.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/refresh_on_show.h"
#include "features/tasks/presentation/pick_sheets.h"
#include "features/tasks/presentation/running_timers.h"
#include "features/tasks/presentation/task_buttons.h"
#include "features/tasks/presentation/task_groups.h"
#include "features/tasks/presentation/task_marks.h"
#include "features/tasks/presentation/task_editor.h"
#include "features/tasks/presentation/task_openers.h"
#include "features/tasks/presentation/task_overview.h"
#include "features/tasks/presentation/task_quick_add.h"
#include "features/tasks/presentation/task_row.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
constexpr char contentName[] = "_TasksContent";
constexpr char screenName[] = "TasksScreen";
constexpr int groupGap = 14;
} // namespace

// --- _TasksContent

_TasksContent::_TasksContent(TasksApi api, LoadedTasks loaded, QWidget *parent)
    : QWidget(parent), m_api(api), m_services(&AppServicesScope::of(parent)), m_loaded(std::move(loaded)),
      m_all(m_loaded->tasks)
{
    // Any stored value but "mine" counts as the team scope; _teamScope() still asks for a managed
    // port before it applies.
    m_scopeTeam = m_services->store().readString(QString::fromLatin1(scopeKey)) != QStringLiteral("mine");
    m_createPort = _firstWritable();

    // The scroll area lives as long as the content. The toolbar above it and the list inside it
    // are replaced by every _rebuild().
    auto *main = new QWidget;
    m_mainLayout = new QVBoxLayout(main);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always scrollable, so the list can be pulled to refresh.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // A new list has its height only once laid out: the place is restored as the range grows.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        if (!m_restoreScroll)
            return;
        bar->setValue(std::min(*m_restoreScroll, max));
        if (max >= *m_restoreScroll)
            m_restoreScroll.reset();
    });
    // Sent for the user's own scrolling and not for setValue(), so the user's move ends the
    // restoring while the handler above does not end its own.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { m_restoreScroll.reset(); });
    m_mainLayout->addWidget(m_scroll, 1);
    QPointer<_TasksContent> self(this);
    // The first callback closes the opened task and redraws, so its row loses the selection as
    // well; the second steps to a neighbouring task.
    m_host = new SidePaneHost(
        m_services->store(), main, nullptr, {}, nullptr,
        [self] {
            if (self && self->m_opened) {
                self->m_opened.reset();
                self->_rebuild();
            }
        },
        [self](int delta) {
            if (self)
                self->_step(delta);
        });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_host);
    _rebuild();
    // True only during the rebuild above, where it lets the overview in the pane wait for a later
    // frame.
    m_firstBuild = false;
}

_TasksContent::~_TasksContent() = default;

// Takes a new answer from the server. The same answer again is ignored by comparing pointers;
// another one replaces m_all along with any local changes made to it.
void _TasksContent::setLoaded(LoadedTasks loaded)
{
    if (!loaded || loaded == m_loaded)
        return;
    m_loaded = std::move(loaded);
    m_all = m_loaded->tasks;
    // Only an open port the user manages takes new tasks.
    const QList<PortRef> writable = _writable();
    // The port chosen for new tasks is kept as long as it can still take them, so a reload does
    // not undo the choice.
    const bool keep = m_createPort && std::any_of(writable.begin(), writable.end(), [this](const PortRef &p) {
                          return p.id == *m_createPort;
                      });
    if (!keep)
        m_createPort = _firstWritable();
    _rebuild();
}

bool _TasksContent::_manages(const PortRef &port)
{
    return port.role == QStringLiteral("owner") || port.isAdmin;
}

std::optional<PortRef> _TasksContent::_portOf(qint64 id) const
{
    for (const PortRef &port : _ports())
        if (port.id == id)
            return port;
    return std::nullopt;
}

// Gives 0 when no account is signed in.
qint64 _TasksContent::_me() const
{
    const auto &account = m_services->auth().account();
    return account ? account->id() : 0;
}

bool _TasksContent::_canOversee() const
{
    return std::any_of(_ports().begin(), _ports().end(), [](const PortRef &p) { return _manages(p); });
}

// The stored choice alone is not enough: a user who manages no port sees only their own tasks, and
// m_scopeTeam keeps its value meanwhile.
bool _TasksContent::_teamScope() const
{
    return _canOversee() && m_scopeTeam;
}

QList<TaskItem> _TasksContent::_tasks() const
{
    if (_teamScope())
        return m_all;
    const qint64 me = _me();
    QList<TaskItem> mine;
    for (const TaskItem &task : m_all)
        if (task.isAssignedTo(me))
            mine.append(task);
    return mine;
}

QList<PortRef> _TasksContent::_writable() const
{
    QList<PortRef> writable;
    for (const PortRef &port : _ports())
        if (_manages(port) && port.status != QStringLiteral("done"))
            writable.append(port);
    return writable;
}

std::optional<qint64> _TasksContent::_firstWritable() const
{
    const QList<PortRef> writable = _writable();
    if (writable.isEmpty())
        return std::nullopt;
    return writable.first().id;
}

bool _TasksContent::_filtered() const
{
    return m_filter.portId.has_value() || m_filter.highOnly;
}

// Lists each port once, in the order its first task appears. A task whose port is not among the
// loaded ones is listed under its portUid.
QList<_TasksContent::PortEntry> _TasksContent::_taskPorts(const QList<TaskItem> &tasks) const
{
    QList<PortEntry> entries;
    QSet<qint64> seen;
    for (const TaskItem &task : tasks) {
        if (seen.contains(task.portId))
            continue;
        seen.insert(task.portId);
        const std::optional<PortRef> port = _portOf(task.portId);
        entries.append({task.portId, port ? port->name : task.portUid});
    }
    return entries;
}

QList<_TasksContent::PortEntry> _TasksContent::_filterPorts() const
{
    QList<PortEntry> ports = _taskPorts(_tasks());
    // The stable sort leaves ports of the same name in the order of their tasks, so they do not
    // swap places between redraws.
    std::stable_sort(ports.begin(), ports.end(), [](const PortEntry &a, const PortEntry &b) { return a.name < b.name; });
    return ports;
}

QString _TasksContent::_tabLabel(MyTab tab) const
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    switch (tab) {
    case MyTab::active:
        return l10n.taskTabActive();
    case MyTab::doing:
        return l10n.taskTabDoing();
    case MyTab::done:
        return l10n.taskTabDone();
    case MyTab::all:
        return l10n.commonAll2();
    }
    return {};
}

// Runs the same steps as _listOf(), tab, filter, then grouping, and leaves out collapsed groups,
// so stepping through tasks follows what is on screen.
QList<TaskItem> _TasksContent::_visible() const
{
    QList<TaskItem> visible;
    for (const StatusGroup &group : groupByStatus(applyFilter(inTab(_tasks(), m_tab), m_filter), m_tab))
        if (!m_collapsed.contains(group.group))
            visible += group.tasks;
    return visible;
}

// Searches all tasks, not just the visible ones, so a filter or a collapsed group does not close
// the opened task. Gives nothing once the task has left the list.
std::optional<TaskItem> _TasksContent::_opened() const
{
    if (m_opened)
        for (const TaskItem &task : m_all)
            if (task.id == *m_opened)
                return task;
    return std::nullopt;
}

bool _TasksContent::_wide() const
{
    return boardWide(this);
}

// The docked pane needs both the wide form and a window at least splitFrom wide.
bool _TasksContent::_split() const
{
    return _wide() && window()->width() >= splitFrom;
}

void _TasksContent::setTab(MyTab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    _rebuild();
}

void _TasksContent::setFilter(const TaskFilter &filter)
{
    m_filter = filter;
    _rebuild();
}

void _TasksContent::toggleGroup(TaskGroup group)
{
    if (m_collapsed.contains(group))
        m_collapsed.remove(group);
    else
        m_collapsed.insert(group);
    _rebuild();
}

// Decides on the timer and reopen buttons. In a port that is done nobody may act; otherwise its
// manager or an assignee may. When the port is not among the loaded ones, only being assigned
// counts.
bool _TasksContent::_mayAct(const TaskItem &task) const
{
    const std::optional<PortRef> port = _portOf(task.portId);
    if (!port)
        return task.isAssignedTo(_me());
    return port->status != QStringLiteral("done") && (_manages(*port) || task.isAssignedTo(_me()));
}

// Stricter than _mayAct(): without a known port the task cannot be moved at all.
bool _TasksContent::_canMove(const TaskItem &task) const
{
    const std::optional<PortRef> port = _portOf(task.portId);
    return port && port->status != QStringLiteral("done") && task.movableBy(_me(), _manages(*port));
}

void _TasksContent::_start(QCoro::Task<void> task)
{
    runDetached(contentName, std::move(task));
}

// Picks the one button a row offers: reopen for a done task, pause for a running timer, play for a
// task to do or in progress that is not in the backlog. Gives null when none fits, and the row's
// action column then stays empty.
QWidget *_TasksContent::_action(const TaskItem &task)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // An empty m_busy equals no id. While a request for this task runs its button is still drawn,
    // but without an action, so the row does not change shape.
    const bool busy = m_busy == task.id;
    const bool may = _mayAct(task);
    if (task.group == TaskGroup::done) {
        if (!may)
            return nullptr;
        auto *reopen = new AppIconButton(AppIcons::rotateCcw, l10n.taskReopen());
        reopen->setIconSize(19);
        if (!busy)
            reopen->setAction([this, task] { _start(_reopen(task)); });
        return reopen;
    }
    if (task.timerStartedAt) {
        auto *pause = new TaskPlayButton(l10n.taskPause(), {}, true);
        if (!busy)
            pause->setAction([this, task] { _start(_timer(task, false)); });
        return pause;
    }
    if (!may || task.backlog || (task.group != TaskGroup::todo && task.group != TaskGroup::progress))
        return nullptr;
    // Below 1 of spent time the button offers to start, from 1 on to resume.
    auto *play = new TaskPlayButton(task.spent < 1 ? l10n.commonStart() : l10n.taskResume(), {}, false);
    if (!busy)
        play->setAction([this, task] { _start(_timer(task, true)); });
    return play;
}

// Runs one API call through runAction() and hands back the task it answers with, or nothing when
// the call did not get as far as an answer. Callers treat the empty result as a failure and
// restore what they showed.
QCoro::Task<std::optional<TaskItem>> _TasksContent::_send(std::function<QCoro::Task<TaskItem>(TasksApi &)> call)
{
    // The action works on its own copy of the API, so it does not reach into this view while the
    // request is under way.
    TasksApi api = m_api;
    auto answered = std::make_shared<std::optional<TaskItem>>();
    const ServiceAction action = [api, call, answered]() mutable -> QCoro::Task<void> {
        auto request = call(api);
        *answered = co_await std::move(request);
    };
    // Only the shared answer is read afterwards: this view may be gone by then.
    auto running = runAction(this, action);
    co_await std::move(running);
    co_return *answered;
}

// Starts or pauses a task's timer. The list changes only after the server has answered; until then
// m_busy blocks other timer and reopen requests.
QCoro::Task<void> _TasksContent::_timer(TaskItem task, bool start)
{
    if (m_busy)
        co_return;
    QPointer<_TasksContent> self(this);
    // Set before the first wait, so a second click finds it and returns at once.
    m_busy = task.id;
    _rebuild();
    const qint64 id = task.id;
    auto sending = _send([id, start](TasksApi &api) { return start ? api.startTimer(id) : api.pauseTimer(id); });
    const std::optional<TaskItem> answered = co_await std::move(sending);
    // The view may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    m_busy.reset();
    if (!answered) {
        _rebuild();
        co_return;
    }
    // The list shows a single running timer, so the others are stopped here without waiting for a
    // reload.
    if (start)
        _pauseOthers(id);
    _replace(*answered);
    auto refreshing = m_services->refreshRunningTimers();
    // Last step on purpose: nothing of this view is used after the wait, so it needs no further
    // check.
    co_await std::move(refreshing);
}

// Pauses the other running tasks in the local copy only, as of the services' clock; no request is
// sent for them.
void _TasksContent::_pauseOthers(qint64 taskId)
{
    const QDateTime now = m_services->now();
    for (TaskItem &task : m_all)
        if (task.id != taskId && task.timerStartedAt)
            task = task.paused(now);
    _rebuild();
}

// Pauses from the block of running timers, whose entry may belong to a task that this list does
// not hold.
QCoro::Task<void> _TasksContent::_pauseEntry(TimerEntry entry)
{
    if (m_busy)
        co_return;
    QPointer<_TasksContent> self(this);
    m_busy = entry.taskId;
    _rebuild();
    const qint64 id = entry.taskId;
    auto sending = _send([id](TasksApi &api) { return api.pauseTimer(id); });
    const std::optional<TaskItem> answered = co_await std::move(sending);
    if (!self)
        co_return;
    m_busy.reset();
    // Checked after the wait, as the list may have changed. _replace() would put an unknown task
    // at the top, so an unlisted one only causes a redraw.
    const bool listed = std::any_of(m_all.begin(), m_all.end(), [id](const TaskItem &t) { return t.id == id; });
    if (answered && listed)
        _replace(*answered);
    else
        _rebuild();
    auto refreshing = m_services->refreshRunningTimers();
    co_await std::move(refreshing);
}

// Swaps in a changed task at its old place, or puts a new one first: with 1, 2, 3 in the list a
// new 2 stays in the middle and a 9 gives 9, 1, 2, 3. A task now in the backlog is dropped, and
// further entries with the same id are dropped too.
void _TasksContent::_replace(const TaskItem &task)
{
    QList<TaskItem> next;
    next.reserve(m_all.size() + 1);
    bool placed = false;
    for (const TaskItem &t : m_all) {
        if (t.id != task.id) {
            next.append(t);
        } else if (!placed) {
            placed = true;
            if (!task.backlog)
                next.append(task);
        }
    }
    if (!placed && !task.backlog)
        next.prepend(task);
    m_all = std::move(next);
    _rebuild();
}

// Asks for a group and shows the move at once, before the server has agreed. The server's answer
// then replaces the guess; when there is none, the old task is put back. It does not use m_busy,
// so several moves can overlap.
QCoro::Task<void> _TasksContent::_pickStatus(TaskItem task)
{
    QPointer<_TasksContent> self(this);
    const std::optional<PortRef> port = _portOf(task.portId);
    const bool manage = port && _manages(*port);
    auto picking = pickTaskGroup(this, task.group, manage);
    const std::optional<TaskGroup> group = co_await std::move(picking);
    if (!self || !group)
        co_return;
    // Only this task's old value is kept: other moves and reloads may land meanwhile.
    const TaskItem before = task;
    const TaskItem moved = task.copy({.group = *group});
    _replace(moved);
    const qint64 id = task.id;
    const TaskGroup to = *group;
    auto sending = _send([id, to](TasksApi &api) { return api.move(id, to); });
    const std::optional<TaskItem> answered = co_await std::move(sending);
    if (!self)
        co_return;
    if (answered) {
        _replace(*answered);
        co_return;
    }
    // Undone only while the task still shows the optimistic group.
    for (const TaskItem &t : m_all) {
        if (t.id == id) {
            if (t.group == to)
                _replace(before);
            // Needed after the undo: _replace() assigns a new m_all, and the loop must not go on
            // over the old one.
            break;
        }
    }
}

// Moves a done task back to the to-do group. Unlike _pickStatus() it shows nothing in advance and
// only disables the button until the answer comes.
QCoro::Task<void> _TasksContent::_reopen(TaskItem task)
{
    if (m_busy)
        co_return;
    QPointer<_TasksContent> self(this);
    m_busy = task.id;
    _rebuild();
    const qint64 id = task.id;
    auto sending = _send([id](TasksApi &api) { return api.move(id, TaskGroup::todo); });
    const std::optional<TaskItem> answered = co_await std::move(sending);
    if (!self)
        co_return;
    m_busy.reset();
    if (answered)
        _replace(*answered);
    else
        _rebuild();
}

// In the split layout only the id is noted and the redraw docks the pane. Otherwise the detail
// view opens on its own and reports changes, deletion and a started timer back to the list.
QCoro::Task<void> _TasksContent::_open(TaskItem task)
{
    if (_split()) {
        // A second click on the opened row closes the pane.
        m_opened = m_opened == task.id ? std::nullopt : std::optional<qint64>(task.id);
        _rebuild();
        co_return;
    }
    QPointer<_TasksContent> self(this);
    const qint64 id = task.id;
    auto onChanged = [self](TaskItem changed) {
        if (self)
            self->_replace(changed);
    };
    auto onDeleted = [self, id] {
        if (self)
            self->_remove(id);
    };
    auto onStarted = [self, id] {
        if (self)
            self->_pauseOthers(id);
    };
    auto showing = showTaskDetail(this, m_api, _me(), onChanged, onDeleted, _portOf(task.portId), task, onStarted);
    co_await std::move(showing);
}

// Does nothing for a timer whose task is not in the list.
void _TasksContent::_openEntry(const TimerEntry &entry)
{
    for (const TaskItem &task : m_all) {
        if (task.id == entry.taskId) {
            _start(_open(task));
            return;
        }
    }
}

// Needs no separate step for the pane: the redraw no longer finds the task, and _detailPanel()
// then clears it.
void _TasksContent::_remove(qint64 id)
{
    m_all.removeIf([id](const TaskItem &t) { return t.id == id; });
    _rebuild();
}

// Docks the opened task in the pane, or clears the pane when that task is gone. It is called on
// each rebuild in the split layout, so the pane gets the current copy of the task.
QWidget *_TasksContent::_detailPanel()
{
    const std::optional<TaskItem> opened = _opened();
    if (!opened) {
        if (m_host->pane())
            m_host->setPane(nullptr, {});
        return nullptr;
    }
    QPointer<_TasksContent> self(this);
    // The callbacks keep this id, so they act on the task they were made for even when another one
    // has been opened since.
    const qint64 id = opened->id;
    TaskDetail::Actions actions;
    actions.onChanged = [self](const TaskItem &changed) {
        if (self)
            self->_replace(changed);
    };
    actions.onDeleted = [self, id] {
        if (self)
            self->_remove(id);
    };
    actions.onTimerStarted = [self, id] {
        if (self)
            self->_pauseOthers(id);
    };
    actions.onClose = [self] {
        if (self && self->m_opened) {
            self->m_opened.reset();
            self->_rebuild();
        }
    };
    dockTaskDetail(m_host, m_api, *opened, _portOf(opened->portId), _me(), std::move(actions));
    return m_host->pane();
}

// Moves the opened task along the visible ones; when there is none to go to, the current one stays
// open.
void _TasksContent::_step(int delta)
{
    const std::optional<qint64> next = stepFrom(_visible(), m_opened, delta);
    if (!next)
        return;
    m_opened = next;
    _rebuild();
}

QCoro::Task<void> _TasksContent::_create()
{
    QPointer<_TasksContent> self(this);
    const QList<PortRef> writable = _writable();
    TaskEditorOptions options;
    // The filter's port is preselected only where new tasks may go.
    options.portId = m_createPort;
    if (m_filter.portId && std::any_of(writable.begin(), writable.end(),
                                       [this](const PortRef &p) { return p.id == *m_filter.portId; }))
        options.portId = m_filter.portId;
    auto opening = showTaskEditor(this, m_api, _me(), writable, std::move(options));
    const std::optional<TaskItem> created = co_await std::move(opening);
    if (!self || !created)
        co_return;
    // Set before _replace(), whose redraw then shows the new tab and the new task in one go.
    m_tab = MyTab::active;
    _replace(*created);
}

// Gives the quick add field its current ports and callbacks. It is made on first use and only
// updated later.
TaskQuickAdd *_TasksContent::_quickField()
{
    QPointer<_TasksContent> self(this);
    TaskQuickAdd::Inputs inputs{m_api, _writable(), m_createPort,
                                [self](const TaskItem &task) {
                                    if (self)
                                        self->_quickCreated(task);
                                },
                                [self](qint64 portId) {
                                    if (!self)
                                        return;
                                    self->m_createPort = portId;
                                    // Feeds the new port back into the same field without drawing
                                    // the list again.
                                    self->_quickField();
                                },
                                false};
    // One row for the content's life, so what is typed survives every redraw.
    if (!m_quick)
        m_quick = new TaskQuickAdd(inputs);
    else
        m_quick->setInputs(inputs);
    return m_quick;
}

void _TasksContent::_quickCreated(const TaskItem &task)
{
    // The new task must be seen: Mine switches to Team when it is not the user's.
    if (!_teamScope() && !task.isAssignedTo(_me()))
        _setScope(true);
    _replace(task);
}

// Makes the summary of the tasks in scope, ignoring the tab and the filters. In the pane it comes
// with a hint; at the end of the list it is wrapped in a card.
QWidget *_TasksContent::_overview(bool inPane)
{
    TaskOverviewOptions options;
    options.team = _teamScope();
    options.portName = [this](qint64 id) {
        const std::optional<PortRef> port = _portOf(id);
        return port ? port->name : QString();
    };
    QPointer<_TasksContent> self(this);
    options.onGroup = [self](TaskGroup group) {
        if (self)
            self->setTab(group == TaskGroup::todo   ? MyTab::active
                         : group == TaskGroup::done ? MyTab::done
                                                    : MyTab::doing);
    };
    if (inPane) {
        options.tip = L10nContext::l10n(this).taskSelectHint();
        // The first frame shows the tasks; the overview beside them follows in the next.
        options.afterFirstFrame = m_firstBuild;
        return new TaskOverview(_tasks(), options, m_host);
    }
    return new PaneCard(new TaskOverview(_tasks(), options, m_listBody), m_listBody);
}

// Redraws first and stores the choice afterwards in the background, so the switch does not wait
// for the write.
void _TasksContent::_setScope(bool team)
{
    m_scopeTeam = team;
    _rebuild();
    PrefsKeyValueStore &store = m_services->store();
    _start(store.writeString(QString::fromLatin1(scopeKey), team ? QStringLiteral("team") : QStringLiteral("mine")));
}

QString _TasksContent::_groupTitle(TaskGroup group) const
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // On the done tab the group carries the tab's name instead of its own label.
    return m_tab == MyTab::done ? l10n.taskTabDone() : TaskLabels::groupLabel(l10n, group);
}

QList<BoardGroup *> _TasksContent::groups() const
{
    return m_groups;
}

QList<TaskRow *> _TasksContent::rows() const
{
    return m_rows;
}

// Finds a row in the list as last drawn, also in a collapsed group. Null when the tab, scope or
// filters leave the task out; the pointer is good only until the next rebuild.
TaskRow *_TasksContent::rowOf(qint64 taskId) const
{
    for (TaskRow *row : m_rows)
        if (row->task().id == taskId)
            return row;
    return nullptr;
}

// Draws the toolbar, list and pane anew from the current state. The old widgets are only scheduled
// for deletion, since the click that led here may have come from one of them. The scroll area, the
// quick add field and the timers block are kept and placed again.
void _TasksContent::_rebuild()
{
    // Remembered so that resizeEvent() can tell when the window has crossed into another form.
    m_lastWide = _wide();
    m_lastSplit = _split();
    // An opened task is shown in the docked pane, so it is closed when the window gets too narrow
    // for one.
    if (!m_lastSplit)
        m_opened.reset();
    if (m_toolbar) {
        m_mainLayout->removeWidget(m_toolbar);
        m_toolbar->hide();
        m_toolbar->deleteLater();
    }
    m_toolbar = m_lastWide ? _toolbar() : _compactToolbar();
    m_mainLayout->insertWidget(0, m_toolbar);

    // Read before the list is taken out, as the bar loses its place with the old content.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The quick add outlives the list it stands in.
    if (m_quick) {
        // Moved out of the old list, which would otherwise take the field and its typed text with
        // it.
        m_quick->hide();
        m_quick->setParent(this);
    }
    // The later deletion also gives _listOf() time to move the timers block from the old list into
    // the new one.
    if (m_listBody)
        m_listBody->deleteLater();
    m_groups.clear();
    m_rows.clear();
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(0);
    // QScrollArea deletes its present widget as soon as another is set. Taking it out first leaves
    // the deletion to the scheduled one.
    m_scroll->takeWidget();
    // In the tree before anything is built in it: the views read the catalogue from above.
    m_scroll->setWidget(body);
    m_listBody = body;
    // Before its first layout the viewport has a default width: take the one it will get (less
    // the docked pane's share in the split layout), so the list is not built again in the other
    // form at the first resize.
    int width = m_scroll->viewport()->width();
    // Before the first layout, a parent 1400 wide, a pane of 400 and a scroll bar of 14 give 986
    // for the list.
    if (!m_scroll->testAttribute(Qt::WA_Resized) && parentWidget()) {
        const int total = parentWidget()->width();
        const long pane = m_lastSplit ? std::lround(PaneWidth(m_services->store()).shown(total)) : 0;
        width = total - int(pane) - m_scroll->verticalScrollBar()->sizeHint().width();
    }
    _listOf(layout, width);
    layout->addStretch(1);
    // At 0 an earlier wish is left standing: two rebuilds in a row, as after starting a timer,
    // find the bar still at the top the second time, and the place from the first must not be
    // lost.
    if (scrolled > 0)
        m_restoreScroll = scrolled;
    _updatePane();
}

// Outside the split layout both the docked task and the overview are removed. Inside it the
// overview is made anew on each rebuild, whether a task is open or not, so its numbers match the
// list.
void _TasksContent::_updatePane()
{
    if (!m_lastSplit) {
        if (m_host->pane())
            m_host->setPane(nullptr, {});
        if (m_host->emptyPane())
            m_host->setEmptyPane(nullptr);
        return;
    }
    _detailPanel();
    m_host->setEmptyPane(_overview(true));
}

// Fills the new list from the top: running timers, quick add, the empty message or the groups, and
// the overview when no pane holds it. The given width decides between table and compact rows,
// because the viewport may not have its final size yet.
void _TasksContent::_listOf(QVBoxLayout *layout, double width)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const bool wide = boardWide(this);
    m_table = wide && width >= tableFrom;
    const QList<TaskItem> tasks = _tasks();
    const QList<StatusGroup> groups = groupByStatus(applyFilter(inTab(tasks, m_tab), m_filter), m_tab);

    // One block for the content's life: it follows the running timers on its own, and moves
    // into every new list.
    if (!m_timers) {
        QPointer<_TasksContent> self(this);
        m_timers = new _RunningTimers(
            _me(), m_busy,
            [self](TimerEntry entry) {
                if (self)
                    self->_start(self->_pauseEntry(std::move(entry)));
            },
            [self](TimerEntry entry) {
                if (self)
                    self->_openEntry(entry);
            });
    }
    // Placed first: the block looks up the services when it changes.
    layout->addWidget(m_timers);
    // The block outlives the redraws, so it has to be told which task is waiting for an answer.
    m_timers->setBusy(m_busy);

    // Without a port that takes new tasks, or on the done tab, the field stays hidden where
    // _rebuild() parked it.
    m_quickShown = !_writable().isEmpty() && m_tab != MyTab::done;
    if (m_quickShown) {
        layout->addWidget(_quickField());
        m_quick->show();
        layout->addSpacing(groupGap);
    }

    if (groups.isEmpty()) {
        const bool filtered = m_filter.portId || m_filter.highOnly;
        // The nearest reason wins: filters first, then a tab that is empty although there are
        // tasks, then a scope with no tasks at all.
        const QString message = filtered         ? l10n.taskEmptyFiltered()
                                : !tasks.isEmpty() ? l10n.taskEmptyCalm()
                                : _teamScope()     ? l10n.taskEmptyTeam()
                                                   : l10n.taskEmptyMine();
        layout->addWidget(new EmptyState(AppIcons::checkCircle, l10n.taskEmptyTitle(), message,
                                         EmptyState::defaultPadding(), m_listBody));
        if (filtered) {
            auto *clear = new AppButton(l10n.taskClearFilters(), [this] { setFilter({}); },
                                        AppButtonVariant::secondary);
            layout->addWidget(clear, 0, Qt::AlignHCenter);
        }
    }

    // Stays empty for compact rows, which have no column heads.
    std::vector<BoardColumn> columns;
    if (m_table) {
        const QList<BoardColumn> list = taskBoardColumns(l10n);
        columns.assign(list.begin(), list.end());
    }
    for (const StatusGroup &group : groups) {
        std::vector<QWidget *> rows;
        for (const TaskItem &task : group.tasks) {
            TaskRow::Options options;
            // The callbacks hold the task as it was when the row was drawn. That holds up because
            // each change to m_all draws the rows again.
            options.onTap = [this, task] { _start(_open(task)); };
            if (const std::optional<PortRef> port = _portOf(task.portId))
                options.subtitle = port->name;
            options.trailing = _action(task);
            options.showStatus = true;
            // Left unset when the user may not move the task.
            if (_canMove(task))
                options.onStatus = [this, task] { _start(_pickStatus(task)); };
            // Fixed for each row, so it follows the width of the list and not of the window, and
            // agrees with the column heads chosen above.
            options.wide = m_table;
            options.showAction = true;
            options.selected = m_opened == task.id;
            // Rows below the visible part are built as they come into sight.
            options.lazy = true;
            auto *row = new TaskRow(task, options, m_listBody);
            m_rows.append(row);
            rows.push_back(row);
        }
        const TaskGroup status = group.group;
        auto *box = new BoardGroup(_groupTitle(status), groupColor(status), int(group.tasks.size()),
                                   m_collapsed.contains(status), [this, status] { toggleGroup(status); },
                                   std::move(rows), columns, l10n.commonTask(), groupIcon(status), nullptr,
                                   m_listBody);
        m_groups.append(box);
        layout->addWidget(box);
        layout->addSpacing(groupGap);
    }

    // The earlier overview goes away with the old list, and in the split layout no new one takes
    // its place here.
    m_listOverview = nullptr;
    if (!tasks.isEmpty() && !_split()) {
        m_listOverview = _overview(false);
        layout->addWidget(m_listOverview);
    }
}

// The list can get narrower or wider while the window keeps its size, for example when the pane
// takes another share. The test is the one from _listOf(), so a rebuild is asked for only when the
// form would change.
bool _TasksContent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        const bool table = boardWide(this) && m_scroll->viewport()->width() >= tableFrom;
        if (table != m_table)
            _relayoutSoon();
    }
    return QWidget::eventFilter(watched, event);
}

void _TasksContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (_wide() != m_lastWide || _split() != m_lastSplit)
        _relayoutSoon();
}

// Puts the rebuild off until the current event is done, so the widgets are not replaced in the
// middle of a resize. Further calls before then are covered by the same rebuild.
void _TasksContent::_relayoutSoon()
{
    if (m_relayoutQueued)
        return;
    m_relayoutQueued = true;
    QMetaObject::invokeMethod(this, [self = QPointer<_TasksContent>(this)] {
        if (!self)
            return;
        // Cleared before the rebuild, so a resize that the rebuild itself causes can ask for
        // another.
        self->m_relayoutQueued = false;
        self->_rebuild();
    }, Qt::QueuedConnection);
}

void _TasksContent::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The texts are read when the views are made, so a new language needs new views.
    if (event->type() == QEvent::LanguageChange)
        _rebuild();
}

// --- TasksScreen

TasksScreen::TasksScreen(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TasksScreen::~TasksScreen() = default;

// Fetches the ports and the tasks with status "task" together. The API is copied at the start and
// no member is read after a wait, so the load can finish after the screen is gone.
QCoro::Task<LoadedTasks> TasksScreen::_load()
{
    TasksApi api = *m_api;
    TaskQuery board;
    board.status = QStringLiteral("task");
    auto loaded = std::make_shared<_Loaded>();
    auto ports = api.teamPorts();
    auto tasks = api.tasks(board);
    // Both requests are under way before either answer is awaited.
    QList<PortRef> portList = co_await std::move(ports);
    QList<TaskItem> taskList = co_await std::move(tasks);
    loaded->ports = std::move(portList);
    loaded->tasks = std::move(taskList);
    co_return loaded;
}

// Null before the first show, and while the view holds something other than the task list.
_TasksContent *TasksScreen::content() const
{
    return m_view ? qobject_cast<_TasksContent *>(m_view->content()) : nullptr;
}

// Looks the services up once and keeps them; gives false while no parent above offers them, so it
// can be tried again later.
bool TasksScreen::_attach()
{
    if (!m_services) {
        m_services = WidgetScope<AppServices>::find(this);
        if (m_services)
            m_api.emplace(m_services->api());
    }
    return m_services != nullptr;
}

bool TasksScreen::event(QEvent *event)
{
    // Placed under the root view: the tasks are asked for while the window is still being built.
    if (event->type() == QEvent::ParentChange && !m_scaffold && !m_early && _attach()) {
        m_early.emplace(_load());
        // A port change before the first show makes the early answer out of date. It is dropped,
        // and the view then loads afresh.
        m_earlyChanges = m_services->listenPortChanges([this](PortId) { m_early.reset(); });
    }
    return QWidget::event(event);
}

void TasksScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show from within the program builds the screen; events from the window
    // system, such as restoring a minimised window, are passed over.
    if (m_scaffold || event->spontaneous())
        return;
    // First shown: the services are above us now.
    if (!_attach())
        (void)AppServicesScope::of(this); // says why, by throwing
    const AppLocalizations &l10n = L10nContext::l10n(this);

    AppServices *services = m_services;
    RefreshStream stream(QStringLiteral("portChanges"), [services](std::function<void()> onEvent) {
        return services->listenPortChanges([onEvent = std::move(onEvent)](PortId) { onEvent(); });
    });
    QPointer<TasksScreen> self(this);
    // From here on the view's own stream listens for port changes, and the early listener must not
    // drop the load about to be used.
    m_earlyChanges.reset();
    auto load = [self]() -> QCoro::Task<LoadedTasks> {
        // The early load is handed out once and then forgotten, so a later reload really asks the
        // server.
        if (self->m_early) {
            QCoro::Task<LoadedTasks> early = std::move(*self->m_early);
            self->m_early.reset();
            return early;
        }
        return self->_load();
    };
    auto build = [self](QWidget *current, const LoadedTasks &loaded, const AsyncViewBase::Reload &) -> QWidget * {
        // Feeding the new answer to the existing content keeps its tab, filter, scroll position
        // and typed text.
        if (auto *content = qobject_cast<_TasksContent *>(current)) {
            content->setLoaded(loaded);
            return content;
        }
        // A first load that was answered already is built inside the view's constructor, before
        // m_view is set: the screen is what is in the window's tree then.
        QWidget *parent = self->m_view ? static_cast<QWidget *>(self->m_view) : self.data();
        return new _TasksContent(*self->m_api, loaded, parent);
    };
    auto *view = new AsyncView<LoadedTasks>(load, build, nullptr, QVariant(m_reloads), stream);
    m_view = view;
    m_scaffold = new AppScaffold(l10n.taskScreenTitle(), {}, view, {}, true);
    // When the data version calls for a refresh, the counter goes up and the view gets a new key,
    // which makes it load again.
    layout()->addWidget(new RefreshOnShow(m_services->dataVersion, [this] {
        ++m_reloads;
        m_view->setReloadKey(QVariant(m_reloads));
    }, m_scaffold));
}

void TasksScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Before the first show there is no title to change; showEvent() reads it in the language of
    // that moment.
    if (event->type() == QEvent::LanguageChange && m_scaffold)
        m_scaffold->setTitle(L10nContext::l10n(this).taskScreenTitle());
}

} // namespace velmora
