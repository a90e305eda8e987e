// The time labels of task views and the rules that choose, order and group the my-tasks rows.
#include "features/tasks/application/my_tasks_rules.h"
#include "features/tasks/application/time_labels.h"
#include "l10n/app_localizations.h"

#include <QTest>

using namespace velmora;

namespace {

// A task written as "id group priority [running]", e.g. "4 review high running".
TaskItem task(const QString &text)
{
    // Only the id must be there. Words missing from the end read through value() as an empty
    // string, match no member name, and leave that field at the default of TaskItem.
    const QStringList words = text.split(u' ');
    TaskItem t;
    t.id = words[0].toLongLong();
    // Only the data pointer is handed on, so the name is read up to its closing zero byte; member
    // names have to be zero-terminated.
    const auto name = [](auto member) { return QString::fromLatin1(memberName(member).data()); };
    for (const TaskGroup g : TaskEnum<TaskGroup>::members)
        if (words.value(1) == name(g))
            t.group = g;
    for (const TaskPriority p : TaskEnum<TaskPriority>::members)
        if (words.value(2) == name(p))
            t.priority = p;
    // Each running task gets the same fixed start, so two of them can differ only by priority or
    // arrival, not by how long they have run.
    if (words.value(3) == u"running")
        t.timerStartedAt = QDateTime(QDate(2025, 3, 4), QTime(9, 0));
    return t;
}

QList<TaskItem> tasks(const QStringList &texts)
{
    QList<TaskItem> list;
    for (const QString &text : texts)
        list << task(text);
    return list;
}

// Turns a result into text such as "6,4,10", so one comparison checks both which tasks were kept
// and their order. An empty list becomes an empty string.
QString ids(const QList<TaskItem> &list)
{
    QStringList out;
    for (const TaskItem &t : list)
        out << QString::number(t.id);
    return out.join(u',');
}

// Built from days of 86'400 seconds: a month is 30 of them (2'592'000) and a year 365
// (31'536'000), not 12 months.
constexpr qint64 kYear = 31'536'000, kMonth = 2'592'000, kDay = 86'400, kHour = 3'600;

// A list of every group and priority, some running; ids in arrival order.
const QStringList mixed{"1 todo low",        "2 done high",        "3 progress medium", "4 review high",
                        "5 todo high",       "6 progress low running", "7 done low running", "8 todo medium",
                        "9 review medium",   "10 progress high"};

} // namespace

