// Every record reader of the client, fed its own sample with one value at a
// time replaced by a value of every other JSON kind: the reader answers a
// JsonTypeError (or, where it is lenient, reads on) and never anything else.
#include "core/network/json_read.h"
#include "core/network/live_client.h"
#include "core/platform/window_mode.h"
#include "features/auth/data/account.h"
#include "features/auth/data/auth_step.h"
#include "features/messages/data/message.h"
#include "features/notifications/application/desktop_alerts.h"
#include "features/notifications/data/app_notification.h"
#include "features/ports/data/port_record_check.h"
#include "features/settings/data/plan_rows.h"
#include "features/settings/data/settings_models.h"
#include "features/tasks/data/person.h"
#include "features/tasks/data/port_ref.h"
#include "features/tasks/data/task_item.h"
#include "features/tasks/data/timer_entry.h"
#include "features/tasks/data/timer_summary.h"

#include "l10n/app_localizations.h"

#include <QTest>

#include <functional>

using namespace velmora;

namespace {

using Reader = std::function<void(const Json &)>;

// One row of the table: a reader, a sample it must accept, and the places where a wrong kind is
// tolerated. Entries in lenient are compared as plain text from the start of a pointer, so the
// ending matters. "/roles/" covers "/roles/0" but leaves "/roles" itself strict, "/amount" covers
// that value and whatever lies under it, and "/" covers the whole sample below its root.
struct Record {
    const char *name;
    Json sample;
    Reader read;
    // Pointers below which any value reads (dates, texts taken in any form, records read leniently).
    std::vector<std::string> lenient;
};

// A reader that takes Json and JsonValue alike: both read, and both fail alike.
template <typename Read> Reader bothPaths(Read read)
{
    // The returned reader keeps its own copy of read, since it is stored in a Record and called
    // long after bothPaths has returned.
    return [read](const Json &o) {
        // Generic so that read is instantiated once for Json and once for JsonValue. Only a
        // JsonTypeError counts as a failure here; other exceptions pass through to the test, which
        // reports them as the wrong error.
        const auto fails = [&](const auto &decoded) {
            try {
                read(decoded);
            } catch (const JsonTypeError &) {
                return true;
            }
            return false;
        };
        // The outcome is reduced to a bool so that the two paths can be compared before anything
        // is reported to the caller.
        const bool failed = fails(o);
        if (failed != fails(JsonValue::from(o)))
            throw std::logic_error("Json and JsonValue read apart");
        // The original exceptions were swallowed in fails, so an agreed failure has to be thrown
        // again. Without this the test would take a rejected value for an accepted one.
        if (failed)
            throw JsonTypeError("both failed");
    };
}

// Embedded in several samples below, so a field added here creates new rows in each of them. It
// must be a field those readers really check: a wrong kind in an ignored field raises no error,
// and its rows would then fail. It stands before task because task copies it during
// initialisation.
const Json person = {{"id", 3}, {"username", "aiko.s"}, {"full_name", "Aiko Sato"}, {"photo", "/media/a/3.jpg"}};

// Serves as a sample of its own and as the single element of the page of tasks. The two timestamps
// read in any form, so they are listed as lenient twice, once as "/updated_at" and once as
// "/results/0/updated_at".
const Json task = {{"id", 201},
                   {"port", 101},
                   {"port_uid", "NQ4TZP"},
                   {"key", "NQ-1"},
                   {"title", "Berth map"},
                   {"desc", "Batch the tiles."},
                   {"type", "bug"},
                   {"group", "review"},
                   {"priority", "high"},
                   {"level", "hard"},
                   {"status", "task"},
                   {"order", 1000},
                   {"assignees", Json::array({person})},
                   {"images", Json::array({{{"id", 9}, {"url", "/media/t/9.png"}}})},
                   {"time_spent", 3600},
                   {"timer_started_at", "2025-03-04T08:30:00Z"},
                   {"updated_at", "2025-03-04T09:00:00Z"}};

// Builds the whole table afresh on each call. The data function hands out positions in this table
// and the test looks them up in a second one, so the order must be the same from call to call.
std::vector<Record> records()
{
    // Sample for PortRef, which has no lenient entries: even the deadline, a date in text form,
    // has to be refused when it is of another kind.
    const Json port = {{"id", 101},
                       {"uid", "NQ4TZP"},
                       {"name", "Harbour"},
                       {"desc", "Berths"},
                       {"status", "active"},
                       {"role", "lead"},
                       {"is_admin", true},
                       {"deadline", "2025-06-01"},
                       {"owner", person},
                       {"team", Json::array({{{"user", person}, {"title", "Designer"}, {"role", "member"}}})}};
    // The mentions hold one element for each of their three lists, so the walk reaches the fields
    // of a mentioned person, task and document too. An empty list would leave those fields
    // untested.
    const Json message = {{"id", 7},
                          {"port", 101},
                          {"kind", "message"},
                          {"content", "Hello"},
                          {"created_at", "2025-03-04T09:00:00Z"},
                          {"updated_at", "2025-03-04T09:01:00Z"},
                          {"user", person},
                          {"image_url", "/media/m/7.png"},
                          {"image_width", 640},
                          {"image_height", 480},
                          {"mentions",
                           {{"users", Json::array({person})},
                            {"tasks", Json::array({{{"id", 201}, {"key", "NQ-1"}, {"title", "Berth map"}}})},
                            {"documents", Json::array({{{"id", 501},
                                                        {"key", "D-1"},
                                                        {"name", "Plan"},
                                                        {"kind", "pdf"},
                                                        {"size", 1024},
                                                        {"extension", "pdf"}}})}}},
                          {"deleted_at", "2025-03-05T09:00:00Z"},
                          {"delete_until", "2025-03-04T10:00:00Z"}};
    const Json notification = {{"id", 4},
                               {"kind", "task"},
                               {"title", "Assigned"},
                               {"body", "You were assigned"},
                               {"url", "/ports/101/"},
                               {"actor", {{"full_name", ""}, {"username", "aiko.s"}, {"photo", "/a.jpg"}}}, // an empty name reads both
                               {"is_read", false},
                               {"created_at", "2025-03-04T09:00:00Z"}};
    // Used directly and again inside the timer summary's running list. The figures agree with each
    // other: from 08:30 to 09:30 is 3600 seconds.
    const Json timer = {{"id", 12},
                        {"task", 201},
                        {"user", person},
                        {"started_at", "2025-03-04T08:30:00Z"},
                        {"ended_at", "2025-03-04T09:30:00Z"},
                        {"seconds", 3600},
                        {"is_running", false},
                        {"task_key", "NQ-1"},
                        {"task_title", "Berth map"},
                        {"port_name", "Harbour"}};
    const Json account = {{"id", 1},
                          {"username", "dilnoza"},
                          {"full_name", "Dilnoza Karimova"},
                          {"first_name", "Dilnoza"},
                          {"last_name", "Karimova"},
                          {"photo", "/media/a/1.jpg"},
                          {"language", "uz"},
                          {"is_verified", true},
                          {"is_premium", false},
                          {"phone_verified", true},
                          {"has_telegram", false},
                          {"username_change_at", "2025-04-01T00:00:00Z"}};

    // The fuller port sample, read both as a Port and as the port inside HiringInfo. Its five
    // lenient pointers therefore appear again there with "/port" in front, and a change to one
    // list needs the same change to the other. The deadline is strict while updated_at is lenient.
    const Json portRecord = {
        {"id", 101},
        {"uid", "NQ4TZP"},
        {"name", "Harbour"},
        {"desc", "Berths"},
        {"status", "track"},
        {"visibility", "public"},
        {"role", "owner"},
        {"is_admin", true},
        {"is_hiring", false},
        {"budget", "1500.00"},
        {"currency", "USD"},
        {"paid_amount", 500},
        {"payment_verified", true},
        {"deadline", "2025-06-01"},
        {"updated_at", "2025-03-04T09:00:00Z"},
        {"roles", Json::array({"Designer"})},
        {"team", Json::array({{{"user", {{"id", 3}, {"username", "aiko.s"}, {"full_name", ""}, {"photo", "/a.jpg"},
                                         {"badges", Json::array({"verified"})}}},
                               {"role", "admin"},
                               {"title", "Designer"}}})},
        {"task_stats", {{"backlog", 1}, {"todo", 2}, {"progress", 3}, {"review", 4}, {"done", 5},
                        {"effort_total", 10}, {"effort_done", 4}}},
        {"membership", 77},
        {"owner", {{"id", 1}, {"username", "dilnoza"}, {"full_name", ""}, {"photo", "/d.jpg"}}}};
    // The full name is left empty for the same reason as in the notification's actor: the user
    // name then gets read as well, and a wrong kind in it is noticed.
    const Json portUser = {{"id", 3}, {"username", "aiko.s"}, {"full_name", ""}, {"photo", "/a.jpg"},
                           {"badges", Json::array({"verified"})}};
    // Money appears both as text ("300.00") and as a number (250). The bid, the amount and the
    // offer's amount are listed as lenient, while the days and the currency stay strict.
    const Json member = {{"id", 77},
                         {"status", "candidate"},
                         {"user", portUser},
                         {"title", "Designer"},
                         {"note", "Ready"},
                         {"bid", "300.00"},
                         {"days", 10},
                         {"amount", 250},
                         {"currency", "USD"},
                         {"offer", {{"amount", "280.00"}, {"note", "Counter"}}},
                         {"port_name", "Harbour"},
                         {"created_at", "2025-03-04T09:00:00Z"}};
    // The shared part of a payout and of a transfer; net is the amount less the fee, 100.00 - 5.00
    // = 95.00.
    const Json money = {{"amount", "100.00"}, {"fee", "5.00"}, {"net", "95.00"}};
    // Takes base by value, so money itself stays unchanged between uses. Keys present in both
    // objects end up with the value from more.
    const auto with = [](Json base, const Json &more) {
        base.update(more);
        return base;
    };
    // A port record reads on access; the ports API reads each whole as it arrives.
    const auto whole = [](auto record) { return [](const Json &o) { readAll(decltype(record)(o)); }; };
    // One port whose total is the sum of its parts, 1000 + 200 = 1200. It also serves as the
    // fixed, valid storage while the configuration is the one being altered.
    const Json storage = {{"used", 1000},
                          {"limit", 5000},
                          {"ports", Json::array({{{"uid", "NQ4TZP"},
                                                  {"name", "Harbour"},
                                                  {"status", "done"},
                                                  {"total", 1200},
                                                  {"documents", 3},
                                                  {"documents_bytes", 1000},
                                                  {"images_bytes", 200}}})}};
    // The premium daily_ports is null on purpose, so the plan sheet also meets a cell without a
    // number in an unaltered sample.
    const Json config = {{"plans",
                          {{"free", {{"storage_bytes", 1000}, {"daily_ports", 5}, {"portfolio_analytics_sources", false}}},
                           {"premium", {{"storage_bytes", 9000}, {"daily_ports", nullptr}, {"portfolio_analytics_sources", true}}}}}};
    // The plan sheet reads each cell leniently: a value it cannot write is a dash.
    const auto readPlan = [](const Json &limits, const Json &usage, const Json &configuration) {
        // Reading the plan is only half of the check: the cells are kept as Json and examined when
        // they are written out, so the loops below have to format each of them.
        const PlanData plan = PlanData::fromJson(limits, usage, configuration);
        const auto l10n = lookupAppLocalizations(u"en");
        for (const PlanRow &row : planRows())
            for (const Json *side : {&plan.free, &plan.premium}) {
                // On something that is not an object, find gives end() instead of throwing, so a
                // missing cell and a misshapen side both reach planValue as a null pointer.
                const auto it = side->find(row.key);
                // The text is thrown away; what counts is that writing the cell raises nothing.
                planValue(*l10n, it == side->end() ? nullptr : &*it, row.format);
            }
        // The comma makes both calls one statement, so each key is looked up in the usage and in
        // the limits.
        for (const auto key : usageKeys())
            planNumber(plan.usage, key), planNumber(plan.limits, key);
    };

    // Each entry gives the name, the sample, the reader and the lenient pointers. Pointers start
    // at the root of that entry's sample, so a nested record needs its full path, as in
    // "/member/offer/amount". Readers that capture config, storage or readPlan do so by copy,
    // because they outlive this function's locals. To add a reader, give it a sample holding only
    // fields it checks, and list those it reads in any form.
    return {
        {"Port", portRecord, whole(Port()), {"/budget", "/paid_amount", "/updated_at", "/roles/", "/team/0/user/badges/"}},
        {"PortMember", member, whole(PortMember()),
         {"/bid", "/amount", "/offer/amount", "/created_at", "/user/badges/"}},
        {"PortDocument",
         {{"id", 501}, {"name", "Plan"}, {"key", "D-1"}, {"kind", "pdf"}, {"url", "/ports/documents/501/download/"},
          {"size", 1024}, {"created_at", "2025-03-04T09:00:00Z"}, {"user", portUser}},
         whole(PortDocument()), {"/created_at", "/user/badges/"}},
        {"PublicTask",
         {{"key", "NQ-1"}, {"title", "Berth map"}, {"desc", ""}, {"group", "todo"}, {"level", "easy"},
          {"priority", "low"}, {"type", "task"}},
         whole(PublicTask()), {}},
        {"PortTaskBrief",
         {{"type", "bug"}, {"level", "hard"}, {"group", "done"}, {"assignees", Json::array({{{"id", 3}}})}},
         whole(PortTaskBrief()), {}},
        {"HiringInfo",
         {{"side", "owner"}, {"is_open", true}, {"available", "900.00"}, {"port", portRecord}, {"owner", portUser},
          {"member", member}},
         whole(HiringInfo()),
         {"/available", "/port/budget", "/port/paid_amount", "/port/updated_at", "/port/roles/",
          "/port/team/0/user/badges/", "/owner/badges/", "/member/bid", "/member/amount", "/member/offer/amount",
          "/member/created_at", "/member/user/badges/"}},
        {"PortOffer",
         {{"amount", "280.00"}, {"note", "Counter"}, {"status", "pending"}, {"created_at", "2025-03-04T09:00:00Z"},
          {"responded_at", "2025-03-05T09:00:00Z"}},
         whole(PortOffer()), {"/amount", "/created_at", "/responded_at"}},
        {"ClosePlan",
         {{"currency", "USD"}, {"paid", "500.00"}, {"fee_total", "25.00"}, {"fee_percent", 5}, {"refund", "0.00"},
          {"payouts", Json::array({with(money, {{"user", portUser}, {"title", "Designer"}})})}},
         whole(ClosePlan()),
         {"/paid", "/fee_total", "/refund", "/payouts/0/amount", "/payouts/0/fee", "/payouts/0/net",
          "/payouts/0/user/badges/"}},
        {"PortTransfer", with(money, {{"recipient", portUser}, {"kind", "refund"}, {"currency", "USD"}}),
         whole(PortTransfer()), {"/amount", "/fee", "/net", "/recipient/badges/"}},
        {"PortPayment",
         {{"amount", "500.00"}, {"currency", "USD"}, {"status", "paid"}, {"created_at", "2025-03-04T09:00:00Z"},
          {"paid_at", "2025-03-04T09:05:00Z"}},
         whole(PortPayment()), {"/amount", "/created_at", "/paid_at"}},
        {"Account", account, [](const Json &o) { Account{o}; }, {"/username_change_at"}},
        {"AuthStep", {{"step", "otp"}, {"methods", Json::array({"totp", "telegram"})}},
         [](const Json &o) { AuthStep::fromJson(o); }, {"/methods/"}},
        {"LiveEvent", {{"type", "message"}, {"id", 7}, {"port", 101}, {"action", "created"}},
         bothPaths([](const auto &o) { LiveEvent::fromJson(o); }), {}},
        {"Person", person, bothPaths([](const auto &o) { Person::fromJson(o); }), {}},
        {"PortRef", port, bothPaths([](const auto &o) { PortRef::fromJson(o); }), {}},
        {"TaskItem", task, bothPaths([](const auto &o) { TaskItem::fromJson(o); }), {"/timer_started_at", "/updated_at"}},
        {"Page of tasks", {{"count", 1}, {"next", "?page=2"}, {"results", Json::array({task})}},
         bothPaths([](const auto &o) { Page<TaskItem>::fromJson(o, [](const auto &t) { return TaskItem::fromJson(t); }); }),
         {"/next", "/results/0/timer_started_at", "/results/0/updated_at"}},
        {"TimerEntry", timer, bothPaths([](const auto &o) { TimerEntry::fromJson(o); }), {"/started_at", "/ended_at"}},
        {"TimerSummary",
         {{"total", 3600},
          {"running", Json::array({timer})},
          {"users", Json::array({{{"user", person}, {"seconds", 3600}, {"entries", 2}, {"running", true}}})},
          {"tasks", Json::array({{{"task", {{"id", 201}, {"key", "NQ-1"}, {"title", "Berth map"}, {"group", "todo"}}},
                                  {"seconds", 3600}}})}},
         bothPaths([](const auto &o) { TimerSummary::fromJson(o); }), {"/running/0/started_at", "/running/0/ended_at"}},
        {"AppNotification", notification, bothPaths([](const auto &o) { AppNotification::fromJson(o); }), {"/created_at"}},
        {"Message", message, bothPaths([](const auto &o) { Message::fromJson(o); }),
         {"/created_at", "/updated_at", "/deleted_at", "/delete_until"}},
        {"PhoneCodeSent",
         {{"masked_phone", "+998 ** *** 45 67"}, {"resend_in", 60}, {"bot_url", "https://t.me/velmora_bot"},
          {"current_methods", Json::array({"sms"})}},
         [](const Json &o) { PhoneCodeSent::fromJson(o); }, {"/current_methods/"}},
        {"PhoneUnlinkPending", {{"current_methods", Json::array({"totp"})}, {"resend_in", 30}},
         [](const Json &o) { PhoneUnlinkPending::fromJson(o); }, {"/current_methods/"}},
        {"TotpSetup", {{"secret", "JBSWY3DP"}, {"uri", "otpauth://totp/x"}, {"qr", "data:image/svg+xml;base64,PHN2Zy8+"}},
         [](const Json &o) { TotpSetup::fromJson(o).svg(); }, {}},
        {"DeviceSession",
         {{"id", "s1"}, {"platform", "macOS"}, {"ip", "10.0.0.1"}, {"country", "UZ"}, {"is_mobile", false},
          {"last_active", "2025-03-04T09:00:00Z"}, {"current", true}, {"trusted_at", "2025-03-01T09:00:00Z"}},
         [](const Json &o) { DeviceSession::fromJson(o); }, {"/last_active", "/trusted_at"}},
        {"SignInEvent",
         {{"kind", "sign_in"}, {"when", "2025-03-04T09:00:00Z"}, {"platform", "macOS"}, {"ip", "10.0.0.1"},
          {"country", "UZ"}, {"result", "success"}},
         [](const Json &o) { SignInEvent::fromJson(o); }, {"/when"}},
        {"StorageData", storage, [config](const Json &o) { StorageData::fromJson(o, config); }, {}},
        // The configuration feeds the storage page (the premium storage limit) and the plan sheet.
        {"configuration", config,
         [storage, readPlan](const Json &o) {
             // The premium storage_bytes is strict because of this call: a text there must raise
             // an error, although the plan sheet would merely show a dash.
             StorageData::fromJson(storage, o);
             // Limits and usage are empty objects, so an error from here can only come from the
             // configuration.
             readPlan(Json::object(), Json::object(), o);
         },
         {"/plans/free/", "/plans/premium/daily_ports", "/plans/premium/portfolio_analytics_sources"}},
        {"usage", {{"storage_bytes", 100}, {"daily_ports", 2}},
         [config, readPlan](const Json &o) { readPlan(o, o, config); }, {"/"}},
        // Stored records of the client's own: read leniently, never an error.
        {"window bounds", {{"maximized", false}, {"x", 10}, {"y", 20}, {"width", 800}, {"height", 600}},
         [](const Json &o) { StoredWindowBounds::read(o); }, {"/"}},
        {"alert payload", {{"route", "/ports/101/chat"}, {"note", 4}},
         [](const Json &o) { AlertPayload::fromJson(QString::fromStdString(o.dump())); }, {"/"}},
    };
}

// The kinds a reader tells apart: a whole number and a fraction are both numbers.
int kindOf(const Json &v)
{
    // Returned before the type is looked at, so integers, unsigned integers and fractions share
    // the one kind.
    if (v.is_number())
        return 1;
    // The offset keeps the other kinds clear of the 1 used for numbers. An object's type is itself
    // 1 in the library, so without the offset it would pass for a number; with it, it becomes 11.
    return int(v.type()) + 10;
}

// Built once and handed out by reference, as the data function goes through it for each value of
// each sample.
const std::vector<Json> &replacements()
{
    // Texts, arrays and objects come both empty and filled, since a reader could take a shortcut
    // on an empty one and miss the wrong kind. Adding a value here adds rows to nearly every
    // field.
    static const std::vector<Json> values = {nullptr,  true,          7,          -2.5,         "text",
                                             "",       Json::array(), Json::array({1}), Json::object(),
                                             Json::object({{"a", 1}})};
    return values;
}

// Every value of the sample below the root, as JSON pointers, walked without recursion.
std::vector<std::pair<Json::json_pointer, const Json *>> valuesOf(const Json &sample)
{
    std::vector<std::pair<Json::json_pointer, const Json *>> out, todo{{Json::json_pointer(), &sample}};
    while (!todo.empty()) {
        // Copied, not bound by reference: pop_back destroys the element, and the pushes below may
        // move the rest.
        const auto [at, value] = todo.back();
        todo.pop_back();
        // The root is recognised by its address, not its content, and left out, so a record is
        // never replaced as a whole. Containers further down are listed themselves and then opened
        // as well.
        if (value != &sample)
            out.emplace_back(at, value);
        if (value->is_object())
            for (const auto &[key, inner] : value->items())
                todo.emplace_back(at / key, &inner);
        else if (value->is_array())
            for (size_t i = 0; i < value->size(); ++i)
                todo.emplace_back(at / i, &(*value)[i]);
    }
    // The value pushed last is taken first, so siblings come out in reverse. That affects only the
    // order of the test rows.
    return out;
}

} // namespace

