/*
 * Shows one task in a side pane or a modal, with its timer, status choices and people, and sends
 * timer, move and edit requests. Construction only stores data; the polish event builds the frame
 * and loads the timer entries. _buildFrame makes the outer shell and _redraw replaces the content
 * in it, reading _task, m_entries and m_busy, so a change of state is followed by a redraw and not
 * by patching widgets. A LiveClock in the timer panel calls _tick to renew the figures. Requests
 * are coroutines that hold a QPointer to the panel and check it after waiting, because the panel
 * may be gone by then.
 */
#include "features/tasks/presentation/task_detail.h"

#include "app/app_services.h"
#include "core/debug_log.h"
#include "core/format/bidi.h"
#include "core/format/date_formatting.h"
#include "core/icons/app_icon.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/side_pane/side_pane.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/rounded_frame.h"
#include "core/widgets/views/section_label.h"
#include "core/widgets/views/status_badge.h"
#include "core/widgets/views/user_avatar.h"
#include "core/widgets/views/wrap_row.h"
#include "features/tasks/application/time_labels.h"
#include "features/tasks/presentation/live_clock.h"
#include "features/tasks/presentation/task_editor.h"
#include "features/tasks/presentation/task_groups.h"
#include "features/tasks/presentation/task_images.h"
#include "features/tasks/presentation/task_marks.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// Whole seconds between two instants can exceed the 32-bit range; the panel holds them to it.
constexpr qint64 maxElapsed = 2147483648LL;

// Installs the layout on the owner, so the owner must not have one yet. Margins are cleared
// because Qt would otherwise add the style's own.
QVBoxLayout *column(QWidget *owner, int spacing = 0)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Unlike column, this layout has no owner, so the caller must add it to another layout.
QHBoxLayout *line(int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

BadgeTone toneOf(TaskGroup group)
{
    switch (group) {
    // The to-do group leaves the switch and shares the neutral tone with a value that matches no
    // case.
    case TaskGroup::todo:
        break;
    case TaskGroup::progress:
        return BadgeTone::info;
    case TaskGroup::review:
        return BadgeTone::warning;
    case TaskGroup::done:
        return BadgeTone::success;
    }
    return BadgeTone::neutral;
}

// The accent dot of a person whose timer runs; its colour read when painted.
class RunningDot : public QWidget {
public:
    RunningDot() { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppThemeContext::colors(this).accent);
        p.drawEllipse(QRectF(rect()));
    }
};

// A line in the divider colour across its width.
class Rule : public QWidget {
public:
    Rule()
    {
        setFixedHeight(1);
        setObjectName(QStringLiteral("timerDivider"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppThemeContext::colors(this).divider);
    }
};

// Takes the old content out at once and deletes it once the event that led here is over (a
// chip or button may be in the middle of its own click).
void retire(QWidget *view)
{
    // Null is accepted, so callers can pass a pointer that was never filled or has been cleared.
    if (!view)
        return;
    view->hide();
    view->deleteLater();
}

} // namespace

// Adds up the entries per person, largest total first. Entry seconds are as they stood at loading,
// so running entries also get the time passed since. With A 100 stopped, B 300 stopped, A 50
// running and 60 elapsed, A has 210 and is marked running, and the result is B, then A.
QList<_PersonTime> _personTotals(const QList<TimerEntry> &entries, qint64 elapsed)
{
    QList<_PersonTime> totals;
    for (const TimerEntry &entry : entries) {
        auto found = std::find_if(totals.begin(), totals.end(),
                                  [&](const _PersonTime &t) { return t.user.id == entry.user.id; });
        if (found == totals.end()) {
            totals.append({entry.user, 0, false});
            // Appending may move the list's storage, so the iterator is taken afresh.
            found = totals.end() - 1;
        }
        found->seconds += entry.seconds + (entry.running ? elapsed : 0);
        // One running entry is enough to mark the person as running, whatever the order of the
        // entries.
        found->running = found->running || entry.running;
    }
    // A stable sort keeps people with equal totals in the order they first appear, so their lines
    // do not swap places between ticks.
    std::stable_sort(totals.begin(), totals.end(),
                     [](const _PersonTime &a, const _PersonTime &b) { return a.seconds > b.seconds; });
    return totals;
}

