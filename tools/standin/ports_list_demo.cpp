/*
 * Generates 42 further ports for user 1, ids 301 to 342, with teams and tasks. Nearly everything
 * is derived from the loop index by remainders, so apart from the times and fresh task keys the
 * list comes out the same on each load. The ports and tasks go straight into the shared state,
 * without membership records. It needs the demo data loaded first and does nothing when port 301
 * is already there.
 */
#include "standin/ports_list_demo.h"

#include <array>
#include <cstdio>
#include <string>

namespace velmora::standin {

namespace {

using Json = State::Json;

} // namespace

void loadPortsListDemo(State &state)
{
    if (!state.port(101) || state.port(301))
        return; // no demo data, or loaded already

    static const std::array<const char *, 14> subjects = {
        "Tide tables widget", "Berth sensors firmware", "Invoice export", "Crew rota planner", "Fuel dock kiosk",
        "Marina loyalty cards", "Weather alerts bot", "Harbour CCTV review", "Dockside Wi-Fi rollout",
        "Sailing school site", "Mooring contract templates", "Boat yard inventory", "Ferry timetable sync",
        "Regatta live results"};
    static const std::array<const char *, 4> statuses = {"track", "risk", "review", "done"};
    static const std::array<const char *, 3> visibilities = {"private", "public", "link"};
    static const std::array<const char *, 6> titles = {"Product owner", "Backend engineer", "Designer",
                                                       "QA engineer",   "iOS developer",    "Copywriter"};

    const auto entry = [&state](int userId, const char *role, const char *title) {
        return Json{{"user", state.person(userId)}, {"role", role}, {"title", title}};
    };
    const int count = listDemoTeamPorts - 3;
    for (int i = 0; i < count; ++i) {
        const long long id = 301 + i;
        // Every third port, from the second on, belongs to somebody else and has user 1 as a
        // member. The visibility below also goes by the remainder of three, so those joined ports
        // are the public ones.
        const bool owned = i % 3 != 1;
        const char *status = statuses[size_t(i) % statuses.size()];
        // The owner, then up to five more, so some rows show "+N".
        const int owner = owned ? 1 : 2 + i % 5;
        Json team = Json::array({entry(owner, "owner", titles[0])});
        if (!owned)
            team.push_back(entry(1, "member", titles[2]));
        // Walks the users 2 to 6 from a start that shifts with i. At most five steps are taken, so
        // nobody appears twice. On a joined port the first step lands on the owner and is skipped:
        // for i = 4 the owner is 6, and users 2, 3 and 4 follow.
        for (int k = 0; k < i % 6; ++k) {
            const int user = 2 + (i + k) % 5;
            if (user != owner)
                team.push_back(entry(user, "member", titles[1 + size_t(k) % 5]));
        }
        // Every fifth port is overdue, the one before it is due today and the rest are due later:
        // i = 5 gives -8, i = 4 gives 0 and i = 6 gives 25. The record drops the date where i % 7
        // is 3.
        const int dueIn = i % 5 == 0 ? -(3 + i % 9) : i % 5 == 4 ? 0 : 7 + i * 3;
        // "PL0301" and its end mark take seven of the eight bytes.
        char uid[8];
        std::snprintf(uid, sizeof uid, "PL%04lld", id);
        // Subjects repeat after 14 ports, so a number keeps the names apart: i = 14 is "Tide
        // tables widget 2". Roles use the same test as is_hiring, so a port that is not hiring
        // lists none.
        Json port = {{"id", id},
                     {"uid", uid},
                     {"name", std::string(subjects[size_t(i) % subjects.size()]) + (i >= 14 ? " " + std::to_string(i / 14 + 1) : "")},
                     {"desc", "A demo port of the long list."},
                     {"status", status},
                     {"visibility", visibilities[size_t(i) % visibilities.size()]},
                     {"is_hiring", i % 4 == 1},
                     {"roles", i % 4 == 1 ? Json::array({"Designer"}) : Json::array()},
                     {"budget", i % 3 == 0 ? Json(std::to_string(500 + i * 250) + ".00") : Json()},
                     {"currency", "USD"},
                     {"paid_amount", nullptr},
                     {"payment_verified", false},
                     {"deadline", i % 7 == 3 ? Json() : Json(isoDateIn(dueIn))},
                     {"updated_at", isoTime(3600 * (i + 2))},
                     {"owner", state.person(owner)},
                     {"team", team}};
        state.ports.push_back(port);

        // A few tasks each, some of them open and the user's own.
        static const std::array<const char *, 4> groups = {"todo", "progress", "review", "done"};
        for (int t = 0; t < 1 + i % 4; ++t) {
            Json assignees = Json::array();
            if ((i + t) % 2 == 0)
                assignees.push_back(state.person(1));
            // Ten ids are set aside per port: port 301 starts at 7010 and port 302 at 7020, so up
            // to ten tasks would fit without a clash.
            state.tasks.push_back({{"id", 4000 + id * 10 + t},
                                   {"port", id},
                                   {"port_uid", uid},
                                   {"key", state.newKey()},
                                   {"title", std::string("Step ") + std::to_string(t + 1) + " of " + port["name"].get<std::string>()},
                                   {"desc", ""},
                                   {"type", "task"},
                                   {"group", groups[size_t(i + t) % groups.size()]},
                                   {"priority", "medium"},
                                   {"level", t % 3 == 0 ? "easy" : "normal"},
                                   {"status", "task"},
                                   {"order", 1000 * (t + 1)},
                                   {"assignees", assignees},
                                   {"images", Json::array()},
                                   {"time_spent", 0},
                                   {"timer_started_at", nullptr},
                                   {"created_at", isoTime(86400 * 3)},
                                   {"updated_at", isoTime(3600 * (t + 1))}});
        }
    }
}

} // namespace velmora::standin
