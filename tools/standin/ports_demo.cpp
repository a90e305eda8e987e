/*
 * Keeps the lookups and money conversions for the ports area and fills its demo data. PortBook's
 * methods search the book's lists and hand back pointers into them, while teamEntry and manages
 * read the team stored in the port itself. loadPortDemo starts from ports already in the state,
 * adds two more, lays money and roles over them, then fills the book. The three further loaders
 * run last because they build on the users, ports and lists set up here.
 */
#include "standin/ports_demo.h"

#include "standin/hiring_demo.h"

#include <cctype>
#include <cstdlib>

namespace velmora::standin {

namespace {

using Json = State::Json;

// Gives the first record with the id, or null. The pointer leads into the list itself, so edits
// through it change the stored record, and it must not be kept while records are added or removed.
template <typename Records> Json *byId(Records &records, long long id)
{
    for (auto &record : records)
        if (record["id"] == id)
            return &record;
    return nullptr;
}

} // namespace

Json *PortBook::member(long long id)
{
    return byId(members, id);
}

// Matches in any status, so a rejected or invited user is found as well as an accepted one. With
// several records for the same pair the earliest in the list wins.
Json *PortBook::memberOf(long long portId, long long userId)
{
    for (auto &record : members)
        if (record["port"] == portId && record["user"]["id"] == userId)
            return &record;
    return nullptr;
}

// Answered offers are skipped. In the demo data the QA candidate has a declined offer 801 and a
// pending 802, and this returns 802.
Json *PortBook::pendingOffer(long long memberId)
{
    for (auto &offer : offers)
        if (offer["member"] == memberId && offer["status"] == "pending")
            return &offer;
    return nullptr;
}

// The port is const, so reading "team" cannot create it: the port must already have that list.
const Json *teamEntry(const Json &port, long long userId)
{
    for (const auto &entry : port["team"])
        if (entry["user"]["id"] == userId)
            return &entry;
    return nullptr;
}

// Somebody outside the team has no entry and so manages nothing; the null test also guards the
// role reads.
bool manages(const Json &port, long long userId)
{
    const Json *entry = teamEntry(port, userId);
    return entry && ((*entry)["role"] == "owner" || (*entry)["role"] == "admin");
}

// Parses by hand, without floating point, so cents stay exact. "1800.50" gives 1800 * 100 + 50 =
// 180050, "-3" gives -300, and the JSON integer 12 gives 1200. A JSON number with a fraction gives
// none.
std::optional<long long> centsOf(const Json &value)
{
    std::string text;
    if (value.is_string())
        text = value.get<std::string>();
    else if (value.is_number_integer())
        return value.get<long long>() * 100;
    else
        return std::nullopt;
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    // Adds one when there is a minus sign, stepping over it.
    i += negative;
    long long whole = 0;
    const size_t start = i;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Tested before another digit is added, so whole ends at about ten times this limit at
        // most, and the multiplication by 100 at the end still fits in a long long.
        if (whole > 1'000'000'000'000'000)
            return std::nullopt; // far beyond any demo amount
        whole = whole * 10 + (text[i] - '0');
    }
    // At least one digit must stand before the point, so "", "-" and ".5" give none.
    if (i == start)
        return std::nullopt;
    long long fraction = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        // The first decimal counts tens of cents and the second single cents: "12.5" adds 50.
        // Further digits are accepted but dropped without rounding, so "12.999" is 1299.
        for (int place = 0; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++place)
            if (place < 2)
                fraction += (text[i] - '0') * (place == 0 ? 10 : 1);
    }
    // Anything left over, such as a currency after the amount or a second point, rejects the whole
    // text.
    if (i != text.size())
        return std::nullopt;
    const long long cents = whole * 100 + fraction;
    return negative ? -cents : cents;
}

// The sign is put on separately because dividing small negative amounts by 100 gives a plain 0: -5
// cents becomes "-0.05".
std::string centsText(long long cents)
{
    const long long magnitude = std::llabs(cents);
    // Below ten cents the remainder is one digit and needs a leading zero: 1205 gives "12.05", not
    // "12.5".
    std::string rest = std::to_string(magnitude % 100);
    if (rest.size() < 2)
        rest = "0" + rest;
    return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + rest;
}

