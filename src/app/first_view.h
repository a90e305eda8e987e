#pragma once

namespace velmora::engine {
class Engine;
}

namespace velmora {

// Builds the first view into the engine's view and shows the window unless started hidden.
int runApp(engine::Engine &engine);

} // namespace velmora