// --- _Note

_Note::_Note(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(new AppIcon(AppIcons::lock, 14, 1.8), 0, Qt::AlignTop);
    m_text = new DisplayText(text, AppTextStyles::small, &AppColors::textSecondary);
    row->addWidget(m_text, 1);
}

QString _Note::text() const
{
    return m_text->text();
}

void _Note::paintEvent(QPaintEvent *)
{
    const AppColors &c = AppThemeContext::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one pixel outline, which is centred on the path, within the
    // widget.
    const QPainterPath box = AppRadius::all(12).path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(box, c.surfaceAlt);
    p.setPen(QPen(c.divider, 1));
    p.drawPath(box);
}

// --- TaskDetail

TaskDetail::TaskDetail(TasksApi api, TaskItem task, std::optional<PortRef> port, qint64 me, Actions actions,
                       QWidget *parent)
    : QWidget(parent), m_api(api), _task(std::move(task)), m_port(std::move(port)), m_me(me),
      m_actions(std::move(actions)), m_loadedAt(QDateTime::currentDateTime())
{
    // Only the empty outer layout is made here. The content needs the catalogue and the services,
    // which are looked up from the widget's place in the tree.
    m_frameLayout = column(this);
}

TaskDetail::~TaskDetail() = default;

bool TaskDetail::_manage() const
{
    // Without a port nobody manages the task here, and _closed likewise reports it as open. The
    // permission checks below build on both answers.
    return m_port && m_port->canManage();
}

bool TaskDetail::_closed() const
{
    return m_port && m_port->isClosed();
}

bool TaskDetail::_assigned() const
{
    return _task.isAssignedTo(m_me);
}

bool TaskDetail::_canTrack() const
{
    // Managers may use the timer without being assigned to the task.
    return _manage() || _assigned();
}

bool TaskDetail::_canMove() const
{
    return !_closed() && _task.movableBy(m_me, _manage());
}

bool TaskDetail::timerToggleAllowed() const
{
    if (!_canTrack())
        return false;
    // A running timer may always be paused by someone who can track, even after the port closed or
    // the task moved to review. Starting is stricter: an open port, no backlog, and the to-do or
    // in-progress group.
    if (timerRuns())
        return true;
    return !_closed() && !_task.backlog && (_task.group == TaskGroup::todo || _task.group == TaskGroup::progress);
}

bool TaskDetail::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // Built once under the root view, where the catalogue and the services' clock are.
        if (!m_built) {
            m_built = true;
            // Replaces the system time taken in the constructor with the services' clock, which
            // the ticks are measured against.
            m_loadedAt = AppServicesScope::of(this).now();
            _buildFrame();
            _loadEntries();
        }
        break;
    case QEvent::LanguageChange:
        // Titles and button labels are read while building, so a new language needs the whole
        // frame again and not just the content. The loaded entries are kept.
        if (m_built)
            _buildFrame();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TaskDetail::setTask(TaskItem task)
{
    const bool another = task.id != _task.id;
    _task = std::move(task);
    // Before the first build, storing the task is enough, since the polish event draws whatever is
    // stored then.
    if (!m_built)
        return;
    if (another) {
        // Entries belong to the earlier task and would be shown under the new one until its own
        // arrive. An update of the same task keeps them and only redraws.
        m_entries.clear();
        m_entriesLoaded = false;
        _buildFrame();
        _loadEntries();
    } else {
        _redraw();
    }
}

QString TaskDetail::nameOf(const Person &person) const
{
    return person.id == m_me ? L10nContext::l10n(this).commonYou() : person.displayName();
}

