/*
 * Centres a small control in a taller area and hands mouse presses that miss it to the nearest
 * point on it. No layout is involved: place() sets the child's geometry at construction, on resize
 * and when the child gets a layout request. One flag keeps a press, its moves and its release
 * together on the child; the other stops a forwarded event that comes back up from being forwarded
 * again.
 */
#include "core/layout/tap_area.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace velmora {

TapArea::TapArea(QWidget *child, std::optional<double> width, QWidget *parent)
    : QWidget(parent), m_child(child), m_width(width)
{
    // Reparenting also makes this area the child's owner.
    child->setParent(this);
    child->installEventFilter(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    place();
}

QSize TapArea::sizeHint() const
{
    const int w = m_width ? int(std::ceil(*m_width)) : m_child->sizeHint().width();
    return {w, int(areaHeight)};
}

QSize TapArea::minimumSizeHint() const
{
    return sizeHint();
}

void TapArea::place()
{
    // A hint of 80 by 30 in an area of 80 by 44 lands 7 down. An area smaller than the hint
    // shrinks the child instead of letting it stick out.
    const QSize hint = m_child->sizeHint();
    const int w = std::min(hint.width(), width());
    const int h = std::min(hint.height(), height());
    m_child->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void TapArea::resizeEvent(QResizeEvent *)
{
    place();
}

bool TapArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_child && event->type() == QEvent::LayoutRequest) {
        // The child's hint may have changed, so the layout around this area is told as well as the
        // child being refitted.
        updateGeometry();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

// A press beside the child goes to the child at the nearest point inside it, and so do the
// moves and the release that follow it. Events that the child leaves unhandled come back up
// here; they are not sent again.
void TapArea::forward(QMouseEvent *mouse)
{
    // For a child at (0, 7) sized 80 by 30, a press at (40, 3) moves to (40, 7), which is (40, 0)
    // in the child. QRect's right and bottom are the last pixels inside, so the clamped point
    // still hits.
    const QRect r = m_child->geometry();
    const QPointF local = mouse->position();
    const QPointF inside(std::clamp(local.x(), qreal(r.left()), qreal(r.right())),
                         std::clamp(local.y(), qreal(r.top()), qreal(r.bottom())));
    const QPointF childPos = inside - r.topLeft();
    QMouseEvent copy(mouse->type(), childPos, m_child->mapToGlobal(childPos), mouse->button(), mouse->buttons(),
                     mouse->modifiers(), mouse->pointingDevice());
    m_forwarding = true;
    QApplication::sendEvent(m_child, &copy);
    m_forwarding = false;
    // If the child ignored the copy, the original counts as ignored too and can go on to this
    // area's parent.
    mouse->setAccepted(copy.isAccepted());
}

bool TapArea::event(QEvent *event)
{
    if (m_forwarding)
        return QWidget::event(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A press within the child's bounds, or beside a disabled child, takes the ordinary path.
        if (m_child->isEnabled() && !m_child->geometry().contains(mouse->position().toPoint())) {
            m_tracking = true;
            forward(mouse);
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_tracking) {
            // On a release, buttons() holds those still down, so tracking lasts until the last one
            // is up. That final release is still forwarded below.
            if (event->type() == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton)
                m_tracking = false;
            // A child disabled in mid-press gets nothing more, but the events are still consumed
            // here.
            if (m_child->isEnabled())
                forward(mouse);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

} // namespace velmora
