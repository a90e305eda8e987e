// The task overview: its counting rules as tables, and the pane under the program's root view.
#include "core/format/bidi.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/pressable.h"
#include "core/widgets/side_pane/side_pane.h"
#include "features/tasks/presentation/task_overview.h"
#include "support/app_fixture.h"

#include <QTest>

using namespace velmora;
using test::HostedApp;

namespace {

// Tests the task overview from two sides: direct calls to its counting helpers, and the built pane
// placed in a hosted app and read back through its child widgets. Both are fed by the small
// builders below, which fill in just the fields that counting needs. Expected captions, cell names
// and hints are English literals, so a change of wording breaks these tests as well as a change of
// rules. The last test varies language, theme and width and takes a snapshot per row.
Person person(qint64 id, const QString &name)
{
    return {id, name.toLower(), name, std::nullopt};
}

// Ids come from a static counter, so no two tasks in a run share one, and key and title are
// derived from the id. The numbers depend on how many tasks were built earlier, so tests compare
// counts, groups and ports, not ids.
TaskItem task(qint64 port, TaskGroup group, QList<Person> assignees = {},
              TaskPriority priority = TaskPriority::medium, TaskLevel level = TaskLevel::normal)
{
    static qint64 next = 1;
    TaskItem t;
    t.id = next++;
    t.portId = port;
    t.key = QStringLiteral("T%1").arg(t.id);
    t.title = QStringLiteral("Task %1").arg(t.id);
    t.group = group;
    t.assignees = std::move(assignees);
    t.priority = priority;
    t.level = level;
    return t;
}

// byPerson expects id 3 on its first line, so this id and that check must change together.
const Person aiko = person(3, "Aiko Sato");
const Person tom = person(2, "Tom Mercer");
const Person lena = person(4, "Lena Weber");

// An accessible name joins caption and count, as in "To do 0", so one list checks the wording, the
// numbers and the order of the cells.
QStringList cellNames(TaskOverview *overview)
{
    QStringList names;
    for (PaneStatGrid *grid : overview->findChildren<PaneStatGrid *>())
        for (QWidget *cell : grid->cells())
            names << cell->accessibleName();
    return names;
}

} // namespace