void TaskDetail::_buildFrame()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    retire(m_frame);
    // The content view is a child of the frame just retired and goes with it. Clearing the pointer
    // leaves _redraw with no old content to take out.
    m_contentView = nullptr;
    m_editButton = nullptr;
    auto *body = new QWidget;
    m_bodyLayout = column(body);
    // Editing needs a port the user manages and that is still open; without a port there is no
    // edit button.
    const bool editable = _manage() && !_closed();
    if (isSidePane()) {
        m_frame = _panel(body);
    } else {
        QList<QWidget *> buttons;
        if (editable) {
            auto *edit = new AppButton(l10n.edit(), [this] { _edit(); }, AppButtonVariant::secondary);
            edit->setLeadingIcon(AppIcons::edit);
            m_editButton = edit;
            buttons << edit;
        }
        buttons << new AppButton(l10n.close(), [this] { _close(); }, AppButtonVariant::primary);
        AppModalOptions options;
        options.title = _task.key;
        if (m_port && !m_port->name.isEmpty())
            options.subtitle = m_port->name;
        options.body = body;
        options.actions = new ModalActions(buttons);
        options.scroll = true;
        m_frame = new AppModal(options);
    }
    m_frameLayout->addWidget(m_frame);
    _redraw();
}

QWidget *TaskDetail::_panel(QWidget *content)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    auto *title = new QWidget;
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new TypeMark(_task.type, 18), 0, Qt::AlignVCenter);
    // The key and the port's name each keep their own direction.
    QString heading = isolated(_task.key);
    if (m_port && !m_port->name.isEmpty())
        heading += QStringLiteral(" · ") + isolated(m_port->name);
    auto *text = new DisplayText(heading, AppTextStyles::body.withWeight(600), &AppColors::textStrong);
    text->setObjectName(QStringLiteral("paneHeading"));
    text->setMaxLines(1);
    // An ignored width lets the heading shrink below its text length, so a long port name is cut
    // to one line and does not widen the pane.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text, 1, Qt::AlignVCenter);
    std::vector<QWidget *> actions;
    if (_manage() && !_closed()) {
        m_editButton = new AppIconButton(AppIcons::edit, l10n.edit(), [this] { _edit(); });
        actions.push_back(m_editButton);
    }
    actions.push_back(new AppIconButton(AppIcons::x, l10n.close(), [this] { _close(); }));
    auto *padded = new QWidget;
    auto *inset = column(padded);
    inset->setContentsMargins(20, 4, 20, 24);
    inset->addWidget(content);
    return new SidePane(new PaneHeader(title, actions, false), padded);
}

void TaskDetail::_redraw()
{
    retire(m_contentView);
    // These widgets belong to the content just retired, and _content creates only some of them
    // again; a backlog task, for one, has no timer panel. Clearing them all first means a null
    // pointer reliably says "not shown now", which _tick and personLines test for.
    m_timerButton = nullptr;
    m_choices = nullptr;
    m_note = nullptr;
    m_caption = m_value = m_total = m_hint = m_noTime = nullptr;
    m_peopleBox = nullptr;
    m_clock = nullptr;
    m_contentView = _content();
    m_bodyLayout->addWidget(m_contentView);
    m_contentView->show();
}

QWidget *TaskDetail::_row(const QString &label, QWidget *value)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto *caption = new DisplayText(label, AppTextStyles::small, &AppColors::textMuted);
    // A fixed caption width makes the values of separate rows start at the same position.
    caption->setFixedWidth(110);
    row->addWidget(caption, 0, Qt::AlignTop);
    row->addWidget(value, 1);
    return box;
}

QWidget *TaskDetail::_people(const QList<Person> &people)
{
    auto *box = new QWidget;
    QVBoxLayout *lines = column(box, 8);
    for (const Person &person : people) {
        QHBoxLayout *row = line(8);
        const QString name = nameOf(person);
        // The avatar is given the person's real name even where the text beside it says "you".
        row->addWidget(new UserAvatar(person.displayName(), person.photo, 24));
        auto *text = new DisplayText(name, AppTextStyles::small.withWeight(500), &AppColors::textBody);
        text->setMaxLines(1);
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(text, 1, Qt::AlignVCenter);
        lines->addLayout(row);
    }
    return box;
}

