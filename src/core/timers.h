#pragma once

#include "core/observable.h"

#include <QDateTime>

#include <chrono>
#include <functional>

namespace velmora {

// Starts a one-shot timer; dropping the subscription cancels it. Services take one of
// these so tests can drive their timers by hand.
using StartTimer = std::function<Subscription(std::chrono::milliseconds delay, std::function<void()> fire)>;

// The current local time; views that show live time take it so tests can set it.
using ReadClock = std::function<QDateTime()>;

// The event loop's own timer.
Subscription startQtTimer(std::chrono::milliseconds delay, std::function<void()> fire);

} // namespace velmora
