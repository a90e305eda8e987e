// The toolbars and the filter controls of the my-tasks list.
#include "features/tasks/presentation/tasks_screen.h"

#include "app/app_services.h"
#include "app/shell/toolbar_scope.h"
#include "core/icons/app_icon.h"
#include "core/layout/tap_area.h"
#include "core/run_detached.h"
#include "core/theme/app_theme.h"
#include "core/widgets/board/board_wide.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/controls/segmented_control.h"
#include "core/widgets/controls/select_button.h"
#include "core/widgets/controls/sideways_scroll_area.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/rounded_frame.h"
#include "core/widgets/views/section_label.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "features/tasks/presentation/pick_sheets.h"
#include "features/tasks/presentation/task_buttons.h"
#include "features/tasks/presentation/task_marks.h"
#include "features/tasks/presentation/tasks_filters.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace velmora {

namespace {

// The array order is the order of the tab chips. Each value travels through the chips as an int
// and is cast back to MyTab in the callback.
constexpr MyTab allTabs[] = {MyTab::active, MyTab::doing, MyTab::done, MyTab::all};
constexpr int toolbarGap = 12;

// Returned without a parent, so the layout it is added to has to give it one.
QWidget *spacer(int height)
{
    auto *space = new QWidget;
    space->setFixedHeight(height);
    return space;
}

} // namespace

// Both toolbars build their tabs here: the wide one passes false, the compact one true for a
// single row. A choice goes back through setTab().
QWidget *_TasksContent::_tabChips(bool singleRow)
{
    const QList<TaskItem> tasks = _tasks();
    QList<ChoiceOption<int>> options;
    // The counts are those of the scope, before the port and priority filters.
    for (MyTab tab : allTabs)
        options.append({int(tab), _tabLabel(tab), std::nullopt, int(tabCount(tasks, tab))});
    // The callback is stored in the control, so it holds a QPointer, which reads null once this
    // widget is destroyed, instead of a bare this.
    QPointer<_TasksContent> self(this);
    auto *chips = new ChipGroup(options, int(m_tab),
                                [self](const int &tab) {
                                    if (self)
                                        self->setTab(MyTab(tab));
                                },
                                singleRow);
    chips->setObjectName(QStringLiteral("tabs"));
    return chips;
}

// The option values are the argument of _setScope() itself: false for the user's own tasks, true
// for the team's. `raised` picks the style and is also passed on as the control's last argument.
QWidget *_TasksContent::_scopeSwitch(bool raised)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    QList<ChoiceOption<bool>> options{{false, l10n.taskScopeMine(), AppIcons::user},
                                      {true, l10n.commonTeam(), AppIcons::users}};
    QPointer<_TasksContent> self(this);
    auto *control = new SegmentedControl(options, _teamScope(),
                                         [self](const bool &team) {
                                             if (self)
                                                 self->_setScope(team);
                                         },
                                         raised ? SegmentedStyle::raised : SegmentedStyle::tinted, raised);
    control->setObjectName(QStringLiteral("scope"));
    return control;
}

// Builds the wide toolbar in two parts: tabs and filters sit in a strip that scrolls sideways,
// while the scope switch and the new-task button stand beside it and so stay in view however far
// the strip is scrolled.
QWidget *_TasksContent::_toolbar()
{
    // The QPointer would clear itself only when the old button is destroyed. Resetting it here
    // makes filterButton() null from the moment the wide toolbar is built.
    m_filterButton = nullptr;
    auto *strip = new QWidget;
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(0);
    QWidget *chips = _tabChips(false);
    // One line inside the scrolling row: the wrapping chips keep their natural size.
    chips->setFixedSize(chips->sizeHint());
    stripRow->addWidget(chips);
    // Tests the scope's tasks before the port and priority filters. A filter that matches nothing
    // therefore leaves its own controls in place, and the user can still undo it.
    if (!_tasks().isEmpty()) {
        stripRow->addSpacing(10);
        auto *divider = new RoundedFrame(nullptr, 0, &AppColors::border, nullptr);
        divider->setFixedSize(1, 24);
        stripRow->addWidget(divider, 0, Qt::AlignVCenter);
        stripRow->addSpacing(10);
        stripRow->addWidget(_filters());
    }
    // Takes up the spare width when the strip is wider than its contents, which keeps the chips
    // and filters at the left.
    stripRow->addStretch(1);

    auto *scroll = new SidewaysScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip grows to fill the viewport but is not shrunk below its minimum size; what exceeds
    // the viewport is reached by scrolling. This is why the chips and the port button set their
    // own minimum widths.
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    // The scroll area takes ownership of the strip. QScrollArea needs the strip's layout to be in
    // place before this call.
    scroll->setWidget(strip);
    scroll->setFixedHeight(int(TapArea::areaHeight));
    scroll->setObjectName(QStringLiteral("toolbarStrip"));

    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    // The stretch factor gives the strip whatever width the switch and the button leave over.
    line->addWidget(scroll, 1);
    if (_canOversee()) {
        line->addSpacing(toolbarGap);
        line->addWidget(_scopeSwitch(false));
    }
    if (!_writable().isEmpty()) {
        line->addSpacing(toolbarGap);
        QPointer<_TasksContent> self(this);
        line->addWidget(newTaskButton(this, true, [self] {
            if (self)
                runDetached("_TasksContent", self->_create());
        }));
    }
    return new ToolbarScope(ToolbarPadding::symmetric(16), row);
}

