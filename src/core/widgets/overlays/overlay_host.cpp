/*
 * Climbs from a non-null widget towards the window, keeping the last ancestor reached before the
 * theme lookup fails.
 */
#include "core/widgets/overlays/overlay_host.h"

#include "core/theme/app_theme.h"

#include <QWidget>

namespace velmora {

QWidget *overlayHost(const QWidget *from)
{
    QWidget *host = from->window();
    for (QWidget *w = const_cast<QWidget *>(from); w; w = w->parentWidget()) {
        if (!ThemeScope::of(w))
            break;
        host = w;
    }
    return host;
}

} // namespace velmora
