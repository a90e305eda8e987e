// The documents tab with 1,200 documents next to 120: loading them (12 pages of 100 from the
// stand-in), then filtering and laying the list out again for one keystroke. Target: at most
// 16 ms a keystroke at 1,200. And the analytics counts over 5,000 tasks and a team of 100 next to
// 500 tasks and a team of 10: they grow linearly (the ratio of the two stays near 10).
#include "features/ports/presentation/tabs/analytics_tab.h"
#include "features/ports/presentation/tabs/documents_tab.h"
#include "core/widgets/controls/app_text_field.h"
#include "support/app_fixture.h"
#include "support/ratio_reporter.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace velmora;

namespace {

// One hosted program per document count, with the documents in the kiosk port.
struct DocumentsPage {
    explicit DocumentsPage(int count) : app(1280, 900)
    {
        app.signIn();
        app.server->withState([count](standin::State &s) {
            std::erase_if(s.documents, [](const auto &d) { return d["port"] == 130; });
            static const char *const kinds[] = {"pdf", "sheet", "image", "other"};
            for (int i = 0; i < count; ++i) {
                const long long id = 20000 + i;
                s.documents.push_back({{"id", id}, {"port", 130}, {"name", "Kiosk document " + std::to_string(i) + ".pdf"},
                                       {"key", "B" + std::to_string(i)}, {"kind", kinds[i % 4]},
                                       {"url", "/ports/documents/" + std::to_string(id) + "/download/"},
                                       {"size", 1000 + i * 37}, {"created_at", standin::isoTime(i * 600)},
                                       {"user", s.person(1 + i % 3)}});
            }
        });
        port = test::await(PortsApi(app.services->api()).get("W4PT7N"));
    }
    DocumentsTab *open()
    {
        delete tab;
        tab = app.place(new DocumentsTab(port, PortsApi(app.services->api())), 1);
        QTest::qWaitFor([this] { return !tab->isLoading(); }, 60000);
        return tab;
    }
    test::HostedApp app;
    Port port;
    DocumentsTab *tab = nullptr;
};

// Kept until the application ends.
std::map<int, std::unique_ptr<DocumentsPage>> &pages()
{
    static std::map<int, std::unique_ptr<DocumentsPage>> all;
    return all;
}

DocumentsPage &page(int count)
{
    auto &slot = pages()[count];
    if (!slot)
        slot = std::make_unique<DocumentsPage>(count);
    return *slot;
}

void documentsLoad(benchmark::State &state)
{
    DocumentsPage &p = page(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.open());
}

// One keystroke: the query changes, the rows are filtered and the page lays itself out again.
void documentsKeystroke(benchmark::State &state)
{
    DocumentsPage &p = page(int(state.range(0)));
    DocumentsTab *tab = p.open();
    QLineEdit *edit = tab->searchField()->lineEdit();
    static const QStringList queries = {"k", "ki", "kio", "kiosk 1", "kiosk 12", "kiosk 1", "#b7", "", "document 3", ""};
    int at = 0;
    for (auto _ : state) {
        edit->setText(queries[at++ % queries.size()]);
        emit tab->searchField()->changed(edit->text()); // as a typed key reports itself
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        tab->window()->layout()->activate();
        benchmark::DoNotOptimize(tab->rows().size());
    }
}

// A port with a team of `team` and `team` × 50 tasks, with assignees and memberships in every status.
struct Counted {
    explicit Counted(int team)
    {
        Json entries = Json::array();
        for (int i = 1; i <= team; ++i)
            entries.push_back({{"user", {{"id", i}, {"full_name", "Member " + std::to_string(i)}}}, {"role", "member"}});
        port = Port(Json{{"team", entries}});
        static const char *const types[] = {"story", "task", "bug"};
        static const char *const levels[] = {"easy", "normal", "hard"};
        static const char *const groups[] = {"todo", "progress", "review", "done"};
        for (int i = 0; i < team * 50; ++i)
            tasks << PortTaskBrief(Json{{"type", types[i % 3]}, {"level", levels[i % 3]}, {"group", groups[i % 4]},
                                        {"assignees", {{{"id", 1 + i % team}}, {{"id", 1 + (i * 7) % team}}}}});
        static const char *const statuses[] = {"invited", "request", "candidate", "accepted", "rejected"};
        for (int i = 0; i < team * 2; ++i)
            members << PortMember(Json{{"status", statuses[i % 5]}});
    }
    Port port;
    QList<PortTaskBrief> tasks;
    QList<PortMember> members;
};

void analyticsFigures(benchmark::State &state)
{
    const Counted counted(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PortFigures::of(counted.port, counted.tasks, counted.members));
}

} // namespace

BENCHMARK(documentsLoad)->Arg(120)->Arg(1200)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(documentsKeystroke)->Arg(120)->Arg(1200)->Unit(benchmark::kMillisecond);
BENCHMARK(analyticsFigures)->Arg(10)->Arg(100)->Repetitions(7)->Unit(benchmark::kMicrosecond);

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
    pages().clear();
    const auto keystroke = reporter.seconds.find("documentsKeystroke/1200");
    if (keystroke != reporter.seconds.end())
        std::printf("\none keystroke over 1,200 documents: %.2f ms (target at most 16 ms: %s)\n", keystroke->second * 1e3,
                    keystroke->second <= 0.016 ? "met" : "MISSED");
    reporter.printRatio("analytics over 5,000 tasks and a team of 100 against 500 tasks and a team of 10",
                        "analyticsFigures/10", "analyticsFigures/100", 12);
    return 0;
}
