// A port of the first demo user that is half paid and still hiring, with tasks of every kind,
// membership records in every status, payments waiting for the payment system, and documents of
// every kind, among them a script of another member and a file whose uploader is gone.
#include "standin/ports_demo.h"
#include "standin/routes_images.h"

namespace velmora::standin {

namespace {

using Json = State::Json;

// The wanted key unless a task or document has it already.
std::string keyOr(State &state, const std::string &wanted)
{
    // Tasks and documents share one set of keys here, so a key taken by either kind sends the
    // caller to newKey. Records pushed earlier by this loader are searched too.
    for (const auto *records : {&state.tasks, &state.documents})
        for (const Json &r : *records)
            if (r.value("key", "") == wanted)
                return state.newKey();
    return wanted;
}

// One row of the task table; the fields are filled by position, so their order must match the
// rows. The assignees are user ids, turned into person records when the task is built.
struct KioskTask {
    const char *title;
    const char *type;
    const char *group;
    const char *priority;
    const char *level;
    std::vector<int> assignees;
};

// One row of the document table, also filled by position. The kind decides which bytes are made
// for the file as well as what the record says.
struct KioskDoc {
    const char *name;
    const char *kind;
    int uploader; // 0: the uploader's account is gone
    long long ageHours;
};

} // namespace

// Appends one port and everything that hangs on it, tied together by portId. It has no guard of
// its own: loadPortDemo calls it last, after its test for demo data, and a second call would
// append the same ids again. User 1 is the owner, and the team is built from people the state must
// already know.
void loadPortTabsDemo(State &state, PortBook &book)
{
    constexpr long long portId = 130;
    constexpr long long hour = 3600;
    // Added before the invitation further down, which asks the state for person 14.
    state.users.push_back({{"id", 14}, {"username", "noor.a"}, {"full_name", "Noor Aziz"}, {"photo", nullptr},
                           {"email", "noor.aziz@example.com"}});
    const auto member = [&state](int userId, const char *role, const char *title) {
        return Json{{"user", state.person(userId)}, {"role", role}, {"title", title}};
    };
    // The money has to agree with the payments below: 4000.00 is the one paid payment, and the
    // 8000.00 left of the 12000.00 budget is the pending one. The three accepted amounts, 3000.00,
    // 2500.00 and 2000.00, add up to 7500.00 and stay within the budget.
    state.ports.push_back({{"id", portId}, {"uid", "W4PT7N"}, {"name", "Marina ticket kiosks"},
                           {"desc", "Self-service ticket kiosks for three marinas, with card payments and receipts."},
                           {"status", "risk"}, {"visibility", "link"}, {"is_hiring", true},
                           {"roles", {"UX writer", "Embedded engineer"}}, {"budget", "12000.00"}, {"currency", "USD"},
                           {"paid_amount", "4000.00"}, {"payment_verified", false}, {"deadline", isoDateIn(30)},
                           {"updated_at", isoTime(2 * hour)}, {"owner", state.person(1)},
                           {"team", {member(1, "owner", "Product owner"), member(2, "member", "Firmware lead"),
                                     member(3, "member", "Kiosk UI developer"), member(5, "member", "Payments engineer")}}});

    // Incremented before use, so the records get ids 9301 to 9307, well apart from those the other
    // loaders give out from 701 and 721.
    long long memberId = 9300;
    // The age is in seconds before now. An amount belongs to an accepted record and a bid to
    // somebody who asked to join; the one that does not apply is passed as null.
    const auto record = [&](int userId, const char *status, const char *title, Json amount, Json bid, long long age) {
        book.members.push_back({{"id", ++memberId}, {"port", portId}, {"status", status}, {"user", state.person(userId)},
                                {"title", title}, {"note", ""}, {"bid", bid}, {"days", nullptr}, {"amount", amount},
                                {"created_at", isoTime(age)}});
    };
    // The accepted records match the team entries of users 2, 3 and 5. The owner has a team entry
    // but no record.
    record(2, "accepted", "Firmware lead", "3000.00", nullptr, 40 * 24 * hour);
    record(3, "accepted", "Kiosk UI developer", "2500.00", nullptr, 38 * 24 * hour);
    record(5, "accepted", "Payments engineer", "2000.00", nullptr, 30 * 24 * hour);
    record(4, "request", "UX writer", nullptr, "800", 5 * hour);
    record(6, "candidate", "Embedded engineer", nullptr, "1500.00", 3 * 24 * hour);
    record(7, "rejected", "UX writer", nullptr, "1200", 9 * 24 * hour);
    // An invitation has neither bid nor amount yet, and user 14 is not in the team.
    record(14, "invited", "Embedded engineer", nullptr, nullptr, 20 * hour);

    // Listed newest first: the pending payment of what is left, then the cancelled try, then the first part.
    book.payments.push_back({{"id", 9401}, {"port", portId}, {"amount", "4000.00"}, {"currency", "USD"},
                             {"status", "paid"}, {"created_at", isoTime(12 * 24 * hour)},
                             {"paid_at", isoTime(12 * 24 * hour - 300)}});
    // A cancelled payment keeps a null paid_at, and its amount is not part of the port's
    // paid_amount.
    book.payments.push_back({{"id", 9402}, {"port", portId}, {"amount", "8000.00"}, {"currency", "USD"},
                             {"status", "cancelled"}, {"created_at", isoTime(3 * 24 * hour)}, {"paid_at", nullptr}});
    book.payments.push_back({{"id", 9403}, {"port", portId}, {"amount", "8000.00"}, {"currency", "USD"},
                             {"status", "pending"}, {"created_at", isoTime(2 * hour)}, {"paid_at", nullptr}});

    const std::vector<KioskTask> tasks = {
        {"Card reader handshake times out", "bug", "progress", "high", "hard", {2}},
        {"Receipt printer paper-out alert", "task", "todo", "medium", "easy", {2}},
        {"Ticket selection screen", "story", "review", "medium", "normal", {3}},
        {"Language switcher on the idle screen", "story", "todo", "low", "easy", {3}},
        {"Refund a ticket at the kiosk", "story", "todo", "high", "hard", {5, 3}},
        {"Double charge on a network retry", "bug", "todo", "high", "hard", {5}},
        {"Settle card payments nightly", "task", "progress", "medium", "normal", {5}},
        {"Kiosk health heartbeat", "task", "done", "medium", "normal", {2}},
        {"Larger touch targets", "task", "done", "low", "easy", {3}},
        {"Screen too bright at night", "bug", "done", "low", "easy", {}},
    };
    // Matched to the tasks by index, ten keys for ten rows; another task needs another key here,
    // or the loop reads past the end.
    const char *const keys[] = {"KSA", "KSB", "KSC", "KSD", "KSE", "KSF", "KSG", "KSH", "KSI", "KSJ"};
    // Both counters are raised inside the record below, giving ids 9101 to 9110 and orders 1000 to
    // 10000.
    long long taskId = 9100, order = 0;
    for (size_t i = 0; i < tasks.size(); ++i) {
        const KioskTask &t = tasks[i];
        Json assignees = Json::array();
        for (int userId : t.assignees)
            assignees.push_back(state.person(userId));
        // The key is chosen before the task joins the list, so it is not compared with itself.
        // Later rows are younger: the first was created 20 days ago and updated 10 hours ago, the
        // tenth 11 days and 1 hour ago. The subtractions are unsigned and stay positive for these
        // ten rows.
        state.tasks.push_back({{"id", ++taskId}, {"port", portId}, {"port_uid", "W4PT7N"}, {"key", keyOr(state, keys[i])},
                               {"title", t.title}, {"desc", ""}, {"type", t.type}, {"group", t.group},
                               {"priority", t.priority}, {"level", t.level}, {"status", "task"}, {"order", order += 1000},
                               {"assignees", assignees}, {"images", Json::array()}, {"time_spent", 0},
                               {"timer_started_at", nullptr}, {"created_at", isoTime(static_cast<long long>(20 - i) * 24 * hour)},
                               {"updated_at", isoTime(static_cast<long long>(10 - i) * hour)}});
    }

    const std::vector<KioskDoc> docs = {
        {"Kiosk wiring.pdf", "pdf", 2, 24 * 9},
        {"Ticket prices.csv", "sheet", 1, 24 * 6},
        {"Idle screen.png", "image", 3, 24 * 4},
        {"flash-firmware.sh", "other", 2, 24 * 2},
        {"Site survey notes.txt", "other", 0, 30},
    };
    // Matched to the documents by index, like the task keys.
    const char *const docKeys[] = {"KWP", "KTP", "KIS", "KFF", "KSN"};
    long long docId = 9200;
    for (size_t i = 0; i < docs.size(); ++i) {
        const KioskDoc &d = docs[i];
        const long long id = ++docId;
        // The kinds are compared as string_view because == on two char pointers would compare
        // addresses, not text.
        std::string bytes = std::string_view(d.kind) == "image" ? mediaImage("documents/booking-flow", 320)
                          : std::string_view(d.kind) == "pdf"   ? std::string("%PDF-1.4\n% Kiosk wiring\n")
                                                                : std::string(d.name) + "\n";
        // Pads the short texts with dots to sizes that differ by row: 2048 bytes for the first,
        // 3548 for the second, 8048 for the last. The image is left out, since its length comes
        // from mediaImage.
        if (std::string_view(d.kind) != "image")
            bytes.resize(2048 + size_t(i) * 1500, '.');
        // The content is stored under the record's id, and the record takes its size from these
        // same bytes, so the two agree.
        state.documentContent[id] = bytes;
        state.documents.push_back({{"id", id}, {"port", portId}, {"name", d.name}, {"key", keyOr(state, docKeys[i])},
                                   {"kind", d.kind}, {"url", "/ports/documents/" + std::to_string(id) + "/download/"},
                                   {"size", bytes.size()}, {"created_at", isoTime(d.ageHours * hour)},
                                   {"user", d.uploader ? state.person(d.uploader) : Json()}});
    }
    // On the port where the first demo user is a member: a file of her own beside the owner's.
    state.documentContent[9210] = std::string(3072, '.');
    // The size is written out here and must equal the length of the content stored just above.
    state.documents.push_back({{"id", 9210}, {"port", 102}, {"name", "Warehouse load test.xlsx"},
                               {"key", keyOr(state, "WLT")}, {"kind", "sheet"},
                               {"url", "/ports/documents/9210/download/"}, {"size", 3072},
                               {"created_at", isoTime(20 * hour)}, {"user", state.person(1)}});
}

} // namespace velmora::standin
