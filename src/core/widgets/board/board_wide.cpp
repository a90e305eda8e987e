/*
 * Answers false for a null view, and otherwise measures the top-level window, not the view itself.
 */
#include "core/widgets/board/board_wide.h"

#include <QWidget>

namespace velmora {

bool BoardContext::boardWide(const QWidget *view)
{
    return view && isWide(view->window()->width());
}

} // namespace velmora
