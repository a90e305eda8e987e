#include "features/tasks/presentation/task_row.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/board/board_row.h"
#include "core/widgets/board/board_wide.h"
#include "core/widgets/board/status_cell.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "features/tasks/presentation/assignee_stack.h"
#include "features/tasks/presentation/task_groups.h"
#include "features/tasks/presentation/task_marks.h"
#include "features/tasks/presentation/time_spent.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QVBoxLayout>
#include <QtMath>

namespace velmora {

namespace {

constexpr TextStyle keyStyle{12, 500, 1.4, 0.3};

QHBoxLayout *bareRow(QWidget *owner)
{
    auto *row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

// The height of the last row built in each form: what a row not built yet stands in at, so the
// list does not shift when it is built.
QHash<QString, int> &builtHeights()
{
    // One table for the whole process, made on first use, so a new list starts with heights learnt
    // by an earlier one.
    static QHash<QString, int> heights;
    return heights;
}

// Keeps a view that belongs to the caller out of the row that is taken down.
void rescue(QWidget *view, QWidget *keeper)
{
    if (view) {
        view->hide();
        view->setParent(keeper);
    }
}

} // namespace

void styleTaskTitle(DisplayText *title, const TaskItem &task, QColor AppColors::*role)
{
    const bool done = task.group == TaskGroup::done;
    title->setColorRole(done ? &AppColors::textFaint : role);
    title->setStrikeOut(done);
}

// The options are moved into m_options first and the two views are read from there, since the
// parameter is already emptied by then. This relies on m_options being declared before m_trailing
// and m_handle.
TaskRow::TaskRow(TaskItem task, Options options, QWidget *parent)
    : QWidget(parent), m_task(std::move(task)), m_options(std::move(options)), m_trailing(m_options.trailing),
      m_handle(m_options.handle)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rescue(m_trailing, this);
    rescue(m_handle, this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // An unbuilt row has no views that could take the focus, so it is a Tab stop itself until
    // rebuild() hands that over.
    if (m_options.lazy)
        setFocusPolicy(Qt::TabFocus);
}

TaskRow::~TaskRow() = default;

bool TaskRow::wantsWide() const
{
    return m_options.wide.value_or(boardWide(this));
}

// Gathers the moments at which a row may have to be built or built anew: a row that is not lazy is
// built at polish or show, a lazy one once it is in sight, and a built one again when the language
// or the form changes.
bool TaskRow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // A row inside something hidden on purpose (a closed group) is built once it is shown.
        if (!m_built && !m_options.lazy && !insideHidden())
            rebuild();
        break;
    case QEvent::LanguageChange:
        if (m_built)
            rebuild();
        break;
    case QEvent::FontChange:
        // The font is part of formKey(), so the remembered height no longer fits and the next
        // sizeHint() looks it up again.
        m_standIn = -1;
        break;
    case QEvent::Show:
    case QEvent::ParentChange:
        // A new parent can mean a new window, and the event filter has to move along before the
        // form is judged.
        watchWindow();
        if (m_built) {
            if (wantsWide() != m_wide)
                rebuild();
        } else if (event->type() == QEvent::Show) {
            if (m_options.lazy)
                buildIfSeen();
            else
                rebuild();
        }
        break;
    // A move can bring an unbuilt row into sight. A resize of a built row records its real height
    // for rows of the same form that still wait.
    case QEvent::Move:
    case QEvent::Resize:
        if (!m_built)
            buildIfSeen();
        else if (event->type() == QEvent::Resize && m_row)
            builtHeights().insert(formKey(), height());
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Keeps the event filter on the window the row is in now. The old window is let go first, so a row
// moved between windows does not react to both.
void TaskRow::watchWindow()
{
    if (window() == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window();
    // The window's width sets the form unless the caller fixed it; a lazy row looks before each frame.
    if (!m_options.wide || !m_built)
        m_window->installEventFilter(this);
}

// Joins what sets a row's height: the font, the form, whether there is a subtitle and whether
// there is a handle. A wide row with a subtitle and no handle ends in "|110".
QString TaskRow::formKey() const
{
    const bool subtitle = m_options.subtitle && !m_options.subtitle->isEmpty();
    return font().key() + QLatin1Char('|') + QString::number(int(m_built ? m_wide : wantsWide()))
           + QString::number(int(subtitle)) + QString::number(int(bool(m_handle)));
}

// An unbuilt row asks for no width and for the height of the last built row of its form, or 52
// wide and 64 narrow when there is none. The answer is kept in m_standIn until the font changes,
// so it stays put while other rows are built.
QSize TaskRow::sizeHint() const
{
    if (m_built)
        return QWidget::sizeHint();
    if (m_standIn < 0)
        m_standIn = builtHeights().value(formKey(), qCeil(wantsWide() ? wideHeight : narrowHeight));
    return QSize(0, m_standIn);
}

QSize TaskRow::minimumSizeHint() const
{
    return m_built ? QWidget::minimumSizeHint() : sizeHint();
}

// Some of the row may show: its top is above the bottom of every parent that clips it. Rows
// above the visible part count, so a restored scroll position finds them at their real height.
bool TaskRow::inSight() const
{
    // Adds up the offsets on the way to the window. A row at 300 in a group at 500 has its top at
    // 800 in the list; with the list scrolled to -100 that is 700, out of sight in a viewport 600
    // high, and at -250 it is 550, in sight.
    int top = 0;
    for (const QWidget *w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        top += w->y();
        if (top >= w->parentWidget()->height())
            return false;
    }
    return true;
}

void TaskRow::buildIfSeen()
{
    if (!m_built && isVisible() && inSight())
        rebuild();
}

void TaskRow::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_built)
        return;
    // Tab reached a row not built yet: it is built and hands the focus on to its own views.
    const bool back = event->reason() == Qt::BacktabFocusReason;
    // Building also takes the Tab stop off this row, so the focus has to be passed on here.
    rebuild();
    QWidget *target = m_row;
    // Going backwards the loop keeps overwriting the target, so the last view that takes Tab wins;
    // without one the focus goes to the board row.
    if (back)
        for (QWidget *part : m_row->findChildren<QWidget *>())
            if (part->focusPolicy() & Qt::TabFocus && part->isVisibleTo(m_row))
                target = part;
    target->setFocus(event->reason());
}

// Qt marks a child that was never shown as hidden too. Only together with the explicit mark does
// it mean that hide() was called, so a parent still waiting for its first show does not count.
bool TaskRow::insideHidden() const
{
    for (const QWidget *p = parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (p->testAttribute(Qt::WA_WState_ExplicitShowHide) && p->testAttribute(Qt::WA_WState_Hidden))
            return true;
    return false;
}

// Only looks on and passes the event to the base class, so the window still handles its own
// resizes and updates.
bool TaskRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize && m_built && wantsWide() != m_wide)
            rebuild();
        // Before the window paints: a scroll or a layout elsewhere may have brought the row into sight.
        else if (event->type() == QEvent::UpdateRequest && !m_built)
            buildIfSeen();
    }
    return QWidget::eventFilter(watched, event);
}

