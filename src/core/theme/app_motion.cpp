/*
 * Holds the process-wide animation switch, on until setEnabled changes it.
 */
#include "core/theme/app_motion.h"

namespace velmora {

namespace {
bool animationsOn = true;
}

bool AppMotion::enabled()
{
    return animationsOn;
}

void AppMotion::setEnabled(bool on)
{
    animationsOn = on;
}

} // namespace velmora
