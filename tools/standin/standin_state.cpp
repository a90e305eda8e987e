#include "standin/standin_state.h"

#include "standin/inbox_demo.h"
#include "standin/routes_images.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <set>
#include <string_view>

namespace velmora::standin {

namespace {

using Json = State::Json;

// The engine is seeded once per process, so the text differs from run to run. 16 divides the
// engine's range evenly, so each digit is equally likely.
std::string randomHex(size_t length)
{
    static std::mt19937_64 engine{std::random_device{}()};
    static const char digits[] = "0123456789abcdef";
    std::string out(length, '0');
    for (auto &c : out)
        c = digits[engine() % 16];
    return out;
}

} // namespace

// Formats a UTC time to the second, such as isoTime(3600) for one hour ago. A negative argument
// gives a time in the future. The text takes 20 characters plus the terminator, which fits the
// buffer.
std::string isoTime(long long secondsAgo)
{
    const auto now = std::chrono::system_clock::now() - std::chrono::seconds(secondsAgo);
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

// Gives the UTC calendar date that many 24-hour steps from now; a negative count, as in
// isoDateIn(-20), lies in the past.
std::string isoDateIn(int days)
{
    const auto day = std::chrono::system_clock::now() + std::chrono::hours(24 * days);
    const std::time_t t = std::chrono::system_clock::to_time_t(day);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &tm);
    return buffer;
}

namespace {

// One row of the task plan in loadDemo. Rows are brace-initialised by position, so moving or
// inserting a field here means changing every row too.
struct DemoTask {
    const char *title;
    const char *desc;
    const char *type;
    const char *group;
    const char *priority;
    const char *level;
    // Becomes the task's "status", "backlog" or "task"; the group is kept either way.
    bool backlog;
    std::vector<int> assignees;
    long long spent;
};

} // namespace

// Adds a new pair without touching earlier ones, so a user can hold several sessions at once. The
// user id is not checked against the user list.
TokenPair State::issueTokens(int userId)
{
    // The serial is part of both tokens, so two pairs cannot collide even if their random parts
    // were equal.
    ++tokenSerial;
    TokenPair pair{"acc." + std::to_string(tokenSerial) + "." + randomHex(24),
                   "ref." + std::to_string(tokenSerial) + "." + randomHex(32)};
    accessTokens[pair.access] = userId;
    refreshTokens[pair.refresh] = userId;
    return pair;
}

namespace {

// Linear search that returns the first match, or null when there is none. The return type follows
// the container's constness, so one template serves both the const user lookup and the mutable
// ones. The pointer refers into the container: don't keep it across additions to it. Each record
// must have an "id".
template <typename Records> auto byId(Records &records, long long id) -> decltype(&records.front())
{
    for (auto &record : records)
        if (record["id"] == id)
            return &record;
    return nullptr;
}

} // namespace

const Json *State::user(long long id) const
{
    return byId(users, id);
}

Json *State::port(long long id)
{
    return byId(ports, id);
}

Json *State::task(long long id)
{
    return byId(tasks, id);
}

Json *State::document(long long id)
{
    return byId(documents, id);
}

// Passes the record through only when the user is in the team of its port. A null record is
// accepted, so a lookup can be nested directly: visible(task(201), 3) gives the task in the demo
// data, while user 5, who is not in port 101, gets null. Callers cannot tell a missing record from
// a hidden one. The record needs a numeric "port", so this suits tasks and documents, not ports
// themselves.
Json *State::visible(Json *record, long long userId)
{
    if (!record)
        return nullptr;
    const Json *p = port((*record)["port"].get<long long>());
    return p && inTeam(*p, userId) ? record : nullptr;
}

// Builds the short form of a user that gets embedded in other records; the email is left out. It
// is a copy, so later changes to the user don't reach records already made. An unknown id still
// gives an object, with empty names and no "badges".
Json State::person(long long userId) const
{
    const Json *u = user(userId);
    if (!u)
        return Json{{"id", userId}, {"username", ""}, {"full_name", ""}, {"photo", nullptr}};
    return Json{{"id", (*u)["id"]},
                {"username", (*u)["username"]},
                {"full_name", (*u)["full_name"]},
                {"photo", (*u)["photo"]},
                {"badges", u->value("badges", Json::array())}};
}

// Only the "team" list counts; the port's "owner" is not consulted, so an owner must be listed in
// the team as well.
bool State::inTeam(const Json &port, long long userId) const
{
    for (const auto &entry : port["team"])
        if (entry["user"]["id"] == userId)
            return true;
    return false;
}

// Returns three letters A to Z that no task or document uses, so a key is unique across both
// kinds. The key is not reserved: store the record before asking for another. There are 26 * 26 *
// 26 = 17576 keys, and the loop ends only while one is free.
std::string State::newKey()
{
    std::set<std::string> used;
    for (const auto &t : tasks)
        used.insert(t.value("key", ""));
    for (const auto &d : documents)
        used.insert(d.value("key", ""));
    // The fixed seed makes the sequence of candidates the same in every run. Being static, the
    // engine carries on where it stopped instead of starting over on each call.
    static std::mt19937 engine{20240501};
    for (;;) {
        std::string key(3, 'A');
        for (auto &c : key)
            c = char('A' + engine() % 26);
        if (!used.count(key))
            return key;
    }
}

// Expects a State without tasks or documents: users and ports are replaced, but tasks and
// documents are appended with ids that start from the same numbers each time.
void State::loadDemo()
{
    users = {
        {{"id", 1}, {"username", "dilnoza"}, {"full_name", "Dilnoza Karimova"}, {"photo", "/media/avatars/1.jpg"}, {"email", "dilnoza@example.com"}, {"badges", {"verified"}}},
        {{"id", 2}, {"username", "tmercer"}, {"full_name", "Tom Mercer"}, {"photo", nullptr}, {"email", "tom.mercer@example.com"}, {"badges", {"verified"}}},
        {{"id", 3}, {"username", "aiko.s"}, {"full_name", "Aiko Sato"}, {"photo", "/media/avatars/3.jpg"}, {"email", "aiko@example.com"}},
        {{"id", 4}, {"username", "lena_w"}, {"full_name", "Lena Weber"}, {"photo", nullptr}, {"email", "lena.weber@example.com"}},
        {{"id", 5}, {"username", "omar"}, {"full_name", "Omar Haddad"}, {"photo", nullptr}, {"email", "omar.h@example.com"}},
        {{"id", 6}, {"username", "jpark"}, {"full_name", ""}, {"photo", nullptr}, {"email", "jpark@example.com"}},
    };

    // Reads the user list through person(), so it works only once users is filled.
    const auto member = [this](int userId, const char *role, const char *title) {
        return Json{{"user", person(userId)}, {"role", role}, {"title", title}};
    };
    // Empty lists are written as Json::array() because empty braces would become null.
    ports = {
        {{"id", 101}, {"uid", "NQ4TZP"}, {"name", "Harbor mobile app"},
         {"desc", "iOS and Android app for booking harbour berths, with offline maps and payments."},
         {"status", "track"}, {"visibility", "private"}, {"is_hiring", false}, {"roles", Json::array()},
         {"budget", "12000.00"}, {"currency", "USD"}, {"paid_amount", "12000.00"}, {"payment_verified", true},
         {"deadline", isoDateIn(45)}, {"updated_at", isoTime(3600)}, {"owner", person(1)},
         {"team", {member(1, "owner", "Product owner"), member(2, "admin", "Tech lead"), member(3, "member", "iOS developer"),
                   member(4, "member", "Product designer")}}},
        {{"id", 102}, {"uid", "B7KW2R"}, {"name", "Atlas data pipeline"},
         {"desc", "Nightly ingestion of partner feeds into the warehouse, with data quality checks."},
         {"status", "risk"}, {"visibility", "public"}, {"is_hiring", true}, {"roles", {"Data engineer", "QA engineer"}},
         {"budget", nullptr}, {"currency", "EUR"}, {"paid_amount", nullptr}, {"payment_verified", false},
         {"deadline", nullptr}, {"updated_at", isoTime(86400)}, {"owner", person(2)},
         {"team", {member(2, "owner", "Data architect"), member(1, "member", "Backend engineer"), member(5, "member", "Data engineer")}}},
        {{"id", 103}, {"uid", "H3MV9C"}, {"name", "Orchard landing page"},
         {"desc", "Marketing site for the spring launch."},
         {"status", "done"}, {"visibility", "private"}, {"is_hiring", false}, {"roles", Json::array()},
         {"budget", "1800.50"}, {"currency", "USD"}, {"paid_amount", "1800.50"}, {"payment_verified", true},
         {"deadline", isoDateIn(-20)}, {"updated_at", isoTime(86400 * 21)}, {"owner", person(1)},
         {"team", {member(1, "owner", "Owner"), member(6, "member", "Front-end developer")}}},
        // A port the first demo user is not in: in review, and hiring.
        {{"id", 105}, {"uid", "K5RFX8"}, {"name", "Kestrel field survey"},
         {"desc", "Drone survey of the northern wetlands, with a GIS report for the council."},
         {"status", "review"}, {"visibility", "public"}, {"is_hiring", true}, {"roles", {"GIS analyst"}},
         {"budget", "4500.00"}, {"currency", "EUR"}, {"paid_amount", "4500.00"}, {"payment_verified", true},
         {"deadline", isoDateIn(10)}, {"updated_at", isoTime(7200)}, {"owner", person(3)},
         {"team", {member(3, "owner", "Survey lead"), member(4, "member", "Cartographer")}}},
    };

    // Row order matters: it sets the task ids, the position within a group and the age.
    const std::vector<std::pair<long long, std::vector<DemoTask>>> plan = {
        {101,
         {{"Berth map loads slowly on 3G", "Tiles are fetched one by one; batch them and cache the last region.", "bug", "progress", "high", "hard", false, {3}, 5400},
          {"Apple Pay checkout", "Add Apple Pay as a payment method on the booking summary.", "story", "todo", "high", "hard", false, {3, 2}, 0},
          {"Offline banner copy", "", "task", "review", "low", "easy", false, {4}, 1200},
          {"Booking history screen", "List past and upcoming bookings with their receipts.", "story", "todo", "medium", "normal", false, {4, 3}, 0},
          {"Crash when rotating on the receipt screen", "Reproducible on Android 14 only.", "bug", "done", "high", "normal", false, {2}, 3600},
          {"Push notification when a berth frees up", "", "story", "todo", "medium", "hard", true, {}, 0},
          {"Dark mode for the map", "Use the night style of the tile provider.", "task", "progress", "low", "normal", false, {4}, 2700},
          {"Accessibility labels on the booking form", "VoiceOver reads the date fields as \"button\".", "task", "todo", "medium", "easy", false, {3}, 0},
          {"Localise prices in the harbour list", "", "task", "done", "medium", "easy", false, {2}, 1800},
          {"Refund flow", "Partial refunds for cancelled nights; needs the new payments API.", "story", "todo", "high", "hard", true, {}, 0},
          {"Upgrade the maps SDK", "", "task", "review", "medium", "normal", false, {2}, 4200},
          {"Onboarding carousel", "Three slides, skippable, shown once.", "story", "done", "low", "normal", false, {4}, 6300}}},
        {102,
         {{"Retry partner feed downloads", "Back off on 429 and 503 from partner servers.", "task", "progress", "high", "normal", false, {5}, 3000},
          {"Schema drift alert", "Alert the channel when a feed adds or drops a column.", "story", "todo", "medium", "hard", false, {1, 5}, 0},
          {"Null currency codes in the EU feed", "", "bug", "review", "high", "easy", false, {1}, 900},
          {"Backfill March", "", "task", "done", "medium", "normal", false, {5}, 10800},
          {"Document the warehouse tables", "", "task", "todo", "low", "normal", true, {}, 0},
          {"Partition the events table by day", "", "task", "todo", "medium", "hard", false, {1}, 0}}},
        {103,
         {{"Hero section animation", "", "task", "done", "medium", "normal", false, {6}, 5400},
          {"Contact form spam filter", "", "bug", "done", "high", "easy", false, {6}, 1500}}},
    };

    // Incremented before use, so the ids run from 201 to 220, with port 101 taking 201 to 212.
    long long taskId = 200;
    for (const auto &[portId, demoTasks] : plan) {
        // Not checked for null, so each port id in the plan must exist in the list above.
        const Json *p = port(portId);
        std::map<std::string, long long> orderInGroup;
        long long age = 3600 * 5;
        for (const auto &d : demoTasks) {
            Json assignees = Json::array();
            for (int userId : d.assignees)
                assignees.push_back(person(userId));
            const std::string group = d.group;
            const long long order = (orderInGroup[group] += 1000);
            Json task = {{"id", ++taskId},
                         {"port", portId},
                         {"port_uid", (*p)["uid"]},
                         {"key", newKey()},
                         {"title", d.title},
                         {"desc", d.desc},
                         {"type", d.type},
                         {"group", d.group},
                         {"priority", d.priority},
                         {"level", d.level},
                         {"status", d.backlog ? "backlog" : "task"},
                         {"order", order},
                         {"assignees", assignees},
                         {"images", Json::array()},
                         {"time_spent", d.spent},
                         {"timer_started_at", nullptr},
                         // Older than the oldest time tracked on them (tasks_demo.cpp).
                         {"created_at", isoTime(age + 86400 * 70)},
                         {"updated_at", isoTime(age)}};
            // Stored before the next row is built, so that newKey() sees this task's key as used.
            tasks.push_back(std::move(task));
            // Each later row is 90 minutes older: the first task of a port was updated 5 hours
            // ago, the second 6.5 hours ago.
            age += 5400;
        }
    }
    // One timer running for the demo user.
    tasks.front()["timer_started_at"] = isoTime(25 * 60);

    const std::vector<std::tuple<long long, const char *, const char *, std::string, int>> docs = {
        {101, "Release checklist.pdf", "pdf", "%PDF-1.4\n% Harbor release checklist\n", 2},
        {101, "Berth pricing 2025.xlsx", "sheet", "PK\x03\x04 pricing sheet", 1},
        {101, "Booking flow.png", "image", mediaImage("documents/booking-flow", 320), 4},
        {102, "Feed contracts.pdf", "pdf", "%PDF-1.4\n% Feed contracts\n", 2},
    };
    // Incremented before use, so the documents get 501 to 504.
    long long docId = 500;
    for (const auto &[portId, name, kind, content, uploader] : docs) {
        const long long id = ++docId;
        // A copy, since the padding below changes it. Document 501 has 501 % 7 = 4 and so grows to
        // 4096 + 4 * 1024 = 8192 bytes; 504 gives remainder 0 and stays at 4096.
        std::string bytes = content;
        // Other files are padded to a plausible size; an image stays one that decodes.
        if (std::string_view(kind) != "image")
            bytes.resize(4096 + size_t(id % 7) * 1024, '.');
        // Stored after padding, so the content has the same length as the "size" in the record
        // below.
        documentContent[id] = bytes;
        documents.push_back({{"id", id},
                             {"port", portId},
                             {"name", name},
                             {"key", newKey()},
                             {"kind", kind},
                             {"url", "/ports/documents/" + std::to_string(id) + "/download/"},
                             {"size", bytes.size()},
                             {"created_at", isoTime(86400 * (id - 499))},
                             {"user", person(uploader)}});
    }
    // Comes last, so the inbox data can refer to the users, ports, tasks and documents loaded
    // above.
    loadInboxDemo(*this);
}

} // namespace velmora::standin
