/*
 * Shows the tasks of one port as a table, a backlog list or a board, and saves what the user
 * changes there. PortTasksTab loads the port and then its tasks when first shown; an AsyncView
 * hands them to _PortTasksContent, and later loads go into that same content, so its search,
 * filter and open task survive. The content works on its own list, _tasks: a move or reorder
 * changes the list at once, _redraw builds the page from it, then the server's answer replaces the
 * guess or _revert takes it back. Coroutines and callbacks hold a QPointer and check it before
 * touching the widget, which may be gone after a wait.
 */
#include "features/tasks/presentation/port_tasks_tab.h"

#include "app/app_services.h"
#include "app/shell/toolbar_scope.h"
#include "core/run_detached.h"
#include "core/format/bidi.h"
#include "core/icons/app_icon.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/board/board_group.h"
#include "core/widgets/board/board_wide.h"
#include "core/widgets/board/reorder_list.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/select_button.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/side_pane/side_pane.h"
#include "core/widgets/side_pane/side_pane_host.h"
#include "core/widgets/views/async_view.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/rounded_frame.h"
#include "core/widgets/views/user_avatar.h"
#include "features/tasks/application/task_order.h"
#include "features/tasks/presentation/board_card.h"
#include "features/tasks/presentation/pick_sheets.h"
#include "features/tasks/presentation/port_board.h"
#include "features/tasks/presentation/task_buttons.h"
#include "features/tasks/presentation/task_detail.h"
#include "features/tasks/presentation/task_editor.h"
#include "features/tasks/presentation/task_groups.h"
#include "features/tasks/presentation/task_marks.h"
#include "features/tasks/presentation/task_openers.h"
#include "features/tasks/presentation/task_overview.h"
#include "features/tasks/presentation/task_quick_add.h"
#include "features/tasks/presentation/task_row.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// The order in which groups appear in the table and in which _visible lists them. The board inputs
// are filled by the enum's value instead, so changing this order does not move board columns.
constexpr std::array groups{TaskGroup::todo, TaskGroup::progress, TaskGroup::review, TaskGroup::done};
// Compared with the width of the whole window, because docking the pane narrows the main area:
// measured there, the pane could switch itself off again. The toolbar limit below is compared with
// the main area's width.
constexpr int splitFrom = 1100;
constexpr int tableFrom = 900;
constexpr int wideToolbarFrom = 980;

// A smaller enum value sorts first, so the order in which TaskPriority declares its values decides
// how both comparisons below rank tasks.
int priorityRank(TaskPriority priority)
{
    return static_cast<int>(priority);
}

// The stored order wins on the board and priority only breaks ties: orders 10 and 20 put 10 first
// whatever the priorities are. The id comes last, so two different tasks never compare equal and a
// redraw cannot swap them.
bool boardBefore(const TaskItem &a, const TaskItem &b)
{
    if (a.order != b.order)
        return a.order < b.order;
    if (a.priority != b.priority)
        return priorityRank(a.priority) < priorityRank(b.priority);
    return a.id < b.id;
}

// The backlog turns the first two keys around: priority decides, and the stored order only counts
// between tasks of the same priority.
bool backlogBefore(const TaskItem &a, const TaskItem &b)
{
    if (a.priority != b.priority)
        return priorityRank(a.priority) < priorityRank(b.priority);
    if (a.order != b.order)
        return a.order < b.order;
    return a.id < b.id;
}

QString emptyText(const AppLocalizations &l10n, TaskGroup group)
{
    switch (group) {
    case TaskGroup::todo:
        return l10n.taskEmptyTodo();
    case TaskGroup::progress:
        return l10n.taskEmptyProgress();
    case TaskGroup::review:
        return l10n.taskEmptyReview();
    case TaskGroup::done:
        return l10n.taskEmptyDone();
    }
    // Reached only by a value outside the four groups; the switch has no default, so a compiler
    // can warn when a group is added.
    return {};
}

// Whether there is room for a pane beside the list: both the wide layout and at least splitFrom
// are needed, so a window of 1099 still opens tasks in a sheet.
bool windowSplit(const QWidget *view)
{
    return boardWide(view) && view->window()->width() >= splitFrom;
}

} // namespace

// An id that is neither board nor backlog, including an empty one, falls back to the table.
PortTaskView portTaskViewOf(const QString &tabId)
{
    if (tabId == u"board")
        return PortTaskView::board;
    if (tabId == u"backlog")
        return PortTaskView::backlog;
    return PortTaskView::table;
}

// --- _MemberFilter

_MemberFilter::_MemberFilter(QList<TeamMember> team, std::optional<qint64> value,
                             std::function<void(std::optional<qint64>)> onChange, QWidget *parent)
    : QWidget(parent), m_team(std::move(team)), m_value(value), m_onChange(std::move(onChange))
{
    // Language and theme are looked up from the parent when there is one, and from the widget
    // itself otherwise.
    const AppLocalizations &l10n = L10nContext::l10n(parent ? parent : this);
    const AppColors &colors = AppThemeContext::colors(parent ? parent : this);
    std::optional<TeamMember> member;
    // An id that is not in the team leaves member empty: the button then keeps the general label
    // and icon but is still drawn active, since a value is set.
    if (value && *value != unassignedFilter)
        for (const TeamMember &entry : m_team)
            if (entry.user.id == *value) {
                member = entry;
                break;
            }
    QString label = l10n.commonMembers();
    if (value && *value == unassignedFilter)
        label = l10n.taskUnassigned();
    else if (member)
        label = member->user.displayName();
    QWidget *leading = member ? static_cast<QWidget *>(new UserAvatar(member->user.displayName(), member->user.photo, 26))
                              : new AppIcon(AppIcons::users, 17, 1.9, value ? colors.link : colors.textMuted);
    QPointer<_MemberFilter> self(this);
    m_button = new SelectButton(
        label,
        [self] {
            if (self)
                runDetached("_MemberFilter", self->_pick());
        },
        leading, this);
    m_button->setActive(bool(value));
    const bool wide = boardWide(parent ? parent : this);
    // On a narrow page the label appears only while a filter is set, so the user can see that
    // tasks are hidden; without a filter the icon alone saves the room.
    m_button->setIconOnly(!wide && !value);
    m_button->setMaxLabelWidth(wide ? 180 : 96);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
}

