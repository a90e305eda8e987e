/*
 * Reads chat messages and what they mention from the service's JSON, and decides whether a message
 * counts as edited and whether a given user may delete it. Message::fromJson builds the whole
 * object and fills its three mention lists through listOf, which calls fromJson of the element
 * type. The reader templates are defined here and not in the header, so each JSON type they accept
 * needs its explicit instantiations at the end.
 */
#include "features/messages/data/message.h"

namespace velmora {

namespace {

// `mentions` is the mentions object or none, of Json or JsonValue.
template <typename T, typename Mentions> QList<T> listOf(const Mentions &mentions, std::string_view key)
{
    QList<T> out;
    // A message without a mentions object gets empty lists, not an error.
    if (!mentions)
        return out;
    for (const auto *item : JsonRead::objects(*mentions, key))
        out.push_back(T::fromJson(*item));
    return out;
}

} // namespace

template <typename Object> MentionedTask MentionedTask::fromJson(const Object &object)
{
    return {JsonRead::integer(object, "id"), JsonRead::string(object, "key"), JsonRead::string(object, "title")};
}

template <typename Object> MentionedDocument MentionedDocument::fromJson(const Object &object)
{
    MentionedDocument d;
    d.id = JsonRead::integer(object, "id");
    d.key = JsonRead::string(object, "key");
    d.name = JsonRead::string(object, "name");
    d.kind = JsonRead::string(object, "kind");
    d.size = JsonRead::integer(object, "size");
    d.extension = JsonRead::string(object, "extension");
    return d;
}

template <typename Object> Message Message::fromJson(const Object &object)
{
    Message m;
    m.id = JsonRead::integer(object, "id");
    m.port = JsonRead::integer(object, "port");
    // Any kind other than "event" reads as a plain message.
    m.kind = JsonRead::string(object, "kind") == QLatin1String("event") ? MessageKind::event : MessageKind::message;
    m.content = JsonRead::string(object, "content");
    const auto created = JsonRead::date(object, "created_at");
    m.createdAt = created.value_or(QDateTime::currentDateTime());
    // Falls back to createdAt and not to the present, so a message without this date has a
    // difference of 0 and does not count as edited.
    m.updatedAt = JsonRead::date(object, "updated_at").value_or(m.createdAt);
    if (const auto user = JsonRead::object(object, "user"))
        m.user = Person::fromJson(*user);
    m.imageUrl = JsonRead::stringOrNull(object, "image_url");
    m.imageWidth = JsonRead::integerOrNull(object, "image_width");
    m.imageHeight = JsonRead::integerOrNull(object, "image_height");
    const auto mentions = JsonRead::object(object, "mentions");
    m.mentionedUsers = listOf<Person>(mentions, "users");
    m.mentionedTasks = listOf<MentionedTask>(mentions, "tasks");
    m.mentionedDocuments = listOf<MentionedDocument>(mentions, "documents");
    m.deletedAt = JsonRead::date(object, "deleted_at");
    m.deleteUntil = JsonRead::date(object, "delete_until");
    return m;
}

// The division drops the fraction: 2999 ms give 2 and are not an edit, 3000 ms give 3 and are. An
// updatedAt before createdAt gives no edit either.
bool Message::edited() const
{
    if (kind == MessageKind::event)
        return false;
    // Whole seconds, truncated toward zero.
    return createdAt.msecsTo(updatedAt) / 1000 > 2;
}

bool Message::canDelete(qint64 me, const QDateTime &now) const
{
    // The optionals are tested before they are read, so a message without an author or without a
    // deadline cannot be deleted. The comparison is strict: at deleteUntil itself it is too late.
    return user && user->id == me && !deletedAt && deleteUntil && now < *deleteUntil;
}

// The readers take Json and JsonValue alike.
template MentionedTask MentionedTask::fromJson(const Json &);
template MentionedTask MentionedTask::fromJson(const JsonValue &);
template MentionedDocument MentionedDocument::fromJson(const Json &);
template MentionedDocument MentionedDocument::fromJson(const JsonValue &);
template Message Message::fromJson(const Json &);
template Message Message::fromJson(const JsonValue &);

} // namespace velmora
