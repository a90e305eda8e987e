#include "standin/bench_demo.h"

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace velmora::standin {

namespace {

using Json = State::Json;

// One row of the port table, from which both the port's record and its tasks are made. The owner
// is held apart from the rest of the team.
struct BenchPort {
    long long id;
    const char *uid;
    const char *name;
    const char *desc;
    const char *status;
    int owner;
    // The rest of the team: user, role, title.
    std::vector<std::tuple<int, const char *, const char *>> team;
    int tasks;
    std::vector<const char *> features;
};

// What is done to a feature, and the task's type.
struct Step {
    const char *prefix;
    const char *suffix;
    const char *type;
};

// A task's title is prefix, feature and suffix joined, so the spaces inside these strings matter:
// "Crash in the " + "clinic map" + " on slow networks".
constexpr std::array<Step, 8> steps = {{
    {"Design the ", "", "story"},
    {"Build the ", "", "story"},
    {"Write tests for the ", "", "task"},
    {"Crash in the ", " on slow networks", "bug"},
    {"Localise the ", "", "task"},
    {"Review the copy of the ", "", "task"},
    {"Speed up the ", "", "task"},
    {"Accessibility pass on the ", "", "task"},
}};

} // namespace

void loadBenchDemo(State &state)
{
    if (!state.port(101) || state.user(benchUserId))
        return; // no demo data, or loaded already

    state.users.push_back({{"id", benchUserId}, {"username", "selin.a"}, {"full_name", "Selin Aydin"},
                           {"photo", nullptr}, {"email", "selin.aydin@example.com"}});
    const std::vector<std::tuple<int, const char *, const char *>> people = {
        {21, "k.oduya", "Kofi Oduya"},   {22, "ines.f", "Inês Ferreira"},       {23, "m.novak", "Marek Novak"},
        {24, "priya.r", "Priya Raman"}, {25, "t.lindqvist", "Tove Lindqvist"}, {26, "d.okafor", "Daniel Okafor"},
    };
    for (const auto &[id, username, name] : people)
        state.users.push_back({{"id", id}, {"username", username}, {"full_name", name}, {"photo", nullptr},
                               {"email", std::string(username) + "@example.com"}});

    // The benchmark's user is on each of the six teams, as owner, admin or member, so a task of
    // any port may be assigned to her. The task counts 45, 40, 25, 35, 30 and 25 add up to 200.
    const std::vector<BenchPort> ports = {
        {601, "RV6CLP", "Riverside clinic portal", "Patient sign-in, appointments and lab results for three clinics.",
         "track", benchUserId,
         {{21, "admin", "Tech lead"}, {22, "member", "Product designer"}, {24, "member", "Backend engineer"}},
         45,
         {"appointment booking", "patient sign-in", "lab results page", "reminder e-mails", "doctor calendar",
          "insurance form", "clinic map"}},
        {602, "FT2DSH", "Fleet telematics dashboard", "Live positions, fuel use and driver hours of 400 vans.", "risk",
         benchUserId, {{23, "member", "Data engineer"}, {25, "member", "Front-end developer"}}, 40,
         {"live map", "fuel report", "driver hours export", "geofence alerts", "vehicle list", "maintenance planner"}},
        {603, "BK8LOY", "Bakery loyalty app", "Stamp cards and pre-orders for a chain of twelve bakeries.", "done",
         benchUserId, {{22, "member", "Designer"}, {26, "member", "Mobile developer"}}, 25,
         {"stamp card", "pre-order basket", "shop finder", "birthday offer", "receipt history"}},
        {604, "MA4GDE", "Museum audio guide", "Offline audio tours in six languages, with a floor plan.", "track", 23,
         {{benchUserId, "admin", "Project manager"}, {24, "member", "iOS developer"}, {26, "member", "Android developer"}},
         35,
         {"floor plan", "tour player", "language picker", "offline download", "exhibit search", "ticket scanner"}},
        {605, "WH7PCK", "Warehouse picking scanner", "Handheld app that guides pickers through the shelves.", "review",
         24, {{benchUserId, "member", "QA engineer"}, {21, "member", "Backend engineer"}, {25, "member", "UX writer"}},
         30, {"pick list", "barcode scanner", "shelf route", "shortage report", "shift summary"}},
        {606, "CB3API", "City bike rental API", "Public API for docks, rentals and payments of the city bikes.",
         "track", 21, {{benchUserId, "member", "API designer"}, {23, "member", "Backend engineer"}}, 25,
         {"dock status endpoint", "rental checkout", "refund webhook", "rate limiter", "partner keys"}},
    };

    // The standard fixes the output of mt19937 for a seed, and plain % is used in place of the
    // library's distributions, whose results may differ between implementations. Adding, removing
    // or reordering a draw shifts the ones that follow.
    std::mt19937 random(606);
    long long taskId = 6000;
    std::set<int> working; // one running timer a person
    int runningOthers = 0;
    for (const BenchPort &p : ports) {
        Json team = Json::array({Json{{"user", state.person(p.owner)}, {"role", "owner"}, {"title", "Owner"}}});
        std::vector<int> members = {p.owner};
        for (const auto &[user, role, title] : p.team) {
            team.push_back({{"user", state.person(user)}, {"role", role}, {"title", title}});
            members.push_back(user);
        }
        // Deadlines differ by port: 601 % 7 is 6, so that one falls 30 + 54 = 84 days ahead, while
        // a done port's lies 12 days back. The last update is 3 hours old for 601 and 8 for 606.
        Json port = {{"id", p.id},
                     {"uid", p.uid},
                     {"name", p.name},
                     {"desc", p.desc},
                     {"status", p.status},
                     {"visibility", "private"},
                     {"is_hiring", false},
                     {"roles", Json::array()},
                     {"budget", "8000.00"},
                     {"currency", "EUR"},
                     {"paid_amount", "8000.00"},
                     {"payment_verified", true},
                     {"deadline", isoDateIn(std::string(p.status) == "done" ? -12 : 30 + int(p.id % 7) * 9)},
                     {"updated_at", isoTime(3600 * (p.id - 598))},
                     {"owner", state.person(p.owner)},
                     {"team", team}};
        state.ports.push_back(port);

        const bool closed = std::string(p.status) == "done";
        // Starts afresh for each port, so the first task of a group there gets order 1000, the
        // second 2000.
        std::map<std::string, long long> orderInGroup;
        for (int t = 0; t < p.tasks; ++t) {
            const Step &step = steps[size_t(t) % steps.size()];
            // Each full round of eight steps shifts the feature by one more. For port 601, t = 9
            // gives step 1 and feature (1 + 9) % 7 = 3: "Build the reminder e-mails".
            const std::string feature = p.features[size_t(t / int(steps.size()) + t) % p.features.size()];
            const unsigned roll = random() % 100;
            const char *group = closed      ? (roll < 88 ? "done" : "review")
                                : roll < 38 ? "todo"
                                : roll < 58 ? "progress"
                                : roll < 70 ? "review"
                                            : "done";
            // One draw sets both: 0 to 2 is high, 3 to 7 medium, 8 and 9 low, while the remainder
            // by 3 sets the level. A 4 gives medium and normal.
            const unsigned pick = random() % 10;
            const char *priority = pick < 3 ? "high" : pick < 8 ? "medium" : "low";
            const char *level = pick % 3 == 0 ? "easy" : pick % 3 == 1 ? "normal" : "hard";
            // One to three people; the benchmark's user on a good share of them, some unassigned.
            Json assignees = Json::array();
            const unsigned count = random() % 10 == 0 ? 0 : 1 + random() % 3;
            std::vector<int> chosen;
            if (count > 0 && random() % 100 < 45)
                chosen.push_back(benchUserId);
            // A person already chosen is drawn again, so the second condition ends the loop once
            // the whole team is on the task; without it a team smaller than count would loop
            // forever.
            while (chosen.size() < count && chosen.size() < members.size()) {
                const int user = members[random() % members.size()];
                if (std::find(chosen.begin(), chosen.end(), user) == chosen.end())
                    chosen.push_back(user);
            }
            const std::string g = group;
            long long spent = 0;
            if (g != "todo")
                spent = 900 + static_cast<long long>(random() % 40) * 450;
            else if (random() % 5 == 0)
                spent = 600 + static_cast<long long>(random() % 10) * 300; // started once, paused: "Resume"
            // A few timers running: the user's own on a task of her port, teammates' elsewhere.
            Json started = nullptr;
            if (!closed && g == "progress" && !chosen.empty()) {
                // Only the first assignee can get the timer. Teammates stop at four in all across
                // the ports, and a person in working gets no second one.
                const int who = chosen.front();
                if (!working.count(who) && (who == benchUserId || runningOthers < 4)) {
                    working.insert(who);
                    runningOthers += who != benchUserId;
                    // runningOthers has just been raised, so teammates' timers are 62, 109, 156
                    // and 203 minutes old in turn, and hers 38.
                    started = isoTime(who == benchUserId ? 38 * 60 : 60LL * (15 + runningOthers * 47));
                }
            }
            for (const int user : chosen)
                assignees.push_back(state.person(user));
            std::string title = step.prefix + feature + step.suffix;
            if (t >= int(steps.size() * p.features.size()))
                title += " (phase 2)";
            // Creation lies 4 to 43 days back and the last update 1 to 72 hours, so no task is
            // updated before it was created.
            state.tasks.push_back({{"id", ++taskId},
                                   {"port", p.id},
                                   {"port_uid", p.uid},
                                   {"key", state.newKey()},
                                   {"title", title},
                                   {"desc", t % 3 == 0 ? "Agreed in the weekly planning; see the port's documents." : ""},
                                   {"type", step.type},
                                   {"group", group},
                                   {"priority", priority},
                                   {"level", level},
                                   {"status", "task"},
                                   {"order", orderInGroup[g] += 1000},
                                   {"assignees", assignees},
                                   {"images", Json::array()},
                                   {"time_spent", spent},
                                   {"timer_started_at", started},
                                   {"created_at", isoTime(86400LL * (4 + t % 40))},
                                   {"updated_at", isoTime(3600LL * (1 + t % 72))}});
        }
    }
}

} // namespace velmora::standin
