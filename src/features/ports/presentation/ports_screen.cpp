/*
 * Shows the viewer's ports as a list grouped by status, with search and filters above it and, in a
 * wide enough window, a side pane for the selected port. Set-up waits for the first show, because
 * the services are found through the parent widgets. Filters, change events and finished
 * operations lead to _load, which stores the answer in the members and calls _rebuild to draw from
 * them. _relayout does the same for size and language changes. Coroutines run detached; after a
 * wait they check that the screen still exists, and _load also that no newer load has started.
 */
#include "features/ports/presentation/ports_screen.h"

#include "app/app_services.h"
#include "app/router.h"
#include "app/shell/app_scaffold.h"
#include "app/shell/toolbar_scope.h"
#include "core/debug_log.h"
#include "core/run_detached.h"
#include "core/format/date_formatting.h"
#include "core/layout/screen_size.h"
#include "core/widgets/board/board_group.h"
#include "core/widgets/board/board_row.h"
#include "core/widgets/board/board_skeleton.h"
#include "core/widgets/board/board_wide.h"
#include "core/widgets/board/status_cell.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/controls/segmented_control.h"
#include "core/widgets/overlays/navigator.h"
#include "core/widgets/overlays/run_action.h"
#include "core/widgets/side_pane/side_pane_host.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/pull_to_refresh.h"
#include "core/widgets/views/refresh_on_show.h"
#include "features/ports/data/ports_api.h"
#include "features/ports/presentation/ports_screen_rows.h"
#include "features/ports/presentation/ports_side_views.h"
#include "features/ports/presentation/widgets/port_labels.h"
#include "features/tasks/data/tasks_api.h"
#include "features/ports/presentation/widgets/port_forms.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr char className[] = "PortsScreen";

// Hides the widget at once but deletes it only when control is back in the event loop, so a button
// can remove the part of the screen it sits in from its own click handler. Null is accepted.
void dropLater(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
}

} // namespace

// Sets the order of the groups and of the status chips. _fillList draws ports by walking this
// list, so a port whose status is not in it gets no row.
const QStringList PortsScreen::groupOrder = {QStringLiteral("track"), QStringLiteral("risk"), QStringLiteral("review"),
                                             QStringLiteral("done")};

// The window width decides the frame and the list's own width decides the extra columns. The two
// differ in split mode, where the pane takes part of the window: a window wide enough to split can
// still have a list too narrow for the wide table.
PortsLayout PortsLayout::of(double windowWidth, double listWidth)
{
    PortsLayout l;
    l.compact = ScreenSizeContext::classify(windowWidth) == ScreenSize::compact;
    l.boardWide = BoardContext::isWide(windowWidth);
    l.split = l.boardWide && windowWidth >= splitFrom;
    l.wideTable = l.boardWide && listWidth >= wideTableFrom;
    return l;
}

// Below board width there are no columns at all. Otherwise there are four, 570 wide in total (150
// + 120 + 170 + 130), or six with price and tasks, 800 in total. _fillList tells the two tables
// apart by this count, so a fifth column in the narrow table would switch its rows to the wide
// form.
std::vector<BoardColumn> PortsScreen::columnsFor(const AppLocalizations &l10n, const PortsLayout &layout)
{
    if (!layout.boardWide)
        return {};
    std::vector<BoardColumn> columns{{l10n.commonStatus(), 150}, {l10n.commonTeam(), 120}, {l10n.commonProgress(), 170}};
    if (layout.wideTable)
        columns.push_back({l10n.portPrice(), 120});
    columns.push_back({l10n.commonDueDate2(), 130});
    if (layout.wideTable)
        columns.push_back({l10n.navTasks(), 110});
    return columns;
}

// Only the empty frame is made here. The controls need services and texts that are found through
// the parent widgets, so showEvent creates them.
PortsScreen::PortsScreen(QWidget *parent) : QWidget(parent)
{
    m_frameLayout = new QVBoxLayout(this);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);
    m_frameLayout->setSpacing(0);
}

PortsScreen::~PortsScreen() = default;

// The task outlives this call and possibly the screen, so each operation guards itself after its
// waits.
void PortsScreen::_start(QCoro::Task<void> task)
{
    runDetached(className, std::move(task));
}

// Needs m_services, so it may be called only after the first show.
PortsApi PortsScreen::_api() const
{
    return PortsApi(m_services->api());
}

