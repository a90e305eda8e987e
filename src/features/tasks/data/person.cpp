/*
 * Reads a person from a JSON object, or from a named member of one, and picks the name to show.
 */
#include "features/tasks/data/person.h"

namespace velmora {

template <typename Object> Person Person::fromJson(const Object &object)
{
    Person person;
    person.id = JsonRead::integer(object, "id");
    person.username = JsonRead::string(object, "username");
    person.fullName = JsonRead::string(object, "full_name");
    person.photo = JsonRead::stringOrNull(object, "photo");
    return person;
}

template <typename Object> Person Person::fromMember(const Object &object, std::string_view key)
{
    const auto member = JsonRead::object(object, key);
    // A missing member gives the default person, so callers need no check of their own.
    return member ? fromJson(*member) : Person{};
}

QString Person::displayName() const
{
    return fullName.isEmpty() ? username : fullName;
}

// The readers take Json and JsonValue alike.
template Person Person::fromJson(const Json &);
// The template bodies are visible in this file alone, so another object type needs its own
// instantiation here to link.
template Person Person::fromJson(const JsonValue &);
template Person Person::fromMember(const Json &, std::string_view);
template Person Person::fromMember(const JsonValue &, std::string_view);

} // namespace velmora