// Makes the key with the optional dot and subtitle. The returned widget has no parent yet;
// firstCell() puts it in a layout that takes it over.
QWidget *TaskRow::keyLine()
{
    auto *line = new QWidget;
    auto *row = bareRow(line);
    m_key = new DisplayText(m_task.key, keyStyle, &AppColors::textFaint);
    m_key->setMaxLines(1);
    // With its full width as minimum the key stays whole, and a short line takes the space from
    // the subtitle.
    m_key->setMinimumWidth(m_key->sizeHint().width());
    row->addWidget(m_key);
    // The old views went with the deleted row, so these are cleared in case no subtitle follows.
    m_dot = nullptr;
    m_subtitle = nullptr;
    if (m_options.subtitle && !m_options.subtitle->isEmpty()) {
        m_dot = new DisplayText(QStringLiteral("·"), AppTextStyles::caption, &AppColors::textFaint);
        m_dot->setMaxLines(1);
        m_dot->setMinimumWidth(m_dot->sizeHint().width());
        row->addSpacing(6);
        row->addWidget(m_dot);
        row->addSpacing(6);
        m_subtitle = new DisplayText(*m_options.subtitle, AppTextStyles::caption, &AppColors::textMuted);
        m_subtitle->setMaxLines(1);
        // The subtitle gives way first when the line is short.
        m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(m_subtitle, 1);
    } else {
        row->addStretch(1);
    }
    return line;
}

// Lays out the title cell for the form in m_wide, which rebuild() must have set before. Wide with
// a subtitle puts the key line under the title, wide without one puts the key before it, and
// narrow puts a line of marks below a title of up to two lines.
QWidget *TaskRow::firstCell()
{
    auto *cell = new QWidget;
    auto *row = bareRow(cell);
    if (m_handle) {
        row->addWidget(m_handle, 0, Qt::AlignVCenter);
        // rescue() hid the handle, so it has to be shown again in its new cell.
        m_handle->show();
    }
    m_title = new DisplayText(m_task.title, AppTextStyles::body.withWeight(600), &AppColors::textStrong);
    styleTaskTitle(m_title, m_task, &AppColors::textStrong);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_time = new TimeSpent(m_task);
    const bool withSubtitle = m_options.subtitle && !m_options.subtitle->isEmpty();
    if (m_wide) {
        m_title->setMaxLines(1);
        row->addWidget(new TypeMark(m_task.type, 16), 0, Qt::AlignVCenter);
        if (withSubtitle) {
            row->addSpacing(10);
            auto *texts = new QWidget;
            auto *stack = new QVBoxLayout(texts);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(2);
            stack->addWidget(m_title);
            stack->addWidget(keyLine());
            texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(texts, 1, Qt::AlignVCenter);
        } else {
            row->addSpacing(6);
            QWidget *key = keyLine();
            key->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            row->addWidget(key, 0, Qt::AlignVCenter);
            row->addSpacing(14);
            row->addWidget(m_title, 1, Qt::AlignVCenter);
        }
        row->addSpacing(8);
        row->addWidget(new LevelMark(m_task.level, 16), 0, Qt::AlignVCenter);
        row->addSpacing(8);
        row->addWidget(m_time, 0, Qt::AlignVCenter);
        return cell;
    }
    m_title->setMaxLines(2);
    auto *texts = new QWidget;
    auto *stack = new QVBoxLayout(texts);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    stack->addWidget(m_title);
    auto *marks = new QWidget;
    auto *line = bareRow(marks);
    line->addWidget(new TypeMark(m_task.type, 14), 0, Qt::AlignVCenter);
    line->addSpacing(5);
    QWidget *key = keyLine();
    key->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(key, 1, Qt::AlignVCenter);
    line->addSpacing(7);
    line->addWidget(new LevelMark(m_task.level, 14), 0, Qt::AlignVCenter);
    line->addSpacing(5);
    // The narrow form has no priority cell, so the priority is shown among the marks.
    line->addWidget(new PriorityMark(m_task.priority, 14), 0, Qt::AlignVCenter);
    line->addSpacing(7);
    line->addWidget(m_time, 0, Qt::AlignVCenter);
    stack->addWidget(marks);
    texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(texts, 1, Qt::AlignVCenter);
    return cell;
}

