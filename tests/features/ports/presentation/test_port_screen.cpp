// The port screen in the signed-in shell against the stand-in: tabs by role and width, the header,
// the visitor view and the order of overlapping loads.
#include "app/shell/app_scaffold.h"
#include "core/widgets/board/status_cell.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/views/count_badge.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/status_badge.h"
#include "features/ports/presentation/port_screen.h"
#include "features/ports/presentation/port_visitor_view.h"
#include "support/app_fixture.h"

#include <QLabel>
#include <QTest>

using namespace velmora;

namespace {

// Numbers and names are put into translated text between the invisible marks U+2068 and U+2069.
// They are removed here so a shown text can be compared with a plain literal. The argument is
// taken by value, so remove() edits a copy and the widget's text stays as it was.
QString readable(QString text)
{
    return text.remove(QChar(0x2068)).remove(QChar(0x2069));
}

// The order of the tabs is kept, so comparing the result with a list checks the sequence as well
// as the membership.
QStringList ids(const QList<PortTab> &tabs)
{
    QStringList out;
    for (const PortTab &tab : tabs)
        out << tab.id;
    return out;
}

standin::Fault answer(const std::string &path, const std::string &body)
{
    standin::Fault fault;
    fault.method = "GET";
    fault.path = path;
    fault.status = 200;
    fault.body = body;
    return fault;
}

} // namespace

class TestPortScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;

    // Valid only after open() has created the app; before that, and after cleanup(), m_app is
    // null. The callback passed to open() may use both accessors, because it runs once the app
    // exists.
    test::HostedApp &app() { return *m_app; }
    standin::StandinServer &server() { return *m_app->server; }

    // Signs in, opens the port's route and, unless told not to, waits for the port.
    PortScreen *open(const QString &route, int width = 1100, const QString &login = QStringLiteral("dilnoza"),
                     bool wait = true, const std::function<void()> &before = {})
    {
        m_app = std::make_unique<test::HostedApp>(width, 760);
        // The callback runs before sign-in, so its faults and changed records are in place before
        // the page sends its first request. Doing the same after open() would come too late for
        // the first load.
        if (before)
            before();
        // The admin's account asks for its authenticator code.
        test::await(test::signInAs(app().services->auth(), login, QStringLiteral("totp"), QStringLiteral("123456")));
        app().show();
        // The list route is opened first and the port's route is pushed on top of it. Events are
        // run after each step so that the page exists by the time it is searched for below.
        app().router().go(QStringLiteral("/ports"));
        QApplication::processEvents();
        app().router().push(route);
        QApplication::processEvents();
        // This is null if the route built no port page, hence the checks on screen in several
        // tests.
        auto *screen = app().root->findChild<PortScreen *>();
        // A load error ends the wait too, so a test of a refused port does not sit out the whole
        // limit. The result of the wait is ignored: after a timeout the screen is still returned,
        // without a port, and the test's own check of port() has to catch that.
        if (screen && wait)
            QTest::qWaitFor([screen] { return screen->port() || screen->loadError(); }, test::awaitLimitMs);
        return screen;
    }

    void setDeadline(long long portId, int days)
    {
        server().withState([&](standin::State &state) {
            (*state.port(portId))["deadline"] = QDate::currentDate().addDays(days).toString(Qt::ISODate).toStdString();
        });
    }