// Returns 0 when nobody is signed in; the callers take that as a reason not to send a request.
qint64 PortsScreen::_userId() const
{
    const auto &account = m_services->auth().account();
    return account ? account->id() : 0;
}

// The selection is stored as a uid and looked up each time, so it survives a reload that replaces
// the port objects. While the port is not in the list the result is empty, but m_selectedUid
// stays, and the selection is back once the port is loaded again.
std::optional<Port> PortsScreen::selectedPort() const
{
    if (!m_selectedUid)
        return std::nullopt;
    for (const Port &p : m_ports)
        if (p.uid() == *m_selectedUid)
            return p;
    return std::nullopt;
}

// ---- set-up -------------------------------------------------------------------------------

void PortsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Set-up runs once. Spontaneous show events come from the window system, for example when a
    // minimized window is restored.
    if (m_started || event->spontaneous())
        return;
    m_started = true;
    // First shown: the services are above us now.
    m_services = &AppServicesScope::of(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);

    m_search = new AppTextField(
        {.hint = l10n.portsSearchHint(), .icon = AppIcons::search, .inputAction = TextInputAction::search});
    connect(m_search, &AppTextField::changed, this, [this] { _onSearch(); });
    connect(m_search, &AppTextField::submitted, this, [this] {
        // Enter searches at once. The pending wait is dropped first, or the same search would
        // start a second time when it ran out.
        m_debounce.reset();
        _restart();
    });
    // The role control and the chips start without options; _buildToolbar fills them, so their
    // labels can be set again after a language change.
    m_roleControl = new SegmentedControl(QList<ChoiceOption<QString>>{}, m_role,
                                         [this](const QString &role) { _setRole(role); });
    m_statusChips = new ChipGroup(QList<ChoiceOption<QString>>{}, m_status,
                                  [this](const QString &status) { _setStatus(status); }, true);
    m_newPort = new AppButton(l10n.commonNewPort(), [this] { openCreatePort(this); });
    m_newPort->setLeadingIcon(AppIcons::plus);

    // The column holds the toolbar and the list. It is one widget that _relayout moves between the
    // plain body and the side pane host, so both keep their state.
    m_column = new QWidget;
    auto *columnLayout = new QVBoxLayout(m_column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    m_toolbarHost = new QWidget;
    m_toolbarLayout = new QVBoxLayout(m_toolbarHost);
    m_toolbarLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(m_toolbarHost);
    m_listArea = new QWidget;
    m_listLayout = new QVBoxLayout(m_listArea);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    // The list can change width while the screen does not, for instance when the pane is resized,
    // so its resizes are watched separately.
    m_listArea->installEventFilter(this);
    columnLayout->addWidget(m_listArea, 1);

    auto *bodyHolder = new QWidget;
    auto *holderLayout = new QVBoxLayout(bodyHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(m_column);
    m_scaffold = new AppScaffold(l10n.navPorts(), {}, bodyHolder, {}, true);
    m_frameLayout->addWidget(new RefreshOnShow(m_services->dataVersion, [this] { _onChanged(); }, m_scaffold));

    // Both subscriptions and the RefreshOnShow above end in _onChanged, so every source of change
    // has the same effect.
    m_portSub = m_services->listenPortChanges([this](PortId) { _onChanged(); });
    m_versionSub = m_services->portsVersion.listen([this] { _onChanged(); });
    // The frame depends on the width of the whole window, which can change without a resize of
    // this widget.
    window()->installEventFilter(this);
    // Has to come before the load: _load calls _rebuild straight away, and that draws with the
    // layout measured here. It is forced because there is no earlier layout to compare with.
    _relayout(true);
    _start(_load());
}

bool PortsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only listens. The event goes on to the base class and is not consumed.
    if (m_started && event->type() == QEvent::Resize && (watched == m_listArea || watched == window()))
        _relayout();
    return QWidget::eventFilter(watched, event);
}

void PortsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_started)
        _relayout();
}

void PortsScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_started) {
        // Title, hint and button label are set by hand because these widgets are kept. The texts
        // in the toolbar options, the groups and the rows are made new by the forced relayout.
        const AppLocalizations &l10n = L10nContext::l10n(this);
        m_scaffold->setTitle(l10n.navPorts());
        m_search->setHint(l10n.portsSearchHint());
        m_newPort->setLabel(l10n.commonNewPort());
        _relayout(true);
    }
}

