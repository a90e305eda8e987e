/*
 * Builds notifications and their actors from the service's JSON, field by field, with the
 * templates defined here and instantiated at the end for the two JSON types in use.
 */
#include "features/notifications/data/app_notification.h"

namespace velmora {

template <typename Object> NotificationActor NotificationActor::fromJson(const Object &object)
{
    const QString fullName = JsonRead::string(object, "full_name");
    // An empty full name falls back to the user name: "" with "kit" gives "kit".
    return {fullName.isEmpty() ? JsonRead::string(object, "username") : fullName, JsonRead::stringOrNull(object, "photo")};
}

template <typename Object> AppNotification AppNotification::fromJson(const Object &object)
{
    AppNotification n;
    n.id = JsonRead::integer(object, "id");
    n.kind = JsonRead::string(object, "kind");
    n.title = JsonRead::string(object, "title");
    n.body = JsonRead::string(object, "body");
    n.url = JsonRead::string(object, "url");
    // Without an actor object the field stays unset, which the tile shows as a large icon instead
    // of an avatar.
    if (const auto actor = JsonRead::object(object, "actor"))
        n.actor = NotificationActor::fromJson(*actor);
    n.isRead = JsonRead::flag(object, "is_read");
    n.createdAt = JsonRead::date(object, "created_at").value_or(QDateTime::currentDateTime());
    return n;
}

// Changes a copy and leaves this object as it was, so the caller has to store the result.
AppNotification AppNotification::withRead() const
{
    AppNotification copy = *this;
    copy.isRead = true;
    return copy;
}

// The readers take Json and JsonValue alike.
template NotificationActor NotificationActor::fromJson(const Json &);
template NotificationActor NotificationActor::fromJson(const JsonValue &);
template AppNotification AppNotification::fromJson(const Json &);
template AppNotification AppNotification::fromJson(const JsonValue &);

} // namespace velmora
