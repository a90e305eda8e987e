#pragma once

#include "features/ports/data/port_models.h"

namespace velmora {

// Each reads every value of its record once, nested records included, so that a
// value of the wrong kind fails the answer (a JsonTypeError where it arrives)
// and never a later paint or click. The ports API calls them on every record it
// hands out; afterwards the getters cannot fail.
void readAll(const PortUser &user);
void readAll(const PortTeamEntry &entry);
void readAll(const TaskStats &stats);
void readAll(const Port &port);
void readAll(const PortOfferPending &offer);
void readAll(const PortMember &member);
void readAll(const PortDocument &document);
void readAll(const PublicTask &task);
void readAll(const PortTaskBrief &task);
void readAll(const HiringInfo &hiring);
void readAll(const PortOffer &offer);
void readAll(const PayoutPlan &payout);
void readAll(const ClosePlan &plan);
void readAll(const PortTransfer &transfer);
void readAll(const PortPayment &payment);

} // namespace velmora
