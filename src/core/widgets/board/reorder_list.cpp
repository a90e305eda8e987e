/*
 * Runs a drag as a small state machine in ReorderList. The event filter sees the press and first
 * moves on a handle; past the drag distance _lift() swaps the row for a LiftedRow picture and
 * grabs the mouse, so later events reach the list's own mouse handlers. Each move goes through
 * _follow(), which places the picture, picks the target and controls the scroll timer, whose ticks
 * call _follow() again. _arrange() lays out the rows and the gap from m_lifted and m_target, and
 * _end() clears the state before reporting the move.
 */
#include "core/widgets/board/reorder_list.h"

#include "core/icons/app_icon.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/overlays/overlay_host.h"
#include "core/widgets/paint/control_paint.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace velmora {

namespace {

constexpr double liftedShadowAlpha = 0.26;

// The lifted row's shadow at full lift.
constexpr double shadowBlur = 2 * LiftedRow::elevation;
constexpr double shadowDrop = LiftedRow::elevation / 2;

} // namespace

// --- ReorderHandle

ReorderHandle::ReorderHandle(const QString &tooltip, QWidget *parent) : QWidget(parent)
{
    setFixedSize(boxWidth, boxHeight);
    setCursor(Qt::OpenHandCursor);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

QSize ReorderHandle::sizeHint() const
{
    return {boxWidth, boxHeight};
}

void ReorderHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF icon(QPointF((width() - 16) / 2.0, (height() - 16) / 2.0), QSizeF(16, 16));
    AppIcon::paint(painter, icon, AppIcons::gripVertical, 1.7, AppThemeContext::colors(this).textFaint,
                   layoutDirection());
}

// --- LiftedRow

LiftedRow::LiftedRow(const QPixmap &picture, QWidget *parent)
    : QWidget(parent), m_picture(picture), m_lift(this, AppMotion::transition)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The size in logical pixels, as a picture taken on a high-density screen holds more device
    // pixels than the row's size.
    const QSizeF size = m_picture.deviceIndependentSize();
    resize(int(size.width()) + 2 * margin(), int(size.height()) + 2 * margin());
    m_lift.animateTo(1);
}

int LiftedRow::margin() const
{
    // Room for the full shadow on every side: a blur of 12 and a drop of 3, plus 4, give 19, so a
    // 300 by 40 row needs a 338 by 78 widget.
    return int(shadowBlur + shadowDrop) + 4;
}

void LiftedRow::place(QPoint topLeft)
{
    move(topLeft - QPoint(margin(), margin()));
    raise();
}

void LiftedRow::paintEvent(QPaintEvent *)
{
    const AppColors &colors = AppThemeContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row(QPointF(margin(), margin()), m_picture.deviceIndependentSize());
    const double lift = m_lift.value();
    if (lift > 0)
        paint::shadow(painter, row, 0, paint::withAlpha(colors.shadow, liftedShadowAlpha * lift),
                      QPointF(0, shadowDrop * lift), shadowBlur * lift);
    painter.fillRect(row, colors.surface);
    painter.drawPixmap(row.topLeft(), m_picture);
}

// --- ReorderList

ReorderList::ReorderList(std::vector<Row> rows, OnReorder onReorder, QWidget *parent)
    : QWidget(parent), m_rows(std::move(rows)), m_onReorder(std::move(onReorder))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (const Row &row : m_rows) {
        // setParent hides a widget, so each row has to be shown again afterwards.
        row.view->setParent(this);
        row.view->show();
        if (row.handle)
            row.handle->installEventFilter(this);
    }
    m_scrollTimer.setInterval(scrollEvery);
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] { _scrollStep(); });
}

int ReorderList::_rowHeight(int index, int width) const
{
    QWidget *view = rowAt(index);
    return view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
}

bool ReorderList::hasHeightForWidth() const
{
    return true;
}

int ReorderList::heightForWidth(int width) const
{
    // The lifted row keeps its room as the gap: the list never changes its height during a drag.
    int total = 0;
    for (int i = 0; i < rowCount(); ++i)
        total += m_lifted == i ? m_rowHeight : _rowHeight(i, width);
    return total;
}

