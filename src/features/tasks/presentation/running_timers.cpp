/*
 * Builds the cards for the timers that run now, one for the user's own and one for the teammates',
 * inside a container that follows the services' list of running timers. The container waits for
 * its polish event, subscribes, and from then on discards its content and builds it anew when the
 * list, the busy task or the language changes. Between rebuilds a single LiveClock hands the time
 * to setNow of both cards, which turns it into stopwatch texts and colours. That clock is also the
 * parent widget of both cards, so retiring it retires them too.
 */
#include "features/tasks/presentation/running_timers.h"

#include "app/app_services.h"
#include "core/debug_log.h"
#include "core/format/bidi.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/section_label.h"
#include "core/widgets/views/user_avatar.h"
#include "features/tasks/application/time_labels.h"
#include "features/tasks/presentation/live_clock.h"
#include "features/tasks/presentation/timer_parts.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char className[] = "RunningTimers";

} // namespace

// --- _MyTimer

_MyTimer::_MyTimer(TimerEntry entry, const QDateTime &now, bool busy, std::function<void()> onPause,
                   std::function<void()> onOpen, QWidget *parent)
    : Pressable(parent), m_entry(std::move(entry))
{
    setAction(std::move(onOpen));
    setAccessibleLabel(taskLine(m_entry.taskKey, m_entry.taskTitle));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(10);
    auto *column = new QWidget;
    QVBoxLayout *layout = timerColumn(column);
    m_caption = timerText(QString(), AppTextStyles::caption.withWeight(700), &AppColors::accentText, 2);
    layout->addWidget(m_caption);
    layout->addSpacing(2);
    layout->addWidget(timerText(m_entry.taskTitle, AppTextStyles::bodyLarge.withWeight(700), &AppColors::textStrong));
    layout->addWidget(timerText(isolated(m_entry.taskKey) + QStringLiteral(" · ") + isolated(m_entry.portName), AppTextStyles::caption,
                           &AppColors::textSecondary));
    layout->addSpacing(6);
    m_elapsed = timerText(QString(), AppTextStyles::title, &AppColors::textStrong);
    layout->addWidget(m_elapsed);
    row->addWidget(column, 1);
    // While busy the button gets an empty action, so a press cannot send a second pause. The
    // action returns only with a new card, which the container builds when the busy task changes.
    m_pause = new AppButton(QString(), busy ? Action() : Action(std::move(onPause)), AppButtonVariant::primary,
                            AppButtonSize::md);
    m_pause->setLeadingIcon(AppIcons::pause);
    m_pause->setLoading(busy);
    row->addWidget(m_pause, 0, Qt::AlignVCenter);
    // The caption, stopwatch and pause label were created empty and are filled here. This looks up
    // the catalogue from the card itself, so the card needs a parent that already sits under one.
    setNow(now);
}

void _MyTimer::setNow(const QDateTime &now)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const qint64 seconds = m_entry.liveSeconds(now);
    const bool wasLong = m_long;
    // The limit itself counts as long: 28799 seconds still give the normal caption and colours,
    // while 28800 switch the card to the danger look.
    m_long = seconds >= longAfter;
    m_caption->setText(m_long ? l10n.taskTimerLong() : l10n.taskTimerRunning());
    m_caption->setColorRole(m_long ? &AppColors::dangerText : &AppColors::accentText);
    m_elapsed->setText(stopwatchLabel(seconds));
    m_elapsed->setColorRole(m_long ? &AppColors::dangerText : &AppColors::textStrong);
    m_pause->setLabel(l10n.taskPause());
    // The frame and background depend on m_long alone, so the card repaints itself only when that
    // flips and not at every tick.
    if (wasLong != m_long)
        update();
}

void _MyTimer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors &colors = AppThemeContext::colors(this);
    painter.setPen(QPen(m_long ? colors.dangerText : colors.accentText, 1));
    painter.setBrush(m_long ? colors.dangerSoft : colors.accentSoft);
    // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the whole stroke
    // inside the widget. At a width of 100 the path runs from 0.5 to 99.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// --- _TeamTimers

_TeamTimers::_TeamTimers(QList<TimerEntry> entries, const QDateTime &now, std::function<void(TimerEntry)> onOpen,
                         QWidget *parent)
    : QWidget(parent), m_entries(std::move(entries))
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    QVBoxLayout *layout = timerColumn(this, 2, {16, 14, 16, 10});
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 4);
    headerRow->setSpacing(6);
    headerRow->addWidget(new SectionLabel(l10n.taskTeamWorking()), 0, Qt::AlignVCenter);
    headerRow->addWidget(timerText(QString::number(m_entries.size()), AppTextStyles::caption.withWeight(700),
                              &AppColors::accentText), 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    layout->addWidget(header);
    for (const TimerEntry &entry : m_entries) {
        // The closure keeps its own copies of the callback and the entry, because it runs long
        // after the loop variable is gone.
        auto *row = new TimerPressRow([onOpen, entry] {
            if (onOpen)
                onOpen(entry);
        }, 56, 12);
        const QString name = entry.user.displayName();
        row->setAccessibleLabel(name + u' ' + taskLine(entry.taskKey, entry.taskTitle));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(0);
        line->addWidget(new UserAvatar(name, entry.user.photo, 32), 0, Qt::AlignVCenter);
        line->addSpacing(10);
        auto *middle = new QWidget;
        QVBoxLayout *middleLayout = timerColumn(middle, 2);
        middleLayout->addWidget(timerText(name, AppTextStyles::body.withWeight(600), &AppColors::textStrong));
        middleLayout->addWidget(timerText(isolated(taskLine(entry.taskKey, entry.taskTitle)) + QStringLiteral(" · ") + isolated(entry.portName),
                                     AppTextStyles::caption, &AppColors::textSecondary));
        line->addWidget(middle, 1, Qt::AlignVCenter);
        line->addSpacing(8);
        auto *elapsed = timerText(QString(), AppTextStyles::body.withWeight(700), &AppColors::accentText);
        line->addWidget(elapsed, 0, Qt::AlignVCenter);
        // One label is appended per entry, in the order of m_entries; setNow relies on this to
        // pair them by index.
        m_elapsed.append(elapsed);
        m_rows.append(row);
        layout->addWidget(row);
    }
    setNow(now);
}

