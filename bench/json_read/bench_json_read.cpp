// What reading a page of tasks costs: the bytes parsed and read into TaskItem
// records (with their people, images and ports) through the client's own
// readers, beside simdjson's parse alone and beside Node's JSON.parse of the
// same bytes. Bound: parse and read together at most Node's parse alone.
// Also: 10,000 small live events framed and read, per event.
#include "core/network/json_read.h"
#include "core/network/live_client.h"
#include "features/tasks/data/port_ref.h"
#include "features/tasks/data/task_item.h"
#include "standin/standin_state.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using velmora::Json;
using velmora::JsonValue;
using velmora::Page;
using velmora::PortRef;
using velmora::TaskItem;
namespace JsonRead = velmora::JsonRead;

namespace {

// A page of 1,000 tasks as the service sends it, made of the stand-in's demo tasks.
std::string pageOfTasks()
{
    velmora::standin::State state;
    state.loadDemo();
    Json results = Json::array();
    for (int i = 0; i < 1000; ++i) {
        Json task = state.tasks[size_t(i) % state.tasks.size()];
        task["id"] = 5000 + i;
        task["title"] = task["title"].get<std::string>() + " (" + std::to_string(i) + ")";
        task["time_spent"] = (i * 137) % 36000;
        task["timer_started_at"] = i % 50 == 0 ? Json("2025-03-04T08:30:00.123Z") : Json();
        results.push_back(std::move(task));
    }
    return Json{{"count", 1000}, {"next", nullptr}, {"previous", nullptr}, {"results", results}}.dump();
}

const std::string &bytes()
{
    static const std::string page = pageOfTasks();
    return page;
}

// The ports the board reads beside the tasks, from the same demo.
const std::string &portBytes()
{
    static const std::string ports = [] {
        velmora::standin::State state;
        state.loadDemo();
        return Json{{"count", state.ports.size()}, {"next", nullptr}, {"results", state.ports}}.dump();
    }();
    return ports;
}

const QDateTime &now()
{
    static const QDateTime at = QDateTime::currentDateTime();
    return at;
}

// `Decoded` is what the client's readers walk: JsonValue (in place) or Json (built values).
template <typename Decoded> size_t readPage(const std::string &text)
{
    std::optional<Decoded> answer;
    if constexpr (std::is_same_v<Decoded, JsonValue>)
        answer = JsonValue::parse(text);
    else
        answer = JsonRead::parse(text);
    if (!answer)
        return 0;
    const auto page = Page<TaskItem>::fromJson(JsonRead::asObject(*answer),
                                               [](const Decoded &item) { return TaskItem::fromJson(item, now()); });
    return page.items.size();
}

void simdjsonParse(benchmark::State &state)
{
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(bytes());
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root))
            state.SkipWithError("simdjson refused the page");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes().size()));
}
// Best of several runs: the machine is shared, and the quietest run is the one that compares.
constexpr int runs = 12;
BENCHMARK(simdjsonParse)->Name("simdjson parse")->Unit(benchmark::kMillisecond)->Repetitions(runs);

// Our document and its checks (depth, keys given twice), without reading it.
void parseInPlace(benchmark::State &state)
{
    for (auto _ : state) {
        const std::optional<JsonValue> answer = JsonValue::parse(bytes());
        benchmark::DoNotOptimize(answer);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes().size()));
}
BENCHMARK(parseInPlace)->Name("parse")->Unit(benchmark::kMillisecond)->Repetitions(runs);

