// The task records read from JSON, their enumerations and small rules, and the two date rules.
#include "features/tasks/data/port_ref.h"
#include "features/tasks/data/task_draft.h"
#include "features/tasks/data/task_dates.h"
#include "features/tasks/data/task_item.h"
#include "features/tasks/data/timer_entry.h"
#include "features/tasks/data/timer_summary.h"

#include <QTest>
#include <QTimeZone>

using namespace velmora;

namespace {

// JSON written with ' for " so that rows stay readable.
Json js(const char *text)
{
    // Every apostrophe is replaced, also inside values, so no text in these rows may contain one.
    return Json::parse(QString::fromUtf8(text).replace(u'\'', u'"').toStdString());
}

QDateTime utc(const char *text)
{
    // A trailing Z makes the result a UTC time. QDateTime compares instants, so it can be checked
    // against values held in another zone or in local time.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// The moment at which the records count as read. It is passed in instead of taken from the clock,
// so live times come out the same on each run. It is in local time.
const QDateTime fetched = QDateTime(QDate(2025, 3, 4), QTime(10, 0, 0));

} // namespace

// Lets whole drafts be stored as cells of the draftBody table.
Q_DECLARE_METATYPE(TaskDraft)

class TestTaskModels : public QObject {
    Q_OBJECT

private slots:
    void fullTask()
    {
        const Json object =
            js("{'id': 42, 'port': 101, 'port_uid': 'NQ4TZP', 'key': 'QXR', 'title': 'Apple Pay',"
               " 'desc': 'Checkout', 'type': 'story', 'group': 'review', 'priority': 'high',"
               " 'level': 'hard', 'status': 'backlog', 'order': 300,"
               " 'assignees': [{'id': 3, 'username': 'aiko.s', 'full_name': 'Aiko Sato', 'photo': '/a/3.jpg'},"
               "               {'id': 2, 'username': 'tmercer', 'full_name': '', 'photo': null}],"
               " 'images': [{'id': 7, 'url': '/media/t/7.png'}], 'time_spent': 5400,"
               " 'timer_started_at': '2025-03-04T09:35:00Z', 'updated_at': '2025-03-03T18:00:00+05:00',"
               " 'created_at': '2025-02-01T00:00:00Z'}");
        // The second argument ends up in fetchedAt; it does not come from the JSON. Live times are
        // later counted from it.
        const TaskItem task = TaskItem::fromJson(object, fetched);
        QCOMPARE(task.id, 42);
        QCOMPARE(task.portId, 101);
        QCOMPARE(task.portUid, "NQ4TZP");
        QCOMPARE(task.key, "QXR");
        QCOMPARE(task.title, "Apple Pay");
        QCOMPARE(task.desc, "Checkout");
        QCOMPARE(task.type, TaskType::story);
        QCOMPARE(task.group, TaskGroup::review);
        QCOMPARE(task.priority, TaskPriority::high);
        QCOMPARE(task.level, TaskLevel::hard);
        // The status text is reduced to a flag: "backlog" sets it.
        QVERIFY(task.backlog);
        QCOMPARE(task.order, 300);
        QCOMPARE(task.assignees.size(), 2);
        QCOMPARE(task.assignees[0], (Person{3, "aiko.s", "Aiko Sato", QString("/a/3.jpg")}));
        // A JSON null becomes an empty optional, not an empty string.
        QCOMPARE(task.assignees[1].photo, std::nullopt);
        QCOMPARE(task.images, (QList<TaskImage>{{7, "/media/t/7.png"}}));
        QCOMPARE(task.spent, 5400);
        QCOMPARE(task.timerStartedAt, utc("2025-03-04T09:35:00Z"));
        // The offset is applied: 18:00 at +05:00 is 13:00 UTC.
        QCOMPARE(task.updatedAt, utc("2025-03-03T13:00:00Z"));
        QCOMPARE(task.fetchedAt, fetched);
    }

