/*
 * Sets up how the port records own their JSON and computes the values that are more than one plain
 * field. Each constructor leaves m_root owning a tree and m_json pointing at an object in it, so
 * getters never meet a null pointer. Nothing computed is stored: every call reads the object
 * again.
 */
#include "features/ports/data/port_models.h"

namespace velmora {

namespace {

const std::shared_ptr<const Json> &emptyObject()
{
    // Default records share this one constant object, so making one allocates no JSON.
    static const std::shared_ptr<const Json> empty = std::make_shared<const Json>(Json::object());
    return empty;
}

std::shared_ptr<const Json> ownObject(Json object)
{
    // The kind is checked before the move, so a value that isn't an object throws before any
    // record exists.
    JsonRead::asObject(object);
    return std::make_shared<const Json>(std::move(object));
}

// a × 100 / b rounded half away from zero, in wide arithmetic.
qint64 roundedPercent(qint64 a, qint64 b)
{
    // b must not be 0; the caller tests for that. The product can exceed 64 bits, hence the wide
    // type.
    const __int128 num = __int128(a) * 100;
    const __int128 den = b;
    __int128 q = num / den;
    const __int128 r = num % den;
    const __int128 twiceRest = r < 0 ? -2 * r : 2 * r;
    // Division cuts toward zero, so a remainder of half the divisor or more moves the result one
    // step outward. 5 of 8 gives 62 with remainder 4, which becomes 63; -5 of 8 becomes -63.
    if (twiceRest >= (den < 0 ? -den : den))
        q += (num < 0) != (den < 0) ? -1 : 1;
    if (q > std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    if (q < std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::min();
    return qint64(q);
}

} // namespace

PortRecord::PortRecord() : m_root(emptyObject()), m_json(m_root.get()) {}

// m_root is declared before m_json and so is set first; the pointer is taken from the object's
// final place. Copies of the record share that object, so their pointers stay valid.
PortRecord::PortRecord(Json object) : m_root(ownObject(std::move(object))), m_json(m_root.get()) {}

PortRecord::PortRecord(std::shared_ptr<const Json> root, const Json &object) : m_root(std::move(root)), m_json(&object)
{
    JsonRead::asObject(object);
}

std::optional<QString> PortRecord::moneyOrNull(std::string_view key) const
{
    const Json *value = JsonRead::value(*m_json, key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return JsonRead::string(*m_json, key);
    if (value->is_number())
        return QString::fromStdString(value->dump()); // 1500 → "1500", 12.5 → "12.5"
    // A value of another kind, such as a boolean or an object, reads as no amount and doesn't
    // throw here.
    return std::nullopt;
}

QString PortRecord::money(std::string_view key) const
{
    return moneyOrNull(key).value_or(QString());
}

QString PortUser::name() const
{
    const QString full = fullName();
    return full.isEmpty() ? username() : full;
}

bool PortUser::verified() const
{
    const Json *badges = JsonRead::value(json(), "badges");
    if (!badges)
        return false;
    // Elements that aren't texts are skipped, and the match is exact, including case.
    for (const Json &badge : JsonRead::asList(*badges))
        if (badge.is_string() && badge.get_ref<const std::string &>() == "verified")
            return true;
    return false;
}

qint64 TaskStats::open() const
{
    // Backlog and done tasks are left out.
    return todo() + progress() + review();
}

qint64 TaskStats::percent() const
{
    const qint64 total = effortTotal();
    // The guard also keeps zero from reaching the division. 12 done of 8 gives 150.
    return total == 0 ? 0 : roundedPercent(effortDone(), total);
}

QStringList Port::roles() const
{
    QStringList out;
    const Json *roles = JsonRead::value(json(), "roles");
    if (!roles)
        return out;
    for (const Json &role : JsonRead::asList(*roles))
        out << (role.is_string() ? QString::fromStdString(role.get<std::string>()) : QString::fromStdString(role.dump()));
    return out;
}

bool Port::isOwner() const
{
    // An absent role compares unequal to any text, so it needs no test of its own.
    return role() == u"owner";
}

bool Port::canManage() const
{
    return isOwner() || isAdmin();
}

bool Port::isTeam() const
{
    // The role alone decides; the is_admin flag that canManage accepts has no effect here.
    const auto r = role();
    return r == u"owner" || r == u"accepted";
}

int PortTaskBrief::weight() const
{
    const QString l = level();
    return l == u"easy" ? 1 : l == u"hard" ? 3 : 2;
}

QList<qint64> PortTaskBrief::assigneeIds() const
{
    QList<qint64> ids;
    // The order of the answer is kept, and so are repeated ids.
    for (const Json *assignee : JsonRead::objects(json(), "assignees"))
        ids.append(JsonRead::integer(*assignee, "id"));
    return ids;
}

} // namespace velmora