// ---- layout -------------------------------------------------------------------------------

PortsLayout PortsScreen::_measure() const
{
    const double windowWidth = window()->width();
    // Before the first layout pass the list has no width; the window's width stands in until the
    // resize of the list area brings the real one.
    const double listWidth = m_listArea && m_listArea->width() > 0 ? m_listArea->width() : windowWidth;
    return PortsLayout::of(windowWidth, listWidth);
}

// Does as little as the change requires. If neither the frame nor the table width class changed,
// nothing happens, so dragging a window edge does not rebuild the rows at each step. If only the
// table changed, the rows are rebuilt; if the frame changed or force is set, the toolbar and the
// pane host are adjusted too.
void PortsScreen::_relayout(bool force)
{
    PortsLayout next = _measure();
    const bool frameChanged = force || !m_framed || !next.sameFrame(m_layout);
    if (!frameChanged && next.wideTable == m_layout.wideTable)
        return;
    if (frameChanged) {
        // The list width follows the frame; the pane takes its share of the window first.
        m_layout = next;
        m_framed = true;
        _buildToolbar();
        QWidget *holder = m_scaffold->body();
        // Entering split mode hands the column to a new pane host. Its callbacks clear the
        // selection when the pane is closed and move it through the ports by a step.
        if (m_layout.split && !m_paneHost) {
            m_paneHost = new SidePaneHost(m_services->store(), m_column, nullptr, {}, nullptr,
                                          [this] {
                                              m_selectedUid.reset();
                                              _markSelection();
                                              _updatePane();
                                          },
                                          [this](int delta) { _step(delta); });
            holder->layout()->addWidget(m_paneHost);
        } else if (!m_layout.split && m_paneHost) {
            // The column must leave the host before the host is dropped, since a deleted widget
            // takes its children with it.
            m_column->setParent(holder);
            holder->layout()->addWidget(m_column);
            // Qt hides a widget when its parent changes, so it has to be shown again.
            m_column->show();
            dropLater(m_paneHost);
            m_paneHost = nullptr;
        }
    }
    // The list area's new width arrives as its resize, which measures again.
    m_layout = next;
    _rebuild();
}

// Arranges the same four controls for the current layout. They are reused rather than made anew,
// so the typed search text and its focus handling stay with one field; only the row around them is
// replaced. m_layout must be set before the call.
void PortsScreen::_buildToolbar()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    m_roleControl->setOptions(QList<ChoiceOption<QString>>{{QStringLiteral("team"), l10n.commonAll()},
                                                           {QStringLiteral("owner"), l10n.portsRoleOwner()},
                                                           {QStringLiteral("member"), l10n.portsRoleMember()}});
    m_roleControl->setValue(m_role);
    // The first chip has an empty id and means all ports; _load sends no status filter for it.
    QList<ChoiceOption<QString>> chips{{QString(), l10n.commonAll()}};
    for (const QString &status : groupOrder)
        chips.push_back({status, portStatusLabel(l10n, status)});
    m_statusChips->setOptions(chips);
    m_statusChips->setValue(m_status);

    // The controls move into a new row; the old one goes.
    for (QWidget *w : {static_cast<QWidget *>(m_search), static_cast<QWidget *>(m_roleControl),
                       static_cast<QWidget *>(m_statusChips), static_cast<QWidget *>(m_newPort)})
        w->setParent(m_toolbarHost);
    // By now the shared controls belong to the toolbar host, so dropping the old row does not
    // delete them. takeAt gives up the layout item as well, which has to be deleted separately
    // from its widget.
    while (QLayoutItem *item = m_toolbarLayout->takeAt(0)) {
        dropLater(item->widget());
        delete item;
    }
    const int side = m_layout.compact ? 16 : 24;
    if (m_layout.compact) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(side, 8, side, 8);
        column->setSpacing(8);
        // An earlier wide layout may have fixed the width, which sets minimum and maximum alike.
        // Both are reset so the field can fill the row again.
        m_search->setMinimumWidth(0);
        m_search->setMaximumWidth(QWIDGETSIZE_MAX);
        column->addWidget(m_search);
        m_roleControl->setExpand(true);
        column->addWidget(m_roleControl);
        // The chips and the button stay children of the toolbar host, only hidden. A status chosen
        // earlier in a wider window remains in m_status and still filters the list.
        m_statusChips->hide();
        m_newPort->hide();
        m_toolbarLayout->addWidget(box);
    } else {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        if (m_layout.split)
            m_search->setFixedWidth(240);
        else if (m_layout.boardWide)
            m_search->setFixedWidth(300);
        else {
            m_search->setMinimumWidth(0);
            m_search->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        // The field takes the free space only when it has no fixed width; in the board layouts the
        // chips take it.
        line->addWidget(m_search, m_layout.boardWide ? 0 : 1);
        m_roleControl->setExpand(false);
        line->addWidget(m_roleControl);
        if (m_layout.boardWide) {
            line->addWidget(m_statusChips, 1);
            m_statusChips->show();
        } else {
            m_statusChips->hide();
        }
        line->addWidget(m_newPort);
        m_newPort->show();
        m_toolbarLayout->addWidget(new ToolbarScope(ToolbarPadding::symmetric(side, 0), row));
    }
    // Moving the controls to another parent hid them; the chips and the button were dealt with in
    // the branches above.
    m_search->show();
    m_roleControl->show();
}

