#pragma once

// The hiring pipeline of the demo: more requests, a candidate without an offer, a rejected
// request and a withdrawn offer on the first demo user's paid port, and a candidate on an unpaid one.

#include "standin/ports_demo.h"

namespace velmora::standin {

void loadHiringDemo(State &state, PortBook &book);

} // namespace velmora::standin