QSize ReorderList::sizeHint() const
{
    int width = 0;
    for (const Row &row : m_rows)
        width = std::max(width, row.view->sizeHint().width());
    // Before the list has a width of its own, the height is worked out for the widest row's hint.
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

bool ReorderList::event(QEvent *event)
{
    // The list has no QLayout, so it has to answer a row's changed size hint itself.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        _arrange();
    }
    return QWidget::event(event);
}

void ReorderList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _arrange();
}

// Stacks the rows that are not lifted and skips the gap's height before the one at position
// m_target among them. With rows 0 to 3, row 1 lifted and a target of 2, the order is 0, 2, gap,
// 3. A target equal to the number of other rows puts the gap at the end.
void ReorderList::_arrange()
{
    int y = 0;
    int others = 0;
    for (int i = 0; i < rowCount(); ++i) {
        if (m_lifted == i)
            continue;
        if (m_lifted && others == m_target)
            y += m_rowHeight;
        const int h = _rowHeight(i, width());
        rowAt(i)->setGeometry(0, y, width(), h);
        y += h;
        ++others;
    }
    // The rows must have their new heights first, since _gapTop() adds up the heights they have
    // now.
    if (m_gap) {
        m_gap->setGeometry(0, _gapTop(), width(), m_rowHeight);
        m_gap->lower();
    }
}

int ReorderList::_gapTop() const
{
    int y = 0;
    int others = 0;
    for (int i = 0; i < rowCount(); ++i) {
        if (m_lifted == i)
            continue;
        if (others == m_target)
            return y;
        y += rowAt(i)->height();
        ++others;
    }
    return y;
}

ReorderList::~ReorderList()
{
    m_scrollTimer.stop();
    if (m_lifted)
        releaseMouse();
    // The picture belongs to the overlay host, not to the list, so it would outlive the list. The
    // QPointer is null if the host has already deleted it.
    delete m_picture;
}

