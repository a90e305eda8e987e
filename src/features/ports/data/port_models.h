#pragma once

// The records in which the ports feature holds what the service answers. Each
// keeps its decoded object, shared with the records nested in it and with the
// other records of the same answer, and reads every getter from it on access:
// absent and null values give the reader's default, a value of another kind is
// a JsonTypeError.

#include "core/network/json_read.h"
#include "features/tasks/data/task_enums.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmora {

class PortRecord {
public:
    // An empty object: every getter gives its default.
    PortRecord();
    // Throws JsonTypeError when the value is not an object.
    explicit PortRecord(Json object);
    // `object` lies inside `root` (an item of a page, a nested object), which the record keeps alive.
    PortRecord(std::shared_ptr<const Json> root, const Json &object);

    const Json &json() const { return *m_json; }

protected:
    template <typename R> R nested(std::string_view key) const
    {
        const Json *o = JsonRead::object(*m_json, key);
        return o ? R(m_root, *o) : R();
    }
    template <typename R> std::optional<R> nestedOrNull(std::string_view key) const
    {
        const Json *o = JsonRead::object(*m_json, key);
        return o ? std::optional<R>(R(m_root, *o)) : std::nullopt;
    }
    template <typename R> QList<R> nestedList(std::string_view key) const
    {
        QList<R> out;
        for (const Json *o : JsonRead::objects(*m_json, key))
            out.append(R(m_root, *o));
        return out;
    }
    // A money value: a text as sent, a number as its decimal text, none otherwise.
    std::optional<QString> moneyOrNull(std::string_view key) const;
    QString money(std::string_view key) const;

    QString text(std::string_view key) const { return JsonRead::string(*m_json, key); }
    std::optional<QString> textOrNull(std::string_view key) const { return JsonRead::stringOrNull(*m_json, key); }
    qint64 integer(std::string_view key) const { return JsonRead::integer(*m_json, key); }
    bool flag(std::string_view key) const { return JsonRead::flag(*m_json, key); }
    std::optional<QDateTime> date(std::string_view key) const { return JsonRead::date(*m_json, key); }

private:
    std::shared_ptr<const Json> m_root;
    const Json *m_json;
};

// A user inside port data: team entries, members, uploaders, owners, recipients.
class PortUser : public PortRecord {
public:
    using PortRecord::PortRecord;
    qint64 id() const { return integer("id"); }
    QString username() const { return text("username"); }
    QString fullName() const { return text("full_name"); }
    std::optional<QString> photo() const { return textOrNull("photo"); }
    // The full name, else the user name.
    QString name() const;
    // "badges" holds "verified".
    bool verified() const;
};

class PortTeamEntry : public PortRecord {
public:
    using PortRecord::PortRecord;
    PortUser user() const { return nested<PortUser>("user"); }
    QString role() const { return text("role"); } // "owner", "admin", "member"
    QString title() const { return text("title"); }
};

// The task counters of a port.
class TaskStats : public PortRecord {
public:
    using PortRecord::PortRecord;
    qint64 backlog() const { return integer("backlog"); }
    qint64 todo() const { return integer("todo"); }
    qint64 progress() const { return integer("progress"); }
    qint64 review() const { return integer("review"); }
    qint64 done() const { return integer("done"); }
    qint64 effortTotal() const { return integer("effort_total"); }
    qint64 effortDone() const { return integer("effort_done"); }
    qint64 open() const;
    // Done effort in percent of the total, rounded half away from zero, not held to 100; 0 without a total.
    qint64 percent() const;
};

class Port : public PortRecord {
public:
    using PortRecord::PortRecord;
    qint64 id() const { return integer("id"); }
    QString uid() const { return text("uid"); }
    QString name() const { return text("name"); }
    QString desc() const { return text("desc"); }
    QString status() const { return text("status"); }         // "track", "risk", "review", "done"
    QString visibility() const { return text("visibility"); } // "public", "link", "private"
    // The user's relation: "owner", "accepted", "request", "candidate", "rejected", "invited"; none without one.
    std::optional<QString> role() const { return textOrNull("role"); }
    bool isAdmin() const { return flag("is_admin"); }
    bool isHiring() const { return flag("is_hiring"); }
    std::optional<QString> budget() const { return moneyOrNull("budget"); }
    QString currency() const { return text("currency"); }
    std::optional<QString> paidAmount() const { return moneyOrNull("paid_amount"); }
    bool paymentVerified() const { return flag("payment_verified"); }
    std::optional<QString> deadline() const { return textOrNull("deadline"); }
    std::optional<QDateTime> deadlineDate() const { return date("deadline"); }
    std::optional<QDateTime> updatedAt() const { return date("updated_at"); }
    // The open roles; an element that is not a text stands as its text form.
    QStringList roles() const;
    QList<PortTeamEntry> team() const { return nestedList<PortTeamEntry>("team"); }
    TaskStats stats() const { return nested<TaskStats>("task_stats"); }
    // The id of the user's own membership record.
    std::optional<qint64> membership() const { return JsonRead::integerOrNull(json(), "membership"); }
    std::optional<PortUser> owner() const { return nestedOrNull<PortUser>("owner"); }

    bool isOwner() const;
    bool canManage() const;
    bool isTeam() const;
    bool isVisitor() const { return !isTeam(); }
    bool isClosed() const { return status() == u"done"; }
    // A budget is set, whatever it is ("0" counts).
    bool isPaid() const { return budget().has_value(); }
};

// The offer inside a membership record that waits for an answer.
class PortOfferPending : public PortRecord {
public:
    using PortRecord::PortRecord;
    QString amount() const { return money("amount"); }
    QString note() const { return text("note"); }
};