// Builds the scrolling part from top to bottom out of the present state. Optional parts are left
// out entirely when they do not apply, so their member pointers stay null as _redraw set them.
QWidget *TaskDetail::_content()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    auto *content = new QWidget;
    QVBoxLayout *layout = column(content, 16);

    m_title = new DisplayText(_task.title, AppTextStyles::titleLarge, &AppColors::textStrong);
    layout->addWidget(m_title);

    auto *marks = new WrapRow(8, 8);
    marks->addWidget(new StatusBadge(TaskLabels::groupLabel(l10n, _task.group), toneOf(_task.group)));
    if (_task.backlog)
        marks->addWidget(new StatusBadge(l10n.commonBacklog(), BadgeTone::neutral, AppIcons::list));
    marks->addWidget(new TypeMark(_task.type, 18));
    marks->addWidget(new PriorityMark(_task.priority, 18, true));
    marks->addWidget(new LevelMark(_task.level, 18, true));
    layout->addWidget(marks);

    // A closed port takes precedence: its note is shown even to someone who could not track the
    // task anyway.
    if (_closed())
        m_note = new _Note(l10n.taskPortClosedNote());
    else if (!_canTrack() && !_manage())
        m_note = new _Note(l10n.taskReadOnlyNote());
    if (m_note)
        layout->addWidget(m_note);

    if (!_task.desc.isEmpty()) {
        auto *desc = new DisplayText(_task.desc, AppTextStyles::body, &AppColors::textBody);
        desc->setObjectName(QStringLiteral("taskDescription"));
        layout->addWidget(desc);
    }
    if (!_task.images.isEmpty())
        layout->addWidget(new TaskImages(_task.images, {}));
    // Backlog tasks get no timer panel, and _loadEntries accordingly sends no request for them.
    if (!_task.backlog)
        layout->addWidget(_timerPanel());

    if (_canMove()) {
        auto *status = new QWidget;
        QVBoxLayout *stack = column(status, 8);
        stack->addWidget(new SectionLabel(l10n.commonStatus()));
        QList<ChoiceOption<TaskGroup>> options{
            {TaskGroup::todo, l10n.commonToDo(), AppIcons::circle},
            {TaskGroup::progress, l10n.commonInProgress(), AppIcons::circleDot},
            {TaskGroup::review, l10n.commonInReview(), AppIcons::eye}};
        // Only a manager is offered "done"; other people who may move the task can choose up to
        // review.
        if (_manage())
            options.append({TaskGroup::done, l10n.commonDone(), AppIcons::checkCircle});
        m_choices = new ChipGroup(options, _task.group, std::function<void(const TaskGroup &)>(
                                                             [this](const TaskGroup &group) { _move(group); }));
        stack->addWidget(m_choices);
        layout->addWidget(status);
    }

    QWidget *assignees = nullptr;
    if (_task.assignees.isEmpty()) {
        auto *none = new DisplayText(l10n.taskUnassigned(), AppTextStyles::small, &AppColors::textMuted);
        none->setObjectName(QStringLiteral("unassigned"));
        assignees = none;
    } else {
        assignees = _people(_task.assignees);
    }
    layout->addWidget(_row(l10n.taskFieldAssignees(), assignees));
    if (_task.updatedAt) {
        const QString ago = DateFormatting(this).timeAgo(l10n, _task.updatedAt, AppServicesScope::of(this).now());
        auto *updated = new DisplayText(ago, AppTextStyles::small, &AppColors::textBody);
        updated->setObjectName(QStringLiteral("updatedAgo"));
        layout->addWidget(_row(l10n.taskUpdated(), updated));
    }
    return content;
}

