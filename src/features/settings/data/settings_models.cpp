/*
 * Turns the JSON answers of the account-settings endpoints into typed records. A fromJson first
 * insists on an object and then reads each field through JsonRead, so a missing field gets a
 * default while a wrong kind throws out of the whole parse. PortStorage differs: it keeps its JSON
 * object and reads it again at each call, after a trial read in its constructor. The storage and
 * plan records also draw on the configuration answer, through planOf, and the totals of
 * StorageData are summed from its ports on demand.
 */
#include "features/settings/data/settings_models.h"

#include "features/settings/data/qr_svg.h"

namespace velmora {

namespace {

QString placeOf(const QString &country, const QString &ip)
{
    QStringList parts;
    for (const QString &part : {country, ip})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" · "));
}

// Any text other than the two known ones, an empty one included, counts as incomplete, so an
// unfamiliar result does not fail the answer.
SignInResult resultOf(const QString &text)
{
    if (text == QLatin1String("success"))
        return SignInResult::success;
    if (text == QLatin1String("failed"))
        return SignInResult::failed;
    return SignInResult::incomplete;
}

// "plans" then `name` of a configuration answer; an empty object when either is absent.
Json planOf(const Json &config, std::string_view name)
{
    const Json *plans = JsonRead::object(JsonRead::asObject(config), "plans");
    // An empty object instead of a failure lets callers read on: a limit looked up in it simply
    // comes out as none.
    if (!plans)
        return Json::object();
    const Json *plan = JsonRead::object(*plans, name);
    return plan ? *plan : Json::object();
}

} // namespace

QStringList textList(const Json &object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    QStringList out;
    // dump() on a string would keep the JSON quotes, so strings are taken out directly: ["totp",
    // 5, true] becomes "totp", "5", "true".
    for (const Json &element : JsonRead::asList(*it))
        out << QString::fromStdString(element.is_string() ? element.get<std::string>() : element.dump());
    return out;
}

PhoneCodeSent PhoneCodeSent::fromJson(const Json &json)
{
    const Json &o = JsonRead::asObject(json);
    // Positional: the order must follow the fields of the struct. Swapping the two texts would
    // still compile.
    return {JsonRead::string(o, "masked_phone"), JsonRead::integer(o, "resend_in"), JsonRead::string(o, "bot_url"),
            textList(o, "current_methods")};
}

PhoneUnlinkPending PhoneUnlinkPending::fromJson(const Json &json)
{
    const Json &o = JsonRead::asObject(json);
    return {textList(o, "current_methods"), JsonRead::integer(o, "resend_in")};
}

std::optional<QString> TotpSetup::svg() const
{
    return svgOfDataUri(qr);
}

TotpSetup TotpSetup::fromJson(const Json &json)
{
    const Json &o = JsonRead::asObject(json);
    return {JsonRead::string(o, "secret"), JsonRead::string(o, "uri"), JsonRead::string(o, "qr")};
}

QString DeviceSession::place() const
{
    return placeOf(country, ip);
}

DeviceSession DeviceSession::fromJson(const Json &json)
{
    const Json &o = JsonRead::asObject(json);
    DeviceSession s;
    s.id = JsonRead::string(o, "id");
    s.platform = JsonRead::string(o, "platform");
    s.ip = JsonRead::string(o, "ip");
    s.country = JsonRead::string(o, "country");
    s.isMobile = JsonRead::flag(o, "is_mobile");
    s.lastActive = JsonRead::date(o, "last_active");
    s.current = JsonRead::flag(o, "current");
    s.trustedAt = JsonRead::date(o, "trusted_at");
    return s;
}

QString SignInEvent::place() const
{
    return placeOf(country, ip);
}

SignInEvent SignInEvent::fromJson(const Json &json)
{
    const Json &o = JsonRead::asObject(json);
    SignInEvent e;
    e.reset = JsonRead::string(o, "kind") == QLatin1String("reset");
    e.when = JsonRead::date(o, "when");
    e.platform = JsonRead::string(o, "platform");
    e.ip = JsonRead::string(o, "ip");
    e.country = JsonRead::string(o, "country");
    e.result = resultOf(JsonRead::string(o, "result"));
    return e;
}

// None has two meanings here: no session is marked current, or the current one carries no moment.
// trusted() treats both alike, as trusted.
std::optional<QDateTime> SecurityData::trustedAt() const
{
    for (const DeviceSession &session : sessions)
        if (session.current)
            return session.trustedAt;
    return std::nullopt;
}

// The bound is inclusive: with a moment of 12:00, 11:59 is not yet trusted and 12:00 is.
bool SecurityData::trusted(const QDateTime &now) const
{
    const auto at = trustedAt();
    return !at || *at <= now;
}

// The object is moved into the member first and checked there, as the getters read the member. A
// getter added later needs its call in this list too, or its wrong kinds would first throw while a
// screen is drawing.
PortStorage::PortStorage(Json json) : m_json(std::move(json))
{
    JsonRead::asObject(m_json);
    // Read once here, so that a value of the wrong kind fails the answer and not a redraw.
    uid();
    name();
    isClosed();
    total();
    documents();
    documentsBytes();
    imagesBytes();
}

QString PortStorage::uid() const
{
    return JsonRead::string(m_json, "uid");
}

QString PortStorage::name() const
{
    return JsonRead::string(m_json, "name");
}

bool PortStorage::isClosed() const
{
    return JsonRead::string(m_json, "status") == QLatin1String("done");
}

qint64 PortStorage::total() const
{
    return JsonRead::integer(m_json, "total");
}

qint64 PortStorage::documents() const
{
    return JsonRead::integer(m_json, "documents");
}

qint64 PortStorage::documentsBytes() const
{
    return JsonRead::integer(m_json, "documents_bytes");
}

qint64 PortStorage::imagesBytes() const
{
    return JsonRead::integer(m_json, "images_bytes");
}

qint64 StorageData::documentsBytes() const
{
    qint64 sum = 0;
    for (const PortStorage &port : ports)
        sum += port.documentsBytes();
    return sum;
}

qint64 StorageData::imagesBytes() const
{
    qint64 sum = 0;
    for (const PortStorage &port : ports)
        sum += port.imagesBytes();
    return sum;
}

StorageData StorageData::fromJson(const Json &storage, const Json &config)
{
    const Json &o = JsonRead::asObject(storage);
    StorageData data;
    data.used = JsonRead::integer(o, "used");
    data.limit = JsonRead::integerOrNull(o, "limit");
    // Each port is copied out of the answer; one malformed port throws and fails the whole record.
    for (const Json *port : JsonRead::objects(o, "ports"))
        data.ports.emplace_back(*port);
    data.premiumLimit = JsonRead::integerOrNull(planOf(config, "premium"), "storage_bytes");
    return data;
}

// Usage must be an object, while limits are taken over unchecked. The initialisers are positional,
// so free and premium must stay in field order.
PlanData PlanData::fromJson(Json limits, const Json &usage, const Json &config)
{
    return {std::move(limits), JsonRead::asObject(usage), planOf(config, "free"), planOf(config, "premium")};
}

} // namespace velmora
