// The ports area: ports themselves, membership and invitations, hiring and
// offers, payments, transfers, closing and joining. Every write announces a
// "port" event naming the port.
#include "standin/port_checks.h"
#include "standin/ports_demo.h"
#include "standin/routes.h"
#include "standin/standin_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>
#include <set>

namespace velmora::standin {

namespace {

using Book = std::shared_ptr<PortBook>;

// The statuses a PATCH may set. "done" is left out because closing also has to create the
// transfers, which the close route does.
const std::set<std::string> kOpenStatuses = {"track", "risk", "review"};
const std::set<std::string> kVisibilities = {"public", "link", "private"};
constexpr long long kFeePercent = 10;

// Also used where a caller lacks the right to know of a record, so that it looks missing.
// [[noreturn]] lets functions with a result end in this call.
[[noreturn]] void notFound(const char *what)
{
    throw HttpError{404, {{"detail", std::string("No ") + what + " matches the given query."}}};
}

// For callers who may know of the port but not do this to it; notFound covers those who may not
// know of it.
[[noreturn]] void forbidden()
{
    throw HttpError{403, {{"detail", "You do not have permission to perform this action."}}};
}

// Gives the error as a list under the field's name, the form in which field errors are answered
// throughout these routes.
[[noreturn]] void invalid(const std::string &field, const std::string &message)
{
    throw HttpError{400, {{field, {message}}}};
}

// Goes by the port's "owner" and not by the team roles, so an admin does not pass.
bool owns(const Json &port, long long userId)
{
    return port["owner"]["id"] == userId;
}

std::string lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The counters of a port's tasks; effort weighs easy 1, normal 2, hard 3.
Json taskStats(const State &state, long long portId)
{
    // Each task adds to one of the five counters and to the total effort, backlog included. An
    // easy task that is done and a hard one still to do give effort_total 4 and effort_done 1.
    long long backlog = 0, todo = 0, progress = 0, review = 0, done = 0, total = 0, doneEffort = 0;
    for (const auto &task : state.tasks) {
        if (task["port"] != portId)
            continue;
        const std::string level = task.value("level", "normal");
        // A missing or unknown level weighs 2, like normal.
        const long long effort = level == "easy" ? 1 : level == "hard" ? 3 : 2;
        total += effort;
        const std::string group = task.value("group", "todo");
        if (task.value("status", "task") == "backlog")
            ++backlog;
        else if (group == "progress")
            ++progress;
        else if (group == "review")
            ++review;
        else if (group == "done")
            ++done;
        else
            ++todo;
        if (group == "done")
            doneEffort += effort;
    }
    return {{"backlog", backlog}, {"todo", todo},           {"progress", progress},    {"review", review},
            {"done", done},       {"effort_total", total}, {"effort_done", doneEffort}};
}

// The port with the caller's relation: "role", "is_admin", "membership", and its task counters.
Json portView(const State &state, PortBook &book, const Json &port, long long userId)
{
    // The relation is added to a copy, since it differs per caller and must not end up in the
    // stored port.
    Json view = port;
    const long long portId = port["id"].get<long long>();
    const Json *entry = teamEntry(port, userId);
    const Json *record = book.memberOf(portId, userId);
    // The team entry is asked first, because an accepted member has both an entry and a record.
    // Admins are shown as "accepted" with "is_admin" set; someone without a place gets the
    // record's status, such as "request", and a stranger null.
    Json role;
    if (entry)
        role = (*entry)["role"] == "owner" ? "owner" : "accepted";
    else if (record)
        role = (*record)["status"];
    view["role"] = role;
    view["is_admin"] = entry && (*entry)["role"] == "admin";
    view["membership"] = record ? (*record)["id"] : Json();
    view["task_stats"] = taskStats(state, portId);
    return view;
}

// Both places have to be asked: the creator of a port has a team entry but no member record, while
// applicants and invited users have a record but no entry.
bool related(PortBook &book, const Json &port, long long userId)
{
    return teamEntry(port, userId) || book.memberOf(port["id"].get<long long>(), userId);
}

// A port the caller may see: any relation, or one that is not private.
Json &seenPort(Call &call, PortBook &book, const std::string &uid)
{
    // The result refers into state.ports, so adding or erasing ports makes it invalid.
    for (auto &port : call.state.ports) {
        if (port["uid"] != uid)
            continue;
        // A port without "visibility" is treated as private. A private port the caller has no
        // relation to ends in the same 404 as an unknown uid.
        if (related(book, port, call.userId) || port.value("visibility", "private") != "private")
            return port;
        break;
    }
    notFound("Port");
}

// Makes no check of the caller's rights; each route that uses it has to do that itself.
Json &portById(Call &call, long long id)
{
    if (Json *port = call.state.port(id))
        return *port;
    notFound("Port");
}

long long queryId(Call &call, const std::string &key)
{
    const std::string text = call.query(key);
    // std::stoll stops at the first character that is no digit, so `used` is compared with the
    // full length: "12abc" gives 12 with 3 characters used out of 6 and is refused. Empty and too
    // large numbers throw and reach the same error.
    try {
        size_t used = 0;
        const long long value = std::stoll(text, &used);
        if (used == text.size())
            return value;
    } catch (const std::exception &) {
    }
    invalid(key, "A valid integer is required.");
}

// Makes six characters that fit the [A-Z0-9]+ pattern of the port routes.
std::string newUid(const State &state)
{
    // The fixed seed gives the same sequence of uids in every run of the program.
    static std::mt19937 engine{20250301};
    // I, O, 0 and 1 are absent, which leaves 32 characters. The "- 1" below keeps the string's
    // closing zero byte out of the draw.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (;;) {
        std::string uid(6, 'A');
        for (auto &c : uid)
            c = alphabet[engine() % (sizeof alphabet - 1)];
        // Draws again until no existing port has the uid, since seenPort stops at the first match.
        if (std::none_of(state.ports.begin(), state.ports.end(), [&](const Json &p) { return p["uid"] == uid; }))
            return uid;
    }
}

// A money field of a body: absent or null gives none; anything but a money text is refused.
std::optional<long long> moneyField(const Json &body, const std::string &key)
{
    // None means that no amount was given, which callers keep apart from 0: a port with a budget
    // of none has no price.
    if (!body.contains(key) || body[key].is_null())
        return std::nullopt;
    // Zero passes; a route that needs a positive amount has to test for it.
    const auto cents = centsOf(body[key]);
    if (!cents || *cents < 0)
        invalid(key, "A valid number is required.");
    return cents;
}

void addToTeam(Json &port, const Json &record)
{
    // Does nothing for a user already in the team, so nobody is listed twice.
    if (!teamEntry(port, record["user"]["id"].get<long long>()))
        port["team"].push_back({{"user", record["user"]}, {"role", "member"}, {"title", record["title"]}});
}

void dropFromTeam(Json &port, long long userId)
{
    // A user without an entry, such as an applicant, is passed over silently. The return right
    // after erase matters, because erasing makes the iterator invalid.
    auto &team = port["team"];
    for (auto it = team.begin(); it != team.end(); ++it) {
        if ((*it)["user"]["id"] == userId) {
            team.erase(it);
            return;
        }
    }
}

// What is left of the price for new offers: the budget less the agreed amounts and the other pending offers.
Json available(const Json &port, PortBook &book, long long exceptMember)
{
    // A port without a budget gives null, which the offer route takes as no limit.
    const auto budget = centsOf(port["budget"]);
    if (!budget)
        return nullptr;
    long long left = *budget;
    for (const auto &record : book.members) {
        if (record["port"] != port["id"])
            continue;
        // For a budget of 1000.00, an accepted 300.00 and another applicant's pending 200.00,
        // 500.00 is left. The pending offer of `exceptMember` is not taken off, because a new
        // offer to that person replaces it.
        if (record["status"] == "accepted")
            left -= centsOf(record["amount"]).value_or(0);
        else if (record["id"] != exceptMember)
            if (const Json *offer = book.pendingOffer(record["id"].get<long long>()))
                left -= centsOf((*offer)["amount"]).value_or(0);
    }
    // A budget lowered below what is already promised would give a negative rest; it is shown as
    // 0.
    return centsText(std::max(left, 0LL));
}

// Adds the port's name and currency and the pending offer to a copy of the record, so these follow
// later changes. With no port, name and currency are empty texts; with no pending offer, "offer"
// is null.
Json memberView(State &state, PortBook &book, const Json &record)
{
    Json view = record;
    const Json *port = state.port(record["port"].get<long long>());
    view["port_name"] = port ? (*port)["name"] : Json("");
    view["currency"] = port ? (*port)["currency"] : Json("");
    const Json *offer = book.pendingOffer(record["id"].get<long long>());
    view["offer"] = offer ? Json{{"amount", (*offer)["amount"]}, {"note", (*offer)["note"]}} : Json();
    return view;
}

// The caller's side of a membership record: the port's managers are the owner side, the applicant the member side.
std::string sideOf(const Json &port, const Json &record, long long userId)
{
    // Managing is tested first, so a manager looking at their own record is on the owner side.
    // Anyone on neither side gets a 404, which makes this an access check as well.
    if (manages(port, userId))
        return "owner";
    if (record["user"]["id"] == userId)
        return "member";
    notFound("PortMember");
}

// Works out the closing without changing anything, so the GET route can show the same figures that
// the POST route then books.
Json closePlan(const Json &port, PortBook &book, State &state)
{
    const long long paid = centsOf(port["paid_amount"]).value_or(0);
    long long fees = 0, payouts = 0;
    Json lines = Json::array();
    for (const auto &record : book.members) {
        if (record["port"] != port["id"] || record["status"] != "accepted")
            continue;
        const long long amount = centsOf(record["amount"]).value_or(0);
        // Members without an agreed amount get no payout line.
        if (amount <= 0)
            continue;
        // Whole cents, rounded down: for 10.05 the fee is 1005 * 10 / 100 = 100 cents, so 1.00,
        // and the net is 9.05.
        const long long fee = amount * kFeePercent / 100;
        fees += fee;
        payouts += amount;
        lines.push_back({{"user", record["user"]},
                         {"title", record["title"]},
                         {"amount", centsText(amount)},
                         {"fee", centsText(fee)},
                         {"net", centsText(amount - fee)}});
    }
    (void)state;
    // The fee comes out of the member's payout and not the refund: with 1000.00 paid and 600.00
    // agreed, the owner gets 400.00 back and the member 540.00 net of a 60.00 fee. Payouts above
    // the paid sum give a refund of 0.
    return {{"currency", port["currency"]},         {"paid", centsText(paid)},
            {"fee_total", centsText(fees)},        {"fee_percent", kFeePercent},
            {"refund", centsText(std::max(paid - payouts, 0LL))}, {"payouts", lines}};
}

} // namespace

