#pragma once

// The ports area of the stand-in: membership records, offers, payments and
// transfers beside the shared state, and the demo's hiring laid over its ports.

#include "standin/standin_state.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora::standin {

// Kept beside the shared state and, like it, touched only under the state lock.
// A port's "team" in the state stays the truth of who is in it; an accepted
// record here has its team entry there.
struct PortBook {
    using Json = State::Json;

    // {"id", "port", "status", "user", "title", "note", "bid", "days", "amount", "created_at"}
    std::vector<Json> members;
    // {"id", "member", "amount", "note", "status", "created_at", "responded_at"}
    std::vector<Json> offers;
    // {"id", "port", "amount", "currency", "status", "created_at", "paid_at"}
    std::vector<Json> payments;
    // {"id", "port", "recipient", "kind", "amount", "fee", "net", "currency"}
    std::vector<Json> transfers;

    Json *member(long long id);
    // The user's own record in the port, when there is one.
    Json *memberOf(long long portId, long long userId);
    Json *pendingOffer(long long memberId);
};

// The user's entry in the port's team, when there is one.
const State::Json *teamEntry(const State::Json &port, long long userId);
// The user is the port's owner or one of its admins.
bool manages(const State::Json &port, long long userId);

// Cents of a money text ("12.5", "-3", "1800.50"); none for any other text or value.
std::optional<long long> centsOf(const State::Json &value);
// "1234.50"
std::string centsText(long long cents);

// Open roles, hiring, paid-in money, membership records with bids and offers,
// payments and the transfers of the closed demo port; two more ports in which
// the first demo user is a candidate and an invitee.
void loadPortDemo(State &state, PortBook &book);
// Ports the first demo user visits without being in their team, and her ports' invitations.
void loadVisitDemo(State &state, PortBook &book);
// The first demo user's half-paid kiosk port (port_tabs_demo.cpp).
void loadPortTabsDemo(State &state, PortBook &book);

} // namespace velmora::standin
