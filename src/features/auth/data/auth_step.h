#pragma once

#include "core/network/json_read.h"

#include <QStringList>

namespace velmora {

// The answer of one step of the sign-in flow.
struct AuthStep {
    // The step is finished; the answer then carries the tokens.
    bool done = false;
    // The second factors the service offers ("totp", "telegram", ...), in its order.
    QStringList methods;

    // Throws JsonTypeError when "methods" is present and not a list.
    static AuthStep fromJson(const Json &answer);

    bool operator==(const AuthStep &) const = default;
};

} // namespace velmora
