// The demo's ports as the first demo user meets them from outside and as an owner managing a team:
// public and link ports of other owners in each state of her relation to them, a closed public
// port, another owner's private port, and the invitations of her own two ports.
#include "standin/ports_demo.h"

namespace velmora::standin {

namespace {

using Json = State::Json;

// A date-only text `days` from today.
std::string dayIn(int days)
{
    // isoTime counts seconds back from now, so days ahead are passed as a negative age: 30 days
    // becomes -2592000. The first ten characters are the date. The LL suffix makes the
    // multiplication 64-bit.
    return isoTime(-86400LL * days).substr(0, 10);
}

// One row of the ports table, filled by position. The members leave out the owner, who is put
// first in the team by the loop. The budget is Json so that a row can hold null, and deadlineIn
// counts days from today, negative for a date gone by.
struct Visit {
    long long id;
    const char *uid;
    const char *name;
    const char *desc;
    const char *status;
    const char *visibility;
    int owner;
    const char *ownerTitle;
    std::vector<std::pair<int, const char *>> members;
    std::vector<std::string> roles;
    bool hiring;
    Json budget;
    const char *currency;
    int deadlineIn;
};

// One row of the board table. The port is an id that must be in the state when the row is loaded.
struct PublicDemoTask {
    long long port;
    const char *title;
    const char *desc;
    const char *type;
    const char *group;
    const char *priority;
    const char *level;
};

} // namespace

// Adds users, ports, membership records and tasks, in that order, since later steps refer to
// earlier ones. It relies on loadPortDemo having added user 7 and on ports 101, 103 and 105 being
// there. There is no guard against a second call, which would append everything again.
void loadVisitDemo(State &state, PortBook &book)
{
    // Owners and invitees without a demo account of their own, so the demo accounts' lists stay as they were.
    state.users.push_back({{"id", 10}, {"username", "noah.b"}, {"full_name", "Noah Bennett"}, {"photo", nullptr},
                           {"email", "noah.bennett@example.com"}});
    // The only one of the two new users with a badge, so both cases can be seen among the people
    // invited below.
    state.users.push_back({{"id", 11}, {"username", "sofia.r"}, {"full_name", "Sofia Ricci"}, {"photo", nullptr},
                           {"email", "sofia.ricci@example.com"}, {"badges", {"verified"}}});

    // User 1 is in none of these teams. Her relation to a port comes from the records further
    // down: a request on 112, a rejection on 113, and nothing on 114 or 115.
    const std::vector<Visit> visits = {
        {112, "R4TW7N", "Beacon support inbox", "A shared inbox for three support teams, with tags and reply templates.",
         "track", "public", 7, "Support lead", {{5, "Backend engineer"}}, {"Frontend engineer", "Designer"}, true,
         "2500.00", "USD", 30},
        {113, "M8XC3D", "Meridian pricing study", "Competitor price tracking for the spring catalogue.", "risk", "link",
         10, "Analyst", {}, {"Data analyst"}, true, nullptr, "EUR", 14},
        {114, "P2GH6V", "Pier lights retrofit", "LED retrofit plan for the old pier, handed over to the city.", "done",
         "public", 4, "Engineer", {{5, "Electrician"}}, {}, false, "900.00", "EUR", -30},
        {115, "Z7QJ5E", "Zephyr payroll migration", "Moving payroll to the new provider before the year ends.", "review",
         "private", 7, "Finance lead", {{5, "Accountant"}}, {}, false, nullptr, "USD", 20},
    };
    for (const Visit &v : visits) {
        // Json::array makes this a list even with the owner alone in it, as on port 113.
        Json team = Json::array({{{"user", state.person(v.owner)}, {"role", "owner"}, {"title", v.ownerTitle}}});
        // These people get a team entry but no membership record from this loader.
        for (const auto &[userId, title] : v.members)
            team.push_back({{"user", state.person(userId)}, {"role", "member"}, {"title", title}});
        state.ports.push_back({{"id", v.id}, {"uid", v.uid}, {"name", v.name}, {"desc", v.desc},
                               {"status", v.status}, {"visibility", v.visibility}, {"is_hiring", v.hiring},
                               {"roles", v.roles}, {"budget", v.budget}, {"currency", v.currency},
                               {"paid_amount", nullptr}, {"payment_verified", false}, {"deadline", dayIn(v.deadlineIn)},
                               {"updated_at", isoTime(3600 * 9)}, {"owner", state.person(v.owner)}, {"team", team}});
    }

    // Raised before use, so the ids are 721 to 725, following on from the range used by
    // loadPortDemo.
    long long memberId = 720;
    // None of these people has been accepted, so amount and days are fixed to null; note and bid
    // can be left out.
    const auto record = [&](long long port, int userId, const char *status, const char *title, long long age,
                            const char *note = "", Json bid = nullptr) {
        book.members.push_back({{"id", ++memberId}, {"port", port}, {"status", status}, {"user", state.person(userId)},
                                {"title", title}, {"note", note}, {"bid", bid}, {"days", nullptr}, {"amount", nullptr},
                                {"created_at", isoTime(age)}});
    };
    record(112, 1, "request", "Frontend engineer", 3600 * 30, "I ran support tooling at my last job.", "1200");
    record(113, 1, "rejected", "Data analyst", 86400 * 6, "Happy to build the dashboards.");
    // The owner's own ports: two open invitations in the open one, one that waits in the closed one.
    record(101, 11, "invited", "Design reviewer", 3600 * 4);
    // User 10 is invited to ports 101 and 103 at once. PortBook::memberOf compares the port as
    // well as the user, so the two records stay apart.
    record(101, 10, "invited", "QA engineer", 86400 * 2);
    record(103, 10, "invited", "Copywriter", 86400 * 25);

    // What visitors of the public ports see of their boards.
    const std::vector<PublicDemoTask> tasks = {
        {105, "Flight plan for the northern wetlands", "Three passes at 80 m; avoid the nesting area east of the dyke.",
         "task", "done", "high", "normal"},
        {105, "Orthomosaic of the survey area", "", "story", "progress", "high", "hard"},
        {105, "Classify reed beds and open water", "Supervised classification on the multispectral bands.", "task",
         "todo", "medium", "hard"},
        {105, "GIS report for the council", "", "story", "todo", "medium", "normal"},
        {112, "Tag suggestions for new tickets", "Suggest up to three tags from the subject line.", "story", "progress",
         "medium", "normal"},
        {112, "Reply templates per team", "", "task", "todo", "low", "easy"},
        {112, "Missing sender on forwarded mail", "Forwarded mail shows the forwarder as the sender.", "bug", "review",
         "high", "easy"},
    };
    // The tasks get ids 401 to 407. The same counter gives their order, which runs on across
    // ports: 1000 to 4000 on port 105, then 5000 to 7000 on port 112.
    long long taskId = 400;
    for (const PublicDemoTask &t : tasks) {
        // Used without a null test, so a row naming an unknown port would crash here. Port 112 was
        // added above; 105 has to come with the state.
        const Json *port = state.port(t.port);
        // The fields are evaluated from left to right, so taskId is already raised when the order
        // is worked out: the first task has id 401 and order 1000. Nobody is assigned, which keeps
        // these tasks out of anyone's own work.
        state.tasks.push_back({{"id", ++taskId}, {"port", t.port}, {"port_uid", (*port)["uid"]}, {"key", state.newKey()},
                               {"title", t.title}, {"desc", t.desc}, {"type", t.type}, {"group", t.group},
                               {"priority", t.priority}, {"level", t.level}, {"status", "task"},
                               {"order", (taskId - 400) * 1000}, {"assignees", Json::array()},
                               {"images", Json::array()}, {"time_spent", 0}, {"timer_started_at", nullptr},
                               {"created_at", isoTime(86400 * 9)}, {"updated_at", isoTime(86400)}});
    }
}

} // namespace velmora::standin
