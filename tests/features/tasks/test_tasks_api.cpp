// The tasks client against the stand-in service: what each endpoint sends, how
// answers are read, and that the service's state follows the writes.
#include "core/network/live_client.h"
#include "features/tasks/data/tasks_api.h"
#include "standin/routes_images.h"
#include "standin/standin_server.h"
#include "support/api_support.h"
#include "support/coro.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace velmora;
using standin::StandinServer;
using test::queryOf;
using test::str;

// One call of the client; answers a short text of what came back.
using TasksCall = std::function<QString(TasksApi &)>;
// QTest keeps table cells as QVariants, so a std::function can be a column type, and be read back
// by QFETCH, only once it is declared as a metatype.
Q_DECLARE_METATYPE(TasksCall)

namespace {




// A page answer of `count` task objects, ids from `firstId`, with or without a next page.
std::string taskPage(int count, int firstId, bool next)
{
    // The client must ignore two fields here. The count of 99999 never matches the results, and
    // the next link names page 2 whichever page is served. The tests that use this page show that
    // only the presence of a next link matters and that the client counts the page numbers itself.
    Json results = Json::array();
    // Each element carries a group as well as a running flag, so the same page can be read as
    // tasks, ports or timer entries, depending on the path it is served under.
    for (int i = 0; i < count; ++i)
        results.push_back({{"id", firstId + i}, {"group", "done"}, {"is_running", true}});
    return Json{{"count", 99999}, {"next", next ? Json("http://x/?page=2") : Json()}, {"results", results}}.dump();
}

// Field errors are pairs with the field name first. Only the name is compared, so tests do not
// depend on the wording of a refusal.
bool hasFieldError(const ApiException &e, const QString &field)
{
    const auto &errors = e.fieldErrors();
    return std::any_of(errors.begin(), errors.end(), [&](const auto &error) { return error.first == field; });
}

// Local midnight of 3 March 2025; the test runs five hours ahead of UTC.
const QDateTime march3 = QDateTime(QDate(2025, 3, 3), QTime(0, 0));

} // namespace

// Every test run, and every data row, gets its own service, client and API object from init, so
// writes, faults and logged requests never leak from one run into the next. Tests drive the API
// object, then look at its answer, at the service's request log, or at a second read that shows
// what was stored. Scripted faults replace the service's own answers where a test needs a shape or
// a status that the demo data does not give. The class is declared in a .cpp file, which is why
// the moc output is included at the end.
class TestTasksApi : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<TasksApi> m_api;
    // The client holds a pointer to this object, so a new token put here counts for later requests
    // without building the client again. It lives as long as the test class, longer than any
    // client that points to it.
    test::FakeAuth m_auth;

    StandinServer &server() { return *m_server; }
    TasksApi &api() { return *m_api; }

    // Tokens come from the current service, so each new service needs a new sign-in. It goes
    // straight to the server object and leaves no entry in the request log, which lets tests
    // expect exactly one entry after one call. Calling it again in the middle of a test switches
    // the user.
    void signInAs(int userId) { m_auth.access = QString::fromStdString(server().signIn(userId).access); }

    // Answers a null value when nothing was logged. The entry is copied out, so later requests do
    // not change it.
    Json lastRequest()
    {
        const auto log = server().requests();
        return log.empty() ? Json() : log.back();
    }

