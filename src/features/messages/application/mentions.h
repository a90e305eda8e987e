#pragma once

// The mention syntax of chat texts: "@" and a user name names a person, "#" and three capital
// letters a task or document of the port. Texts are stored as typed; only what the service
// lists with a message is shown as a mention.

#include "features/messages/data/message.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace velmora {

enum class PartKind { text, user, task, doc };

// One piece of a split message; only the field of its kind is set.
struct MessagePart {
    QString text;
    std::optional<Person> person;
    std::optional<MentionedTask> task;
    std::optional<MentionedDocument> doc;
    PartKind kind = PartKind::text;

    bool operator==(const MessagePart &) const = default;
};

// The mention being typed before the cursor.
struct MentionQuery {
    QString trigger; // "@" or "#"
    QString query;   // typed after the trigger, possibly ""
    int start = 0;   // index of the trigger

    bool operator==(const MentionQuery &) const = default;
};

// One row of the mention suggestions.
struct MentionOption {
    QString label;
    QString insert;
    QString title;
    QString search; // lower case
    std::optional<Person> person;
    bool isTask = false;
    QString kind;

    // A team member: "@" + user name.
    static MentionOption ofPerson(const Person &person);
    // A task or document: "#" + key.
    static MentionOption ofSource(const MentionSource &source);
};

// The stored text cut into plain pieces and the mentions the message lists. A compact split
// shows a document by its "#KEY", a full one by its name.
QList<MessagePart> splitMessage(const Message &message, bool compact = false);
// The mention typed just before `cursor` (clamped to the text), or none.
std::optional<MentionQuery> typingAt(const QString &text, int cursor);
// Options whose label starts with the query first, then those whose search text holds it; at most 8.
QList<MentionOption> filterOptions(const QList<MentionOption> &options, const QString &query);
// Replaces the trigger and the typed characters by `insert` and a space; answers (cursor, text).
std::pair<int, QString> applyMention(const QString &text, const MentionQuery &query, const QString &insert);

} // namespace velmora