private slots:
    // Qt Test calls this after each test function and after each data row. Screen pointers taken
    // from the app are dangling from here on.
    void cleanup() { m_app.reset(); }

    // --- tabs ----------------------------------------------------------------------------

    void tabsByRole_data()
    {
        // The offered list is compared in order. The shown tab is the one the route asks for if
        // the reader is offered it, otherwise tasks.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("statusTappable");
        // The owner is offered all nine tabs, so the tab named in the query is shown directly.
        QTest::newRow("owner") << "dilnoza" << "/ports/NQ4TZP?tab=settings" << "settings"
                               << QStringList{"tasks", "board", "backlog", "timers", "members", "hiring", "documents",
                                              "analytics", "settings"}
                               << true;
        // The same account is only a member of this port. Settings is not among its five tabs, so
        // the request falls back to tasks, and the status cannot be tapped.
        QTest::newRow("member asking for settings sees tasks")
            << "dilnoza" << "/ports/B7KW2R?tab=settings" << "tasks"
            << QStringList{"tasks", "board", "timers", "members", "documents"} << false;
        // The admin gets the backlog but not hiring, analytics or settings, so the request for
        // hiring also ends on tasks.
        QTest::newRow("admin") << "tmercer" << "/ports/NQ4TZP?tab=hiring" << "tasks"
                               << QStringList{"tasks", "board", "backlog", "timers", "members", "documents"} << false;
        // An extra issue key in the query must not disturb the reading of tab.
        QTest::newRow("old task query") << "dilnoza" << "/ports/NQ4TZP?issue=HMA-1&tab=members" << "members"
                                        << QStringList{"tasks", "board", "backlog", "timers", "members", "hiring",
                                                       "documents", "analytics", "settings"}
                                        << true;
    }
    void tabsByRole()
    {
        QFETCH(QString, login);
        QFETCH(QString, route);
        QFETCH(QString, shown);
        QFETCH(QStringList, offered);
        QFETCH(bool, statusTappable);
        PortScreen *screen = open(route, 1100, login);
        // Checked before anything else, since the lines below dereference both.
        QVERIFY(screen && screen->port());
        QCOMPARE(ids(screen->offeredTabs()), offered);
        QCOMPARE(screen->shownTab(), shown);
        QVERIFY(screen->viewTabs());
        QVERIFY(screen->viewTabs()->cell(shown)->isShown());
        // pressable() gives a pointer that is null when this reader may not change the status, so
        // turning it into a bool tells whether the cell can be tapped.
        QCOMPARE(bool(screen->statusCell()->pressable()), statusTappable);
        QCOMPARE(screen->statusCell()->labelLines(), 1);
        QCOMPARE(screen->tabBody()->isVisible(), true);
    }

    void boardFollowsTheWidth()
    {
        // 899 is one pixel below the width from which the board is offered. The route asks for the
        // board, yet the page opens on tasks.
        PortScreen *screen = open(QStringLiteral("/ports/NQ4TZP?tab=board"), 899);
        QCOMPARE(screen->shownTab(), QString("tasks"));
        QVERIFY(!ids(screen->offeredTabs()).contains("board"));
        // A QPointer turns null when its widget is deleted. Had the body been rebuilt, the
        // comparison below would fail even if the new widget happened to get the old address.
        QPointer<QWidget> body = screen->tabBody();
        app().resize(900);
        // Nothing was tapped: the board asked for in the route was remembered and appears as soon
        // as there is room for it.
        QTRY_COMPARE(screen->shownTab(), QString("board"));
        QVERIFY(screen->viewTabs()->cell("board")->isShown());
        // The three task views share one body.
        QCOMPARE(screen->tabBody(), body.data());
        app().resize(700);
        QTRY_COMPARE(screen->shownTab(), QString("tasks"));
        // The selected tab and the shown tab are separate values. Narrowing the window changes
        // only the shown one, so the choice survives until the window is wide again.
        QCOMPARE(screen->selectedTab(), QString("board"));
    }

    void tapsSwitchTabsAndCounts()
    {
        PortScreen *screen = open(QStringLiteral("/ports/NQ4TZP"));
        QCOMPARE(screen->shownTab(), QString("tasks"));
        _TabCell *members = screen->viewTabs()->cell("members");
        QCOMPARE(members->badge()->text(), QString("4"));
        // A tab without a count has no badge object at all, which differs from a badge that reads
        // 0.
        QVERIFY(!screen->viewTabs()->cell("timers")->badge());
        QTest::mouseClick(members, Qt::LeftButton);
        QTRY_COMPARE(screen->shownTab(), QString("members"));
        QVERIFY(members->isShown());
        QVERIFY(!screen->viewTabs()->cell("tasks")->isShown());
        // The route stays; a new query for the open page does not change the tab.
        app().router().push(QStringLiteral("/ports/NQ4TZP?tab=documents"));
        QApplication::processEvents();
        // One page means the pushed route was handed to the open screen instead of building a
        // second one, so the tab checked next belongs to the page the user sees.
        QCOMPARE(app().root->findChildren<PortScreen *>().size(), 1);
        QCOMPARE(screen->shownTab(), QString("members"));
    }

    void teamWithoutEntriesCountsZero()
    {
        PortScreen *screen = open(QStringLiteral("/ports/NQ4TZP"), 1100, QStringLiteral("dilnoza"), true, [this] {
            server().addFault(answer("/ports/NQ4TZP/", R"({"id": 101, "uid": "NQ4TZP", "name": "Harbor mobile app",
                "status": "track", "visibility": "private", "role": "owner", "team": [],
                "task_stats": {"todo": 2, "progress": 1, "backlog": 3}})"));
        });
        QVERIFY(screen && screen->port());
        QCOMPARE(screen->viewTabs()->cell("members")->badge()->text(), QString("0"));
        QCOMPARE(screen->viewTabs()->cell("tasks")->badge()->text(), QString("3"));
        QCOMPARE(screen->viewTabs()->cell("backlog")->badge()->text(), QString("3"));
    }

    // --- header --------------------------------------------------------------------------

    void closedPortHeader()
    {
        // This port is among those the account owns, so it is the closed state, not the role, that
        // takes away the tap on the status.
        PortScreen *screen = open(QStringLiteral("/ports/H3MV9C"));
        QVERIFY(screen->closedNote());
        QVERIFY(!screen->statusCell()->pressable());
        QCOMPARE(screen->statusCell()->label(), QString("Completed"));
        // A past deadline of a closed port is not overdue.
        QCOMPARE(screen->deadlineText()->objectName(), QString("deadline"));
    }

    void deadlineMarks_data()
    {
        // The three rows sit on both sides of the limit: a port due today is still on time, and
        // the mark starts one day later.
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("mark");
        QTest::newRow("today") << 0 << "deadline";
        QTest::newRow("yesterday") << -1 << "overdue";
        QTest::newRow("tomorrow") << 1 << "deadline";
    }
    void deadlineMarks()
    {
        QFETCH(int, days);
        QFETCH(QString, mark);
        PortScreen *screen = open(QStringLiteral("/ports/NQ4TZP"), 1100, QStringLiteral("dilnoza"), true,
                                  [this, days] { setDeadline(101, days); });
        QVERIFY(screen && screen->port());
        QCOMPARE(screen->deadlineText()->objectName(), mark);
        QVERIFY(!screen->closedNote());
    }

    void statusChange_data()
    {
        // pick is the index of the tile in the status dialog, where 0 is the port's present
        // status. patches serves twice, as the number of PATCH requests and as the steps by which
        // portsVersion rises.
        QTest::addColumn<int>("pick");
        QTest::addColumn<int>("patches");
        QTest::addColumn<QString>("status");
        QTest::newRow("the current status sends nothing") << 0 << 0 << "track";
        QTest::newRow("another status") << 1 << 1 << "risk";
    }
    void statusChange()
    {
        QFETCH(int, pick);
        QFETCH(int, patches);
        QFETCH(QString, status);
        PortScreen *screen = open(QStringLiteral("/ports/NQ4TZP"));
        // Read after the first load and before the change, so that only the change itself is
        // measured.
        const qint64 version = app().services->portsVersion.value();
        // The dialog is looked up on the next line without waiting, so activating the cell has to
        // open it synchronously.
        QVERIFY(screen->statusCell()->pressable()->activate());
        ModalOverlay *modal = ModalOverlay::top();
        QVERIFY(modal);
        const QList<SelectTile *> tiles = modal->findChildren<SelectTile *>();
        QCOMPARE(tiles.size(), 3);
        QTest::mouseClick(tiles[pick], Qt::LeftButton);
        QTRY_COMPARE(screen->port()->status(), status);
        // Picking the current status must leave the version alone, as a rise would announce a
        // change that did not happen. With another status it goes up by exactly one.
        QTRY_COMPARE(app().services->portsVersion.value(), version + patches);
        QTRY_COMPARE(screen->statusCell()->label(), pick ? QString("At risk") : QString("On track"));
        QCOMPARE(int(server().requestCount("PATCH", "/ports/NQ4TZP/")), patches);
    }

    void chatButtonGoesToThePortsChat()
    {
        PortScreen *screen = open(QStringLiteral("/ports/NQ4TZP"));
        QVERIFY(screen->isInline());
        QVERIFY(screen->chatButton());
        QVERIFY(screen->chatButton()->activate());
        // The port travels as its uid in the query of the messages route.
        QTRY_COMPARE(app().router().location(), QString("/messages?port=NQ4TZP"));
    }

    void compactWindowUsesThePageFrame()
    {
        // At 480 the page is not inline and brings its own scaffold, with the port's name as the
        // title. The chat button is there in both forms, while the page has no back button of its
        // own here.
        PortScreen *screen = open(QStringLiteral("/ports/NQ4TZP"), 480);
        QVERIFY(!screen->isInline());
        QCOMPARE(screen->scaffold()->title(), QString("Harbor mobile app"));
        QVERIFY(screen->scaffold()->showsTopBar());
        QVERIFY(screen->chatButton());
        QVERIFY(!screen->backButton());
    }

    // --- visitor view --------------------------------------------------------------------

    void visitorView_data()
    {
        // An empty badge or join text means that the widget must be absent, not that its label is
        // empty.
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("taskRequests");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("join");
        QTest::newRow("public, hiring, no relation") << "K5RFX8" << 1 << "" << "Request to join";
        QTest::newRow("asked to join") << "R4TW7N" << 1 << "Request sent, waiting for the owner" << "";
        QTest::newRow("declined") << "M8XC3D" << 1 << "Your request was declined" << "";
        // A closed port offers no way to join, although its tasks are still read.
        QTest::newRow("closed public port") << "P2GH6V" << 1 << "" << "";
        // This port is not public but can be reached by its link, and the tasks are asked for here
        // as well. privatePortAsksNoPublicTasks() takes the same port and makes it private.
        QTest::newRow("invited to a link port") << "Q9BK4A" << 1 << "You are invited to this port" << "";
    }
    void visitorView()
    {
        QFETCH(QString, uid);
        QFETCH(int, taskRequests);
        QFETCH(QString, badge);
        QFETCH(QString, join);
        PortScreen *screen = open(QStringLiteral("/ports/") + uid);
        QVERIFY(screen->port());
        _VisitorView *view = screen->visitorView();
        QVERIFY(view);
        // The tabs belong to the team's view, so a page that shows the visitor view has none.
        QVERIFY(!screen->viewTabs());
        QCOMPARE(int(server().requestCount("GET", "/ports/" + uid.toStdString() + "/tasks/")), taskRequests);
        // A missing widget is turned into an empty string so that the table can express its
        // absence. The null check also keeps label() from being called on a null pointer.
        QCOMPARE(view->stateBadge() ? view->stateBadge()->label() : QString(), badge);
        QCOMPARE(view->joinButton() ? view->joinButton()->label() : QString(), join);
        if (view->joinButton())
            QVERIFY(view->joinButton()->hasAction());
    }

    void privatePortAsksNoPublicTasks()
    {
        PortScreen *screen = open(QStringLiteral("/ports/Q9BK4A"), 1100, QStringLiteral("dilnoza"), true, [this] {
            // 111 is the id of Q9BK4A. Only the visibility is changed; the invitation remains, so
            // the visitor view still appears.
            server().withState([](standin::State &state) { (*state.port(111))["visibility"] = "private"; });
        });
        QVERIFY(screen && screen->visitorView());
        // The request must not be sent at all. Hiding the card after a refused answer would not be
        // enough.
        QCOMPARE(int(server().requestCount("GET", "/ports/Q9BK4A/tasks/")), 0);
        QVERIFY(!screen->visitorView()->tasksCard());
    }

    void othersPrivatePortIsNotFound()
    {
        PortScreen *screen = open(QStringLiteral("/ports/Z7QJ5E"));
        // open() returned because of the load error, not because a port arrived.
        QVERIFY(!screen->port());
        auto *error = screen->findChild<ErrorState *>();
        QTRY_VERIFY(error && error->isVisible());
        // Retry asks again and shows the spinner meanwhile.
        QVERIFY(error->retryButton()->activate());
        // One request came from opening the page and one from the retry.
        QTRY_COMPARE(int(server().requestCount("GET", "/ports/Z7QJ5E/")), 2);
    }

    void publicTasksExpandOneAtATime()
    {
        PortScreen *screen = open(QStringLiteral("/ports/K5RFX8"));
        _PublicTasksCard *card = screen->visitorView()->tasksCard();
        QVERIFY(card);
        QCOMPARE(card->rows().size(), 4);
        // The summary is the second text in the card, and its 3 open and 1 done add up to the 4
        // rows checked above.
        QCOMPARE(card->card()->findChildren<DisplayText *>().value(1)->text(), QString("3 open · 1 done"));
        _PublicTaskRow *first = card->rows()[0];
        _PublicTaskRow *second = card->rows()[1];
        QVERIFY(first->isExpandable());
        QVERIFY(!second->isExpandable()); // no description
        QVERIFY(!second->hasAction());
        QVERIFY(first->activate());
        // The rows are fetched again after a tap and matched by key, so the check does not rely on
        // the same row widgets surviving the change.
        QTRY_VERIFY(card->expanded() == card->rows().value(0)->key());
        QVERIFY(card->rows()[0]->description());
        QCOMPARE(card->rows()[0]->description()->text(),
                 QString("Three passes at 80 m; avoid the nesting area east of the dyke."));
        // Opening the third row closes the first, because the card holds a single expanded key.
        // Tapping the open row again clears that key.
        QVERIFY(card->rows()[2]->activate());
        QTRY_VERIFY(card->expanded() == card->rows().value(2)->key());
        QVERIFY(!card->rows()[0]->description());
        QVERIFY(card->rows()[2]->activate());
        QTRY_VERIFY(!card->expanded());
    }

    void acceptingAnInvitationShowsTheTeamView()
    {
        PortScreen *screen = open(QStringLiteral("/ports/Q9BK4A"));
        // This view is gone once the invitation is accepted, so the pointer must not be used after
        // the wait below.
        _VisitorView *view = screen->visitorView();
        QVERIFY(view && view->acceptButton());
        QVERIFY(view->acceptButton()->activate());
        // The same screen changes from the visitor view to the team view without a new route. The
        // longer limit leaves time for the accept request and for the port to be read again.
        QTRY_VERIFY_WITH_TIMEOUT(screen->viewTabs(), 5000);
        QVERIFY(!screen->visitorView());
        // The role is optional, so a port that came back without one would fail here too.
        QCOMPARE(screen->port()->role(), std::optional<QString>("accepted"));
        QCOMPARE(int(server().requestCount("POST", "/ports/members/712/accept/")), 1);
    }

    void facts()
    {
        PortScreen *screen = open(QStringLiteral("/ports/K5RFX8"));
        const auto facts = screen->visitorView()->facts();
        QCOMPARE(facts.size(), 4);
        // The isolate marks are stripped, but the no-break space that groups the thousands stays
        // and has to be part of the expected text.
        QCOMPARE(readable(facts[0].second), QString("4") + QChar(0x00A0) + "500 EUR");
        QCOMPARE(facts[2].second, QString("2 people"));
        QCOMPARE(facts[3].second, QString("Open"));
    }

    // --- loads ---------------------------------------------------------------------------

    void anOlderLoadThatEndsLastIsDropped()
    {
        // The page's own load is held at the stand-in and then answers with an older name.
        PortScreen *screen = open(QStringLiteral("/ports/NQ4TZP"), 1100, QStringLiteral("dilnoza"), false, [this] {
            // The held answer differs from the stored record in name and status, so either would
            // reveal that it had been applied. open() is told not to wait, since no port can
            // arrive while this request is held.
            standin::Fault older = answer("/ports/NQ4TZP/", R"({"id": 101, "uid": "NQ4TZP", "name": "Old harbor",
                "status": "risk", "role": "owner", "team": []})");
            older.hold = "older";
            server().addFault(older);
        });
        QVERIFY(screen);
        // The fault goes to the first matching request. Waiting until that request is held makes
        // sure the page's own load has it and the load started below gets the stored record.
        QTRY_COMPARE(server().heldRequests("older"), 1);
        // Started while the page's own load waits, so it is the newer one and ends first.
        auto newer = screen->_load();
        QTRY_VERIFY(screen->port());
        QCOMPARE(screen->port()->name(), QString("Harbor mobile app"));
        // Only the newer load has ended; the held one does not count yet.
        QCOMPARE(screen->loadsFinished(), 1);
        // Once the older answer is in, the newer one still stands.
        server().releaseHeld("older");
        // The counter also rises for a load whose answer is dropped. That is how the test knows
        // the older answer has been dealt with before it looks at the name again.
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadsFinished(), 2, 5000);
        QCOMPARE(screen->port()->name(), QString("Harbor mobile app"));
        QCOMPARE(screen->port()->status(), QString("track"));
    }

    void portEventsOfThisPortReload()
    {
        // On a tab that does not read the port itself, so every read counted is the page's.
        PortScreen *screen = open(QStringLiteral("/ports/NQ4TZP?tab=documents"));
        // The event goes straight to the services, and the hand-run clock then jumps over the
        // debounce time, so the reload starts without any real waiting.
        const auto portEvent = [this](std::optional<qint64> port) {
            LiveEvent event;
            event.type = QStringLiteral("port");
            event.port = port;
            app().services->onLive(event);
            app().clock.advance(AppServices::portDebounce);
        };
        // The first load is already in this count, so the checks below look only at what the
        // events add.
        const int before = screen->loadsFinished();
        // The new name makes the reload visible on the page, which would otherwise look the same
        // before and after.
        server().withState([](standin::State &state) { (*state.port(101))["name"] = "Harbor app 2"; });
        portEvent(101);
        QTRY_COMPARE(screen->port()->name(), QString("Harbor app 2"));
        // Another port's event starts nothing; one that names no port does.
        portEvent(102);
        portEvent(std::nullopt);
        // The two extra loads are those for port 101 and for the event without a port. Had the
        // event for 102 started one too, the count would be three higher.
        QTRY_COMPARE(screen->loadsFinished(), before + 2);
        // The requests match the finished loads one for one, so no read is sent without being
        // counted.
        QCOMPARE(int(server().requestCount("GET", "/ports/NQ4TZP/")), before + 2);
    }

    // --- looks ---------------------------------------------------------------------------

    void snapshots()
    {
        // The three ports stand for the team view, the visitor view and the closed header. Each
        // gives 3 widths times 2 themes plus one Arabic picture, 7 in all.
        struct Shot {
            const char *uid;
            const char *name;
        };
        for (const Shot shot : {Shot{"NQ4TZP", "team"}, Shot{"K5RFX8", "visitor"}, Shot{"H3MV9C", "closed"}}) {
            // open() replaces the app on each round, so screen is good only until the next one.
            PortScreen *screen = open(QStringLiteral("/ports/") + shot.uid, 1024);
            QVERIFY(screen && screen->port());
            for (const int width : {480, 1024, 1440}) {
                app().resize(width, 820);
                for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
                    app().setTheme(mode);
                    // Lets pending events run, so the new size and theme are applied before the
                    // picture is taken.
                    QTest::qWait(0);
                    app().snapshot(QStringLiteral("port_%1_%2_%3")
                                       .arg(shot.name)
                                       .arg(width)
                                       .arg(mode == ThemeMode::dark ? "dark" : "light"));
                }
            }
            // The loop ends in dark at 1440. Theme and width are set back so that the Arabic
            // picture is light at 1024.
            app().setTheme(ThemeMode::light);
            app().resize(1024, 820);
            app().setLanguage(QStringLiteral("ar"));
            // The picture has to wait until the page is mirrored, not just until the language is
            // set.
            QTRY_VERIFY(screen->layoutDirection() == Qt::RightToLeft);
            app().snapshot(QStringLiteral("port_%1_ar").arg(shot.name));
        }
    }
};

// Supplies main() with the application object that widgets need. The .moc file is included below
// because a Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestPortScreen)
#include "test_port_screen.moc"
