#include "features/ports/presentation/port_screen.h"
#include "features/tasks/presentation/board_card.h"
#include "features/tasks/presentation/board_screen.h"
#include "features/tasks/presentation/port_board.h"
#include "features/tasks/presentation/port_tasks_tab.h"
#include "features/tasks/presentation/task_detail.h"
#include "support/app_fixture.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace velmora;

// The board of Harbor mobile app (port 101) dragged with the mouse. Todo holds 202, 204 and 208;
// aiko.s (3) is a plain member assigned to 201, 202, 204 and 208.
class TestPortBoard : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;
    standin::StandinServer &server() { return *m_app->server; }

    // Gives null when one of the waits runs out, so callers check the result before they use it.
    // dilnoza signs in with a TOTP code, any other login with the demo Telegram code.
    PortBoard *open(const QString &login = QStringLiteral("dilnoza"), int width = 1280, int extraTodo = 0)
    {
        m_app = std::make_unique<test::HostedApp>(width, 760);
        // A long to-do column after 202, 204 and 208: ids from 7001 on, orders from 10000 on.
        server().withState([extraTodo](standin::State &s) {
            // Taken by value, so the loop does not depend on where task 202 lies while push_back
            // grows the list.
            const Json model = *s.task(202);
            for (int i = 0; i < extraTodo; ++i) {
                Json task = model;
                task["id"] = 7001 + i;
                task["key"] = "LONG-" + std::to_string(i + 1);
                task["title"] = "Long column task " + std::to_string(i + 1);
                // With 120 extra tasks the last one has id 7120 and order 10000 + 10 * 119 =
                // 11190, which the long-column tests count on.
                task["order"] = 10000 + 10 * i;
                s.tasks.push_back(task);
            }
        });
        if (login == u"dilnoza")
            test::await(test::signInAs(m_app->services->auth(), login, QStringLiteral("totp"), QStringLiteral("123456")));
        else
            test::await(test::signInAs(m_app->services->auth(), login, QStringLiteral("telegram"),
                                       QString::fromLatin1(standin::demoTelegramCode)));
        // The lookups below ask isVisible(), which is false for every widget of a window not yet
        // shown.
        m_app->show();
        // Narrow windows have no board tab on the port screen; the board screen shows the board there.
        if (width >= 900) {
            m_app->router().go(QStringLiteral("/ports"));
            QApplication::processEvents();
            m_app->router().push(QStringLiteral("/ports/NQ4TZP?tab=board"));
        } else {
            m_app->place(new BoardScreen, 1);
        }
        QApplication::processEvents();
        auto shownTab = [this]() -> PortTasksTab * {
            for (PortTasksTab *tab : m_app->root->findChildren<PortTasksTab *>())
                if (tab->isVisible())
                    return tab;
            return nullptr;
        };
        if (!QTest::qWaitFor([&] { return shownTab() != nullptr; }, test::awaitLimitMs))
            return nullptr;
        PortTasksTab *tab = shownTab();
        if (!QTest::qWaitFor([tab] { return tab->content() && tab->content()->findChild<PortBoard *>(); }, test::awaitLimitMs))
            return nullptr;
        m_content = tab->content();
        // The board is built again as the page settles; the one shown with its cards counts.
        if (!QTest::qWaitFor([this] { return board() && card(board(), 202) && card(board(), 208); }, test::awaitLimitMs))
            return nullptr;
        return board();
    }
    // Turns null by itself when the content is deleted, so board() answers null rather than
    // reading a dead widget.
    QPointer<_PortTasksContent> m_content;
    PortBoard *board() const
    {
        if (!m_content)
            return nullptr;
        for (PortBoard *b : m_content->findChildren<PortBoard *>())
            if (b->isVisible())
                return b;
        return nullptr;
    }

    // Null for a task whose card is hidden or not built. In a long column that is the normal case
    // for tasks out of view, so a null here does not mean that the task is missing from the
    // board's inputs.
    static BoardCard *card(PortBoard *board, qint64 id)
    {
        for (BoardCard *c : board->findChildren<BoardCard *>())
            if (c->task().id == id && c->isVisible())
                return c;
        return nullptr;
    }

    // Presses on the card, pulls it past the drag distance and on to a point of the window.
    void drag(BoardCard *from, QPoint windowPoint, bool release = true)
    {
        // Events go to the window's handle rather than to the card, so Qt picks the widget under
        // the pointer as it does for a real mouse.
        QWidget *window = m_app->window.get();
        const QPoint start = from->mapTo(window, QPoint(from->width() / 2, 20));
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, start);
        // The first move only has to exceed the drag distance: if that is 10, it ends 14 pixels
        // below the press. The second then carries the card, already lifted, to its target.
        QTest::mouseMove(window->windowHandle(), start + QPoint(0, QApplication::startDragDistance() + 4));
        QTest::mouseMove(window->windowHandle(), windowPoint);
        if (release)
            QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, windowPoint);
    }

    // y counts from the column's top edge and the point lies at mid-width, so it stays in the
    // column in either layout direction.
    QPoint inColumn(PortBoard *board, TaskGroup group, int y)
    {
        QWidget *column = board->column(group);
        return column->mapTo(m_app->window.get(), QPoint(column->width() / 2, y));
    }

    int patches() const
    {
        int count = 0;
        for (const auto &request : m_app->server->requests())
            if (request.value("method", std::string()) == "PATCH")
                ++count;
        return count;
    }

