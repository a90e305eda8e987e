#include "features/ports/presentation/port_screen.h"
#include "features/tasks/presentation/board_card.h"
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

    PortBoard *open(const QString &login = QStringLiteral("dilnoza"), int width = 1280)
    {
        m_app = std::make_unique<test::HostedApp>(width, 760);
        if (login == u"dilnoza")
            test::await(test::signInAs(m_app->services->auth(), login, QStringLiteral("totp"), QStringLiteral("123456")));
        else
            test::await(test::signInAs(m_app->services->auth(), login, QStringLiteral("telegram"),
                                       QString::fromLatin1(standin::demoTelegramCode)));
        m_app->show();
        m_app->router().go(QStringLiteral("/ports"));
        QApplication::processEvents();
        m_app->router().push(QStringLiteral("/ports/NQ4TZP?tab=board"));
        QApplication::processEvents();
        auto *screen = m_app->root->findChild<PortScreen *>();
        if (!screen || !QTest::qWaitFor([screen] { return qobject_cast<PortTasksTab *>(screen->tabBody()); }, 5000))
            return nullptr;
        auto *tab = qobject_cast<PortTasksTab *>(screen->tabBody());
        if (!QTest::qWaitFor([tab] { return tab->content() && tab->content()->findChild<PortBoard *>(); }, 5000))
            return nullptr;
        m_content = tab->content();
        // The board is built again as the page settles; the one shown with its cards counts.
        if (!QTest::qWaitFor([this] { return board() && card(board(), 202); }, 5000))
            return nullptr;
        return board();
    }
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
        QWidget *window = m_app->window.get();
        const QPoint start = from->mapTo(window, QPoint(from->width() / 2, 20));
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, start);
        QTest::mouseMove(window->windowHandle(), start + QPoint(0, QApplication::startDragDistance() + 4));
        QTest::mouseMove(window->windowHandle(), windowPoint);
        if (release)
            QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, windowPoint);
    }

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
        server().clearRequests();
        const int before = m_content->settled();
        drag(card(b, 208), inColumn(b, TaskGroup::review, 60));
        QTRY_COMPARE(m_content->settled(), before + 1);
        const auto request = server().lastRequest("PATCH", "/ports/tasks/208/");
        QVERIFY(request);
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
        QTest::mouseClick(card(b, 202), Qt::LeftButton);
        // The board view does not dock: the task opens in its sheet.
        QTRY_VERIFY(m_app->root->findChild<TaskDetail *>());
        QCOMPARE(m_app->root->findChild<TaskDetail *>()->task().id, qint64(202));
        QVERIFY(!b->feedback());
    }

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

    void holdingAnEdgeScrollsTowardsIt_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right, right edge") << false;
        QTest::newRow("right to left, left edge") << true;
    }
    void holdingAnEdgeScrollsTowardsIt()
    {
        QFETCH(bool, rtl);
        PortBoard *b = open(QStringLiteral("dilnoza"), 900);
        QVERIFY(b);
        if (rtl) {
            m_app->setLanguage(QStringLiteral("ar"));
            QTRY_VERIFY(board() && board() != b);
            b = board();
        }
        QScrollBar *bar = b->scroller()->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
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
        QCOMPARE(std::abs(bar->value() - start) % PortBoard::scrollStep == 0 || bar->value() == bar->maximum()
                     || bar->value() == bar->minimum(),
                 true);
        const QPoint after = b->column(TaskGroup::done)->mapTo(b, QPoint(0, 0));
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
