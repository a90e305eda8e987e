/*
 * Shows one port, loaded by uid, as a spinner, an error, a visitor view or the members' header,
 * tabs and tab body. The first show starts a load; each answer that is still the newest is stored
 * in m_port or m_loadError, and _rebuild then makes the views anew from those members. Picking a
 * tab normally skips that and goes straight to _placeBody, which decides whether the present body
 * can stay. Requests are coroutines that may outlive the screen, so they hold it through a
 * QPointer and test that after waiting, before touching members.
 */
#include "features/ports/presentation/port_screen.h"

#include "app/app_services.h"
#include "app/shell/app_scaffold.h"
#include "app/shell/shell_scope.h"
#include "core/debug_log.h"
#include "core/format/bidi.h"
#include "core/format/date_formatting.h"
#include "core/icons/app_icon.h"
#include "core/layout/screen_size.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/board/board_wide.h"
#include "core/widgets/board/status_cell.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/overlays/navigator.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/count_badge.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/loading_spinner.h"
#include "features/notifications/data/notification_routes.h"
#include "features/ports/data/money_text.h"
#include "features/ports/presentation/port_visitor_view.h"
#include "features/ports/presentation/hiring_tab.h"
#include "features/ports/presentation/tabs/analytics_tab.h"
#include "features/tasks/presentation/port_timers_tab.h"
#include "features/ports/presentation/tabs/documents_tab.h"
#include "features/ports/presentation/tabs/members_tab.h"
#include "features/ports/presentation/tabs/settings_tab.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "features/ports/presentation/widgets/port_info.h"
#include "features/ports/presentation/widgets/port_labels.h"
#include "features/tasks/presentation/port_tasks_tab.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace velmora {

namespace {

constexpr char className[] = "PortScreen";
using namespace std::chrono_literals;

// Wraps tasks that nobody awaits: _start drops the task object, so an exception from it would
// reach no caller. Here it ends in the log instead.
QCoro::Task<void> guarded(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        logFailure(className, e);
    }
}

QHBoxLayout *row(QWidget *owner, const QMargins &margins = {}, int spacing = 0)
{
    // Passing the owner to the constructor installs the layout on it. Margins and spacing are set
    // even when zero, because a fresh layout otherwise takes them from the widget style.
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

// A row that scrolls sideways when it does not fit, on the background of its parent; the wheel
// moves it too.
class SidewaysScroll : public QScrollArea {
public:
    explicit SidewaysScroll(QWidget *content)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // Hiding the bars does not disable them: the horizontal bar still keeps its range and
        // value, which wheelEvent reads and moves.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(content);
        // After setWidget, which fills the content's background.
        viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        // The height is taken once, here, so the content must already have its layout and children
        // when it is passed in.
        setFixedHeight(content->sizeHint().height());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        const QPoint delta = event->angleDelta();
        // A plain wheel reports only a vertical delta, so that one drives the sideways movement
        // unless there is a horizontal delta. With the bar at 200, a delta of 120 sets it to 80;
        // the bar itself clamps values outside its range.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar *bar = horizontalScrollBar();
        // When the whole row fits there is nothing to move, so the event is ignored and passes on
        // to the parent, which can scroll the page with it.
        if (bar->maximum() == 0) {
            event->ignore();
            return;
        }
        bar->setValue(bar->value() - step);
        event->accept();
    }
};

QScrollArea *sideways(QWidget *content)
{
    return new SidewaysScroll(content);
}

// Removes every view of a layout; they go on a later turn, since one of them may be running the
// very action that rebuilds.
void clear(QLayout *layout, const QWidget *keep = nullptr)
{
    // The widget in keep loses only its layout item: it stays a child of the same parent and can
    // be added again, which is how _rebuild carries the tab body over. Deleting an item does not
    // delete its widget, hence the separate deleteLater.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget(); w && w != keep) {
            // Hidden at once, since the deletion waits for the event loop and the old view would
            // otherwise be drawn together with the new ones.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Gives the visitor view a reload it can await. The pointer is tested before the call because the
// view may ask after the screen has gone; once _load runs, it guards itself.
QCoro::Task<void> loadOf(QPointer<PortScreen> self)
{
    if (!self)
        co_return;
    auto loading = self->_load();
    co_await std::move(loading);
}

// A box on the surface colour, like the header it continues.
class SurfaceBox : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppThemeContext::colors(this).surface);
    }
};

