/*
 * Exports an unmangled C entry point that passes the engine to runApp and returns its result.
 */
#include "app/start_up.h"

#include "velmora/engine/engine.h"
#include "velmora/engine/plugins.h"

extern "C" __attribute__((visibility("default"))) int velmora_app_main(velmora::engine::Engine *engine)
{
    return velmora::runApp(*engine);
}