    void emptyTaskTakesTheDefaults()
    {
        const TaskItem task = TaskItem::fromJson(js("{}"), fetched);
        // A default TaskItem with just the fetch time set. Comparing whole records also covers the
        // fields that are not named below.
        TaskItem expected;
        expected.fetchedAt = fetched;
        QCOMPARE(task, expected);
        // These lines pin the defaults themselves. The comparison above would still pass if a
        // default changed, because both sides would change together.
        QCOMPARE(task.type, TaskType::task);
        QCOMPARE(task.group, TaskGroup::todo);
        QCOMPARE(task.priority, TaskPriority::medium);
        QCOMPARE(task.level, TaskLevel::normal);
        QVERIFY(!task.backlog);
        QCOMPARE(task.timerStartedAt, std::nullopt);
        // Nulls read as absent.
        QCOMPARE(TaskItem::fromJson(js("{'id': null, 'title': null, 'group': null, 'assignees': null, 'order': null}"),
                                    fetched),
                 expected);
    }

    // One field of a task read from the given JSON value, shown as text.
    void taskFields_data()
    {
        // All cells are text so that fields of different types can share one table. Enumerations
        // are shown by their integer value, and "type error" stands for a thrown JsonTypeError.
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        // The number is the enumerator's value, so reordering TaskGroup changes the expected
        // results here.
        QTest::newRow("group done") << "{'group': 'done'}"
                                    << "group"
                                    << "3";
        QTest::newRow("group in capitals") << "{'group': 'DONE'}"
                                           << "group"
                                           << "0";
        QTest::newRow("group with a space") << "{'group': 'done '}"
                                            << "group"
                                            << "0";
        // The fallback need not be the first enumerator: an unknown type reads as task, which is
        // 1.
        QTest::newRow("unknown type") << "{'type': 'epic'}"
                                      << "type"
                                      << "1";
        QTest::newRow("bug") << "{'type': 'bug'}"
                             << "type"
                             << "2";
        QTest::newRow("unknown priority") << "{'priority': 'urgent'}"
                                          << "priority"
                                          << "1";
        QTest::newRow("low priority") << "{'priority': 'low'}"
                                      << "priority"
                                      << "2";
        QTest::newRow("unknown level") << "{'level': ''}"
                                       << "level"
                                       << "1";
        QTest::newRow("easy") << "{'level': 'easy'}"
                              << "level"
                              << "0";
        QTest::newRow("status backlog") << "{'status': 'backlog'}"
                                        << "backlog"
                                        << "true";
        QTest::newRow("status task") << "{'status': 'task'}"
                                     << "backlog"
                                     << "false";
        // Only the exact lower-case word sets the flag; other text counts as not in the backlog.
        QTest::newRow("status other") << "{'status': 'Backlog'}"
                                      << "backlog"
                                      << "false";
        QTest::newRow("fractional order") << "{'order': 2.9}"
                                          << "order"
                                          << "2";
        // Fractions are cut toward zero. Rounding down would give -3 here.
        QTest::newRow("negative fractional order") << "{'order': -2.9}"
                                                   << "order"
                                                   << "-2";
        QTest::newRow("timer start not a date") << "{'timer_started_at': 'soon'}"
                                                << "timer"
                                                << "none";
        // Dates are more lenient than the other fields: a value of the wrong JSON type reads as no
        // timer instead of throwing.
        QTest::newRow("timer start a number") << "{'timer_started_at': 12}"
                                              << "timer"
                                              << "none";
        // The type is checked before the name. Unknown text falls back to the default, but a
        // number throws, even 3, the value of done.
        QTest::newRow("group a number") << "{'group': 3}"
                                        << "group"
                                        << "type error";
        // Digits in a text are not converted to a number.
        QTest::newRow("id a text") << "{'id': '42'}"
                                   << "id"
                                   << "type error";
        QTest::newRow("title a number") << "{'title': 5}"
                                        << "title"
                                        << "type error";
        QTest::newRow("status a flag") << "{'status': true}"
                                       << "backlog"
                                       << "type error";
        QTest::newRow("assignees an object") << "{'assignees': {'id': 1}}"
                                             << "assignees"
                                             << "type error";
        // A null in place of the whole list reads as absent, but a null inside the list is an
        // entry of the wrong type.
        QTest::newRow("assignee null") << "{'assignees': [null]}"
                                       << "assignees"
                                       << "type error";
        QTest::newRow("assignee id a text") << "{'assignees': [{'id': '1'}]}"
                                            << "assignees"
                                            << "type error";
        QTest::newRow("images a text") << "{'images': 'none'}"
                                       << "images"
                                       << "type error";
        // A flag is not taken as 0 or 1, although C++ would convert it without complaint.
        QTest::newRow("time spent a flag") << "{'time_spent': false}"
                                           << "spent"
                                           << "type error";
    }

