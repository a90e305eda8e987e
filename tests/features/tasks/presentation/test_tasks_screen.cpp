// The user's own task list at "/tasks" in the signed-in shell against the stand-in.
#include "app/router.h"
#include "app/shell/app_scaffold.h"
#include "core/theme/app_theme.h"
#include "core/widgets/board/board_group.h"
#include "core/widgets/board/board_row.h"
#include "core/widgets/board/status_cell.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/views/async_view.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_text_field.h"
#include <QLineEdit>
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/controls/segmented_control.h"
#include "core/widgets/controls/select_button.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/side_pane/side_pane_host.h"
#include "features/tasks/presentation/task_detail.h"
#include "features/tasks/presentation/task_overview.h"
#include "features/tasks/presentation/task_editor.h"
#include "features/tasks/presentation/task_quick_add.h"
#include "features/tasks/presentation/running_timers.h"
#include "features/tasks/presentation/task_buttons.h"
#include "features/tasks/presentation/task_row.h"
#include "features/tasks/presentation/tasks_filters.h"
#include "features/tasks/presentation/tasks_screen.h"
#include "support/app_fixture.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>

using namespace velmora;

namespace {

// The tail follows the id's slash and brings its own closing one: taskPath(7) gives
// "/ports/tasks/7/" and taskPath(7, "timer/start/") gives "/ports/tasks/7/timer/start/".
// countRequests compares whole strings, so a tail without its last slash would count as no request
// at all.
std::string taskPath(qint64 id, const std::string &tail = {})
{
    return "/ports/tasks/" + std::to_string(id) + "/" + tail;
}

// Counts the recorded requests whose method and path both match exactly. The query is recorded
// under a key of its own, so it plays no part here; boardLoads() reads it where it matters.
int countRequests(const std::vector<Json> &requests, const std::string &method, const std::string &path)
{
    int n = 0;
    for (const Json &r : requests)
        n += r["method"] == method && r["path"] == path;
    return n;
}

// The pointer leads into the list's own storage and holds only until that list changes. After a
// _replace, a _remove or an answer from the server, look the task up again or keep a copy. Null
// when no task has the id.
const TaskItem *findTask(const QList<TaskItem> &tasks, qint64 id)
{
    for (const TaskItem &t : tasks)
        if (t.id == id)
            return &t;
    return nullptr;
}

// Climbs from the row's parent to the nearest enclosing scroll area; null when the row sits in
// none.
QScrollArea *listScroll(QWidget *row)
{
    for (QWidget *p = row->parentWidget(); p; p = p->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(p))
            return scroll;
    return nullptr;
}

// Scrolls the list as a user would until the task's row is in sight, where it is built; the
// row then shown, null if it never is (a redraw may replace the rows meanwhile).
TaskRow *bringIntoSight(_TasksContent *content, qint64 id)
{
    TaskRow *row = nullptr;
    // The row is looked up afresh on each try, because the one found a moment ago may have been
    // replaced by a redraw. Scrolling is repeated too: rows built on the way can move the wanted
    // one out of sight again.
    QTest::qWaitFor([&] {
        row = content->rowOf(id);
        // A row not found leaves the scroll area null as well, so this try does nothing and the
        // wait goes on.
        if (QScrollArea *scroll = row ? listScroll(row) : nullptr)
            scroll->ensureWidgetVisible(row);
        return row && row->isBuilt();
    });
    // After a timeout the last row found may still be unbuilt; checking again turns that into
    // null, so callers can use row() and statusCell() on whatever they get.
    return row && row->isBuilt() ? row : nullptr;
}

// Unlike listScroll this starts at the view itself, so a focused row counts as its own. A null
// view, as when nothing has the focus, gives null.
TaskRow *rowAround(QWidget *view)
{
    for (QWidget *p = view; p; p = p->parentWidget())
        if (auto *row = qobject_cast<TaskRow *>(p))
            return row;
    return nullptr;
}

} // namespace

// Each test builds its own app, mostly through open(), and works on the screen's content directly
// as well as through its widgets. The helpers stand outside the private slots, since Qt Test runs
// every private slot as a test, apart from the _data functions and cleanup().
class TestTasksScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;

    // Starts the app, signs in, places a TasksScreen and waits for its content. The content is
    // null until the first load is in, and the result is null if that takes over ten seconds, so
    // callers check it before use. The width decides the layout: the tests take 480 as narrow,
    // 1000 as wide without a docked pane, and 1200 as split.
    _TasksContent *open(const QString &login = QStringLiteral("dilnoza"), int width = 1100,
                        std::optional<QString> storedScope = std::nullopt, int height = 820)
    {
        m_app = std::make_unique<test::HostedApp>(width, height);
        // Written and awaited before the sign-in and before the screen exists, so the choice is
        // already in the store when the screen comes to read it.
        if (storedScope)
            test::await(m_app->store->writeString(QString::fromLatin1(_TasksContent::scopeKey), *storedScope));
        // The default login takes the fixture's own sign-in; another login goes through the auth
        // service with the demo Telegram code.
        if (login == u"dilnoza")
            m_app->signIn(login);
        else
            test::await(test::signInAs(m_app->services->auth(), login, QStringLiteral("telegram"),
                                       QString::fromLatin1(standin::demoTelegramCode)));
        auto *screen = m_app->place(new TasksScreen, 1);
        if (!QTest::qWaitFor([screen] { return screen->content() != nullptr; }, 10000))
            return nullptr;
        return screen->content();
    }

    // The running timers arrive on their own, after the list, and push it down once laid out.
    static bool timersLaidOut(_TasksContent *content)
    {
        // Both blocks must be there and the widget must have the height it asks for. Waiting for
        // the blocks alone would be too early, as the list below still moves when the height
        // catches up.
        _RunningTimers *timers = content->runningTimers();
        const auto laidOut = [timers] {
            // A widget whose height depends on its width is measured at its present width;
            // otherwise its size hint tells the height.
            return timers->myTimer() && timers->teamTimers()
                   && timers->height() == (timers->hasHeightForWidth() ? timers->heightForWidth(timers->width())
                                                                       : timers->sizeHint().height());
        };
        return QTest::qWaitFor(laidOut, test::awaitLimitMs);
    }

    // Requests of the user's board tasks, all ports.
    int boardLoads() const
    {
        // The query is a list of name and value pairs, so the pair status=task has to be searched
        // for. A request for another status on the same path adds nothing.
        int n = 0;
        for (const Json &r : m_app->server->requests())
            if (r["method"] == "GET" && r["path"] == "/ports/tasks/")
                for (const Json &pair : r["query"])
                    n += pair[0] == "status" && pair[1] == "task";
        return n;
    }

