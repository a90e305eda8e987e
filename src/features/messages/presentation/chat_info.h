#pragma once

// The chat's two sheets: a mentioned document, and the chat's port with its members.

#include "features/messages/data/message.h"

#include <QCoroTask>

class QWidget;

namespace velmora {

// The document's preview (an image) or icon, its type and size, and "Open in port", which leads
// to the port's documents tab once the sheet has closed.
QCoro::Task<void> showDocumentInfo(QWidget *context, MentionedDocument doc, PortRef port);
// The port's status, description, deadline and members, and "Open port".
QCoro::Task<void> showPortInfo(QWidget *context, PortRef port, qint64 me);

} // namespace velmora
