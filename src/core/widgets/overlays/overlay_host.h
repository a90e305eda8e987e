#pragma once

class QWidget;

namespace velmora {

// Where overlays opened from a view live: the highest widget above it that still has the
// theme, i.e. the root of the view tree, which holds every scope the overlay's content
// reads and fills the window. The window itself when no theme is above the view.
QWidget *overlayHost(const QWidget *from);

} // namespace velmora