    void taskFields()
    {
        QFETCH(QString, json);
        QFETCH(QString, field);
        QFETCH(QString, expected);

        // Stays empty if the field name matches no branch below, so a misspelt field fails against
        // its expected text.
        QString actual;
        try {
            // Reading has to happen inside the try block, since this is the call that throws. The
            // temporary byte array lives until the end of the statement, long enough for js to
            // copy its text.
            const TaskItem t = TaskItem::fromJson(js(json.toUtf8().constData()), fetched);
            if (field == "group")
                actual = QString::number(int(t.group));
            else if (field == "type")
                actual = QString::number(int(t.type));
            else if (field == "priority")
                actual = QString::number(int(t.priority));
            else if (field == "level")
                actual = QString::number(int(t.level));
            else if (field == "backlog")
                actual = t.backlog ? "true" : "false";
            else if (field == "order")
                actual = QString::number(t.order);
            else if (field == "timer")
                actual = t.timerStartedAt ? t.timerStartedAt->toString(Qt::ISODate) : "none";
            else if (field == "id")
                actual = QString::number(t.id);
            else if (field == "title")
                actual = t.title;
            else if (field == "assignees")
                actual = QString::number(t.assignees.size());
            else if (field == "images")
                actual = QString::number(t.images.size());
            else if (field == "spent")
                actual = QString::number(t.spent);
        } catch (const JsonTypeError &) {
            // Just this exception type is turned into text. Any other exception leaves the slot
            // and does not count as the expected error.
            actual = "type error";
        }
        QCOMPARE(actual, expected);
    }

    void enumerationsRoundTrip()
    {
        // Each member is written as its name and read back, so a member whose name the parser does
        // not know would come out as the default and fail.
        for (const TaskGroup g : TaskEnum<TaskGroup>::members)
            QCOMPARE(parseEnum<TaskGroup>(QString::fromLatin1(memberName(g).data())), g);
        for (const TaskPriority p : TaskEnum<TaskPriority>::members)
            QCOMPARE(parseEnum<TaskPriority>(QString::fromLatin1(memberName(p).data())), p);
        for (const TaskLevel l : TaskEnum<TaskLevel>::members)
            QCOMPARE(parseEnum<TaskLevel>(QString::fromLatin1(memberName(l).data())), l);
        for (const TaskType t : TaskEnum<TaskType>::members)
            QCOMPARE(parseEnum<TaskType>(QString::fromLatin1(memberName(t).data())), t);
        // An absent value gives the default of the enumeration, the same as an unknown name does.
        QCOMPARE(parseEnum<TaskGroup>(std::nullopt), TaskGroup::todo);
        // A caller's own member list: only those members are recognised.
        const std::array<TaskGroup, 2> open{TaskGroup::progress, TaskGroup::review};
        QCOMPARE(parseEnum(open, QString("review"), TaskGroup::progress), TaskGroup::review);
        QCOMPARE(parseEnum(open, QString("done"), TaskGroup::progress), TaskGroup::progress);
        // One check for three weights, read as digits: hard 3, normal 2, easy 1, so 1 + 2 * 10 + 3
        // * 100 = 321.
        QCOMPARE(weight(TaskLevel::easy) + weight(TaskLevel::normal) * 10 + weight(TaskLevel::hard) * 100, 321);
    }

