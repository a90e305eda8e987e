#pragma once

#include "core/observable.h"

#include <chrono>
#include <functional>

namespace velmora {

// Starts a one-shot timer; dropping the subscription cancels it. Services take one of
// these so tests can drive their timers by hand.
using StartTimer = std::function<Subscription(std::chrono::milliseconds delay, std::function<void()> fire)>;

// The event loop's own timer.
Subscription startQtTimer(std::chrono::milliseconds delay, std::function<void()> fire);

} // namespace velmora
