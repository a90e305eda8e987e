#pragma once

// The account the start-up benchmark signs in with: "selin.a" (password only) in six ports
// with 200 board tasks, some timers running. Loaded only on request (velmora-standin
// --bench-account), so the demo and the tests keep their data as it is.

#include "standin/standin_state.h"

namespace velmora::standin {

inline constexpr int benchUserId = 20;
inline constexpr int benchPorts = 6;
inline constexpr int benchTasks = 200;

void loadBenchDemo(State &state);

} // namespace velmora::standin
