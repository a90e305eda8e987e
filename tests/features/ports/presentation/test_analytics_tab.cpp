// The analytics tab: its counts as a table, and the page under the program's root view against
// the stand-in.
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/error_state.h"
#include "features/ports/data/ports_api.h"
#include "features/ports/presentation/tabs/analytics_tab.h"
#include "features/ports/presentation/widgets/port_blocks.h"
#include "port_tab_support.h"

#include <QTest>

using namespace velmora;
using test::HostedApp;
using test::await;
using test::portAs;
using test::portOf;
using test::readable;

namespace {

// Collects the text of the DisplayText descendants at every depth, in child order. The helpers
// below read texts by position, so a widget that gains or reorders a text changes the expected
// strings. Each text goes through readable, which lets expectations use plain spaces, as in "4 000
// USD".
QStringList textsOf(const QWidget *w)
{
    QStringList out;
    for (const DisplayText *t : w->findChildren<DisplayText *>())
        out << readable(t->text());
    return out;
}

// "label|value|hint" of each tile.
QStringList tilesOf(const AnalyticsTab *tab)
{
    // Reads tab->content() without a null check, so call it only once the tab has loaded
    // successfully; after a failed load content() is null and errorState() is set instead.
    QStringList out;
    for (const StatTile *tile : tab->content()->findChildren<StatTile *>())
        out << textsOf(tile).join(u'|');
    return out;
}

// The bars of the card with the title: "label|value|percent", with "!" after a bar in the danger colour.
QStringList barsOf(const AnalyticsTab *tab, const QString &title)
{
    // The danger colour comes from the tab's own theme, so the comparison with a bar's fill holds
    // in light and dark alike.
    const QColor danger = AppThemeContext::colors(tab).danger;
    for (const PortCard *card : tab->content()->findChildren<PortCard *>()) {
        if (!card->title() || card->title()->text() != title)
            continue;
        QStringList out;
        for (const BarRow *row : card->findChildren<BarRow *>()) {
            const QStringList texts = textsOf(row);
            // value() yields an empty string when a row has fewer than two texts, so a changed row
            // shows up as a failed comparison and not as an out-of-range access.
            out << texts.value(0) + u'|' + texts.value(1) + u'|' + QString::number(row->bar()->percent())
                       + (row->bar()->fillColor() == danger ? QStringLiteral("!") : QString());
        }
        return out;
    }
    // A missing card gives a one-entry list naming its title, so QCOMPARE fails with a readable
    // reason and can't be confused with a card that has no bars.
    return {QStringLiteral("no card ") + title};
}

// Builds a task with assignees as bare {"id": n} objects. That is enough for the calculation in
// figures(); setTasks swaps them for full person records before the service hands them out.
Json task(const char *type, const char *level, const char *group, std::vector<int> assignees)
{
    Json people = Json::array();
    for (int id : assignees)
        people.push_back({{"id", id}});
    return {{"type", type}, {"level", level}, {"group", group}, {"assignees", people}};
}

// The kiosk port's tasks replaced by these.
void setTasks(HostedApp &app, const std::vector<Json> &tasks)
{
    // Call this before openTab: the tab fetches its tasks when it opens, so a later change to the
    // state would not reach the page.
    app.server->withState([&](standin::State &s) {
        std::erase_if(s.tasks, [](const Json &t) { return t["port"] == 130; });
        long long id = 9600;
        // Each task is taken by value because the input is const and the id, port, key and people
        // are filled in on the copy. Ids count up from 9601, giving keys "T9601", "T9602" and so
        // on.
        for (Json t : tasks) {
            Json assignees = Json::array();
            for (const auto &a : t["assignees"])
                assignees.push_back(s.person(a["id"].get<long long>()));
            t["assignees"] = assignees;
            t["id"] = ++id;
            t["port"] = 130;
            t["key"] = "T" + std::to_string(id);
            t["status"] = "task";
            s.tasks.push_back(t);
        }
    });
}

} // namespace

// Qt Test keeps column values in QVariant, so both types must be declared as metatypes, at global
// scope and ahead of the addColumn and QFETCH calls that use them.
Q_DECLARE_METATYPE(velmora::Json)
Q_DECLARE_METATYPE(std::vector<velmora::Json>)

