#pragma once

#include "core/network/json_read.h"
#include "features/tasks/data/person.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// One entry of a port's team.
struct TeamMember {
    Person user;
    QString title;
    QString role;

    template <typename Object = Json> static TeamMember fromJson(const Object &object);

    bool operator==(const TeamMember &) const = default;
};

// A port in whose team the user is, as the task and chat views see it.
struct PortRef {
    qint64 id = 0;
    QString uid;
    QString name;
    QString desc;
    QString status;
    std::optional<QString> role;
    bool isAdmin = false;
    std::optional<QString> deadline; // a date text; read it with dateOfIso
    std::optional<Person> owner;
    QList<TeamMember> team;

    template <typename Object = Json> static PortRef fromJson(const Object &object);

    // The user owns the port or is one of its admins.
    bool canManage() const;
    // Closed ports are read-only.
    bool isClosed() const;
    // The first entry of the team that is that user, if any.
    std::optional<TeamMember> member(qint64 userId) const;
    // The same port as every view must treat it once it is closed.
    PortRef asClosed() const;

    bool operator==(const PortRef &) const = default;
};

} // namespace velmora