// Builds the narrow toolbar. It has room for the tabs, a filter button and the new-task button;
// the scope switch and the filters move into the modal that _openFilters() shows.
QWidget *_TasksContent::_compactToolbar()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const AppColors &colors = AppThemeContext::colors(this);
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 6, 10, 0);
    line->setSpacing(0);
    line->addWidget(_tabChips(true), 1);
    line->addSpacing(6);
    QPointer<_TasksContent> self(this);
    auto *filter = new AppIconButton(AppIcons::filter, l10n.taskFilters(), [self] {
        if (self)
            self->_openFilters();
    });
    filter->setBoxSize(44);
    filter->setIconSize(19);
    // The filters themselves are not visible in this toolbar, so the dot and the link colour are
    // what tell the user that the list is narrowed.
    if (_filtered()) {
        filter->setDot(true);
        filter->setIconColor(colors.link);
    }
    m_filterButton = filter;
    line->addWidget(filter);
    if (!_writable().isEmpty())
        line->addWidget(newTaskButton(this, false, [self] {
            if (self)
                runDetached("_TasksContent", self->_create());
        }));
    return row;
}

// Builds the inline filters of the wide toolbar. The port button appears from two ports up,
// because with one there is nothing to choose between; the high-priority chip is there in either
// case.
QWidget *_TasksContent::_filters()
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const AppColors &colors = AppThemeContext::colors(this);
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QPointer<_TasksContent> self(this);
    const QList<PortEntry> ports = _filterPorts();
    if (ports.size() >= 2) {
        std::optional<PortEntry> chosen;
        for (const PortEntry &port : ports)
            if (m_filter.portId == port.id)
                chosen = port;
        QWidget *leading = chosen ? static_cast<QWidget *>(new PortLogo(chosen->name, chosen->id, 24))
                                  : new AppIcon(AppIcons::briefcase, 16, 1.9, colors.textMuted);
        // The list is captured by value, so the picker offers the ports as they were when this
        // button was built.
        auto *select = new SelectButton(
            chosen ? chosen->name : l10n.taskAllPorts(),
            [self, ports] {
                if (self)
                    runDetached("_TasksContent", self->_pickFilterPort(ports));
            },
            leading);
        select->setActive(chosen.has_value());
        // Never squeezed below its label in the scrolling row, at most 200 wide.
        select->setMaximumWidth(200);
        // With a size hint of 150 the button may be 150 to 200 wide; with a hint of 260 both
        // limits are 200, so the width is fixed there and the label has to fit.
        select->setMinimumWidth(std::min(200, select->sizeHint().width()));
        select->setObjectName(QStringLiteral("portFilter"));
        row->addWidget(select);
        row->addSpacing(8);
    }
    auto *high = new _FilterChip(
        l10n.taskFilterHigh(), m_filter.highOnly,
        [self] {
            // The flag is read at the moment of the click, so the toggle starts from the current
            // filter and not from the one the chip was built with.
            if (self)
                self->setFilter(self->m_filter.copyWith({.highOnly = !self->m_filter.highOnly}));
        },
        new PriorityMark(TaskPriority::high, 14));
    high->setObjectName(QStringLiteral("highFilter"));
    row->addWidget(high);
    return box;
}

// Takes the ports by value so that the coroutine frame owns them while the picker is open. Id 0
// stands for "all ports" among the options: with no port set the picker starts on 0, picking 7
// filters by port 7, and picking 0 clears the port.
QCoro::Task<void> _TasksContent::_pickFilterPort(QList<PortEntry> ports)
{
    QPointer<_TasksContent> self(this);
    const AppLocalizations &l10n = L10nContext::l10n(this);
    QList<PickOption<qint64>> options{
        {0, l10n.taskAllPorts(), std::nullopt, [] { return new AppIcon(AppIcons::briefcase, 20, 1.9); }}};
    for (const PortEntry &port : ports)
        options.append({port.id, port.name, std::nullopt, [port] { return new PortLogo(port.name, port.id, 24); }});
    auto picking = pickOne<qint64>(this, options, l10n.commonPort(), m_filter.portId.value_or(0));
    const std::optional<qint64> picked = co_await std::move(picking);
    // This widget may have been destroyed during the wait, so self is checked before any member is
    // touched. An empty result leaves the filter as it was.
    if (!self || !picked)
        co_return;
    setFilter(*picked == 0 ? m_filter.copyWith({.clearPort = true}) : m_filter.copyWith({.portId = *picked}));
}

