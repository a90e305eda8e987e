#pragma once

// The demo's chat histories and the rules the chat routes share with it.

#include "standin/standin_state.h"

#include <string>

namespace velmora::standin {

// A long history in Harbor (today, yesterday, last week, last year, every kind of mention, an
// image, an edited and a deleted message, events), a short one in Atlas and Orchard's closed
// history; read marks that leave a few messages unread.
void loadChatDemo(State &state);

// The users, tasks and documents of the port that the text mentions, by the chat's syntax.
State::Json mentionsOf(const State &state, long long portId, const std::string &content);

// The read mark of "read everything up to now".
std::pair<std::string, long long> readNow(const State &state);

// Unread messages of others in the port after the user's read mark.
long long unreadCount(const State &state, long long userId, long long portId);

} // namespace velmora::standin
