// The pure task rules: placing a dropped task, effort and progress, the board's groups and ports.
#include "features/tasks/application/board_ports.h"
#include "features/tasks/application/task_order.h"
#include "features/tasks/application/task_progress.h"

#include <QTest>

using namespace velmora;

namespace {

// Checks the free functions placeTask, effortOf, progressPercent, boardPorts and boardGroups on
// small lists built in memory, with no storage or window. The helpers task and port fill in the
// fields a rule looks at, and text flattens an answer into one string that a table row can spell
// out. Placement and progress run from data tables, where each _data slot feeds rows to the slot
// of the same name; ports and groups use one fixed list each. No state is shared between the
// tests.
TaskItem task(qint64 id, qint64 order, TaskGroup group = TaskGroup::todo, TaskLevel level = TaskLevel::normal)
{
    TaskItem t;
    t.id = id;
    t.order = order;
    t.group = group;
    t.level = level;
    return t;
}

// "id:order" pairs in the answer's order.
QString text(const TaskOrders &orders)
{
    // The sequence of the pairs is part of the result, so a comparison catches a wrong order of
    // entries as well as wrong numbers or an extra entry.
    QStringList pairs;
    for (const auto &[id, order] : orders)
        pairs << QStringLiteral("%1:%2").arg(id).arg(order);
    return pairs.join(u',');
}

// Takes role as an optional, so that a port without a role (std::nullopt) can be told apart from
// one with some role text.
PortRef port(qint64 id, std::optional<QString> role, bool admin, QString status)
{
    PortRef p;
    p.id = id;
    p.role = std::move(role);
    p.isAdmin = admin;
    p.status = std::move(status);
    return p;
}

// Must differ from the ids 1, 2, … of the other tasks, so it suits only columns with fewer than 99
// of them.
constexpr qint64 moved = 99;

} // namespace

// Qt Test finds the private slots through the meta-object and calls them itself; a slot ending in
// _data is not a test but supplies rows.
class TestTaskRules : public QObject {
    Q_OBJECT

private slots:
    // The other tasks of the column get ids 1, 2, … in the given order; the
    // moved task (id 99) stands at `movedAt` among them (-1: appended) with `movedOrder`.
    void placeTask_data()
    {
        // Column names and types must match the QFETCH lines in placeTask, which look values up by
        // name at run time.
        QTest::addColumn<QList<qint64>>("others");
        QTest::addColumn<int>("movedAt");
        QTest::addColumn<qint64>("movedOrder");
        QTest::addColumn<qsizetype>("index");
        QTest::addColumn<QString>("expected");

        using L = QList<qint64>;
        // The casts are needed because each streamed value must have exactly its column's type; a
        // plain 700 would be an int and abort the test.
        QTest::newRow("empty column") << L{} << -1 << qint64(700) << qsizetype(0) << "99:100";
        // The bottom takes the last order plus 100 (300 + 100), the top half of the first order
        // (300 / 2 = 150), and a place between two tasks their midpoint.
        QTest::newRow("bottom") << L{100, 200, 300} << -1 << qint64(50) << qsizetype(3) << "99:400";
        QTest::newRow("top") << L{300, 400} << -1 << qint64(50) << qsizetype(0) << "99:150";
        QTest::newRow("between") << L{100, 200} << -1 << qint64(50) << qsizetype(1) << "99:150";
        // Between 100 and 102 one whole number is free, 101. Between 100 and 101 there is none, so
        // the column is renumbered 100, 200, 300; id 1 already has 100 and is not listed.
        QTest::newRow("narrowest gap") << L{100, 102} << -1 << qint64(50) << qsizetype(1) << "99:101";
        QTest::newRow("gap 1 renumbers") << L{100, 101} << -1 << qint64(50) << qsizetype(1) << "99:200,2:300";
        QTest::newRow("gap closed at position 1, first keeps its order")
            << L{100, 101, 102} << -1 << qint64(5000) << qsizetype(1) << "99:200,2:300,3:400";
        // Half of 1 is 0 in whole numbers, which leaves no positive order above the first task, so
        // all three are renumbered.
        QTest::newRow("top above order 1 renumbers")
            << L{1, 2} << -1 << qint64(9) << qsizetype(0) << "99:100,1:200,2:300";
        QTest::newRow("top above order 0 renumbers") << L{0} << -1 << qint64(9) << qsizetype(0) << "99:100,1:200";
        QTest::newRow("top above a negative order renumbers")
            << L{-40} << -1 << qint64(9) << qsizetype(0) << "99:100,1:200";
        QTest::newRow("moved task keeping its order is left out")
            << L{1, 2} << -1 << qint64(100) << qsizetype(0) << "1:200,2:300";
        // Midpoint of -10 and -2: a negative order is accepted between two tasks, though not at
        // the top.
        QTest::newRow("negative candidate is kept") << L{-10, -2} << -1 << qint64(0) << qsizetype(1) << "99:-6";
        // 32700 + 100 would pass 32767, while 32667 + 100 in the next row lands exactly on it and
        // is kept.
        QTest::newRow("bottom past the limit renumbers")
            << L{32700} << -1 << qint64(9) << qsizetype(1) << "1:100,99:200";
        QTest::newRow("bottom at the limit") << L{32667} << -1 << qint64(9) << qsizetype(1) << "99:32767";
        QTest::newRow("between, above the limit, renumbers")
            << L{32000, 40000} << -1 << qint64(9) << qsizetype(1) << "1:100,99:200,2:300";
        QTest::newRow("unsorted neighbours renumber")
            << L{300, 200} << -1 << qint64(9) << qsizetype(1) << "1:100,99:200,2:300";
        QTest::newRow("index past the end is the end") << L{100, 200} << -1 << qint64(9) << qsizetype(7) << "99:300";
        QTest::newRow("negative index is the top") << L{100} << -1 << qint64(9) << qsizetype(-3) << "99:50";
        // The index counts positions without the moved task: index 2 lies between 200 and 300,
        // hence 250, even though the task itself stood first.
        QTest::newRow("within its own column, downwards")
            << L{100, 200, 300} << 0 << qint64(50) << qsizetype(2) << "99:250";
        QTest::newRow("within its own column, to the top")
            << L{100, 101} << 2 << qint64(102) << qsizetype(0) << "99:50";
        // Without the moved task the column is 100, 101, 102. Index 2 falls in the closed gap
        // between 101 and 102, so ids 2, 99 and 3 get 200, 300 and 400, and id 1 keeps 100.
        QTest::newRow("within its own column, renumbered")
            << L{100, 101, 102} << 1 << qint64(100) << qsizetype(2) << "2:200,99:300,3:400";
    }