class TestAnalyticsTab : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its _data slot by name and runs it once for each row, so the two
    // must be renamed together. The values of a row must follow the order and types of the
    // columns.
    void figures_data()
    {
        QTest::addColumn<std::vector<Json>>("tasks");
        QTest::addColumn<std::vector<Json>>("members");
        // open|total|bugs|story,task,bug|request,candidate,accepted,rejected of applicants|name:open/load...
        QTest::addColumn<QString>("figures");
        const std::vector<Json> none;
        QTest::newRow("no tasks") << none << none << "0|0|0|0,0,0|0,0,0,0 of 0|Ana:0/0 Ben:0/0";
        QTest::newRow("two hard and one easy open")
            << std::vector<Json>{task("task", "hard", "todo", {1}), task("story", "hard", "progress", {1}),
                                 task("task", "easy", "review", {1})}
            << none << "3|3|0|1,2,0|0,0,0,0 of 0|Ana:3/7 Ben:0/0";
        // The shared hard bug adds 3 to both people but counts once in the total. Ben reaches 7
        // because "normal" and the capitalised "Hard" add 4 between them. His heavier load puts
        // him ahead of Ana, though she comes first in the team.
        QTest::newRow("shared tasks count for each assignee, the heaviest first")
            << std::vector<Json>{task("bug", "hard", "todo", {1, 2}), task("bug", "normal", "todo", {2}),
                                 task("bug", "Hard", "todo", {2})}
            << none << "3|3|3|0,0,3|0,0,0,0 of 0|Ben:3/7 Ana:1/3";
        // The finished bug still counts in the total and by type, but not among open bugs or in
        // Ana's load. Only Ben's easy task is open, hence 1/1.
        QTest::newRow("done tasks only in the total and by type")
            << std::vector<Json>{task("bug", "hard", "done", {1}), task("story", "easy", "done", {2}),
                                 task("task", "easy", "todo", {2})}
            << none << "1|3|0|1,1,1|0,0,0,0 of 0|Ben:1/1 Ana:0/0";
        // Two of the six records are invited and drop out, which leaves 1 request, 1 accepted and
        // 2 rejected: 4 applicants.
        QTest::newRow("invitations are no applicants")
            << none
            << std::vector<Json>{{{"status", "invited"}}, {{"status", "invited"}}, {{"status", "request"}},
                                 {{"status", "accepted"}}, {{"status", "rejected"}}, {{"status", "rejected"}}}
            << "0|0|0|0,0,0|1,0,1,2 of 4|Ana:0/0 Ben:0/0";
        QTest::newRow("only invitations") << none << std::vector<Json>{{{"status", "invited"}}}
                                          << "0|0|0|0,0,0|0,0,0,0 of 0|Ana:0/0 Ben:0/0";
    }
    void figures()
    {
        QFETCH(std::vector<Json>, tasks);
        QFETCH(std::vector<Json>, members);
        QFETCH(QString, figures);
        // Ana has a full name and Ben only a username, so the expected "Ben" also covers the
        // fallback to the username.
        const Port port(Json{{"team", {{{"user", {{"id", 1}, {"full_name", "Ana"}}}, {"role", "owner"}},
                                       {{"user", {{"id", 2}, {"username", "Ben"}}}, {"role", "member"}}}}});
        QList<PortTaskBrief> briefs;
        for (const Json &t : tasks)
            briefs << PortTaskBrief(t);
        QList<PortMember> records;
        for (const Json &m : members)
            records << PortMember(m);
        const PortFigures f = PortFigures::of(port, briefs, records);
        QStringList loads;
        for (const WorkloadLine &line : f.workload)
            loads << QStringLiteral("%1:%2/%3").arg(line.name).arg(line.open).arg(line.load);
        // The workload is appended after the arg() chain, so a name containing a percent sign
        // can't be taken for a placeholder.
        const QString shown = QStringLiteral("%1|%2|%3|%4,%5,%6|%7,%8,%9,%10 of %11|")
                                  .arg(f.open).arg(f.total).arg(f.openBugs)
                                  .arg(f.byType[0]).arg(f.byType[1]).arg(f.byType[2])
                                  .arg(f.funnel[0]).arg(f.funnel[1]).arg(f.funnel[2]).arg(f.funnel[3]).arg(f.applicants)
            + loads.join(u' ');
        QCOMPARE(shown, figures);
    }

    void pageOfTheKioskPort()
    {
        HostedApp app;
        app.signIn();
        const Port port = portOf(app, "W4PT7N");
        AnalyticsTab *tab = test::openTab<AnalyticsTab>(app, port);
        QVERIFY(!tab->errorState());
        // Three of ten tasks are done, yet the tile says 21% and not 30%, because completion is
        // weighted by level. Paid is 4 000 / 12 000, rounded to 33%.
        QCOMPARE(tilesOf(tab), QStringList({"Completed|21%|Weighted by task level", "Open tasks|7|10 tasks in total",
                                            "Open bugs|2|Fix before the next release",
                                            "Paid|33%|4 000 USD of 12 000 USD"}));
        QCOMPARE(barsOf(tab, "Tasks by status"),
                 QStringList({"To do|4|40", "In progress|2|20", "Review|1|10", "Done|3|30"}));
        // A load of 8 is not above 8: the default colour.
        QCOMPARE(barsOf(tab, "Workload"), QStringList({"Omar Haddad|3 open|100", "Aiko Sato|3 open|75",
                                                       "Tom Mercer|2 open|50", "Dilnoza Karimova|0 open|0"}));
        QCOMPARE(barsOf(tab, "Tasks by type"), QStringList({"Stories|3|30", "Tasks|4|40", "Bugs|3|30"}));
        // Shares are taken of the six applicants: 1/6 rounds to 17 and 3/6 is 50.
        QCOMPARE(barsOf(tab, "Hiring funnel"),
                 QStringList({"Requested|1|17", "Candidates|1|17", "Accepted|3|50", "Rejected|1|17"}));
        QCOMPARE(test::portRequests(app, "GET", "/ports/tasks/", port.id()), size_t(1));
        QCOMPARE(test::portRequests(app, "GET", "/ports/members/", port.id()), size_t(1));
    }

    // The rows sit on both sides of the limit of 8, with loads of 7 and 9. Bar lengths are
    // relative to the heaviest load in the team, so the top person has 100 in either case and only
    // the colour tells them apart.
    void workloadAboveEightIsDanger_data()
    {
        QTest::addColumn<std::vector<Json>>("tasks");
        QTest::addColumn<QStringList>("bars");
        QTest::newRow("two hard and one easy: 7")
            << std::vector<Json>{task("task", "hard", "todo", {3}), task("bug", "hard", "progress", {3}),
                                 task("task", "easy", "review", {3})}
            << QStringList({"Aiko Sato|3 open|100", "Dilnoza Karimova|0 open|0", "Tom Mercer|0 open|0",
                            "Omar Haddad|0 open|0"});
        // Three hard tasks make 9, which turns the bar to the danger colour. The single easy task
        // is 1 of 9, or 11 percent, and keeps the default colour.
        QTest::newRow("three hard: 9")
            << std::vector<Json>{task("task", "hard", "todo", {3}), task("bug", "hard", "progress", {3}),
                                 task("story", "hard", "review", {3}), task("story", "easy", "todo", {5})}
            << QStringList({"Aiko Sato|3 open|100!", "Omar Haddad|1 open|11", "Dilnoza Karimova|0 open|0",
                            "Tom Mercer|0 open|0"});
        // With only finished work the heaviest load is 0, and the bars must come out as 0 with no
        // division by it. People with equal loads keep the same relative order as in the rows
        // above.
        QTest::newRow("nobody has open work: empty bars")
            << std::vector<Json>{task("task", "hard", "done", {3})}
            << QStringList({"Dilnoza Karimova|0 open|0", "Tom Mercer|0 open|0", "Aiko Sato|0 open|0",
                            "Omar Haddad|0 open|0"});
    }
    void workloadAboveEightIsDanger()
    {
        QFETCH(std::vector<Json>, tasks);
        QFETCH(QStringList, bars);
        HostedApp app;
        app.signIn();
        setTasks(app, tasks);
        AnalyticsTab *tab = test::openTab<AnalyticsTab>(app, portOf(app, "W4PT7N"));
        QCOMPARE(barsOf(tab, "Workload"), bars);
    }

    void noTasks()
    {
        HostedApp app;
        app.signIn();
        setTasks(app, {});
        AnalyticsTab *tab = test::openTab<AnalyticsTab>(app, portOf(app, "W4PT7N"));
        // Only the first three tiles are compared, since the fourth depends on the port's money
        // and not on its tasks. With a total of zero, each share must be 0.
        QCOMPARE(tilesOf(tab).mid(0, 3), QStringList({"Completed|0%|Weighted by task level", "Open tasks|0|0 tasks in total",
                                                      "Open bugs|0|No open bugs"}));
        QCOMPARE(barsOf(tab, "Tasks by type"), QStringList({"Stories|0|0", "Tasks|0|0", "Bugs|0|0"}));
        QCOMPARE(barsOf(tab, "Tasks by status"), QStringList({"To do|0|0", "In progress|0|0", "Review|0|0", "Done|0|0"}));
    }

    void paidTile_data()
    {
        QTest::addColumn<Json>("money");
        QTest::addColumn<QString>("tile");
        QTest::newRow("a quarter") << Json{{"budget", "1000"}, {"paid_amount", "250"}} << "Paid|25%|250 USD of 1 000 USD";
        // 1500.50 of 1000 would be 150%; the percentage stops at 100 while the hint still gives
        // the real amount.
        QTest::newRow("overpaid is held at 100") << Json{{"budget", "1000"}, {"paid_amount", "1500.50"}}
                                                 << "Paid|100%|1 500.50 USD of 1 000 USD";
        QTest::newRow("nothing paid yet") << Json{{"budget", 800}, {"paid_amount", nullptr}} << "Paid|0%|0 USD of 800 USD";
        // Without a budget there is nothing to divide by, so the tile shows a dash, unlike a
        // missing payment, which counts as 0.
        QTest::newRow("no price") << Json{{"budget", nullptr}, {"paid_amount", nullptr}} << "Paid|—|No price set";
    }
    void paidTile()
    {
        QFETCH(Json, money);
        QFETCH(QString, tile);
        HostedApp app;
        app.signIn();
        const Port port = portOf(app, "W4PT7N");
        AnalyticsTab *tab = test::openTab<AnalyticsTab>(app, port);
        // The record the screen holds now counts, without a new request.
        tab->setPort(portAs(port, money));
        // The tiles are read straight after setPort, without waiting, so the tab has to rebuild
        // its figures before that call returns.
        QCOMPARE(tilesOf(tab).value(3), tile);
        QCOMPARE(test::portRequests(app, "GET", "/ports/tasks/", port.id()), size_t(1));
    }

    void failureShowsErrorUntilRetried_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("tasks fail") << "/ports/tasks/";
        QTest::newRow("members fail") << "/ports/members/";
    }
    // Either request failing is enough to replace the whole page with the error, so no partial
    // figures are shown.
    void failureShowsErrorUntilRetried()
    {
        QFETCH(QString, path);
        HostedApp app;
        app.signIn();
        const Port port = portOf(app, "W4PT7N");
        standin::Fault fault{"GET", path.toStdString(), 500, R"({"detail": "Server error."})"};
        // Limits the fault to requests naming this port; otherwise the landing page behind the
        // tab, which asks the same paths, could meet it instead.
        fault.query = "port=" + std::to_string(port.id());
        // The fault goes in after portOf and before openTab, so that it meets the tab's first
        // load. The test never removes it, so the retry below relies on that load having used it
        // up.
        app.server->addFault(fault);
        AnalyticsTab *tab = test::openTab<AnalyticsTab>(app, port);
        QVERIFY(tab->errorState());
        QVERIFY(!tab->content());
        tab->errorState()->retryButton()->activate();
        // The retry loads asynchronously, so this polls until the content appears; only then is it
        // valid to read the tiles.
        QTRY_VERIFY(tab->content());
        QVERIFY(!tab->errorState());
        QCOMPARE(tilesOf(tab).value(1), QStringLiteral("Open tasks|7|10 tasks in total"));
    }

    void snapshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("wide light") << 1280 << false << "en";
        QTest::newRow("narrow dark") << 420 << true << "en";
        QTest::newRow("wide dark arabic") << 1100 << true << "ar";
        QTest::newRow("narrow light arabic") << 420 << false << "ar";
    }
    void snapshots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        HostedApp app(width, 900);
        app.signIn();
        // Theme and language are set before the tab is opened, so the page is built with them from
        // the start.
        app.setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        app.setLanguage(language);
        test::openTab<AnalyticsTab>(app, portOf(app, "W4PT7N"));
        // The row's tag makes the name unique, for example "analytics_tab_wide_dark_arabic".
        // Renaming a row therefore renames its picture.
        const QString name = QStringLiteral("analytics_tab_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(!app.snapshot(name).isNull());
    }
};

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAnalyticsTab)
#include "test_analytics_tab.moc"
