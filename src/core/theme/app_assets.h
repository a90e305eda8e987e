#pragma once

namespace velmora {

// Registers the compiled-in assets (icons, logo, fonts). The resources live in a static library,
// whose unreferenced objects the linker would drop; every reader calls this first.
void initAppAssets();

} // namespace velmora