// Sends the new status and hands the port from the answer to apply, but only while the screen
// exists, so apply may use the screen without testing it again. Nothing is caught here: a failed
// request skips apply and is left to whoever awaits this task.
QCoro::Task<void> sendStatus(QPointer<PortScreen> self, PortsApi api, QString uid, QString status,
                             std::function<void(Port)> apply)
{
    Json body = Json::object();
    body["status"] = status.toStdString();
    auto updating = api.update(uid, std::move(body));
    Port updated = co_await std::move(updating);
    if (self)
        apply(std::move(updated));
}

} // namespace

// --- tabs

QList<PortTab> _tabsFor(const Port &port, bool wide)
{
    // The order of the appends is the order on screen. An owner who can manage gets nine tabs on a
    // wide window, from tasks to settings; a member who cannot manage, on a narrow one, gets
    // tasks, timers, members and documents. An id added here also needs a branch in portTabLabel,
    // portTabIcon and _tabBody, or it takes the tasks label, the check icon and an empty body.
    const TaskStats stats = port.stats();
    const bool owner = port.role() == u"owner";
    QList<PortTab> tabs{{QStringLiteral("tasks"), stats.open()}};
    if (wide)
        tabs.append({QStringLiteral("board"), stats.open()});
    if (port.canManage())
        tabs.append({QStringLiteral("backlog"), stats.backlog()});
    tabs.append({QStringLiteral("timers"), std::nullopt});
    tabs.append({QStringLiteral("members"), qint64(port.team().size())});
    if (owner)
        tabs.append({QStringLiteral("hiring"), std::nullopt});
    tabs.append({QStringLiteral("documents"), std::nullopt});
    if (owner) {
        tabs.append({QStringLiteral("analytics"), std::nullopt});
        tabs.append({QStringLiteral("settings"), std::nullopt});
    }
    return tabs;
}

QString portTabLabel(const AppLocalizations &l10n, const QString &id)
{
    if (id == u"board")
        return l10n.taskViewBoard();
    if (id == u"backlog")
        return l10n.commonBacklog();
    if (id == u"timers")
        return l10n.portTabTimers();
    if (id == u"members")
        return l10n.commonMembers();
    if (id == u"hiring")
        return l10n.portTabHiring();
    if (id == u"documents")
        return l10n.portTabDocuments();
    if (id == u"analytics")
        return l10n.commonAnalytics();
    if (id == u"settings")
        return l10n.navSettings();
    // Both the tasks tab and an unknown id end here, in line with shownTab, which also falls back
    // to tasks.
    return l10n.navTasks();
}

AppIcons portTabIcon(const QString &id)
{
    if (id == u"board")
        return AppIcons::columns;
    if (id == u"backlog")
        return AppIcons::list;
    if (id == u"timers")
        return AppIcons::clock;
    if (id == u"members")
        return AppIcons::users;
    if (id == u"hiring")
        return AppIcons::userPlus;
    if (id == u"documents")
        return AppIcons::folder;
    if (id == u"analytics")
        return AppIcons::barChart;
    if (id == u"settings")
        return AppIcons::settings;
    return AppIcons::checkCircle;
}

// Maps a tab to the body that serves it. Board and backlog share the key of tasks, so _placeBody
// sees the same key when moving among them and keeps the body; each other tab has a key of its
// own.
QString portTabKey(const QString &id)
{
    if (id == u"board" || id == u"backlog")
        return QStringLiteral("tasks");
    return id;
}

// --- _HeaderBar

_HeaderBar::_HeaderBar(QWidget *title, QWidget *middle, QList<QWidget *> actions, QWidget *parent) : QWidget(parent)
{
    // A bar with a title is 52 high and has a left margin of 8; without one it is 48 high and its
    // middle part starts at the edge.
    setFixedHeight(title ? 52 : 48);
    auto *layout = row(this, {title ? 8 : 0, 0, actions.isEmpty() ? 0 : 8, 0});
    if (title)
        layout->addWidget(title);
    // Either the middle part or an empty stretch takes the free width, so the actions stay at the
    // far end in both cases.
    if (middle)
        layout->addWidget(middle, 1);
    else
        layout->addStretch(1);
    for (QWidget *action : actions)
        layout->addWidget(action);
}

void _HeaderBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppThemeContext::colors(this).surface);
}

// --- _TabCell