// Qt Test runs the private slots as tests and pairs everyFieldOfEveryKind with the slot of the
// same name ending in _data, which supplies its rows.
class TestRecordReaders : public QObject {
    Q_OBJECT

private slots:
    // Gives the other test its footing: if an unaltered sample already raised a JsonTypeError, the
    // rows that expect one would pass whatever value was put in.
    void samplesRead()
    {
        for (const Record &record : records())
            record.read(record.sample);
    }

    // Works out each row's expected outcome from the sample's shape and the lenient list alone,
    // without calling a reader.
    void everyFieldOfEveryKind_data()
    {
        // The names and types here must match the QFETCH lines of the test, and the order must
        // match the values streamed into newRow.
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("fails");

        // Held in a local for the whole loop, because valuesOf returns pointers into these
        // samples.
        const auto all = records();
        for (size_t r = 0; r < all.size(); ++r) {
            for (const auto &[at, original] : valuesOf(all[r].sample)) {
                const std::string text = at.to_string();
                // True for "/assignees/0", whose parent is an array, and false for
                // "/assignees/0/id", whose parent is an object. Values directly under the root are
                // ruled out first.
                const bool inList = !at.empty() && at.parent_pointer() != Json::json_pointer()
                    && all[r].sample.at(at.parent_pointer()).is_array();
                bool lenient = false;
                // rfind limited to position 0 can only match at the start, which makes it a prefix
                // test. One matching entry is enough.
                for (const std::string &prefix : all[r].lenient)
                    lenient = lenient || text.rfind(prefix, 0) == 0;
                for (const Json &value : replacements()) {
                    // A value of the original's own kind proves nothing about kinds, so it is
                    // skipped, but null is always tried. For an id of 3, the 7 and the -2.5 drop
                    // out and eight rows remain: null is expected to read, the other seven to
                    // fail. For an element of a strict list, such as "/assignees/0", null is
                    // expected to fail too.
                    if (!value.is_null() && kindOf(value) == kindOf(*original))
                        continue;
                    // Absent or null is the default, except as an element of a list of records.
                    const bool fails = !lenient && (!value.is_null() || inList);
                    // Gives names such as "Person /id = true", so a failing row tells the reader,
                    // the place and the value without a debugger.
                    const std::string row = std::string(all[r].name) + " " + text + " = " + value.dump();
                    // The replacement travels as JSON text, which keeps null, an empty text and an
                    // empty array distinct until the test parses them again.
                    QTest::newRow(row.c_str()) << int(r) << QString::fromStdString(text)
                                               << QString::fromStdString(value.dump()) << fails;
                }
            }
        }
    }

    void everyFieldOfEveryKind()
    {
        QFETCH(int, record);
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(bool, fails);

        // Copied out, because the table returned by records() is gone at the end of this
        // statement.
        const Record subject = records()[size_t(record)];
        Json mutated = subject.sample;
        // The pointer came from the same sample, so this overwrites an existing value and adds no
        // new key. The sample in subject stays as it was, since mutated is a copy.
        mutated[Json::json_pointer(pointer.toStdString())] = Json::parse(value.toStdString());
        bool typeError = false;
        try {
            // The result is dropped inside the reader; only whether it throws, and what, is of
            // interest.
            subject.read(mutated);
        } catch (const JsonTypeError &) {
            // Not yet a verdict, as many rows expect this error. The broader handler after it
            // takes the rest, including the logic_error from bothPaths when Json and JsonValue
            // disagree.
            typeError = true;
        } catch (const std::exception &other) {
            QFAIL(qPrintable(QStringLiteral("another error: ") + QString::fromUtf8(other.what())));
        }
        // Checks both directions: a strict field that accepts a wrong kind fails the row, and so
        // does a lenient one that raises an error.
        QCOMPARE(typeError, fails);
    }
};

// Starts the tests without a GUI application, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRecordReaders)
#include "test_record_readers.moc"
