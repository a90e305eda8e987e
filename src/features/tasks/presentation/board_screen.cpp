/*
 * Loads the ports, keeps those that boardPorts returns and shows the task board of one of them.
 * The first showEvent sets everything up: it reads the remembered pick and builds an AsyncView,
 * whose loaded list goes to _body. _body chooses the port through _shown and builds a new switcher
 * and tab only when the port or m_version has changed. Both a pick in the switcher and a change of
 * the data elsewhere alter that state first and then call _body again with the list kept in
 * m_ports.
 */
#include "features/tasks/presentation/board_screen.h"

#include "app/app_services.h"
#include "app/shell/app_scaffold.h"
#include "core/run_detached.h"
#include "core/storage/prefs_key_value_store.h"
#include "core/widgets/controls/select_button.h"
#include "core/widgets/views/async_view.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/refresh_on_show.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "features/tasks/application/board_ports.h"
#include "features/tasks/presentation/pick_sheets.h"
#include "features/tasks/presentation/port_tasks_tab.h"
#include "l10n/app_localizations.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace velmora {

BoardScreen::BoardScreen(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

BoardScreen::~BoardScreen() = default;

// Falls back to the first port when nothing was chosen or the chosen one is not in the list.
// m_chosen stays as it is, so with "b" chosen and only "a" and "c" listed "a" is shown, and "b"
// returns once it is listed again.
std::optional<PortRef> BoardScreen::_shown(const QList<PortRef> &ports) const
{
    if (ports.isEmpty())
        return std::nullopt;
    for (const PortRef &port : ports)
        if (m_chosen && port.uid == *m_chosen)
            return port;
    return ports.first();
}

void BoardScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Set up only once: later shows find m_view, and spontaneous ones come from the window system,
    // such as a restored window.
    if (m_view || event->spontaneous())
        return;
    m_services = &AppServicesScope::of(this);
    m_api.emplace(m_services->api());
    // Read before the view exists, because _body needs the choice as soon as the list arrives.
    m_chosen = m_services->store().readString(QString::fromLatin1(portKey));
    QPointer<BoardScreen> self(this);
    TasksApi api = *m_api;
    m_view = new AsyncView<QList<PortRef>>(
        [api]() mutable -> QCoro::Task<QList<PortRef>> {
            auto listing = api.teamPorts();
            const QList<PortRef> ports = co_await std::move(listing);
            co_return boardPorts(ports);
        },
        [self](QWidget *current, const QList<PortRef> &ports, const AsyncViewBase::Reload &) -> QWidget * {
            return self ? self->_body(current, ports) : current;
        },
        nullptr, m_services->portsVersion.value());
    // A new reload key is how the view learns that the list of ports is out of date; the
    // subscription is a member so that it lasts as long as the screen.
    m_portsVersion = m_services->portsVersion.listen([self] {
        if (self && self->m_view)
            self->m_view->setReloadKey(self->m_services->portsVersion.value());
    });
    auto *scaffold = new AppScaffold(L10nContext::l10n(this).taskViewBoard(), {}, m_view);
    auto *page = new RefreshOnShow(
        m_services->dataVersion,
        [self] {
            if (!self || !self->m_view)
                return;
            // A change elsewhere: a new tab with a fresh load.
            ++self->m_version;
            self->_body(self->m_view->content(), self->m_ports);
        },
        scaffold);
    layout()->addWidget(page);
}

QWidget *BoardScreen::_body(QWidget *current, const QList<PortRef> &ports)
{
    m_ports = ports;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    if (!current) {
        current = new QWidget;
        auto *layout = new QVBoxLayout(current);
        layout->setContentsMargins(0, 0, 0, 0);
        m_holder = current;
    }
    const std::optional<PortRef> port = _shown(ports);
    // The key names the tab's content: port "p1" goes from "p1#0" to "p1#1" when m_version grows,
    // which forces a new tab, while a reload that leaves both alone keeps the present tab and its
    // state.
    const QString key = port ? port->uid + u'#' + QString::number(m_version) : QString();
    if (m_tab && key == m_tabKey)
        return current;
    QLayout *layout = current->layout();
    // takeAt hands over the layout item but not its widget, so each is disposed of separately.
    // deleteLater keeps the old widgets alive until control is back in the event loop.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    m_tabKey = key;
    if (!port) {
        auto *empty = new EmptyState(AppIcons::columns, l10n.taskViewBoard(), l10n.taskBoardNoPorts(),
                                     QMargins(16, 36, 16, 36), current);
        empty->setObjectName(QStringLiteral("noBoards"));
        layout->addWidget(empty);
        layout->setAlignment(empty, Qt::AlignCenter);
        return current;
    }
    QPointer<BoardScreen> self(this);
    // With a single port there is nothing to switch to, and the action stays empty.
    SelectButton::Action open;
    if (ports.size() >= 2)
        open = [self] {
            if (self)
                runDetached("BoardScreen", self->_pick());
        };
    auto *switcher = new SelectButton(port->name, open, new PortLogo(port->name, port->id, 24), current);
    switcher->setMaxLabelWidth(200);
    m_switcher = switcher;
    PortTasksTabOptions options;
    options.closed = port->status == u"done";
    options.view = PortTaskView::board;
    options.switcher = switcher;
    auto *tab = new PortTasksTab(port->uid, std::move(options), current);
    m_tab = tab;
    layout->addWidget(tab);
    return current;
}

QCoro::Task<void> BoardScreen::_pick()
{
    QPointer<BoardScreen> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    QList<PickOption<QString>> options;
    for (const PortRef &port : m_ports)
        options.append({port.uid, port.name, std::nullopt,
                        [port] { return new PortLogo(port.name, port.id, 24); }});
    const std::optional<PortRef> shown = _shown(m_ports);
    auto picking = pickOne<QString>(this, options, l10n.commonPort(),
                                    shown ? std::optional<QString>(shown->uid) : std::nullopt);
    const std::optional<QString> picked = co_await std::move(picking);
    // The screen may be gone or hidden by the time the sheet closes; the pick is then dropped and
    // not stored.
    if (!self || !picked || !isVisible())
        co_return;
    m_chosen = *picked;
    // The board changes before the choice is written, so it does not wait for the store. Picking
    // the port already shown leaves the key equal and keeps its tab.
    if (m_view)
        _body(m_view->content(), m_ports);
    auto writing = m_services->store().writeString(QString::fromLatin1(portKey), *picked);
    co_await std::move(writing);
}

} // namespace velmora
