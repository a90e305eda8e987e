/*
 * Shows the time tracked on one port's tasks: stat tiles, running timers, bars by member and by
 * task, and a paged log. The first show starts a load. _reload fetches the port if it is not yet
 * known, then the summary and the log, stores them together and calls _redraw. build chooses
 * between spinner, error and page, and the page's clock calls _tick, which makes new widgets only
 * when the content is dirty and otherwise just advances the labels and bars through the m_live
 * closures. m_sequence numbers the loads, so an answer overtaken by a newer load is dropped.
 */
#include "features/tasks/presentation/port_timers_tab.h"

#include "app/app_services.h"
#include "core/debug_log.h"
#include "core/format/bidi.h"
#include "core/format/date_formatting.h"
#include "core/network/error_text.h"
#include "core/run_detached.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/controls/pressable.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "core/widgets/views/user_avatar.h"
#include "features/auth/application/auth_controller.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "features/tasks/application/time_labels.h"
#include "features/tasks/data/task_dates.h"
#include "features/tasks/presentation/live_clock.h"
#include "features/tasks/presentation/pick_sheets.h"
#include "features/tasks/presentation/task_buttons.h"
#include "features/tasks/presentation/task_openers.h"
#include "features/tasks/presentation/timer_parts.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// Names this tab when a detached coroutine is started or a failure is logged.
constexpr char className[] = "PortTimersTab";

// Whole seconds from `from` to `to`, held within 0 .. the cap.
qint64 ageOf(const QDateTime &from, const QDateTime &to)
{
    // A missing time counts as no age, so the figures stay as they were fetched instead of
    // jumping.
    if (!from.isValid() || !to.isValid())
        return 0;
    // The lower bound matters when the clock is set back: a fetch at 12:00:05 seen at 12:00:00
    // gives -5, held at 0, so totals do not shrink below what the service reported.
    return std::clamp<qint64>(from.secsTo(to), 0, _PortTimersTabState::maxElapsed);
}