// Opens the picker and reports the choice through m_onChange. The button does not change itself:
// the content stores the value and its redraw builds a new filter with the new label.
QCoro::Task<void> _MemberFilter::_pick()
{
    QPointer<_MemberFilter> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // Zero stands for all members inside the picker, because an empty result already means that it
    // was dismissed.
    QList<PickOption<qint64>> options{{0, l10n.commonAll()}, {unassignedFilter, l10n.taskUnassigned()}};
    for (const TeamMember &member : m_team) {
        // Copied for the avatar callback below, which must not depend on the loop variable or on
        // this widget's team list.
        const Person person = member.user;
        options.append({person.id, person.displayName(),
                        member.title.isEmpty() ? std::nullopt : std::optional<QString>(member.title),
                        [person] { return new UserAvatar(person.displayName(), person.photo, 28); }});
    }
    auto picking = pickOne<qint64>(this, options, l10n.commonMembers(), m_value.value_or(0));
    const std::optional<qint64> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return;
    // Zero is turned back into no filter: picking all reports nullopt, picking member 42 reports
    // 42, and unassignedFilter passes through as it is.
    m_onChange(*picked == 0 ? std::nullopt : picked);
}

// --- _PortTasksContent

_PortTasksContent::_PortTasksContent(TasksApi api, _PortData data, PortTasksTabOptions options, QWidget *parent)
    : QWidget(parent), m_api(api), m_data(std::move(data)), m_options(std::move(options)), _tasks(m_data.tasks)
{
    m_main = new QWidget;
    // The main area narrows when the detail pane docks, without the tab changing its own size.
    m_main->installEventFilter(this);
    m_mainLayout = new QVBoxLayout(m_main);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_toolbar = new QWidget;
    m_toolbarColumn = new QVBoxLayout(m_toolbar);
    m_toolbarColumn->setContentsMargins(16, 0, 16, 6);
    m_toolbarColumn->setSpacing(10);
    auto *rowWidget = new QWidget;
    m_toolbarRow = new QHBoxLayout(rowWidget);
    m_toolbarRow->setContentsMargins(0, 0, 0, 0);
    m_toolbarRow->setSpacing(0);
    m_toolbarColumn->addWidget(new ToolbarScope(ToolbarPadding::symmetric(0, 0), rowWidget));
    m_mainLayout->addWidget(m_toolbar);

    // The switcher comes ready-made and is kept across toolbar rebuilds. The pointer in the
    // options is cleared so that only m_switcher refers to it from here on.
    m_switcher = m_options.switcher;
    m_options.switcher = nullptr;
    AppTextFieldOptions field;
    field.icon = AppIcons::search;
    field.inputAction = TextInputAction::search;
    m_search = new AppTextField(field);
    QPointer<_PortTasksContent> self(this);
    connect(m_search, &AppTextField::changed, this, [self](const QString &text) {
        if (self)
            self->setSearch(text);
    });

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always shown, the viewport keeps its width whether or not the page overflows,
    // so rows do not shift sideways when a group is collapsed.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_mainLayout->addWidget(m_scroll, 1);

    // The host lays out the main area and the detail pane. Its two callbacks close the open task
    // and step to the next or previous one, both by changing m_opened and redrawing.
    m_host = new SidePaneHost(
        AppServicesScope::of(parent).store(), m_main, nullptr, {}, nullptr,
        [self] {
            if (self)
                self->_clearOpened();
        },
        [self](int delta) {
            if (self)
                self->_step(delta);
        });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_host);
}

_PortTasksContent::~_PortTasksContent() = default;

void _PortTasksContent::_start(QCoro::Task<void> task)
{
    runDetached("_PortTasksContent", std::move(task));
}

// Returns 0 when there is no account.
qint64 _PortTasksContent::me() const
{
    const auto &account = AppServicesScope::of(this).auth().account();
    return account ? account->id() : 0;
}

// False for a port closed by the options or finished by its own status. The rights checks below
// build on it, so in such a port even a manager cannot move a task.
bool _PortTasksContent::_writable() const
{
    return !m_options.closed && m_data.port.status != u"done";
}

bool _PortTasksContent::_manage() const
{
    return _writable() && m_data.port.canManage();
}

// Unlike _manage, this can also be true for someone who does not manage the port: the task itself
// decides from the user's id and the manager right.
bool _PortTasksContent::_canMove(const TaskItem &task) const
{
    return _writable() && task.movableBy(me(), m_data.port.canManage());
}

bool _PortTasksContent::_filtering() const
{
    return m_memberFilter.has_value() || !m_searchText.isEmpty();
}

// The board is left out because its columns need the full width; there a task opens through
// showTaskDetail even in a wide window.
bool _PortTasksContent::_docked() const
{
    return windowSplit(this) && m_options.view != PortTaskView::board;
}

// Search and member filter must both hold. The search is trimmed, ignores case and looks in title
// and key, so " AB-7 " finds the key "ab-7". An empty search or no member lets a task through that
// half.
bool _PortTasksContent::_matches(const TaskItem &task) const
{
    const QString needle = m_searchText.trimmed().toLower();
    if (!needle.isEmpty() && !task.title.toLower().contains(needle) && !task.key.toLower().contains(needle))
        return false;
    if (!m_memberFilter)
        return true;
    if (*m_memberFilter == _MemberFilter::unassignedFilter)
        return task.assignees.isEmpty();
    return task.isAssignedTo(*m_memberFilter);
}

