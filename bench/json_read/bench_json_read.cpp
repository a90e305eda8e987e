// What reading a page of tasks through JsonRead costs next to parsing its bytes.
// Target: parsing and reading together at most twice the parse alone.
#include "core/network/json_read.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QString>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using velmora::Json;
using velmora::Page;
namespace JsonRead = velmora::JsonRead;

namespace {

// The shape of a task as the board reads it.
struct Person {
    qint64 id;
    QString username, fullName;
    std::optional<QString> photo;
};

enum class Group { todo, progress, review, done };
enum class Priority { high, medium, low };

struct Task {
    qint64 id, portId;
    QString portUid, key, title, desc, type;
    Group group;
    Priority priority;
    QString level;
    bool backlog;
    qint64 order;
    std::vector<Person> assignees;
    std::vector<std::pair<qint64, QString>> images;
    qint64 spent;
    std::optional<QDateTime> timerStartedAt, updatedAt;
};

Person readPerson(const Json &o)
{
    return {JsonRead::integer(o, "id"), JsonRead::string(o, "username"), JsonRead::string(o, "full_name"),
            JsonRead::stringOrNull(o, "photo")};
}

Group readGroup(const QString &s)
{
    if (s == QLatin1String("progress"))
        return Group::progress;
    if (s == QLatin1String("review"))
        return Group::review;
    if (s == QLatin1String("done"))
        return Group::done;
    return Group::todo;
}

Priority readPriority(const QString &s)
{
    if (s == QLatin1String("high"))
        return Priority::high;
    if (s == QLatin1String("low"))
        return Priority::low;
    return Priority::medium;
}

Task readTask(const Json &o)
{
    Task t;
    t.id = JsonRead::integer(o, "id");
    t.portId = JsonRead::integer(o, "port");
    t.portUid = JsonRead::string(o, "port_uid");
    t.key = JsonRead::string(o, "key");
    t.title = JsonRead::string(o, "title");
    t.desc = JsonRead::string(o, "desc");
    t.type = JsonRead::string(o, "type");
    t.group = readGroup(JsonRead::string(o, "group"));
    t.priority = readPriority(JsonRead::string(o, "priority"));
    t.level = JsonRead::string(o, "level");
    t.backlog = JsonRead::string(o, "status") == QLatin1String("backlog");
    t.order = JsonRead::integer(o, "order");
    for (const Json *p : JsonRead::objects(o, "assignees"))
        t.assignees.push_back(readPerson(*p));
    for (const Json *image : JsonRead::objects(o, "images"))
        t.images.emplace_back(JsonRead::integer(*image, "id"), JsonRead::string(*image, "url"));
    t.spent = JsonRead::integer(o, "time_spent");
    t.timerStartedAt = JsonRead::date(o, "timer_started_at");
    t.updatedAt = JsonRead::date(o, "updated_at");
    return t;
}

// A page of 1,000 tasks as the service sends it: varied texts, people, images and dates.
std::string pageOfTasks()
{
    const std::vector<Json> people = {
        {{"id", 1}, {"username", "dilnoza"}, {"full_name", "Dilnoza Karimova"}, {"photo", "/media/avatars/1.jpg"}},
        {{"id", 2}, {"username", "tmercer"}, {"full_name", "Tom Mercer"}, {"photo", nullptr}},
        {{"id", 3}, {"username", "aiko.s"}, {"full_name", "佐藤 愛子"}, {"photo", "/media/avatars/3.jpg"}},
        {{"id", 4}, {"username", "lena_w"}, {"full_name", "Lena Weber"}, {"photo", nullptr}},
        {{"id", 5}, {"username", "omar"}, {"full_name", "عمر حداد"}, {"photo", nullptr}},
    };
    const char *titles[] = {"Berth map loads slowly on 3G", "Apple Pay checkout", "Offline banner copy",
                            "Booking history screen", "Crash when rotating on the receipt screen",
                            "Retry partner feed downloads", "Schema drift alert", "Null currency codes in the EU feed"};
    const char *descs[] = {"", "Tiles are fetched one by one; batch them and cache the last region.",
                           "Add Apple Pay as a payment method on the booking summary, behind the payments flag.",
                           "VoiceOver reads the date fields as \"button\"; label them and group the range."};
    const char *groups[] = {"todo", "progress", "review", "done"};
    const char *priorities[] = {"high", "medium", "low"};
    const char *levels[] = {"easy", "normal", "hard"};
    const char *types[] = {"story", "task", "bug"};

    Json results = Json::array();
    for (int i = 0; i < 1000; ++i) {
        Json assignees = Json::array();
        for (int a = 0; a < i % 3; ++a)
            assignees.push_back(people[size_t((i + a) % people.size())]);
        Json images = Json::array();
        if (i % 7 == 0)
            images.push_back({{"id", 9000 + i}, {"url", "/media/tasks/" + std::to_string(i) + "/screen.png"}});
        char updated[32];
        std::snprintf(updated, sizeof updated, "2025-03-%02dT%02d:%02d:%02dZ", 1 + i % 28, i % 24, i % 60, (i * 7) % 60);
        std::string key(3, 'A');
        key[0] = char('A' + i % 26), key[1] = char('A' + (i / 26) % 26), key[2] = char('A' + (i / 676) % 26);
        results.push_back({{"id", 200 + i},
                           {"port", 101 + i % 3},
                           {"port_uid", i % 3 == 0 ? "NQ4TZP" : i % 3 == 1 ? "B7KW2R" : "H3MV9C"},
                           {"key", key},
                           {"title", std::string(titles[i % 8]) + " (" + std::to_string(i) + ")"},
                           {"desc", descs[i % 4]},
                           {"type", types[i % 3]},
                           {"group", groups[i % 4]},
                           {"priority", priorities[i % 3]},
                           {"level", levels[(i / 3) % 3]},
                           {"status", i % 9 == 0 ? "backlog" : "task"},
                           {"order", 1000 * (i + 1)},
                           {"assignees", assignees},
                           {"images", images},
                           {"time_spent", (i * 137) % 36000},
                           {"timer_started_at", i % 50 == 0 ? Json("2025-03-04T08:30:00.123Z") : Json()},
                           {"created_at", "2025-02-20T10:00:00Z"},
                           {"updated_at", updated}});
    }
    return Json{{"count", 1000}, {"next", nullptr}, {"previous", nullptr}, {"results", results}}.dump();
}

const std::string &bytes()
{
    static const std::string page = pageOfTasks();
    return page;
}

void parseOnly(benchmark::State &state)
{
    for (auto _ : state) {
        Json answer = Json::parse(bytes());
        benchmark::DoNotOptimize(answer);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes().size()));
}
BENCHMARK(parseOnly)->Name("parse")->Unit(benchmark::kMillisecond);

void parseAndRead(benchmark::State &state)
{
    for (auto _ : state) {
        const Json answer = Json::parse(bytes());
        auto page = Page<Task>::fromJson(answer, readTask);
        benchmark::DoNotOptimize(page);
        if (page.items.size() != 1000)
            state.SkipWithError("the page did not read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes().size()));
}
BENCHMARK(parseAndRead)->Name("parse+read")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return velmora::bench::runWithRatio(
        argc, argv, [] { return std::string("1,000 tasks, " + std::to_string(bytes().size()) + " bytes"); }, "parse", "parse+read", 2.0);
}
