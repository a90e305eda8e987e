/*
 * Keeps one wanted pane width and turns pointer movement on a strip into changes of it. The width
 * is read from the store on first need and then held in memory; a drag replaces it with a fitted
 * value, and saving writes a rounded copy. The strip knows nothing of widths: it reports
 * horizontal deltas and the end of a drag through callbacks. A drag runs from the press, through
 * moves beyond the slop, to release, double click or loss of the pointer.
 */
#include "core/widgets/side_pane/pane_width.h"

#include "core/storage/prefs_key_value_store.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
// Movement below this is a click, not a drag.
constexpr double dragSlop = 2;
} // namespace

double PaneWidth::fit(double width, double available)
{
    // With 1000 available the upper limit is 480; with 800 it would be 280, so it is raised to 340
    // and the rest gets less than 520.
    const double upper = std::clamp(available - restWidth, minWidth, maxWidth);
    return std::clamp(width, minWidth, upper);
}

double PaneWidth::read(const PrefsKeyValueStore &store)
{
    const auto text = store.readString(QString::fromLatin1(key));
    if (!text)
        return defaultWidth;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    // "nan" and "inf" read as numbers, but no width is made of them.
    return ok && std::isfinite(value) ? value : defaultWidth;
}

double PaneWidth::wanted()
{
    if (!m_width)
        m_width = read(m_store);
    return *m_width;
}

void PaneWidth::drag(double delta, Qt::LayoutDirection direction, double available)
{
    // In left-to-right the pane's start edge is its left one, so a delta of -5 widens it by 5.
    // Fitting each step keeps movement past a limit from piling up.
    m_width = fit(wanted() + (direction == Qt::RightToLeft ? delta : -delta), available);
}

void PaneWidth::save(double available)
{
    m_active = false;
    // Only the stored copy is fitted: at 900 available a wanted 420 is written as 380 and stays
    // 420 in memory.
    const long long stored = std::llround(fit(wanted(), available));
    auto write = m_store.writeString(QString::fromLatin1(key), QString::number(stored));
    Q_UNUSED(write); // not awaited; a failed write leaves the width in use as it is
}

void PaneWidth::reset(double available)
{
    m_width = defaultWidth;
    save(available);
}

PaneResizeHandle::PaneResizeHandle(Actions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_line(this, AppMotion::state)
{
    setCursor(Qt::SplitHCursor);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

void PaneResizeHandle::setLineShown(bool shown)
{
    m_line.animateTo(shown ? lineWidth : 0);
}

void PaneResizeHandle::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (m_actions.setActive)
        m_actions.setActive(true);
}

void PaneResizeHandle::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // A drag keeps the strip active until it ends.
    if (!m_dragging && m_actions.setActive)
        m_actions.setActive(false);
}

void PaneResizeHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressX = m_lastX = event->globalPosition().x();
    event->accept();
}

void PaneResizeHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return QWidget::mouseMoveEvent(event);
    const double x = event->globalPosition().x();
    if (!m_dragging) {
        if (std::abs(x - m_pressX) < dragSlop)
            return;
        m_dragging = true;
        if (m_actions.setActive)
            m_actions.setActive(true);
        // The first delta counts from the press, so the slop is not lost: pressed at 100 and moved
        // to 103, it is 3.
        m_lastX = m_pressX;
    }
    const double delta = x - m_lastX;
    m_lastX = x;
    if (delta != 0 && m_actions.drag)
        m_actions.drag(delta);
    event->accept();
}

void PaneResizeHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    if (m_dragging)
        endDrag();
    event->accept();
}

void PaneResizeHandle::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // Qt sends a double click in place of the second press; without the press flag, the moves
    // after it drag nothing.
    m_pressed = false;
    if (m_dragging)
        endDrag();
    if (m_actions.doubleTap)
        m_actions.doubleTap();
    event->accept();
}

bool PaneResizeHandle::event(QEvent *event)
{
    // A drag that loses the pointer (another window, a popup) is cancelled: it ends here.
    if ((event->type() == QEvent::UngrabMouse || event->type() == QEvent::Hide) && m_dragging) {
        m_pressed = false;
        endDrag();
    }
    return QWidget::event(event);
}

void PaneResizeHandle::endDrag()
{
    // Cleared before the callback, so hiding the strip from there does not end the drag twice.
    m_dragging = false;
    if (m_actions.dragEnd)
        m_actions.dragEnd();
}

void PaneResizeHandle::paintEvent(QPaintEvent *)
{
    const double line = m_line.value();
    if (line <= 0)
        return;
    QPainter p(this);
    const double x = layoutDirection() == Qt::RightToLeft ? width() - line : 0;
    p.fillRect(QRectF(x, 0, line, height()), AppThemeContext::colors(this).accent);
}

} // namespace velmora
