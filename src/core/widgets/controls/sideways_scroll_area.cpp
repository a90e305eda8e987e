/*
 * Turns the wheel movement along the stronger axis into horizontal scrolling, and leaves the event
 * unaccepted when the bar cannot move, so a parent can handle it.
 */
#include "core/widgets/controls/sideways_scroll_area.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace velmora {

void SidewaysScrollArea::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    QScrollBar *bar = horizontalScrollBar();
    const int before = bar->value();
    // A usual notch of 120 moves three single steps: 120 * 20 / 40 = 60 with a single step of 20.
    bar->setValue(before - step * bar->singleStep() / 40);
    event->setAccepted(bar->value() != before);
}

} // namespace velmora