template <typename Decoded> void parseAndRead(benchmark::State &state)
{
    for (auto _ : state) {
        const size_t read = readPage<Decoded>(bytes());
        benchmark::DoNotOptimize(read);
        if (read != 1000)
            state.SkipWithError("the page did not read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes().size()));
}
BENCHMARK(parseAndRead<JsonValue>)->Name("parse+read")->Unit(benchmark::kMillisecond)->Repetitions(runs);
// The readers that still take Json: the values built from simdjson's document, then read.
BENCHMARK(parseAndRead<Json>)->Name("Json values parse+read")->Unit(benchmark::kMillisecond)->Repetitions(runs);

// The parser the fast one replaced, reading the same records.
void referenceParseAndRead(benchmark::State &state)
{
    for (auto _ : state) {
        const std::optional<Json> answer = JsonRead::parseSlowly(bytes());
        const auto page = Page<TaskItem>::fromJson(JsonRead::asObject(*answer),
                                                   [](const Json &item) { return TaskItem::fromJson(item, now()); });
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes().size()));
}
BENCHMARK(referenceParseAndRead)->Name("nlohmann parse+read")->Unit(benchmark::kMillisecond)->Repetitions(runs);

void portsParseAndRead(benchmark::State &state)
{
    for (auto _ : state) {
        const std::optional<JsonValue> answer = JsonValue::parse(portBytes());
        const auto page = Page<PortRef>::fromJson(JsonRead::asObject(*answer),
                                                  [](const JsonValue &item) { return PortRef::fromJson(item); });
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(portBytes().size()));
}
BENCHMARK(portsParseAndRead)->Name("ports parse+read")->Unit(benchmark::kMicrosecond)->Repetitions(runs);

// 10,000 small events as the stream carries them, read 4 KB at a time.
const std::string &eventBytes()
{
    static const std::string stream = [] {
        std::string out;
        const char *types[] = {"port", "message", "notification", "read", "timer"};
        for (int i = 0; i < 10000; ++i)
            out += "data: {\"type\":\"" + std::string(types[i % 5]) + "\",\"id\":" + std::to_string(70000 + i)
                + ",\"port\":" + std::to_string(101 + i % 3) + ",\"action\":\"created\"}\n\n";
        return out;
    }();
    return stream;
}

void liveEvents(benchmark::State &state)
{
    for (auto _ : state) {
        size_t events = 0;
        velmora::SseParser parser([&events](const QByteArray &block) {
            const auto value = JsonValue::parse(std::string_view(block.constData(), size_t(block.size())));
            if (value && value->isObject()) {
                const auto event = velmora::LiveEvent::fromJson(*value);
                benchmark::DoNotOptimize(event);
                ++events;
            }
        });
        const std::string &wire = eventBytes();
        for (size_t at = 0; at < wire.size(); at += 4096)
            parser.feed(QByteArrayView(wire.data() + at, qsizetype(std::min<size_t>(4096, wire.size() - at))));
        if (events != 10000)
            state.SkipWithError("not every event was read");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(liveEvents)->Name("10,000 live events")->Unit(benchmark::kMillisecond)->Repetitions(runs);

// Node's JSON.parse of the same bytes after warming up: the best of several batches'
// means, as the runs above; none without Node.
std::optional<double> nodeSeconds()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("page.json").toStdString();
    if (FILE *file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes().data(), 1, bytes().size(), file);
        std::fclose(file);
    }
    const std::string script =
        "const b=require('fs').readFileSync(process.argv[1],'utf8');for(let i=0;i<50;i++)JSON.parse(b);"
        "let best=Infinity;for(let r=0;r<" + std::to_string(runs) + ";r++){const n=50,t=process.hrtime.bigint();"
        "for(let i=0;i<n;i++)JSON.parse(b);best=Math.min(best,Number(process.hrtime.bigint()-t)/n/1e9)}"
        "console.log(best)";
    const std::string command = "node -e \"" + script + "\" '" + path + "' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    double seconds = 0;
    const bool read = std::fscanf(pipe, "%lf", &seconds) == 1;
    const int status = pclose(pipe);
    if (!read || status != 0 || seconds <= 0)
        return std::nullopt;
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    velmora::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto time = [&reporter](const char *name) -> std::optional<double> {
        const auto it = reporter.seconds.find(name);
        return it == reporter.seconds.end() ? std::nullopt : std::optional(it->second);
    };
    const double megabytes = double(bytes().size()) / 1e6;
    const auto line = [megabytes](const char *label, std::optional<double> seconds) {
        if (seconds)
            std::printf("%-28s %8.3f ms  %8.0f MB/s\n", label, *seconds * 1e3, megabytes / *seconds);
    };
    std::printf("\n1,000 tasks from the demo data, %zu bytes\n", bytes().size());
    std::printf("best of %d runs each\n", runs);
    line("simdjson parse alone:", time("simdjson parse"));
    line("parse (ours, in place):", time("parse"));
    line("parse and read (ours):", time("parse+read"));
    line("Json values parse and read:", time("Json values parse+read"));
    line("nlohmann parse and read:", time("nlohmann parse+read"));
    const auto node = nodeSeconds();
    if (node)
        line("Node JSON.parse alone:", node);
    else
        std::printf("%-28s skipped: node is not on this machine\n", "Node JSON.parse alone:");
    if (const auto events = time("10,000 live events"))
        std::printf("%-28s %8.2f us per event\n", "live event framed and read:", *events / 10000 * 1e6);
    if (const auto ours = time("parse+read"); ours && node)
        std::printf("bound (parse and read at most Node's parse): %s, %.2fx Node's time\n",
                    *ours <= *node ? "met" : "MISSED", *ours / *node);
    return 0;
}