QList<TaskItem> _PortTasksContent::_board() const
{
    QList<TaskItem> board;
    for (const TaskItem &task : _tasks)
        if (!task.backlog)
            board.append(task);
    return board;
}

// The complete group in board order, with no filter applied. _place works out positions on this
// list, so hidden tasks must stay in it.
QList<TaskItem> _PortTasksContent::_in(TaskGroup group) const
{
    QList<TaskItem> column;
    for (const TaskItem &task : _tasks)
        if (!task.backlog && task.group == group)
            column.append(task);
    std::stable_sort(column.begin(), column.end(), boardBefore);
    return column;
}

QList<TaskItem> _PortTasksContent::_shown(TaskGroup group) const
{
    QList<TaskItem> shown;
    for (const TaskItem &task : _in(group))
        if (_matches(task))
            shown.append(task);
    return shown;
}

QList<TaskItem> _PortTasksContent::_backlog() const
{
    QList<TaskItem> backlog;
    for (const TaskItem &task : _tasks)
        if (task.backlog && _matches(task))
            backlog.append(task);
    std::stable_sort(backlog.begin(), backlog.end(), backlogBefore);
    return backlog;
}

// The tasks in the order the user sees them, for stepping with the pane open. Collapsed groups are
// skipped in the table so that a step cannot land on a row that is not there; the board has no
// collapsed groups.
QList<TaskItem> _PortTasksContent::_visible() const
{
    if (m_options.view == PortTaskView::backlog)
        return _backlog();
    QList<TaskItem> visible;
    for (TaskGroup group : groups)
        if (m_options.view == PortTaskView::board || !m_collapsed.contains(group))
            visible += _shown(group);
    return visible;
}

std::optional<TaskItem> _PortTasksContent::_task(qint64 id) const
{
    for (const TaskItem &task : _tasks)
        if (task.id == id)
            return task;
    return std::nullopt;
}

// Takes in a new or changed task by id. An unknown task is simply appended, since the place on
// screen comes from the sort in _in or _backlog and not from the position in _tasks.
void _PortTasksContent::_put(const TaskItem &task)
{
    QList<TaskItem> next = _tasks;
    auto it = std::find_if(next.begin(), next.end(), [&](const TaskItem &t) { return t.id == task.id; });
    if (it != next.end())
        *it = task;
    else
        next.append(task);
    _tasks = std::move(next);
    _redraw();
}

// Removes a deleted task and closes it if it is the open one, before the redraw looks at m_opened.
void _PortTasksContent::_drop(qint64 taskId)
{
    QList<TaskItem> next = _tasks;
    next.removeIf([taskId](const TaskItem &t) { return t.id == taskId; });
    _tasks = std::move(next);
    if (m_opened == taskId)
        m_opened.reset();
    _redraw();
}

// Called when a timer starts on taskId: the other running timers are stopped in the local list so
// that only one shows as running. One reading of the clock is used for all, so they stop at the
// same moment. Nothing is sent from here.
void _PortTasksContent::_pauseOthers(qint64 taskId)
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<TaskItem> next = _tasks;
    for (TaskItem &task : next)
        if (task.id != taskId && task.timerStartedAt)
            task = task.paused(now);
    _tasks = std::move(next);
    _redraw();
}

void _PortTasksContent::_revert(const QList<Kept> &kept)
{
    QList<TaskItem> next = _tasks;
    for (const Kept &entry : kept)
        for (TaskItem &task : next)
            if (task.id == entry.id && task == entry.after)
                task = entry.before;
    _tasks = std::move(next);
    _redraw();
}

void _PortTasksContent::_open(const TaskItem &task)
{
    // Docked, opening only means remembering the id: _redraw marks the row and _updatePane fills
    // the pane. Otherwise a separate detail view opens, and its callbacks feed the same _put,
    // _drop and _pauseOthers that the pane uses.
    if (_docked()) {
        m_opened = task.id;
        _redraw();
        return;
    }
    QPointer<_PortTasksContent> self(this);
    const qint64 id = task.id;
    _start(showTaskDetail(
        this, m_api, me(),
        [self](TaskItem changed) {
            if (self)
                self->_put(changed);
        },
        [self, id] {
            if (self)
                self->_drop(id);
        },
        m_data.port, task,
        [self, id] {
            if (self)
                self->_pauseOthers(id);
        }));
}

void _PortTasksContent::_step(int delta)
{
    // Steps through the visible tasks only; when there is no task to step to, the open one stays
    // and nothing is redrawn.
    const std::optional<qint64> next = stepFrom(_visible(), m_opened, delta);
    if (!next)
        return;
    m_opened = next;
    _redraw();
}

void _PortTasksContent::_clearOpened()
{
    // Without an open task there is nothing to redraw, so a repeated close costs nothing.
    if (!m_opened)
        return;
    m_opened.reset();
    _redraw();
}

QCoro::Task<void> _PortTasksContent::_create()
{
    QPointer<_PortTasksContent> self(this);
    TaskEditorOptions options;
    // A task created from the backlog view starts in the backlog, one created from the other views
    // goes to the board.
    options.backlog = m_options.view == PortTaskView::backlog;
    options.portId = m_data.port.id;
    auto opening = showTaskEditor(this, m_api, me(), {m_data.port}, std::move(options));
    const std::optional<TaskItem> created = co_await std::move(opening);
    if (self && created)
        self->_put(*created);
}

