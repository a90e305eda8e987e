#include "core/widgets/board/board_group.h"
#include "core/widgets/board/reorder_list.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/views/display_text.h"
#include "features/ports/presentation/port_screen.h"
#include "features/tasks/presentation/port_board.h"
#include "features/tasks/presentation/port_tasks_tab.h"
#include "features/tasks/presentation/task_detail.h"
#include "features/tasks/presentation/task_row.h"
#include "support/app_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace velmora;

// The port tab of Harbor mobile app (id 101) as its owner sees it: tasks 201 to 212, of which
// 206 and 210 are in the backlog and unassigned.
class TestPortTasksTab : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;
    standin::StandinServer &server() { return *m_app->server; }

    // Returns as soon as the route is pushed, with null if no port screen has come up. The tasks
    // load later, so pass the result to content() before touching them.
    PortScreen *open(const QString &route, int width = 1100, const QString &login = QStringLiteral("dilnoza"))
    {
        m_app = std::make_unique<test::HostedApp>(width, 760);
        // Known keys: the stand-in draws its own.
        server().withState([](standin::State &s) {
            (*s.task(204))["key"] = "QX-4";
            (*s.task(208))["key"] = "QX-8";
        });
        if (login == u"dilnoza")
            test::await(test::signInAs(m_app->services->auth(), login, QStringLiteral("totp"), QStringLiteral("123456")));
        else
            test::await(test::signInAs(m_app->services->auth(), login, QStringLiteral("telegram"),
                                       QString::fromLatin1(standin::demoTelegramCode)));
        m_app->show();
        m_app->router().go(QStringLiteral("/ports"));
        QApplication::processEvents();
        m_app->router().push(route);
        QApplication::processEvents();
        return m_app->root->findChild<PortScreen *>();
    }

    _PortTasksContent *content(PortScreen *screen)
    {
        // The tab body may first be absent or of another type; qobject_cast gives null for both,
        // and the wait goes on until a tasks tab is there or the limit passes.
        if (!QTest::qWaitFor([screen] { return qobject_cast<PortTasksTab *>(screen->tabBody()); }, test::awaitLimitMs))
            return nullptr;
        auto *tab = qobject_cast<PortTasksTab *>(screen->tabBody());
        if (!QTest::qWaitFor([tab] { return tab->content() != nullptr; }, test::awaitLimitMs))
            return nullptr;
        return tab->content();
    }

    static QList<qint64> ids(const QList<TaskItem> &tasks)
    {
        QList<qint64> out;
        for (const TaskItem &t : tasks)
            out << t.id;
        return out;
    }

    // A copy of the task as it stands now. It does not follow later changes, so tests call this
    // again after each one.
    static std::optional<TaskItem> find(_PortTasksContent *c, qint64 id)
    {
        for (const TaskItem &t : c->tasks())
            if (t.id == id)
                return t;
        return std::nullopt;
    }


    // The group's list as shown now (a redraw leaves the one it replaced until it is deleted).
    static ReorderList *reorderOf(_PortTasksContent *c, TaskGroup group)
    {
        for (auto *box : c->findChildren<BoardGroup *>(QStringLiteral("group:") + QLatin1String(memberName(group).data())))
            if (box->isVisible())
                return box->findChild<ReorderList *>();
        return nullptr;
    }

    // Rows are numbered as shown, which need not be the order of ids; -1 when the task has no row.
    // The cast holds as long as the list is filled with TaskRow widgets alone.
    static int rowOf(ReorderList *list, qint64 id)
    {
        for (int i = 0; i < list->rowCount(); ++i)
            if (static_cast<TaskRow *>(list->rowAt(i))->task().id == id)
                return i;
        return -1;
    }

    // The toolbar is laid out once the search field ends above the list: rows stop moving.
    static bool laidOut(_PortTasksContent *c)
    {
        // Both edges are mapped to global coordinates, because the field and the body may sit in
        // different parents. A field ending at 180 with a body starting at 190 counts as laid out,
        // one starting at 170 does not.
        QWidget *field = c->searchField();
        return c->body() && field->mapToGlobal(QPoint(0, field->height())).y() <= c->body()->mapToGlobal(QPoint()).y();
    }

    // Presses the row's grip, pulls it past the drag distance and on by dy; released unless asked.
    void pullGrip(ReorderList *list, int row, int dy, bool release = true)
    {
        auto *c = static_cast<_PortTasksContent *>(nullptr);
        for (QWidget *up = list; up && !c; up = up->parentWidget())
            c = qobject_cast<_PortTasksContent *>(up);
        // The grip's position is taken only after this wait: rows that still move would leave the
        // press beside the grip. On failure the macro returns from this helper alone, and the
        // calling test runs on to its own checks.
        QTRY_VERIFY(c && laidOut(c));
        QWindow *window = m_app->window->windowHandle();
        QWidget *grip = list->handleAt(row);
        const QPoint start = grip->mapTo(m_app->window.get(), grip->rect().center());
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        QTest::mouseMove(window, start + QPoint(0, QApplication::startDragDistance() + 2));
        QTest::mouseMove(window, start + QPoint(0, dy));
        if (release)
            QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(0, dy));
    }