class TestTaskOverview : public QObject {
    Q_OBJECT

private slots:
    void personPercent_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        // 33.3 rounds down and, in the next row, 66.7 rounds up to 67.
        QTest::newRow("1 of 3") << 1 << 3 << 33;
        QTest::newRow("2 of 3") << 2 << 3 << 67;
        QTest::newRow("1 of 2") << 1 << 2 << 50;
        // 12.5 becomes 13: halves round up.
        QTest::newRow("1 of 8") << 1 << 8 << 13;
        // With nothing to count the answer is 0, so the division by the total must be avoided.
        QTest::newRow("none") << 0 << 0 << 0;
    }
    void personPercent()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(int, percent);
        // Both structs take the total before the done count, the reverse of the columns above. The
        // outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((_PersonStat{std::nullopt, "x", total, done}.percent()), percent);
        QCOMPARE((_PortStat{1, total, done}.percent()), percent);
    }

    // A task counts once per assignee; the unassigned line comes last even with the most open
    // tasks; people with equal open counts keep the order they were first seen in.
    void byPerson()
    {
        // Open counts: Aiko 2 of her 3, Tom 1, Lena 1, unassigned 3. Sorting by open count alone
        // would put the unassigned line first. Tom and Lena tie, and Tom's task comes earlier in
        // the list.
        const QList<TaskItem> tasks{task(1, TaskGroup::todo, {tom, aiko}), task(1, TaskGroup::done, {aiko}),
                                    task(1, TaskGroup::todo), task(1, TaskGroup::progress),
                                    task(1, TaskGroup::review), task(1, TaskGroup::todo, {lena}),
                                    task(1, TaskGroup::progress, {aiko})};
        const QList<_PersonStat> lines = _byPerson(tasks, "Unassigned");
        QStringList names;
        for (const _PersonStat &line : lines)
            names << QStringLiteral("%1 %2/%3").arg(line.name).arg(line.done).arg(line.total);
        QCOMPARE(names, (QStringList{"Aiko Sato 1/3", "Tom Mercer 0/1", "Lena Weber 0/1", "Unassigned 0/3"}));
        // The unassigned line is told apart by its empty person, not by its name, which the caller
        // passes in.
        QVERIFY(!lines.last().person);
        QCOMPARE(lines.first().person->id, 3);
        // No tasks give no lines at all, not even an unassigned one.
        QVERIFY(_byPerson({}, "Unassigned").isEmpty());
    }

    // Ports in order of first sight, the least advanced first.
    void byPort()
    {
        // First sight gives 7, 8, 9. Port 7 has 2 of 3 done, which is 67 %, while 8 and 9 have 1
        // of 2 each. The tie at 50 keeps 8 before 9, and 7 moves to the end.
        const QList<TaskItem> tasks{task(7, TaskGroup::done), task(7, TaskGroup::done), task(8, TaskGroup::todo),
                                    task(9, TaskGroup::done), task(9, TaskGroup::todo), task(8, TaskGroup::done),
                                    task(7, TaskGroup::todo)};
        QList<qint64> order;
        QList<int> percents;
        for (const _PortStat &port : _byPort(tasks)) {
            order << port.portId;
            percents << port.percent();
        }
        QCOMPARE(order, (QList<qint64>{8, 9, 7}));
        QCOMPARE(percents, (QList<int>{50, 50, 67}));
    }

    // Nothing to count: 0 %, four zero cells, three empty priority bars, no port or person section.
    void emptyOverview()
    {
        HostedApp app;
        // Team mode and a port name are both set, so the missing sections can be due to nothing
        // but the empty task list.
        auto *overview = app.place(new TaskOverview({}, {.team = true, .portName = [](qint64) { return QString("P"); }}), 1);
        QCOMPARE(overview->findChild<DisplayText *>("progressPercent")->text(), QStringLiteral("0%"));
        QCOMPARE(overview->findChild<DisplayText *>("progressHint")->text(),
                 isolated("0") + QStringLiteral(" of 0 tasks completed · Weighted by task level"));
        QCOMPARE(cellNames(overview), (QStringList{"To do 0", "In progress 0", "In review 0", "Done 0"}));
        const auto bars = overview->findChildren<PaneBarRow *>();
        QCOMPARE(bars.size(), 3);
        for (PaneBarRow *bar : bars) {
            // A share of zero tasks must come out as 0.0, not as the result of 0 / 0.
            QCOMPARE(bar->bar()->filled(), 0.0);
            QCOMPARE(bar->valueText()->text(), QStringLiteral("0"));
        }
        QCOMPARE(overview->sectionCaptions(), (QStringList{"PROGRESS", "BY STATUS", "BY PRIORITY"}));
        QCOMPARE(overview->pane()->header()->findChild<PaneTitle *>()->text(), QStringLiteral("Overview"));
    }

    // Everything done: full progress, priority bars empty at 0; one port shows no port section.
    void allDone()
    {
        HostedApp app;
        // Both tasks share port 1 and Aiko, which leaves one port and one person. The priority
        // bars count open tasks, so high and low read 0 although a task of each exists.
        const QList<TaskItem> tasks{task(1, TaskGroup::done, {aiko}, TaskPriority::high),
                                    task(1, TaskGroup::done, {aiko}, TaskPriority::low)};
        auto *overview = app.place(new TaskOverview(tasks, {.team = true, .portName = [](qint64) { return QString("P"); }}), 1);
        QCOMPARE(overview->findChild<DisplayText *>("progressPercent")->text(), QStringLiteral("100%"));
        // This visits every PaneBarRow in the pane, so the person section must not add one with
        // another value.
        for (PaneBarRow *bar : overview->findChildren<PaneBarRow *>()) {
            QCOMPARE(bar->bar()->filled(), 0.0);
            QCOMPARE(bar->valueText()->text(), QStringLiteral("0"));
        }
        QCOMPARE(overview->sectionCaptions(), (QStringList{"PROGRESS", "BY STATUS", "BY PRIORITY", "BY PERSON"}));
    }

    // Sections by mode: team and two ports show both; team false shows neither, whatever portName is.
    void teamSections_data()
    {
        QTest::addColumn<bool>("team");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("team, named") << true << true << QStringList{"BY PORT", "BY PERSON"};
        // Without portName there is nothing to call the ports, so their section is left out while
        // the people stay.
        QTest::newRow("team, no names") << true << false << QStringList{"BY PERSON"};
        QTest::newRow("not team") << false << true << QStringList{};
    }
    void teamSections()
    {
        QFETCH(bool, team);
        QFETCH(bool, named);
        QFETCH(QStringList, extra);
        HostedApp app;
        // Two of the three are high and one of those is open. Port 101 is fully done and port 102
        // not at all, so the second name is listed first.
        const QList<TaskItem> tasks{task(101, TaskGroup::done, {aiko}, TaskPriority::high, TaskLevel::hard),
                                    task(102, TaskGroup::todo, {tom}, TaskPriority::high, TaskLevel::easy),
                                    task(102, TaskGroup::review, {}, TaskPriority::low)};
        TaskOverview::Options options{.team = team};
        if (named)
            options.portName = [](qint64 id) { return id == 101 ? QString("Harbor mobile app") : QString("Atlas"); };
        auto *overview = app.place(new TaskOverview(tasks, options), 1);
        QCOMPARE(overview->sectionCaptions(), QStringList({"PROGRESS", "BY STATUS", "BY PRIORITY"}) + extra);
        // Level weights 3 done of 3 + 1 + 2.
        QCOMPARE(overview->findChild<DisplayText *>("progressPercent")->text(), QStringLiteral("50%"));
        // The indexes below rely on child order: the three priority bars from 0, starting with
        // high, then the port bars from 3.
        const auto bars = overview->findChildren<PaneBarRow *>();
        QCOMPARE(bars[0]->valueText()->text(), QStringLiteral("1")); // high, open
        // One open task out of two high ones.
        QCOMPARE(bars[0]->bar()->value(), 0.5);
        // In the other rows there is no port section, and index 3 would run past the end of the
        // list.
        if (named && team)
            QCOMPARE(bars[3]->valueText()->text(), QStringLiteral("0%")); // Atlas first
    }

    // A tap on a status cell runs onGroup with the group; without it the cells are inert.
    void statusCells()
    {
        HostedApp app;
        QList<TaskGroup> tapped;
        auto *overview = app.place(new TaskOverview({task(1, TaskGroup::review)},
                                                    {.onGroup = [&](TaskGroup group) { tapped << group; },
                                                     .tip = QString("Select a task to see its details.")}),
                                   1);
        // Cells stand in the order to do, in progress, in review, done, so index 2 is the group of
        // the one task.
        const auto cells = overview->findChildren<PaneStatGrid *>().first()->cells();
        QVERIFY(static_cast<Pressable *>(cells[2])->activate());
        QCOMPARE(tapped, QList<TaskGroup>{TaskGroup::review});
        QVERIFY(overview->findChild<PaneTip *>());

        // Default options: with no onGroup the cells are not Pressable at all, and with no tip
        // there is no PaneTip.
        auto *inert = app.place(new TaskOverview({}, {}), 1);
        QVERIFY(!qobject_cast<Pressable *>(inert->findChildren<PaneStatGrid *>().first()->cells()[0]));
        QVERIFY(!inert->findChild<PaneTip *>());
    }

    void snapshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("light") << "en" << false << 420;
        QTest::newRow("dark") << "en" << true << 420;
        QTest::newRow("arabic") << "ar" << false << 420;
        QTest::newRow("wide") << "en" << false << 1100;
    }
    void snapshots()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        HostedApp app(width, 1000);
        app.setLanguage(language);
        if (dark)
            app.setTheme(ThemeMode::dark);
        // Chosen to fill each section: all four groups, all priorities and levels, two ports, a
        // task with two assignees and one with none.
        const QList<TaskItem> tasks{task(101, TaskGroup::done, {aiko}, TaskPriority::high, TaskLevel::hard),
                                    task(101, TaskGroup::progress, {aiko, tom}, TaskPriority::high),
                                    task(101, TaskGroup::todo, {lena}, TaskPriority::medium, TaskLevel::easy),
                                    task(102, TaskGroup::review, {tom}, TaskPriority::low),
                                    task(102, TaskGroup::todo, {}, TaskPriority::medium),
                                    task(102, TaskGroup::done, {tom}, TaskPriority::low, TaskLevel::easy)};
        // The empty onGroup still matters: having one is what makes the status cells Pressable, so
        // the picture shows their tappable form.
        app.place(new TaskOverview(tasks, {.team = true,
                                           .portName = [](qint64 id) {
                                               return id == 101 ? QString("Harbor mobile app")
                                                                : QString("Atlas data pipeline");
                                           },
                                           .onGroup = [](TaskGroup) {},
                                           .tip = QString("Select a task to see its details.")}),
                  1);
        // The row's tag becomes part of the name, so tags must differ or one picture would take
        // another's name.
        app.snapshot(QStringLiteral("task_overview_%1").arg(QTest::currentDataTag()));
    }
};

QTEST_MAIN(TestTaskOverview)
#include "test_task_overview.moc"
