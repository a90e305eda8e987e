#pragma once

// The stand-in's notifications and chat messages: the demo's records, and the controls
// that tests use to make the service announce new ones live.

#include "standin/standin_state.h"

#include <string>

namespace velmora::standin {

class StandinServer;

// A few notifications and chat messages over the demo users and ports.
void loadInboxDemo(State &state);

// A new notification for `recipient`, announced as {"type": "notification", "id"}.
// `fields` override the defaults ("kind", "title", "body", "url", "actor", "is_read", ...).
State::Json pushNotification(StandinServer &server, long long recipient, const State::Json &fields = State::Json::object());
// A new chat message by `author` in the port, announced as {"type": "message", "id", "port", "action": "created"}.
// `fields` override the defaults ("kind", "deleted_at", "mentions", "image_url", ...).
State::Json pushMessage(StandinServer &server, long long portId, long long author, const std::string &content,
                        const State::Json &fields = State::Json::object());
// The user read the port's chat on another device: {"type": "read", "port"}.
void pushRead(StandinServer &server, long long portId);

} // namespace velmora::standin
