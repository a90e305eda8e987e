/*
 * Finds mentions in chat texts and writes them there. For display, splitMessage scans the stored
 * text, and resolve accepts a candidate only if the message lists it. For typing, typingAt finds
 * the unfinished mention before the cursor, filterOptions ranks the suggestions for it, and
 * applyMention puts the chosen one in its place. The query given to applyMention has to come from
 * the same text, since it holds an index into it.
 */
#include "features/messages/application/mentions.h"

#include <QRegularExpression>

#include <algorithm>

namespace velmora {

namespace {

// \w is ASCII here: no Unicode properties.
const QRegularExpression &mentionPattern()
{
    // Group 1 is a user name, group 2 a key, and a match sets just one of them. The lookbehinds
    // refuse "a@bob" and "@@bob"; the closing lookahead keeps "#ABCD" from being read as "#ABC".
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![\w@])@([A-Za-z0-9_]{1,100})|(?<![\w#])#([A-Z]{3})(?!\w))"));
    return pattern;
}

// \z, not $: $ would also match before a final line break.
const QRegularExpression &typingPattern()
{
    // Group 2 may be empty, so a lone "@" or "#" already counts as a mention being typed.
    static const QRegularExpression pattern(QStringLiteral(R"((?:^|[^\w@#])([@#])(\w{0,100})\z)"));
    return pattern;
}

std::optional<MessagePart> resolve(const Message &message, const QRegularExpressionMatch &match, bool compact)
{
    MessagePart part;
    if (match.hasCaptured(1)) {
        // Only the typed name is lower-cased: "@Bob" finds the listed username "bob".
        const QString typed = match.captured(1).toLower();
        // Searched from the end, so of two entries with one username the last listed wins.
        for (auto it = message.mentionedUsers.crbegin(); it != message.mentionedUsers.crend(); ++it) {
            if (it->username == typed) {
                part.text = match.captured(0);
                part.person = *it;
                part.kind = PartKind::user;
                return part;
            }
        }
        return std::nullopt;
    }
    const QString key = match.captured(2);
    // Tasks are searched before documents, so a task wins if both carry the key.
    for (const MentionedTask &task : message.mentionedTasks) {
        if (task.key == key) {
            part.text = match.captured(0) + QLatin1Char(' ') + task.title;
            part.task = task;
            part.kind = PartKind::task;
            return part;
        }
    }
    for (const MentionedDocument &doc : message.mentionedDocuments) {
        if (doc.key == key) {
            part.text = compact ? match.captured(0) : doc.name;
            part.doc = doc;
            part.kind = PartKind::doc;
            return part;
        }
    }
    return std::nullopt;
}

} // namespace

MentionOption MentionOption::ofPerson(const Person &person)
{
    MentionOption option;
    option.label = option.insert = QLatin1Char('@') + person.username;
    option.title = person.fullName.isEmpty() ? person.username : person.fullName;
    // Holds both names, so a person is found by user name or by full name.
    option.search = (person.username + QLatin1Char(' ') + option.title).toLower();
    option.person = person;
    return option;
}

MentionOption MentionOption::ofSource(const MentionSource &source)
{
    MentionOption option;
    option.label = option.insert = QLatin1Char('#') + source.key;
    option.title = source.name;
    option.search = (source.key + QLatin1Char(' ') + source.name).toLower();
    option.isTask = source.isTask;
    option.kind = source.kind;
    return option;
}

QList<MessagePart> splitMessage(const Message &message, bool compact)
{
    QList<MessagePart> parts;
    const QString &content = message.content;
    qsizetype position = 0;
    auto matches = mentionPattern().globalMatch(content);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        std::optional<MessagePart> part = resolve(message, match, compact);
        // position stays put, so an unlisted candidate joins the next plain piece. With only bob
        // listed, "hi @bob, see #ABC" gives "hi ", "@bob" and ", see #ABC".
        if (!part)
            continue;
        if (position < match.capturedStart(0))
            parts.append({content.mid(position, match.capturedStart(0) - position)});
        parts.append(std::move(*part));
        position = match.capturedEnd(0);
    }
    if (position < content.size())
        parts.append({content.mid(position)});
    return parts;
}

std::optional<MentionQuery> typingAt(const QString &text, int cursor)
{
    cursor = std::clamp(cursor, 0, int(text.size()));
    // The text is cut at the cursor, which makes the cursor the end that the pattern is anchored
    // to.
    const QRegularExpressionMatch match = typingPattern().match(text.left(cursor));
    if (!match.hasMatch())
        return std::nullopt;
    MentionQuery query{match.captured(1), match.captured(2), 0};
    // Counted back from the cursor, as the match may begin one character before the trigger. For
    // "hi @bo" with the cursor at 6 this is 6 - 2 - 1 = 3.
    query.start = cursor - int(query.query.size()) - 1;
    return query;
}

QList<MentionOption> filterOptions(const QList<MentionOption> &options, const QString &query)
{
    constexpr qsizetype limit = 8;
    const QString wanted = query.toLower();
    QList<MentionOption> first, second;
    for (const MentionOption &option : options) {
        // mid(1) drops the trigger. An empty query is a prefix of every label, so the first eight
        // options come back in their given order.
        if (option.label.mid(1).toLower().startsWith(wanted))
            first.append(option);
        else if (option.search.contains(wanted))
            second.append(option);
    }
    first.append(second);
    if (first.size() > limit)
        first.resize(limit);
    return first;
}

std::pair<int, QString> applyMention(const QString &text, const MentionQuery &query, const QString &insert)
{
    const QString inserted = insert + QLatin1Char(' ');
    const qsizetype start = std::clamp<qsizetype>(query.start, 0, text.size());
    // Skips the trigger and the typed characters. For "hi @bo", start 3 and "@bob", the rest
    // begins at 6, the text becomes "hi @bob " and the cursor 3 + 5 = 8.
    const qsizetype rest = std::clamp<qsizetype>(query.start + query.query.size() + 1, 0, text.size());
    const QString next = text.left(start) + inserted + text.mid(rest);
    return {int(start + inserted.size()), next};
}

} // namespace velmora