private slots:
    // Qt Test calls this after every test and every data row, also after a failed one, so no app
    // outlives its test.
    void cleanup() { m_app.reset(); }

    // Ports and board tasks are asked for together; the backlog never shows.
    void landingShowsTheBoardTasks()
    {
        _TasksContent *content = open();
        QVERIFY(content);
        // open() returns the content alone; the screen around it, which holds the scaffold and its
        // title, is found through the window.
        auto *screen = m_app->window->findChild<TasksScreen *>();
        QCOMPARE(screen->scaffold()->title(), QStringLiteral("My tasks"));
        QVERIFY(!content->all().isEmpty());
        for (const TaskItem &task : content->all())
            QVERIFY(!task.backlog);
        QVERIFY(!content->groups().isEmpty());
        int asked = 0;
        for (const Json &r : m_app->server->requests())
            if (r["method"] == "GET" && r["path"] == "/ports/tasks/")
                for (const Json &pair : r["query"])
                    asked += pair[0] == "status" && pair[1] == "task";
        // At least one is enough here; theFirstLoadGoesOutBeforeTheFirstShow pins the exact number
        // of loads.
        QVERIFY(asked >= 1);
        QCOMPARE(content->rows().size() > 0, true);
    }

    // The landing page asks for its tasks as soon as the router places it, before the window is first
    // shown; shown, it takes that answer over instead of asking again.
    void theFirstLoadGoesOutBeforeTheFirstShow()
    {
        // open() is not used, since it places a TasksScreen of its own. Here the page must be the
        // one the router puts up after the sign-in.
        m_app = std::make_unique<test::HostedApp>(1100, 820);
        const auto taskLoads = [this] { return boardLoads(); };
        m_app->signIn(QStringLiteral("dilnoza"));
        // The window is not shown yet, so a load counted here can only come from the page being
        // placed.
        QTRY_COMPARE(taskLoads(), 1);
        auto *screen = m_app->window->findChild<TasksScreen *>();
        QVERIFY(screen);
        // No async view exists before the first show: the request is out, but nothing has been set
        // up to display its answer.
        QVERIFY(!screen->asyncView());
        m_app->show();
        QTRY_VERIFY(screen->content());
        QVERIFY(!screen->content()->all().isEmpty());
        // Still one after the content is in, which proves that the early answer was used. A second
        // load at show would make it two.
        QCOMPARE(taskLoads(), 1);
    }

    // An early answer that a port change overtook before the first show is asked for again.
    void aPortChangeBeforeTheFirstShowLoadsAgain()
    {
        m_app = std::make_unique<test::HostedApp>(1100, 820);
        m_app->signIn(QStringLiteral("dilnoza"));
        // The early load must be out before the change is sent, or there would be no answer for
        // the change to overtake.
        QTRY_COMPARE(boardLoads(), 1);
        LiveEvent change;
        change.type = QStringLiteral("port");
        change.port = 101;
        m_app->services->onLive(change);
        // The change gets a second on the fixture's clock and a turn of the event loop before
        // show(), so it is taken in while the page is still unseen.
        m_app->clock.advance(std::chrono::seconds(1));
        QCoreApplication::processEvents();
        auto *screen = m_app->window->findChild<TasksScreen *>();
        QVERIFY(screen);
        m_app->show();
        QTRY_VERIFY(screen->content());
        // One load from the placing and one from the show: the overtaken answer was dropped and
        // asked for again just once.
        QCOMPARE(boardLoads(), 2);
    }

    // A start while another timer runs: the other shows paused, frozen at the answer, with no
    // request of its own; a second start meanwhile does nothing.
    void startPausesTheOtherTimer()
    {
        _TasksContent *content = open();
        QVERIFY(content);
        const TaskItem *startable = nullptr;
        QList<qint64> runningIds;
        for (const TaskItem &t : content->all()) {
            if (t.timerStartedAt)
                runningIds << t.id;
            else if (!startable && content->_mayAct(t)
                     && (t.group == TaskGroup::todo || t.group == TaskGroup::progress))
                startable = &t;
        }
        QVERIFY(startable);
        // A copy, because startable points into the list, which _replace changes a few lines down.
        const TaskItem b = *startable;
        // The other running timer is a copy of b under an id the server does not know, started 30
        // seconds ago with 100 already spent. A request of its own for it would therefore stand
        // out in the log.
        TaskItem a = b;
        a.id = 990001;
        a.key = QStringLiteral("RUN");
        a.timerStartedAt = m_app->services->now().addSecs(-30);
        a.fetchedAt = m_app->services->now();
        a.spent = 100;
        content->_replace(a);
        // Looked up again after _replace and copied, so that later changes to the list cannot
        // touch what is handed to _timer.
        const TaskItem other = *findTask(content->all(), b.id);
        // Neither call is awaited. The first marks b busy before it returns, so the second meets a
        // busy screen and must send nothing.
        auto first = content->_timer(other, true);
        auto second = content->_timer(other, true);
        QCOMPARE(content->busyId(), std::optional<qint64>(b.id));
        QTRY_VERIFY(!content->busyId());
        // Taken once busyId has cleared, so the expected time runs up to the answer and not just
        // to the press. liveSpent adds the running part to the 100 already there.
        const QDateTime answeredAt = m_app->services->now();
        const TaskItem *pausedA = findTask(content->all(), a.id);
        QVERIFY(pausedA);
        QVERIFY(!pausedA->timerStartedAt);
        QCOMPARE(pausedA->spent, a.liveSpent(answeredAt));
        const TaskItem *startedB = findTask(content->all(), b.id);
        QVERIFY(startedB && startedB->timerStartedAt);
        // The timers that ran before the test began stop as well, not just the one added above.
        for (qint64 id : runningIds)
            QVERIFY(!findTask(content->all(), id)->timerStartedAt);
        const auto requests = m_app->server->requests();
        // Two calls, one start request. The pause of a is worked out on the screen alone, so its
        // path shows no request.
        QCOMPARE(countRequests(requests, "POST", taskPath(b.id, "timer/start/")), 1);
        QCOMPARE(countRequests(requests, "POST", taskPath(a.id, "timer/pause/")), 0);
        QTRY_VERIFY(content->rowOf(b.id));
        auto *button = qobject_cast<TaskPlayButton *>(content->_action(*startedB));
        QVERIFY(button && button->isRunning());
        QCOMPARE(button->text(), QStringLiteral("Pause"));
        // _action hands over a new control that has no parent taking care of it here, so the test
        // deletes it itself.
        delete button;
    }

    // The block's pause stops the user's own timer; a task the list does not hold stays out of it.
    void pauseFromTheBlock_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::newRow("listed task") << true;
        QTest::newRow("task not in the list") << false;
    }
    void pauseFromTheBlock()
    {
        QFETCH(bool, listed);
        _TasksContent *content = open();
        QVERIFY(content);
        // The running timers load apart from the list, so the block may not be there when open()
        // returns.
        QTRY_VERIFY(content->runningTimers() && content->runningTimers()->myTimer());
        _MyTimer *mine = content->runningTimers()->myTimer();
        qint64 taskId = 0;
        // Takes the first running entry that belongs to the signed-in user; the other entries are
        // colleagues' timers.
        for (const TimerEntry &e : *m_app->services->runningTimers.value())
            if (!taskId && e.user.id == content->_me())
                taskId = e.taskId;
        // The task starts out listed in both cases; the second case then takes it off the list,
        // while its timer keeps running in the block.
        QVERIFY(findTask(content->all(), taskId));
        if (!listed)
            content->_remove(taskId);
        // Taken after the removal, so the unlisted case can compare the whole list and would
        // notice the answer slipping the task back in.
        const QList<TaskItem> before = content->all();
        // Counted before the press, so that a higher number later proves the timers were asked for
        // again because of the pause.
        const size_t looks = m_app->server->requestCount("GET", "/ports/timers/");
        QVERIFY(mine->pauseButton()->activate());
        // Checked without waiting: the press marks the task busy at once, ahead of any answer.
        QCOMPARE(content->busyId(), std::optional<qint64>(taskId));
        QTRY_VERIFY(!content->busyId());
        QCOMPARE(countRequests(m_app->server->requests(), "POST", taskPath(taskId, "timer/pause/")), 1);
        QTRY_VERIFY(m_app->server->requestCount("GET", "/ports/timers/") > looks);
        if (listed) {
            const TaskItem *paused = findTask(content->all(), taskId);
            QVERIFY(paused && !paused->timerStartedAt);
            QCOMPARE(content->all().size(), before.size());
        } else {
            // The whole list is compared, so neither a new entry nor a changed neighbour would
            // pass.
            QCOMPARE(content->all(), before);
        }
        // The block drops the user's timer when the fresh timers arrive, which may be later than
        // the end of the busy state.
        QTRY_VERIFY(!content->runningTimers()->myTimer());
    }

    // What a row's control offers.
    void rowControl_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<qint64>("spent");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("backlog");
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<QString>("offered"); // "" none, "Reopen", or the play button's text
        // Time already spent makes the difference between the two labels: with 0 the button says
        // "Start", with 5 in the next row it says "Resume".
        QTest::newRow("todo, no time") << int(TaskGroup::todo) << qint64(0) << false << false << false << "Start";
        QTest::newRow("progress, time") << int(TaskGroup::progress) << qint64(5) << false << false << false
                                        << "Resume";
        QTest::newRow("review") << int(TaskGroup::review) << qint64(0) << false << false << false << "";
        QTest::newRow("backlog") << int(TaskGroup::todo) << qint64(0) << false << true << false << "";
        QTest::newRow("closed port") << int(TaskGroup::todo) << qint64(0) << false << false << true << "";
        // A running timer wins over the group and over a closed port, so in this row and the next
        // "Pause" is still offered where nothing could be started.
        QTest::newRow("running in review") << int(TaskGroup::review) << qint64(9) << true << false << false
                                           << "Pause";
        QTest::newRow("running in a closed port") << int(TaskGroup::progress) << qint64(9) << true << false << true
                                                  << "Pause";
        // A done task can be reopened while its port is open; the row below has the same task in a
        // closed port and gets no control.
        QTest::newRow("done") << int(TaskGroup::done) << qint64(9) << false << false << false << "Reopen";
        QTest::newRow("done in a closed port") << int(TaskGroup::done) << qint64(9) << false << false << true << "";
    }
    void rowControl()
    {
        QFETCH(int, group);
        QFETCH(qint64, spent);
        QFETCH(bool, running);
        QFETCH(bool, backlog);
        QFETCH(bool, closedPort);
        QFETCH(QString, offered);
        _TasksContent *content = open();
        QVERIFY(content);
        // Finds the first closed port and the first open one the user manages as owner or admin.
        // An open port where the user is a plain member is passed over, since missing rights could
        // then explain a missing control.
        std::optional<PortRef> openPort, closed;
        for (const PortRef &port : content->_ports()) {
            const bool manages = port.role == QStringLiteral("owner") || port.isAdmin;
            if (port.status == QStringLiteral("done"))
                closed = closed ? closed : port;
            else if (manages)
                openPort = openPort ? openPort : port;
        }
        QVERIFY(openPort && closed);
        // A copy is altered and given straight to _action, so each case sets exactly the fields
        // that matter and the list stays as loaded.
        TaskItem task = content->all().first();
        task.portId = closedPort ? closed->id : openPort->id;
        task.group = TaskGroup(group);
        task.spent = spent;
        task.backlog = backlog;
        task.timerStartedAt = running ? std::optional<QDateTime>(m_app->services->now()) : std::nullopt;
        // Null is a valid result and means the row offers no control; otherwise the new widget
        // belongs to the test and goes at the end.
        std::unique_ptr<QWidget> control(content->_action(task));
        if (offered.isEmpty()) {
            QVERIFY(!control);
        } else if (offered == QStringLiteral("Reopen")) {
            // "Reopen" is an icon button without a text, so its tooltip is what can be compared.
            auto *button = qobject_cast<AppIconButton *>(control.get());
            QVERIFY(button);
            QCOMPARE(button->tooltip(), offered);
        } else {
            auto *button = qobject_cast<TaskPlayButton *>(control.get());
            QVERIFY(button);
            QCOMPARE(button->text(), offered);
            QCOMPARE(button->isRunning(), running);
        }
    }

    // A refused move toasts and puts back that task alone.
    void refusedMoveRestoresTheTask()
    {
        _TasksContent *content = open();
        QVERIFY(content);
        TaskRow *row = nullptr;
        for (TaskRow *r : content->rows())
            if (!row && r->task().group == TaskGroup::todo && content->_canMove(r->task()))
                row = r;
        QVERIFY(row);
        // Passed on by id, since scrolling may replace the row found above; the pointer is set to
        // the one now shown.
        row = bringIntoSight(content, row->task().id);
        QVERIFY(row);
        // The state before the move, kept as a copy for the full comparison at the end.
        const TaskItem task = row->task();
        // The fault is in place before the press and matches the PATCH of this task alone, so
        // other requests are answered as usual.
        m_app->server->addFault({.method = "PATCH", .path = taskPath(task.id), .status = 400,
                                 .body = R"({"detail":"Not now."})"});
        QVERIFY(row->statusCell()->pressable()->activate());
        QTRY_VERIFY(ModalOverlay::top());
        SelectTile *progress = nullptr;
        for (SelectTile *tile : ModalOverlay::top()->findChildren<SelectTile *>())
            if (tile->title().contains(QStringLiteral("In progress")))
                progress = tile;
        QVERIFY(progress);
        QVERIFY(progress->activate());
        QTRY_COMPARE(countRequests(m_app->server->requests(), "PATCH", taskPath(task.id)), 1);
        QTRY_COMPARE(findTask(content->all(), task.id)->group, TaskGroup::todo);
        // The group alone would not tell whether other fields had been left changed by the move.
        QCOMPARE(*findTask(content->all(), task.id), task);
    }

    // Only the service's answer leaves or enters the list: a backlog task leaves, an unknown one goes first.
    void replacePlacesTheAnswer()
    {
        _TasksContent *content = open();
        QVERIFY(content);
        const qsizetype count = content->all().size();
        TaskItem second = content->all().at(1);
        second.backlog = true;
        content->_replace(second);
        // With n tasks before, the backlog answer leaves n - 1; the unknown task added below
        // brings the list back to n.
        QCOMPARE(content->all().size(), count - 1);
        QVERIFY(!findTask(content->all(), second.id));
        // Copied after the removal and given an id no loaded task has, so _replace finds nothing
        // to swap and has to insert.
        TaskItem fresh = content->all().first();
        fresh.id = 990002;
        content->_replace(fresh);
        QCOMPARE(content->all().first().id, qint64(990002));
        QCOMPARE(content->all().size(), count);
    }

    // Someone who manages nothing sees only what is assigned to them, whatever was stored, and
    // gets no switch, no "New task" and no quick add.
    void managerlessSeesAssignedOnly_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1000;
        QTest::newRow("narrow") << 480;
    }
    void managerlessSeesAssignedOnly()
    {
        QFETCH(int, width);
        // "team" is stored on purpose: the choice must be overruled once the user turns out to
        // manage nothing.
        _TasksContent *content = open(QStringLiteral("dilnoza"), width, QStringLiteral("team"));
        QVERIFY(content);
        // The same tasks are loaded again with every port turned into a plain membership. Both
        // fields have to change, because either the owner role or the admin flag makes the user a
        // manager.
        auto loaded = std::make_shared<_Loaded>();
        loaded->tasks = content->all();
        for (PortRef port : content->_ports()) {
            port.role = QStringLiteral("member");
            port.isAdmin = false;
            loaded->ports.append(port);
        }
        content->setLoaded(loaded);
        QVERIFY(!content->_canOversee());
        QVERIFY(!content->_teamScope());
        // Nowhere to write means no port for a new task either, which is why createPort() is
        // empty.
        QVERIFY(content->_writable().isEmpty());
        QVERIFY(!content->createPort());
        const qint64 me = content->_me();
        for (const TaskItem &task : content->_tasks())
            QVERIFY(task.isAssignedTo(me));
        // The parts are looked up by object name, so null means they were not made, rather than
        // made and hidden.
        QVERIFY(!content->toolbar()->findChild<QWidget *>(QStringLiteral("scope")));
        QVERIFY(!content->toolbar()->findChild<QWidget *>(QStringLiteral("newTask")));
        QVERIFY(!content->quickAdd());
    }

    // No stored choice: Team; Mine is stored as "mine".
    void scopeIsRemembered()
    {
        _TasksContent *content = open();
        QVERIFY(content);
        QVERIFY(content->_teamScope());
        content->_setScope(false);
        QVERIFY(!content->_teamScope());
        // The list switches at once, while the write to the store finishes later and has to be
        // waited for.
        QTRY_COMPARE(m_app->store->readString(QString::fromLatin1(_TasksContent::scopeKey)),
                     std::optional<QString>(QStringLiteral("mine")));
        const qint64 me = content->_me();
        for (const TaskItem &task : content->_tasks())
            QVERIFY(task.isAssignedTo(me));
    }

    // A closed port never takes new tasks.
    void createPortIsWritable()
    {
        _TasksContent *content = open();
        QVERIFY(content);
        QVERIFY(content->createPort());
        // createPort() gives just an id; _portOf turns it into the port, whose status can then be
        // checked.
        const std::optional<PortRef> port = content->_portOf(*content->createPort());
        QVERIFY(port);
        QVERIFY(port->status != QStringLiteral("done"));
    }

    // --- toolbars and filters

    // The tab counts are those of the scope before the port and priority filters.
    void tabCountsComeBeforeTheFilters()
    {
        _TasksContent *content = open(QStringLiteral("dilnoza"), 1000);
        QVERIFY(content);
        // Both filters are set at once, with the port of the first task, so that this port is sure
        // to have a task.
        content->setFilter(content->filter().copyWith({.portId = content->all().first().portId, .highOnly = true}));
        auto *tabs = content->toolbar()->findChild<ChipGroup *>(QStringLiteral("tabs"));
        QVERIFY(tabs);
        // The chips are compared by position, so this order has to be the one the toolbar shows
        // them in.
        const QList<MyTab> order{MyTab::active, MyTab::doing, MyTab::done, MyTab::all};
        QCOMPARE(tabs->chips().size(), order.size());
        for (int i = 0; i < order.size(); ++i) {
            auto *chip = qobject_cast<Chip *>(tabs->chips()[i]);
            // The expected number comes from _tasks(), which is narrowed by the scope but not by
            // the filter.
            QCOMPARE(chip->option().count, std::optional<int>(int(tabCount(content->_tasks(), order[i]))));
        }
        // The filter must really take something away. If it let everything through, the counts
        // before and after would be equal and the loop above would prove nothing.
        QVERIFY(tabCount(content->_tasks(), MyTab::all) > tabCount(applyFilter(content->_tasks(), content->filter()), MyTab::all));
    }

    // The port select (and the panel's port section) needs tasks of two ports; a filter port no
    // longer among the tasks keeps filtering, with the empty text and the clear button.
    void portFilter_data()
    {
        QTest::addColumn<bool>("onePort");
        QTest::newRow("several ports") << false;
        QTest::newRow("one port left") << true;
    }
    void portFilter()
    {
        QFETCH(bool, onePort);
        _TasksContent *content = open(QStringLiteral("dilnoza"), 1000);
        QVERIFY(content);
        const QList<_TasksContent::PortEntry> ports = content->_filterPorts();
        // Three ports are needed: one loses its tasks in the reload, and the "several ports" case
        // must still have two left to keep the select.
        QVERIFY(ports.size() >= 3);
        QVERIFY(std::is_sorted(ports.begin(), ports.end(), [](auto &a, auto &b) { return a.name < b.name; }));
        auto *select = content->toolbar()->findChild<SelectButton *>(QStringLiteral("portFilter"));
        QVERIFY(select);
        QCOMPARE(select->label(), QStringLiteral("All ports"));
        QVERIFY(!select->isActive());
        const qint64 gone = ports.first().id;
        // The port that stays in the "one port left" case is chosen among the tasks of the active
        // tab, so the list has rows to show there once the filter is cleared.
        qint64 kept = 0;
        for (const TaskItem &task : inTab(content->_tasks(), MyTab::active))
            if (!kept && task.portId != gone)
                kept = task.portId;
        content->setFilter(content->filter().copyWith({.portId = gone}));
        // Looked up again after each change of filter or data, as the toolbar may have made a new
        // select by then.
        select = content->toolbar()->findChild<SelectButton *>(QStringLiteral("portFilter"));
        QCOMPARE(select->label(), ports.first().name);
        QVERIFY(select->isActive());
        for (TaskRow *row : content->rows())
            QCOMPARE(row->task().portId, gone);

        // A reload without that port's tasks, and maybe with one port only.
        auto loaded = std::make_shared<_Loaded>();
        // The ports stay complete and just the tasks are thinned out, since it is the tasks' ports
        // that decide what the select offers.
        loaded->ports = content->_ports();
        for (const TaskItem &task : content->all())
            if (task.portId != gone && (!onePort || task.portId == kept))
                loaded->tasks.append(task);
        content->setLoaded(loaded);
        QCOMPARE(content->filter().portId, std::optional<qint64>(gone));
        QVERIFY(content->rows().isEmpty());
        select = content->toolbar()->findChild<SelectButton *>(QStringLiteral("portFilter"));
        // Null exactly when a single port is left: the select goes in the one case and stays in
        // the other.
        QCOMPARE(select == nullptr, onePort);
        if (select) {
            // The filter still holds the missing port, but the select has no entry for it and
            // falls back to its unset look.
            QCOMPARE(select->label(), QStringLiteral("All ports"));
            QVERIFY(!select->isActive());
        }
        auto *empty = content->findChild<EmptyState *>();
        QVERIFY(empty && empty->message());
        QCOMPARE(empty->message()->text(), QStringLiteral("No tasks match these filters."));
        QApplication::processEvents();
        AppButton *clear = nullptr;
        // Buttons outside the app's window are passed over, so the one pressed is the one the user
        // sees.
        for (AppButton *button : content->findChildren<AppButton *>())
            if (button->label() == QStringLiteral("Clear filters") && button->window() == m_app->window.get())
                clear = button;
        QVERIFY(clear);
        QVERIFY(clear->activate());
        // Clearing goes back to the default filter, not merely to one without a port.
        QCOMPARE(content->filter(), TaskFilter());
        QVERIFY(!content->rows().isEmpty());
    }

    // The port sheet of the wide toolbar: a port sets the filter, "All ports" clears it.
    void portSheet()
    {
        _TasksContent *content = open(QStringLiteral("dilnoza"), 1000);
        QVERIFY(content);
        const _TasksContent::PortEntry port = content->_filterPorts().last();
        // Opens the sheet, taps the tile whose title contains the text and waits for the sheet to
        // close. Without that last wait the second pick could find the first sheet still on top.
        const auto pick = [&](const QString &title) {
            auto *select = content->toolbar()->findChild<SelectButton *>(QStringLiteral("portFilter"));
            QVERIFY(select && select->activate());
            QTRY_VERIFY(ModalOverlay::top());
            SelectTile *tile = nullptr;
            for (SelectTile *t : ModalOverlay::top()->findChildren<SelectTile *>())
                if (t->title().contains(title))
                    tile = t;
            QVERIFY(tile && tile->activate());
            QTRY_VERIFY(!ModalOverlay::top());
        };
        pick(port.name);
        // Waited for, since the choice may reach the filter only after the sheet has closed.
        QTRY_COMPARE(content->filter().portId, std::optional<qint64>(port.id));
        pick(QStringLiteral("All ports"));
        QTRY_VERIFY(!content->filter().portId);
    }

    // The narrow toolbar's filter button shows its dot while a filter is set; the modal shows
    // every change at once.
    void filterModal()
    {
        _TasksContent *content = open(QStringLiteral("dilnoza"), 480);
        QVERIFY(content);
        QVERIFY(content->filterButton());
        QVERIFY(!content->filterButton()->hasDot());
        QVERIFY(content->filterButton()->activate());
        QTRY_VERIFY(ModalOverlay::top());
        // The panel's views of now: those it replaced are hidden and go later.
        const auto item = [](const QString &label) -> _SideItem * {
            QApplication::processEvents();
            for (_SideItem *side : ModalOverlay::top()->findChildren<_SideItem *>())
                if (side->label() == label && !side->isHidden())
                    return side;
            return nullptr;
        };
        // Read while no filter is set, so the port is one the panel offers and "All ports" is the
        // entry switched on.
        const _TasksContent::PortEntry port = content->_filterPorts().first();
        QVERIFY(item(QStringLiteral("All ports")) && item(QStringLiteral("All ports"))->isOn());
        QVERIFY(item(port.name)->activate());
        QCOMPARE(content->filter().portId, std::optional<qint64>(port.id));
        QVERIFY(item(port.name)->isOn());
        QVERIFY(!item(QStringLiteral("All ports"))->isOn());
        QVERIFY(content->filterButton()->hasDot());
        QVERIFY(item(QStringLiteral("High priority"))->activate());
        QVERIFY(content->filter().highOnly);
        QVERIFY(item(QStringLiteral("High priority"))->isOn());
        // A tap on the chosen port clears it.
        QVERIFY(item(port.name)->activate());
        QVERIFY(!content->filter().portId);
        QVERIFY(item(QStringLiteral("All ports"))->isOn());
        // The narrow layout has its scope switch inside the modal; the first segment is the user's
        // own tasks.
        auto *scope = ModalOverlay::top()->findChild<SegmentedControl *>(QStringLiteral("scope"));
        QVERIFY(scope);
        QVERIFY(scope->segments().first()->activate());
        QVERIFY(!content->_teamScope());
        // The modal stays open through all these changes, so several filters can be set in one go.
        QVERIFY(ModalOverlay::top());
    }

    // --- screen

    // A quick add in Mine of a task that is not the user's shows Team and stores it.
    void quickAddOfAnotherTaskShowsTeam()
    {
        _TasksContent *content = open();
        QVERIFY(content);
        // Starts from Mine, where a task assigned to nobody or to someone else would be hidden as
        // soon as it was made.
        content->_setScope(false);
        TaskQuickAdd *quick = content->quickAdd();
        QVERIFY(quick);
        quick->field()->setText(QStringLiteral("Label the spare fenders"));
        // Submits directly and waits for the answer, so the task exists before the scope is
        // checked.
        test::await(quick->_submit());
        QTRY_VERIFY(content->_teamScope());
        QTRY_COMPARE(m_app->store->readString(QString::fromLatin1(_TasksContent::scopeKey)),
                     std::optional<QString>(QStringLiteral("team")));
        QCOMPARE(content->all().first().title, QStringLiteral("Label the spare fenders"));
        // Being in the list is not enough: a row for the new task shows that the present scope and
        // tab let it through.
        QVERIFY(content->rowOf(content->all().first().id));
    }

    // A task made in the editor is put in place without switching the scope; the tab turns active.
    void editorKeepsTheScope()
    {
        _TasksContent *content = open(QStringLiteral("dilnoza"), 1000);
        QVERIFY(content);
        // Mine and the done tab are both places where a fresh task might not show. The scope must
        // stay all the same, while the tab has to change.
        content->_setScope(false);
        content->setTab(MyTab::done);
        auto *create = qobject_cast<Pressable *>(content->toolbar()->findChild<QWidget *>(QStringLiteral("newTask")));
        QVERIFY(create && create->activate());
        QTRY_VERIFY(ModalOverlay::top() && ModalOverlay::top()->findChild<TaskEditor *>());
        auto *editor = ModalOverlay::top()->findChild<TaskEditor *>();
        QTest::keyClicks(editor->titleField()->lineEdit(), QStringLiteral("Check the mooring log"));
        QVERIFY(editor->submitButton()->activate());
        // The empty check comes first because first() must not be called on an empty list.
        QTRY_VERIFY(!content->all().isEmpty() && content->all().first().title == QStringLiteral("Check the mooring log"));
        QVERIFY(!content->_teamScope());
        QCOMPARE(content->tab(), MyTab::active);
        // Reads "mine" from the store as well, so a switch to Team written behind the view's back
        // would show up.
        QTRY_COMPARE(m_app->store->readString(QString::fromLatin1(_TasksContent::scopeKey)),
                     std::optional<QString>(QStringLiteral("mine")));
    }

    // The done tab offers no quick add and shows one group, "Completed".
    void doneTab()
    {
        _TasksContent *content = open();
        QVERIFY(content);
        // The quick add is there to begin with, so its absence below is due to the tab.
        QVERIFY(content->quickAdd());
        content->setTab(MyTab::done);
        QVERIFY(!content->quickAdd());
        QCOMPARE(content->groups().size(), 1);
        QStringList texts;
        for (const DisplayText *text : content->groups().first()->findChildren<DisplayText *>())
            texts << text->text();
        // On failure the message lists the texts found, joined with a bar.
        QVERIFY2(texts.contains(QStringLiteral("Completed")), qPrintable(texts.join(u'|')));
    }

    // The first list's docked overview is made once a frame has shown the tasks; a later list
    // (another tab) brings its overview at once, so the pane never shows empty after a switch.
    void dockedOverviewFollowsTheFirstFrame()
    {
        _TasksContent *content = open(QStringLiteral("dilnoza"), 1200);
        QVERIFY(content);
        QTRY_VERIFY(content->_split());
        // The empty pane is what the host shows beside the list while no task is open; the cast
        // checks that it is the overview.
        auto *first = qobject_cast<TaskOverview *>(content->host()->emptyPane());
        QVERIFY(first);
        // Waited for here, but checked at once after the tab switch below. That difference is what
        // tells the two cases apart.
        QTRY_VERIFY(first->isBuilt());
        QVERIFY(first->sectionCaptions().contains(QStringLiteral("BY STATUS")));

        content->setTab(MyTab::doing);
        // Fetched again without running any events in between, so the new overview must already be
        // built when setTab returns.
        auto *next = qobject_cast<TaskOverview *>(content->host()->emptyPane());
        QVERIFY(next);
        QVERIFY(next->isBuilt());
        QVERIFY(next->sectionCaptions().contains(QStringLiteral("BY STATUS")));
    }

    // Split layout: a second click closes the pane; stepping skips collapsed groups and stops at the ends.
    void dockedDetail()
    {
        _TasksContent *content = open(QStringLiteral("dilnoza"), 1200);
        QVERIFY(content);
        QTRY_VERIFY(content->_split());
        // With the split layout the overview lives in the docked pane, so the list has none of its
        // own.
        QVERIFY(!content->listOverview());
        QVERIFY(content->host()->emptyPane());
        QVERIFY(content->groups().size() >= 3);
        const TaskItem first = content->_visible().first();
        test::await(content->_open(first));
        QCOMPARE(content->openedId(), std::optional<qint64>(first.id));
        QVERIFY(qobject_cast<TaskDetail *>(content->host()->pane()));
        // An unbuilt row cannot show a selection, so the row is scrolled into sight before it is
        // checked.
        TaskRow *opened = bringIntoSight(content, first.id);
        QVERIFY(opened);
        QVERIFY(opened->row()->isSelected());
        // Opening the task that is already open closes it: both the id and the pane are gone
        // afterwards.
        test::await(content->_open(first));
        QVERIFY(!content->openedId());
        QVERIFY(!content->host()->pane());

        content->toggleGroup(TaskGroup::review);
        // Read after the group was collapsed, so it is the very sequence that _step has to follow.
        const QList<TaskItem> visible = content->_visible();
        for (const TaskItem &task : visible)
            QVERIFY(task.group != TaskGroup::review);
        test::await(content->_open(visible.first()));
        // Already at the first task, so a step back keeps it open rather than wrapping round to
        // the last.
        content->_step(-1);
        QCOMPARE(content->openedId(), std::optional<qint64>(visible.first().id));
        // Each step must land on the next visible task, which also proves that the hidden review
        // tasks are jumped over.
        for (int i = 1; i < visible.size(); ++i) {
            content->_step(1);
            QCOMPARE(content->openedId(), std::optional<qint64>(visible[i].id));
        }
        content->_step(1);
        QCOMPARE(content->openedId(), std::optional<qint64>(visible.last().id));

        // The block's entries open listed tasks only.
        TimerEntry entry;
        // No listed task has this id, so the call leaves the last opened task as it was.
        entry.taskId = 990003;
        content->_openEntry(entry);
        QCOMPARE(content->openedId(), std::optional<qint64>(visible.last().id));
        entry.taskId = visible.first().id;
        content->_openEntry(entry);
        // _openEntry gives nothing to await here, so the change of task is waited for.
        QTRY_COMPARE(content->openedId(), std::optional<qint64>(visible.first().id));
    }

    // Below the split layout the overview is the last item of the list.
    void overviewBelowTheSplit_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 480;
        QTest::newRow("wide") << 1000;
    }
    void overviewBelowTheSplit()
    {
        QFETCH(int, width);
        _TasksContent *content = open(QStringLiteral("dilnoza"), width);
        QVERIFY(content);
        QWidget *overview = content->listOverview();
        QVERIFY(overview);
        QVERIFY(!content->host()->emptyPane());
        // The overview has to sit in a vertical box together with the list's other items, or there
        // would be no order to check.
        auto *layout = qobject_cast<QVBoxLayout *>(overview->parentWidget()->layout());
        QVERIFY(layout);
        int last = -1;
        // Finds the last item that holds a widget. Spacers and nested layouts return no widget and
        // may follow the overview without harm.
        for (int i = 0; i < layout->count(); ++i)
            if (layout->itemAt(i)->widget())
                last = i;
        QCOMPARE(layout->itemAt(last)->widget(), overview);
    }

    // Rows below the visible part are built once they come into sight, standing in meanwhile at
    // a built row's height; Tab still goes through every row in order.
    void rowsAreBuiltAsTheyComeIntoSight()
    {
        // Tall enough for the first group to show below the running timers, short enough to leave most rows out.
        _TasksContent *content = open(QStringLiteral("dilnoza"), 1100, std::nullopt, 720);
        QVERIFY(content);
        // The timers must have settled first: when they appear they push the rows down and change
        // which of them are in sight.
        QVERIFY(timersLaidOut(content));
        QTRY_VERIFY(!content->rows().isEmpty() && content->rows().first()->isBuilt());
        // A second list: its stand-ins know the height of a built row.
        content->setFilter({});
        // Fetched after the redraw, since the filter call replaces the rows. The lambda below sees
        // later changes too, because it captures this list by reference.
        QList<TaskRow *> rows = content->rows();
        QScrollArea *scroll = listScroll(rows.first());
        QVERIFY(scroll);
        QString wrong;
        // Checks the rows above the visible part as well, as their top is negative. In a viewport
        // 600 high, tops of -40 and 599 demand a built row and 600 does not. Offenders are
        // gathered in the text for the failure message.
        auto inSightIsBuilt = [&] {
            wrong.clear();
            for (TaskRow *row : rows) {
                const int top = row->mapTo(scroll->viewport(), QPoint()).y();
                if (!row->isBuilt() && top < scroll->viewport()->height())
                    wrong += QStringLiteral(" %1 at %2").arg(row->task().key).arg(top);
            }
            return wrong.isEmpty();
        };
        QTRY_VERIFY(rows.first()->isBuilt());
        QTRY_VERIFY2(inSightIsBuilt(), qPrintable(wrong));
        // Some rows must still be unbuilt, or the test would say nothing about building on sight.
        // The message gives the number of rows.
        QVERIFY2(!rows.last()->isBuilt(), qPrintable(QString::number(rows.size())));
        // The first row is built and the last is not, so equal heights mean the scroll range is
        // already right before the rest are made.
        const int height = rows.first()->height();
        for (TaskRow *row : rows)
            QCOMPARE(row->height(), height);

        // A row built as it is shown is placed before the frame that shows it, not a frame later.
        TaskRow *last = rows.last();
        // The list is hidden while the bar jumps to the end, so the last row is built by the show
        // itself and not by the scrolling. No events run before the checks, so it has to be built
        // and placed right there.
        scroll->widget()->hide();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        scroll->widget()->show();
        QVERIFY(last->isBuilt());
        QCOMPARE(last->row()->geometry(), last->rect());

        // To the end, again while rows built on the way grow the list.
        QTRY_VERIFY((scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum()),
                     rows.last()->isBuilt()));
        QVERIFY2(inSightIsBuilt(), qPrintable(wrong));
        QVERIFY(!m_app->snapshot(QStringLiteral("tasks_screen_scrolled_to_the_end")).isNull());

        // A redraw keeps the place in the list: the rows down to it are built again.
        const int scrolled = scroll->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        content->setFilter({});
        rows = content->rows();
        QTRY_COMPARE(scroll->verticalScrollBar()->value(), scrolled);
        QTRY_VERIFY(rows.last()->isBuilt());
        QTRY_VERIFY2(inSightIsBuilt(), qPrintable(wrong));

        // Tab from the first row reaches each row once, in order, built as it comes.
        scroll->verticalScrollBar()->setValue(0);
        content->setFilter({});
        rows = content->rows();
        QTRY_VERIFY(rows.first()->isBuilt());
        QVERIFY(!rows.last()->isBuilt());
        rows.first()->row()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rows.first()->row()->hasFocus());
        QList<qint64> visited{rows.first()->task().id};
        // A row can hold several stops for Tab, so there may be more presses than rows. The limit
        // of 600 ends the loop should the focus never reach the last one.
        for (int i = 0; i < 600 && visited.size() < rows.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            TaskRow *at = rowAround(QApplication::focusWidget());
            // Focus outside the rows is passed over, and further stops in the same row are not
            // counted twice. Returning to an earlier row would add it again and make the
            // comparison fail.
            if (at && at->task().id != visited.last())
                visited.append(at->task().id);
        }
        QList<qint64> expected;
        for (TaskRow *row : rows)
            expected.append(row->task().id);
        // Equal lists mean no row was skipped, repeated or reached out of order.
        QCOMPARE(visited, expected);
        QVERIFY(rows.last()->isBuilt());
    }

    void snapshots_data()
    {
        // The widths reach the narrow and the wider layouts, and the Arabic rows show them
        // mirrored from right to left.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("480 light") << 480 << false << "en";
        QTest::newRow("900 dark") << 900 << true << "en";
        QTest::newRow("1100 light") << 1100 << false << "en";
        QTest::newRow("1100 arabic dark") << 1100 << true << "ar";
        QTest::newRow("900 arabic light") << 900 << false << "ar";
        QTest::newRow("480 arabic dark") << 480 << true << "ar";
    }
    void snapshots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        _TasksContent *content = open(QStringLiteral("dilnoza"), width);
        QVERIFY(content);
        // Theme and language change after the page is open, so the pictures also depend on a live
        // switch being taken up.
        m_app->setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        m_app->setLanguage(language);
        QTRY_VERIFY(!content->rows().isEmpty());
        // Without this the picture could be taken before the timers arrive or while the list is
        // still being pushed down.
        QVERIFY(timersLaidOut(content));
        // The first row gives "tasks_screen_480_light_en"; the parts keep the pictures of
        // different rows apart, and the suffixes below name the second picture of a row.
        const QString name = QStringLiteral("tasks_screen_%1_%2_%3").arg(width).arg(dark ? "dark" : "light", language);
        QVERIFY(!m_app->snapshot(name).isNull());
        // The filter modal of the narrow layout, and a docked detail in the split one.
        if (content->filterButton()) {
            QVERIFY(content->filterButton()->activate());
            QTRY_VERIFY(ModalOverlay::top());
            QVERIFY(!m_app->snapshot(name + QStringLiteral("_filters")).isNull());
        } else if (content->_split()) {
            test::await(content->_open(content->_visible().first()));
            QTRY_VERIFY(content->host()->pane());
            // A few turns of the event loop let the opened detail be laid out and drawn before its
            // picture is taken.
            for (int i = 0; i < 10; ++i)
                QApplication::processEvents();
            QVERIFY(!m_app->snapshot(name + QStringLiteral("_detail")).isNull());
        }
    }
};

// Supplies main() with an application object and runs the tests. The moc file has to be included
// below, since the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestTasksScreen)
#include "test_tasks_screen.moc"