// The running dot of a bar.
class _Dot : public QWidget {
public:
    _Dot() { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is looked up at each paint, so the next repaint after a theme change uses the
        // new accent.
        painter.setBrush(AppThemeContext::colors(this).accent);
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

// --- _Stat

_Stat::_Stat(const QString &label, const QString &value, const QString &hint, bool highlighted, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *layout = timerColumn(this, 4, {16, 14, 16, 14});
    layout->addWidget(timerText(label, AppTextStyles::small, &AppColors::textMuted, 1));
    // Kept in a member because the tracked tile gets new text through value() on each tick,
    // without the tile being made again.
    m_value = timerText(value, AppTextStyles::display, highlighted ? &AppColors::accent : &AppColors::textStrong, 1);
    layout->addWidget(m_value);
    layout->addWidget(timerText(hint, AppTextStyles::caption, &AppColors::textSubtle, 2));
}

void _Stat::paintEvent(QPaintEvent *)
{
    paintTimerCard(this, 16);
}

// --- _Card

_Card::_Card(const QString &title, const QString &subtitle, QWidget *body, QWidget *parent)
    : QWidget(parent), m_body(body)
{
    QVBoxLayout *layout = timerColumn(this, 2, {18, 16, 18, 16});
    layout->addWidget(timerText(title, AppTextStyles::heading, &AppColors::textStrong, 0));
    layout->addWidget(timerText(subtitle, AppTextStyles::caption, &AppColors::textSubtle, 0));
    layout->addSpacing(10);
    layout->addWidget(body);
}

void _Card::paintEvent(QPaintEvent *)
{
    paintTimerCard(this, 18);
}

// --- _Empty

_Empty::_Empty(const QString &value, QWidget *parent) : QWidget(parent)
{
    timerColumn(this, 0, {0, 8, 0, 8})->addWidget(timerText(value, AppTextStyles::small, &AppColors::textMuted, 0));
}

// --- _Bar

_Bar::_Bar(const QString &label, double share, const QString &value, QWidget *avatar, bool running, bool done,
           bool highlighted, QWidget *parent)
    : QWidget(parent), m_share(std::clamp(share, 0.0, 1.0)), m_highlighted(highlighted)
{
    QVBoxLayout *layout = timerColumn(this, 6, {0, 6, 0, 6});
    auto *top = new QWidget;
    QHBoxLayout *row = timerLine(top);
    // The avatar is optional: member bars pass one, task bars pass null and start with the label.
    if (avatar) {
        row->addWidget(avatar, 0, Qt::AlignVCenter);
        row->addSpacing(8);
    }
    m_label = timerText(label, AppTextStyles::body, highlighted ? &AppColors::accent : &AppColors::text, 1);
    // Task bars pass done for tasks in the done group; member bars leave it at its default.
    m_label->setStrikeOut(done);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    if (running) {
        row->addWidget(new _Dot, 0, Qt::AlignVCenter);
        row->addSpacing(8);
    }
    m_value = timerText(value, AppTextStyles::body.withWeight(600), &AppColors::textStrong, 1);
    row->addWidget(m_value, 0, Qt::AlignVCenter);
    layout->addWidget(top);
    m_track = new QWidget;
    m_track->setFixedHeight(6);
    // The track is a plain QWidget, so its painting is done here in eventFilter instead of in a
    // subclass of its own.
    m_track->installEventFilter(this);
    layout->addWidget(m_track);
}

void _Bar::setShare(double share)
{
    // Clamped before the comparison, so two different values beyond the range, such as 1.2 and
    // 1.5, both count as 1 and cause no second repaint.
    share = std::clamp(share, 0.0, 1.0);
    // Called for each bar on every tick; a bar whose share has not moved, such as one with no
    // running timer while the maximum holds, is not painted again.
    if (share == m_share)
        return;
    m_share = share;
    m_track->update();
}

QString _Bar::value() const
{
    return m_value->text();
}

void _Bar::setValue(const QString &value)
{
    m_value->setText(value);
}

// Recolours only the label, so hovering over a task row needs no new content and the ticking value
// is left alone.
void _Bar::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    m_label->setColorRole(highlighted ? &AppColors::accent : &AppColors::text);
}

QRectF _Bar::fill() const
{
    // QRectF is used because its right() is left plus width, while QRect's is one less, which
    // would leave a gap at the end of a right-to-left bar.
    const QRectF track(m_track->rect());
    const double width = track.width() * m_share;
    // The fill grows from the side where reading starts. With a track 200 wide and a share of 0.25
    // the fill is 50 wide and begins at 0 left to right, at 150 right to left.
    const double x = layoutDirection() == Qt::RightToLeft ? track.right() - width : track.left();
    return {x, track.top(), width, track.height()};
}

bool _Bar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_track && event->type() == QEvent::Paint) {
        QPainter painter(m_track);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const AppColors &colors = AppThemeContext::colors(this);
        painter.setBrush(colors.surfaceMuted);
        painter.drawRoundedRect(QRectF(m_track->rect()), 3, 3);
        painter.setBrush(colors.accent);
        painter.drawRoundedRect(fill(), 3, 3);
        // Returning true ends the event here, so the track's own paint handler does not run after
        // this drawing.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- _PortTimersTabState

_PortTimersTabState::_PortTimersTabState(QString uid, bool closed, QWidget *parent)
    : QWidget(parent), m_uid(std::move(uid)), m_closed(closed), m_fetchedAt(QDateTime::currentDateTime()),
      m_layout(timerColumn(this))
{
}

_PortTimersTabState::~_PortTimersTabState() = default;

TasksApi _PortTimersTabState::_api()
{
    // Made on first use, because the services are looked up from this widget. Callers receive a
    // copy, which a coroutine can keep in its own frame while it waits, even if the widget goes
    // away.
    if (!m_api)
        m_api.emplace(AppServicesScope::of(this).api());
    return *m_api;
}

void _PortTimersTabState::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs once, on the first show made by the program. Spontaneous shows come from the window
    // system, for example when a minimised window is restored, and must not start a second chain
    // of refreshes.
    if (m_started || event->spontaneous())
        return;
    // Set before build, which returns at once while this is false.
    m_started = true;
    // Replaces the system time taken in the constructor with the application's clock, the one that
    // later ages are measured against.
    m_fetchedAt = AppServicesScope::of(this).now();
    _armRefresh();
    build();
    runDetached(className, _reload());
}

void _PortTimersTabState::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    const auto type = event->type();
    // Labels, dates and row order are fixed when the content is made, so a new language or
    // direction needs new widgets, not just a tick.
    if (m_started && (type == QEvent::LanguageChange || type == QEvent::LayoutDirectionChange))
        _redraw();
}

void _PortTimersTabState::_armRefresh()
{
    // The timer's callback can run after the widget is gone, so it holds a guarded pointer and not
    // this.
    QPointer<_PortTimersTabState> self(this);
    m_refresh = AppServicesScope::of(this).startTimer()(refreshEvery, [self] {
        if (!self)
            return;
        try {
            // Each firing arms the next one first, so the chain goes on even if starting the
            // reload throws.
            self->_armRefresh();
            // Quiet: a background refresh shows no loading state, and if it fails the last figures
            // stay without an error.
            runDetached(className, self->_reload(true));
        } catch (const std::exception &error) {
            // Caught here so that a standard exception does not leave the timer's callback; it is
            // only logged.
            logFailure(className, error);
        }
    });
}

void _PortTimersTabState::setUid(const QString &uid)
{
    if (uid == m_uid)
        return;
    m_uid = uid;
    // The cached port belongs to the old uid. Without the reset _reload would skip the lookup and
    // go on asking for the old port's timers.
    m_port.reset();
    // Before the first show there is nothing to refresh; showEvent will load with the uid stored
    // here.
    if (m_started)
        runDetached(className, _reload());
}

void _PortTimersTabState::setClosed(bool closed)
{
    if (closed == m_closed)
        return;
    m_closed = closed;
    // No reload is needed: the flag changes only the note under an empty log and the port handed
    // to the task detail.
    _redraw();
}