    void personAndPort()
    {
        // An empty full name counts as missing, so the username is shown in its place.
        QCOMPARE(Person::fromJson(js("{'id': 6, 'username': 'jpark', 'full_name': ''}")).displayName(), "jpark");
        QCOMPARE(Person::fromJson(js("{'username': 'aiko.s', 'full_name': 'Aiko Sato'}")).displayName(), "Aiko Sato");
        QCOMPARE(Person::fromJson(js("{}")), Person{});
        // The photo may be absent or null, but a value that is present has to be text.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Person::fromJson(js("{'photo': 5}")));

        const PortRef port = PortRef::fromJson(
            js("{'id': 101, 'uid': 'NQ4TZP', 'name': 'Harbor', 'desc': 'Berths', 'status': 'active', 'role': 'member',"
               " 'is_admin': true, 'deadline': '2025-05-01', 'owner': {'id': 1, 'username': 'dilnoza'},"
               " 'team': [{'user': {'id': 1, 'username': 'dilnoza'}, 'title': 'Owner', 'role': 'owner'},"
               "          {'title': 'Ghost'}]}"));
        QCOMPARE(port.id, 101);
        QCOMPARE(port.uid, "NQ4TZP");
        QCOMPARE(port.name, "Harbor");
        QCOMPARE(port.desc, "Berths");
        QCOMPARE(port.status, "active");
        // The role is optional: a port read without one holds no value, which differs from an
        // empty text.
        QCOMPARE(port.role, QString("member"));
        QVERIFY(port.isAdmin);
        QCOMPARE(port.deadline, QString("2025-05-01"));
        QCOMPARE(port.owner->username, "dilnoza");
        QCOMPARE(port.team.size(), 2);
        QCOMPARE(port.team[0].role, "owner");
        QCOMPARE(port.team[0].title, "Owner");
        // A team entry without a user: a person with id 0 and empty names.
        QCOMPARE(port.team[1].user, Person{});
        QCOMPARE(port.team[1].title, "Ghost");

        const PortRef bare = PortRef::fromJson(js("{}"));
        QCOMPARE(bare, PortRef{});
        QCOMPARE(bare.role, std::nullopt);
        QCOMPARE(bare.owner, std::nullopt);
        // An error deep inside the record is not swallowed: one bad user in the team makes the
        // reading of the whole port throw.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, PortRef::fromJson(js("{'team': [{'user': 'x'}]}")));
        // The flag must be a JSON true or false; the number 1 is refused.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, PortRef::fromJson(js("{'is_admin': 1}")));
    }

    void portRights_data()
    {
        // Two independent rules. Managing needs the role "owner" or the admin flag; closed means
        // the status "done". Neither looks at the other's fields.
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<bool>("closed");

        QTest::newRow("owner") << "{'role': 'owner', 'status': 'active'}" << true << false;
        QTest::newRow("admin member") << "{'role': 'member', 'is_admin': true}" << true << false;
        QTest::newRow("member") << "{'role': 'member', 'status': 'risk'}" << false << false;
        QTest::newRow("no role") << "{'status': 'done'}" << false << true;
        // Closing a port does not take away the owner's right to manage it.
        QTest::newRow("closed owner") << "{'role': 'owner', 'status': 'done'}" << true << true;
        // Role and status are compared with case, so neither of these two words counts.
        QTest::newRow("capital Owner") << "{'role': 'Owner', 'status': 'Done'}" << false << false;
    }

    void portRights()
    {
        QFETCH(QString, json);
        QFETCH(bool, manage);
        QFETCH(bool, closed);
        const PortRef port = PortRef::fromJson(js(json.toUtf8().constData()));
        QCOMPARE(port.canManage(), manage);
        QCOMPARE(port.isClosed(), closed);
    }

    void timerEntry()
    {
        // Reads a finished entry with all its fields. The second argument is the time of reading,
        // which is needed only when the start is missing or unreadable.
        const TimerEntry entry = TimerEntry::fromJson(
            js("{'id': 9, 'task': 201, 'user': {'id': 3, 'username': 'aiko.s', 'full_name': 'Aiko Sato'},"
               " 'started_at': '2025-03-04T08:00:00Z', 'ended_at': '2025-03-04T08:30:00Z', 'seconds': 1800,"
               " 'is_running': false, 'task_key': 'QXR', 'task_title': 'Apple Pay', 'port_name': 'Harbor'}"),
            fetched);
        QCOMPARE(entry.id, 9);
        QCOMPARE(entry.taskId, 201);
        QCOMPARE(entry.user.displayName(), "Aiko Sato");
        QCOMPARE(entry.startedAt, utc("2025-03-04T08:00:00Z"));
        QCOMPARE(entry.endedAt, utc("2025-03-04T08:30:00Z"));
        QCOMPARE(entry.seconds, 1800);
        QVERIFY(!entry.running);
        QCOMPARE(entry.taskKey, "QXR");
        QCOMPARE(entry.taskTitle, "Apple Pay");
        QCOMPARE(entry.portName, "Harbor");

        // A running entry without a start is taken to start when it was read.
        const TimerEntry bare = TimerEntry::fromJson(js("{'is_running': true, 'started_at': 'bad'}"), fetched);
        // Text that is not a date is treated like a missing start, so startedAt always holds a
        // time to count from and need not be optional, unlike endedAt.
        QCOMPARE(bare.startedAt, fetched);
        QCOMPARE(bare.endedAt, std::nullopt);
        QCOMPARE(bare.user, Person{});
        QVERIFY(bare.running);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, TimerEntry::fromJson(js("{'is_running': 'yes'}"), fetched));
        // An empty list is not accepted as an empty user; only an object, or no user at all, is.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, TimerEntry::fromJson(js("{'user': []}"), fetched));
    }