QWidget *TaskDetail::_timerPanel()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    auto *inner = new QWidget;
    QVBoxLayout *stack = column(inner, 12);
    inner->setContentsMargins(16, 16, 16, 16);

    QHBoxLayout *top = line(12);
    auto *figures = new QWidget;
    QVBoxLayout *texts = column(figures, 2);
    m_caption = new DisplayText(timerRuns() ? l10n.taskYourTimer() : l10n.taskTimeSpent(), AppTextStyles::caption,
                                &AppColors::textMuted);
    // The value and total start empty; _tick writes both, and the total only while the user's own
    // timer runs.
    m_value = new DisplayText({}, AppTextStyles::display, timerRuns() ? &AppColors::accent : &AppColors::textStrong);
    m_value->setMaxLines(1);
    m_total = new DisplayText({}, AppTextStyles::caption, &AppColors::textSecondary);
    m_total->setVisible(timerRuns());
    texts->addWidget(m_caption);
    texts->addWidget(m_value);
    texts->addWidget(m_total);
    top->addWidget(figures, 1);
    // Showing the button and enabling it are separate decisions. In an open port, a task in review
    // still shows the button to someone who can track, but timerToggleAllowed gives it no action,
    // and the hint below says why.
    if (_canTrack() && (timerRuns() || !_closed())) {
        const bool running = timerRuns();
        // With no timer running, a task with less than one second spent offers "start" and any
        // other offers "resume".
        const QString label = running ? l10n.taskPause() : _task.spent < 1 ? l10n.commonStart() : l10n.taskResume();
        m_timerButton = new AppButton(label, {}, running ? AppButtonVariant::secondary : AppButtonVariant::primary);
        m_timerButton->setLeadingIcon(running ? AppIcons::pause : AppIcons::play);
        if (timerToggleAllowed())
            m_timerButton->setAction([this] { _toggleTimer(); });
        // _request redraws right after setting m_busy, so the new button comes up in its loading
        // state while the request is under way.
        m_timerButton->setLoading(m_busy);
        top->addWidget(m_timerButton, 0, Qt::AlignVCenter);
    }
    stack->addLayout(top);

    if (!timerRuns() && _canTrack()
        && (_task.group == TaskGroup::review || _task.group == TaskGroup::done)) {
        m_hint = new DisplayText(_task.group == TaskGroup::review ? l10n.taskTimerReviewHint() : l10n.taskTimerDoneHint(),
                                 AppTextStyles::small, &AppColors::textSecondary);
        stack->addWidget(m_hint);
    }
    m_peopleBox = new QWidget;
    column(m_peopleBox, 8);
    stack->addWidget(m_peopleBox);

    // A teammate's running entry also keeps the clock going, because the totals grow even when the
    // user's own timer is stopped.
    const bool anyRunning = timerRuns() || std::any_of(m_entries.begin(), m_entries.end(),
                                                       [](const TimerEntry &e) { return e.running; });
    // Created after the labels and the people box, since _tick returns at once without them. The
    // clock is in no layout: as a child of inner it lives as long as the panel, and its zero size
    // keeps it from covering anything.
    m_clock = new LiveClock([this](const QDateTime &now) { _tick(now); }, anyRunning, inner);
    m_clock->resize(0, 0);
    return new RoundedFrame(inner, 16, &AppColors::surfaceAlt, &AppColors::divider);
}