QList<BoardGroup *> PortsScreen::groups() const
{
    QList<BoardGroup *> out;
    if (!m_rowsLayout)
        return out;
    // The layout also holds banners, the button and a stretch; the cast gives null for these, and
    // they are skipped.
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (auto *group = qobject_cast<BoardGroup *>(m_rowsLayout->itemAt(i)->widget()))
            out << group;
    return out;
}

QList<BoardRow *> PortsScreen::rows() const
{
    return m_rows;
}

// Finds the row by the "uid" property that _fillList puts on it. Returns null when the port is not
// drawn.
BoardRow *PortsScreen::rowOf(const QString &uid) const
{
    for (BoardRow *row : m_rows)
        if (row->property("uid").toString() == uid)
            return row;
    return nullptr;
}

StatusCell *PortsScreen::statusCellOf(const QString &uid) const
{
    BoardRow *row = rowOf(uid);
    return row ? row->findChild<StatusCell *>(QStringLiteral("portStatusCell")) : nullptr;
}

QList<QWidget *> PortsScreen::invitationBanners() const
{
    return m_banners;
}

void PortsScreen::_rebuild()
{
    if (!m_started)
        return;
    // The order of the checks matters. Loading comes first; an error takes the whole area only
    // when there are no ports, so a failed reload over 12 ports keeps the 12 rows. Without ports,
    // a single invitation is still enough for the list, as its banner has to be shown.
    BodyKind kind = BodyKind::list;
    if (m_loading)
        kind = BodyKind::skeleton;
    else if (m_error && m_ports.isEmpty())
        kind = BodyKind::error;
    else if (m_ports.isEmpty() && m_invitations.isEmpty())
        kind = BodyKind::empty;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const int side = m_layout.compact ? 16 : 24;
    // A list body is kept from one rebuild to the next, so the scroll area and its position
    // survive. The other kinds are made anew each time, which also puts a new error or new texts
    // on the screen.
    if (kind != m_kind || !m_body || kind != BodyKind::list) {
        // The pointers below refer to widgets inside the old body, so they are all cleared
        // together with it.
        dropLater(m_body);
        m_body = nullptr;
        m_scroll = nullptr;
        m_rowsLayout = nullptr;
        m_showMore = nullptr;
        m_rows.clear();
        m_banners.clear();
        m_kind = kind;
        switch (kind) {
        case BodyKind::skeleton: {
            auto *box = new QWidget;
            auto *layout = new QVBoxLayout(box);
            layout->setContentsMargins(side, 12, side, 12);
            layout->addWidget(new BoardSkeleton);
            layout->addStretch(1);
            m_body = box;
            break;
        }
        case BodyKind::error:
            m_body = new ErrorState(m_error, [this] { _restart(); });
            break;
        case BodyKind::empty: {
            auto *box = new QWidget;
            auto *layout = new QVBoxLayout(box);
            layout->addStretch(1);
            layout->addWidget(new EmptyState(AppIcons::briefcase, l10n.portsEmptyTitle(), l10n.portsEmptyHint()));
            auto *button = new AppButton(l10n.commonNewPort(), [this] { openCreatePort(this); });
            button->setLeadingIcon(AppIcons::plus);
            layout->addWidget(button, 0, Qt::AlignHCenter);
            layout->addStretch(2);
            m_body = box;
            break;
        }
        case BodyKind::list: {
            auto *pull = new PullToRefresh;
            // The returned task lasts as long as the load does. The screen is held weakly because
            // a refresh can be asked for when it is already gone.
            pull->setOnRefresh([self = QPointer<PortsScreen>(this)]() -> QCoro::Task<void> {
                if (self)
                    co_await self->_load();
            });
            m_scroll = new QScrollArea;
            m_scroll->setFrameShape(QFrame::NoFrame);
            m_scroll->setWidgetResizable(true);
            m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_scroll->viewport()->setAutoFillBackground(false);
            pull->setContent(m_scroll);
            m_body = pull;
            break;
        }
        }
        m_listLayout->addWidget(m_body, 1);
    }
    if (kind == BodyKind::list)
        _fillList();
    _updatePane();
}

