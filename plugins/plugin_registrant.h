#pragma once

#include "velmora/engine/plugin_registry.h"

class QMainWindow;

namespace velmora::plugins {

// Registers every platform plug-in, each under its own name, in a fixed order.
void registerPlugins(engine::PluginRegistry &registry, QMainWindow *window);

} // namespace velmora::plugins
