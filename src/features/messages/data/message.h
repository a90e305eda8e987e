#pragma once

#include "core/network/json_read.h"
#include "features/tasks/data/person.h"
#include "features/tasks/data/port_ref.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// A plain message is shown as a bubble; an event as a centred line.
enum class MessageKind { message, event };

// A task mentioned in a message.
struct MentionedTask {
    qint64 id = 0;
    QString key;
    QString title;

    template <typename Object = Json> static MentionedTask fromJson(const Object &object);
    bool operator==(const MentionedTask &) const = default;
};

// A port document mentioned in a message.
struct MentionedDocument {
    qint64 id = 0;
    QString key;
    QString name;
    QString kind; // "image", "sheet", "pdf" or another text
    qint64 size = 0; // bytes
    QString extension; // without the point

    template <typename Object = Json> static MentionedDocument fromJson(const Object &object);
    bool isImage() const { return kind == QLatin1String("image"); }
    bool operator==(const MentionedDocument &) const = default;
};

// One chat message, as the service sends it.
struct Message {
    qint64 id = 0;
    qint64 port = 0;
    MessageKind kind = MessageKind::message;
    QString content; // the stored text, mentions in their syntax; "" for an image alone
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<Person> user; // none once the author no longer exists
    std::optional<QString> imageUrl; // a path below the API origin or a full address
    std::optional<qint64> imageWidth;
    std::optional<qint64> imageHeight;
    QList<Person> mentionedUsers;
    QList<MentionedTask> mentionedTasks;
    QList<MentionedDocument> mentionedDocuments;
    std::optional<QDateTime> deletedAt;
    std::optional<QDateTime> deleteUntil;

    // Dates are lenient (anything unreadable is none); every other value of the wrong kind is a JsonTypeError.
    template <typename Object = Json> static Message fromJson(const Object &object);

    // Changed more than 2 whole seconds after it was written; events are never edited.
    bool edited() const;
    // Only the author may delete, and only until deleteUntil.
    bool canDelete(qint64 me, const QDateTime &now = QDateTime::currentDateTimeUtc()) const;

    bool operator==(const Message &) const = default;
};

// One page of a port's history, newest first.
struct MessagePage {
    QList<Message> items;
    bool hasMore = false;
};

// One port's conversation and its newest known message.
struct ChatThread {
    PortRef port;
    std::optional<Message> last;

    ChatThread withLast(const Message &message) const { return {port, message}; }
    bool operator==(const ChatThread &) const = default;
};

// A task or document that "#" and its key can mention.
struct MentionSource {
    QString key;
    QString name; // the task's title or the document's name
    bool isTask = false;
    QString kind; // "" for tasks; the document's kind

    bool operator==(const MentionSource &) const = default;
};

} // namespace velmora