namespace {

constexpr double cellHeight = 46;
constexpr double cellInset = 12;
constexpr double tabIconSize = 17;
constexpr double tabIconGap = 7;
constexpr double badgeGap = 6;

QFont tabFont()
{
    return AppTextStyles::body.withWeight(600).font();
}

} // namespace

// The animated value starts at its end position, 0 or 1, so a newly built strip shows its
// selection without a transition; only setShown animates. A missing count means no badge, while a
// count of zero still makes one.
_TabCell::_TabCell(AppIcons icon, const QString &label, std::optional<qint64> count, bool shown, Action action,
                   QWidget *parent)
    : Pressable(parent), m_icon(icon), m_label(label), m_shown(shown), m_selected(this, 150ms, shown ? 1 : 0)
{
    setAction(std::move(action));
    setAccessibleLabel(label);
    setSelected(shown);
    m_selected.setOnStep([this] { update(); });
    if (count) {
        m_badge = new CountBadge(QString::number(*count), 20, false, this);
        // The badge lies over the cell as a child widget; without this it would take the clicks
        // meant for the cell.
        m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setFixedHeight(int(cellHeight));
}

void _TabCell::setShown(bool shown)
{
    m_shown = shown;
    setSelected(shown);
    m_selected.animateTo(shown ? 1 : 0);
    update();
}

// Adds up the same pieces in the same order as paintEvent, and the two must change together. A
// text 40.2 wide counts as 41, giving 24 + 17 + 7 + 41 = 89; a badge 20 wide adds 6 + 20, for 115.
QSize _TabCell::sizeHint() const
{
    const double text = QFontMetricsF(tabFont()).horizontalAdvance(m_label);
    double w = cellInset * 2 + tabIconSize + tabIconGap + std::ceil(text);
    if (m_badge)
        w += badgeGap + m_badge->sizeHint().width();
    return {int(std::ceil(w)), int(cellHeight)};
}

void _TabCell::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double t = m_selected.value();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Blends each channel by t, which runs from 0 for an unselected tab to 1 for the shown one, so
    // icon and text change colour together during the animation.
    const auto mix = [t](const QColor &from, const QColor &to) {
        return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                                from.blueF() + (to.blueF() - from.blueF()) * t,
                                from.alphaF() + (to.alphaF() - from.alphaF()) * t);
    };
    const QColor ink = mix(colors.textMuted, colors.link);
    // Positions are counted from the reading edge and mirrored for right-to-left. In a cell 100
    // wide, the icon at 12 with width 17 is drawn at 12, or at 100 - 12 - 17 = 71 when mirrored.
    const auto place = [&](double x, double w) { return rtl ? width() - x - w : x; };
    double x = cellInset;
    const QRectF icon(place(x, tabIconSize), (height() - tabIconSize) / 2, tabIconSize, tabIconSize);
    AppIcon::paint(painter, icon, m_icon, 1.7, ink, layoutDirection());
    x += tabIconSize + tabIconGap;
    const QFont font = tabFont();
    const double textWidth = std::ceil(QFontMetricsF(font).horizontalAdvance(m_label));
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(place(x, textWidth), 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignHCenter, m_label);
    x += textWidth;
    if (m_badge) {
        const QSize hint = m_badge->sizeHint();
        x += badgeGap;
        // The badge is in no layout, so it is placed here from the same running x as the text,
        // which also mirrors it in right-to-left.
        m_badge->setGeometry(int(std::round(place(x, hint.width()))), int((height() - hint.height()) / 2), hint.width(),
                             hint.height());
    }
    QColor line = colors.accent;
    // The accent line fades in with t and is fully transparent for an unselected tab. The focus
    // line is drawn afterwards in the same strip, so it shows on top of it.
    line.setAlphaF(line.alphaF() * t);
    painter.fillRect(QRectF(0, height() - 2.5, width(), 2.5), line);
    if (pressState().focused)
        painter.fillRect(QRectF(0, height() - 2.5, width(), 2.5), colors.accentRing);
}

// --- _ViewTabs

