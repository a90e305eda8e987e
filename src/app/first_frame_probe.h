#pragma once

class QWidget;

namespace velmora {

// For the start-up benchmark: when VELMORA_FIRST_FRAME_FILE names a file, the monotonic
// time of the first frame painted with view's first page in front is written to it.
void watchFirstFrame(QWidget *view);

} // namespace velmora
