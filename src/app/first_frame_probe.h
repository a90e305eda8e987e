#pragma once

#include <functional>

class QWidget;

namespace velmora {

// Calls done once what the first page loads is in front: true for its content, false when
// it failed to load. Without one, the first page is what its first frame shows.
using FirstContent = std::function<void(QWidget *view, std::function<void(bool loaded)> done)>;

// For the start-up benchmark: when VELMORA_FIRST_FRAME_FILE names a file, the monotonic
// time of the first frame painted with view's first page and its content in front is
// written to it, or "failed" when that content failed to load.
void watchFirstFrame(QWidget *view, FirstContent content = {});

} // namespace velmora