QCoro::Task<void> _PortTasksContent::_move(TaskItem task, TaskGroup group)
{
    // One move runs at a time: while m_moving is set, further calls are dropped, not queued. A
    // move to the task's own group sends nothing.
    if (task.group == group || m_moving)
        co_return;
    QPointer<_PortTasksContent> self(this);
    const TaskItem moved = task.copy({.group = group});
    // Both states are kept before the list changes: the first is what a failure restores, the
    // second lets _revert see whether the task was touched in the meantime.
    const QList<Kept> kept{{task.id, *_task(task.id), moved}};
    _put(moved);
    m_moving = task.id;
    TasksApi api = m_api;
    const qint64 id = task.id;
    auto running = runAction(this, [self, api, id, group]() mutable -> QCoro::Task<void> {
        auto moving = api.move(id, group);
        const TaskItem answer = co_await std::move(moving);
        if (self)
            self->_put(answer);
    });
    const bool ok = co_await std::move(running);
    if (!self)
        co_return;
    // Released after success and failure alike; left set, it would block each later move.
    m_moving.reset();
    if (!ok)
        _revert(kept);
    ++m_settled;
}

// Puts a task at a position in a group, which may be its own. A manager's drop can renumber
// several tasks; anyone else's drop only changes the group. The index is the task's final position
// in the whole group, so this must not be called with a position counted in a filtered list.
QCoro::Task<void> _PortTasksContent::_place(TaskItem task, TaskGroup group, qsizetype index)
{
    const bool manage = m_data.port.canManage();
    const QList<TaskItem> column = _in(group);
    QList<TaskItem> others = column;
    others.removeIf([&](const TaskItem &t) { return t.id == task.id; });
    if (task.group == group) {
        if (!manage)
            co_return;
        // Dropped where it already was: in A, B, C, dropping B at index 1 changes nothing and
        // sends nothing.
        const auto at = std::find_if(column.begin(), column.end(), [&](const TaskItem &t) { return t.id == task.id; });
        if (at != column.end() && at - column.begin() == index)
            co_return;
    }
    TaskOrders orders;
    if (manage) {
        // The task is taken out and added once at the end, so placeTask gets a list that holds it
        // exactly once, whether it comes from this group or another.
        QList<TaskItem> placed = others;
        placed.append(task);
        orders = placeTask(placed, task.id, index);
    }
    // Keep only the touched tasks, so a failure leaves every other change alone.
    QList<Kept> kept;
    QList<TaskItem> next = _tasks;
    for (TaskItem &entry : next) {
        // Has a value only for tasks that placeTask renumbered; the rest are neither changed, kept
        // nor sent.
        std::optional<qint64> order = orders.of(entry.id);
        if (entry.id == task.id) {
            const TaskItem after = entry.copy({.group = group, .order = order});
            kept.append({entry.id, entry, after});
            entry = after;
        } else if (order) {
            const TaskItem after = entry.copy({.order = order});
            kept.append({entry.id, entry, after});
            entry = after;
        }
    }
    // Within the same group only the orders can differ, so without any there is nothing to save. A
    // change of group goes on even with no orders.
    if (task.group == group && orders.empty())
        co_return;
    _tasks = std::move(next);
    _redraw();

    QPointer<_PortTasksContent> self(this);
    TasksApi api = m_api;
    const qint64 id = task.id;
    // One request per touched task. If task 7 moves to review with order 20 and task 9 gets order
    // 30, the list is 7 with group and order, then 9 with its order alone.
    std::vector<std::pair<qint64, Json>> bodies;
    Json first{{"group", std::string(memberName(group))}};
    if (const auto order = orders.of(id))
        first["order"] = *order;
    bodies.emplace_back(id, first);
    for (const auto &[other, order] : orders)
        if (other != id)
            bodies.emplace_back(other, Json{{"order", order}});
    // Every request is awaited; the tasks whose request failed are put back one by one.
    auto failed = std::make_shared<QSet<qint64>>();
    auto running = runAction(this, [self, api, bodies, failed]() mutable -> QCoro::Task<void> {
        // A QCoro task starts when it is made, so this loop sends the requests side by side; the
        // loop below only collects the answers, in the same sequence as bodies.
        std::vector<QCoro::Task<TaskItem>> calls;
        for (const auto &[taskId, body] : bodies)
            calls.push_back(api.update(taskId, body));
        std::exception_ptr error;
        QList<TaskItem> answers;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            try {
                answers.append(co_await std::move(calls[i]));
            } catch (...) {
                failed->insert(bodies[i].first);
                // Only the first error is kept and passed on, so several failed requests are
                // reported as one failed action.
                if (!error)
                    error = std::current_exception();
            }
        }
        // Answers that did arrive are stored before the error is thrown again. With three requests
        // of which the second fails, the first and third keep the server's state and only the
        // second is put back.
        if (self)
            for (const TaskItem &answer : answers)
                self->_put(answer);
        if (error)
            std::rethrow_exception(error);
    });
    const bool ok = co_await std::move(running);
    if (!self)
        co_return;
    if (!ok) {
        QList<Kept> back;
        for (const Kept &entry : kept)
            if (failed->contains(entry.id))
                back.append(entry);
        _revert(back);
    }
    ++m_settled;
}

QCoro::Task<void> _PortTasksContent::_toBoard(TaskItem task)
{
    QPointer<_PortTasksContent> self(this);
    const TaskItem moved = task.withBacklog();
    // The same pattern as _move: show the result first, keep both states, and restore the old one
    // only if the request fails and nothing newer has arrived.
    const QList<Kept> kept{{task.id, *_task(task.id), moved}};
    _put(moved);
    TasksApi api = m_api;
    const qint64 id = task.id;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    auto running = runAction(
        this,
        [self, api, id]() mutable -> QCoro::Task<void> {
            auto moving = api.setBacklog(id);
            const TaskItem answer = co_await std::move(moving);
            if (self)
                self->_put(answer);
        },
        l10n.taskMovedToBoard(isolated(task.key)));
    const bool ok = co_await std::move(running);
    if (!self)
        co_return;
    if (!ok)
        _revert(kept);
    ++m_settled;
}