// Shows the filters in a modal that stays open while choices are made. Its body is emptied and
// refilled from _panel() after each change, so the selected marks follow the new state.
void _TasksContent::_openFilters()
{
    QPointer<_TasksContent> self(this);
    const QString title = L10nContext::l10n(this).taskFilters();
    const ModalBuilder builder = [self, title](QWidget *parent) -> QWidget * {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QPointer<QWidget> panel(body);
        // Every change redraws the screen and then the panel, so the modal shows it at once.
        auto fill = std::make_shared<std::function<void()>>();
        // The function reaches itself through a weak pointer. A shared one stored inside it would
        // form a cycle and keep it alive for good.
        std::weak_ptr<std::function<void()>> again = fill;
        *fill = [self, panel, again] {
            if (!self || !panel)
                return;
            QLayout *layout = panel->layout();
            // takeAt() hands over the layout item but leaves its widget alone, so both need
            // disposal. The widgets are hidden at once but deleted later, because a refill usually
            // runs inside the click handler of one of them.
            while (QLayoutItem *item = layout->takeAt(0)) {
                if (QWidget *w = item->widget()) {
                    w->hide();
                    w->deleteLater();
                }
                delete item;
            }
            // The order matters: the change is applied first, then the screen is rebuilt, then the
            // panel is refilled from the new state. Once the body and its filler are gone, lock()
            // returns null and the refill is skipped.
            const auto update = [self, again](std::function<void()> change) {
                if (!self)
                    return;
                change();
                self->_rebuild();
                if (const auto refill = again.lock())
                    (*refill)();
            };
            for (QWidget *view : self->_panel(update))
                layout->addWidget(view);
        };
        (*fill)();
        // The panel keeps its filler for as long as it lives.
        QObject::connect(body, &QObject::destroyed, body, [fill] {});
        AppModalOptions options;
        options.title = title;
        options.body = body;
        return new AppModal(options, parent);
    };
    // The modal's result is ignored because each choice has already been applied by the time it
    // closes.
    showAppModal(this, builder, ModalSize::sm, [](std::any) {});
}

// Returns the modal's controls in display order and without parents; the caller's layout adopts
// them. The handlers write m_filter directly instead of calling setFilter(), so they depend on
// `update` to redraw the screen and the modal.
QList<QWidget *> _TasksContent::_panel(std::function<void(std::function<void()>)> update)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    QList<QWidget *> views;
    QPointer<_TasksContent> self(this);
    if (_canOversee()) {
        QList<ChoiceOption<bool>> options{{false, l10n.taskScopeMine(), AppIcons::user},
                                          {true, l10n.commonTeam(), AppIcons::users}};
        auto *scope = new SegmentedControl(options, _teamScope(),
                                           [self, update](const bool &team) {
                                               update([self, team] {
                                                   if (self)
                                                       self->_setScope(team);
                                               });
                                           },
                                           SegmentedStyle::raised, true);
        scope->setObjectName(QStringLiteral("scope"));
        views << scope << spacer(14);
    }
    const QList<PortEntry> ports = _filterPorts();
    // An empty value means all ports and is passed on as clearPort.
    const auto setPort = [self, update](std::optional<qint64> port) {
        update([self, port] {
            if (self)
                self->m_filter = port ? self->m_filter.copyWith({.portId = *port})
                                      : self->m_filter.copyWith({.clearPort = true});
        });
    };
    // The same threshold as in _filters(): a lone port is not offered as a choice.
    if (ports.size() >= 2) {
        views << new SectionLabel(l10n.commonPort()) << spacer(6);
        views << new _SideItem(AppIcons::briefcase, nullptr, l10n.taskAllPorts(), !m_filter.portId,
                               [setPort] { setPort(std::nullopt); });
        for (const PortEntry &port : ports) {
            // Tapping the chosen port again clears it: with port 7 set, tapping 7 goes back to all
            // ports, while tapping 9 switches to 9. The captured flag stays current because the
            // items are built anew after each change.
            const bool chosen = m_filter.portId == port.id;
            views << new _SideItem(std::nullopt, new PortLogo(port.name, port.id, 24), port.name, chosen,
                                   [setPort, chosen, id = port.id] {
                                       setPort(chosen ? std::nullopt : std::optional<qint64>(id));
                                   });
        }
    }
    // As in the wide toolbar, this looks at the scope's tasks before filtering, so the priority
    // switch does not vanish when it leaves the list empty.
    if (!_tasks().isEmpty()) {
        views << spacer(16) << new SectionLabel(l10n.taskFilters()) << spacer(6);
        views << new _SideItem(std::nullopt, new PriorityMark(TaskPriority::high, 18), l10n.taskFilterHigh(),
                               m_filter.highOnly, [self, update] {
                                   update([self] {
                                       if (self)
                                           self->m_filter = self->m_filter.copyWith({.highOnly = !self->m_filter.highOnly});
                                   });
                               });
    }
    return views;
}

} // namespace velmora
