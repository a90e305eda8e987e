#pragma once

#include "core/network/json_read.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace velmora {

// The user who caused a notification.
struct NotificationActor {
    QString name; // the full name, else the user name
    std::optional<QString> photo;

    template <typename Object = Json> static NotificationActor fromJson(const Object &object);
    bool operator==(const NotificationActor &) const = default;
};

// One notification of the user's account.
struct AppNotification {
    qint64 id = 0;
    QString kind; // the service's lower-case text, compared as it is
    QString title;
    QString body;
    QString url; // a full address on the web site or a bare path; may be empty
    std::optional<NotificationActor> actor;
    bool isRead = false;
    QDateTime createdAt;

    // A value of the wrong kind is a JsonTypeError; a missing or unreadable time is the time of reading.
    template <typename Object = Json> static AppNotification fromJson(const Object &object);
    AppNotification withRead() const;

    bool operator==(const AppNotification &) const = default;
};

} // namespace velmora
