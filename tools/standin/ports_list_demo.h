#pragma once

// A long ports list for the first demo user: owned and joined ports in every status, closed ones
// among them, with teams of every size and open tasks assigned to her. The demo program loads it;
// tests of the other areas keep the short list, and a test of paging loads it itself.

#include "standin/standin_state.h"

namespace velmora::standin {

// How many ports the first demo user is in once it is loaded: the three of the short list and these.
inline constexpr int listDemoTeamPorts = 45;

void loadPortsListDemo(State &state);

} // namespace velmora::standin