std::shared_ptr<PortBook> addPortRoutes(StandinServer &server, const std::shared_ptr<AuthBook> &accounts)
{
    // The handlers share this book by holding copies of the pointer, and the caller gets it too,
    // so that other routes can work on the same payments.
    const Book book = std::make_shared<PortBook>();
    // Fills the server's state and the book together, before a route can read them.
    server.withState([&](State &state) { loadPortDemo(state, *book); });

    // Takes the port's id and not the port, so it also works for one that was just deleted.
    const auto changed = [&server](const Json &portId, const char *action) {
        server.pushEvent({{"type", "port"}, {"id", nullptr}, {"port", portId}, {"action", action}});
    };

    // --- Ports ---

    // "role": team (owner or accepted), owner, member (accepted), or any relation by its name; none: any relation.
    server.route("GET", "/ports/", Access::signedIn, [book](Call &call) {
        const std::string role = call.query("role");
        const std::string status = call.query("status");
        const std::string search = lower(call.query("search"));
        std::vector<Json> found;
        for (const auto &port : call.state.ports) {
            Json view = portView(call.state, *book, port, call.userId);
            const Json &r = view["role"];
            // A null role equals no text, so ports the caller has no relation to stay out whatever
            // "role" asks for, public ones included. "team" takes owner and accepted, "member"
            // accepted alone.
            const bool keep = role.empty()       ? !r.is_null()
                              : role == "team"   ? (r == "owner" || r == "accepted")
                              : role == "member" ? r == "accepted"
                                                 : r == role;
            if (!keep || (!status.empty() && view["status"] != status))
                continue;
            // Name and description are searched without regard to case; a match in either is
            // enough.
            if (!search.empty() && lower(view.value("name", "")).find(search) == std::string::npos
                && lower(view.value("desc", "")).find(search) == std::string::npos)
                continue;
            found.push_back(std::move(view));
        }
        call.page(found);
    });

    server.route("POST", "/ports/", Access::signedIn, [book, changed, accounts](Call &call) {
        const Json body = call.jsonBody();
        // Field errors are gathered and answered together, so the visibility error below is added
        // to the same object.
        Json errors = newPortErrors(body);
        // A missing or non-text visibility becomes "", which is not in kVisibilities and is
        // refused there. There is no default.
        const std::string visibility = body.value("visibility", Json("")).is_string() ? body.value("visibility", "") : "";
        if (!kVisibilities.count(visibility))
            errors["visibility"] = {"\"" + visibility + "\" is not a valid choice."};
        if (!errors.empty())
            throw HttpError{400, errors};
        // Both "public" and "link" need the verified phone here.
        if (visibility != "private" && !phoneVerified(accounts, call.state, call.userId))
            throw HttpError{403, {{"code", "phone_required"},
                                  {"detail", "Verify your phone number to create ports that others can see."}}};
        // get<std::string> throws on anything but text, so newPortErrors has to have refused such
        // a name before this point.
        const std::string name = body["name"].get<std::string>();
        const auto budget = moneyField(body, "budget");
        Json roles = Json::array();
        if (body.contains("roles") && body["roles"].is_array())
            for (const auto &role : body["roles"])
                roles.push_back(role);
        const long long id = call.state.newId();
        // Hiring starts switched on when roles are given. The creator enters the team as "owner"
        // right away, without a member record; the team checks depend on that entry.
        Json port = {{"id", id},
                     {"uid", newUid(call.state)},
                     {"name", name},
                     {"desc", body.value("desc", Json("")).is_string() ? body.value("desc", "") : ""},
                     {"status", "track"},
                     {"visibility", visibility},
                     {"budget", budget ? Json(centsText(*budget)) : Json()},
                     {"currency", "USD"},
                     {"paid_amount", nullptr},
                     {"payment_verified", false},
                     {"is_hiring", !roles.empty()},
                     {"roles", roles},
                     {"deadline", body.contains("deadline") ? body["deadline"] : Json()},
                     {"updated_at", isoTime()},
                     {"owner", call.state.person(call.userId)},
                     {"team", Json::array({{{"user", call.state.person(call.userId)}, {"role", "owner"}, {"title", ""}}})}};
        call.state.ports.push_back(port);
        call.json(201, portView(call.state, *book, port, call.userId));
        changed(id, "created");
    });

    // Port uids are upper-case letters and digits; the lower-case names below "/ports/" belong to other routes.
    server.route("GET", R"(/ports/([A-Z0-9]+)/)", Access::signedIn, [book](Call &call) {
        call.json(200, portView(call.state, *book, seenPort(call, *book, call.match(1)), call.userId));
    });

    server.route("PATCH", R"(/ports/([A-Z0-9]+)/)", Access::signedIn, [book, changed, accounts](Call &call) {
        // A stranger gets 404 for a private port and, from the next check, 403 for one they can
        // see.
        Json &port = seenPort(call, *book, call.match(1));
        if (!manages(port, call.userId))
            forbidden();
        const Json body = call.jsonBody();
        if (port["status"] == "done")
            throw HttpError{400, {{"code", "port_closed"}, {"detail", "This port is closed and can no longer change."}}};
        if (body.contains("status") && !(body["status"].is_string() && kOpenStatuses.count(body["status"].get<std::string>())))
            invalid("status", "\"" + body["status"].dump() + "\" is not a valid choice.");
        if (body.contains("visibility") && !(body["visibility"].is_string() && kVisibilities.count(body["visibility"].get<std::string>())))
            invalid("visibility", "\"" + body["visibility"].dump() + "\" is not a valid choice.");
        if (body.contains("name")
            && !(body["name"].is_string() && body["name"].get<std::string>().find_first_not_of(" \t\n") != std::string::npos))
            invalid("name", "This field may not be blank.");
        // Going public takes a verified phone.
        if (body.contains("visibility") && body["visibility"] == "public" && port["visibility"] != "public"
            && !phoneVerified(accounts, call.state, call.userId))
            throw HttpError{403, {{"code", "phone_required"}, {"detail", "Verify your phone number to make a port public."}}};
        if (body.contains("is_hiring") && !body["is_hiring"].is_boolean())
            invalid("is_hiring", "Must be a valid boolean.");
        // Read before the first assignment, like the checks above, so a refused body leaves the
        // port unchanged.
        const auto budget = moneyField(body, "budget");
        // Just these keys are taken from the body, so a client cannot set the owner, the team or
        // the paid amount. Absent keys keep their value.
        for (const char *key : {"name", "desc", "status", "visibility", "deadline", "is_hiring", "roles"})
            if (body.contains(key))
                port[key] = body[key];
        // `budget` is none both for an absent key and for null, so the key is looked for again:
        // null clears the price, absence keeps it.
        if (body.contains("budget"))
            port["budget"] = budget ? Json(centsText(*budget)) : Json();
        port["updated_at"] = isoTime();
        call.json(200, portView(call.state, *book, port, call.userId));
        changed(port["id"], "updated");
    });

    server.route("DELETE", R"(/ports/([A-Z0-9]+)/)", Access::signedIn, [book, changed](Call &call) {
        const Json &port = seenPort(call, *book, call.match(1));
        if (!owns(port, call.userId))
            forbidden();
        // A closed port passes even with a paid amount, because closing has already made its
        // transfers.
        if (port["status"] != "done" && centsOf(port["paid_amount"]).value_or(0) > 0)
            throw HttpError{400, {{"code", "port_paid"}, {"detail", "A port that holds paid money has to be closed first."}}};
        // A copy, because `port` refers into the vector that is erased from below; the filters and
        // the event need the id after that.
        const Json id = port["id"];
        std::erase_if(call.state.tasks, [&](const Json &t) { return t["port"] == id; });
        std::erase_if(call.state.documents, [&](const Json &d) { return d["port"] == id; });
        std::erase_if(book->members, [&](const Json &m) { return m["port"] == id; });
        // Erased last, after what belongs to it. `port` must not be used from here on.
        std::erase_if(call.state.ports, [&](const Json &p) { return p["id"] == id; });
        call.noContent();
        changed(id, "deleted");
    });

    // The tasks of the board as a visitor sees them.
    server.route("GET", R"(/ports/([A-Z0-9]+)/tasks/)", Access::signedIn, [book](Call &call) {
        const Json &port = seenPort(call, *book, call.match(1));
        std::vector<Json> found;
        for (const auto &task : call.state.tasks) {
            // Backlog tasks are left out for every caller of this route, team members included.
            if (task["port"] != port["id"] || task.value("status", "task") == "backlog")
                continue;
            // A fixed choice of fields, with null for a missing one; what else a task holds is not
            // sent.
            Json brief = Json::object();
            for (const char *key : {"key", "title", "desc", "group", "level", "priority", "type"})
                brief[key] = task.value(key, Json());
            found.push_back(std::move(brief));
        }
        call.page(found);
    });

    server.route("GET", R"(/ports/([A-Z0-9]+)/close/)", Access::signedIn, [book](Call &call) {
        const Json &port = seenPort(call, *book, call.match(1));
        if (!owns(port, call.userId))
            forbidden();
        // A preview: nothing is booked and no event is sent.
        call.json(200, closePlan(port, *book, call.state));
    });

    server.route("POST", R"(/ports/([A-Z0-9]+)/close/)", Access::signedIn, [book, changed](Call &call) {
        Json &port = seenPort(call, *book, call.match(1));
        if (!owns(port, call.userId))
            forbidden();
        // Keeps a second call from creating the payouts and the refund again.
        if (port["status"] == "done")
            throw HttpError{400, {{"code", "port_closed"}, {"detail", "This port is already closed."}}};
        // The transfers are made from this plan, so they match what the preview gives for the same
        // data.
        const Json plan = closePlan(port, *book, call.state);
        Json made = Json::array();
        for (const auto &line : plan["payouts"]) {
            made.push_back({{"id", call.state.newId()}, {"port", port["id"]}, {"recipient", line["user"]}, {"kind", "payout"},
                            {"amount", line["amount"]}, {"fee", line["fee"]}, {"net", line["net"]},
                            {"currency", port["currency"]}});
        }
        // The refund goes to the owner without a fee, and no transfer is made when nothing is
        // left.
        if (centsOf(plan["refund"]).value_or(0) > 0)
            made.push_back({{"id", call.state.newId()}, {"port", port["id"]}, {"recipient", port["owner"]}, {"kind", "refund"},
                            {"amount", plan["refund"]}, {"fee", "0.00"}, {"net", plan["refund"]},
                            {"currency", port["currency"]}});
        for (const auto &t : made)
            book->transfers.push_back(t);
        // "done" is what stops later edits of the port, join requests, offers and payments, each
        // of which tests for it.
        port["status"] = "done";
        port["is_hiring"] = false;
        port["updated_at"] = isoTime();
        call.json(200, made);
        changed(port["id"], "closed");
    });

    server.route("POST", R"(/ports/([A-Z0-9]+)/join/)", Access::signedIn, [book, changed](Call &call) {
        Json &port = seenPort(call, *book, call.match(1));
        const Json body = call.jsonBody();
        const long long portId = port["id"].get<long long>();
        // Covers open requests, invitations and rejected records as well as team places, so one
        // user has at most one record per port through this route.
        if (related(*book, port, call.userId))
            throw HttpError{400, {{"detail", "You already have a request or a place in this port."}}};
        if (port["status"] == "done" || !port.value("is_hiring", false))
            throw HttpError{400, {{"code", "not_hiring"}, {"detail", "This port does not take requests now."}}};
        const std::string role = body.value("role", Json("")).is_string() ? body.value("role", "") : "";
        // With roles listed, the text has to equal one of them exactly; a port without roles takes
        // any text, even none.
        const auto &roles = port["roles"];
        if (!roles.empty() && std::find(roles.begin(), roles.end(), Json(role)) == roles.end())
            invalid("role", "\"" + role + "\" is not one of the port's open roles.");
        // The bid is optional and stays none when absent; the note below is required.
        const auto bid = moneyField(body, "bid");
        const std::string note = body.value("note", Json("")).is_string() ? body.value("note", "") : "";
        if (note.find_first_not_of(" \t\n") == std::string::npos)
            invalid("note", "Tell the owner why you are a good fit.");
        // Null or a missing key is fine; otherwise a whole number above 0 is needed.
        Json days = body.value("days", Json());
        if (!days.is_null() && !(days.is_number_integer() && days.get<long long>() > 0))
            invalid("days", "A valid integer is required.");
        // The wanted role becomes the record's title and later the title in the team. "amount"
        // stays null until an offer is accepted, whatever the bid was. Adding a record can move
        // the others, so pointers into book->members do not survive this.
        book->members.push_back({{"id", call.state.newId()}, {"port", portId}, {"status", "request"},
                                 {"user", call.state.person(call.userId)}, {"title", role},
                                 {"note", body.value("note", Json("")).is_string() ? body.value("note", "") : ""},
                                 {"bid", bid ? Json(centsText(*bid)) : Json()}, {"days", days}, {"amount", nullptr},
                                 {"created_at", isoTime()}});
        call.json(201, memberView(call.state, *book, book->members.back()));
        changed(portId, "joined");
    });

    // --- Members and invitations ---

    // With "port": the port's records, for its team; without: the caller's own records.
    server.route("GET", "/ports/members/", Access::signedIn, [book](Call &call) {
        const std::string status = call.query("status");
        // Whether this holds a value selects the filter in the loop: by port, or by the caller's
        // own user id.
        std::optional<long long> portId;
        if (call.hasQuery("port")) {
            portId = queryId(call, "port");
            const Json &port = portById(call, *portId);
            // An applicant has no team entry, so they get the 404 here and see their own record by
            // leaving "port" out.
            if (!teamEntry(port, call.userId))
                notFound("Port");
        }
        std::vector<Json> found;
        for (const auto &record : book->members) {
            if (portId ? record["port"] != *portId : record["user"]["id"] != call.userId)
                continue;
            if (!status.empty() && record["status"] != status)
                continue;
            found.push_back(memberView(call.state, *book, record));
        }
        call.page(found);
    });

    server.route("POST", "/ports/members/", Access::signedIn, [book, changed](Call &call) {
        const Json body = call.jsonBody();
        if (!body.contains("port") || !body["port"].is_number_integer())
            invalid("port", "This field is required.");
        Json &port = portById(call, body["port"].get<long long>());
        if (!manages(port, call.userId))
            forbidden();
        const std::string username = body.value("username", Json("")).is_string() ? body.value("username", "") : "";
        // Names are matched without regard to case. A missing username is searched as "" and
        // normally ends in the error below.
        const auto user = std::find_if(call.state.users.begin(), call.state.users.end(),
                                       [&](const Json &u) { return lower(u["username"].get<std::string>()) == lower(username); });
        if (user == call.state.users.end())
            invalid("username", "No user with this username.");
        const long long userId = (*user)["id"].get<long long>();
        // Keeps one record per user and port. A declined invitation is erased, so that user can be
        // invited again.
        if (related(*book, port, userId))
            invalid("username", "This user is already in the port or has a request in it.");
        // An invited user is not in the team yet; the accept route adds them.
        book->members.push_back({{"id", call.state.newId()}, {"port", port["id"]}, {"status", "invited"},
                                 {"user", call.state.person(userId)},
                                 {"title", body.value("title", Json("")).is_string() ? body.value("title", "") : ""},
                                 {"note", ""}, {"bid", nullptr}, {"days", nullptr}, {"amount", nullptr},
                                 {"created_at", isoTime()}});
        call.json(201, memberView(call.state, *book, book->members.back()));
        changed(port["id"], "invited");
    });

    server.route("POST", R"(/ports/members/(\d+)/(accept|decline)/)", Access::signedIn, [book, changed](Call &call) {
        Json *record = book->member(call.matchId(1));
        // An invitation can be answered once, by the invited person. Everyone else, and any other
        // status, gets the same 404.
        if (!record || (*record)["user"]["id"] != call.userId || (*record)["status"] != "invited")
            notFound("invitation");
        // Copied because a decline erases the record, and the event below still needs the port.
        const Json portId = (*record)["port"];
        if (call.match(2) == "accept") {
            (*record)["status"] = "accepted";
            addToTeam(portById(call, portId.get<long long>()), *record);
        } else {
            // The id is copied out first: std::erase_if moves elements while it compares, so
            // reading through `record` inside the filter would be wrong.
            const Json id = (*record)["id"];
            std::erase_if(book->members, [&](const Json &m) { return m["id"] == id; });
        }
        call.noContent();
        changed(portId, call.match(2) == "accept" ? "member_joined" : "invitation_declined");
    });

    // {"status"}: a manager moves a request along; {"is_admin"}: the owner names admins among the members.
    server.route("PATCH", R"(/ports/members/(\d+)/)", Access::signedIn, [book, changed](Call &call) {
        Json *record = book->member(call.matchId(1));
        if (!record)
            notFound("PortMember");
        Json &port = portById(call, (*record)["port"].get<long long>());
        // Answers as if the record did not exist, so ids cannot be probed by people who do not
        // manage the port.
        if (!manages(port, call.userId))
            notFound("PortMember");
        const Json body = call.jsonBody();
        if (body.contains("status")) {
            // "invited" is missing because an invitation comes from the POST route, not from a
            // change of status.
            static const std::set<std::string> moves = {"request", "candidate", "accepted", "rejected"};
            if (!body["status"].is_string() || !moves.count(body["status"].get<std::string>()))
                invalid("status", "\"" + body["status"].dump() + "\" is not a valid choice.");
            // An invitation waits for the invited person's own answer, and an accepted member is
            // past these steps.
            if ((*record)["status"] == "invited" || (*record)["status"] == "accepted")
                invalid("status", "Only requests and candidates change status.");
            // Accepting an offer is what sets the agreed amount, which available and closePlan
            // count. Without a price there is nothing to agree on, so the manager can accept
            // directly.
            if (body["status"] == "accepted" && centsOf(port["budget"]))
                invalid("status", "On a port with a price a candidate joins by accepting an offer.");
            (*record)["status"] = body["status"];
            if (body["status"] == "accepted")
                addToTeam(port, *record);
        }
        // Handled after "status", so one body can accept a request on a port without a price and
        // make that person an admin.
        if (body.contains("is_admin")) {
            // Managers reach this point, but naming admins is kept to the owner.
            if (!owns(port, call.userId))
                forbidden();
            if (!body["is_admin"].is_boolean())
                invalid("is_admin", "Must be a valid boolean.");
            if ((*record)["status"] != "accepted")
                invalid("is_admin", "Only members of the team can be admins.");
            // The admin role lives in the team entry; the record stays "accepted".
            for (auto &entry : port["team"])
                if (entry["user"]["id"] == (*record)["user"]["id"])
                    entry["role"] = body["is_admin"].get<bool>() ? "admin" : "member";
        }
        call.json(200, memberView(call.state, *book, *record));
        changed(port["id"], "member_changed");
    });

    // A manager removes a member, a request or an invitation; a member may leave.
    server.route("DELETE", R"(/ports/members/(\d+)/)", Access::signedIn, [book, changed](Call &call) {
        Json *record = book->member(call.matchId(1));
        if (!record)
            notFound("PortMember");
        Json &port = portById(call, (*record)["port"].get<long long>());
        // Copied before the record is erased.
        const long long userId = (*record)["user"]["id"].get<long long>();
        // A manager or the person concerned may go on; others get the 404 of a missing record.
        if (!manages(port, call.userId) && userId != call.userId)
            notFound("PortMember");
        // Comes before the removal, so a port keeps its owner in the team.
        if (owns(port, userId))
            throw HttpError{400, {{"detail", "The owner cannot be removed from the port."}}};
        // An agreed amount in a port with money paid in is owed at closing: that member stays.
        if ((*record)["status"] == "accepted" && !(*record)["amount"].is_null()
            && (centsOf(port["paid_amount"]).value_or(0) > 0 || port.value("payment_verified", false)))
            throw HttpError{400, {{"code", "member_locked"},
                                  {"detail", "This member has an agreed amount and stays until the port closes."}}};
        // Does nothing for a request or an invitation, which has no team entry.
        dropFromTeam(port, userId);
        const Json id = (*record)["id"];
        std::erase_if(book->members, [&](const Json &m) { return m["id"] == id; });
        call.noContent();
        changed(port["id"], "member_removed");
    });

    // --- Money ---

    // A manager sees every transfer of the port, a member those made to them.
    server.route("GET", "/ports/transfers/", Access::signedIn, [book](Call &call) {
        const Json &port = portById(call, queryId(call, "port"));
        if (!teamEntry(port, call.userId))
            notFound("Port");
        // Managers see all transfers, the owner's refund among them; other members see the ones
        // addressed to them.
        const bool all = manages(port, call.userId);
        std::vector<Json> found;
        for (const auto &t : book->transfers)
            if (t["port"] == port["id"] && (all || t["recipient"]["id"] == call.userId))
                found.push_back(t);
        call.page(found);
    });

    server.route("GET", "/ports/payments/", Access::signedIn, [book](Call &call) {
        const Json &port = portById(call, queryId(call, "port"));
        // Admins get the 404 too: payments are shown to the owner alone.
        if (!owns(port, call.userId))
            notFound("Port");
        std::vector<Json> found;
        // Walked from the back, so the payment started last comes first.
        for (auto it = book->payments.rbegin(); it != book->payments.rend(); ++it)
            if ((*it)["port"] == port["id"])
                found.push_back(*it);
        call.page(found);
    });

    // A payment of what is still unpaid; the payment system confirms it later.
    server.route("POST", "/ports/payments/", Access::signedIn, [book, changed](Call &call) {
        const Json body = call.jsonBody();
        if (!body.contains("port") || !body["port"].is_number_integer())
            invalid("port", "This field is required.");
        Json &port = portById(call, body["port"].get<long long>());
        if (!owns(port, call.userId))
            notFound("Port");
        // For a budget of 500.00 with 200.00 paid, 300.00 is unpaid. A port without a price counts
        // as 0 and ends in "nothing_to_pay".
        const long long unpaid = centsOf(port["budget"]).value_or(0) - centsOf(port["paid_amount"]).value_or(0);
        if (port["status"] == "done" || unpaid <= 0)
            throw HttpError{400, {{"code", "nothing_to_pay"}, {"detail", "Nothing is left to pay for this port."}}};
        // The amount is fixed now, but the port's "paid_amount" is left alone: a pending payment
        // does not count as paid until it is confirmed.
        book->payments.push_back({{"id", call.state.newId()}, {"port", port["id"]}, {"amount", centsText(unpaid)},
                                  {"currency", port["currency"]}, {"status", "pending"}, {"created_at", isoTime()},
                                  {"paid_at", nullptr}});
        call.json(201, book->payments.back());
        changed(port["id"], "payment_started");
    });

    // --- Hiring and offers ---

    const auto recordFor = [book](Call &call) -> std::pair<Json *, Json *> {
        // Finds the record named in the path and its port for the hiring routes, without checking
        // the caller, which each route does next. The pointers lead into the stored vectors and
        // hold until members or ports are added or erased.
        Json *record = book->member(call.matchId(1));
        if (!record)
            notFound("PortMember");
        return {record, &portById(call, (*record)["port"].get<long long>())};
    };

    server.route("GET", R"(/ports/hiring/(\d+)/)", Access::signedIn, [book, recordFor](Call &call) {
        auto [record, port] = recordFor(call);
        // Besides naming the side, this turns away anyone who is neither a manager nor the
        // applicant.
        const std::string side = sideOf(*port, *record, call.userId);
        const std::string status = (*record)["status"].get<std::string>();
        // "is_open" uses the same statuses the offer route demands. "available" leaves this
        // applicant's own pending offer out, so it is the most a replacement offer may be.
        call.json(200, {{"side", side},
                        {"is_open", (*port)["status"] != "done" && (status == "request" || status == "candidate")},
                        {"available", available(*port, *book, (*record)["id"].get<long long>())},
                        {"port",
                         {{"name", (*port)["name"]},
                          {"budget", (*port)["budget"]},
                          {"currency", (*port)["currency"]},
                          {"payment_verified", (*port).value("payment_verified", false)}}},
                        {"owner", (*port)["owner"]},
                        {"member", memberView(call.state, *book, *record)}});
    });

    server.route("GET", R"(/ports/hiring/(\d+)/offers/)", Access::signedIn, [book, recordFor](Call &call) {
        auto [record, port] = recordFor(call);
        // The result is not needed; the call is there for the 404 it throws for outsiders.
        sideOf(*port, *record, call.userId);
        Json history = Json::array();
        // The history runs from the newest offer back and includes answered and withdrawn ones.
        for (auto it = book->offers.rbegin(); it != book->offers.rend(); ++it)
            if ((*it)["member"] == (*record)["id"])
                history.push_back(*it);
        call.json(200, history);
    });

    server.route("POST", R"(/ports/hiring/(\d+)/offer/)", Access::signedIn, [book, recordFor, changed](Call &call) {
        auto [record, port] = recordFor(call);
        // The applicant gets 403 here, while an outsider has already got 404 from sideOf.
        if (sideOf(*port, *record, call.userId) != "owner")
            forbidden();
        const std::string status = (*record)["status"].get<std::string>();
        if ((*port)["status"] == "done" || (status != "request" && status != "candidate"))
            throw HttpError{400, {{"code", "hiring_closed"}, {"detail", "Offers can no longer be made here."}}};
        const Json body = call.jsonBody();
        // Offers wait for a verified payment, so an applicant is not promised money that was never
        // paid in.
        if (!(*port).value("payment_verified", false))
            invalid("amount", "Pay the port price first; offers can be sent once the payment is verified.");
        const auto amount = moneyField(body, "amount");
        // moneyField lets none and 0 through, so both are refused here.
        if (!amount || *amount <= 0)
            invalid("amount", "Enter an amount greater than 0.");
        const Json left = available(*port, *book, (*record)["id"].get<long long>());
        // Null means no price and so no limit. If 500.00 is left, an offer of 500.00 passes and
        // 500.01 is refused.
        if (!left.is_null() && *amount > centsOf(left).value_or(0))
            invalid("amount", "The offer is larger than what is left of the price (" + left.get<std::string>() + ").");
        // The older offer is withdrawn before the new one is added, so a record has one pending
        // offer at most. `pending` points into book->offers and must not be used after the
        // push_back below, which can move the elements.
        if (Json *pending = book->pendingOffer((*record)["id"].get<long long>())) {
            (*pending)["status"] = "withdrawn";
            (*pending)["responded_at"] = isoTime();
        }
        book->offers.push_back({{"id", call.state.newId()}, {"member", (*record)["id"]}, {"amount", centsText(*amount)},
                                {"note", body.value("note", Json("")).is_string() ? body.value("note", "") : ""},
                                {"status", "pending"}, {"created_at", isoTime()}, {"responded_at", nullptr}});
        (*record)["status"] = "candidate";
        // The status change before this turns a request into a candidate; it is the sending of the
        // offer that does it, not a separate step.
        call.json(201, book->offers.back());
        changed((*port)["id"], "offer_sent");
    });

    server.route("POST", R"(/ports/hiring/(\d+)/offer/withdraw/)", Access::signedIn,
                 [book, recordFor, changed](Call &call) {
                     auto [record, port] = recordFor(call);
                     if (sideOf(*port, *record, call.userId) != "owner")
                         forbidden();
                     // The record's status is not touched, so the person stays a candidate and can
                     // get another offer.
                     Json *pending = book->pendingOffer((*record)["id"].get<long long>());
                     if (!pending)
                         throw HttpError{400, {{"detail", "There is no pending offer."}}};
                     (*pending)["status"] = "withdrawn";
                     (*pending)["responded_at"] = isoTime();
                     call.noContent();
                     changed((*port)["id"], "offer_withdrawn");
                 });

    server.route("POST", R"(/ports/hiring/(\d+)/offer/(accept|decline)/)", Access::signedIn,
                 [book, recordFor, changed](Call &call) {
                     auto [record, port] = recordFor(call);
                     // The applicant alone can answer an offer; even the managers who sent it get
                     // the 404.
                     if ((*record)["user"]["id"] != call.userId)
                         notFound("PortMember");
                     Json *pending = book->pendingOffer((*record)["id"].get<long long>());
                     // An offer already answered or withdrawn is no longer pending, so a repeated
                     // answer ends here.
                     if (!pending)
                         throw HttpError{400, {{"detail", "There is no pending offer."}}};
                     const bool accept = call.match(2) == "accept";
                     (*pending)["status"] = accept ? "accepted" : "declined";
                     (*pending)["responded_at"] = isoTime();
                     // The offered amount becomes the agreed one, which then counts against the
                     // budget and is paid out at closing. A decline changes the offer alone, so
                     // the applicant stays open to a new one.
                     if (accept) {
                         (*record)["status"] = "accepted";
                         (*record)["amount"] = (*pending)["amount"];
                         addToTeam(*port, *record);
                     }
                     call.noContent();
                     changed((*port)["id"], accept ? "offer_accepted" : "offer_declined");
                 });
    // Handed back so that the payment confirmation can work on the same payments.
    return book;
}

} // namespace velmora::standin
