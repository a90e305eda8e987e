#include "features/tasks/data/person.h"

namespace velmora {

Person Person::fromJson(const Json &object)
{
    Person person;
    person.id = JsonRead::integer(object, "id");
    person.username = JsonRead::string(object, "username");
    person.fullName = JsonRead::string(object, "full_name");
    person.photo = JsonRead::stringOrNull(object, "photo");
    return person;
}

Person Person::fromMember(const Json &object, std::string_view key)
{
    const Json *member = JsonRead::object(object, key);
    return member ? fromJson(*member) : Person{};
}

QString Person::displayName() const
{
    return fullName.isEmpty() ? username : fullName;
}

} // namespace velmora