void _PortTimersTabState::setPeriod(const QString &period)
{
    m_period = period;
    // Moves the chip selection and the hints at once; the figures stay those of the former period
    // until the reload answers.
    _redraw();
    runDetached(className, _reload());
}

bool _PortTimersTabState::_manage() const
{
    // False while no port is loaded, so the member picker and the member card are left out until
    // the role is known.
    return m_port && (m_port->role == u"owner" || m_port->isAdmin);
}

std::optional<QDateTime> _PortTimersTabState::_since() const
{
    // No start means no lower limit on time. Other periods are worked out from the current time at
    // each call, so a reload after midnight gets the new day's start.
    if (m_period == u"all")
        return std::nullopt;
    return periodStart(m_period, AppServicesScope::of(this).now());
}

qint64 _PortTimersTabState::_me() const
{
    const auto &account = AppServicesScope::of(this).auth().account();
    // 0 stands for nobody signed in; the pause button checks for it separately.
    return account ? account->id() : 0;
}

double _PortTimersTabState::_share(qint64 seconds, qint64 max)
{
    // Both sides are bounded first, so a maximum of 0 cannot divide by zero and a negative time
    // counts as 0.
    const double quotient = double(std::max<qint64>(seconds, 0)) / double(std::max<qint64>(max, 1));
    // The floor keeps a sliver of the bar visible: 900 of 3600 seconds gives 0.25, but 30 of 3600
    // is about 0.008 and is drawn as 0.02. Zero seconds also gets 0.02.
    return std::clamp(quotient, 0.02, 1.0);
}

QString _PortTimersTabState::_periodHint(const AppLocalizations &l10n, const QString &period)
{
    if (period == u"today")
        return l10n.taskPeriodTodayHint();
    if (period == u"week")
        return l10n.taskPeriodWeekHint();
    if (period == u"month")
        return l10n.taskPeriodMonthHint();
    // Also the answer for any period value not matched above.
    return l10n.taskPeriodAllHint();
}

QString _PortTimersTabState::_endLabel(const TimerEntry &entry) const
{
    if (!entry.endedAt)
        return L10nContext::l10n(this).taskTimersNow();
    const DateFormatting format(this);
    const QDateTime end = entry.endedAt->toLocalTime();
    // Compared in local time, so the date is left out only when the user sees both ends on the
    // same day. A timer from 23:50 to 00:10 gets the full date and time for its end.
    if (end.date() == entry.startedAt.toLocalTime().date())
        return format.formatTime(end);
    return format.formatDateTime(end);
}

// Loads the summary and the first log page for the current port, period and member. A quiet load
// shows neither a loading state nor an error. Stored state changes only once both answers are in
// and this is still the newest load, so the page cannot mix the summary of one load with the log
// of another.
QCoro::Task<void> _PortTimersTabState::_reload(bool quiet)
{
    QPointer<_PortTimersTabState> self(this);
    // Taking a number makes older loads stale: if load 4 is waiting when load 5 starts, 4 finds 5
    // in m_sequence when it resumes and returns without touching anything.
    const qint64 sequence = ++m_sequence;
    if (!quiet) {
        m_loading = true;
        build();
    }
    TasksApi api = _api();
    try {
        // A port fetched earlier is used again, so refreshes, period changes and member changes go
        // straight to the timer requests.
        std::optional<PortRef> port = m_port;
        if (!port) {
            auto fetching = api.port(m_uid);
            port = co_await std::move(fetching);
            // The widget may have gone during the wait; self is tested first because m_sequence
            // can be read only while it exists.
            if (!self || sequence != self->m_sequence)
                co_return;
        }
        // Worked out from the local port, since m_port is not set until the load succeeds and
        // _manage() would answer false on the first load.
        const bool manage = port->role == u"owner" || port->isAdmin;
        // The member filter is sent only for an owner or admin; for others a chosen member is
        // ignored.
        const std::optional<qint64> user = manage ? m_user : std::nullopt;
        const std::optional<QDateTime> since = _since();
        // Both requests run at once; each is awaited to its end.
        auto asking = api.timerSummary(port->id, since, user);
        auto askingLog = api.timerEntries(port->id, since, user, 1);
        std::exception_ptr failure;
        TimerSummary summary;
        TimerLog log;
        try {
            summary = co_await std::move(asking);
        } catch (...) {
            // Held instead of thrown at once, so that the log request, already under way, is still
            // awaited.
            failure = std::current_exception();
        }
        try {
            log = co_await std::move(askingLog);
        } catch (...) {
            // The first failure is the one reported; a second one adds nothing.
            if (!failure)
                failure = std::current_exception();
        }
        // Checked before the failure is raised, so an error from an overtaken load is dropped just
        // like its data.
        if (!self || sequence != self->m_sequence)
            co_return;
        // Goes to the catch below, which handles failures of the port lookup in the same way.
        if (failure)
            std::rethrow_exception(failure);
        const QDateTime now = AppServicesScope::of(this).now();
        // Both ages start from the same moment, taken after the answers arrived, so the summary
        // and the log tick in step.
        summary.fetchedAt = now;
        m_port = std::move(port);
        m_summary = std::move(summary);
        m_entries = std::move(log.entries);
        m_fetchedAt = now;
        // Kept for _loadMore, whose later pages must use the same start as this first one.
        m_logSince = since;
        m_hasMore = log.hasMore;
        // The log starts again from its first page, so pages added by _loadMore are dropped on
        // each reload, quiet ones included.
        m_page = 1;
        m_error = nullptr;
        m_loading = false;
        _redraw();
    } catch (...) {
        if (!self || sequence != self->m_sequence)
            co_return;
        // After a quiet failure any earlier error is left as it was and the loaded figures stay on
        // screen.
        if (!quiet)
            m_error = std::current_exception();
        m_loading = false;
        // build and not _redraw: the data did not change, so existing content need not be made
        // again.
        build();
    }
}