// Qt Test stores table cells by metatype. The macro has to stand at global scope, so these
// declarations come after the unnamed namespace closes.
Q_DECLARE_METATYPE(MyTab)
Q_DECLARE_METATYPE(TaskFilter)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestMyTasksRules : public QObject {
    Q_OBJECT

    std::unique_ptr<AppLocalizations> m_en = lookupAppLocalizations(u"en");
    // Owned by the test object, so the references passed to spentLabel stay valid for every row.
    std::unique_ptr<AppLocalizations> m_de = lookupAppLocalizations(u"de");

private slots:
    // Qt Test finds the table by name: it runs the slot ending in _data first, then the slot
    // without that ending once per row. Rename the two together.
    void stopwatch_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("negative") << qint64(-5) << "0:00:00";
        QTest::newRow("zero") << qint64(0) << "0:00:00";
        QTest::newRow("59") << qint64(59) << "0:00:59";
        QTest::newRow("one hour") << qint64(3600) << "1:00:00";
        // 3725 = 1 * 3600 + 2 * 60 + 5. Hours are not padded, minutes and seconds take two digits.
        QTest::newRow("3725") << qint64(3725) << "1:02:05";
        QTest::newRow("100 hours, no day part") << qint64(360'000) << "100:00:00";
        // The cast on the first factor makes the whole product 64 bits wide: 10'800'000'000
        // seconds are 3'000'000 hours, and the 61 left over show as 01:01.
        QTest::newRow("beyond 32 bits") << qint64(3600) * 3'000'000 + 61 << "3000000:01:01";
    }

    void stopwatch()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, label);
        QCOMPARE(stopwatchLabel(seconds), label);
    }

    void spent_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("label");
        // The qint64 parameter matters: a streamed cell must have exactly the type of its column,
        // and a plain literal such as 45 would be an int.
        const auto en = [](const char *name, qint64 s, const char *label) {
            QTest::newRow(name) << "en" << s << QString(label);
        };
        en("zero", 0, "0s");
        en("negative", -1, "0s");
        en("seconds only", 45, "45s");
        en("a minute", 60, "1m");
        en("an hour", kHour, "1h");
        en("three units", 3725, "1h 2m 5s");
        // The label covers at most three neighbouring units from the largest one down. From a day
        // that is day, hour and minute, so the 5 seconds are dropped and the zero units are not
        // written.
        en("seconds outside the window", kDay + 5, "1d");
        en("day hour minute", 90'061, "1d 1h 1m");
        // 2'591'999 seconds are 29 days, 23 hours, 59 minutes and 59 seconds. The last 59 are cut
        // off, not rounded up to a month.
        en("just under a month", kMonth - 1, "29d 23h 59m");
        en("a month is 30 days", kMonth, "1mo");
        en("a year is 365 days", kYear, "1y");
        en("the hour falls outside", kYear + kMonth + kDay + kHour, "1y 1mo 1d");
        // The empty month still uses up one of the three places, so the window stays year, month,
        // day and does not stretch to a further unit.
        en("zero middle unit left out", kYear + kDay, "1y 1d");
        // 100 years are 3'153'600'000 seconds, above the signed 32-bit limit of 2'147'483'647.
        en("beyond 32 bits", 100 * kYear + 7, "100y");
        QTest::newRow("German") << "de" << qint64(3725) << "1 Std. 2 Min. 5 Sek.";
    }

    void spent()
    {
        QFETCH(QString, language);
        QFETCH(qint64, seconds);
        QFETCH(QString, label);
        QCOMPARE(spentLabel(language == u"de" ? *m_de : *m_en, seconds), label);
    }

    void tabs_data()
    {
        QTest::addColumn<MyTab>("tab");
        QTest::addColumn<QString>("order");
        // Running first, then high, medium, low; equal tasks in arrival order.
        QTest::newRow("active") << MyTab::active << "6,4,5,10,3,8,9,1";
        // Takes the progress and review groups. Task 6 leads although its priority is low, because
        // a running timer outranks priority.
        QTest::newRow("doing") << MyTab::doing << "6,4,10,3,9";
        QTest::newRow("done") << MyTab::done << "7,2";
        // The two running tasks 6 and 7 come first, then high 2,4,5,10, medium 3,8,9 and low 1,
        // each run in arrival order.
        QTest::newRow("all, still sorted") << MyTab::all << "6,7,2,4,5,10,3,8,9,1";
    }

    void tabs()
    {
        QFETCH(MyTab, tab);
        QFETCH(QString, order);
        const QList<TaskItem> list = tasks(mixed);
        QCOMPARE(ids(inTab(list, tab)), order);
        QCOMPARE(tabCount(list, tab), order.split(u',').size());
        // The check of a single task must agree with the list in both directions: true for each id
        // in the expected order, false for the ids left out.
        for (const TaskItem &t : list)
            QCOMPARE(_inTab(t, tab), order.split(u',').contains(QString::number(t.id)));
    }

    // Kept apart from the tabs table because splitting an empty order still yields one part, which
    // would make the expected count 1 instead of 0.
    void tabOfAnEmptyList()
    {
        QVERIFY(inTab({}, MyTab::all).isEmpty());
        QCOMPARE(tabCount({}, MyTab::active), 0);
    }

    void runningFirst_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("running low before stopped high") << "1 todo low running" << "2 todo high" << -1;
        QTest::newRow("stopped high after running low") << "2 todo high" << "1 todo low running" << 1;
        QTest::newRow("high before medium") << "1 todo high" << "2 todo medium" << -1;
        QTest::newRow("low after medium") << "1 todo low" << "2 todo medium" << 1;
        QTest::newRow("both running, by priority") << "1 todo medium running" << "2 todo high running" << 1;
        // A result of 0 leaves the order to the sort, so equal tasks stay in arrival order only if
        // that sort is stable.
        QTest::newRow("equal whatever the group") << "1 done medium" << "2 todo medium" << 0;
    }

    void runningFirst()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int result = compareRunningFirst(task(a), task(b));
        // Reduces the result to -1, 0 or 1, since a comparison function promises only the sign and
        // not the size of its result.
        QCOMPARE((result > 0) - (result < 0), sign);
    }

    void filter_data()
    {
        QTest::addColumn<std::optional<qint64>>("port");
        QTest::addColumn<bool>("highOnly");
        QTest::addColumn<QString>("kept");
        QTest::newRow("default keeps all in order") << std::optional<qint64>() << false << "1,2,3,4,5";
        QTest::newRow("one port") << std::optional<qint64>(7) << false << "1,3,5";
        QTest::newRow("high only") << std::optional<qint64>() << true << "2,3";
        QTest::newRow("high of one port") << std::optional<qint64>(7) << true << "3";
        QTest::newRow("a port without tasks") << std::optional<qint64>(9) << false << "";
    }

    void filter()
    {
        QFETCH(std::optional<qint64>, port);
        QFETCH(bool, highOnly);
        QFETCH(QString, kept);
        QList<TaskItem> list = tasks({"1 todo low", "2 todo high", "3 done high", "4 review medium", "5 todo medium"});
        // Odd ids go to port 7 and even ones to port 8. The high tasks are 2 and 3, so asking for
        // both port 7 and high leaves just 3.
        for (TaskItem &t : list)
            t.portId = t.id % 2 ? 7 : 8;
        QCOMPARE(ids(applyFilter(list, TaskFilter{port, highOnly})), kept);
    }

    void copyWith_data()
    {
        QTest::addColumn<TaskFilter>("from");
        QTest::addColumn<TaskFilter>("to");
        const TaskFilter start{5, false};
        // Leaving portId out means keeping the old port, so removing it takes a flag of its own.
        // When both are given the flag wins and 9 is ignored.
        QTest::newRow("clearPort wins over portId") << start.copyWith({.portId = 9, .clearPort = true})
                                                    << TaskFilter{std::nullopt, false};
        QTest::newRow("highOnly alone keeps the port") << start.copyWith({.highOnly = true}) << TaskFilter{5, true};
        QTest::newRow("portId replaces, flag kept")
            << TaskFilter{5, true}.copyWith({.portId = 9}) << TaskFilter{9, true};
        QTest::newRow("nothing given") << start.copyWith({}) << start;
        // An explicit false differs from a value not given: here it switches the flag off, while
        // the row above leaves it alone.
        QTest::newRow("flag turned off") << TaskFilter{5, true}.copyWith({.highOnly = false}) << start;
    }

    void copyWith()
    {
        QFETCH(TaskFilter, from);
        QFETCH(TaskFilter, to);
        QCOMPARE(from, to);
    }

    void groups_data()
    {
        QTest::addColumn<MyTab>("tab");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QString>("groups"); // "group:ids" per group
        // Grouping does not sort: 1 (low) stays ahead of 3 (high) as in the input. Groups without
        // tasks, here review, are left out.
        QTest::newRow("progress before todo")
            << MyTab::active << QStringList{"1 todo low", "2 progress low", "3 todo high"} << "progress:2 todo:1,3";
        QTest::newRow("every group, fixed order")
            << MyTab::all << QStringList{"1 done low", "2 todo low", "3 review low", "4 progress low", "5 review low"}
            << "progress:4 review:3,5 todo:2 done:1";
        QTest::newRow("done tab is one group of everything")
            << MyTab::done << QStringList{"1 done low", "2 todo low"} << "done:1,2";
        QTest::newRow("done tab, nothing") << MyTab::done << QStringList{} << "";
        QTest::newRow("active tab, nothing") << MyTab::active << QStringList{} << "";
    }

    void groups()
    {
        QFETCH(MyTab, tab);
        QFETCH(QStringList, input);
        QFETCH(QString, groups);
        QStringList out;
        for (const StatusGroup &g : groupByStatus(tasks(input), tab))
            out << QString::fromLatin1(memberName(g.group).data()) + u':' + ids(g.tasks);
        QCOMPARE(out.join(u' '), groups);
    }
};

// Supplies main() with a core application and no GUI. The moc file is included below because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMyTasksRules)
#include "test_my_tasks_rules.moc"