// Rewrites the figures for the given time. If the entries were loaded at 10:00:00 and the tick
// comes at 10:01:30, elapsed is 90, and a running entry loaded with 600 seconds counts as 690.
void TaskDetail::_tick(const QDateTime &now)
{
    if (!m_value || !m_peopleBox)
        return;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // The lower bound matters when the clock is set back after loading; without it the totals
    // would drop below what was loaded.
    const qint64 elapsed = std::clamp<qint64>(m_loadedAt.secsTo(now), 0, maxElapsed);
    const QList<_PersonTime> totals = _personTotals(m_entries, elapsed);
    qint64 total = 0;
    for (const _PersonTime &person : totals)
        total += person.seconds;
    // Until entries arrive, or when there are none, the task's own spent time stands in for their
    // sum.
    if (m_entries.isEmpty())
        total = _task.liveSpent(now);
    if (timerRuns()) {
        // The large figure is the current session alone, while the line below it carries the total
        // for everybody.
        m_value->setText(stopwatchLabel(_task.liveSession(now)));
        m_total->setText(l10n.taskTotalSpent(spentLabel(l10n, total)));
    } else {
        m_value->setText(spentLabel(l10n, total));
    }

    // The lines are made again on every tick: the order follows the seconds.
    QLayout *lines = m_peopleBox->layout();
    // takeAt hands over the layout item but leaves its widget with the parent. The item is
    // therefore deleted here, and the widget is hidden and deleted later.
    while (QLayoutItem *item = lines->takeAt(0)) {
        retire(item->widget());
        delete item;
    }
    m_noTime = nullptr;
    if (!totals.isEmpty()) {
        lines->addWidget(new Rule);
        for (const _PersonTime &person : totals) {
            auto *entry = new QWidget;
            entry->setObjectName(QStringLiteral("personTime"));
            auto *row = new QHBoxLayout(entry);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            row->addWidget(new UserAvatar(person.user.displayName(), person.user.photo, 24), 0, Qt::AlignVCenter);
            auto *name = new DisplayText(nameOf(person.user), AppTextStyles::small, &AppColors::textBody);
            name->setObjectName(QStringLiteral("personName"));
            name->setMaxLines(1);
            name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(name, 1, Qt::AlignVCenter);
            if (person.running)
                row->addWidget(new RunningDot, 0, Qt::AlignVCenter);
            auto *seconds = new DisplayText(spentLabel(l10n, person.seconds), AppTextStyles::small.withWeight(600),
                                            &AppColors::textStrong);
            seconds->setObjectName(QStringLiteral("personSpent"));
            row->addWidget(seconds, 0, Qt::AlignVCenter);
            lines->addWidget(entry);
        }
    } else if (m_entriesLoaded) {
        m_noTime = new DisplayText(l10n.taskNoTimeTracked(), AppTextStyles::small, &AppColors::textMuted);
        lines->addWidget(m_noTime);
    }
}

QList<QPair<QString, QString>> TaskDetail::personLines() const
{
    QList<QPair<QString, QString>> lines;
    if (!m_peopleBox)
        return lines;
    for (QWidget *entry : m_peopleBox->findChildren<QWidget *>(QStringLiteral("personTime"))) {
        // Lines replaced by _tick remain children of the box until the event loop deletes them.
        // They are already hidden, so this test leaves just the current ones.
        if (entry->isHidden())
            continue;
        lines.append({entry->findChild<DisplayText *>(QStringLiteral("personName"))->text(),
                      entry->findChild<DisplayText *>(QStringLiteral("personSpent"))->text()});
    }
    return lines;
}

// Runs one API call with the panel marked busy and returns the updated task, or nothing if the
// call failed or the panel is gone. The call is taken by value and the API object is copied, so
// both live in the coroutine and not in the panel while it waits.
QCoro::Task<std::optional<TaskItem>> TaskDetail::_request(std::function<QCoro::Task<TaskItem>(TasksApi &)> call)
{
    QPointer<TaskDetail> self(this);
    TasksApi api = m_api;
    m_busy = true;
    _redraw();
    std::optional<TaskItem> answered;
    try {
        co_await runAction(this, [&]() -> QCoro::Task<void> { answered = co_await call(api); });
    } catch (const std::exception &e) {
        logFailure("TaskDetail", e);
    }
    // Members may be touched only after this check, because the panel can be closed while the
    // request is under way.
    if (!self)
        co_return std::nullopt;
    m_busy = false;
    // Only a failure redraws here, to bring back the idle button and the old status. On success
    // the caller's _apply redraws with the new task.
    if (!answered)
        _redraw();
    co_return answered;
}

QCoro::Task<void> TaskDetail::_toggleTimer()
{
    if (m_busy)
        co_return;
    QPointer<TaskDetail> self(this);
    // The direction and the id are fixed before sending, so the lambda carries plain values and
    // needs nothing from the panel.
    const bool starting = !timerRuns();
    const qint64 id = _task.id;
    // A QCoro task begins running when it is called, so m_busy is already set when this returns
    // and a second click stops at the check above.
    auto sending = _request([starting, id](TasksApi &api) { return starting ? api.startTimer(id) : api.pauseTimer(id); });
    const std::optional<TaskItem> answered = co_await std::move(sending);
    if (!self || !answered)
        co_return;
    _apply(*answered);
    if (starting && m_actions.onTimerStarted)
        m_actions.onTimerStarted();
    if (self)
        _loadEntries();
}

