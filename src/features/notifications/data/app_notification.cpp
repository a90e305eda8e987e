#include "features/notifications/data/app_notification.h"

namespace velmora {

NotificationActor NotificationActor::fromJson(const Json &object)
{
    const QString fullName = JsonRead::string(object, "full_name");
    return {fullName.isEmpty() ? JsonRead::string(object, "username") : fullName, JsonRead::stringOrNull(object, "photo")};
}

AppNotification AppNotification::fromJson(const Json &object)
{
    AppNotification n;
    n.id = JsonRead::integer(object, "id");
    n.kind = JsonRead::string(object, "kind");
    n.title = JsonRead::string(object, "title");
    n.body = JsonRead::string(object, "body");
    n.url = JsonRead::string(object, "url");
    if (const Json *actor = JsonRead::object(object, "actor"))
        n.actor = NotificationActor::fromJson(*actor);
    n.isRead = JsonRead::flag(object, "is_read");
    n.createdAt = JsonRead::date(object, "created_at").value_or(QDateTime::currentDateTime());
    return n;
}

AppNotification AppNotification::withRead() const
{
    AppNotification copy = *this;
    copy.isRead = true;
    return copy;
}

} // namespace velmora