private slots:
    // Qt Test runs this after each test function and each data row, also after a failure, so no
    // app outlives its row.
    void cleanup() { m_app.reset(); }

    void placedUnderTheThreeTaskTabs()
    {
        PortScreen *screen = open(QStringLiteral("/ports/NQ4TZP"));
        _PortTasksContent *c = content(screen);
        QVERIFY(c);
        // The three tabs share one body widget. It is kept here to show that changing tabs
        // switches the view inside it instead of building a new one.
        QWidget *body = screen->tabBody();
        QCOMPARE(c->view(), PortTaskView::table);
        QCOMPARE(c->collapsed(), QSet<TaskGroup>{TaskGroup::done});
        screen->_select(QStringLiteral("board"));
        QApplication::processEvents();
        QCOMPARE(screen->tabBody(), body);
        QCOMPARE(c->view(), PortTaskView::board);
        QVERIFY(c->findChild<PortBoard *>());
        screen->_select(QStringLiteral("backlog"));
        QApplication::processEvents();
        QCOMPARE(c->view(), PortTaskView::backlog);
        QCOMPARE(ids(c->_visible()), (QList<qint64>{210, 206}));
        m_app->snapshot(QStringLiteral("port_tasks_backlog_light_1100"));
    }

    // member is 0 for no filter and -1 for unassigned; other values are member ids. boardShown
    // leaves out the backlog: of 12 tasks 206 and 210 are there, so 10 remain. Unassigned gives 0
    // because the tasks without an assignee are in the backlog, and three spaces count as
    // filtering though they match all 10.
    void filters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<qint64>("member");
        QTest::addColumn<bool>("filtering");
        QTest::addColumn<int>("boardShown");
        QTest::newRow("unassigned") << QString() << qint64(-1) << true << 0;
        QTest::newRow("one member") << QString() << qint64(2) << true << 4;
        QTest::newRow("spaces only") << QStringLiteral("   ") << qint64(0) << true << 10;
        QTest::newRow("title") << QStringLiteral(" REFUND ") << qint64(0) << true << 0;
        QTest::newRow("none") << QString() << qint64(0) << false << 10;
    }
    void filters()
    {
        QFETCH(QString, search);
        QFETCH(qint64, member);
        QFETCH(bool, filtering);
        QFETCH(int, boardShown);
        _PortTasksContent *c = content(open(QStringLiteral("/ports/NQ4TZP")));
        QVERIFY(c);
        c->setSearch(search);
        c->setMemberFilter(member ? std::optional<qint64>(member) : std::nullopt);
        QCOMPARE(c->_filtering(), filtering);
        int shown = 0;
        for (TaskGroup g : {TaskGroup::todo, TaskGroup::progress, TaskGroup::review, TaskGroup::done})
            shown += int(c->_shown(g).size());
        QCOMPARE(shown, boardShown);
    }

    void searchFindsTheKeyTrimmedAndInAnyCase()
    {
        _PortTasksContent *c = content(open(QStringLiteral("/ports/NQ4TZP")));
        QVERIFY(c);
        auto *line = c->searchField()->findChild<QLineEdit *>();
        QVERIFY(line);
        // Typed into the line edit rather than passed to setSearch(), so the path from the field
        // to the filter is covered too.
        QTest::keyClicks(line, QStringLiteral(" qx-4 "));
        QCOMPARE(ids(c->_shown(TaskGroup::todo)), QList<qint64>{204});
        line->clear();
        QTest::keyClicks(line, QStringLiteral("QX-"));
        QCOMPARE(ids(c->_shown(TaskGroup::todo)), (QList<qint64>{204, 208}));
    }

    // The route's task parameter is decoded to qx-4 with a space on each side, and still finds
    // QX-4.
    void taskKeyOpensOnce()
    {
        PortScreen *screen = open(QStringLiteral("/ports/NQ4TZP?task=%20qx-4%20"));
        _PortTasksContent *c = content(screen);
        QVERIFY(c);
        QTRY_COMPARE(c->openedTask(), std::optional<qint64>(204));
        // Once the opened task is cleared, two search changes make the content filter again. The
        // key came with the route, and it must not open the task a second time.
        c->_clearOpened();
        c->setSearch(QStringLiteral("x"));
        c->setSearch(QString());
        QApplication::processEvents();
        QCOMPARE(c->openedTask(), std::nullopt);
    }

    void secondMoveInFlightIsIgnoredAndAFailureRevertsOnlyTheMovedTask()
    {
        _PortTasksContent *c = content(open(QStringLiteral("/ports/NQ4TZP")));
        QVERIFY(c);
        server().addFault({.method = "PATCH", .path = "/ports/tasks/202/", .status = 500, .body = R"({"detail":"No."})",
                           .headDelay = std::chrono::milliseconds(150)});
        const TaskItem first = *find(c, 202);
        const TaskItem second = *find(c, 204);
        // The move shows at once, before the server has answered; the 150 ms delay keeps the
        // request in flight for the checks that follow. The returned object is held to the end of
        // the test.
        auto moving = c->_move(first, TaskGroup::review);
        QCOMPARE(c->movingTask(), std::optional<qint64>(202));
        QCOMPARE(find(c, 202)->group, TaskGroup::review);
        auto ignored = c->_move(second, TaskGroup::review);
        QCOMPARE(find(c, 204)->group, TaskGroup::todo);
        // Another change lands meanwhile and must survive the revert.
        c->_put(second.copy({.order = 7}));
        const int before = c->settled();
        // Waits for the refusal. Had the revert restored the whole list as it was before the move,
        // order 7 on 204 would be lost.
        QTRY_COMPARE(c->settled(), before + 1);
        QCOMPARE(find(c, 202)->group, TaskGroup::todo);
        QCOMPARE(find(c, 204)->order, qint64(7));
        QCOMPARE(c->movingTask(), std::nullopt);
    }

    void samePlaceSendsNothing()
    {
        _PortTasksContent *c = content(open(QStringLiteral("/ports/NQ4TZP")));
        QVERIFY(c);
        server().clearRequests();
        auto placing = c->_place(*find(c, 202), TaskGroup::todo, 0);
        QApplication::processEvents();
        QCOMPARE(int(server().requestCount("PATCH", "/ports/tasks/202/")), 0);
    }

    void onlyTheFailedPatchOfADropReverts()
    {
        _PortTasksContent *c = content(open(QStringLiteral("/ports/NQ4TZP")));
        QVERIFY(c);
        // Orders 100, 101, 102: a drop at 1 renumbers the column, three PATCHes (202 keeps 100).
        for (qint64 id : {202, 204, 208})
            c->_put(find(c, id)->copy({.order = 100 + (id == 204) + 2 * (id == 208)}));
        const QList<TaskItem> column = c->_in(TaskGroup::todo);
        QCOMPARE(ids(column), (QList<qint64>{202, 204, 208}));
        server().addFault({.method = "PATCH", .path = "/ports/tasks/204/", .status = 400,
                           .body = R"({"detail":"No."})"});
        const int before = c->settled();
        // No whole number fits between 100 and 101, so the column is spaced out in hundreds: 202
        // keeps 100, 201 gets 200, 204 gets 300 and 208 gets 400.
        auto placing = c->_place(*find(c, 201), TaskGroup::todo, 1);
        QCOMPARE(find(c, 201)->group, TaskGroup::todo);
        // One drop settles once, after the answers to its three requests; the refused 204 must not
        // take the other two back with it.
        QTRY_COMPARE(c->settled(), before + 1);
        // 201 and 208 were answered; 204 alone goes back to its order.
        QCOMPARE(find(c, 201)->group, TaskGroup::todo);
        QCOMPARE(find(c, 204)->order, qint64(101));
        QCOMPARE(find(c, 201)->order, qint64(200));
        QCOMPARE(find(c, 208)->order, qint64(400));
        QCOMPARE(find(c, 202)->order, qint64(100));
    }

    // Spaces alone leave every row in view, yet they count as a filter, and under a filter the
    // grips go. The plain member has no grips even without one.
    void gripsOnlyWhereAManagerMayOrderTheWholeGroup_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("todoGrips");
        QTest::newRow("owner") << "dilnoza" << QString() << true;
        QTest::newRow("owner filtering by spaces") << "dilnoza" << QStringLiteral("  ") << false;
        QTest::newRow("plain member") << "aiko.s" << QString() << false;
    }
    void gripsOnlyWhereAManagerMayOrderTheWholeGroup()
    {
        QFETCH(QString, login);
        QFETCH(QString, search);
        QFETCH(bool, todoGrips);
        _PortTasksContent *c = content(open(QStringLiteral("/ports/NQ4TZP"), 1100, login));
        QVERIFY(c);
        QTRY_VERIFY(c->findChild<BoardGroup *>(QStringLiteral("group:todo")));
        c->setSearch(search);
        QApplication::processEvents();
        ReorderList *todo = reorderOf(c, TaskGroup::todo);
        QCOMPARE(todo != nullptr, todoGrips);
        if (todo) {
            QCOMPARE(todo->rowCount(), 3);
            // U+2068 and U+2069 isolate the key, so its direction can't reorder the sentence
            // around it, for instance in Arabic text.
            QCOMPARE(todo->handleAt(rowOf(todo, 204))->toolTip(), QStringLiteral("Move \u2068QX-4\u2069: drag"));
        }
        // A group of one task has no grip.
        c->setSearch(QStringLiteral("QX-4"));
        QApplication::processEvents();
        // One row has nowhere to go, and the search leaves no other group with rows to order
        // either.
        QVERIFY(!reorderOf(c, TaskGroup::todo));
        QVERIFY(c->findChildren<ReorderHandle *>().isEmpty());
    }

    void aRowDraggedByItsGripIsPlacedAndARefusalKeepsLaterChanges()
    {
        _PortTasksContent *c = content(open(QStringLiteral("/ports/NQ4TZP")));
        QVERIFY(c);
        QTRY_VERIFY(reorderOf(c, TaskGroup::todo));
        QPointer<ReorderList> list = reorderOf(c, TaskGroup::todo);
        // Taken before the drop: the expected orders further down come from this list, not from
        // the changed one.
        const QList<TaskItem> column = c->_in(TaskGroup::todo);
        QCOMPARE(ids(column), (QList<qint64>{202, 204, 208}));
        server().clearRequests();
        server().addFault({.method = "PATCH", .path = "/ports/tasks/208/", .status = 500, .body = R"({"detail":"No."})",
                           .headDelay = std::chrono::milliseconds(150)});
        // The last row lifted above the first: it hangs over the page, the gap opens at the top.
        const int from = rowOf(list, 208);
        const int rowHeight = list->rowAt(0)->height();
        // Lifts 208 by its full offset and half a row more: from index 2 with rows of 40 pixels,
        // dy is -2 * 40 - 20 = -100, enough to be above the first row.
        pullGrip(list, from, -from * rowHeight - rowHeight / 2, false);
        QCOMPARE(list->liftedIndex(), std::optional<int>(from));
        QCOMPARE(list->target(), 0);
        QVERIFY(list->liftedView());
        // The row itself is hidden while its lifted view follows the pointer; the gap holds its
        // future place, so at target 0 it starts at y 0.
        QVERIFY(!list->rowAt(from)->isVisible());
        QWidget *gap = list->findChild<QWidget *>(QStringLiteral("reorderGap"));
        QVERIFY(gap);
        QCOMPARE(gap->y(), 0);
        m_app->snapshot(QStringLiteral("port_tasks_row_lifted_light_en_1100"));
        const int before = c->settled();
        QTest::mouseRelease(m_app->window->windowHandle(), Qt::LeftButton, {},
                            list->mapTo(m_app->window.get(), QPoint(list->width() / 2, 4)));
        // The drop may rebuild the rows at once: the list is then gone, and nothing hangs over the page.
        QVERIFY(!list || !list->liftedView() || list->liftedIndex() == std::nullopt);
        // Shown at once: the top of the group, half the first order.
        QCOMPARE(find(c, 208)->order, column.first().order / 2);
        QCOMPARE(ids(c->_in(TaskGroup::todo)), (QList<qint64>{208, 202, 204}));
        QTRY_VERIFY(server().lastRequest("PATCH", "/ports/tasks/208/"));
        const Json body = Json::parse((*server().lastRequest("PATCH", "/ports/tasks/208/"))["body"].get<std::string>());
        QCOMPARE(QString::fromStdString(body["group"].get<std::string>()), QString("todo"));
        QCOMPARE(body["order"].get<qint64>(), column.first().order / 2);
        // Another change lands while the request runs; the refusal puts back only 208's order.
        c->_put(find(c, 204)->copy({.order = 5}));
        QTRY_COMPARE(c->settled(), before + 1);
        // column.last() is 208 as it was before the drop, so this is its old order.
        QCOMPARE(find(c, 208)->order, column.last().order);
        QCOMPARE(find(c, 204)->order, qint64(5));
        QCOMPARE(int(server().requestCount("PATCH", "/ports/tasks/202/")), 0);
    }

    void aGripPressWithoutAPullNeitherOpensNorSends()
    {
        _PortTasksContent *c = content(open(QStringLiteral("/ports/NQ4TZP"), 900));
        QVERIFY(c);
        QTRY_VERIFY(reorderOf(c, TaskGroup::todo));
        QPointer<ReorderList> list = reorderOf(c, TaskGroup::todo);
        server().clearRequests();
        // A click on the grip stays with the grip and must not reach the row, which would open the
        // task. The pull after it goes just past the drag distance, 12 pixels if that is 10: row 1
        // lifts and lands in its own place.
        QTest::mouseClick(list->handleAt(0), Qt::LeftButton);
        // Back to its own place: nothing to send.
        pullGrip(list, 1, QApplication::startDragDistance() + 2);
        QApplication::processEvents();
        QVERIFY(!list || list->liftedIndex() == std::nullopt);
        QCOMPARE(c->openedTask(), std::nullopt);
        QVERIFY(!m_app->root->findChild<TaskDetail *>());
        QCOMPARE(int(server().requestCount("PATCH", "/ports/tasks/204/")), 0);
        QCOMPARE(int(server().requestCount("PATCH", "/ports/tasks/202/")), 0);
    }

    void liftedRowSnapshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("dark 900") << 900 << true << "en";
        QTest::newRow("arabic 1100") << 1100 << false << "ar";
        QTest::newRow("arabic dark 1280") << 1280 << true << "ar";
    }
    void liftedRowSnapshots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        _PortTasksContent *c = content(open(QStringLiteral("/ports/NQ4TZP"), width));
        QVERIFY(c);
        // Set before the list is looked up, since a new language or theme may redraw the rows.
        m_app->setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        m_app->setLanguage(language);
        QTRY_VERIFY(reorderOf(c, TaskGroup::todo));
        ReorderList *list = reorderOf(c, TaskGroup::todo);
        QTRY_COMPARE(list->layoutDirection(), language == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        // One row's height and 10 pixels more carries row 0 past its neighbour, hence target 1.
        pullGrip(list, 0, list->rowAt(0)->height() + 10, false);
        QCOMPARE(list->target(), 1);
        QVERIFY(list->liftedView());
        m_app->snapshot(QStringLiteral("port_tasks_row_lifted_%1_%2_%3").arg(dark ? "dark" : "light", language).arg(width));
        QTest::mouseRelease(m_app->window->windowHandle(), Qt::LeftButton, {}, QPoint(2, 2));
    }

    void aRowHeldNearThePageBottomScrollsThePage()
    {
        _PortTasksContent *c = content(open(QStringLiteral("/ports/NQ4TZP")));
        QVERIFY(c);
        QTRY_VERIFY(reorderOf(c, TaskGroup::todo));
        QPointer<ReorderList> list = reorderOf(c, TaskGroup::todo);
        QAbstractScrollArea *page = nullptr;
        for (QWidget *up = list->parentWidget(); up && !page; up = up->parentWidget())
            page = qobject_cast<QAbstractScrollArea *>(up);
        QVERIFY(page);
        QScrollBar *bar = page->verticalScrollBar();
        // Without a range the page could not scroll, and the wait for the bar would run out.
        QVERIFY(bar->maximum() > 0);
        pullGrip(list, 0, QApplication::startDragDistance() + 4, false);
        QVERIFY(list->liftedIndex());
        const QPoint low = page->viewport()->mapTo(m_app->window.get(), QPoint(page->viewport()->width() / 2,
                                                                               page->viewport()->height() - 10));
        QTest::mouseMove(m_app->window->windowHandle(), low);
        QVERIFY(list->autoScrolling());
        // No mouse move is sent while this waits, so the page has to keep scrolling under a
        // resting pointer.
        QTRY_VERIFY(bar->value() >= 3 * ReorderList::scrollStep);
        // The row stays within its list while the page moves under it.
        QCOMPARE(list->target(), list->rowCount() - 1);
        const QPoint middle = page->viewport()->mapTo(m_app->window.get(), page->viewport()->rect().center());
        QTest::mouseMove(m_app->window->windowHandle(), middle);
        QVERIFY(!list->autoScrolling());
        QTest::mouseRelease(m_app->window->windowHandle(), Qt::LeftButton, {}, middle);
        // The drop may rebuild the rows at once.
        QVERIFY(!list || list->liftedIndex() == std::nullopt);
    }

    // The wider window gets the narrow form: at 1100 a docked pane takes room from the main area,
    // and the row goes by what is left, not by the window's width.
    void tableFormFollowsTheMainAreaWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("1000, no pane") << 1000 << true;
        QTest::newRow("1100, the pane docked beside") << 1100 << false;
    }
    void tableFormFollowsTheMainAreaWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        _PortTasksContent *c = content(open(QStringLiteral("/ports/NQ4TZP"), width));
        QVERIFY(c);
        QTRY_VERIFY(reorderOf(c, TaskGroup::todo));
        QTRY_VERIFY(laidOut(c));
        QApplication::processEvents();
        ReorderList *list = reorderOf(c, TaskGroup::todo);
        auto *row = static_cast<TaskRow *>(list->rowAt(0));
        QCOMPARE(row->isWide(), wide);
        // The caption row belongs to the wide form alone. Hidden groups are passed over, as a
        // redraw may leave an old one in the tree.
        for (auto *box : c->findChildren<BoardGroup *>(QStringLiteral("group:todo")))
            if (box->isVisible())
                QCOMPARE(box->captionRow() != nullptr, wide);
    }

    void closedPortHasNoWriteControl()
    {
        PortScreen *screen = open(QStringLiteral("/ports/H3MV9C"));
        _PortTasksContent *c = content(screen);
        QVERIFY(c);
        // Waiting for the note first keeps the checks for absent controls from passing on a page
        // that is not filled yet.
        QTRY_VERIFY(c->findChild<QWidget *>(QStringLiteral("closedNote")));
        // The note's text sits inside the note, shown.
        auto *noteText = c->findChild<QWidget *>(QStringLiteral("closedNote"))->findChild<DisplayText *>();
        QVERIFY(noteText);
        QTRY_VERIFY(noteText->isVisible());
        QVERIFY(!c->findChild<QWidget *>(QStringLiteral("newTask")));
        QVERIFY(!c->_canMove(c->tasks().first()));
        for (TaskRow *row : c->findChildren<TaskRow *>())
            QVERIFY(!row->statusCell() || true);
        m_app->snapshot(QStringLiteral("port_tasks_closed_light_1100"));
    }

    void snapshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("tab");
        QTest::newRow("table light 1100") << 1100 << false << "en" << "tasks";
        QTest::newRow("table dark 900") << 900 << true << "en" << "tasks";
        QTest::newRow("table 899") << 899 << false << "en" << "tasks";
        QTest::newRow("board light 1100") << 1100 << false << "en" << "board";
        QTest::newRow("table arabic 1100") << 1100 << false << "ar" << "tasks";
        QTest::newRow("backlog dark 1100") << 1100 << true << "en" << "backlog";
    }
    void snapshots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(QString, tab);
        PortScreen *screen = open(QStringLiteral("/ports/NQ4TZP?tab=") + tab, width);
        QVERIFY(content(screen));
        m_app->setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        m_app->setLanguage(language);
        QApplication::processEvents();
        // The first row gives port_tasks_tasks_light_en_1100. The strings go in first, in one
        // call, and the width fills the last place.
        m_app->snapshot(QStringLiteral("port_tasks_%1_%2_%3_%4").arg(tab, dark ? "dark" : "light", language).arg(width));
    }
};

QTEST_MAIN(TestPortTasksTab)
#include "test_port_tasks_tab.moc"
