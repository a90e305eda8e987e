#pragma once

// What creating a port checks beyond its own fields: the account's phone, kept by the auth routes.

#include "standin/standin_state.h"

#include <memory>

namespace velmora::standin {

struct AuthBook;

// A linked phone counts as verified, as "/auth/me/" reports it; users without an account record have none.
bool phoneVerified(const std::shared_ptr<AuthBook> &accounts, const State &state, int userId);

// The field errors of a new port's body, every field at once: an empty object when it is fine.
State::Json newPortErrors(const State::Json &body);

} // namespace velmora::standin
