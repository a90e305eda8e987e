// The ports list in the signed-in shell against the stand-in, with the services' clock run by hand.
#include "app/router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/board/board_group.h"
#include "core/widgets/board/board_row.h"
#include "core/widgets/board/board_text.h"
#include "core/widgets/board/status_cell.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/side_pane/side_pane_host.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/user_avatar.h"
#include "core/format/date_formatting.h"
#include "core/widgets/views/l10n_context.h"
#include "features/ports/presentation/ports_screen.h"
#include "features/ports/presentation/ports_screen_rows.h"
#include "features/ports/presentation/ports_side_views.h"
#include "l10n/app_localizations.h"
#include "standin/ports_list_demo.h"
#include "support/app_fixture.h"

#include <QLineEdit>
#include <QtTest>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// Compared as a whole, trailing slash included, so requests for a single port, such as
// /ports/NQ4TZP/, do not match.
const std::string listPath = "/ports/";

// The recorded query is a list of key and value pairs, and the first pair with the key wins. A
// missing key gives nullopt, which stays distinct from a key sent with an empty value; the search
// and status checks rely on that.
std::optional<std::string> queryValue(const Json &request, const std::string &key)
{
    for (const Json &pair : request["query"])
        if (pair[0] == key)
            return pair[1].get<std::string>();
    return std::nullopt;
}

// The caller can add a delay or a repeat count to the returned fault before handing it to the
// server.
standin::Fault failing(const std::string &method, const std::string &path)
{
    standin::Fault fault;
    fault.method = method;
    fault.path = path;
    fault.status = 500;
    fault.body = R"({"detail":"Something broke."})";
    return fault;
}

} // namespace

class TestPortsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;

    // Usable once openList() or the test itself has set m_app. Tests that host a single widget
    // build a local app instead and must not call this.
    test::HostedApp &app() { return *m_app; }
    standin::StandinServer &server() { return *m_app->server; }

    PortsScreen *openList(int width = 1440, bool many = false)
    {
        m_app = std::make_unique<test::HostedApp>(width, 820);
        // The demo data goes in before sign-in, so the first page is already read from it.
        if (many)
            server().withState([](standin::State &state) { standin::loadPortsListDemo(state); });
        app().signIn();
        app().show();
        app().router().go(QStringLiteral("/ports"));
        QApplication::processEvents();
        auto *screen = app().root->findChild<PortsScreen *>();
        // A timeout is not reported here: the screen is returned while still loading, and the
        // checks in the test have to notice. Without a list page the result is null.
        if (screen)
            QTest::qWaitFor([screen] { return !screen->isLoading(); }, 10000);
        return screen;
    }
    // The answered list requests, oldest first.
    std::vector<Json> listRequests()
    {
        std::vector<Json> out;
        // The page size of 20 tells the screen's own list requests from other reads of the same
        // path. Each call builds a new vector, so a test keeps the size as a number and compares
        // it with a later call.
        for (const Json &r : server().requests())
            if (r["method"] == "GET" && r["path"] == listPath && queryValue(r, "page_size") == std::optional<std::string>("20"))
                out.push_back(r);
        return out;
    }
    QStringList uids(PortsScreen *screen)
    {
        QStringList out;
        for (const Port &p : screen->ports())
            out << p.uid();
        return out;
    }
    // Sends the event directly to the services and moves their clock past the debounce time, so
    // the reload begins at once instead of after a real pause.
    void portEvent(qint64 port)
    {
        LiveEvent event;
        event.type = QStringLiteral("port");
        event.port = port;
        app().services->onLive(event);
        app().clock.advance(AppServices::portDebounce);
    }