// One membership record: an invitation, a join request, a candidate, a member, a rejected request.
class PortMember : public PortRecord {
public:
    using PortRecord::PortRecord;
    qint64 id() const { return integer("id"); }
    QString status() const { return text("status"); } // "invited", "request", "candidate", "accepted", "rejected"
    PortUser user() const { return nested<PortUser>("user"); }
    QString title() const { return text("title"); }
    QString note() const { return text("note"); }
    std::optional<QString> bid() const { return moneyOrNull("bid"); }
    std::optional<qint64> days() const { return JsonRead::integerOrNull(json(), "days"); }
    std::optional<QString> amount() const { return moneyOrNull("amount"); }
    QString currency() const { return text("currency"); }
    std::optional<PortOfferPending> offer() const { return nestedOrNull<PortOfferPending>("offer"); }
    QString portName() const { return text("port_name"); }
    std::optional<QDateTime> createdAt() const { return date("created_at"); }
};

// A file stored in a port.
class PortDocument : public PortRecord {
public:
    using PortRecord::PortRecord;
    qint64 id() const { return integer("id"); }
    QString name() const { return text("name"); }
    QString key() const { return text("key"); }
    QString kind() const { return text("kind"); } // "sheet", "pdf", "image"; anything else is a document
    // The content's path below the API origin, fetched with the user's credentials.
    QString url() const { return text("url"); }
    qint64 size() const { return integer("size"); }
    std::optional<QDateTime> createdAt() const { return date("created_at"); }
    std::optional<PortUser> user() const { return nestedOrNull<PortUser>("user"); }
};

// A task of a public or link-visible port as a visitor sees it.
class PublicTask : public PortRecord {
public:
    using PortRecord::PortRecord;
    QString key() const { return text("key"); }
    QString title() const { return text("title"); }
    QString desc() const { return text("desc"); }
    TaskGroup group() const { return parseEnum<TaskGroup>(textOrNull("group")); }
    TaskLevel level() const { return parseEnum<TaskLevel>(textOrNull("level")); }
    TaskPriority priority() const { return parseEnum<TaskPriority>(textOrNull("priority")); }
    TaskType type() const { return parseEnum<TaskType>(textOrNull("type")); }
};

// The short task record that the analytics count with.
class PortTaskBrief : public PortRecord {
public:
    using PortRecord::PortRecord;
    QString type() const { return text("type"); }
    QString level() const { return text("level"); }
    // 1 for "easy", 3 for "hard", 2 for anything else; compared exactly.
    int weight() const;
    QString group() const { return text("group"); }
    bool isDone() const { return group() == u"done"; }
    // Each assignee's "id", 0 when it has none.
    QList<qint64> assigneeIds() const;
};

// The hiring view of one membership record.
class HiringInfo : public PortRecord {
public:
    using PortRecord::PortRecord;
    QString side() const { return text("side"); }
    bool isOwnerSide() const { return side() == u"owner"; }
    bool isOpen() const { return flag("is_open"); }
    std::optional<QString> available() const { return moneyOrNull("available"); }
    Port port() const { return nested<Port>("port"); }
    QString portName() const { return port().name(); }
    std::optional<QString> budget() const { return port().budget(); }
    bool paymentVerified() const { return port().paymentVerified(); }
    std::optional<PortUser> owner() const { return nestedOrNull<PortUser>("owner"); }
    PortMember member() const { return nested<PortMember>("member"); }
};

// One entry of a member's offer history.
class PortOffer : public PortRecord {
public:
    using PortRecord::PortRecord;
    QString amount() const { return money("amount"); }
    QString note() const { return text("note"); }
    QString status() const { return text("status"); } // "pending", "accepted", "declined", "withdrawn"
    std::optional<QDateTime> createdAt() const { return date("created_at"); }
    std::optional<QDateTime> respondedAt() const { return date("responded_at"); }
};

// One payout line of a close plan.
class PayoutPlan : public PortRecord {
public:
    using PortRecord::PortRecord;
    PortUser user() const { return nested<PortUser>("user"); }
    QString title() const { return text("title"); }
    QString amount() const { return money("amount"); }
    QString fee() const { return money("fee"); }
    QString net() const { return money("net"); }
};

// What closing a port would pay out; the service computes every amount.
class ClosePlan : public PortRecord {
public:
    using PortRecord::PortRecord;
    QString currency() const { return text("currency"); }
    QString paid() const { return money("paid"); }
    QString feeTotal() const { return money("fee_total"); }
    qint64 feePercent() const { return integer("fee_percent"); }
    QString refund() const { return money("refund"); }
    QList<PayoutPlan> payouts() const { return nestedList<PayoutPlan>("payouts"); }
};

// One transfer made when a port was closed.
class PortTransfer : public PortRecord {
public:
    using PortRecord::PortRecord;
    PortUser recipient() const { return nested<PortUser>("recipient"); }
    QString kind() const { return text("kind"); } // "refund"; anything else is an agreed amount
    QString amount() const { return money("amount"); }
    QString fee() const { return money("fee"); }
    QString net() const { return money("net"); }
    QString currency() const { return text("currency"); }
};

// One payment of the owner into a port.
class PortPayment : public PortRecord {
public:
    using PortRecord::PortRecord;
    QString amount() const { return money("amount"); }
    QString currency() const { return text("currency"); }
    QString status() const { return text("status"); } // "paid", "cancelled", "refunded"; anything else is pending
    std::optional<QDateTime> createdAt() const { return date("created_at"); }
    std::optional<QDateTime> paidAt() const { return date("paid_at"); }
};

} // namespace velmora