_ViewTabs::_ViewTabs(const AppLocalizations &l10n, const QList<PortTab> &tabs, const QString &shown,
                     std::function<void(QString)> onSelect, QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QWidget;
    auto *cells = row(content, {8, 0, 8, 0});
    // One shared callable serves all the cells: each cell's action copies the pointer, not the
    // function with whatever it captured.
    auto select = std::make_shared<std::function<void(QString)>>(std::move(onSelect));
    for (const PortTab &tab : tabs) {
        auto *cell = new _TabCell(portTabIcon(tab.id), portTabLabel(l10n, tab.id), tab.count, tab.id == shown,
                                  [select, id = tab.id] { (*select)(id); });
        cells->addWidget(cell);
        // Cells and ids are appended together, so an index into one fits the other; cell() depends
        // on that.
        m_cells << cell;
        m_ids << tab.id;
    }
    cells->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    // The bottom margin of 1 keeps the scroll area off the last pixel row, where paintEvent draws
    // the divider.
    layout->setContentsMargins(0, 0, 0, 1);
    layout->addWidget(sideways(content));
}

// Gives null for an id that has no cell, for instance board on a narrow window.
_TabCell *_ViewTabs::cell(const QString &id) const
{
    const qsizetype i = m_ids.indexOf(id);
    return i < 0 ? nullptr : m_cells[i];
}

void _ViewTabs::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    QPainter painter(this);
    painter.fillRect(rect(), colors.surface);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), colors.divider);
}

// --- PortScreen

PortScreen::PortScreen(QString uid, std::optional<QString> tab, std::optional<QString> taskKey, QWidget *parent)
    : QWidget(parent), m_uid(std::move(uid)), m_requestedTab(std::move(tab)), m_taskKey(std::move(taskKey)),
      m_tab(m_requestedTab.value_or(QStringLiteral("tasks")))
{
    // Only the frame is made here. The requested tab is taken without a check, since the tabs on
    // offer depend on the port; shownTab settles it later.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
}

PortScreen::~PortScreen() = default;

// Runs a task with no one waiting for it. QCoro tasks begin when called and go on after their task
// object is destroyed, so letting the local go out of scope does not cancel the work.
void PortScreen::_start(QCoro::Task<void> task)
{
    auto running = guarded(std::move(task));
}

// Made on first use and then kept. Coroutines that wait copy the client into a local, because this
// reference dies with the screen.
PortsApi &PortScreen::_api()
{
    if (!m_apiClient)
        m_apiClient.emplace(AppServicesScope::of(this).api());
    return *m_apiClient;
}

// The wanted tab if it is on offer, otherwise tasks. m_tab itself stays untouched: with board
// chosen, narrowing the window shows tasks, and widening it again brings board back.
QString PortScreen::shownTab() const
{
    if (!m_port)
        return QStringLiteral("tasks");
    for (const PortTab &tab : _tabsFor(*m_port, m_wide))
        if (tab.id == m_tab)
            return m_tab;
    return QStringLiteral("tasks");
}

QList<PortTab> PortScreen::offeredTabs() const
{
    return m_port ? _tabsFor(*m_port, m_wide) : QList<PortTab>{};
}

void PortScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, as when a window is restored. Only the first
    // show made by the program sets things up, so the listener is registered once.
    if (m_started || event->spontaneous())
        return;
    m_started = true;
    QPointer<PortScreen> self(this);
    // The id is asked for through a function because no port is loaded yet; until then it answers
    // with an empty PortId. Both callbacks test the pointer, as they may run after the screen has
    // gone.
    m_changes = AppServicesScope::of(this).listenPortChangesOf(
        [self]() -> PortId { return self && self->m_port ? PortId(self->m_port->id()) : PortId(); },
        [self](PortId) {
            if (self)
                self->_start(self->_load());
        });
    // Built before the load starts, so the spinner is up while the request runs.
    _rebuild();
    _start(_load());
}

void PortScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Texts are read while building, so a new language needs a rebuild. Before the first show
    // there is nothing to translate.
    if (event->type() == QEvent::LanguageChange && m_started)
        _rebuild();
}

void PortScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_started)
        return;
    // These two conditions must match the ones _rebuild stores. A resize rebuilds only when one of
    // them flips, so ordinary dragging leaves the views alone.
    const bool wide = boardWide(this);
    const bool inlineLayout = ShellScope::contains(this) && ScreenSizeContext::screenSize(this) != ScreenSize::compact;
    if (wide != m_wide || inlineLayout != m_inline)
        _rebuild();
}