QCoro::Task<void> _PortTimersTabState::_loadMore()
{
    // Needs a loaded port, and lets one page load at a time, so a second press cannot ask for the
    // same page twice.
    if (!m_port || m_loadingMore)
        co_return;
    QPointer<_PortTimersTabState> self(this);
    m_loadingMore = true;
    _redraw();
    // The page extends the load that showed the log: a newer load drops it, and it asks with the
    // same start, so a midnight passing in between cannot shift the pages.
    const qint64 sequence = m_sequence;
    const std::optional<qint64> user = _manage() ? m_user : std::nullopt;
    const std::optional<QDateTime> since = m_logSince;
    // m_page moves on only after success, so pressing again after a failure asks for the same
    // page.
    const int next = m_page + 1;
    auto asking = _api().timerEntries(m_port->id, since, user, next);
    try {
        TimerLog log = co_await std::move(asking);
        if (!self)
            co_return;
        if (sequence == m_sequence) {
            // Pages are counted from the start of a log that can grow between requests, so a later
            // page may repeat entries already shown. With ids 9, 8, 7 on screen and 7, 6, 5
            // arriving, only 6 and 5 are added.
            QSet<qint64> known;
            for (const TimerEntry &entry : m_entries)
                known.insert(entry.id);
            for (TimerEntry &entry : log.entries) {
                if (!known.contains(entry.id)) {
                    known.insert(entry.id);
                    m_entries.append(std::move(entry));
                }
            }
            m_page = next;
            // Taken from the page just received, even if all its entries were repeats, so the
            // button goes away when the service reports no more.
            m_hasMore = log.hasMore;
        }
    } catch (const std::exception &error) {
        // No toast once a newer load has replaced the log this page was meant for.
        if (self && sequence == self->m_sequence)
            showToast(this, errorText(L10nContext::l10n(this), error), ToastTone::error);
    } catch (...) {
        if (self && sequence == self->m_sequence)
            showToast(this, errorText(L10nContext::l10n(this), std::current_exception()), ToastTone::error);
    }
    if (!self)
        co_return;
    // Cleared even when the page was dropped as stale; otherwise the guard at the top would refuse
    // each later request.
    m_loadingMore = false;
    _redraw();
}

QCoro::Task<void> _PortTimersTabState::_pause(TimerEntry entry)
{
    // One pause at a time: presses on any pause button are ignored until the running one ends.
    if (m_pausing)
        co_return;
    QPointer<_PortTimersTabState> self(this);
    m_pausing = entry.taskId;
    // Makes the content again so that the button of this task shows its loading state.
    _redraw();
    TasksApi api = _api();
    const qint64 taskId = entry.taskId;
    auto running = runAction(this, [api, taskId]() mutable -> QCoro::Task<void> {
        auto pausing = api.pauseTimer(taskId);
        co_await std::move(pausing);
    });
    // False when the action did not succeed; the button then returns to normal and nothing is
    // fetched.
    const bool done = co_await std::move(running);
    if (!self)
        co_return;
    m_pausing.reset();
    _redraw();
    // The pause itself changes no local figures; the quiet reload brings the stopped timer and the
    // new totals.
    if (done)
        co_await _reload(true);
}

QCoro::Task<void> _PortTimersTabState::_pickMember()
{
    if (!m_port)
        co_return;
    QPointer<_PortTimersTabState> self(this);
    // Id 0 stands for everyone in the picker, since an option needs a value; it is turned back
    // into no filter below.
    QList<PickOption<qint64>> options{{0, L10nContext::l10n(this).taskTimersEveryone()}};
    for (const TeamMember &member : m_port->team) {
        const Person person = member.user;
        options.append({person.id, person.displayName(),
                        member.title.isEmpty() ? std::nullopt : std::optional<QString>(member.title),
                        [person] { return new UserAvatar(person.displayName(), person.photo, 28); }});
    }
    auto picking = pickOne<qint64>(this, std::move(options), L10nContext::l10n(this).taskTimersMember(),
                                   m_user.value_or(0));
    const std::optional<qint64> picked = co_await std::move(picking);
    // No value means that nothing was chosen, which keeps the present filter. That differs from 0,
    // which clears it.
    if (!self || !picked)
        co_return;
    m_user = *picked == 0 ? std::nullopt : std::optional<qint64>(*picked);
    // Shows the chosen name in the picker at once, while the figures wait for the reload.
    _redraw();
    co_await _reload();
}

