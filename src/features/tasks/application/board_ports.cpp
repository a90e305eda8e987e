/*
 * Filters ports into a new list by `canManage` and `isClosed`, copying the matches in order.
 */
#include "features/tasks/application/board_ports.h"

namespace velmora {

QList<PortRef> boardPorts(const QList<PortRef> &ports)
{
    QList<PortRef> managed;
    for (const PortRef &port : ports)
        if (port.canManage() && !port.isClosed())
            managed.append(port);
    return managed;
}

} // namespace velmora
