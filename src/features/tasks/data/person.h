#pragma once

#include "core/network/json_read.h"

#include <QString>

#include <optional>

namespace velmora {

// A user as the task and chat endpoints send it.
struct Person {
    qint64 id = 0;
    QString username;
    QString fullName;
    std::optional<QString> photo; // address of the photo

    template <typename Object = Json> static Person fromJson(const Object &object);
    // An absent or null member reads as a person with id 0 and no names.
    template <typename Object = Json>
    static Person fromMember(const Object &object, std::string_view key);

    // The full name, else the user name: every view that names a person uses this.
    QString displayName() const;

    bool operator==(const Person &) const = default;
};

} // namespace velmora
