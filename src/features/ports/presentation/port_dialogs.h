#pragma once

#include "features/ports/data/port_models.h"
#include "features/ports/data/ports_api.h"

#include <QCoroTask>

class QWidget;

namespace velmora {

// The dialogs that the port screen's visitor view opens: the join request (true once sent) and
// a candidate's offer (done when it closes, whatever happened in it).
QCoro::Task<bool> showJoinPortDialog(QWidget *context, PortsApi api, Port port);
QCoro::Task<void> showOfferDialog(QWidget *context, PortsApi api, bool closed, qint64 membershipId);

} // namespace velmora