    void movableBy_data()
    {
        // The group travels as an int because TaskGroup is not declared as a metatype here; the
        // test casts it back.
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("assignee");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<bool>("movable");

        // Rows are generated from the member list, three per group, so a group added later is
        // covered without further work.
        for (const TaskGroup g : TaskEnum<TaskGroup>::members) {
            const char *name = memberName(g).data();
            const bool early = g == TaskGroup::todo || g == TaskGroup::progress;
            QTest::addRow("%s, assignee", name) << int(g) << true << false << early;
            QTest::addRow("%s, manager", name) << int(g) << false << true << true;
            QTest::addRow("%s, stranger", name) << int(g) << false << false << false;
        }
    }

    void movableBy()
    {
        QFETCH(int, group);
        QFETCH(bool, assignee);
        QFETCH(bool, manage);
        QFETCH(bool, movable);

        TaskItem task;
        task.group = TaskGroup(group);
        // Person 8 is always assigned, so a rule that merely asked whether the task has any
        // assignee would fail the stranger rows.
        task.assignees = {Person{8, "other", "", std::nullopt}};
        if (assignee)
            task.assignees.append(Person{5, "me", "", std::nullopt});
        QCOMPARE(task.isAssignedTo(5), assignee);
        QCOMPARE(task.movableBy(5, manage), movable);
    }

    void liveTime()
    {
        TaskItem idle;
        idle.spent = 60;
        idle.fetchedAt = fetched;
        // Without a timer the stored time does not grow, however late it is asked for.
        QCOMPARE(idle.liveSpent(fetched.addSecs(3600)), 60);

        TaskItem running = idle;
        running.timerStartedAt = fetched.addSecs(-600);
        // The stored 60 seconds already cover the time up to the fetch, so only the time since
        // then is added: 59.9 seconds cut to 59, giving 119. Counting from the timer's start, 600
        // seconds earlier, would count that stretch twice.
        QCOMPARE(running.liveSpent(fetched.addMSecs(59900)), 119);
        QCOMPARE(running.liveSpent(fetched.addMSecs(999)), 60);
        QCOMPARE(running.liveSpent(fetched.addSecs(-30)), 60); // a clock behind the fetch adds nothing

        // Pausing fixes the live value as the stored one: 60 + 90 = 150. The timer is cleared and
        // the fetch time moves to the moment of the pause, so the 90 seconds cannot be added
        // again.
        const TaskItem stopped = running.paused(fetched.addSecs(90));
        QCOMPARE(stopped.spent, 150);
        QCOMPARE(stopped.timerStartedAt, std::nullopt);
        QCOMPARE(stopped.fetchedAt, fetched.addSecs(90));

        // Pausing a task without a timer keeps its time and still takes the new fetch time.
        const TaskItem again = idle.paused(fetched.addSecs(5));
        QCOMPARE(again.spent, 60);
        QCOMPARE(again.fetchedAt, fetched.addSecs(5));
    }

    void copies()
    {
        TaskItem task = TaskItem::fromJson(js("{'id': 1, 'group': 'todo', 'status': 'backlog', 'order': 5,"
                                              " 'timer_started_at': '2025-03-04T09:00:00Z', 'title': 'T'}"),
                                           fetched);
        // Called without an argument it takes the task out of the backlog.
        const TaskItem board = task.withBacklog();
        QVERIFY(!board.backlog);
        // Setting the flag back must give an equal task, which shows that the step above changed
        // nothing else.
        QCOMPARE(board.copy({.backlog = true}), task);

        // Only the fields named here are replaced. The checks below confirm that the backlog flag,
        // the timer and the fetch time are carried over.
        const TaskItem placed = task.copy({.group = TaskGroup::review, .order = 300});
        QCOMPARE(placed.group, TaskGroup::review);
        QCOMPARE(placed.order, 300);
        QVERIFY(placed.backlog);
        QCOMPARE(placed.timerStartedAt, task.timerStartedAt);
        QCOMPARE(placed.fetchedAt, fetched);
        // Putting the two changed fields back restores the original, so no other field can have
        // been touched.
        QCOMPARE(placed.copy({.group = TaskGroup::todo, .order = 5}), task);
        QCOMPARE(task.copy({}), task);
        QCOMPARE(task.copy({.images = QList<TaskImage>{{1, "/x.png"}}}).images.size(), 1);
    }

