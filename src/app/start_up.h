#pragma once

#include <QStringList>

namespace velmora::engine {
class Engine;
}

namespace velmora {

// True exactly when one argument is "--hidden".
bool hiddenStart(const QStringList &arguments);

// Starts the program in the engine: preferences, services, session, window, root view.
// Everything it builds lives as long as the engine.
int runApp(engine::Engine &engine);

} // namespace velmora