private slots:
    void init()
    {
        m_server = std::make_unique<StandinServer>();
        m_server->start();
        m_client =
            std::make_unique<ApiClient>([] { return QStringLiteral("en"); }, QString::fromStdString(server().origin()));
        m_client->auth = &m_auth;
        m_api = std::make_unique<TasksApi>(*m_client);
        // User 1 is the default for every test; those that need another view of the data sign in
        // again.
        signInAs(1);
    }

    void cleanup()
    {
        // Torn down in the reverse order of init, because the API object was built on the client
        // and the client talks to the service.
        m_api.reset();
        m_client.reset();
        m_server.reset();
    }

    // Each row names one client call and everything expected of it: the single request it sends,
    // and a short text made from its answer. The calls are only stored here and run later in
    // endpoints(), each against a fresh service, so a row that writes, such as the deletion of
    // task 203, does not disturb the rows after it.
    void endpoints_data()
    {
        QTest::addColumn<TasksCall>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("query");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("answer"); // "*": whatever the demo holds

        // The values must be streamed in the order of the addColumn calls and with exactly their
        // types, hence the explicit conversions to QString; QTest stops on a type that does not
        // match the column.
        const auto row = [](const char *name, TasksCall call, const char *method, const char *path, QStringList query,
                            const char *body, const char *answer) {
            QTest::newRow(name) << call << QString(method) << QString(path) << query << QString(body)
                                << QString(answer);
        };
        // The rows capture this helper and the next one by value, since they are called after this
        // function has returned and its locals are gone.
        const auto count = [](const auto &list) { return QString::number(list.size()); };
        const auto timer = [](const TaskItem &t) { return QString(t.timerStartedAt ? "running" : "stopped"); };
        // The end of every paged list query. Queries are compared as ordered lists, so filters
        // have to come before the paging: a port filter gives port=101, page=1, page_size=100.
        const QStringList list{"page=1", "page_size=100"};

        row("task", [](TasksApi &a) { return test::await(a.task(201)).title; },
            "GET", "/ports/tasks/201/", {}, "", "Berth map loads slowly on 3G");
        row("tasks", [=](TasksApi &a) { return count(test::await(a.tasks())); },
            "GET", "/ports/tasks/", list, "", "30");
        // The status "task" stands for tasks on the board and leaves the backlog out, so this row
        // expects 10 where the unfiltered list above expects 30 from all ports.
        row("tasks of a port, board only",
            [=](TasksApi &a) { return count(test::await(a.tasks({.port = 101, .status = "task"}))); },
            "GET", "/ports/tasks/", QStringList{"port=101", "status=task"} + list, "", "10");
        row("tasks of an assignee", [=](TasksApi &a) { return count(test::await(a.tasks({.assignee = 1}))); },
            "GET", "/ports/tasks/", QStringList{"assignee=1"} + list, "", "3");
        row("teamPorts", [=](TasksApi &a) { return count(test::await(a.teamPorts())); },
            "GET", "/ports/", QStringList{"role=team"} + list, "", "4");
        row("port", [](TasksApi &a) { return test::await(a.port("NQ4TZP")).name; },
            "GET", "/ports/NQ4TZP/", {}, "", "Harbor mobile app");
        // Page 1 and a size of 25 are sent although the call names neither. All 18 entries of this
        // port fit on that page, which timerSummaryAddsUp relies on.
        row("timerEntries", [=](TasksApi &a) { return count(test::await(a.timerEntries(101)).entries); },
            "GET", "/ports/timers/", {"port=101", "page=1", "page_size=25"}, "", "18");
        // The local start is sent in UTC: midnight on 3 March less five hours is 19:00 on 2 March.
        // The optional filters stand between the port and the paging.
        row("timerEntries since, for a user, page 2",
            [=](TasksApi &a) { return count(test::await(a.timerEntries(102, march3, 5, 2)).entries); },
            "GET", "/ports/timers/", {"port=102", "since=2025-03-02T19:00:00.000Z", "user=5", "page=2", "page_size=25"},
            "", "*");
        // Asks for one page of 50 without a page number, unlike the other lists, because this call
        // never goes on to a second page.
        row("runningTimers", [=](TasksApi &a) { return count(test::await(a.runningTimers())); },
            "GET", "/ports/timers/", {"running=1", "page_size=50"}, "", "5");
        row("startTimer", [=](TasksApi &a) { return timer(test::await(a.startTimer(203))); },
            "POST", "/ports/tasks/203/timer/start/", {}, "", "running");
        row("pauseTimer", [=](TasksApi &a) { return timer(test::await(a.pauseTimer(203))); },
            "POST", "/ports/tasks/203/timer/pause/", {}, "", "stopped");
        // The expected body has title before order, the order of insertion and not of the
        // alphabet, so the JSON type has to keep its keys as they were added.
        row("update",
            [](TasksApi &a) {
                Json body{{"title", "Offline banner wording"}, {"order", 150}};
                return test::await(a.update(203, std::move(body))).title;
            },
            "PATCH", "/ports/tasks/203/", {}, "{\"title\":\"Offline banner wording\",\"order\":150}",
            "Offline banner wording");
        // The answer is the numeric value of the enumerator, so reordering TaskGroup changes the
        // expected 3.
        row("move", [](TasksApi &a) { return QString::number(int(test::await(a.move(203, TaskGroup::done)).group)); },
            "PATCH", "/ports/tasks/203/", {}, "{\"group\":\"done\"}", "3");
        // Without a second argument the call takes the task out of the backlog, which is sent as
        // the status "task"; there is no separate backlog field.
        row("setBacklog", [](TasksApi &a) { return QString(test::await(a.setBacklog(206)).backlog ? "in" : "out"); },
            "PATCH", "/ports/tasks/206/", {}, "{\"status\":\"task\"}", "out");
        row("sortByPriority",
            [](TasksApi &a) { return QString::number(test::await(a.sortByPriority(101, TaskGroup::todo)).size()); },
            "POST", "/ports/tasks/sort-by-priority/", {}, "{\"port\":101,\"group\":\"todo\"}", "3");
        // Fields the draft leaves unset are still sent with their defaults, here an empty desc and
        // medium priority. The backlog flag becomes the status "backlog".
        row("create: port first, then the draft's seven keys",
            [](TasksApi &a) {
                return test::await(a.create({.port = 101, .title = "Tide table", .type = TaskType::story,
                                             .level = TaskLevel::hard, .assigneeIds = {3}, .backlog = true}))
                    .title;
            },
            "POST", "/ports/tasks/", {},
            "{\"port\":101,\"title\":\"Tide table\",\"desc\":\"\",\"type\":\"story\",\"priority\":\"medium\","
            "\"level\":\"hard\",\"status\":\"backlog\",\"assignee_ids\":[3]}",
            "Tide table");
        // An empty assignee list is sent as [] and not left out, and a draft without the backlog
        // flag goes to the board.
        row("create on the board without assignees",
            [](TasksApi &a) { return QString(test::await(a.create({.port = 101, .title = "Buoys"})).backlog ? "b" : "t"); },
            "POST", "/ports/tasks/", {},
            "{\"port\":101,\"title\":\"Buoys\",\"desc\":\"\",\"type\":\"task\",\"priority\":\"medium\","
            "\"level\":\"normal\",\"status\":\"task\",\"assignee_ids\":[]}",
            "t");
        // There is no answer to read, so the text only shows that the call came back without an
        // exception.
        row("del", [](TasksApi &a) { test::await(a.del(203)); return QString("gone"); },
            "DELETE", "/ports/tasks/203/", {}, "", "gone");
        row("taskTimers", [=](TasksApi &a) { return count(test::await(a.taskTimers(201))); },
            "GET", "/ports/tasks/201/timers/", {}, "", "*");
        row("timerSummary of everybody, all time",
            [](TasksApi &a) { return QString(test::await(a.timerSummary(101)).total > 0 ? "some" : "none"); },
            "GET", "/ports/timers/summary/", {"port=101"}, "", "some");
        row("timerSummary since a local start, for a user",
            [](TasksApi &a) { return QString::number(test::await(a.timerSummary(102, march3, 5)).total); },
            "GET", "/ports/timers/summary/", {"port=102", "since=2025-03-02T19:00:00.000Z", "user=5"}, "", "*");
    }

    // Runs one row. The log must hold exactly one entry, so a hidden retry or an extra page would
    // fail the row as surely as a wrong path. The size is checked before the entry is read, since
    // QCOMPARE leaves the function on a mismatch.
    void endpoints()
    {
        QFETCH(TasksCall, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QStringList, query);
        QFETCH(QString, body);
        QFETCH(QString, answer);

        QString answered;
        try {
            answered = call(api());
        } catch (const ApiException &e) {
            // The failure becomes the answer text, so a refused call shows the service's reason in
            // the mismatch message.
            answered = e.toString();
        }
        // For "*" the answer depends on the demo data or the clock, so such a row checks only the
        // request.
        if (answer != "*")
            QCOMPARE(answered, answer);
        const auto log = server().requests();
        QCOMPARE(log.size(), std::size_t(1));
        const Json &entry = log.front();
        QCOMPARE(str(entry["method"]), method);
        QCOMPARE(str(entry["path"]), path);
        QCOMPARE(queryOf(entry), query);
        QCOMPARE(str(entry["body"]), body);
    }

    // Guards the upper limit on paging: 50 pages of 100 give 5000 items, and then the client stops
    // without an error although a next page is still offered. The pages all hold the ids 1 to 100,
    // so the count also shows that repeated ids are kept.
    void listsStopAfterFiftyPages()
    {
        // The service announces a next page every time.
        server().addFault(
            {.method = "GET", .path = "/ports/tasks/", .status = 200, .body = taskPage(100, 1, true), .times = 0});
        // The fault matches method and path but not the query, so it serves every page, and port 7
        // need not exist. With times set to 0 it never runs out.
        const QList<TaskItem> tasks = test::await(api().tasks({.port = 7}));
        QCOMPARE(tasks.size(), 5000);
        const auto log = server().requests();
        QCOMPARE(log.size(), std::size_t(50));
        QCOMPARE(queryOf(log.front()), (QStringList{"port=7", "page=1", "page_size=100"}));
        QCOMPARE(queryOf(log.back()), (QStringList{"port=7", "page=50", "page_size=100"}));
        // One list, one fetch time.
        QVERIFY(std::all_of(tasks.begin(), tasks.end(),
                            [&](const TaskItem &t) { return t.fetchedAt == tasks[0].fetchedAt; }));
    }

    // Faults on one path are used up in the order they were added. The first serves two full pages
    // and the second the short last one, which gives 100 + 100 + 3 = 203 ports. That last page
    // starts at id 201, so the last id is 203 as well.
    void listsFollowNextPages()
    {
        server().addFault(
            {.method = "GET", .path = "/ports/", .status = 200, .body = taskPage(100, 1, true), .times = 2});
        server().addFault({.method = "GET", .path = "/ports/", .status = 200, .body = taskPage(3, 201, false)});
        const QList<PortRef> ports = test::await(api().teamPorts());
        QCOMPARE(ports.size(), 203);
        QCOMPARE(ports.last().id, 203);
        QCOMPARE(server().requestCount("GET", "/ports/"), std::size_t(3));

        // A failing page fails the whole list.
        server().clearRequests();
        server().addFault({.method = "GET", .path = "/ports/tasks/", .status = 200, .body = taskPage(100, 1, true)});
        // The first page has already been read when this one fails. The caller gets the exception
        // and not the 100 tasks so far, and the count of two requests shows that a 503 is not
        // tried again.
        server().addFault({.method = "GET", .path = "/ports/tasks/", .status = 503});
        QVERIFY_THROWS_EXCEPTION(ApiException, test::await(api().tasks()));
        QCOMPARE(server().requestCount("GET", "/ports/tasks/"), std::size_t(2));
    }

    // A next page is always on offer here, yet one request is all that may be logged.
    void runningTimersReadsTheFirstPageOnly()
    {
        server().addFault(
            {.method = "GET", .path = "/ports/timers/", .status = 200, .body = taskPage(50, 1, true), .times = 0});
        const QList<TimerEntry> running = test::await(api().runningTimers());
        QCOMPARE(running.size(), 50);
        QVERIFY(running.front().running);
        QCOMPARE(server().requests().size(), std::size_t(1));
    }

    void timerLogPages()
    {
        server().addFault({.method = "GET", .path = "/ports/timers/", .status = 200, .body = taskPage(25, 1, true)});
        const QDateTime before = QDateTime::currentDateTime();
        // Page 3 is fetched alone. Whether there is more comes from the next link of that page and
        // not from its size; the two empty arguments are the start and the user.
        const TimerLog log = test::await(api().timerEntries(101, std::nullopt, std::nullopt, 3));
        QCOMPARE(log.entries.size(), 25);
        QVERIFY(log.hasMore);
        QVERIFY(log.fetchedAt >= before);

        // The demo log of a port, newest first; someone who does not manage it sees only their own.
        const TimerLog all = test::await(api().timerEntries(101));
        QVERIFY(!all.hasMore);
        QVERIFY(std::is_sorted(all.entries.begin(), all.entries.end(),
                               [](const TimerEntry &a, const TimerEntry &b) { return a.startedAt > b.startedAt; }));
        QSet<qint64> people;
        for (const TimerEntry &e : all.entries)
            people << e.user.id;
        QVERIFY(people.size() > 1);
        // User 3 does not manage the port and asks for the entries of user 4. The service answers
        // with those of user 3 and does not refuse. The check for an empty list matters, because
        // the loop below would pass on no entries at all.
        signInAs(3);
        const TimerLog own = test::await(api().timerEntries(101, std::nullopt, 4));
        QVERIFY(!own.entries.isEmpty());
        for (const TimerEntry &e : own.entries)
            QCOMPARE(e.user.id, 3);
        // Since the start of this period: only what began after it.
        const QDateTime since = QDateTime::currentDateTime().addSecs(-6 * 3600);
        // An entry may begin up to one second before the requested start without failing the test.
        for (const TimerEntry &e : test::await(api().timerEntries(101, since)).entries)
            QVERIFY(e.startedAt >= since.addSecs(-1));
    }

    void portUidIsOnePathSegment()
    {
        // The slash, question mark, equals sign and hash must arrive encoded as %2F, %3F, %3D and
        // %23. Left as they are, they would split the uid into a longer path, a query and a
        // fragment. The call still throws, because no port has this uid.
        QVERIFY_THROWS_EXCEPTION(ApiException, test::await(api().port("A/B?x=1#y")));
        QCOMPARE(str(lastRequest()["target"]), "/ports/A%2FB%3Fx%3D1%23y/");
        server().clearRequests();
        // Encoding does not help with these. Dots need no encoding, and URL handling folds dot
        // segments away, so ".." would turn /ports/../ into the root, while an empty uid would
        // leave no segment at all. The client therefore answers not_found itself, and the log
        // stays empty.
        for (const QString uid : {"", ".", ".."}) {
            try {
                test::await(api().port(uid));
                QFAIL("a dot segment was fetched");
            } catch (const ApiException &e) {
                QCOMPARE(e.code(), "not_found");
            }
        }
        QCOMPARE(server().requests().size(), std::size_t(0));
    }

    // Keeps two kinds of failure apart. A successful status with a body of the wrong shape gives a
    // JsonTypeError: an array for an object, an object for an array, or a null among the results.
    // An error status gives an ApiException that carries the status and the service's detail as
    // its message.
    void answersOfTheWrongShape()
    {
        server().addFault({.method = "GET", .path = "/ports/tasks/201/", .status = 200, .body = "[1, 2]"});
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, test::await(api().task(201)));
        server().addFault(
            {.method = "POST", .path = "/ports/tasks/sort-by-priority/", .status = 200, .body = "{\"id\": 5}"});
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, test::await(api().sortByPriority(101, TaskGroup::todo)));
        server().addFault({.method = "GET", .path = "/ports/tasks/", .status = 200, .body = "{\"results\": [null]}"});
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, test::await(api().tasks()));
        server().addFault(
            {.method = "PATCH", .path = "/ports/tasks/203/", .status = 404, .body = "{\"detail\": \"Gone\"}"});
        try {
            test::await(api().move(203, TaskGroup::review));
            QFAIL("no failure");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode(), 404);
            QCOMPARE(e.message(), "Gone");
        }
    }

    // The JSON is written with single quotes to keep the rows readable, and sortAnswer swaps them
    // for double quotes before parsing. A value in these rows therefore cannot contain an
    // apostrophe.
    void sortAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("orders");

        QTest::newRow("malformed elements skipped")
            << "[{'id': 5, 'order': 100}, {'id': 6}, 'x', {'id': 7, 'order': 200}]"
            << "5:100,7:200";
        // Both id and order must be whole numbers: a null id, an order of 1.5 and an id given as
        // text are all dropped without an error. Negative orders are allowed, so only 9:-1 is
        // left.
        QTest::newRow("nulls and other kinds skipped") << "[{'id': null, 'order': 1}, {'id': 2, 'order': 1.5}, {'id': "
                                                          "'3', 'order': 3}, [4, 4], null, {'id': 9, 'order': -1}]"
                                                       << "9:-1";
        // The position comes from the first mention and the value from the last. Task 1 is named
        // with order 1 and then 3, so it stays in front and ends as 1:3.
        QTest::newRow("a task named twice keeps its first place")
            << "[{'id': 1, 'order': 1}, {'id': 2, 'order': 2}, {'id': 1, 'order': 3}]"
            << "1:3,2:2";
        QTest::newRow("empty") << "[]"
                               << "";
    }

    // Calls the static reader directly, without a request. The pairs are joined in iteration
    // order, so the text checks the sequence as well as the values.
    void sortAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, orders);
        QStringList pairs;
        for (const auto &[id, order] : TasksApi::ordersFromJson(Json::parse(answer.replace(u'\'', u'"').toStdString())))
            pairs << QStringLiteral("%1:%2").arg(id).arg(order);
        QCOMPARE(pairs.join(u','), orders);
    }

    void writesReachTheService()
    {
        // The first demo user's timer runs on a task of the second port; starting another stops it.
        const auto ownRunning = [this] {
            // The running list covers teammates too, so it is filtered down to user 1.
            QList<qint64> tasks;
            for (const TimerEntry &e : test::await(api().runningTimers()))
                if (e.user.id == 1)
                    tasks << e.taskId;
            return tasks;
        };
        const QList<qint64> before = ownRunning();
        QCOMPARE(before.size(), 1);
        const TaskItem wasRunning = test::await(api().task(before.front()));
        QVERIFY(wasRunning.timerStartedAt);

        // A user has at most one running timer, so this start has to stop the one found above. The
        // checks that follow read both sides of that change from the service, and the time spent
        // on the old task must not have shrunk.
        const TaskItem started = test::await(api().startTimer(204));
        QVERIFY(started.timerStartedAt);
        QCOMPARE(ownRunning(), (QList<qint64>{204}));
        const TaskItem stopped = test::await(api().task(before.front()));
        QCOMPARE(stopped.timerStartedAt, std::nullopt);
        QVERIFY(stopped.spent >= wasRunning.spent);

        const TaskItem paused = test::await(api().pauseTimer(204));
        QCOMPARE(paused.timerStartedAt, std::nullopt);
        QVERIFY(ownRunning().isEmpty());

        // Moves, reorders and the backlog show in the next load.
        test::await(api().move(204, TaskGroup::review));
        Json order{{"order", 77}};
        test::await(api().update(204, std::move(order)));
        test::await(api().setBacklog(206));
        // Loaded again from the service, so the checks see what was stored and not just what the
        // writes answered.
        const QList<TaskItem> tasks = test::await(api().tasks({.port = 101}));
        const auto find = [&](qint64 id) {
            // The search result is dereferenced without a check, so it may only be asked for tasks
            // that are in the loaded list.
            return *std::find_if(tasks.begin(), tasks.end(), [id](const TaskItem &t) { return t.id == id; });
        };
        QCOMPARE(find(204).group, TaskGroup::review);
        QCOMPARE(find(204).order, 77);
        QVERIFY(!find(206).backlog);

        // Sorting stores the new orders: high first, in steps of 100.
        const TaskOrders sorted = test::await(api().sortByPriority(101, TaskGroup::todo));
        QVERIFY(!sorted.empty());
        QList<TaskItem> todo;
        for (const TaskItem &t : test::await(api().tasks({.port = 101, .status = "task"})))
            if (t.group == TaskGroup::todo)
                todo << t;
        // Equal sizes together with a matching order for each task mean that the answer covers
        // exactly the board tasks of the group, with none missing and none extra.
        QCOMPARE(todo.size(), qsizetype(sorted.size()));
        for (const TaskItem &t : todo)
            QCOMPARE(sorted.of(t.id), t.order);
        std::sort(todo.begin(), todo.end(), [](const TaskItem &a, const TaskItem &b) { return a.order < b.order; });
        QCOMPARE(todo.front().priority, TaskPriority::high);
        QCOMPARE(todo.front().order, 100);
        // Relies on the enumerators running from high to low urgency, so that high is the smallest
        // value. Tasks of equal priority may stand in any order among themselves.
        QVERIFY(std::is_sorted(todo.begin(), todo.end(),
                               [](const TaskItem &a, const TaskItem &b) { return a.priority < b.priority; }));
    }

    // This endpoint answers with a plain array, not with a page object that has results and a next
    // link. The demo data shows the service's own order, newest first, and the scripted answers
    // show how the client reads the array.
    void taskTimersReadABareList()
    {
        const QList<TimerEntry> entries = test::await(api().taskTimers(201));
        QVERIFY(!entries.isEmpty());
        for (const TimerEntry &e : entries)
            QCOMPARE(e.taskId, 201);
        QVERIFY(std::is_sorted(entries.begin(), entries.end(),
                               [](const TimerEntry &a, const TimerEntry &b) { return a.startedAt > b.startedAt; }));

        server().addFault({.method = "GET", .path = "/ports/tasks/201/timers/", .status = 200,
                           .body = R"([{"id": 1, "task": 201, "seconds": 60}, {"id": 2, "task": 201}])"});
        // The second entry has no seconds and is still accepted: a missing field is allowed, a
        // field of the wrong type is not.
        const QList<TimerEntry> served = test::await(api().taskTimers(201));
        QCOMPARE(served.size(), 2);
        QCOMPARE(served[0].id, 1); // the answer's order
        QCOMPARE(served[0].seconds, 60);

        // A page, an element that is no object, a wrong field: the reader's type error.
        for (const char *body : {R"({"count": 0, "results": []})", R"([{"id": 1}, 7])", R"([{"seconds": "60"}])"}) {
            server().addFault({.method = "GET", .path = "/ports/tasks/201/timers/", .status = 200, .body = body});
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, test::await(api().taskTimers(201)));
        }
        server().addFault({.method = "GET", .path = "/ports/timers/summary/", .status = 200, .body = "[]"});
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, test::await(api().timerSummary(101)));
    }

    // Checks the summary against itself, against the task and log endpoints, and then under
    // narrower filters and for another user.
    void timerSummaryAddsUp()
    {
        const auto sums = [](const TimerSummary &s) {
            qint64 users = 0, tasks = 0;
            for (const UserTotal &u : s.users)
                users += u.seconds;
            for (const TaskTotal &t : s.tasks)
                tasks += t.seconds;
            return std::pair{users, tasks};
        };
        const QDateTime before = QDateTime::currentDateTime();
        const TimerSummary all = test::await(api().timerSummary(101));
        QVERIFY(all.fetchedAt >= before);
        // The same time is split in two ways, by person and by task, so both sums have to equal
        // the total.
        QCOMPARE(sums(all), std::pair(all.total, all.total));
        QVERIFY(all.users.size() > 1);
        QVERIFY(std::is_sorted(all.users.begin(), all.users.end(),
                               [](const UserTotal &a, const UserTotal &b) { return a.seconds > b.seconds; }));
        QVERIFY(std::is_sorted(all.tasks.begin(), all.tasks.end(),
                               [](const TaskTotal &a, const TaskTotal &b) { return a.seconds > b.seconds; }));
        // The demo has a teammate's timer running on this port; their line says so.
        QVERIFY(!all.running.isEmpty());
        for (const TimerEntry &e : all.running) {
            QVERIFY(e.running);
            const auto line = std::find_if(all.users.begin(), all.users.end(),
                                           [&](const UserTotal &u) { return u.user.id == e.user.id; });
            QVERIFY(line != all.users.end() && line->running);
        }
        // The tasks carry their group, and the log holds the entries the summary counts.
        const TaskItem first = test::await(api().task(all.tasks.front().id));
        QCOMPARE(all.tasks.front().group, first.group);
        QCOMPARE(all.tasks.front().key, first.key);
        qint64 entries = 0;
        for (const UserTotal &u : all.users)
            entries += u.entries;
        // The log call reads a single page of 25, so this holds only while the demo log of the
        // port fits on one page.
        QCOMPARE(entries, test::await(api().timerEntries(101)).entries.size());

        // A shorter period holds less; one member's summary only their lines.
        const TimerSummary recent = test::await(api().timerSummary(101, QDateTime::currentDateTime().addDays(-2)));
        // Needs demo entries older than two days; without them both totals would be equal.
        QVERIFY(recent.total < all.total);
        const TimerSummary one = test::await(api().timerSummary(101, std::nullopt, 4));
        QCOMPARE(one.users.size(), 1);
        QCOMPARE(one.users[0].user.id, 4);

        // Someone who does not manage the port gets only their own lines, whoever they ask for.
        signInAs(3);
        // The requested user 4 is replaced by the signed-in user 3, the same rule as for the timer
        // log.
        const TimerSummary own = test::await(api().timerSummary(101, std::nullopt, 4));
        QCOMPARE(own.users.size(), 1);
        QCOMPARE(own.users[0].user.id, 3);
        for (const TimerEntry &e : own.running)
            QCOMPARE(e.user.id, 3);

        // A port outside the user's teams is not found.
        try {
            test::await(api().timerSummary(999));
            QFAIL("a stranger's port was summed up");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode(), 404);
        }
    }

    // Follows one task from creation to deletion, reading it back through a separate request each
    // time, so the answers to the writes are not taken as proof of what is stored.
    void createAndDeleteReachTheService()
    {
        const TaskItem created =
            test::await(api().create({.port = 101, .title = "Moorings", .desc = "North quay", .priority = TaskPriority::low,
                                      .assigneeIds = {1, 3}}));
        QVERIFY(created.id > 0);
        QCOMPARE(created.portId, 101);
        QVERIFY(!created.key.isEmpty());
        QCOMPARE(created.desc, "North quay");
        QCOMPARE(created.priority, TaskPriority::low);
        QCOMPARE(created.assignees.size(), 2);
        QVERIFY(!created.backlog);
        const TaskItem stored = test::await(api().task(created.id));
        QCOMPARE(stored.title, "Moorings");
        QCOMPARE(stored.assignees, created.assignees);

        test::await(api().del(created.id));
        // failureOf gives the exception as an optional that is empty when the call succeeds. It
        // has to be verified before it is dereferenced.
        const auto gone = test::failureOf(api().task(created.id));
        QVERIFY(gone);
        QCOMPARE(gone->statusCode(), 404);

        // A stranger to the port cannot add to it; the field error names the port.
        const auto refused = test::failureOf(api().create({.port = 999, .title = "X"}));
        QVERIFY(refused);
        // Creating in a foreign port is a 400 with a field error, whereas asking for the summary
        // of the same port is a 404.
        QCOMPARE(refused->statusCode(), 400);
        QVERIFY(hasFieldError(*refused, "port"));
    }

    void imagesAreStoredAndServedWithAuthorisation()
    {
        QTemporaryDir dir;
        // The file object goes out of scope on return, which closes the file and puts the bytes on
        // disk before an upload reads them.
        const auto write = [&](const QString &name, const std::string &bytes) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(bytes.data(), qint64(bytes.size()));
            return file.fileName();
        };
        const std::string png = standin::mediaImage("pier", 8);
        const QString picture = write("pier.png", png);

        const TaskImage image = test::await(api().addImage(201, picture));
        QVERIFY(image.id > 0);
        QCOMPARE(image.url, QStringLiteral("/ports/tasks/201/images/%1/").arg(image.id));
        // Taken before any further call, since the next request would become the last one in the
        // log.
        const Json upload = lastRequest();
        QCOMPARE(str(upload["path"]), "/ports/tasks/201/images/");
        QVERIFY(upload["fields"] == Json::array()); // no other form fields
        QCOMPARE(upload["files"].size(), std::size_t(1));
        QCOMPARE(str(upload["files"][0]["name"]), "image");
        QCOMPARE(str(upload["files"][0]["filename"]), "pier.png");
        QCOMPARE(upload["files"][0]["size"].get<std::size_t>(), png.size());

        // The url is served to the team with a token, and to nobody without one.
        QCOMPARE(test::await(m_client->bytes(image.url)).toStdString(), png);
        // The final false sends the request without the token, which is how an anonymous visitor
        // is played.
        const auto anonymous = test::failureOf(m_client->get(image.url, {}, false));
        QVERIFY(anonymous);
        QCOMPARE(anonymous->statusCode(), 401);
        // The list holds this one image and no other, so the task started without images. The
        // count of ten below builds on that.
        QCOMPARE(test::await(api().task(201)).images, (QList<TaskImage>{image}));

        // Not an image, and the eleventh image, are refused under the field "image".
        const auto notImage = test::failureOf(api().addImage(201, write("notes.png", "plain text")));
        QVERIFY(notImage);
        QCOMPARE(notImage->statusCode(), 400);
        QVERIFY(hasFieldError(*notImage, "image"));
        // Starts at 1 because the pier picture already takes one place, and the refused text file
        // took none. Nine more bring the task to the limit of ten.
        for (int i = 1; i < 10; ++i)
            test::await(api().addImage(201, picture));
        const auto eleventh = test::failureOf(api().addImage(201, picture));
        QVERIFY(eleventh);
        QCOMPARE(eleventh->statusCode(), 400);
        QVERIFY(hasFieldError(*eleventh, "image"));
        QCOMPARE(test::await(api().task(201)).images.size(), 10);

        // Removing one frees its place and its url.
        test::await(m_client->del(image.url));
        QCOMPARE(test::await(api().task(201)).images.size(), 9);
        const auto removed = test::failureOf(m_client->bytes(image.url));
        QVERIFY(removed);
        QCOMPARE(removed->statusCode(), 404);
        const auto again = test::failureOf(m_client->del(image.url));
        QVERIFY(again);
        QCOMPARE(again->statusCode(), 404);
        // Would throw if the removal had not freed a place. The refused second deletion did not
        // change the count.
        test::await(api().addImage(201, picture));
    }

    // The client finds the problem before it sends anything. The failure has the code "file" and
    // status 0, since there was no answer to take a status from.
    void addImageOfAMissingFileSendsNothing()
    {
        const auto failure = test::failureOf(api().addImage(201, QStringLiteral("/nonexistent/velmora/pier.png")));
        QVERIFY(failure);
        QCOMPARE(failure->code(), "file");
        QCOMPARE(failure->statusCode(), 0);
        QCOMPARE(server().requests().size(), std::size_t(0));
    }

    // The stand-in's scripted fault lets the first requests through and still logs what every one sent.
    void faultAfterTheFirstRequests()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("quay.png"));
        file.open(QIODevice::WriteOnly);
        const std::string png = standin::mediaImage("quay", 4);
        file.write(png.data(), qint64(png.size()));
        // Closed by hand because the object lives until the end of the test, and buffered bytes
        // might otherwise be missing from the uploads.
        file.close();

        // The first upload passes, the second meets the fault, and the third passes again because
        // the fault is used up. The task therefore ends with two images.
        server().addFault({.method = "POST", .path = "/ports/tasks/201/images/", .status = 500,
                           .body = R"({"detail": "Storage is down"})", .after = 1});
        QVERIFY(test::failureOf(api().addImage(201, file.fileName())) == std::nullopt);
        const auto second = test::failureOf(api().addImage(201, file.fileName()));
        QVERIFY(second);
        QCOMPARE(second->statusCode(), 500);
        QCOMPARE(second->message(), "Storage is down");
        QVERIFY(test::failureOf(api().addImage(201, file.fileName())) == std::nullopt); // `times` is 1
        QCOMPARE(test::await(api().task(201)).images.size(), 2);

        const auto log = server().requests();
        // Three uploads and the read of the task. The loop below covers only the uploads, and the
        // one that failed must be logged with its file like the others.
        QCOMPARE(log.size(), std::size_t(4));
        for (std::size_t i = 0; i < 3; ++i) {
            QCOMPARE(log[i]["files"].size(), std::size_t(1));
            QCOMPARE(str(log[i]["files"][0]["name"]), "image");
            QCOMPARE(str(log[i]["files"][0]["filename"]), "quay.png");
            QCOMPARE(log[i]["files"][0]["size"].get<std::size_t>(), png.size());
            QVERIFY(log[i]["fields"] == Json::array());
        }
        QCOMPARE(log[1]["status"].get<int>(), 500);

        // Any route, any body; a dropped request is logged with its body too.
        const TaskGroup before = test::await(api().task(203)).group;
        server().clearRequests();
        // Two creations pass and the third is refused, so the entries at index 1 and 2 carry 201
        // and 400.
        server().addFault({.method = "POST", .path = "/ports/tasks/", .status = 400, .body = R"({"title": ["No."]})",
                           .times = 1, .after = 2});
        // Qt sends a request once more when a kept-alive connection closes without an answer.
        server().addFault({.method = "PATCH", .path = "/ports/tasks/203/", .drop = true, .times = 0});
        for (const char *title : {"One", "Two", "Three"})
            test::failureOf(api().create({.port = 101, .title = title}));
        QVERIFY(test::failureOf(api().move(203, TaskGroup::review)));
        server().clearFaults();
        // Copied before the closing read of task 203, so that everything from index 3 on is an
        // attempt of the dropped move. There may be one or more of these, which is why only a
        // minimum size is checked.
        const auto writes = server().requests();
        QVERIFY(writes.size() >= 4);
        QCOMPARE(writes[1]["status"].get<int>(), 201);
        QCOMPARE(writes[2]["status"].get<int>(), 400);
        QVERIFY(str(writes[2]["body"]).contains("\"title\":\"Three\""));
        for (std::size_t i = 3; i < writes.size(); ++i) {
            QVERIFY(writes[i]["dropped"].get<bool>());
            QCOMPARE(str(writes[i]["body"]), "{\"group\":\"review\"}");
        }
        QCOMPARE(test::await(api().task(203)).group, before); // the route never ran
    }

    // Task writes are announced as changes of their port, images included.
    void writesAnnounceTheirPort_data()
    {
        QTest::addColumn<TasksCall>("call");
        QTest::addColumn<int>("writes");
        const auto png = [] {
            // Static, because the rows run after this function has returned and a local folder
            // would be deleted with its file by then. The picture is written on the first call and
            // reused later.
            static QTemporaryDir dir;
            QFile file(dir.filePath("buoy.png"));
            if (!file.exists() && file.open(QIODevice::WriteOnly))
                file.write(QByteArray::fromStdString(standin::mediaImage("buoy", 4)));
            return file.fileName();
        };
        QTest::newRow("create") << TasksCall([](TasksApi &a) {
            return QString::number(test::await(a.create({.port = 101, .title = "Fenders"})).id);
        }) << 1;
        QTest::newRow("delete") << TasksCall([](TasksApi &a) { test::await(a.del(203)); return QString(); }) << 1;
        // The editor removes an image through the REST client itself.
        QTest::newRow("add and remove an image") << TasksCall([this, png](TasksApi &a) {
            const TaskImage image = test::await(a.addImage(201, png()));
            return str(test::await(m_client->del(image.url)));
        }) << 2;
    }

    // Opens the live connection, runs the row's writes and expects one port event for each of
    // them, all naming port 101. That holds for image changes too, although their requests name
    // only the task.
    void writesAnnounceTheirPort()
    {
        QFETCH(TasksCall, call);
        QFETCH(int, writes);
        LiveClient live(*m_client);
        QList<LiveEvent> events;
        // Declared after the list it fills, so the subscription ends first and no event can reach
        // a list that is already gone.
        const Subscription listening =
            live.of({QStringLiteral("port")}).listen([&](const LiveEvent &e) { events << e; });
        live.start();
        // The write waits for the connection, so its announcement cannot be sent before anyone
        // listens.
        QTRY_VERIFY(live.connected().value());
        call(api());
        // Events arrive through the event loop some time after the call returns, so the comparison
        // is repeated until it holds or times out.
        QTRY_COMPARE(events.size(), writes);
        for (const LiveEvent &e : events)
            QCOMPARE(e.port, std::optional<qint64>(101));
    }

    // Managing a port takes ownership or the admin flag; an accepted member has neither. A closed
    // port still appears in the list.
    void teamPortsCarryTheUsersRole()
    {
        const QList<PortRef> ports = test::await(api().teamPorts());
        QCOMPARE(ports.size(), 4);
        QCOMPARE(ports[0].role, QString("owner"));
        QVERIFY(ports[0].canManage());
        QCOMPARE(ports[1].role, QString("accepted"));
        QVERIFY(!ports[1].canManage());
        QVERIFY(ports[2].isClosed());
        QVERIFY(!ports[0].team.isEmpty());

        // The same endpoint gives a different list for another user: three ports instead of four,
        // the first manageable through the admin flag and not through ownership.
        signInAs(2); // an admin of the first port, owner of the second, member of the kiosk port
        const QList<PortRef> theirs = test::await(api().teamPorts());
        QCOMPARE(theirs.size(), 3);
        QVERIFY(theirs[0].isAdmin);
        QVERIFY(theirs[0].canManage());
        QCOMPARE(theirs[1].role, QString("owner"));
    }
};

// Runs the whole class and hands back the result of qExec, which is 0 only when no test failed.
// The arguments go through unchanged, so QTest's own options, such as the name of a single test,
// work here.
int runTasksApiTests(int argc, char **argv)
{
    TestTasksApi test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tasks_api.moc"