    void dateOfIso_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");

        QTest::newRow("date") << "2025-03-07" << QDate(2025, 3, 7);
        // Only the first ten characters are read. The day is the one written, without a shift into
        // local time, so a deadline shows the same date in every zone.
        QTest::newRow("time and zone ignored") << "2025-03-07T23:00:00Z" << QDate(2025, 3, 7);
        QTest::newRow("negative zone ignored") << "2025-03-07T01:00:00-11:00" << QDate(2025, 3, 7);
        // Month and day need two digits; this text has only eight characters.
        QTest::newRow("too short") << "2025-3-7" << QDate();
        QTest::newRow("no dashes") << "2025/03/07" << QDate();
        // Long enough at ten characters, but splitting at the dashes gives 2025, 03, 0 and an
        // empty part, four where three are needed.
        QTest::newRow("four parts") << "2025-03-0-" << QDate();
        QTest::newRow("letters") << "2025-0x-07" << QDate();
        // QDate itself rejects month 13, so the surplus has to be worked out before the date is
        // built: one month past December 2025 is January 2026.
        QTest::newRow("month 13 carries over") << "2025-13-01" << QDate(2026, 1, 1);
        // February 2025 has 28 days, so day 30 lies two days past its end: 2 March.
        QTest::newRow("30 February carries over") << "2025-02-30" << QDate(2025, 3, 2);
        // Day 0 is one step before the 1st, here the last day of February.
        QTest::newRow("day 0 is the day before") << "2025-03-00" << QDate(2025, 2, 28);
        QTest::newRow("month 0 is December before") << "2025-00-10" << QDate(2024, 12, 10);
        QTest::newRow("empty") << "" << QDate();
    }

    void dateOfIso()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        // An invalid date stands for "no value" so that both cases fit one column. The namespace
        // is spelled out because the slot of the same name hides the function.
        QCOMPARE(velmora::dateOfIso(text).value_or(QDate()), expected);
        QCOMPARE(velmora::dateOfIso(std::nullopt), std::nullopt);
    }

    void periodStart_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("expected");

        // 3 March 2025 is a Monday and 9 March the Sunday of the same week, so the two times lie
        // at either end of one week.
        const QDateTime mondayAfternoon(QDate(2025, 3, 3), QTime(15, 20));
        const QDateTime sundayNight(QDate(2025, 3, 9), QTime(23, 59, 59));
        const QDateTime monday(QDate(2025, 3, 3), QTime(0, 0));
        QTest::newRow("week on a Monday") << "week" << mondayAfternoon << monday;
        // Weeks begin on Monday, so a Sunday belongs to the week that began six days earlier and
        // does not open a new one.
        QTest::newRow("week on a Sunday") << "week" << sundayNight << monday;
        // 2 April 2025 is a Wednesday; two days back is Monday 31 March, so the start may fall in
        // the month before.
        QTest::newRow("week across a month")
            << "week" << QDateTime(QDate(2025, 4, 2), QTime(9, 0)) << QDateTime(QDate(2025, 3, 31), QTime(0, 0));
        QTest::newRow("month") << "month" << sundayNight << QDateTime(QDate(2025, 3, 1), QTime(0, 0));
        QTest::newRow("today") << "today" << sundayNight << QDateTime(QDate(2025, 3, 9), QTime(0, 0));
        QTest::newRow("any other") << "all" << mondayAfternoon << monday;
    }

    void periodStart()
    {
        QFETCH(QString, period);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, expected);
        QCOMPARE(velmora::periodStart(period, now), expected);
    }

    void draftBody_data()
    {
        QTest::addColumn<TaskDraft>("draft");
        QTest::addColumn<QString>("body");
        // The port is set in the draft but does not appear in the body. An empty list of assignees
        // is written as [] and not left out.
        QTest::newRow("board task without assignees")
            << TaskDraft{.port = 101, .title = "Pier lights", .desc = "", .type = TaskType::bug,
                         .priority = TaskPriority::high, .level = TaskLevel::easy}
            << "{'title':'Pier lights','desc':'','type':'bug','priority':'high','level':'easy','status':'task',"
               "'assignee_ids':[]}";
        // Fields not set here show the defaults task, medium and normal. The assignees keep the
        // order given, 3 before 1, and the markup in the description is passed on unchanged.
        QTest::newRow("backlog with assignees")
            << TaskDraft{.title = "Docs", .desc = "Draft <b>1</b>", .assigneeIds = {3, 1}, .backlog = true}
            << "{'title':'Docs','desc':'Draft <b>1</b>','type':'task','priority':'medium','level':'normal',"
               "'status':'backlog','assignee_ids':[3,1]}";
    }

    void draftBody()
    {
        QFETCH(TaskDraft, draft);
        QFETCH(QString, body);
        // The bodies are compared as text, so the order of the keys counts as well as their
        // values. dump() without an argument writes no spaces, which is why the expected rows have
        // none.
        QCOMPARE(QString::fromStdString(draft.body().dump()), body.replace(u'\'', u'"'));
    }

    void timerSummary()
    {
        const TimerSummary summary = TimerSummary::fromJson(
            js("{'total': 9000, 'running': [{'id': 5, 'task': 201, 'is_running': true}],"
               " 'users': [{'user': {'id': 3, 'username': 'aiko.s', 'full_name': 'Aiko Sato'}, 'seconds': 5000,"
               "            'entries': 2, 'running': true}, {'seconds': 4000}],"
               " 'tasks': [{'task': {'id': 201, 'key': 'QXR', 'title': 'Pay', 'group': 'review'}, 'seconds': 7000},"
               "           {'task': {'id': 202, 'group': 'someday'}, 'seconds': 1500}, {'seconds': 500},"
               "           {'task': null, 'seconds': 1}]}"),
            fetched);
        // The total is read and not added up: the task rows come to 7000 + 1500 + 500 + 1 = 9001,
        // yet 9000 is expected.
        QCOMPARE(summary.total, 9000);
        QCOMPARE(summary.fetchedAt, fetched);
        QCOMPARE(summary.running.size(), 1);
        QCOMPARE(summary.running[0].taskId, 201);
        QVERIFY(summary.running[0].running);
        QCOMPARE(summary.running[0].startedAt, fetched); // no start: the time of reading
        // An entry without a user is kept with an empty person, no entries and a false flag, so
        // its 4000 seconds are not lost.
        QCOMPARE(summary.users,
                 (QList<UserTotal>{{Person{3, "aiko.s", "Aiko Sato", std::nullopt}, 5000, 2, true}, {Person{}, 4000, 0, false}}));
        // Rows without a task are kept too, each on its own: the last two both have id 0 and are
        // not merged. An absent task and a null one read the same.
        QCOMPARE(summary.tasks, (QList<TaskTotal>{{201, "QXR", "Pay", TaskGroup::review, 7000},
                                                  {202, "", "", TaskGroup::todo, 1500}, // an unknown group is todo
                                                  {0, "", "", TaskGroup::todo, 500},  // no task at all
                                                  {0, "", "", TaskGroup::todo, 1}}));
        QCOMPARE(TimerSummary::fromJson(js("{}"), fetched), (TimerSummary{.fetchedAt = fetched}));
    }

    void timerSummaryOfTheWrongShape_data()
    {
        // Each row breaks one value at a different depth. A single wrong type must make the whole
        // reading fail; no partly filled summary is returned.
        QTest::addColumn<QString>("json");
        QTest::newRow("users not a list") << "{'users': {'seconds': 1}}";
        QTest::newRow("a task total that is a number") << "{'tasks': [5]}";
        // In a total the task is an object, while a timer entry holds the bare id, so 201 is right
        // in the running list and wrong here.
        QTest::newRow("task not an object") << "{'tasks': [{'task': 201}]}";
        QTest::newRow("running flag as text") << "{'users': [{'running': 'yes'}]}";
        QTest::newRow("seconds as text") << "{'total': '90'}";
        QTest::newRow("running entry of the wrong kind") << "{'running': [{'user': 3}]}";
    }

    void timerSummaryOfTheWrongShape()
    {
        QFETCH(QString, json);
        // Passes only if this exception type is thrown; a normal return or an unrelated exception
        // fails the row.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, TimerSummary::fromJson(js(json.toUtf8().constData()), fetched));
    }

    void liveValues()
    {
        TaskItem task;
        task.spent = 4000;
        task.fetchedAt = fetched;
        QCOMPARE(task.liveSession(fetched), 0); // no timer, whatever is stored
        // 90.9 seconds before the moment asked for, so whole seconds are cut to 90. The stored
        // 4000 play no part, unlike in liveSpent.
        task.timerStartedAt = fetched.addMSecs(-90'900);
        QCOMPARE(task.liveSession(fetched), 90); // the session alone, truncated
        task.timerStartedAt = fetched.addSecs(30);
        QCOMPARE(task.liveSession(fetched), 0); // the service's clock is ahead
        // 3'000'000'000 seconds do not fit into a signed 32-bit number, so the difference must
        // stay in 64 bits throughout.
        task.timerStartedAt = fetched.addSecs(-3'000'000'000LL);
        QCOMPARE(task.liveSession(fetched), 3'000'000'000LL);

        TimerEntry entry;
        entry.seconds = 500;
        entry.startedAt = fetched.addSecs(-10);
        QCOMPARE(entry.liveSeconds(fetched), 500); // stopped: what is stored
        entry.running = true;
        QCOMPARE(entry.liveSeconds(fetched), 10); // running: since the start, the stored ones not added
        entry.startedAt = fetched.addSecs(5);
        // A start in the future gives 0 and never a negative time.
        QCOMPARE(entry.liveSeconds(fetched), 0);

        const TaskItem withOne = task.withImages({{4, "/i/4.png"}});
        QCOMPARE(withOne.images, (QList<TaskImage>{{4, "/i/4.png"}}));
        // Putting the old, empty list back gives an equal task, so withImages changes the images
        // and nothing else.
        QCOMPARE(withOne.withImages(task.images), task);
    }

    void portMemberAndClosed()
    {
        const PortRef port = PortRef::fromJson(
            js("{'id': 101, 'status': 'track', 'role': 'owner', 'is_admin': false, 'deadline': '2025-05-01',"
               " 'team': [{'user': {'id': 1, 'username': 'dilnoza'}, 'title': 'Owner', 'role': 'owner'},"
               "          {'user': {'id': 4, 'username': 'lena_w'}, 'title': 'QA', 'role': 'accepted'},"
               "          {'user': {'id': 4, 'username': 'lena_again'}, 'role': 'accepted'}]}"));
        QCOMPARE(port.member(4)->title, "QA"); // the first entry of that user
        QCOMPARE(port.member(1)->role, "owner");
        // A user who is not in the team gives an empty optional, so callers must check before
        // using the entry.
        QCOMPARE(port.member(9), std::nullopt);
        QCOMPARE(port.member(0), std::nullopt);

        // Closing returns a changed copy; the port it is called on keeps its status, as the two
        // checks below show.
        const PortRef closed = port.asClosed();
        QVERIFY(closed.isClosed());
        QVERIFY(!port.isClosed());
        // Built by hand from the open port with only the status changed, so the comparison also
        // proves that the team, role and deadline came along.
        PortRef expected = port;
        expected.status = "done";
        QCOMPARE(closed, expected);
        // Closing a port that is already closed changes nothing.
        QCOMPARE(closed.asClosed(), closed);
    }

    void periodStartIsLocalMidnightForUtcInput()
    {
        // The test runs five hours ahead of UTC: 23:30 UTC on Sunday is Monday 04:30 there.
        const QDateTime now(QDate(2025, 3, 9), QTime(23, 30), Qt::UTC);
        // Midnight is taken after converting to local time. Working on the UTC date would give 9
        // March for the day and 3 March for the week.
        QCOMPARE(velmora::periodStart(u"today", now), QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
        QCOMPARE(velmora::periodStart(u"week", now), QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
        // Checked separately because QDateTime equality compares instants: a UTC value for the
        // same moment would pass the two lines above.
        QCOMPARE(velmora::periodStart(u"today", now).timeSpec(), Qt::LocalTime);
    }
};

// Lets another main() run this class among others. The result is that of qExec: 0 when all tests
// passed, otherwise the number of failures.
int runTaskModelsTests(int argc, char **argv)
{
    TestTaskModels test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_task_models.moc"
