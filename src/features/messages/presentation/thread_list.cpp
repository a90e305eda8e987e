#include "features/messages/presentation/thread_list.h"

#include "core/format/bidi.h"
#include "core/widgets/views/l10n_context.h"
#include "features/messages/application/mentions.h"
#include "l10n/app_localizations.h"

#include <algorithm>

namespace velmora {

namespace {

// The message as it reads: mentions by their names, documents by their keys.
QString readable(const Message &message)
{
    QString out;
    for (const MessagePart &part : splitMessage(message, true))
        out += part.text;
    return out;
}

} // namespace

QList<ChatThread> sortThreads(const QList<ChatThread> &threads)
{
    QList<ChatThread> sorted = threads;
    const auto when = [](const ChatThread &t) { return t.last ? t.last->createdAt.toMSecsSinceEpoch() : qint64(0); };
    std::stable_sort(sorted.begin(), sorted.end(), [&](const ChatThread &a, const ChatThread &b) {
        if (a.port.isClosed() != b.port.isClosed())
            return !a.port.isClosed();
        return when(a) > when(b);
    });
    return sorted;
}

QList<ChatThread> filterThreads(const QList<ChatThread> &threads, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return threads;
    QList<ChatThread> out;
    for (const ChatThread &t : threads) {
        bool match = t.port.name.toLower().contains(q);
        for (const TeamMember &member : t.port.team)
            match = match || member.user.displayName().toLower().contains(q) || member.user.username.toLower().contains(q);
        match = match || (t.last && readable(*t.last).toLower().contains(q));
        if (match)
            out.append(t);
    }
    return out;
}

QString lastLine(const QWidget *context, const ChatThread &thread, qint64 me)
{
    const AppLocalizations &l10n = L10nContext::l10n(context);
    if (!thread.last)
        return l10n.chatNoMessagesYet();
    const Message &m = *thread.last;
    // A name keeps its own direction inside the line.
    const QString who = !m.user ? l10n.chatDeletedUser() : m.user->id == me ? l10n.commonYou() : isolated(m.user->displayName());
    if (m.kind == MessageKind::event)
        return who + u' ' + readable(m);
    if (m.deletedAt)
        return who + QStringLiteral(": ") + l10n.chatMessageDeleted();
    const QString text = readable(m);
    return who + QStringLiteral(": ") + (text.isEmpty() ? l10n.chatPhoto() : text);
}

} // namespace velmora