void PortsScreen::_fillList()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const DateFormatting dates(this);
    const int side = m_layout.compact ? 16 : 24;
    // The rows are built outside the shown tree and put in at once: building a thousand rows
    // inside it would queue events for every one of them.
    auto *content = new QWidget;
    // Together with the viewport setting in _rebuild this lets the background behind the list show
    // through.
    content->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(content);
    m_rowsLayout->setSpacing(14);
    m_rowsLayout->setContentsMargins(side, 8, side, 24);
    m_rows.clear();
    m_banners.clear();
    m_showMore = nullptr;

    for (const PortMember &invitation : std::as_const(m_invitations)) {
        // The invitation is captured by value, since a load can replace m_invitations while the
        // banner is still there.
        auto *banner = new _InvitationBanner(l10n, invitation, [this, invitation](bool accept) {
            _start(_answer(invitation, accept));
        });
        m_banners << banner;
        m_rowsLayout->addWidget(banner);
    }

    const std::vector<BoardColumn> columns = columnsFor(l10n, m_layout);
    // Read once, so all rows are measured against the same day even if midnight passes meanwhile.
    const QDate today = m_services->now().date();
    for (const QString &status : groupOrder) {
        std::vector<QWidget *> rows;
        for (const Port &port : std::as_const(m_ports)) {
            if (port.status() != status)
                continue;
            PortRowOptions options;
            // No columns means the narrow row form; four columns give the normal table and six the
            // wide one.
            options.columns = !columns.empty();
            options.wideTable = columns.size() > 4;
            options.selected = m_selectedUid && *m_selectedUid == port.uid();
            options.today = today;
            const QString uid = port.uid();
            // The handler keeps the uid and looks the port up when tapped, so it acts on the data
            // held then and not on a copy from the time of drawing. If the port has left the list,
            // the tap does nothing.
            options.onTap = [this, uid] {
                for (const Port &p : std::as_const(m_ports))
                    if (p.uid() == uid)
                        return _tap(p);
            };
            // Only the owner of a port that is not closed gets a status action; for other rows
            // onStatus stays unset.
            if (port.isOwner() && !port.isClosed())
                options.onStatus = [this, uid] {
                    for (const Port &p : std::as_const(m_ports))
                        if (p.uid() == uid)
                            return _start(_changeStatus(p));
                };
            BoardRow *row = _portRow(l10n, dates, port, options);
            row->setProperty("uid", uid);
            m_rows << row;
            rows.push_back(row);
        }
        // A status without ports gets no heading.
        if (rows.empty())
            continue;
        auto *group = new BoardGroup(portStatusLabel(l10n, status), portStatusColor(status), int(rows.size()),
                                     m_collapsed.contains(status), [this, status] { _toggle(status); }, rows, columns,
                                     columns.empty() ? QString() : l10n.portName());
        // _toggle finds the group by this property, as rowOf finds a row by its uid.
        group->setProperty("status", status);
        m_rowsLayout->addWidget(group);
    }

    if (m_hasMore) {
        m_showMore = new AppButton(l10n.showMore(), [this] { _start(_load(true)); }, AppButtonVariant::secondary);
        // A rebuild can happen while the next page is on its way, so the new button takes over the
        // loading state of the old one.
        m_showMore->setLoading(m_loadingMore);
        m_rowsLayout->addWidget(m_showMore, 0, Qt::AlignHCenter);
    }
    m_rowsLayout->addStretch(1);
    // The old rows may hold the control whose click got here: they go later.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // takeWidget hands the old content back to us. Without it, setWidget would delete the old rows
    // on the spot.
    if (QWidget *old = m_scroll->takeWidget())
        dropLater(old);
    m_scroll->setWidget(content);
    // Once the new rows are laid out, the list stays where it was.
    QTimer::singleShot(0, m_scroll, [scroll = m_scroll, scrolled] { scroll->verticalScrollBar()->setValue(scrolled); });
}

