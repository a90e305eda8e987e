#include "features/ports/presentation/port_dialogs.h"

namespace velmora {

// Until the join and offer dialogs are built, nothing is sent and the page stays as it is.
QCoro::Task<bool> showJoinPortDialog(QWidget *, PortsApi, Port)
{
    co_return false;
}

QCoro::Task<void> showOfferDialog(QWidget *, PortsApi, bool, qint64)
{
    co_return;
}

} // namespace velmora