private slots:
    // Runs after each data row as well, so every row has a new server with an empty request log.
    void cleanup() { m_app.reset(); }

    void firstPageInStatusGroups()
    {
        PortsScreen *screen = openList();
        QVERIFY(screen);
        QCOMPARE(screen->bodyKind(), PortsScreen::BodyKind::list);
        // The ports are compared in the order of the screen's list, so a changed sort order fails
        // too.
        QCOMPARE(uids(screen), (QStringList{"NQ4TZP", "B7KW2R", "H3MV9C", "W4PT7N"}));
        QStringList groups;
        for (BoardGroup *g : screen->groups())
            groups << g->property("status").toString() + (g->isCollapsed() ? ":closed" : "");
        QCOMPARE(groups, (QStringList{"track", "risk", "done:closed"}));
        const Json first = listRequests().front();
        QCOMPARE(queryValue(first, "role"), std::optional<std::string>("team"));
        QCOMPARE(queryValue(first, "page"), std::optional<std::string>("1"));
        QCOMPARE(queryValue(first, "page_size"), std::optional<std::string>("20"));
        // Without a chip chosen the key is left out altogether instead of being sent empty.
        QVERIFY(!queryValue(first, "status"));
        QCOMPARE(screen->invitationBanners().size(), 1);
    }

    // The search restarts 350 ms after the last keystroke, with the trimmed text.
    void searchWaitsForTheLastKey_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // "-": no search key
        QTest::newRow("two letters") << "ha" << "ha";
        // Two spaces trim to nothing, so the request goes out without a search key. It is still
        // sent, since the text did change.
        QTest::newRow("spaces only") << "  " << "-";
        QTest::newRow("trimmed") << " at" << "at";
    }
    void searchWaitsForTheLastKey()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        PortsScreen *screen = openList();
        const size_t before = listRequests().size();
        QLineEdit *edit = screen->searchField()->lineEdit();
        // The letters are typed 200 ms apart, less than the search delay, so each key restarts the
        // wait and the first letter alone never leads to a request.
        for (const QChar c : typed) {
            QTest::keyClicks(edit, QString(c));
            app().clock.advance(200ms);
        }
        // The loop has already let 200 ms pass since the last key. With a delay of 350 this step
        // adds 149 and stops at 349, one millisecond short, where nothing may have been sent.
        app().clock.advance(PortsScreen::searchDelay - 200ms - 1ms);
        QApplication::processEvents();
        QCOMPARE(listRequests().size(), before);
        // This completes the 350 ms, and exactly one request must follow, however many keys were
        // typed.
        app().clock.advance(1ms);
        QTRY_COMPARE(listRequests().size(), before + 1);
        const auto search = queryValue(listRequests().back(), "search");
        // "-" stands for a missing search key, matching the table above.
        QCOMPARE(search ? QString::fromStdString(*search) : QStringLiteral("-"), sent);
        QTRY_VERIFY(!screen->isLoading());
    }

    void doneChipOpensItsGroup()
    {
        PortsScreen *screen = openList();
        // The group starts collapsed, which makes the check at the end meaningful: choosing the
        // chip has to open it.
        QVERIFY(screen->collapsed().contains("done"));
        Pressable *done = nullptr;
        // The chip is found by the value of its option, not by its label, so the test does not
        // depend on the wording. chips() hands out the base type, hence the cast.
        for (Pressable *chip : screen->statusChips()->chips())
            if (static_cast<Chip *>(chip)->option().value.toString() == "done")
                done = chip;
        QVERIFY(done);
        QVERIFY(done->activate());
        QTRY_COMPARE(queryValue(listRequests().back(), "status"), std::optional<std::string>("done"));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(uids(screen), QStringList{"H3MV9C"});
        QCOMPARE(screen->groups().size(), 1);
        // With the filter on done this is the only group, and left collapsed it would hide every
        // result.
        QVERIFY(!screen->groups().front()->isCollapsed());
    }

    void showMoreAppendsAndKeepsInvitations()
    {
        PortsScreen *screen = openList(1440, true);
        // One page holds 20 ports. The second is appended, so the list grows to 40 and the page
        // number to 2.
        QCOMPARE(screen->ports().size(), 20);
        QVERIFY(screen->hasMore());
        QCOMPARE(screen->invitations().size(), 1);
        // Counted before the second page is asked for. The number must be the same afterwards,
        // because the invitations already shown are kept and not read again.
        const size_t invitationAsks = server().requestCount("GET", "/ports/members/");
        QVERIFY(screen->showMoreButton());
        QVERIFY(screen->showMoreButton()->activate());
        QTRY_COMPARE(screen->ports().size(), 40);
        QCOMPARE(screen->page(), 2);
        QCOMPARE(queryValue(listRequests().back(), "page"), std::optional<std::string>("2"));
        QCOMPARE(screen->invitations().size(), 1);
        QCOMPARE(screen->invitationBanners().size(), 1);
        QCOMPARE(server().requestCount("GET", "/ports/members/"), invitationAsks);

        // A change of any port reloads the first page only, with the filters kept.
        const size_t before = listRequests().size();
        // The event is not matched against the ports on the page. The list falls back from 40
        // ports to the first 20 and page() returns to 1.
        portEvent(999);
        QTRY_COMPARE(listRequests().size(), before + 1);
        QCOMPARE(queryValue(listRequests().back(), "page"), std::optional<std::string>("1"));
        QTRY_COMPARE(screen->ports().size(), 20);
        QCOMPARE(screen->page(), 1);
    }

    void newerLoadWins()
    {
        PortsScreen *screen = openList();
        // The fault sets only a delay of 600 ms and neither a status nor a body, so the first load
        // is held up without being refused.
        standin::Fault slow;
        slow.method = "GET";
        slow.path = listPath;
        slow.headDelay = 600ms;
        server().addFault(slow);
        // This load has to start first, since the delay is meant for it. The change of role then
        // starts a second load that is answered sooner.
        auto older = screen->_load();
        screen->_setRole("owner");
        // Waits until the slow load has ended as well. Checking earlier would pass even if its
        // answer were to overwrite the list afterwards.
        QTRY_VERIFY(older.isReady());
        QTRY_VERIFY(!screen->isLoading());
        // Only the owned ports, though the slower answer came last.
        QCOMPARE(uids(screen), (QStringList{"NQ4TZP", "H3MV9C", "W4PT7N"}));
        QCOMPARE(screen->role(), QString("owner"));
    }

    // In the split class a tap selects, a second one within 300 ms opens, a later one deselects.
    void taps_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("pause"); // ms before the second tap; -1: no second tap
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("opened");
        // The pauses of 300 and 301 ms lie on both sides of the double tap limit, with 300 still
        // counting as a double tap. Where there is no split, a single tap opens the port and
        // selects nothing.
        QTest::newRow("split: one tap selects") << 1440 << -1 << "NQ4TZP" << false;
        QTest::newRow("split: double tap opens") << 1440 << 300 << "NQ4TZP" << true;
        QTest::newRow("split: late tap deselects") << 1440 << 301 << "" << false;
        QTest::newRow("board-wide, no split: one tap opens") << 1000 << -1 << "" << true;
        QTest::newRow("compact: one tap opens") << 480 << -1 << "" << true;
    }
    void taps()
    {
        QFETCH(int, width);
        QFETCH(int, pause);
        QFETCH(QString, selected);
        QFETCH(bool, opened);
        PortsScreen *screen = openList(width);
        // The split begins at a window width of 1100, so of the widths in the table only 1440 has
        // it.
        QCOMPARE(screen->layoutClass().split, width >= 1100);
        BoardRow *row = screen->rowOf("NQ4TZP");
        QVERIFY(row);
        QVERIFY(row->activate());
        if (pause >= 0) {
            // The services' clock is moved by hand, so the pause is exact and does not depend on
            // how fast the test runs.
            app().clock.advance(std::chrono::milliseconds(pause));
            // The row is looked up again, so the second tap does not rely on the first row widget
            // still being there.
            QVERIFY(screen->rowOf("NQ4TZP")->activate());
        }
        QCOMPARE(screen->selectedUid().value_or(QString()), selected);
        QTRY_COMPARE(app().router().location(), opened ? QString("/ports/NQ4TZP") : QString("/ports"));
        // Where there is a pane, it shows the port summary exactly when a port is selected.
        // Layouts without a pane skip this check.
        if (screen->paneHost()) {
            const bool summary = qobject_cast<PortSummary *>(screen->paneHost()->pane()) != nullptr;
            QCOMPARE(summary, !selected.isEmpty());
        }
        // Rows that stayed on the list have no port page to leave.
        if (!opened)
            return;
        // Leaving the port page reloads the list.
        const size_t before = listRequests().size();
        app().router().pop(app().page());
        QTRY_COMPARE(listRequests().size(), before + 1);
    }

    void stepMovesTheSelection()
    {
        PortsScreen *screen = openList();
        // Stepping needs a starting point, so the first port is selected by a tap.
        screen->_tap(screen->ports().front());
        screen->_step(1);
        QCOMPARE(screen->selectedUid(), std::optional<QString>("B7KW2R"));
        // There are four ports, and five steps from index 1 would lead to index 6. A step beyond
        // the end leaves the selection where it is and does not move it to the last port.
        screen->_step(5);
        QCOMPARE(screen->selectedUid(), std::optional<QString>("B7KW2R"));
        screen->_step(-1);
        QCOMPARE(screen->selectedUid(), std::optional<QString>("NQ4TZP"));
        // The row widgets must follow the selection: the new row is marked and the one left behind
        // is cleared.
        QVERIFY(screen->rowOf("NQ4TZP")->isSelected());
        QVERIFY(!screen->rowOf("B7KW2R")->isSelected());
    }

    // Price and open tasks only in the wide table, which the list width decides.
    void columnsByWidth_data()
    {
        // The window width decides between plain rows and columns and whether there is a split;
        // the width of the list decides whether the table is wide. The rows test each limit from
        // both sides: 899 and 900, then 1179 and 1180.
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("split");
        QTest::newRow("narrow") << 899 << 899 << 0 << false;
        QTest::newRow("board-wide") << 900 << 900 << 4 << false;
        QTest::newRow("split, list 1179") << 1500 << 1179 << 4 << true;
        QTest::newRow("split, list 1180") << 1500 << 1180 << 6 << true;
    }
    void columnsByWidth()
    {
        QFETCH(int, window);
        QFETCH(int, list);
        QFETCH(int, columns);
        QFETCH(bool, split);
        const auto l10n = lookupAppLocalizations(u"en");
        // The layout is worked out from two numbers alone, so no app or window is needed here.
        const PortsLayout layout = PortsLayout::of(window, list);
        QCOMPARE(layout.split, split);
        const auto shown = PortsScreen::columnsFor(*l10n, layout);
        QCOMPARE(int(shown.size()), columns);
        // The index checks hold only for the wide table. The narrower one has four columns, and
        // reading index 5 there would run past its end.
        if (columns == 6) {
            QCOMPARE(shown[3].label, QString("Price"));
            QCOMPARE(shown[5].width, 110.0);
        }
    }

    void wideTableFollowsTheListArea()
    {
        PortsScreen *screen = openList(1600);
        // The list does not have to fill the window, so its width is measured and not assumed. The
        // expected layout follows from the same limit of 1180, and the cells of a row must agree
        // with it.
        const bool wide = screen->listArea()->width() >= 1180;
        QCOMPARE(screen->layoutClass().wideTable, wide);
        QCOMPARE(int(screen->rowOf("NQ4TZP")->cellFrames().size()), wide ? 6 : 4);
    }

    // A deadline before today is red and semi-bold, but only while the port is open.
    void lateDeadline_data()
    {
        // The second and third rows each miss one of the two conditions: due today is not late,
        // and a done port is not late even with a past date.
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("late");
        QTest::newRow("open, yesterday") << "risk" << -1 << true;
        QTest::newRow("open, today") << "track" << 0 << false;
        QTest::newRow("done, yesterday") << "done" << -1 << false;
    }
    void lateDeadline()
    {
        QFETCH(QString, status);
        QFETCH(int, days);
        QFETCH(bool, late);
        // One row is hosted on its own, without sign-in or the list screen. The local app is
        // destroyed at the end of the function.
        test::HostedApp hosted(1200, 600);
        const Json record = {{"id", 5},
                             {"uid", "AB12CD"},
                             {"name", "Harbor"},
                             {"status", status.toStdString()},
                             {"deadline", QDate::currentDate().addDays(days).toString(Qt::ISODate).toStdString()}};
        const AppLocalizations &l10n = L10nContext::l10n(hosted.root);
        PortRowOptions options;
        // The deadline is looked up by name below, and this asks for the row with its columns.
        options.columns = true;
        BoardRow *row = hosted.place(_portRow(l10n, DateFormatting(QStringLiteral("en")), Port(record), options));
        auto *due = row->findChild<BoardText *>("portDeadline");
        QVERIFY(due);
        const AppColors &colors = AppThemeContext::colors(row);
        // Colour and weight are each compared with the flag, so the rows that are not late also
        // prove that both marks are absent.
        QCOMPARE(due->text()->color() == colors.dangerText, late);
        QCOMPARE(due->text()->style().weight == 600, late);
    }

    void avatarStack_data()
    {
        // The first avatar takes 30 and each further one adds 21, as they overlap. At most three
        // are drawn, so three give 30 + 2 * 21 = 72, and five give the same 72 plus a "+2" for the
        // rest.
        QTest::addColumn<int>("team");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("more");
        QTest::newRow("none") << 0 << 0.0 << "";
        QTest::newRow("one") << 1 << 30.0 << "";
        QTest::newRow("three") << 3 << 72.0 << "";
        QTest::newRow("five") << 5 << 72.0 << "+2";
    }
    void avatarStack()
    {
        QFETCH(int, team);
        QFETCH(double, width);
        QFETCH(QString, more);
        test::HostedApp hosted(800, 400);
        Json entries = Json::array();
        // Each entry has its own id and username, while the full name is empty.
        for (int i = 0; i < team; ++i)
            entries.push_back({{"user", {{"id", i + 1}, {"username", "u" + std::to_string(i)}, {"full_name", ""}}}});
        const Port port(Json{{"id", 1}, {"team", entries}});
        auto *stack = hosted.place(new _AvatarStack(port.team()));
        // The width is worked out from the avatars drawn, not from the size of the team; five
        // members count as three here.
        QCOMPARE(_AvatarStack::stackWidth(int(stack->avatars().size())), width);
        QCOMPARE(stack->more() ? stack->more()->text().remove(QChar(0x2068)).remove(QChar(0x2069)) : QString(), more);
        // A second avatar exists only from two members on, so the guard keeps the index in range.
        if (team > 1)
            QCOMPARE(stack->avatars()[1]->x() - stack->avatars()[0]->x(), 21);
    }

    // The owner's status change shows at once; a refusal puts back that port alone, the second
    // page stays.
    void refusedStatusChangeRestores()
    {
        PortsScreen *screen = openList(1440, true);
        // The second page is loaded first. If the refusal led to a reload of the list, only 20
        // ports would be left at the end.
        QVERIFY(screen->showMoreButton()->activate());
        QTRY_COMPARE(screen->ports().size(), 40);
        QVERIFY(!screen->statusCellOf("B7KW2R")->pressable()); // a member's
        QVERIFY(!screen->statusCellOf("H3MV9C")->pressable()); // a closed port
        StatusCell *cell = screen->statusCellOf("NQ4TZP");
        QVERIFY(cell->pressable());

        standin::Fault refused = failing("PATCH", "/ports/NQ4TZP/");
        // The delay keeps the answer back long enough for the new status to be seen before the
        // refusal arrives.
        refused.headDelay = 300ms;
        server().addFault(refused);
        QVERIFY(cell->pressable()->activate());
        ModalOverlay *modal = ModalOverlay::top();
        QVERIFY(modal);
        const QList<SelectTile *> tiles = modal->findChildren<SelectTile *>();
        QCOMPARE(tiles.size(), 3);
        QTest::mouseClick(tiles[1], Qt::LeftButton); // at risk
        // These two waits belong in this order: first the chosen status, shown while the request
        // is still under way, then the old one, put back after the refusal.
        QTRY_COMPARE(screen->ports().front().status(), QString("risk"));
        QTRY_COMPARE(screen->ports().front().status(), QString("track"));
        QCOMPARE(screen->ports().size(), 40);
        // The toast is searched for from the window and not from the root that holds the screens.
        QTRY_VERIFY(app().window->findChild<Toast *>());
        const Json body = Json::parse(server().lastRequest("PATCH", "/ports/NQ4TZP/").value()["body"].get<std::string>());
        // The request carries the changed field alone, so no other value of the port can be
        // overwritten.
        QCOMPARE(body, (Json{{"status", "risk"}}));
    }

    void acceptedStatusChangeTakesTheAnswer()
    {
        PortsScreen *screen = openList();
        QVERIFY(screen->statusCellOf("NQ4TZP")->pressable()->activate());
        // The third tile is review.
        QTest::mouseClick(ModalOverlay::top()->findChildren<SelectTile *>()[2], Qt::LeftButton);
        QTRY_COMPARE(server().requestCount("PATCH", "/ports/NQ4TZP/"), size_t(1));
        QTRY_COMPARE(screen->ports().front().status(), QString("review"));
        // The status alone could come from the change shown at once. A time of update is not
        // something the picked tile supplies, so it shows that the server's record was taken over.
        QTRY_VERIFY(screen->ports().front().updatedAt().has_value());
    }

    void acceptingAnInvitationReloads()
    {
        PortsScreen *screen = openList();
        QCOMPARE(screen->invitationBanners().size(), 1);
        // The cast gives null if the banner is of another type.
        auto *banner = qobject_cast<_InvitationBanner *>(screen->invitationBanners().front());
        QVERIFY(banner->isOneRow());
        const size_t before = listRequests().size();
        QVERIFY(banner->acceptButton()->activate());
        // Only an increase is asked for, not an exact number of requests.
        QTRY_VERIFY(listRequests().size() > before);
        QTRY_COMPARE(screen->invitations().size(), 0);
        // The accepted port leaves the invitations and appears among the ports, so both lists have
        // to be refreshed.
        QTRY_VERIFY(uids(screen).contains("Q9BK4A"));
        auto *toast = app().window->findChild<Toast *>();
        QVERIFY(toast);
        QCOMPARE(toast->message(), QString("You joined the port"));
    }

    void emptyAndErrorStates()
    {
        // Built by hand because openList() offers no place to add a fault before sign-in, and the
        // very first list request has to fail.
        m_app = std::make_unique<test::HostedApp>(1200, 700);
        standin::Fault down = failing("GET", listPath);
        // The other faults leave this field alone. This one lasts until clearFaults() removes it,
        // so the error state cannot be replaced by a later successful read.
        down.times = 0;
        server().addFault(down);
        app().signIn();
        app().show();
        app().router().go(QStringLiteral("/ports"));
        auto *screen = app().root->findChild<PortsScreen *>();
        QTRY_COMPARE(screen->bodyKind(), PortsScreen::BodyKind::error);
        server().clearFaults();
        // The change of role starts a new load, which now succeeds and takes the screen out of the
        // error state.
        screen->_setRole("member");
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->bodyKind(), PortsScreen::BodyKind::list);
        screen->searchField()->setText("nothing matches this");
        // Starts the search directly, so the test does not have to run the clock over the search
        // delay.
        screen->_restart();
        QTRY_VERIFY(!screen->isLoading());
        QTRY_COMPARE(screen->bodyKind(), PortsScreen::BodyKind::list); // the invitation stays
        QCOMPARE(screen->invitationBanners().size(), 1);
    }

    void snapshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        // Three widths in two themes give six rows, and the two Arabic ones below make eight.
        for (int width : {480, 1024, 1440})
            for (bool dark : {false, true})
                QTest::addRow("%d %s", width, dark ? "dark" : "light") << width << "en" << dark;
        QTest::newRow("1440 ar") << 1440 << "ar" << false;
        QTest::newRow("480 ar") << 480 << "ar" << true;
    }
    void snapshots()
    {
        QFETCH(int, width);
        QFETCH(QString, language);
        QFETCH(bool, dark);
        PortsScreen *screen = openList(width, true);
        app().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        app().setLanguage(language);
        // In the split layout the first port is selected, so the picture includes its summary in
        // the side pane. Elsewhere a tap would leave the list and open the port.
        if (screen->layoutClass().split)
            screen->_tap(screen->ports().front());
        QTRY_VERIFY(!screen->isLoading());
        QApplication::processEvents();
        // The name holds width, language and theme, for example ports_list_1440_ar_light, so no
        // row overwrites the picture of another.
        const QImage image = app().snapshot(QStringLiteral("ports_list_%1_%2_%3").arg(width).arg(language, dark ? "dark" : "light"));
        QVERIFY(!image.isNull());
    }
};

QTEST_MAIN(TestPortsScreen)
#include "test_ports_screen.moc"