QCoro::Task<void> _PortTasksContent::_pickGroup(TaskItem task)
{
    QPointer<_PortTasksContent> self(this);
    // The manager right is passed along so that the picker can fit its choices to it. A dismissed
    // picker gives no group and nothing happens; the same group again is dropped by _move.
    auto picking = pickTaskGroup(this, task.group, m_data.port.canManage());
    const std::optional<TaskGroup> group = co_await std::move(picking);
    if (!self || !group)
        co_return;
    auto moving = self->_move(task, *group);
    co_await std::move(moving);
}

// Asks first, because the sort replaces the order set by hand. Unlike a move, nothing changes on
// screen until the server has answered with the new orders, so there is nothing to revert on
// failure.
QCoro::Task<void> _PortTasksContent::_sortByPriority(TaskGroup group)
{
    QPointer<_PortTasksContent> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    auto asking = showConfirm(this, l10n.taskSortConfirmTitle(), l10n.taskSortConfirmText(), l10n.taskSort(),
                              l10n.cancel());
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed)
        co_return;
    TasksApi api = m_api;
    const qint64 portId = m_data.port.id;
    auto running = runAction(
        this,
        [self, api, portId, group]() mutable -> QCoro::Task<void> {
            auto sorting = api.sortByPriority(portId, group);
            const TaskOrders orders = co_await std::move(sorting);
            if (!self)
                co_return;
            // The list is read after the wait, not before, so changes made while the request ran
            // are kept. Tasks missing from the answer keep their order.
            QList<TaskItem> next = self->_tasks;
            for (TaskItem &task : next)
                if (const auto order = orders.of(task.id))
                    task = task.copy({.order = *order});
            self->_tasks = std::move(next);
            self->_redraw();
        },
        l10n.taskSorted());
    co_await std::move(running);
    if (self)
        ++self->m_settled;
}

// The loaded list replaces the working list as a whole, including moves that are still waiting for
// their answer; those answers are then merged in by _put.
void _PortTasksContent::setData(_PortData data)
{
    m_data = std::move(data);
    _tasks = m_data.tasks;
    _redraw();
}

void _PortTasksContent::setView(PortTaskView view)
{
    if (view == m_options.view)
        return;
    m_options.view = view;
    // The open task stays when switching between table and backlog in a split window. Switching to
    // the board closes it, since the board has no docked pane.
    if (!_docked())
        m_opened.reset();
    _redraw();
}

void _PortTasksContent::setClosed(bool closed)
{
    if (closed == m_options.closed)
        return;
    m_options.closed = closed;
    _redraw();
}

void _PortTasksContent::setMemberFilter(std::optional<qint64> value)
{
    m_memberFilter = value;
    _redraw();
}

void _PortTasksContent::setSearch(const QString &text)
{
    if (text == m_searchText)
        return;
    // Stored before the field is written: if setText reports the change back, the check above ends
    // it there. Text typed by the user is not written again, which leaves the cursor alone.
    m_searchText = text;
    if (m_search->text() != text)
        m_search->setText(text);
    _redraw();
}

void _PortTasksContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window returns;
    // the page is already built then.
    if (event->spontaneous())
        return;
    _redraw();
    if (m_keyHandled)
        return;
    // Set even when there is no key, so the task named in the options is opened at most once and
    // does not come back each time the tab is shown.
    m_keyHandled = true;
    const QString key = m_options.taskKey.value_or(QString()).trimmed().toUpper();
    if (key.isEmpty())
        return;
    QPointer<_PortTasksContent> self(this);
    // After the first frame, so the docked pane or the sheet opens over a laid-out page.
    QTimer::singleShot(0, this, [self, key] {
        if (!self)
            return;
        for (const TaskItem &task : self->_tasks)
            if (task.key.toUpper() == key) {
                self->_open(task);
                return;
            }
    });
}

bool _PortTasksContent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_main && event->type() == QEvent::Resize)
        _followWidth();
    return QWidget::eventFilter(watched, event);
}

void _PortTasksContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _followWidth();
}

// Rebuilds only when a limit is crossed. Going from 970 to 990 passes 980 and changes the toolbar;
// going from 910 to 950 changes nothing. m_contentWidth still holds the old width during the
// comparison, so it must be updated after it.
void _PortTasksContent::_followWidth()
{
    const int width = m_main->width();
    const bool docked = _docked();
    const bool wideNow = boardWide(this) && width >= tableFrom;
    const bool toolbarWide = boardWide(this) && width >= wideToolbarFrom;
    const bool changed = docked != m_lastDocked || wideNow != m_lastWide
                         || (toolbarWide != (boardWide(this) && m_contentWidth >= wideToolbarFrom));
    m_contentWidth = width;
    if (changed && isVisible())
        _redraw();
}

void _PortTasksContent::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Texts are read while building, so a redraw is enough to change the language. A hidden page
    // waits for showEvent.
    if (event->type() == QEvent::LanguageChange && isVisible())
        _redraw();
}

