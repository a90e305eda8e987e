#include "core/widgets/controls/select_button.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/views/async_view.h"
#include "features/tasks/presentation/board_screen.h"
#include "features/tasks/presentation/port_tasks_tab.h"
#include "support/app_fixture.h"

#include <QApplication>
#include <QTest>

using namespace velmora;

// "/board": tmercer runs two boards (Harbor mobile app as an admin, Atlas data pipeline as its
// owner), dilnoza two of her own, lena_w none.
class TestBoardScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;

    BoardScreen *open(const QString &login, std::optional<QString> stored = std::nullopt,
                      std::function<void(standin::State &)> change = {})
    {
        // Server state and the stored uid go in before sign-in and before the screen exists, so
        // its first load already sees them.
        m_app = std::make_unique<test::HostedApp>(1100, 760);
        if (change)
            m_app->server->withState(change);
        if (stored)
            test::await(m_app->store->writeString(QString::fromLatin1(BoardScreen::portKey), *stored));
        // These two logins pass a totp code as second factor; other logins sign in without one.
        if (login == u"dilnoza" || login == u"tmercer")
            test::await(test::signInAs(m_app->services->auth(), login, QStringLiteral("totp"), QStringLiteral("123456")));
        else
            test::await(test::signInAs(m_app->services->auth(), login));
        // On the test's surface under the root view, as the shell's branch holds it.
        BoardScreen *screen = m_app->place(new BoardScreen, 1);
        // A null return means the view did not load within the limit, so callers check the pointer
        // before using it.
        if (!screen || !QTest::qWaitFor([screen] { return screen->asyncView() && screen->asyncView()->isLoaded(); }, test::awaitLimitMs))
            return nullptr;
        QApplication::processEvents();
        return screen;
    }

    // Gives an empty string while the tab or its content is missing, which lets QTRY_COMPARE poll
    // it during a load.
    static QString shownUid(BoardScreen *screen)
    {
        if (!screen->tab() || !screen->tab()->content())
            return {};
        return screen->tab()->content()->port().uid;
    }

private slots:
    void cleanup()
    {
        // Qt Test runs this after a failed test too, so a sheet left open is closed while its app
        // still exists. top() is read again each round to work through stacked modals.
        while (ModalOverlay *top = ModalOverlay::top())
            top->dismiss();
        m_app.reset();
    }

    void noManagedPortShowsTheEmptyState()
    {
        BoardScreen *screen = open(QStringLiteral("lena_w"));
        QVERIFY(screen);
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("noBoards")));
        QVERIFY(!screen->tab());
    }

    void onePortDisablesTheSwitcher()
    {
        // Closing the kiosks port leaves dilnoza one board.
        BoardScreen *screen = open(QStringLiteral("dilnoza"), std::nullopt, [](standin::State &state) {
            // With W4PT7N done, NQ4TZP is the one board left to show.
            for (auto &port : state.ports)
                if (port["uid"] == "W4PT7N")
                    port["status"] = "done";
        });
        QVERIFY(screen);
        QTRY_COMPARE(shownUid(screen), QString("NQ4TZP"));
        QVERIFY(screen->switcher());
        QCOMPARE(screen->switcher()->label(), QString("Harbor mobile app"));
        QVERIFY(!screen->switcher()->hasAction());
        QCOMPARE(screen->tab()->content()->view(), PortTaskView::board);
        m_app->snapshot(QStringLiteral("board_screen_light_1100"));
    }

    void unknownStoredUidShowsTheFirstAndAPickStores()
    {
        BoardScreen *screen = open(QStringLiteral("tmercer"), QStringLiteral("ZZZZZZ"));
        QVERIFY(screen);
        QTRY_COMPARE(shownUid(screen), QString("NQ4TZP"));
        // Falling back writes nothing.
        QCOMPARE(m_app->store->readString(QString::fromLatin1(BoardScreen::portKey)), std::optional<QString>("ZZZZZZ"));
        QVERIFY(screen->switcher()->hasAction());
        QVERIFY(screen->switcher()->activate());
        QTRY_VERIFY(ModalOverlay::top());
        SelectTile *atlas = nullptr;
        // Matches with contains because sheets wrap names in direction marks, so comparing with
        // the plain name would fail.
        for (SelectTile *tile : ModalOverlay::top()->findChildren<SelectTile *>())
            if (tile->title().contains(u"Atlas data pipeline"))
                atlas = tile;
        QVERIFY(atlas);
        QVERIFY(atlas->activate());
        QTRY_COMPARE(shownUid(screen), QString("B7KW2R"));
        // Polled, since the write to the store may finish after the new port is shown.
        QTRY_COMPARE(m_app->store->readString(QString::fromLatin1(BoardScreen::portKey)), std::optional<QString>("B7KW2R"));
    }

    void aChangeElsewhereReloadsOnReturn()
    {
        BoardScreen *screen = open(QStringLiteral("dilnoza"));
        QVERIFY(screen);
        QTRY_VERIFY(screen->tab() && screen->tab()->content());
        const qint64 before = screen->version();
        // Hidden as a kept-alive branch is, while a task changes elsewhere.
        screen->hide();
        QApplication::processEvents();
        // Raises the shared version by one while the screen is hidden; if the screen was at 3, it
        // must reach 4 once shown.
        m_app->services->dataVersion.set(m_app->services->dataVersion.value() + 1);
        screen->show();
        QTRY_COMPARE(screen->version(), before + 1);
        QTRY_VERIFY(screen->tab() && screen->tab()->content());
    }
};

// Supplies this test's own main(), so it runs apart from the suites joined in main.cpp. The moc
// include is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestBoardScreen)
#include "test_board_screen.moc"
