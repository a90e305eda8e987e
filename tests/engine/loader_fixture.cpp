/*
 * Exports velmora_app_main, which sets a label and returns 7, or without WITH_ENTRY only an
 * unrelated function.
 */
#include "velmora/engine/engine.h"

#include <QLabel>

#ifdef WITH_ENTRY
extern "C" __attribute__((visibility("default"))) int velmora_app_main(velmora::engine::Engine *engine)
{
    engine->view()->setContent(new QLabel(QStringLiteral("fixture")));
    return 7;
}
#else
extern "C" __attribute__((visibility("default"))) int some_other_function()
{
    return 1;
}
#endif
