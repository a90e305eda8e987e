// What the ports list costs with 1,000 loaded ports next to 100: grouping them, building their
// rows, and one frame of the list scrolled to its middle, under the program's own root view.
// Targets: building grows linearly (1,000 at most 12 times 100), a scrolled frame at most 16 ms.
#include "core/widgets/board/board_row.h"
#include "features/ports/presentation/ports_screen.h"
#include "support/app_fixture.h"
#include "support/ratio_reporter.h"

#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace velmora;

namespace {

Json port(int id)
{
    static const char *const statuses[] = {"track", "risk", "review", "done"};
    Json team = Json::array();
    for (int m = 0; m < 1 + id % 6; ++m)
        team.push_back({{"user", {{"id", 1 + (id + m) % 7}, {"username", "user" + std::to_string(m)},
                                  {"full_name", "Person " + std::to_string(m)}}},
                        {"role", m == 0 ? "owner" : "member"}});
    return {{"id", id},
            {"uid", "B" + std::to_string(100000 + id)},
            {"name", "Port number " + std::to_string(id)},
            {"status", statuses[id % 4]},
            {"role", id % 3 ? "owner" : "accepted"},
            {"budget", id % 3 ? Json(std::to_string(id * 150)) : Json()},
            {"currency", "USD"},
            {"deadline", id % 2 ? Json("2025-06-" + std::to_string(10 + id % 18)) : Json()},
            {"team", team},
            {"task_stats", {{"todo", id % 6}, {"progress", id % 3}, {"review", id % 2}, {"done", id % 9},
                            {"effort_total", 40}, {"effort_done", id % 40}}}};
}

// The signed-in list with `count` ports, all of them in its first page.
struct Loaded {
    std::unique_ptr<test::HostedApp> app;
    PortsScreen *screen = nullptr;
};

// Kept across benchmarks; emptied before the application goes.
std::map<int, Loaded> &all()
{
    static std::map<int, Loaded> kept;
    return kept;
}

Loaded &loaded(int count)
{
    Loaded &l = all()[count];
    if (l.app)
        return l;
    l.app = std::make_unique<test::HostedApp>(1440, 900);
    Json results = Json::array();
    for (int i = 0; i < count; ++i)
        results.push_back(port(i + 1));
    standin::Fault page;
    page.method = "GET";
    page.path = "/ports/";
    page.status = 200;
    page.body = Json{{"count", count}, {"next", nullptr}, {"results", results}}.dump();
    page.times = 0;
    l.app->server->addFault(page);
    l.app->signIn();
    l.app->show();
    l.app->router().go(QStringLiteral("/ports"));
    QApplication::processEvents();
    l.screen = l.app->root->findChild<PortsScreen *>();
    QTest::qWaitFor([&l, count] { return l.screen && int(l.screen->ports().size()) == count && !l.screen->isLoading(); },
                    60000);
    // Every group open, so every row is laid out.
    if (l.screen->collapsed().contains(QStringLiteral("done")))
        l.screen->_toggle(QStringLiteral("done"));
    return l;
}

void build(benchmark::State &state)
{
    Loaded &l = loaded(int(state.range(0)));
    for (auto _ : state) {
        l.screen->_rebuild();
        QApplication::processEvents(); // the layout of the new rows
        benchmark::DoNotOptimize(l.screen->rows().size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(build)->Name("build")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void scrolledFrame(benchmark::State &state)
{
    Loaded &l = loaded(int(state.range(0)));
    QScrollArea *scroll = l.screen->scrollArea();
    QScrollBar *bar = scroll->verticalScrollBar();
    const int middle = bar->maximum() / 2;
    bar->setValue(middle);
    QApplication::processEvents(); // pending layouts are not the frame's
    int step = 0;
    for (auto _ : state) {
        bar->setValue(middle + (step++ % 2 ? 120 : 0));
        // One frame as the window draws it: the whole visible list painted through the backing store.
        scroll->viewport()->repaint();
    }
}
BENCHMARK(scrolledFrame)->Name("frame")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    all().clear();
    reporter.printRatio("Building the list, 1,000 ports next to 100 (linear: about 10)", "build/100", "build/1000", 12);
    const auto frame = reporter.seconds.find("frame/1000");
    if (frame != reporter.seconds.end())
        std::printf("\nA scrolled frame of 1,000 ports: %.3f ms (target at most 16 ms: %s)\n", frame->second * 1e3,
                    frame->second <= 0.016 ? "met" : "MISSED");
    return 0;
}
