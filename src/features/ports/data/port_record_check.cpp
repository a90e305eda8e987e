/*
 * Calls the getters of ports records and drops what they return: the calls themselves are the
 * check, since a getter throws when its value has the wrong kind. There is one overload per record
 * type, and an overload hands nested, listed and optional records on to the matching overload, so
 * one call walks a whole tree. The first exception ends the walk and reaches the caller.
 */
#include "features/ports/data/port_record_check.h"

namespace velmora {

namespace {

// The body is empty because evaluating the arguments is all that is needed. C++ leaves their order
// open, so with two bad values in one call either may be the one reported.
template <typename... T> void read(const T &...) {}

template <typename R> void readEach(const QList<R> &records)
{
    for (const R &record : records)
        readAll(record);
}

// An absent record passes; one that is present is read like a required one.
template <typename R> void readIfAny(const std::optional<R> &record)
{
    if (record)
        readAll(*record);
}

} // namespace

void readAll(const PortUser &user)
{
    read(user.id(), user.username(), user.fullName(), user.photo(), user.verified());
}

void readAll(const PortTeamEntry &entry)
{
    readAll(entry.user());
    read(entry.role(), entry.title());
}

void readAll(const TaskStats &stats)
{
    read(stats.backlog(), stats.todo(), stats.progress(), stats.review(), stats.done(), stats.effortTotal(),
         stats.effortDone());
}

// A getter added to the model has to be added here too, or a wrong value in it would surface only
// when a screen reads it.
void readAll(const Port &port)
{
    read(port.id(), port.uid(), port.name(), port.desc(), port.status(), port.visibility(), port.role(),
         port.isAdmin(), port.isHiring(), port.budget(), port.currency(), port.paidAmount(), port.paymentVerified(),
         port.deadline(), port.updatedAt(), port.roles(), port.membership());
    readEach(port.team());
    readAll(port.stats());
    readIfAny(port.owner());
}

void readAll(const PortOfferPending &offer)
{
    read(offer.amount(), offer.note());
}

void readAll(const PortMember &member)
{
    read(member.id(), member.status(), member.title(), member.note(), member.bid(), member.days(), member.amount(),
         member.currency(), member.portName(), member.createdAt());
    readAll(member.user());
    readIfAny(member.offer());
}

void readAll(const PortDocument &document)
{
    read(document.id(), document.name(), document.key(), document.kind(), document.url(), document.size(),
         document.createdAt());
    readIfAny(document.user());
}

void readAll(const PublicTask &task)
{
    read(task.key(), task.title(), task.desc(), task.group(), task.level(), task.priority(), task.type());
}

void readAll(const PortTaskBrief &task)
{
    read(task.type(), task.level(), task.group(), task.assigneeIds());
}

// The port and the member bring their own nested records, so this walk covers teams, stats, owners
// and a pending offer as well.
void readAll(const HiringInfo &hiring)
{
    read(hiring.side(), hiring.isOpen(), hiring.available());
    readAll(hiring.port());
    readIfAny(hiring.owner());
    readAll(hiring.member());
}

void readAll(const PortOffer &offer)
{
    read(offer.amount(), offer.note(), offer.status(), offer.createdAt(), offer.respondedAt());
}

void readAll(const PayoutPlan &payout)
{
    readAll(payout.user());
    read(payout.title(), payout.amount(), payout.fee(), payout.net());
}

void readAll(const ClosePlan &plan)
{
    read(plan.currency(), plan.paid(), plan.feeTotal(), plan.feePercent(), plan.refund());
    readEach(plan.payouts());
}

void readAll(const PortTransfer &transfer)
{
    readAll(transfer.recipient());
    read(transfer.kind(), transfer.amount(), transfer.fee(), transfer.net(), transfer.currency());
}

void readAll(const PortPayment &payment)
{
    read(payment.amount(), payment.currency(), payment.status(), payment.createdAt(), payment.paidAt());
}

} // namespace velmora