QCoro::Task<void> _PortTimersTabState::_openTask(qint64 taskId)
{
    if (!m_port)
        co_return;
    QPointer<_PortTimersTabState> self(this);
    TasksApi api = _api();
    // runAction reports only success, so the fetched task comes back through this shared slot,
    // which the action's copy keeps alive as well.
    auto task = std::make_shared<std::optional<TaskItem>>();
    auto fetching = runAction(this, [api, taskId, task]() mutable -> QCoro::Task<void> {
        auto asking = api.task(taskId);
        *task = co_await std::move(asking);
    });
    const bool fetched = co_await std::move(fetching);
    // The port is tested again because setUid may have cleared it during the fetch.
    if (!self || !fetched || !*task || !m_port)
        co_return;
    const PortRef port = m_closed ? m_port->asClosed() : *m_port;
    // Given to the detail for both of its callbacks, so that what is done there reaches the totals
    // and the log without a loading state.
    auto quietly = [self] {
        if (self)
            runDetached(className, self->_reload(true));
    };
    auto opening = showTaskDetail(this, api, _me(), [quietly](TaskItem) { quietly(); }, quietly, port, **task);
    co_await std::move(opening);
}

// Decides whether the clock runs. The log is checked too, because it can hold a running entry when
// the summary lists none.
bool _PortTimersTabState::_anyRunning() const
{
    if (m_summary && !m_summary->running.isEmpty())
        return true;
    return std::any_of(m_entries.begin(), m_entries.end(), [](const TimerEntry &e) { return e.running; });
}

void _PortTimersTabState::_redraw()
{
    // Tells the next _tick to replace the content; build alone would only advance the figures
    // already there.
    m_dirty = true;
    build();
}

void _PortTimersTabState::build()
{
    // Setters may call this before the first show, when there is nothing to draw yet.
    if (!m_started)
        return;
    if (!m_spinner) {
        m_spinner = new LoadingSpinner(24, 2.4);
        m_layout->addWidget(m_spinner, 1, Qt::AlignCenter);
    }
    // Only the first load shows the spinner; once a summary exists, later loads leave the old
    // figures on screen.
    const bool spinning = m_loading && !m_summary;
    const bool failed = !m_summary && !m_loading;
    m_spinner->setVisible(spinning);
    if (failed) {
        if (!m_errorView) {
            QPointer<_PortTimersTabState> self(this);
            m_errorView = new ErrorState(m_error, [self] {
                if (self)
                    runDetached(className, self->_reload());
            });
            // The error view is added only when needed and removed once a load starts or succeeds;
            // a repeated failure just gives it the new error.
            m_layout->addWidget(m_errorView, 1);
        } else {
            m_errorView->setError(m_error);
        }
    } else if (m_errorView) {
        // Later: the retry that got here runs inside the view.
        m_errorView->hide();
        m_errorView->deleteLater();
        // Cleared now although the widget lives until the event loop runs, so a failure in between
        // makes a new view instead of using the dying one.
        m_errorView = nullptr;
    }
    if (!m_summary)
        return;
    if (!m_page_) {
        QPointer<_PortTimersTabState> self(this);
        // Parented at once, so the clock finds the services when it is first polished.
        m_clock = new LiveClock([self](const QDateTime &now) {
            if (self)
                self->_tick(now);
        }, false, this);
        timerColumn(m_clock);
        // The page and its clock are made once and kept. Rebuilds replace only the content inside
        // the clock, so the scroll view itself survives a refresh.
        m_page_ = new PortScroll({m_clock}, [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->_reload();
        }, maxWidth, this);
        m_layout->addWidget(m_page_, 1);
    }
    m_page_->setVisible(true);
    // The clock need not run while no timer does; new data still appears through the rebuild that
    // follows.
    m_clock->setRunning(_anyRunning());
    m_clock->rebuild();
}

// Called by the clock with the current time. It makes new content if needed and then brings the
// live figures up to date, so new widgets get correct values in the same call.
void _PortTimersTabState::_tick(const QDateTime &now)
{
    if (!m_summary)
        return;
    if (m_dirty || !m_content) {
        m_dirty = false;
        // Later: a button of the old content may be calling us.
        if (m_content) {
            m_content->hide();
            m_content->deleteLater();
        }
        // The closures hold plain pointers to widgets of the old content, so they must go before
        // it is deleted and before _content adds the new ones.
        m_live.clear();
        m_content = _content(*m_summary, now);
        m_clock->layout()->addWidget(m_content);
    }
    // Age since the fetch, added to the fetched figures on each tick instead of counting up, so a
    // late or skipped tick causes no drift.
    const qint64 elapsed = ageOf(m_summary->fetchedAt, now);
    const qint64 logElapsed = ageOf(m_fetchedAt, now);
    // Runs in the order added. _content puts the maxima first, because the bars after it read
    // them.
    for (const auto &update : m_live)
        update(elapsed, logElapsed);
}

