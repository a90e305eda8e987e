#pragma once

// The conversations of the messages screen: their order, the search over them, and the preview
// line of each.
#include "features/messages/data/message.h"

#include <QList>
#include <QString>

class QWidget;

namespace velmora {

// Open ports before closed ones, then by the newest last message; threads without one last in their group.
QList<ChatThread> sortThreads(const QList<ChatThread> &threads);
// The threads whose port name, a member's name or user name, or last message holds the query
// (trimmed, any case); an empty query keeps all.
QList<ChatThread> filterThreads(const QList<ChatThread> &threads, const QString &query);
// Who wrote the last message and what, as the list previews it.
QString lastLine(const QWidget *context, const ChatThread &thread, qint64 me);

} // namespace velmora