// Fetches the port and, for a visitor, its public tasks, then shows both together. Several loads
// may overlap; each takes a number at the start and only the highest may change the screen. With
// loads 1 and 2 running, a late answer to 1 finds m_loadSeq at 2 and is dropped.
QCoro::Task<void> PortScreen::_load()
{
    QPointer<PortScreen> self(this);
    const qint64 seq = ++m_loadSeq;
    // The client and the uid are copied because the second request starts after a wait, when the
    // screen and its members may no longer exist.
    PortsApi api = _api();
    const QString uid = m_uid;
    std::optional<Port> port;
    std::exception_ptr failure;
    try {
        auto getting = api.get(uid);
        port = co_await std::move(getting);
    } catch (...) {
        failure = std::current_exception();
    }
    QList<PublicTask> tasks;
    // Team members get their tasks from the tab body and a private port offers none to visitors,
    // so only a visitor to a port that is not private causes this second request.
    if (port && !port->isTeam() && port->visibility() != u"private") {
        try {
            auto listing = api.publicTasks(uid);
            tasks = co_await std::move(listing);
        } catch (...) {
            // Without its tasks the visitor view still shows.
        }
    }
    if (!self)
        co_return;
    // Counts answers that are about to be dropped too, so it tells how many loads ended while the
    // screen lived, not how many were shown.
    ++m_loadsFinished;
    // Only the newest load is shown: an older answer that comes last is dropped.
    if (seq != m_loadSeq)
        co_return;
    if (port) {
        m_port = std::move(port);
        m_publicTasks = std::move(tasks);
        m_loadError = nullptr;
    } else {
        // The port already held is left in place. Since _rebuild shows the error only when there
        // is no port, a failed reload keeps the last good view.
        m_loadError = failure;
    }
    _rebuild();
}

void PortScreen::_retry()
{
    // Clearing the error first makes the rebuild show the spinner instead of the old failure.
    m_loadError = nullptr;
    _rebuild();
    _start(_load());
}

QCoro::Task<void> PortScreen::_changeStatus()
{
    // Checked again although the header offers the tap only under the same conditions, because the
    // port may have been replaced since the header was built.
    if (!m_port || !m_port->isOwner() || m_port->isClosed())
        co_return;
    QPointer<PortScreen> self(this);
    // Looked up before the first wait, while the screen is certain to exist; the last step uses it
    // without touching the screen.
    AppServices *services = &AppServicesScope::of(this);
    const QString current = m_port->status();
    auto picking = pickPortStatus(this, current);
    const std::optional<QString> chosen = co_await std::move(picking);
    // A cancelled choice or the present status ends here, with no request sent.
    if (!self || !chosen || *chosen == current)
        co_return;
    PortsApi api = _api();
    const QString uid = m_uid;
    const QString status = *chosen;
    auto apply = [self](Port updated) {
        self->m_port = std::move(updated);
        self->_rebuild();
    };
    auto running = runAction(this, [self, api, uid, status, apply] { return sendStatus(self, api, uid, status, apply); });
    const bool done = co_await std::move(running);
    // This uses only the services, so a successful change is counted even if the screen closed
    // while the request ran.
    if (done)
        services->portsVersion.set(services->portsVersion.value() + 1);
}

// Keeps the header and the tab strip in place and changes only the cells and the body, so the
// clicked cell survives its own click and its line can animate. Without a strip it falls back to a
// full rebuild.
void PortScreen::_select(const QString &id)
{
    m_tab = id;
    if (!m_viewTabs) {
        _rebuild();
        return;
    }
    // Cells are marked by the tab really shown, not by id, so strip and body agree even when the
    // id is not on offer.
    const QString shown = shownTab();
    for (_TabCell *cell : m_viewTabs->cells())
        cell->setShown(cell == m_viewTabs->cell(shown));
    _placeBody();
}

// Returns to the previous page if there is one; a screen with nothing beneath it, such as one
// opened directly, goes to the ports list instead.
void PortScreen::_goBack()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    if (navigator->canPop(this))
        navigator->pop(this);
    else
        navigator->go(QStringLiteral("/ports"));
}

// Each call makes a new chat button and points m_chat at it, so call it only where the result is
// placed at once. Visitors, and a screen with no port yet, get an empty list.
QList<QWidget *> PortScreen::_actions(const AppLocalizations &l10n)
{
    if (!m_port || !m_port->isTeam())
        return {};
    QPointer<PortScreen> self(this);
    const QString route = chatRoute(m_port->uid());
    m_chat = new AppIconButton(AppIcons::message, l10n.portChat(), [self, route] {
        if (Navigator *navigator = self ? Navigator::of(self) : nullptr)
            navigator->go(route);
    });
    return {m_chat};
}

