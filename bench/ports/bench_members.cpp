// What the members tab costs for a large team: loading 500 accepted memberships (5 pages of 100) and
// building the tab's rows, beside a team of 50, under the program's own root view against the
// stand-in. Target: linear, the 500 at most 12 times the 50.
#include "features/ports/presentation/tabs/members_tab.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "support/app_fixture.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace velmora;

namespace {

// Taken from the client, so the prepared pages are cut to the size it works with.
constexpr int pageSize = PortsApi::pageSize;

// Points to the program that main owns, because a benchmark function receives only its State.
// Valid from main's assignment until hosted is reset.
test::HostedApp *app = nullptr;

// Varies what a row has to show: every fourth id has no full name and every fifth a badge, so 1020
// has both.
Json person(int id)
{
    return {{"id", id},
            {"username", "user" + std::to_string(id)},
            {"full_name", id % 4 ? "Person Number " + std::to_string(id) : ""},
            {"photo", nullptr},
            {"badges", id % 5 ? Json::array() : Json::array({"verified"})}};
}

// A port of `size` people (the owner first) as a member sees it.
Port teamOf(int size)
{
    Json team = Json::array();
    for (int i = 0; i < size; ++i)
        team.push_back({{"user", person(1000 + i)}, {"role", i == 0 ? "owner" : i % 9 ? "member" : "admin"},
                        {"title", i % 3 ? "Engineer" : ""}});
    return Port(Json{{"id", 101}, {"uid", "NQ4TZP"}, {"name", "Harbor mobile app"}, {"status", "track"},
                     {"role", "accepted"}, {"paid_amount", "6000.00"}, {"currency", "USD"}, {"team", team}});
}

// The accepted memberships of that team, one page of the service's answer after the other.
std::vector<std::string> pagesOf(int size)
{
    std::vector<std::string> pages;
    // Starts at 1 because the owner has no membership entry. For 500 people the pages start at 1,
    // 101, 201, 301 and 401, the last with 99 entries; for 50 there is one page of 49.
    for (int from = 1; from < size; from += pageSize) {
        Json results = Json::array();
        for (int i = from; i < std::min(size, from + pageSize); ++i)
            results.push_back({{"id", 5000 + i}, {"status", "accepted"}, {"user", person(1000 + i)}, {"title", "Engineer"},
                               {"amount", i % 2 ? Json("1200.00") : Json()}, {"currency", "USD"}});
        const bool more = from + pageSize < size;
        pages.push_back(Json{{"count", size - 1}, {"next", more ? Json("http://x/ports/members/?page=2") : Json()},
                             {"previous", nullptr}, {"results", results}}
                            .dump());
    }
    return pages;
}

// The team and its pages are made once per size; each iteration then queues the answers untimed,
// and times one load and build.
void loadAndBuild(benchmark::State &state)
{
    const int size = int(state.range(0));
    const Port port = teamOf(size);
    const std::vector<std::string> pages = pagesOf(size);
    PortsApi api(app->services->api());
    for (auto _ : state) {
        state.PauseTiming();
        // Drops answers left from an earlier iteration, which would otherwise mix with the new
        // ones. The pages share one method and path, so only the order they are added in tells
        // them apart.
        app->server->clearFaults();
        for (const std::string &body : pages) {
            standin::Fault page;
            page.method = "GET";
            page.path = "/ports/members/";
            page.status = 200;
            page.body = body;
            app->server->addFault(page);
        }
        state.ResumeTiming();
        auto *tab = app->place(new MembersTab(port, api, {}), 1);
        // SkipWithError() marks the run as failed but does not leave the loop body, so the tab is
        // still deleted below.
        if (!QTest::qWaitFor([tab] { return !tab->isLoading(); }, 30000))
            state.SkipWithError("the team did not load in time");
        QApplication::processEvents();
        // The owner explains the difference: 499 memberships but 500 rows for the large team.
        if (tab->accepted().size() != size - 1 || tab->teamRows().size() != size)
            state.SkipWithError("the team did not load");
        // Deleting the tab is kept out of the time, and timing resumes before the iteration ends,
        // as the benchmark loop expects.
        state.PauseTiming();
        delete tab;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
// Name, argument and minimum time together form the key that main looks up, "team of
// 50/50/min_time:1.000"; changing one here means changing it there.
BENCHMARK(loadAndBuild)->Name("team of 50")->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(false);
BENCHMARK(loadAndBuild)->Name("team of 500")->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(false);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    auto hosted = std::make_unique<test::HostedApp>(1100, 800);
    app = hosted.get();
    app->signIn();
    app->show();
    // Ten times the people would take ten times as long if growth is linear; the limit of 12
    // leaves room for noise. With 20 ms for 50 people, 500 may take up to 240 ms.
    const int rc = velmora::bench::runWithRatio(
        argc, argv, [] { return std::string("members tab: load and build, 500 people beside 50"); }, "team of 50/50/min_time:1.000",
        "team of 500/500/min_time:1.000", 12.0);
    // Ends the hosted program while the QApplication still exists; app must not be used after
    // this.
    hosted.reset();
    return rc;
}