private slots:
    void cleanup() { m_app.reset(); }

    void ownerDropsIntoAnotherColumnAtTheTop()
    {
        PortBoard *b = open();
        QVERIFY(b);
        // Signing in and loading have made requests of their own; from here the log holds just
        // what the drop causes.
        server().clearRequests();
        const int before = m_content->settled();
        drag(card(b, 208), inColumn(b, TaskGroup::review, 60));
        QTRY_COMPARE(m_content->settled(), before + 1);
        const auto request = server().lastRequest("PATCH", "/ports/tasks/208/");
        QVERIFY(request);
        // The log keeps the body as text, so it is parsed a second time. A drop before the first
        // card takes half its order: 1000 / 2 = 500.
        const Json body = Json::parse((*request)["body"].get<std::string>());
        QCOMPARE(QString::fromStdString(body["group"].get<std::string>()), QString("review"));
        // The top of review, above 203 and 211 with orders 1000 and 2000.
        QCOMPARE(body["order"].get<qint64>(), qint64(500));
        // The answer may have rebuilt the board: ask the one shown now.
        QTRY_VERIFY(board());
        QVERIFY(!board()->feedback());
    }

    void aClickStillOpens()
    {
        PortBoard *b = open();
        QVERIFY(b);
        // Press and release at one point never exceed the drag distance, so the card must treat
        // them as a click and leave no drag picture behind.
        QTest::mouseClick(card(b, 202), Qt::LeftButton);
        // The board view does not dock: the task opens in its sheet.
        QTRY_VERIFY(m_app->root->findChild<TaskDetail *>());
        QCOMPARE(m_app->root->findChild<TaskDetail *>()->task().id, qint64(202));
        QVERIFY(!b->feedback());
    }

    // A refused lift and a refused target differ: 203 gives no feedback at all, while 202 is
    // lifted but finds no hovered column over done. Neither release may send a PATCH.
    void memberDragsOnlyOwnTasksAndNeverToDone()
    {
        PortBoard *b = open(QStringLiteral("aiko.s"));
        QVERIFY(b);
        server().clearRequests();
        // 203 is Lena's: it does not lift.
        drag(card(b, 203), inColumn(b, TaskGroup::todo, 60), false);
        QVERIFY(!b->feedback());
        QTest::mouseRelease(m_app->window->windowHandle(), Qt::LeftButton, {}, inColumn(b, TaskGroup::todo, 60));
        drag(card(b, 202), inColumn(b, TaskGroup::done, 60), false);
        QVERIFY(b->feedback());
        QCOMPARE(b->state().hovered, std::nullopt);
        QTest::mouseRelease(m_app->window->windowHandle(), Qt::LeftButton, {}, inColumn(b, TaskGroup::done, 60));
        QApplication::processEvents();
        QCOMPARE(patches(), 0);
    }

    void slotPlacement_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("column"); // TaskGroup
        QTest::addColumn<int>("y");      // 0: above the first card, 1: below the last
        QTest::addColumn<int>("slot");
        QTest::newRow("manager above the first middle") << "dilnoza" << int(TaskGroup::review) << 0 << 0;
        QTest::newRow("manager below the last") << "dilnoza" << int(TaskGroup::review) << 1 << 2;
        QTest::newRow("own column counts the others") << "dilnoza" << int(TaskGroup::todo) << 1 << 2;
        QTest::newRow("no reorder: the end") << "aiko.s" << int(TaskGroup::review) << 0 << 2;
    }
    void slotPlacement()
    {
        QFETCH(QString, login);
        QFETCH(int, column);
        QFETCH(int, y);
        QFETCH(int, slot);
        PortBoard *b = open(login);
        QVERIFY(b);
        const TaskGroup group = TaskGroup(column);
        QWidget *frame = b->column(group);
        drag(card(b, 202), inColumn(b, group, y ? frame->height() - 20 : 50), false);
        QCOMPARE(b->state().hovered, std::optional<TaskGroup>(group));
        QCOMPARE(int(b->state().slot), slot);
        QVERIFY(b->findChild<QWidget *>(QStringLiteral("dropSlot")));
        m_app->snapshot(QStringLiteral("port_board_drag_") + login);
        QTest::mouseRelease(m_app->window->windowHandle(), Qt::LeftButton, {}, inColumn(b, group, 50));
    }

    void aLongColumnBuildsOnlyWhatIsInView()
    {
        PortBoard *b = open(QStringLiteral("dilnoza"), 1280, 120);
        QVERIFY(b);
        QCOMPARE(b->inputs().columns[std::size_t(TaskGroup::todo)].size(), 123);
        const qsizetype built = b->_cardsOf(TaskGroup::todo).size();
        QVERIFY2(built > 3 && built < 40, QByteArray::number(built));
        QVERIFY(!card(b, 7120));
        // Scrolled to its end, the column builds the last cards.
        QScrollBar *bar = b->columnScroller(TaskGroup::todo)->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_VERIFY(card(b, 7120));
        QVERIFY(b->_cardsOf(TaskGroup::todo).size() < 123);
        // The range covers cards not built too: more than 8000 pixels for 123 tasks, far beyond
        // what the built ones would fill.
        QVERIFY(bar->maximum() > 100 * 80);
    }

    void slotsAndEdgeScrollingCountCardsNotBuiltYet()
    {
        PortBoard *b = open(QStringLiteral("dilnoza"), 1280, 120);
        QVERIFY(b);
        // Over the far end of the long column: after all 123 tasks, built or not.
        QScrollBar *bar = b->columnScroller(TaskGroup::todo)->verticalScrollBar();
        const qsizetype builtAtFirst = b->_cardsOf(TaskGroup::todo).size();
        drag(card(b, 203), inColumn(b, TaskGroup::todo, 200), false);
        QCOMPARE(b->state().hovered, std::optional<TaskGroup>(TaskGroup::todo));
        QCOMPARE(int(b->state().slot), 1); // below 202's middle, above 204's
        // Near the board's bottom the hovered column scrolls down, building cards as they come.
        const QPoint low = b->mapTo(m_app->window.get(), QPoint(b->column(TaskGroup::todo)->mapTo(b, QPoint(40, 0)).x(),
                                                                b->height() - 20));
        // This is the last mouse move of the test. The bar has to keep moving with the pointer at
        // rest, and the slot has to follow the cards that pass under it.
        QTest::mouseMove(m_app->window->windowHandle(), low);
        QVERIFY(b->autoScrolling());
        QTRY_VERIFY(bar->value() >= 20 * PortBoard::scrollStep);
        // The bar starts at 0 and moves in whole steps, so the remainder is 0 at any moment before
        // the end.
        QVERIFY(bar->value() % PortBoard::scrollStep == 0);
        QVERIFY(int(b->state().slot) > 5);
        QVERIFY(b->_cardsOf(TaskGroup::todo).size() > builtAtFirst);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(int(b->state().slot), 123);
        server().clearRequests();
        QTest::mouseRelease(m_app->window->windowHandle(), Qt::LeftButton, {}, low);
        QTRY_VERIFY(server().lastRequest("PATCH", "/ports/tasks/203/"));
        const Json body = Json::parse((*server().lastRequest("PATCH", "/ports/tasks/203/"))["body"].get<std::string>());
        QCOMPARE(body["order"].get<qint64>(), qint64(10000 + 10 * 119 + 100));
    }

    void aReloadDuringADragKeepsIt_data()
    {
        QTest::addColumn<bool>("keepTask");
        QTest::newRow("the dragged task is still there") << true;
        QTest::newRow("the dragged task is gone") << false;
    }
    void aReloadDuringADragKeepsIt()
    {
        QFETCH(bool, keepTask);
        PortBoard *b = open();
        QVERIFY(b);
        drag(card(b, 208), inColumn(b, TaskGroup::review, 60), false);
        QVERIFY(b->feedback());
        _PortData data{m_content->port(), m_content->tasks()};
        // Someone else renamed a task meanwhile, or deleted the dragged one.
        for (TaskItem &task : data.tasks)
            if (task.id == 203)
                task.title = QStringLiteral("Renamed elsewhere");
        if (!keepTask)
            data.tasks.removeIf([](const TaskItem &t) { return t.id == 208; });
        m_content->setData(data);
        QApplication::processEvents();
        // The lifted card and the drag state belong to this board object, so the reload has to
        // update it in place; a new board would know nothing of the drag.
        QCOMPARE(board(), b);
        QCOMPARE(bool(b->feedback()), keepTask);
        QCOMPARE(b->state().dragged.has_value(), keepTask);
        server().clearRequests();
        QTest::mouseRelease(m_app->window->windowHandle(), Qt::LeftButton, {}, inColumn(b, TaskGroup::review, 60));
        QApplication::processEvents();
        if (keepTask)
            QTRY_COMPARE(server().requestCount("PATCH", "/ports/tasks/208/"), std::size_t(1));
        else
            QCOMPARE(server().requestCount("PATCH", "/ports/tasks/208/"), std::size_t(0));
        QVERIFY(!b->feedback());
    }

    void dragSnapshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("light 1280") << 1280 << false << "en";
        QTest::newRow("dark 900") << 900 << true << "en";
        QTest::newRow("narrow 899") << 899 << false << "en";
        QTest::newRow("arabic 1100") << 1100 << false << "ar";
        QTest::newRow("arabic dark 900") << 900 << true << "ar";
    }
    void dragSnapshots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        PortBoard *b = open(QStringLiteral("dilnoza"), width);
        QVERIFY(b);
        m_app->setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        m_app->setLanguage(language);
        QTRY_COMPARE(b->layoutDirection(), language == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        QApplication::processEvents();
        // Four columns side by side from 900; below, one column and a part of the next.
        if (width >= 900)
            QVERIFY(b->columnWidth() >= PortBoard::minColumnWidth);
        else
            QCOMPARE(int(b->columnWidth()), int(0.84 * b->width()));
        // Every card's box fits what it shows, in this language and at this width.
        for (TaskGroup group : {TaskGroup::todo, TaskGroup::progress, TaskGroup::review, TaskGroup::done})
            for (BoardCard *c : b->_cardsOf(group))
                QTRY_COMPARE(c->height(), c->heightForWidth(c->width()));
        drag(card(b, 202), inColumn(b, width >= 900 ? TaskGroup::progress : TaskGroup::todo, 140), false);
        QVERIFY(b->feedback());
        m_app->snapshot(QStringLiteral("port_board_drag_%1_%2_%3").arg(dark ? "dark" : "light", language).arg(width));
        QTest::mouseRelease(m_app->window->windowHandle(), Qt::LeftButton, {}, QPoint(2, 2));
    }

    void holdingAnEdgeScrollsTowardsIt_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right, right edge") << false;
        QTest::newRow("right to left, left edge") << true;
    }
    void holdingAnEdgeScrollsTowardsIt()
    {
        QFETCH(bool, rtl);
        // At this width the columns need more room than the viewport has, which the check of the
        // bar's maximum confirms; without a range there would be nothing to scroll.
        PortBoard *b = open(QStringLiteral("dilnoza"), 900);
        QVERIFY(b);
        if (rtl) {
            m_app->setLanguage(QStringLiteral("ar"));
            QTRY_COMPARE(b->layoutDirection(), Qt::RightToLeft);
        }
        QScrollBar *bar = b->scroller()->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Distances are measured from here with std::abs(), as the bar's value may rise or fall
        // with the layout direction.
        const int start = bar->value();
        QWidget *viewport = b->scroller()->viewport();
        const int x = rtl ? 10 : viewport->width() - 10;
        const QPoint nearEdge = viewport->mapTo(m_app->window.get(), QPoint(x, 200));
        BoardCard *from = card(b, 202);
        drag(from, nearEdge, false);
        QVERIFY(b->autoScrolling());
        // Towards the edge the pointer holds: what lies beyond it comes into view, in steps.
        const QPoint before = b->column(TaskGroup::done)->mapTo(b, QPoint(0, 0));
        QTRY_VERIFY(std::abs(bar->value() - start) >= 2 * PortBoard::scrollStep);
        // Off the step grid is allowed only at an end of the range, where the last step is cut
        // short.
        QCOMPARE(std::abs(bar->value() - start) % PortBoard::scrollStep == 0 || bar->value() == bar->maximum()
                     || bar->value() == bar->minimum(),
                 true);
        const QPoint after = b->column(TaskGroup::done)->mapTo(b, QPoint(0, 0));
        // done is the last column: at the right in left to right, where scrolling brings it
        // leftwards, and at the left in right to left, where it comes in rightwards.
        if (rtl)
            QVERIFY(after.x() > before.x());
        else
            QVERIFY(after.x() < before.x());
        // Away from the edge it stops.
        const QPoint middle = viewport->mapTo(m_app->window.get(), viewport->rect().center());
        QTest::mouseMove(m_app->window->windowHandle(), middle);
        QVERIFY(!b->autoScrolling());
        QTest::mouseRelease(m_app->window->windowHandle(), Qt::LeftButton, {}, middle);
    }
};

QTEST_MAIN(TestPortBoard)
#include "test_port_board.moc"