void _TeamTimers::setNow(const QDateTime &now)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const qint64 seconds = m_entries[i].liveSeconds(now);
        m_elapsed[i]->setText(stopwatchLabel(seconds));
        // The same limit as on the user's own card, but here only the stopwatch changes colour.
        m_elapsed[i]->setColorRole(seconds >= _MyTimer::longAfter ? &AppColors::dangerText : &AppColors::accentText);
    }
}

void _TeamTimers::paintEvent(QPaintEvent *)
{
    paintTimerCard(this, 16);
}

// --- _RunningTimers

_RunningTimers::_RunningTimers(qint64 me, std::optional<qint64> busy, EntryAction onPause, EntryAction onOpen,
                               QWidget *parent)
    : QWidget(parent), m_me(me), m_busy(busy), m_onPause(std::move(onPause)), m_onOpen(std::move(onOpen)),
      m_layout(timerColumn(this))
{
}

_RunningTimers::~_RunningTimers() = default;

bool _RunningTimers::event(QEvent *event)
{
    // Under the root view: follow the services' running timers.
    if (event->type() == QEvent::Polish && !m_placed) {
        // Set before the work starts, so a repeated polish event cannot subscribe a second time.
        m_placed = true;
        // Qt does not support exceptions leaving an event handler, so failures are logged here and
        // the event still goes on to QWidget.
        try {
            m_follow = AppServicesScope::of(this).runningTimers.listen([this] { _rebuild(); });
            _rebuild();
        } catch (const std::exception &error) {
            logFailure(className, error);
        }
    }
    // Its texts follow the language, like every view's.
    if (event->type() == QEvent::LanguageChange && m_placed) {
        try {
            _rebuild();
        } catch (const std::exception &error) {
            logFailure(className, error);
        }
    }
    return QWidget::event(event);
}

void _RunningTimers::setBusy(std::optional<qint64> busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Before the polish event the value is only stored, since _rebuild needs the services in
    // reach; the first build then picks it up.
    if (m_placed)
        _rebuild();
}

void _RunningTimers::_rebuild()
{
    // A rebuild can start from a press inside the old body, so that body is hidden now and deleted
    // later. The cards are its children, which is why their pointers are just cleared below.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = nullptr;
    m_clock = nullptr;
    m_mine = nullptr;
    m_team = nullptr;
    const SharedList<TimerEntry> all = AppServicesScope::of(this).runningTimers.value();
    if (!all || all->empty()) {
        // With no timers the bottom margin goes as well, so the container leaves no gap above the
        // list.
        m_layout->setContentsMargins(0, 0, 0, 0);
        updateGeometry();
        return;
    }
    std::optional<TimerEntry> own;
    QList<TimerEntry> others;
    for (const TimerEntry &entry : *all) {
        if (entry.user.id == m_me) {
            // Only the first of the user's own is shown, and none among the team.
            if (!own)
                own = entry;
        } else {
            others.append(entry);
        }
    }
    const QDateTime now = AppServicesScope::of(this).now();
    // The closure reads m_mine and m_team at each tick instead of capturing the cards, so either
    // may be absent.
    m_clock = new LiveClock([this](const QDateTime &at) {
        if (m_mine)
            m_mine->setNow(at);
        if (m_team)
            m_team->setNow(at);
    }, true, this);
    QVBoxLayout *column = timerColumn(m_clock);
    if (own) {
        const TimerEntry entry = *own;
        EntryAction pause = m_onPause, open = m_onOpen;
        // An empty m_busy equals no task id, so the card is shown as busy only when its own task
        // is the one being worked on.
        m_mine = new _MyTimer(entry, now, m_busy == entry.taskId, [pause, entry] {
            if (pause)
                pause(entry);
        }, [open, entry] {
            if (open)
                open(entry);
        }, m_clock);
        column->addWidget(m_mine);
    }
    if (own && !others.isEmpty())
        column->addSpacing(12);
    if (!others.isEmpty()) {
        m_team = new _TeamTimers(others, now, m_onOpen, m_clock);
        column->addWidget(m_team);
    }
    m_body = m_clock;
    m_layout->setContentsMargins(0, 0, 0, 14);
    m_layout->addWidget(m_body);
}

} // namespace velmora