    void placeTask()
    {
        QFETCH(QList<qint64>, others);
        QFETCH(int, movedAt);
        QFETCH(qint64, movedOrder);
        QFETCH(qsizetype, index);
        QFETCH(QString, expected);

        QList<TaskItem> column;
        for (qsizetype i = 0; i < others.size(); ++i)
            column << task(i + 1, others[i]);
        // The moved task has to be in the column already, since placeTask is given only its id.
        column.insert(movedAt < 0 ? column.size() : movedAt, task(moved, movedOrder));
        QCOMPARE(text(velmora::placeTask(column, moved, index)), expected);
    }

    // A drop at the top of a column that starts at order 1 renumbers it; long
    // columns take smaller steps so that the last order stays within the limit.
    void placeTaskRenumberSteps_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("step");

        // The step is 100 unless the whole column would pass 32767: 327 tasks end at 32700, but
        // 328 would reach 32800, so the step drops to 32767 / 328 = 99. With 401 tasks it is 81.
        QTest::newRow("1 other") << 1 << qint64(100);
        QTest::newRow("326 others") << 326 << qint64(100);
        QTest::newRow("327 others") << 327 << qint64(99);
        QTest::newRow("400 others") << 400 << qint64(81);
    }

    void placeTaskRenumberSteps()
    {
        QFETCH(int, count);
        QFETCH(qint64, step);

        // The constant moved would clash here, as columns of 326 and more contain a task with id
        // 99.
        const qint64 dropped = 100000; // not among the others' ids
        QList<TaskItem> column;
        for (int i = 1; i <= count; ++i)
            column << task(i, i);
        column << task(dropped, 0);
        const TaskOrders orders = velmora::placeTask(column, dropped, 0);
        // Every task changes its order, so none is left out: the dropped one goes from 0 to step,
        // task i from i to (i + 1) * step.
        QCOMPARE(orders.size(), std::size_t(count + 1));
        // The extra parentheses keep the macro from splitting the braces at the comma.
        QCOMPARE(orders.entries().front(), (TaskOrders::Entry{dropped, step}));
        QCOMPARE(orders.of(1), 2 * step);
        QCOMPARE(orders.of(count), step * (count + 1));
        // Dereferencing is fine here because a failed QCOMPARE above would already have left the
        // function.
        QVERIFY(*orders.of(count) <= maxTaskOrder);
    }

    void effortAndProgress_data()
    {
        QTest::addColumn<QList<TaskItem>>("tasks");
        QTest::addColumn<qint64>("effort");
        QTest::addColumn<int>("percent");

        // An empty list must give 0 percent rather than divide by a zero effort.
        QTest::newRow("no tasks") << QList<TaskItem>{} << qint64(0) << 0;
        QTest::newRow("weights 1, 2, 3") << QList<TaskItem>{task(1, 0, TaskGroup::todo, TaskLevel::easy),
                                                            task(2, 0, TaskGroup::review, TaskLevel::normal),
                                                            task(3, 0, TaskGroup::progress, TaskLevel::hard)}
                                         << qint64(6) << 0;
        // Progress is weighted by level, not by count: 3 of 4 effort points are done, so 75 and
        // not 50.
        QTest::newRow("hard done, easy open") << QList<TaskItem>{task(1, 0, TaskGroup::done, TaskLevel::hard),
                                                                 task(2, 0, TaskGroup::todo, TaskLevel::easy)}
                                              << qint64(4) << 75;
        QTest::newRow("all done") << QList<TaskItem>{task(1, 0, TaskGroup::done, TaskLevel::easy)} << qint64(1) << 100;

        // One point done out of 1 + 199 * 3 = 598.
        QList<TaskItem> tiny{task(1, 0, TaskGroup::done, TaskLevel::easy)};
        for (int i = 0; i < 199; ++i)
            tiny << task(i + 2, 0, TaskGroup::progress, TaskLevel::hard);
        QTest::newRow("0.17 % rounds to 0") << tiny << qint64(598) << 0;

        // One point done out of 1 + 13 * 3 = 40 is exactly 2.5 percent, the case that tells
        // rounding half up from rounding half to even.
        QList<TaskItem> half{task(1, 0, TaskGroup::done, TaskLevel::easy)};
        for (int i = 0; i < 13; ++i)
            half << task(i + 2, 0, TaskGroup::todo, TaskLevel::hard);
        QTest::newRow("2.5 % rounds up to 3") << half << qint64(40) << 3;
    }

    void effortAndProgress()
    {
        QFETCH(QList<TaskItem>, tasks);
        QFETCH(qint64, effort);
        QFETCH(int, percent);
        QCOMPARE(effortOf(tasks), effort);
        QCOMPARE(progressPercent(tasks), percent);
    }

    void boardPortsAreOpenManagedOnesInOrder()
    {
        // A port qualifies by the role "owner" or by the admin flag, and only while its status is
        // not "done". Port 5 has the role text "admin" without the flag, and port 7 differs in
        // case, so both stay out.
        const QList<PortRef> ports{
            port(1, "member", false, "active"),  port(2, "owner", false, "active"), port(3, "owner", false, "done"),
            port(4, std::nullopt, true, "risk"), port(5, "admin", false, "active"), port(6, std::nullopt, true, "done"),
            port(7, "Owner", false, "active"),
        };
        QList<qint64> ids;
        for (const PortRef &p : velmora::boardPorts(ports))
            ids << p.id;
        QCOMPARE(ids, (QList<qint64>{2, 4}));
        QVERIFY(velmora::boardPorts({}).isEmpty());
    }

    void boardGroupsSortEachGroupAndLeaveOutTheBacklog()
    {
        TaskItem high = task(7, 100, TaskGroup::todo);
        high.priority = TaskPriority::high;
        TaskItem low = task(3, 100, TaskGroup::todo);
        low.priority = TaskPriority::low;
        // Order 1 would put this task first in its group if the backlog flag were ignored.
        TaskItem backlog = task(9, 1, TaskGroup::todo);
        backlog.backlog = true;
        // Listed out of order on purpose, so that neither the input sequence nor the id alone
        // yields the expected 7, 1, 4, 3, 5.
        const QList<TaskItem> tasks{task(5, 300, TaskGroup::todo),
                                    low,
                                    task(2, 200, TaskGroup::done),
                                    backlog,
                                    high,
                                    task(4, 100, TaskGroup::todo),
                                    task(1, 100, TaskGroup::todo)};

        // The result is indexed by the group's enum value, and a group without tasks still has its
        // own empty list.
        const auto groups = boardGroups(tasks);
        const auto ids = [](const QList<TaskItem> &group) {
            QList<qint64> out;
            for (const TaskItem &t : group)
                out << t.id;
            return out;
        };
        // Equal orders: high before medium before low, then by id.
        QCOMPARE(ids(groups[std::size_t(TaskGroup::todo)]), (QList<qint64>{7, 1, 4, 3, 5}));
        QVERIFY(groups[std::size_t(TaskGroup::progress)].isEmpty());
        QVERIFY(groups[std::size_t(TaskGroup::review)].isEmpty());
        QCOMPARE(ids(groups[std::size_t(TaskGroup::done)]), (QList<qint64>{2}));
    }
};

// Runs the tests without a GUI application. The moc include below is needed because the Q_OBJECT
// class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestTaskRules)
#include "test_task_rules.moc"