// Port 101 stands for the demo data being there; without it nothing is added. The test does not
// tell whether this loader has run before, so it is meant for one call per state.
void loadPortDemo(State &state, PortBook &book)
{
    if (!state.port(101))
        return; // started without demo data

    // The owner of the two ports below, in no other team.
    state.users.push_back({{"id", 7}, {"username", "mchen"}, {"full_name", "Maya Chen"}, {"photo", nullptr},
                           {"email", "maya.chen@example.com"}});
    const auto member = [&state](int userId, const char *role, const char *title) {
        return Json{{"user", state.person(userId)}, {"role", role}, {"title", title}};
    };
    // Two more ports, in which the first demo user is a candidate and an invitee. Their teams are
    // their owner alone, so nobody else's team ports change.
    state.ports.push_back({{"id", 110}, {"uid", "L5DS8Q"}, {"name", "Lumen design system"},
                           {"desc", "Tokens, components and documentation shared by three product teams."},
                           {"status", "track"}, {"visibility", "public"}, {"budget", "4000"}, {"currency", "USD"},
                           {"deadline", nullptr}, {"updated_at", isoTime(7200)}, {"owner", state.person(7)},
                           {"team", {member(7, "owner", "Design lead")}}});
    state.ports.push_back({{"id", 111}, {"uid", "Q9BK4A"}, {"name", "Quay booking API"},
                           {"desc", "Public REST API for marinas to publish berths and take bookings."},
                           {"status", "review"}, {"visibility", "link"}, {"budget", nullptr}, {"currency", "EUR"},
                           {"deadline", nullptr}, {"updated_at", isoTime(86400 * 2)}, {"owner", state.person(7)},
                           {"team", {member(7, "owner", "API owner")}}});

    struct Money {
        const char *paid;
        bool verified;
        bool hiring;
        std::vector<std::string> roles;
    };
    // Ports 110 and 111 were added just above; 101, 102 and 103 must come with the state, as the
    // loop below uses each without a null test. The 1800.50 of port 103 is what its payout and
    // refund share out at the end.
    const std::vector<std::pair<long long, Money>> money = {
        {101, {"6000.00", true, true, {"iOS developer", "Android developer", "QA engineer"}}},
        {102, {nullptr, false, false, {"Data engineer"}}},
        {103, {"1800.50", true, false, {}}},
        {110, {nullptr, false, true, {"Front-end engineer", "Designer"}}},
        {111, {nullptr, false, true, {"Backend engineer"}}},
    };
    for (const auto &[id, m] : money) {
        Json &port = *state.port(id);
        // A null paid pointer becomes a JSON null instead of being read as text.
        port["paid_amount"] = m.paid ? Json(m.paid) : Json();
        port["payment_verified"] = m.verified;
        port["is_hiring"] = m.hiring;
        port["roles"] = m.roles;
    }

    long long memberId = 700;
    // Returns the new record's id so that offers can refer to it. The ids run from 701 to 712,
    // below the 721 where the visit demo starts.
    const auto record = [&](long long port, int userId, const char *status, const char *title, Json amount = nullptr,
                            Json bid = nullptr, Json days = nullptr, const char *note = "", long long age = 86400 * 8) {
        book.members.push_back({{"id", ++memberId}, {"port", port}, {"status", status}, {"user", state.person(userId)},
                                {"title", title}, {"note", note}, {"bid", bid}, {"days", days}, {"amount", amount},
                                {"created_at", isoTime(age)}});
        return memberId;
    };
    // Team members of the demo ports have accepted records (the owner has none).
    record(101, 2, "accepted", "Tech lead", "3000.00");
    record(101, 3, "accepted", "iOS developer", "2500.00");
    record(101, 4, "accepted", "Product designer", "1800.00");
    record(101, 5, "request", "Android developer", nullptr, "2200.00", 30,
           "Five years of Kotlin; I shipped two booking apps.", 86400);
    // Kept because the first two offers are addressed to this record.
    const long long qa = record(101, 6, "candidate", "QA engineer", nullptr, "1400", 20, "Manual and automated testing.",
                                86400 * 3);
    record(102, 1, "accepted", "Backend engineer");
    record(102, 5, "accepted", "Data engineer");
    record(102, 3, "rejected", "Data engineer", nullptr, "900", 14, "Happy to help with the dashboards.", 86400 * 12);
    record(103, 6, "accepted", "Front-end developer", "1500.00");
    const long long candidate = record(110, 1, "candidate", "Designer", nullptr, "950.50", 21,
                                       "I built the component library of my last two teams.", 86400 * 2);
    record(110, 4, "request", "Front-end engineer", nullptr, "1100", 30, "", 3600 * 5);
    record(111, 1, "invited", "Backend engineer", nullptr, nullptr, nullptr, "", 3600 * 20);

    long long offerId = 800;
    // The offers, payments and transfers are assigned, not appended, so whatever the book held in
    // them is replaced. That is why the further loaders come after: loadPortTabsDemo adds payments
    // of its own.
    book.offers = {
        {{"id", ++offerId}, {"member", qa}, {"amount", "1200.00"}, {"note", "We can start next week."},
         {"status", "declined"}, {"created_at", isoTime(86400 * 2)}, {"responded_at", isoTime(86400)}},
        {{"id", ++offerId}, {"member", qa}, {"amount", "1300.00"}, {"note", "Our best offer for the first release."},
         {"status", "pending"}, {"created_at", isoTime(3600 * 6)}, {"responded_at", nullptr}},
        {{"id", ++offerId}, {"member", candidate}, {"amount", "900"}, {"note", "For the component audit and tokens."},
         {"status", "pending"}, {"created_at", isoTime(3600 * 3)}, {"responded_at", nullptr}},
    };

    book.payments = {
        {{"id", 901}, {"port", 101}, {"amount", "2000.00"}, {"currency", "USD"}, {"status", "cancelled"},
         {"created_at", isoTime(86400 * 20)}, {"paid_at", nullptr}},
        {{"id", 902}, {"port", 101}, {"amount", "6000.00"}, {"currency", "USD"}, {"status", "paid"},
         {"created_at", isoTime(86400 * 19)}, {"paid_at", isoTime(86400 * 19 - 600)}},
        {{"id", 903}, {"port", 103}, {"amount", "1800.50"}, {"currency", "USD"}, {"status", "paid"},
         {"created_at", isoTime(86400 * 40)}, {"paid_at", isoTime(86400 * 40 - 300)}},
    };
    // Together these use up the port's money: 1500.00 + 300.50 = 1800.50. The payout's net is its
    // amount less the fee, 1500.00 - 75.00 = 1425.00; the refund has no fee.
    book.transfers = {
        {{"id", 951}, {"port", 103}, {"recipient", state.person(6)}, {"kind", "payout"}, {"amount", "1500.00"},
         {"fee", "75.00"}, {"net", "1425.00"}, {"currency", "USD"}},
        {{"id", 952}, {"port", 103}, {"recipient", state.person(1)}, {"kind", "refund"}, {"amount", "300.50"},
         {"fee", "0.00"}, {"net", "300.50"}, {"currency", "USD"}},
    };
    loadHiringDemo(state, book);
    loadVisitDemo(state, book);
    loadPortTabsDemo(state, book);
}

} // namespace velmora::standin