QCoro::Task<void> TaskDetail::_move(TaskGroup group)
{
    // Choosing the current group sends nothing, and neither does a choice made while another
    // request is under way. After a failed move the chips are rebuilt from _task.group, which puts
    // the selection back.
    if (group == _task.group || m_busy)
        co_return;
    QPointer<TaskDetail> self(this);
    const qint64 id = _task.id;
    auto sending = _request([group, id](TasksApi &api) { return api.move(id, group); });
    const std::optional<TaskItem> answered = co_await std::move(sending);
    if (!self || !answered)
        co_return;
    _apply(*answered);
    // _apply ends in the onChanged callback, which may have closed the panel, so the pointer is
    // tested again before loading.
    if (self)
        _loadEntries();
}

QCoro::Task<void> TaskDetail::_edit()
{
    // The editor is given this port as its only one and locked to it, so without a port there is
    // nothing to open.
    if (!m_port)
        co_return;
    QPointer<TaskDetail> self(this);
    std::optional<TaskItem> saved;
    try {
        const QList<PortRef> ports{*m_port};
        TaskEditorOptions options;
        options.lockPort = true;
        // The editor may call this at any time while it is open, so the closure holds the guarded
        // pointer and does nothing once the panel is gone.
        options.onDeleted = [self] {
            if (self)
                self->_deleted();
        };
        options.task = _task;
        auto opening = showTaskEditor(this, m_api, m_me, ports, std::move(options));
        saved = co_await std::move(opening);
    } catch (const std::exception &e) {
        logFailure("TaskDetail", e);
    }
    // No saved task comes back when the editor failed or ended without saving, and the panel then
    // stays as it was.
    if (!self || !saved)
        co_return;
    _apply(*saved);
    if (self)
        _loadEntries();
}

void TaskDetail::_deleted()
{
    if (m_actions.onDeleted)
        m_actions.onDeleted();
    _close();
}

void TaskDetail::_close()
{
    // An owner that passed onClose decides how the panel goes away; without one the panel closes
    // the modal it sits in.
    if (m_actions.onClose)
        m_actions.onClose();
    else
        closeModal(this);
}

// Stores the answer and redraws before telling the owner, so the panel is up to date when
// onChanged runs. The callback comes last because it may lead to the panel being closed.
void TaskDetail::_apply(const TaskItem &task)
{
    _task = task;
    _redraw();
    if (m_actions.onChanged)
        m_actions.onChanged(_task);
}

QCoro::Task<void> TaskDetail::_loadEntries()
{
    // Each load takes a number, and only the newest may store its answer. If load 2 starts while
    // load 1 is waiting, the answer to 1 finds m_loads at 2 and is dropped. A backlog task also
    // takes a number, which discards a request still on its way.
    const int load = ++m_loads;
    if (_task.backlog) {
        m_entriesLoaded = true;
        _redraw();
        co_return;
    }
    QPointer<TaskDetail> self(this);
    TasksApi api = m_api;
    std::optional<QList<TimerEntry>> answer;
    try {
        answer = co_await api.taskTimers(_task.id);
    } catch (const std::exception &e) {
        logFailure("TaskDetail", e);
    }
    if (!self)
        co_return;
    ++m_answeredLoads;
    // A load started later has the last word.
    if (load != m_loads)
        co_return;
    // The entries and their load time change together, since _tick adds the time since m_loadedAt
    // to the running ones. After a failed load both keep their old values, so the totals go on
    // counting correctly from the earlier answer.
    if (answer) {
        m_entries = *answer;
        m_loadedAt = AppServicesScope::of(this).now();
    }
    m_entriesLoaded = true;
    _redraw();
}

} // namespace velmora