void _PortTasksContent::_buildToolbar()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const bool wide = boardWide(this) && m_contentWidth >= wideToolbarFrom;
    // Empties the row but keeps the search field, with its text and focus, and the switcher. The
    // rest is deleted later rather than at once, because the rebuild may have been started by one
    // of these widgets, such as the member filter.
    while (QLayoutItem *item = m_toolbarRow->takeAt(0)) {
        if (QWidget *w = item->widget(); w && w != m_search && w != m_switcher)
            w->deleteLater();
        delete item;
    }
    // The closed note sits below the row in the column, so the loop above does not reach it and it
    // is tracked separately.
    for (const QPointer<QWidget> &extra : m_toolbarExtras)
        if (extra)
            extra->deleteLater();
    m_toolbarExtras.clear();
    if (m_switcher) {
        m_toolbarRow->addWidget(m_switcher);
        m_toolbarRow->addSpacing(10);
    }
    m_search->setHint(l10n.search());
    // A fixed width sets both minimum and maximum, so the narrow layout has to release both before
    // the field can stretch.
    if (wide)
        m_search->setFixedWidth(240);
    else
        m_search->setMaximumWidth(QWIDGETSIZE_MAX), m_search->setMinimumWidth(0);
    m_toolbarRow->addWidget(m_search, wide ? 0 : 1);
    m_toolbarRow->addSpacing(8);
    QPointer<_PortTasksContent> self(this);
    m_filter = new _MemberFilter(m_data.port.team, m_memberFilter,
                                 [self](std::optional<qint64> value) {
                                     if (self)
                                         self->setMemberFilter(value);
                                 },
                                 this);
    m_toolbarRow->addWidget(m_filter);
    if (wide) {
        m_toolbarRow->addStretch(1);
        m_toolbarRow->addSpacing(12);
        int open = 0;
        int done = 0;
        // Counted over the whole board without the filter, so the summary stays the same while the
        // user searches. Backlog tasks are not included.
        for (const TaskItem &task : _board())
            (task.group == TaskGroup::done ? done : open) += 1;
        auto *summary = new DisplayText(l10n.taskBoardSummary(isolated(QString::number(done)),
                                                              isolated(QString::number(open))),
                                        AppTextStyles::small, &AppColors::textMuted);
        summary->setObjectName(QStringLiteral("taskSummary"));
        summary->setMaxLines(1);
        m_toolbarRow->addWidget(summary, 0, Qt::AlignVCenter);
        m_toolbarRow->addSpacing(12);
    }
    if (_manage()) {
        auto create = [self] {
            if (self)
                self->_start(self->_create());
        };
        m_toolbarRow->addWidget(newTaskButton(this, wide, create));
    }
    if (!_writable()) {
        // The frame has a layout of its own: the row goes in as its child.
        auto *noteBody = new QWidget;
        auto *noteRow = new QHBoxLayout(noteBody);
        noteRow->setContentsMargins(12, 10, 12, 10);
        noteRow->setSpacing(8);
        noteRow->addWidget(new AppIcon(AppIcons::lock, 14, 1.9, AppThemeContext::colors(this).textMuted), 0,
                           Qt::AlignTop);
        auto *text = new DisplayText(l10n.taskPortClosedNote(), AppTextStyles::small, &AppColors::textSecondary);
        noteRow->addWidget(text, 1);
        auto *note = new RoundedFrame(noteBody, 14, &AppColors::surfaceAlt, nullptr);
        note->setObjectName(QStringLiteral("closedNote"));
        m_toolbarColumn->addWidget(note);
        m_toolbarExtras.append(note);
    }
}

// Builds the rows of one group, either as a list that can be reordered or as a plain column. The
// reordered positions can go straight to _place because without a filter the shown list equals the
// full group.
QWidget *_PortTasksContent::_groupRows(TaskGroup group, const QList<TaskItem> &shown)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const bool table = boardWide(this) && m_contentWidth >= tableFrom;
    // Only a manager orders tasks, and only the whole unfiltered group.
    const bool reorderable = _writable() && _manage() && !_filtering() && shown.size() >= 2;
    QPointer<_PortTasksContent> self(this);
    auto rowFor = [this, self, table](const TaskItem &task, QWidget *handle) {
        TaskRow::Options options;
        options.onTap = [self, task] {
            if (self)
                self->_open(task);
        };
        options.showStatus = true;
        if (_canMove(task))
            options.onStatus = [self, task] {
                if (self)
                    self->_start(self->_pickGroup(task));
            };
        options.wide = table;
        options.selected = m_opened == task.id;
        options.handle = handle;
        return new TaskRow(task, options);
    };
    if (reorderable) {
        std::vector<ReorderList::Row> rows;
        for (const TaskItem &task : shown) {
            auto *handle = new ReorderHandle(l10n.taskDragToReorder(isolated(task.key)));
            handle->setObjectName(QStringLiteral("grip"));
            rows.push_back({rowFor(task, handle), handle});
        }
        return new ReorderList(
            std::move(rows),
            [self, group, shown](int from, int to) {
                if (self && from >= 0 && from < shown.size())
                    self->_start(self->_place(shown[from], group, to));
            },
            m_main);
    }
    auto *box = new QWidget(m_main);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const TaskItem &task : shown)
        column->addWidget(rowFor(task, nullptr));
    return box;
}

QWidget *_PortTasksContent::_tableBody()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const bool table = boardWide(this) && m_contentWidth >= tableFrom;
    auto *box = new QWidget(m_main);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    std::vector<BoardColumn> headers;
    if (table)
        for (const BoardColumn &header : taskBoardColumns(l10n, false))
            headers.push_back(header);
    // An empty board and a filter that hides everything get different messages, so the user can
    // tell whether clearing the filter would help. Collapsed groups still count as having tasks.
    if (_board().isEmpty()) {
        column->addWidget(new EmptyState(AppIcons::checkCircle, l10n.taskEmptyTodo(), {}, QMargins(16, 36, 16, 36), m_main));
        return box;
    }
    bool any = false;
    for (TaskGroup group : groups)
        any = any || !_shown(group).isEmpty();
    if (_filtering() && !any) {
        column->addWidget(new EmptyState(AppIcons::users, l10n.taskEmptyFiltered(), {}, QMargins(16, 36, 16, 36), m_main));
        return box;
    }
    QPointer<_PortTasksContent> self(this);
    for (TaskGroup group : groups) {
        const QList<TaskItem> shown = _shown(group);
        if (shown.isEmpty())
            continue;
        QWidget *sort = nullptr;
        if (_writable() && _manage() && shown.size() >= 2)
            sort = new SortByPriorityButton(
                [self, group] {
                    if (self)
                        self->_start(self->_sortByPriority(group));
                },
                window()->width() >= tableFrom);
        auto *boardGroup = new BoardGroup(
            TaskLabels::groupLabel(l10n, group), groupColor(group), int(shown.size()), m_collapsed.contains(group),
            [self, group] {
                if (!self)
                    return;
                // Remove reports whether the group was in the set, which makes this a toggle: a
                // collapsed group is opened, an open one is added.
                if (!self->m_collapsed.remove(group))
                    self->m_collapsed.insert(group);
                self->_redraw();
            },
            {_groupRows(group, shown)}, headers, l10n.commonTask(), groupIcon(group), sort, m_main);
        boardGroup->setObjectName(QStringLiteral("group:") + QLatin1String(memberName(group).data()));
        column->addWidget(boardGroup);
        column->addSpacing(14);
    }
    return box;
}