// Changes the rows in place, so selecting a port needs no rebuild of the list.
void PortsScreen::_markSelection()
{
    for (BoardRow *row : std::as_const(m_rows))
        row->setSelected(m_selectedUid && row->property("uid").toString() == *m_selectedUid);
}

// Fills both panes from the current state: the overview for when nothing is selected, and the
// summary of the selected port. Does nothing outside split mode.
void PortsScreen::_updatePane()
{
    if (!m_paneHost)
        return;
    const std::optional<Port> port = selectedPort();
    // An unset m_myTasks means not asked yet. The overview is built now without the tasks, and
    // _loadMyTasks calls back here when they arrive; by then the value is set, so this does not go
    // round again.
    if (!m_myTasks)
        _start(_loadMyTasks());
    auto *overview = new PortsOverview(
        m_ports, m_myTasks, [this](const Port &p) {
            m_selectedUid = p.uid();
            _markSelection();
            _updatePane();
        },
        [this](const TaskItem &task) {
            // The task key goes through QUrlQuery so that special characters in it are encoded. A
            // key of A-7 gives the port's route followed by ?task=A-7.
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("task"), task.key);
            if (Navigator *navigator = Navigator::of(this))
                navigator->push(AppRoutes::port(task.portUid) + u'?' + query.toString(QUrl::FullyEncoded));
        });
    m_paneHost->setEmptyPane(overview);
    if (port) {
        const QString uid = port->uid();
        auto *summary = new PortSummary(
            *port,
            [this] {
                m_selectedUid.reset();
                _markSelection();
                _updatePane();
            },
            [this, uid] {
                // The summary opens its port only while that port is still the selected one and
                // still in the list.
                if (const auto p = selectedPort(); p && p->uid() == uid)
                    _start(_open(*p));
            });
        m_paneHost->setPane(summary, uid);
    } else {
        m_paneHost->setPane(nullptr, {});
    }
}

// ---- operations ---------------------------------------------------------------------------

void PortsScreen::_onSearch()
{
    // Every keystroke starts the wait anew.
    m_debounce = m_services->startTimer()(searchDelay, [this] {
        m_debounce.reset();
        _restart();
    });
}

void PortsScreen::_restart()
{
    // With the list emptied, _load shows the skeleton. Rows found by the old filter are thus not
    // mistaken for the result of the new one.
    m_ports.clear();
    _start(_load());
}

void PortsScreen::_onChanged()
{
    if (!m_started)
        return;
    // Drops the viewer's tasks too; the pane asks for them again in the rebuild that _load
    // triggers. The ports are left in place, so the reload happens behind the visible rows.
    m_myTasks.reset();
    _start(_load());
}

void PortsScreen::_setRole(const QString &role)
{
    m_role = role;
    m_roleControl->setValue(role);
    _restart();
}

void PortsScreen::_setStatus(const QString &status)
{
    m_status = status;
    m_statusChips->setValue(status);
    // Choosing a status opens its group, or the filtered list could show nothing but a collapsed
    // heading.
    m_collapsed.remove(status);
    _restart();
}

// m_collapsed is the lasting record that _fillList reads for new groups; the groups already drawn
// are changed directly, without a rebuild.
void PortsScreen::_toggle(const QString &status)
{
    const bool collapse = !m_collapsed.contains(status);
    if (collapse)
        m_collapsed.insert(status);
    else
        m_collapsed.remove(status);
    for (BoardGroup *group : groups())
        if (group->property("status").toString() == status)
            group->setCollapsed(collapse);
}

// Invitations are an extra to the list: a failed request counts as no invitations and does not
// turn into an error for the ports.
QCoro::Task<QList<PortMember>> PortsScreen::_loadInvitations()
{
    const qint64 userId = _userId();
    if (!userId)
        co_return QList<PortMember>{};
    PortsApi api = _api();
    try {
        auto asking = api.invitations(userId);
        co_return co_await std::move(asking);
    } catch (...) {
        co_return QList<PortMember>{};
    }
}

