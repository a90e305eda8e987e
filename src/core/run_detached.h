#pragma once

#include <QCoroTask>

namespace velmora {

// Lets a request run by itself; a failure that reaches it (the screens handle the service's
// own) is written to the debug log under owner, as nothing else is left to take it.
void runDetached(const char *owner, QCoro::Task<void> task);

} // namespace velmora