QWidget *_PortTasksContent::_backlogBody()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const QList<TaskItem> backlog = _backlog();
    if (backlog.isEmpty())
        return new EmptyState(AppIcons::list, l10n.taskBacklogEmpty(), {}, QMargins(16, 36, 16, 36), m_main);
    QPointer<_PortTasksContent> self(this);
    QList<QWidget *> rows;
    for (const TaskItem &task : backlog) {
        TaskRow::Options options;
        options.onTap = [self, task] {
            if (self)
                self->_open(task);
        };
        options.selected = m_opened == task.id;
        options.showAction = true;
        if (_writable() && m_data.port.canManage()) {
            auto *toBoard = new AppIconButton(AppIcons::arrowRight, l10n.taskMoveToBoard(), [self, task] {
                if (self)
                    self->_start(self->_toBoard(task));
            });
            toBoard->setBoxSize(44);
            toBoard->setIconSize(19);
            toBoard->setObjectName(QStringLiteral("toBoard"));
            options.trailing = toBoard;
        }
        rows.append(new TaskRow(task, options));
    }
    return new RowGroup(rows, m_main);
}

// Bundles tasks, rights and callbacks for the board. It is built anew for each redraw, as the
// choice of onDrop and onSort depends on the filter and the rights at that moment.
PortBoardInputs _PortTasksContent::_boardInputs()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    QPointer<_PortTasksContent> self(this);
    PortBoard::Inputs inputs;
    for (TaskGroup group : groups) {
        inputs.columns[std::size_t(group)] = _shown(group);
        inputs.emptyText[std::size_t(group)] = emptyText(l10n, group);
    }
    // This is what keeps cards still in a closed port: it goes through _writable, while manage and
    // reorder below look only at the manager right and the filter.
    inputs.canMove = [self](const TaskItem &task) { return self && self->_canMove(task); };
    inputs.reorder = m_data.port.canManage() && !_filtering();
    inputs.manage = m_data.port.canManage();
    inputs.onOpen = [self](const TaskItem &task) {
        if (self)
            self->_open(task);
    };
    inputs.onMove = [self](const TaskItem &task, TaskGroup group) {
        if (self)
            self->_start(self->_move(task, group));
    };
    // With a filter the drop index counts only the visible cards and would point to the wrong
    // place in the full group, so the drop changes the group and ignores the index.
    if (_filtering())
        inputs.onDrop = [self](const TaskItem &task, TaskGroup group, qsizetype) {
            if (self)
                self->_start(self->_move(task, group));
        };
    else
        inputs.onDrop = [self](const TaskItem &task, TaskGroup group, qsizetype index) {
            if (self)
                self->_start(self->_place(task, group, index));
        };
    if (_manage())
        inputs.onSort = [self](TaskGroup group) {
            if (self)
                self->_start(self->_sortByPriority(group));
        };
    return inputs;
}

// Brings the side pane in line with m_opened and the window width. Runs at the end of _redraw,
// after m_opened has been cleared for a task that no longer exists.
void _PortTasksContent::_updatePane()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const std::optional<TaskItem> opened = m_opened ? _task(*m_opened) : std::nullopt;
    if (opened && _docked()) {
        QPointer<_PortTasksContent> self(this);
        const qint64 id = opened->id;
        TaskDetail::Actions actions;
        actions.onChanged = [self](const TaskItem &task) {
            if (self)
                self->_put(task);
        };
        actions.onDeleted = [self, id] {
            if (self)
                self->_drop(id);
        };
        actions.onTimerStarted = [self, id] {
            if (self)
                self->_pauseOthers(id);
        };
        actions.onClose = [self] {
            if (self)
                self->_clearOpened();
        };
        dockTaskDetail(m_host, m_api, *opened, m_data.port, me(), actions);
    } else if (m_host->pane()) {
        m_host->setPane(nullptr, {});
    }
    // The overview is set whenever the pane is docked, even behind an open task, so it is up to
    // date when that task is closed. It gets a new info widget each time, as the old one goes with
    // the old overview.
    if (_docked()) {
        TaskOverview::Options options;
        options.team = true;
        options.tip = l10n.taskSelectHint();
        options.info = m_options.info ? m_options.info() : nullptr;
        m_host->setEmptyPane(new TaskOverview(_board(), options, m_host));
    } else if (m_host->emptyPane()) {
        m_host->setEmptyPane(nullptr);
    }
}