QCoro::Task<void> PortsScreen::_load(bool more)
{
    QPointer<PortsScreen> self(this);
    // Every load takes a number, and only the newest may store its answer. If load 4 for an old
    // search answers after load 5 has started, it finds 5 in m_loadSeq and is dropped.
    const qint64 seq = ++m_loadSeq;
    // m_page moves on only after a success. With page 2 shown, a further load asks for page 3, and
    // if that fails the next try asks for page 3 again.
    const int page = more ? m_page + 1 : 1;
    if (more) {
        // Only the button shows it; the rows stay as they are.
        m_loadingMore = true;
        if (m_showMore)
            m_showMore->setLoading(true);
    } else {
        // The skeleton is only for an empty list; with rows present they stay visible during the
        // reload.
        if (m_ports.isEmpty())
            m_loading = true;
        _rebuild();
    }

    PortsApi api = _api();
    const QString search = m_search->text().trimmed();
    const std::optional<QString> status = m_status.isEmpty() ? std::nullopt : std::optional<QString>(m_status);
    // Both requests run at once.
    auto listing = api.list(page, m_role, search, status);
    // The tasks start when they are created, so awaiting them one after the other below does not
    // make the second request wait for the first.
    std::optional<QCoro::Task<QList<PortMember>>> inviting;
    if (!more)
        inviting.emplace(_loadInvitations());
    std::optional<Page<Port>> answer;
    std::exception_ptr failure;
    try {
        answer = co_await std::move(listing);
    } catch (...) {
        // The failure is stored and handled later, so the invitation request is awaited in either
        // case.
        failure = std::current_exception();
    }
    std::optional<QList<PortMember>> invitations;
    if (inviting)
        invitations = co_await std::move(*inviting);
    // self is checked first, as m_loadSeq may be read only while the screen exists. A dropped load
    // leaves the loading flags alone; they belong to the newer load, which clears them.
    if (!self || self->m_loadSeq != seq)
        co_return;
    if (answer) {
        QList<Port> items(answer->items.begin(), answer->items.end());
        // A further page is appended, a first page replaces everything. Invitations are asked for
        // only with the first page, so a further one leaves them as they are.
        m_ports = more ? m_ports + items : items;
        if (invitations)
            m_invitations = *invitations;
        m_page = page;
        m_hasMore = answer->hasMore;
        m_error = nullptr;
    } else {
        // The ports loaded earlier are kept; _rebuild shows the error only if there are none.
        m_error = failure;
    }
    m_loading = false;
    m_loadingMore = false;
    _rebuild();
}

QCoro::Task<void> PortsScreen::_loadMyTasks()
{
    // _updatePane can run several times before the answer is in; this keeps it to one request at a
    // time.
    if (m_myTasksLoading)
        co_return;
    QPointer<PortsScreen> self(this);
    const qint64 userId = _userId();
    if (!userId) {
        // An empty list, not an unset one: unset would make the next _updatePane ask again.
        m_myTasks = QList<TaskItem>{};
        co_return;
    }
    m_myTasksLoading = true;
    TasksApi tasks(m_services->api());
    QList<TaskItem> open;
    try {
        auto asking = tasks.tasks({.status = QStringLiteral("task"), .assignee = userId});
        const QList<TaskItem> all = co_await std::move(asking);
        for (const TaskItem &task : all)
            if (task.group != TaskGroup::done)
                open << task;
    } catch (...) {
        // A failure also ends as an empty list. Leaving it unset would send _updatePane, called
        // below, straight into another request; the next try comes after a change event.
        open.clear();
    }
    if (!self)
        co_return;
    m_myTasksLoading = false;
    m_myTasks = open;
    _updatePane();
}

// The new version takes the old one's place in the list, so the order stays. A uid that is not in
// the list changes nothing.
void PortsScreen::_replace(const Port &port)
{
    for (Port &p : m_ports)
        if (p.uid() == port.uid())
            p = port;
}