bool ReorderList::eventFilter(QObject *watched, QEvent *event)
{
    if (m_lifted)
        return QWidget::eventFilter(watched, event);
    const auto at = std::find_if(m_rows.begin(), m_rows.end(), [watched](const Row &row) { return row.handle == watched; });
    if (at == m_rows.end())
        return QWidget::eventFilter(watched, event);
    const int index = int(at - m_rows.begin());
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_pressed = index;
        m_pressAt = mouse->globalPosition().toPoint();
        // Kept as a height within the row, so that the row does not jump to the pointer when it
        // lifts. The handle must be inside its view for this mapping.
        m_grabOffset = handleAt(index)->mapTo(rowAt(index), mouse->position().toPoint()).y();
        // The handle's press is its own: the row under it does not take it as a tap.
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (m_pressed == index && (mouse->buttons() & Qt::LeftButton)
            && (global - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            _lift(index, global);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_pressed == index) {
            m_pressed.reset();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ReorderList::_lift(int index, QPoint global)
{
    QWidget *view = rowAt(index);
    m_pressed.reset();
    // The lifted index and the row height are set before updateGeometry() and _placeGap(), because
    // the size and the layout of the list now depend on them.
    m_lifted = index;
    m_target = index;
    m_rowHeight = view->height();
    m_grabOffset = std::clamp(m_grabOffset, 0, std::max(0, m_rowHeight));
    m_picture = new LiftedRow(view->grab(), overlayHost(this));
    m_picture->show();
    view->hide();
    updateGeometry();
    m_scroller.clear();
    // The nearest scroll area above the list is the one that scrolls during the drag; without one,
    // m_scroller stays null and nothing scrolls.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up)) {
            m_scroller = area;
            break;
        }
    _placeGap();
    // From here on moves and the release come to the list, even when the pointer is outside it and
    // although the pressed handle is now hidden.
    grabMouse(Qt::ClosedHandCursor);
    _follow(global);
}

void ReorderList::mouseMoveEvent(QMouseEvent *event)
{
    if (m_lifted)
        _follow(event->globalPosition().toPoint());
    QWidget::mouseMoveEvent(event);
}

void ReorderList::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_lifted && event->button() == Qt::LeftButton) {
        // Takes in the release point, so the reported target matches where the pointer was let go.
        _follow(event->globalPosition().toPoint());
        _end(true);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ReorderList::_follow(QPoint global)
{
    if (!m_lifted)
        return;
    m_pointer = global;
    // The row moves only up and down and is drawn within the list; beyond it, it still picks the ends.
    const int top = mapFromGlobal(global).y() - m_grabOffset;
    const int shown = std::clamp(top, 0, std::max(0, height() - m_rowHeight));
    if (m_picture)
        m_picture->place(m_picture->parentWidget()->mapFromGlobal(mapToGlobal(QPoint(0, shown))));

    // The other rows as they stand now, the gap included: the lifted row takes the place before the
    // first of them whose middle is not above its own.
    const int middle = top + m_rowHeight / 2;
    // Counts the other rows whose middle lies above the lifted row's. With three rows of 40 and
    // row 0 lifted, row 1 stands at 40 below the gap; a top of 45 gives a middle of 65, past row
    // 1's middle at 60, so the target becomes 1. Row 1 then moves to 0, and the target returns to
    // 0 only when the lifted middle is at 20 or less, which keeps the rows from flickering.
    int target = 0;
    int y = 0;
    for (int i = 0; i < rowCount(); ++i) {
        if (i == *m_lifted)
            continue;
        if (target == m_target)
            y += m_rowHeight;
        const int h = rowAt(i)->height();
        if (y + h / 2 >= middle)
            break;
        ++target;
        y += h;
    }
    if (target != m_target) {
        m_target = target;
        _placeGap();
    }

    m_scrollDirection = 0;
    if (m_scroller) {
        QWidget *viewport = m_scroller->viewport();
        const int inView = viewport->mapFromGlobal(global).y();
        if (inView < scrollEdge)
            m_scrollDirection = -1;
        else if (inView > viewport->height() - scrollEdge)
            m_scrollDirection = 1;
    }
    // A running timer is left alone, since starting it again at each move would keep putting off
    // its next tick.
    if (m_scrollDirection && !m_scrollTimer.isActive())
        m_scrollTimer.start();
    else if (!m_scrollDirection)
        m_scrollTimer.stop();
}

void ReorderList::_placeGap()
{
    if (!m_lifted) {
        // Deleting the gap also clears the QPointer, so _arrange() then places rows only.
        delete m_gap;
    } else if (!m_gap) {
        m_gap = new QWidget(this);
        m_gap->setObjectName(QStringLiteral("reorderGap"));
        m_gap->show();
    }
    _arrange();
}

void ReorderList::_scrollStep()
{
    if (!m_lifted || !m_scroller || !m_scrollDirection) {
        m_scrollTimer.stop();
        return;
    }
    QScrollBar *bar = m_scroller->verticalScrollBar();
    bar->setValue(std::clamp(bar->value() + m_scrollDirection * scrollStep, bar->minimum(), bar->maximum()));
    // The list has moved under a pointer that may be still, so the picture and the target are
    // worked out again from the last global position.
    _follow(m_pointer);
}

void ReorderList::_end(bool commit)
{
    m_scrollTimer.stop();
    releaseMouse();
    // Copied before the reset; with m_lifted empty, _placeGap() removes the gap and gives every
    // row its place again.
    const std::optional<int> from = m_lifted;
    const int to = m_target;
    m_lifted.reset();
    if (m_picture)
        m_picture->deleteLater();
    m_picture = nullptr;
    _placeGap();
    if (from)
        rowAt(*from)->show();
    updateGeometry();
    // Called last, with the drag state cleared. The list keeps its own order of rows and leaves
    // the move to the callback, which also runs when both indexes are equal.
    if (commit && from && m_onReorder)
        m_onReorder(*from, to);
}

} // namespace velmora
