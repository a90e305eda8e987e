// What reading the ports list into records costs next to parsing its bytes:
// 1,000 ports in 50 pages of 20, each read with the getters a list row uses.
// Target: parsing and reading together at most twice the parse alone.
#include "features/ports/data/money_text.h"
#include "features/ports/data/port_models.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace velmora;

namespace {

// Fifty pages of twenty give ids 1 to 1,000, and parseAndRead checks its count against this
// product. The title in main spells the same numbers out as text, so change them together.
constexpr int pages = 50;
constexpr int perPage = 20;

// Remainders of the id vary the record, so readers meet both filled and missing fields: every
// fourth person has an empty full_name, every third a null photo, every fifth a badge. Person 12
// has neither full name nor photo, and an empty badges array.
Json person(int id)
{
    return {{"id", id},
            {"username", "user" + std::to_string(id)},
            {"full_name", id % 4 ? "Person Number " + std::to_string(id) : ""},
            {"photo", id % 3 ? Json("/media/avatars/" + std::to_string(id) + ".jpg") : Json()},
            {"badges", id % 5 ? Json::array() : Json::array({"verified"})}};
}

std::string pageOfPorts(int page)
{
    static const char *const statuses[] = {"track", "risk", "review", "done"};
    static const char *const roles[] = {"owner", "accepted", "accepted", "request"};
    Json results = Json::array();
    for (int i = 0; i < perPage; ++i) {
        // Ids run on across pages: page 0 holds 1 to 20, page 49 holds 981 to 1,000.
        const int id = page * perPage + i + 1;
        Json team = Json::array();
        // Two to six members, the first one the owner. User ids start at id * 7 and m stays below
        // 6, so no two ports share a user: port 7 gets users 49 to 52.
        for (int m = 0; m < 2 + id % 5; ++m)
            team.push_back({{"user", person(id * 7 + m)}, {"role", m == 0 ? "owner" : "member"}, {"title", "Engineer"}});
        // Port 7 comes out as done, with role request, budget "1050.50" as a string, paid_amount
        // 700 as a number and a deadline on day 17; port 6 has null for the last three. Days stay
        // within 10 to 27, so they need no padding.
        results.push_back({{"id", id},
                           {"uid", "P" + std::to_string(100000 + id)},
                           {"name", "Port number " + std::to_string(id)},
                           {"desc", "A port of the benchmark with a description of some length, as people write them."},
                           {"status", statuses[id % 4]},
                           {"visibility", "private"},
                           {"role", roles[id % 4]},
                           {"is_admin", id % 7 == 0},
                           {"is_hiring", id % 2 == 0},
                           {"budget", id % 3 ? Json(std::to_string(id * 150) + ".50") : Json()},
                           {"currency", "USD"},
                           {"paid_amount", id % 3 ? Json(id * 100) : Json()},
                           {"payment_verified", id % 3 == 1},
                           {"deadline", id % 2 ? Json("2025-06-" + std::to_string(10 + id % 18)) : Json()},
                           {"updated_at", "2025-03-04T09:15:00Z"},
                           {"roles", {"iOS developer", "Designer"}},
                           {"team", team},
                           {"task_stats",
                            {{"backlog", id % 4}, {"todo", id % 6}, {"progress", id % 3}, {"review", id % 2},
                             {"done", id % 9}, {"effort_total", 40}, {"effort_done", id % 40}}},
                           {"membership", nullptr},
                           {"owner", person(id * 7)}});
    }
    // The link counts pages from 1 while page counts from 0, so page 0 points to page 2; page 49
    // is the last and gets null.
    const bool more = page + 1 < pages;
    return Json{{"count", pages * perPage}, {"next", more ? Json("http://x/ports/?page=" + std::to_string(page + 2)) : Json()},
                {"previous", nullptr}, {"results", results}}
        .dump();
}

const std::vector<std::string> &bytes()
{
    // Built on the first call and kept, so both benchmarks work on identical text.
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out;
        for (int p = 0; p < pages; ++p)
            out.push_back(pageOfPorts(p));
        return out;
    }();
    return all;
}

size_t totalBytes()
{
    size_t n = 0;
    for (const auto &page : bytes())
        n += page.size();
    return n;
}

// What one row of the list shows.
size_t readRow(const Port &port)
{
    // The sum means nothing in itself: it uses every getter's result, so the optimizer cannot drop
    // the reads.
    size_t seen = port.uid().size() + port.name().size() + port.status().size();
    seen += port.isOwner() + port.canManage() + port.isClosed();
    for (const PortTeamEntry &entry : port.team()) {
        const PortUser user = entry.user();
        seen += user.name().size() + user.photo().value_or(QString()).size() + user.id();
    }
    const TaskStats stats = port.stats();
    seen += size_t(stats.percent() + stats.open());
    if (port.isPaid())
        seen += moneyText(port.budget(), port.currency()).size();
    seen += port.deadlineDate().has_value();
    return seen;
}

void parseOnly(benchmark::State &state)
{
    for (auto _ : state) {
        for (const auto &page : bytes()) {
            // The tree is also freed within the iteration, so its destruction counts in the time,
            // as it does in parseAndRead.
            Json answer = Json::parse(page);
            benchmark::DoNotOptimize(answer);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(totalBytes()));
}
// RatioReporter files times under this name; main must pass the same one, or no ratio is printed.
BENCHMARK(parseOnly)->Name("parse")->Unit(benchmark::kMillisecond);

void parseAndRead(benchmark::State &state)
{
    for (auto _ : state) {
        size_t ports = 0, seen = 0;
        for (const auto &page : bytes()) {
            // Each Port is built from the shared tree together with its item. Declared before
            // read, this pointer is released after the ports are destroyed.
            const auto answer = std::make_shared<const Json>(Json::parse(page));
            const auto read = Page<Port>::fromJson(*answer, [&](const Json &item) { return Port(answer, item); });
            for (const Port &port : read.items)
                seen += readRow(port);
            ports += read.items.size();
        }
        benchmark::DoNotOptimize(seen);
        // Records lost in reading would make it look cheaper than it is, so a count other than
        // 1,000 marks the run as failed.
        if (ports != size_t(pages * perPage))
            state.SkipWithError("the pages did not read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(totalBytes()));
}
BENCHMARK(parseAndRead)->Name("parse+read")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The title is a function because runWithRatio calls it only after the benchmarks have run.
    // With parse at 10 ms and parse+read at 18 ms the ratio is 1.80 and the target met; a miss is
    // printed but leaves the exit code at 0.
    return velmora::bench::runWithRatio(
        argc, argv, [] { return std::string("1,000 ports in 50 pages, " + std::to_string(totalBytes()) + " bytes"); }, "parse", "parse+read", 2.0);
}