// The port is taken by value because m_ports can be replaced while the dialog or the request is
// open. This copy is also what the row goes back to if the change is refused.
QCoro::Task<void> PortsScreen::_changeStatus(Port port)
{
    QPointer<PortsScreen> self(this);
    auto picking = pickPortStatus(this, port.status());
    const std::optional<QString> picked = co_await std::move(picking);
    // A closed dialog or the same status again ends here, without a request.
    if (!self || !picked || *picked == port.status())
        co_return;
    // The new status is shown before the service has confirmed it: the row moves to its new group
    // at once, and the answer then confirms or undoes that.
    Json changed = port.json();
    changed["status"] = picked->toStdString();
    _replace(Port(std::move(changed)));
    _rebuild();

    PortsApi api = _api();
    const QString uid = port.uid();
    // Shared between this coroutine and the action, so the action has a valid place to write to
    // even if this coroutine has already ended.
    auto answered = std::make_shared<std::optional<Port>>();
    const QString next = *picked;
    const ServiceAction action = [api, uid, next, answered]() mutable -> QCoro::Task<void> {
        auto updating = api.update(uid, Json{{"status", next.toStdString()}});
        *answered = co_await std::move(updating);
    };
    auto running = runPortAction(this, className, action);
    const bool done = co_await std::move(running);
    if (!self)
        co_return;
    // The service's version replaces the guess, bringing along whatever else it changed on the
    // port.
    if (done && *answered) {
        _replace(**answered);
    } else {
        // Only this port goes back, and only while it still shows the refused status: a page
        // loaded meanwhile and other changes stay.
        for (Port &p : m_ports)
            if (p.uid() == uid && p.status() == next)
                p = port;
    }
    _rebuild();
}

QCoro::Task<void> PortsScreen::_answer(PortMember invitation, bool accept)
{
    QPointer<PortsScreen> self(this);
    PortsApi api = _api();
    const qint64 id = invitation.id();
    const ServiceAction action = [api, id, accept]() mutable -> QCoro::Task<void> {
        auto answering = api.answerInvitation(id, accept);
        co_await std::move(answering);
    };
    // Looked up before the wait, while the screen is sure to exist; declining has no success text.
    const std::optional<QString> success =
        accept ? std::optional<QString>(L10nContext::l10n(this).portInvitationAccepted()) : std::nullopt;
    auto running = runAction(this, action, success);
    const bool done = co_await std::move(running);
    // The reload fetches ports and invitations together, so the answered banner and the list are
    // brought up to date in one step.
    if (done && self)
        co_await self->_load();
}

QCoro::Task<void> PortsScreen::_open(Port port)
{
    QPointer<PortsScreen> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Waits until the opened page is left, then loads again, so changes made there show up in the
    // list.
    auto opening = navigator->pushAndWait(AppRoutes::port(port.uid()));
    co_await std::move(opening);
    if (self)
        co_await self->_load();
}

// Without a pane a tap opens the port directly. In split mode the first tap selects it, a second
// one within doubleTapWithin opens it, and a slower second one clears the selection.
void PortsScreen::_tap(const Port &port)
{
    const QString uid = port.uid();
    const std::chrono::milliseconds now = m_services->monotonicNow();
    const bool twice = m_lastTap && m_lastTap->first == uid && now - m_lastTap->second <= doubleTapWithin;
    // Only the latest tap is remembered, so a tap on another port in between breaks the pair.
    m_lastTap = std::make_pair(uid, now);
    if (!m_layout.split || twice) {
        // Forgetting the tap makes a quick third one count as a first tap and not as another
        // double tap.
        m_lastTap.reset();
        _start(_open(port));
        return;
    }
    if (m_selectedUid == uid)
        m_selectedUid.reset();
    else
        m_selectedUid = uid;
    _markSelection();
    _updatePane();
}

void PortsScreen::_step(int delta)
{
    if (!m_selectedUid)
        return;
    for (qsizetype i = 0; i < m_ports.size(); ++i) {
        if (m_ports[i].uid() != *m_selectedUid)
            continue;
        // The selection stops at both ends and does not wrap: with three ports and the last one
        // selected, a step of 1 gives index 3 and nothing changes. If the selected port is not in
        // the list, the loop ends without a move.
        const qsizetype next = i + delta;
        if (next < 0 || next >= m_ports.size())
            return;
        m_selectedUid = m_ports[next].uid();
        _markSelection();
        _updatePane();
        // The pane can be stepped without touching the list, so the list is scrolled to bring the
        // newly selected row into view.
        if (BoardRow *row = rowOf(*m_selectedUid); row && m_scroll)
            m_scroll->ensureWidgetVisible(row);
        return;
    }
}

} // namespace velmora
