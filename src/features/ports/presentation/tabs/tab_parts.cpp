/*
 * Makes a widget's column layout without the style's default margins; the widget owns the returned
 * layout.
 */
#include "features/ports/presentation/tabs/tab_parts.h"

#include <QVBoxLayout>

namespace velmora {

QVBoxLayout *tabColumn(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace velmora