void PortScreen::_ensureScaffold()
{
    // Inline, the chat button sits in the screen's own header, so the scaffold carries it only in
    // the other layout. The scaffold is replaced when this pair changes; a changed name needs only
    // the setTitle in _rebuild.
    const bool chat = !m_inline && m_port && m_port->isTeam();
    const std::pair<bool, bool> mode{m_inline, chat};
    if (m_scaffoldMode == mode)
        return;
    m_scaffoldMode = mode;
    AppScaffold *old = m_scaffold;
    const QList<QWidget *> actions = chat ? _actions(L10nContext::l10n(this)) : QList<QWidget *>{};
    // The same m_body passes to the new scaffold before the old one is set to be deleted, so the
    // views inside it need not be made again.
    m_scaffold = new AppScaffold(m_port ? m_port->name() : QString(), actions, m_body, {}, true);
    layout()->addWidget(m_scaffold);
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

QWidget *PortScreen::_portTitle(const AppLocalizations &l10n)
{
    auto *title = new QWidget;
    auto *layout = row(title, {0, 0, 16, 0});
    QPointer<PortScreen> self(this);
    m_back = new AppIconButton(AppIcons::chevronLeft, l10n.back(), [self] {
        if (self)
            self->_goBack();
    });
    layout->addWidget(m_back);
    auto *name = new DisplayText(m_port ? m_port->name() : QString(), AppTextStyles::heading, &AppColors::textStrong);
    name->setMaxLines(1);
    // One line and at most 360 wide, so a long port name cannot crowd out the facts beside it.
    name->setMaximumWidth(360);
    layout->addWidget(name, 0, Qt::AlignVCenter);
    return title;
}

// Needs a loaded port, as it reads m_port without a test. The facts go in a sideways scroller,
// while title and actions stay outside it and remain reachable on a narrow window.
QWidget *PortScreen::_portHeader(const AppLocalizations &l10n)
{
    const Port &port = *m_port;
    auto *header = new QWidget;
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *facts = new QWidget;
    auto *line = row(facts, {m_inline ? 0 : 12, 0, m_inline ? 0 : 12, 0});
    QPointer<PortScreen> self(this);
    StatusCellOptions options;
    // The pill that keeps its label on one line.
    options.soft = true;
    options.tooltip = l10n.commonStatus();
    // Without onTap the cell only displays the status; that is the case for members who are not
    // the owner and for closed ports.
    if (port.isOwner() && !port.isClosed())
        options.onTap = [self] {
            if (self)
                self->_start(self->_changeStatus());
        };
    m_statusCell = new StatusCell(portStatusLabel(l10n, port.status()), portStatusColor(port.status()), options);
    m_statusCell->setFixedHeight(44);
    // Pins the minimum to the full label, so the row scrolls rather than squeezing the status.
    m_statusCell->setMinimumWidth(m_statusCell->sizeHint().width());
    line->addWidget(m_statusCell, 0, Qt::AlignVCenter);

    line->addSpacing(14);
    auto *progress = new QWidget;
    progress->setFixedWidth(120);
    auto *progressRow = row(progress, {}, 6);
    const int percent = int(port.stats().percent());
    progressRow->addWidget(new PortProgress(percent, 6), 1, Qt::AlignVCenter);
    auto *percentText = new DisplayText(isolated(QString::number(percent) + u'%'), AppTextStyles::caption.withWeight(600),
                                        &AppColors::textMuted);
    percentText->setMaxLines(1);
    progressRow->addWidget(percentText, 0, Qt::AlignVCenter);
    line->addWidget(progress, 0, Qt::AlignVCenter);

    if (const std::optional<QDateTime> deadline = port.deadlineDate()) {
        const bool late = portIsLate(port);
        // A pointer to a colour member, chosen once, so the calendar icon and the date take the
        // same role.
        QColor AppColors::*role = late ? &AppColors::dangerText : &AppColors::textMuted;
        line->addSpacing(14);
        line->addWidget(new _PortIcon(AppIcons::calendar, 15, 1.7, role), 0, Qt::AlignVCenter);
        line->addSpacing(5);
        auto *date = new DisplayText(DateFormatting(this).formatDate(deadline),
                                     late ? AppTextStyles::small.withWeight(600) : AppTextStyles::small, role);
        date->setMaxLines(1);
        date->setObjectName(late ? QStringLiteral("overdue") : QStringLiteral("deadline"));
        m_deadline = date;
        line->addWidget(date, 0, Qt::AlignVCenter);
    }
    if (const std::optional<QString> budget = port.budget()) {
        line->addSpacing(14);
        // The icon tells a verified payment from an unverified one; a port without a budget shows
        // neither icon nor amount.
        line->addWidget(port.paymentVerified() ? new _PortIcon(AppIcons::verified, 15, 1.7, &AppColors::success)
                                               : new _PortIcon(AppIcons::dollar, 15, 1.7, &AppColors::textMuted),
                        0, Qt::AlignVCenter);
        line->addSpacing(5);
        auto *money = new DisplayText(isolatedText(moneyText(budget, port.currency())), AppTextStyles::small,
                                      &AppColors::textMuted);
        money->setMaxLines(1);
        line->addWidget(money, 0, Qt::AlignVCenter);
    }
    line->addStretch(1);
    facts->setFixedHeight(48);

    QWidget *title = m_inline ? _portTitle(l10n) : nullptr;
    const QList<QWidget *> actions = m_inline ? _actions(l10n) : QList<QWidget *>{};
    column->addWidget(new _HeaderBar(title, sideways(facts), actions));
    if (port.isClosed()) {
        auto *noteBox = new SurfaceBox;
        auto *noteRow = row(noteBox, {16, 10, 16, 10});
        m_closedNote = new PortNote(AppIcons::lock, l10n.portClosedNote());
        noteRow->addWidget(m_closedNote);
        column->addWidget(noteBox);
    }
    return header;
}

// Lets the settings tab await a reload, where the plain reload in _tabBody starts one and returns
// at once.
QCoro::Task<void> PortScreen::_reloadOf(QPointer<PortScreen> self)
{
    if (!self)
        co_return;
    auto loading = self->_load();
    co_await std::move(loading);
}

// Makes a new body on every call; _placeBody decides whether one is needed and owns the
// bookkeeping. Callbacks hold the screen through a QPointer because a body set aside for deletion
// may still call them.
QWidget *PortScreen::_tabBody(const QString &id, const Port &port)
{
    PortsApi api = _api();
    QPointer<PortScreen> self(this);
    auto reload = [self] {
        if (self)
            self->_start(self->_load());
    };
    if (id == u"timers")
        return new PortTimersTab(port.uid(), port.isClosed());
    if (id == u"members")
        return new MembersTab(port, api, reload);
    if (id == u"hiring")
        return new HiringTab(port, api, reload);
    if (id == u"documents")
        return new DocumentsTab(port, api);
    if (id == u"analytics")
        return new AnalyticsTab(port, api);
    if (id == u"settings")
        return new SettingsTab(port, api, [self] { return _reloadOf(self); });
    if (id == u"tasks" || id == u"board" || id == u"backlog") {
        PortTasksTabOptions options;
        options.closed = port.isClosed();
        options.view = portTaskViewOf(id);
        // The port is captured by value, so the info view can be made later, even after m_port has
        // been replaced.
        options.info = [port] { return new PortInfo(port, {}); };
        options.taskKey = m_taskKey;
        return new PortTasksTab(m_uid, std::move(options));
    }
    // The other tab bodies are wired here as they are built; until then a neutral empty view.
    auto *pending = new QWidget;
    pending->setObjectName(QStringLiteral("pendingTab:") + id);
    return pending;
}

void PortScreen::_rebuild()
{
    if (!m_started)
        return;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    // Both flags are set before anything is built: _ensureScaffold, shownTab and _portHeader read
    // them.
    m_wide = boardWide(this);
    m_inline = ShellScope::contains(this) && ScreenSizeContext::screenSize(this) != ScreenSize::compact;
    _ensureScaffold();
    m_scaffold->setTitle(m_port ? m_port->name() : QString());

    // Everything but the tab body is thrown away and made again. The pointers below are cleared
    // because their widgets are now waiting to be deleted.
    clear(m_bodyLayout, m_tabBody);
    m_viewTabs = nullptr;
    m_statusCell = nullptr;
    m_back = nullptr;
    m_header = nullptr;
    m_closedNote = nullptr;
    m_deadline = nullptr;
    m_visitor = nullptr;
    // Otherwise the button belongs to the scaffold, which may have been kept, so the pointer must
    // stay.
    if (m_inline)
        m_chat = nullptr;

    const bool team = m_port && m_port->isTeam();
    if (!team) {
        // A visitor, or a screen without a port, has no tab body. Forgetting its port as well
        // makes the next members' view start with a fresh one.
        if (m_tabBody)
            m_tabBody->deleteLater();
        m_tabBody = nullptr;
        m_tabBodyPort.reset();
        if (m_inline) {
            m_header = new _HeaderBar(_portTitle(l10n), nullptr, _actions(l10n));
            m_bodyLayout->addWidget(m_header);
        }
        QWidget *content = nullptr;
        if (!m_port && !m_loadError) {
            content = new LoadingSpinner(24, 2.4);
        } else if (!m_port) {
            QPointer<PortScreen> self(this);
            content = new ErrorState(m_loadError, [self] {
                if (self)
                    self->_retry();
            });
        } else {
            QPointer<PortScreen> self(this);
            m_visitor = new _VisitorView(*m_port, m_publicTasks, _api(), [self] { return loadOf(self); });
            content = m_visitor;
        }
        m_bodyLayout->addWidget(content, 1);
        // Called after addWidget, which has given the view its place in the screen's widget tree.
        if (m_visitor)
            m_visitor->ensureBuilt();
        return;
    }

    // The members' view: header, tabs and the shown tab's body.
    m_header = _portHeader(l10n);
    m_bodyLayout->addWidget(m_header);
    QPointer<PortScreen> self(this);
    m_viewTabs = new _ViewTabs(l10n, _tabsFor(*m_port, m_wide), shownTab(), [self](QString id) {
        if (self)
            self->_select(id);
    });
    m_bodyLayout->addWidget(m_viewTabs);

    _placeBody();
}

// Settles which body is on screen after a rebuild or a tab change. A body stays if its key matches
// and it already has the present port, or can take it over; otherwise it is replaced. Going from
// tasks to board keeps it, as both have the key tasks; going from tasks to members does not.
void PortScreen::_placeBody()
{
    const QString shown = shownTab();
    const QString key = portTabKey(shown);
    // Compares the addresses of the JSON objects, not their contents, so a reloaded port counts as
    // new even if nothing in it differs. This relies on copies of a Port returning the same JSON
    // object.
    if (m_tabBody && m_tabBodyKey == key && &m_tabBodyPort->json() != &m_port->json()) {
        if (auto *follower = dynamic_cast<PortTabFollower *>(m_tabBody.data())) {
            follower->followPort(*m_port);
            // Recording the new port makes the keep test below succeed; without it the body just
            // updated would be replaced.
            m_tabBodyPort = m_port;
        }
    }
    // The tasks body follows the port's changes itself, so a reloaded port keeps it.
    const bool followsItself = m_tabBody && m_tabBodyKey == key && qobject_cast<PortTasksTab *>(m_tabBody.data());
    if (followsItself)
        m_tabBodyPort = m_port;
    const bool keep = m_tabBody && m_tabBodyKey == key && &m_tabBodyPort->json() == &m_port->json();
    if (!keep) {
        if (m_tabBody) {
            m_bodyLayout->removeWidget(m_tabBody);
            m_tabBody->hide();
            m_tabBody->deleteLater();
        }
        m_tabBody = _tabBody(shown, *m_port);
        m_tabBodyKey = key;
        m_tabBodyPort = m_port;
    }
    // Runs for a kept body and a new one alike, so a switch of view or a port closed meanwhile
    // reaches the tasks body by the same path.
    if (auto *tasks = qobject_cast<PortTasksTab *>(m_tabBody.data())) {
        // The three task views share one body; only the view and the closed state follow.
        tasks->setView(portTaskViewOf(shown));
        tasks->setClosed(m_port->isClosed());
        const Port port = *m_port;
        tasks->setInfo([port] { return new PortInfo(port, {}); });
    }
    // After _rebuild a kept body is out of the layout and must go back in; after a tab change it
    // is still there, and adding it again would be wrong.
    if (m_bodyLayout->indexOf(m_tabBody) < 0)
        m_bodyLayout->addWidget(m_tabBody, 1);
    m_tabBody->show();
}

} // namespace velmora
