/*
 * Reads ports and their teams from JSON and answers questions about rights and state from the
 * stored texts. `fromJson` fills the fields, building owner and members through Person;
 * `canManage`, `isClosed` and `member` then work on those fields without any further lookup.
 */
#include "features/tasks/data/port_ref.h"

namespace velmora {

template <typename Object> TeamMember TeamMember::fromJson(const Object &object)
{
    TeamMember member;
    member.user = Person::fromMember(object, "user");
    member.title = JsonRead::string(object, "title");
    member.role = JsonRead::string(object, "role");
    return member;
}

template <typename Object> PortRef PortRef::fromJson(const Object &object)
{
    PortRef port;
    port.id = JsonRead::integer(object, "id");
    port.uid = JsonRead::string(object, "uid");
    port.name = JsonRead::string(object, "name");
    port.desc = JsonRead::string(object, "desc");
    port.status = JsonRead::string(object, "status");
    port.role = JsonRead::stringOrNull(object, "role");
    port.isAdmin = JsonRead::flag(object, "is_admin");
    port.deadline = JsonRead::stringOrNull(object, "deadline");
    // A missing owner stays empty here, unlike a team entry's missing user, which becomes a person
    // with id 0.
    if (const auto owner = JsonRead::object(object, "owner"))
        port.owner = Person::fromJson(*owner);
    for (const auto *entry : JsonRead::objects(object, "team"))
        port.team.append(TeamMember::fromJson(*entry));
    return port;
}

bool PortRef::canManage() const
{
    // An absent role compares unequal to the text, so it needs no test of its own.
    return role == QLatin1String("owner") || isAdmin;
}

bool PortRef::isClosed() const
{
    return status == QLatin1String("done");
}

std::optional<TeamMember> PortRef::member(qint64 userId) const
{
    for (const TeamMember &entry : team)
        if (entry.user.id == userId)
            return entry;
    return std::nullopt;
}

// Changes a copy and writes the very text `isClosed` compares with; role and admin flag stay, so
// `canManage` answers as before.
PortRef PortRef::asClosed() const
{
    PortRef closed = *this;
    closed.status = QStringLiteral("done");
    return closed;
}

// The readers take Json and JsonValue alike.
template TeamMember TeamMember::fromJson(const Json &);
template TeamMember TeamMember::fromJson(const JsonValue &);
template PortRef PortRef::fromJson(const Json &);
template PortRef PortRef::fromJson(const JsonValue &);

} // namespace velmora
