#include "core/theme/app_assets.h"

#include <QtGlobal>

// Q_INIT_RESOURCE cannot stand inside a namespace.
static void initAssetsResource()
{
    Q_INIT_RESOURCE(assets);
}

namespace velmora {

void initAppAssets()
{
    static const bool done = (initAssetsResource(), true);
    (void)done;
}

} // namespace velmora