StatusCell *TaskRow::statusCellFor(bool iconOnly)
{
    const AppLocalizations &l10n = L10nContext::l10n(this);
    const QColor color = groupColor(m_task.group);
    StatusCell::Options look;
    look.onTap = m_options.onStatus;
    look.tooltip = l10n.taskMoveTo();
    look.leading = new AppIcon(groupIcon(m_task.group), 14, 2, color);
    look.iconOnly = iconOnly;
    look.soft = true;
    return new StatusCell(TaskLabels::groupLabel(l10n, m_task.group), color, look);
}

void TaskRow::rebuild()
{
    // Set before any view is made, so events that arrive during the build do not start another
    // one.
    m_built = true;
    m_wide = wantsWide();
    if (m_row) {
        // Both views sit inside the old row and would be deleted with it.
        rescue(m_trailing, this);
        rescue(m_handle, this);
        delete m_row;
        m_row = nullptr;
    }
    // Without showStatus nothing sets this again, and it would point into the deleted row.
    m_status = nullptr;
    const AppLocalizations &l10n = L10nContext::l10n(this);
    std::vector<BoardCell> cells;
    QWidget *first = firstCell();
    if (m_wide) {
        if (m_options.showStatus) {
            m_status = statusCellFor(false);
            cells.push_back({statusWidth, m_status});
        }
        StatusCell::Options priority;
        priority.leading = new PriorityMark(m_task.priority, 14);
        priority.soft = true;
        cells.push_back({priorityWidth, new StatusCell(TaskLabels::priorityLabel(l10n, m_task.priority),
                                                       priorityCellColor(m_task.priority), priority)});
        cells.push_back({assigneesWidth, new AssigneeStack(m_task.assignees, 28, 3), Qt::AlignCenter});
        if (m_options.showAction)
            cells.push_back({actionWidth, m_trailing, Qt::AlignCenter});
    } else {
        if (m_options.showStatus) {
            m_status = statusCellFor(true);
            cells.push_back({narrowCellWidth, m_status});
        }
        if (m_trailing)
            cells.push_back({narrowCellWidth, m_trailing, Qt::AlignCenter});
    }
    m_row = new BoardRow(groupColor(m_task.group), first, std::move(cells), m_options.onTap,
                         m_task.key + QLatin1Char(' ') + m_task.title, m_wide ? wideHeight : narrowHeight,
                         bool(m_task.timerStartedAt), m_options.selected, this);
    // Hidden while it waited in the row; shown again once a cell holds it.
    if (m_trailing && m_trailing->parentWidget() != this)
        m_trailing->show();
    layout()->addWidget(m_row);
    updateGeometry();
    m_row->show();
    // Placed at once: a row built just before a frame would paint at the default size first.
    if (isVisible())
        layout()->activate();
    if (focusPolicy() != Qt::NoFocus) {
        // A lazy row's views take its place in the Tab order, not the end of the chain.
        QWidget *previous = this;
        QList<QWidget *> parts = m_row->findChildren<QWidget *>();
        parts.prepend(m_row);
        for (QWidget *part : parts) {
            if (part->focusPolicy() & Qt::TabFocus) {
                setTabOrder(previous, part);
                previous = part;
            }
        }
        // The row gives up its own stop once its parts are linked in, so Tab does not halt twice.
        // The block is therefore skipped in later rebuilds.
        setFocusPolicy(Qt::NoFocus);
    }
    // With a fixed form the window was watched only to learn when the row comes into sight. A row
    // that follows the window keeps the filter for resizes.
    if (m_window && m_options.wide)
        m_window->removeEventFilter(this);
}

} // namespace velmora
