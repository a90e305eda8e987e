#pragma once

#include "features/tasks/data/port_ref.h"

#include <QList>

namespace velmora {

// The open ports, of the user's team ports, whose board the user may run
// (owner or admin), in the given order.
QList<PortRef> boardPorts(const QList<PortRef> &ports);

} // namespace velmora