// Makes the whole page body from the stored data and fills m_live with a closure for each figure
// that moves. Values written here are those of the fetch; _tick applies the age right after.
QWidget *_PortTimersTabState::_content(const TimerSummary &summary, const QDateTime &now)
{
    Q_UNUSED(now);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const DateFormatting format(this);
    const bool manage = _manage();
    const qint64 me = _me();
    const QString hint = _periodHint(l10n, m_period);
    QPointer<_PortTimersTabState> self(this);

    // Running timers per task: each adds the age once.
    QHash<qint64, qint64> runningPerTask;
    // Two members on one task give 2, so 10 more seconds add 20 to that task's bar.
    for (const TimerEntry &entry : summary.running)
        ++runningPerTask[entry.taskId];
    const qint64 runningCount = summary.running.size();

    auto *content = new QWidget;
    QVBoxLayout *layout = timerColumn(content, 14);

    // 1. Period chips.
    const QList<ChoiceOption<QString>> periods{
        {QStringLiteral("today"), l10n.dateToday()},
        {QStringLiteral("week"), l10n.taskPeriodWeek()},
        {QStringLiteral("month"), l10n.taskPeriodMonth()},
        {QStringLiteral("all"), l10n.taskPeriodAll()},
    };
    auto *chips = new ChipGroup(periods, m_period, [self](const QString &period) {
        if (self)
            self->setPeriod(period);
    }, true);
    chips->setObjectName(QStringLiteral("periods"));
    layout->addWidget(chips);

    // 2. Member picker or the note.
    if (manage) {
        // A member no longer in the team is not found, and the picker then reads as everyone.
        const std::optional<TeamMember> member = m_user ? m_port->member(*m_user) : std::nullopt;
        auto *picker = new PickerButton(member ? member->user.displayName() : l10n.taskTimersEveryone(), [self] {
            if (self)
                runDetached(className, self->_pickMember());
        }, {.icon = AppIcons::user});
        picker->setObjectName(QStringLiteral("memberPicker"));
        picker->setMaximumWidth(320);
        layout->addWidget(picker, 0, Qt::AlignLeading);
    } else {
        auto *note = timerText(l10n.taskTimersOnlyYours(), AppTextStyles::small, &AppColors::textMuted, 0);
        note->setObjectName(QStringLiteral("onlyYours"));
        layout->addWidget(note);
    }

    // Member and task lines with their maxima, live.
    struct Lines {
        qint64 memberMax = 1, taskMax = 1;
    };
    auto lines = std::make_shared<Lines>();
    // The longest time sets the scale of its card and can change hands. With 3600 at rest and 1800
    // running, after 3600 seconds the runner has 5400 and a full bar, while the other falls to two
    // thirds. Starting at 1 keeps the divisor above zero for an empty list.
    auto maxima = [summary, runningPerTask, lines](qint64 elapsed) {
        lines->memberMax = 1;
        for (const UserTotal &total : summary.users)
            lines->memberMax = std::max(lines->memberMax, total.seconds + (total.running ? elapsed : 0));
        lines->taskMax = 1;
        for (const TaskTotal &total : summary.tasks)
            lines->taskMax = std::max(lines->taskMax, total.seconds + elapsed * runningPerTask.value(total.id));
    };
    // Must stay the first closure added; a bar updated before it would use the maxima of the
    // previous tick.
    m_live.push_back([maxima](qint64 elapsed, qint64) { maxima(elapsed); });

    // 3, 4. Stat tiles.
    auto *tracked = new _Stat(l10n.taskTimersTracked(), spentLabel(l10n, summary.total), hint, false);
    tracked->setObjectName(QStringLiteral("tracked"));
    m_live.push_back([tracked, total = summary.total, runningCount, &l10n](qint64 elapsed, qint64) {
        // Each running timer adds the full age: a total of 1000 seconds with 3 running shows 1180
        // after a minute.
        tracked->value()->setText(spentLabel(l10n, total + elapsed * runningCount));
    });
    auto *running = new _Stat(l10n.taskTimersRunning(), QString::number(runningCount),
                              runningCount > 0 ? l10n.taskTimersRunningHint(int(runningCount)) : l10n.taskTimersNobody(),
                              runningCount > 0);
    running->setObjectName(QStringLiteral("runningCount"));
    auto *tasks = new _Stat(l10n.navTasks(), QString::number(summary.tasks.size()),
                            l10n.taskTimersTasksHint(int(summary.tasks.size())), false);
    // Owners and admins see how many people tracked time. Others see the entry count of the first
    // user total, or 0 when there is none.
    _Stat *people = manage ? new _Stat(l10n.taskTimersPeople(), QString::number(summary.users.size()),
                                       l10n.taskTimersPeopleHint(), false)
                           : new _Stat(l10n.taskTimersEntries(),
                                       QString::number(summary.users.isEmpty() ? 0 : summary.users.first().entries),
                                       l10n.taskTimersEntriesHint(), false);
    layout->addWidget(new StatGrid({tracked, running, tasks, people}));

    // 5. Running now.
    auto *runningBody = new QWidget;
    QVBoxLayout *runningLayout = timerColumn(runningBody, 4);
    if (summary.running.isEmpty())
        runningLayout->addWidget(new _Empty(l10n.taskTimersNoneRunning()));
    for (const TimerEntry &entry : summary.running) {
        auto *row = new QWidget;
        QHBoxLayout *rowLayout = timerLine(row, 10);
        rowLayout->addWidget(new UserAvatar(entry.user.displayName(), entry.user.photo, 32), 0, Qt::AlignVCenter);
        // Copied out, because the closure outlives the loop's reference to the entry.
        const qint64 taskId = entry.taskId;
        auto *label = new TimerPressRow([self, taskId] {
            if (self)
                runDetached(className, self->_openTask(taskId));
        }, 44, 0);
        label->setAccessibleLabel(taskLine(entry.taskKey, entry.taskTitle));
        QVBoxLayout *labelLayout = timerColumn(label, 0);
        labelLayout->setAlignment(Qt::AlignVCenter);
        labelLayout->addWidget(timerText(entry.user.id == me ? l10n.commonYou() : entry.user.displayName(),
                                    AppTextStyles::body.withWeight(600), &AppColors::text, 1));
        auto *task = timerText(taskLine(entry.taskKey, entry.taskTitle), AppTextStyles::caption, &AppColors::textMuted, 1);
        labelLayout->addWidget(task);
        label->onHighlight = [task](bool on) { task->setColorRole(on ? &AppColors::accent : &AppColors::textMuted); };
        rowLayout->addWidget(label, 1);
        auto *watch = timerText(stopwatchLabel(entry.liveSeconds(summary.fetchedAt)), AppTextStyles::body.withWeight(700),
                           &AppColors::textStrong, 1);
        watch->setObjectName(QStringLiteral("stopwatch"));
        // The base is the timer's length at the fetch, so adding the age since that fetch gives
        // its present length without counting any second twice.
        m_live.push_back([watch, base = entry.liveSeconds(summary.fetchedAt)](qint64 elapsed, qint64) {
            watch->setText(stopwatchLabel(base + elapsed));
        });
        rowLayout->addWidget(watch, 0, Qt::AlignVCenter);
        // Pause is offered only on the user's own timers. The test against 0 keeps an entry with
        // user id 0 from matching when nobody is signed in.
        if (entry.user.id == me && me != 0) {
            auto *pause = new AppButton(l10n.taskPause(), [self, entry] {
                if (self)
                    runDetached(className, self->_pause(entry));
            }, AppButtonVariant::secondary, AppButtonSize::sm);
            pause->setObjectName(QStringLiteral("pause"));
            pause->setLeadingIcon(AppIcons::pause);
            // m_pausing is empty when no pause is under way, and an empty optional equals no task
            // id.
            pause->setLoading(m_pausing == entry.taskId);
            rowLayout->addWidget(pause, 0, Qt::AlignVCenter);
        }
        runningLayout->addWidget(row);
    }
    auto *runningCard = new _Card(l10n.taskTimersRunning(), l10n.taskTimersLive(), runningBody);
    runningCard->setObjectName(QStringLiteral("runningCard"));
    layout->addWidget(runningCard);

    // 6. By member.
    if (manage) {
        auto *body = new QWidget;
        QVBoxLayout *bodyLayout = timerColumn(body);
        if (summary.users.isEmpty())
            bodyLayout->addWidget(new _Empty(l10n.taskTimersNothing()));
        for (const UserTotal &total : summary.users) {
            // The share against 1 is only a starting value; the closure below sets the true one in
            // the same _tick, before the bar is painted.
            auto *bar = new _Bar(total.user.displayName(), _share(total.seconds, 1), spentLabel(l10n, total.seconds),
                                 new UserAvatar(total.user.displayName(), total.user.photo, 24), total.running);
            bar->setObjectName(QStringLiteral("memberBar"));
            m_live.push_back([bar, total, lines, &l10n](qint64 elapsed, qint64) {
                // A member gains the age once if running, unlike a task, which gains it once per
                // timer on it.
                const qint64 seconds = total.seconds + (total.running ? elapsed : 0);
                bar->setValue(spentLabel(l10n, seconds));
                bar->setShare(_share(seconds, lines->memberMax));
            });
            bodyLayout->addWidget(bar);
        }
        auto *card = new _Card(l10n.taskTimersByMember(), hint, body);
        card->setObjectName(QStringLiteral("byMember"));
        layout->addWidget(card);
    }

    // 7. By task.
    {
        auto *body = new QWidget;
        QVBoxLayout *bodyLayout = timerColumn(body);
        if (summary.tasks.isEmpty())
            bodyLayout->addWidget(new _Empty(l10n.taskTimersNothing()));
        for (const TaskTotal &total : summary.tasks) {
            const qint64 taskId = total.id;
            auto *press = new TimerPressRow([self, taskId] {
                if (self)
                    runDetached(className, self->_openTask(taskId));
            }, 44, 0);
            press->setAccessibleLabel(taskLine(total.key, total.title));
            auto *bar = new _Bar(taskLine(total.key, total.title), _share(total.seconds, 1),
                                 spentLabel(l10n, total.seconds), nullptr, false, total.group == TaskGroup::done);
            bar->setObjectName(QStringLiteral("taskBar"));
            timerColumn(press)->addWidget(bar);
            press->onHighlight = [bar](bool on) { bar->setHighlighted(on); };
            // 0 for a task nobody is working on, so its time stands still while its bar may still
            // shrink as the maximum grows.
            const qint64 runs = runningPerTask.value(total.id);
            m_live.push_back([bar, total, runs, lines, &l10n](qint64 elapsed, qint64) {
                const qint64 seconds = total.seconds + elapsed * runs;
                bar->setValue(spentLabel(l10n, seconds));
                bar->setShare(_share(seconds, lines->taskMax));
            });
            bodyLayout->addWidget(press);
        }
        auto *card = new _Card(l10n.taskTimersByTask(), hint, body);
        card->setObjectName(QStringLiteral("byTask"));
        layout->addWidget(card);
    }

    // 8. Time log.
    {
        auto *body = new QWidget;
        QVBoxLayout *bodyLayout = timerColumn(body);
        if (m_entries.isEmpty()) {
            auto *empty = new EmptyState(AppIcons::clock, l10n.taskTimersLogEmpty(),
                                         m_closed ? l10n.taskPortClosedNote() : l10n.taskTimersLogEmptyHint());
            empty->setObjectName(QStringLiteral("logEmpty"));
            bodyLayout->addWidget(empty);
        }
        for (const TimerEntry &entry : m_entries) {
            const qint64 taskId = entry.taskId;
            auto *row = new TimerPressRow([self, taskId] {
                if (self)
                    runDetached(className, self->_openTask(taskId));
            }, 56, 14);
            row->setObjectName(QStringLiteral("logRow"));
            row->setAccessibleLabel(taskLine(entry.taskKey, entry.taskTitle));
            QHBoxLayout *rowLayout = timerLine(row, 0, {8, 6, 8, 6});
            rowLayout->addWidget(new UserAvatar(entry.user.displayName(), entry.user.photo, 32), 0, Qt::AlignVCenter);
            rowLayout->addSpacing(10);
            auto *middle = new QWidget;
            QVBoxLayout *middleLayout = timerColumn(middle, 2);
            middleLayout->addWidget(timerText(taskLine(entry.taskKey, entry.taskTitle), AppTextStyles::body.withWeight(600),
                                         &AppColors::text, 1));
            // The name is isolated below, so a name written in the other direction cannot reorder
            // the dot and the times beside it.
            const QString who = entry.user.id == me ? l10n.commonYou() : entry.user.displayName();
            middleLayout->addWidget(timerText(isolated(who) + QStringLiteral(" · ") + format.formatDateTime(entry.startedAt.toLocalTime())
                                             + QStringLiteral(" – ") + _endLabel(entry),
                                         AppTextStyles::caption, &AppColors::textMuted, 2));
            rowLayout->addWidget(middle, 1, Qt::AlignVCenter);
            rowLayout->addSpacing(8);
            auto *duration = timerText(QString(), AppTextStyles::body.withWeight(600),
                                  entry.running ? &AppColors::accent : &AppColors::textStrong, 1);
            duration->setObjectName(QStringLiteral("duration"));
            if (entry.running) {
                // Measured from the log's own fetch time and advanced by logElapsed, not by the
                // summary's age.
                const qint64 base = entry.liveSeconds(m_fetchedAt);
                duration->setText(stopwatchLabel(base));
                m_live.push_back([duration, base](qint64, qint64 logElapsed) {
                    duration->setText(stopwatchLabel(base + logElapsed));
                });
            } else {
                // A finished entry has a fixed length, so it adds no closure and is left alone by
                // the ticks.
                duration->setText(spentLabel(l10n, entry.seconds));
            }
            rowLayout->addWidget(duration, 0, Qt::AlignVCenter);
            bodyLayout->addWidget(row);
        }
        if (m_hasMore) {
            auto *more = new AppButton(l10n.showMore(), [self] {
                if (self)
                    runDetached(className, self->_loadMore());
            }, AppButtonVariant::secondary);
            more->setObjectName(QStringLiteral("showMore"));
            // Read when the content is made, which is why _loadMore redraws both before and after
            // its request.
            more->setLoading(m_loadingMore);
            bodyLayout->addSpacing(8);
            bodyLayout->addWidget(more, 0, Qt::AlignHCenter);
        }
        auto *card = new _Card(l10n.taskTimersLog(), l10n.taskTimersLogHint(), body);
        card->setObjectName(QStringLiteral("log"));
        layout->addWidget(card);
    }
    return content;
}

// --- PortTimersTab

PortTimersTab::PortTimersTab(QString uid, bool closed, QWidget *parent)
    : QWidget(parent), m_state(new _PortTimersTabState(std::move(uid), closed))
{
    timerColumn(this)->addWidget(m_state);
}

void PortTimersTab::followPort(const Port &port)
{
    // Both setters return early when nothing changed, so this can be called on each update of the
    // port; only a new uid causes a reload.
    m_state->setUid(port.uid());
    m_state->setClosed(port.isClosed());
}

} // namespace velmora
