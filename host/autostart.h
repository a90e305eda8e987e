#pragma once

#include "xdg_autostart.h"

#include "velmora/engine/messenger.h"

#include <memory>

namespace velmora::host {

inline constexpr char autostartChannel[] = "velmora/autostart";

// Opens "velmora/autostart" on the messenger and answers "isEnabled" and "setEnabled".
void registerAutostart(engine::BinaryMessenger &messenger, std::shared_ptr<LoginItemService> service);

} // namespace velmora::host