// Builds everything visible from the current state; the methods that change state end here.
// Toolbar and list pages are made new each time, while an existing board is only given new inputs.
void _PortTasksContent::_redraw()
{
    // Before the first show there is no width to lay out for, so nothing is built. Once a body
    // exists, changes are taken in even while hidden.
    if (!isVisible() && !m_body)
        return;
    // These three are stored first: the toolbar and rows read m_contentWidth, and _followWidth
    // later compares with the layout that was really built.
    m_contentWidth = m_main->width();
    m_lastDocked = _docked();
    m_lastWide = boardWide(this) && m_contentWidth >= tableFrom;
    if (m_opened && !_task(*m_opened))
        m_opened.reset();
    _buildToolbar();

    // Read before the page is replaced, because taking the widget out resets the range of the
    // scroll bar.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto *shownBoard = qobject_cast<PortBoard *>(m_body.data());
    if (shownBoard && m_options.view == PortTaskView::board) {
        // The same board takes the new tasks: its scroll positions and a running drag stay.
        shownBoard->setInputs(_boardInputs());
    } else if (m_options.view == PortTaskView::board) {
        m_scroll->hide();
        QWidget *board = new PortBoard(_boardInputs(), m_main);
        if (m_body) {
            m_mainLayout->removeWidget(m_body);
            // The scroll area owns its page; taking it out hands it back, so it can be deleted
            // later and the hidden scroll area is left empty.
            if (m_body == m_scroll->widget())
                m_scroll->takeWidget();
            m_body->deleteLater();
        }
        m_body = board;
        m_mainLayout->addWidget(board, 1);
    } else {
        // True when coming from the board, which lies in the layout directly. A list page is
        // inside m_scroll and is replaced further down.
        if (m_body && m_body != m_scroll->widget()) {
            m_mainLayout->removeWidget(m_body);
            m_body->deleteLater();
        }
        auto *page = new QWidget(m_main);
        page->setAutoFillBackground(false);
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(16, 0, 16, 32);
        column->setSpacing(0);
        const AppLocalizations &l10n = L10nContext::l10n(this);
        if (_manage()) {
            QPointer<_PortTasksContent> self(this);
            TaskQuickAdd::Inputs inputs{m_api, {m_data.port}, m_data.port.id,
                                        [self](const TaskItem &task) {
                                            if (self)
                                                self->_put(task);
                                        },
                                        {}, m_options.view == PortTaskView::backlog};
            auto *quick = new TaskQuickAdd(inputs, page);
            column->addWidget(quick);
            column->addSpacing(14);
        }
        column->addWidget(m_options.view == PortTaskView::backlog ? _backlogBody() : _tableBody());
        // Without a split window there is no side pane for the overview, so it follows the list; a
        // board without tasks has nothing to sum up.
        if (!windowSplit(this) && !_board().isEmpty()) {
            column->addSpacing(16);
            TaskOverview::Options options;
            options.team = true;
            options.info = m_options.info ? m_options.info() : nullptr;
            column->addWidget(new PaneCard(new TaskOverview(_board(), options, page), page));
        }
        column->addStretch(1);
        (void)l10n;
        // setWidget would delete the old page at once. A tap on one of its rows may have started
        // this redraw, so the page is taken out first and deleted once that handler has returned.
        QWidget *old = m_scroll->takeWidget();
        if (old)
            old->deleteLater();
        m_scroll->setWidget(page);
        m_body = page;
        m_scroll->show();
        m_scroll->verticalScrollBar()->setValue(scrolled);
    }
    _updatePane();
}

// --- PortTasksTab

PortTasksTab::PortTasksTab(QString uid, PortTasksTabOptions options, QWidget *parent)
    : QWidget(parent), m_uid(std::move(uid)), m_options(std::move(options))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

PortTasksTab::~PortTasksTab() = default;

// Made on first use and then kept; callers that wait on requests work on a copy, so they do not
// depend on the tab staying alive.
TasksApi &PortTasksTab::_api()
{
    if (!m_api)
        m_api.emplace(AppServicesScope::of(this).api());
    return *m_api;
}

// The port comes first because its id is needed to ask for the tasks. If the tab goes away in
// between, the load still finishes from local values and only the stored id is skipped.
QCoro::Task<_PortData> PortTasksTab::_load()
{
    QPointer<PortTasksTab> self(this);
    TasksApi api = _api();
    auto getting = api.port(m_uid);
    PortRef port = co_await std::move(getting);
    if (self)
        self->m_portId = port.id;
    auto listing = api.tasks({.port = port.id});
    QList<TaskItem> tasks = co_await std::move(listing);
    co_return _PortData{std::move(port), std::move(tasks)};
}

void PortTasksTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The view, and with it the first load, is made once, on the first real show; a tab that is
    // never opened loads nothing.
    if (m_view || event->spontaneous())
        return;
    QPointer<PortTasksTab> self(this);
    AppServices *services = &AppServicesScope::of(this);
    // Listens for changes of this port and triggers a reload. The id is asked for through a
    // function because it is unknown until _load has fetched the port.
    RefreshStream changes(QStringLiteral("portChanges"), [self, services](std::function<void()> onEvent) {
        return services->listenPortChangesOf(
            [self]() -> PortId { return self ? self->m_portId : PortId(); },
            [onEvent = std::move(onEvent)](PortId) { onEvent(); });
    });
    m_view = new AsyncView<_PortData>(
        [self]() -> QCoro::Task<_PortData> {
            if (!self)
                throw std::runtime_error("PortTasksTab: gone");
            return self->_load();
        },
        [self](QWidget *current, const _PortData &data, const AsyncViewBase::Reload &) -> QWidget * {
            // A reload updates the existing content instead of building another, which keeps its
            // filter, collapsed groups, scroll position and a running drag.
            if (auto *content = qobject_cast<_PortTasksContent *>(current)) {
                content->setData(data);
                return content;
            }
            if (!self)
                return nullptr;
            auto *content = new _PortTasksContent(self->_api(), data, self->m_options, self);
            // Both are meant for one content only: the switcher is a single widget that now
            // belongs there, and the task key would reopen its task if content were built again.
            self->m_options.switcher = nullptr;
            self->m_options.taskKey.reset();
            self->m_content = content;
            return content;
        },
        this, m_uid, changes);
    layout()->addWidget(m_view);
}

// Stored as well as passed on, so a view chosen before the data has arrived is used when the
// content is built.
void PortTasksTab::setView(PortTaskView view)
{
    m_options.view = view;
    if (m_content)
        m_content->setView(view);
}

void PortTasksTab::setClosed(bool closed)
{
    m_options.closed = closed;
    if (m_content)
        m_content->setClosed(closed);
}

// Call this before the content is built: the content takes a copy of the options then, and the
// function is not passed on afterwards.
void PortTasksTab::setInfo(std::function<QWidget *()> info)
{
    m_options.info = std::move(info);
}

} // namespace velmora
