#include "app/router.h"
#include "app/start_up.h"
#include "support/app_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPointer>
#include <QtTest>

using namespace velmora;
using test::await;

// Needed by the tables below, whose columns hold these enums and pass them on through Qt's
// meta-type system.
Q_DECLARE_METATYPE(RouteScreen)
Q_DECLARE_METATYPE(AuthStatus)

namespace {

// A page that takes a new query in place, with a field whose text must survive it.
class FollowingPage : public QLabel, public RouteFollower {
public:
    // The label shows the path without its query, and the arguments are kept apart in args. The
    // first arguments arrive here, so a freshly built page has follows at 0.
    explicit FollowingPage(const RouteMatch &match) : QLabel(match.path), field(new QLineEdit(this)), args(match.args) {}
    void followRoute(const RouteMatch &match) override
    {
        // Takes the new arguments and nothing more. The field is left alone on purpose: its text
        // surviving is the proof that the page was not rebuilt.
        args = match.args;
        ++follows;
    }
    QLineEdit *field;
    RouteArgs args;
    // Hand-overs after construction, which lets a test tell "built with the query" from "given the
    // query later".
    int follows = 0;
};

// Pages that say which route built them, and count how often each screen was built.
struct RecordingPages {
    // Counts builds, not living pages: a page that is destroyed and built again brings its screen
    // to 2.
    QMap<RouteScreen, int> built;
    // Turns null when the router destroys the shell, and points to the new frame when another is
    // built.
    QPointer<QWidget> shell;
    // Belongs to the router's current shell and is replaced when a shell is built. Unlike the
    // QPointer above it does not turn null, so read it again after the shell has been left or the
    // user has signed out.
    ShellNavigation *navigation = nullptr;

    RoutePages pages()
    {
        // Both factories capture this object by pointer, so it must stay in place and outlive the
        // router that calls them.
        return RoutePages{[this](const RouteMatch &match) -> QWidget * {
                              ++built[match.screen];
                              // Two screens follow their route and the others are plain labels.
                              // That gives the tests one kind of page that must be kept when the
                              // query changes and one that must be rebuilt.
                              const bool follows = match.screen == RouteScreen::messages || match.screen == RouteScreen::security;
                              QLabel *page = follows ? new FollowingPage(match) : new QLabel(match.path);
                              // front() finds pages by this name; a page without it would be
                              // invisible to the tests.
                              page->setObjectName(QStringLiteral("page"));
                              return page;
                          },
                          [this](ShellNavigation &navigation) -> QWidget * {
                              auto *frame = new QWidget;
                              auto *layout = new QVBoxLayout(frame);
                              // The branches widget has to be placed in the frame, otherwise
                              // section pages would not be part of the router's view and front()
                              // could not find them.
                              layout->addWidget(navigation.branches());
                              shell = frame;
                              this->navigation = &navigation;
                              return frame;
                          }};
    }
};

// A router over the services, built once the session is what the test needs.
struct RouterRig {
    // The router must be built after the session is settled, and members are initialised in the
    // order of their declaration. Calling prepare() in the initialiser of ready puts the sign-in
    // between the fixture and the router.
    explicit RouterRig(bool signedIn) : ready(prepare(app, signedIn)), router(*app.services, pages.pages()) {}
    // Static because it runs while the rig is still under construction: it touches the fixture it
    // is given and no later member.
    static bool prepare(test::AppFixture &app, bool signedIn)
    {
        if (signedIn)
            app.signIn();
        return signedIn;
    }

    test::AppFixture app;
    RecordingPages pages;
    // Holds no state that a test needs; its place between app and router is what matters. Declared
    // after router, it would sign in too late.
    bool ready;
    AppRouter router;
};

// The page in front: the visible page label of the router's view.
QLabel *front(AppRouter &router)
{
    // The view is not shown by these tests, so isVisible() would be false for every page.
    // isVisibleTo() asks instead whether the label would be visible if the view were, which leaves
    // out pages hidden behind another one.
    for (QLabel *label : router.view()->findChildren<QLabel *>(QStringLiteral("page")))
        if (label->isVisibleTo(router.view()))
            return label;
    // With no visible page the result is null, so a caller that uses the text directly relies on
    // there being one.
    return nullptr;
}

} // namespace

class TestRouter : public QObject {
    Q_OBJECT

private slots:
    // A branch of -1 marks a page outside the shell; 0 to 4 are tasks, ports, messages,
    // notifications and board. In rows that do not match, the columns after "matches" are fillers
    // that routeTable() does not read.
    void routeTable_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<RouteScreen>("screen");
        QTest::addColumn<int>("branch");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("tab");  // "-" for none
        QTest::addColumn<QString>("task"); // "-" for none
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("port"); // "-" for none

        using S = RouteScreen;
        QTest::newRow("splash") << "/" << true << S::splash << -1 << "" << "-" << "-" << false << "-";
        QTest::newRow("login") << "/login" << true << S::login << -1 << "" << "-" << "-" << false << "-";
        // The fixed path has to win over the pattern with a uid, or "new" would open as a port.
        QTest::newRow("new port is no uid") << "/ports/new" << true << S::createPort << -1 << "" << "-" << "-" << false << "-";
        QTest::newRow("ports list") << "/ports" << true << S::ports << 1 << "" << "-" << "-" << false << "-";
        QTest::newRow("port") << "/ports/ab12" << true << S::port << 1 << "ab12" << "-" << "-" << false << "-";
        QTest::newRow("port tab and task") << "/ports/ab12?tab=board&task=VEL-3" << true << S::port << 1 << "ab12"
                                           << "board" << "VEL-3" << false << "-";
        QTest::newRow("older issue key") << "/ports/ab12?issue=VEL-9" << true << S::port << 1 << "ab12" << "-"
                                         << "VEL-9" << false << "-";
        // The order in the query does not decide: task is taken although issue stands first.
        QTest::newRow("task wins over issue") << "/ports/ab12?issue=VEL-9&task=VEL-3" << true << S::port << 1 << "ab12"
                                              << "-" << "VEL-3" << false << "-";
        // Percent codes are decoded as UTF-8: C3 A9 becomes é and 20 a space, giving "café x".
        QTest::newRow("uid percent-decoded") << "/ports/caf%C3%A9%20x" << true << S::port << 1 << QString::fromUtf8("café x")
                                             << "-" << "-" << false << "-";
        // Decoded, this uid would be "a/b". The slash is refused even in its encoded form, as are
        // the question mark and the hash in the next rows.
        QTest::newRow("encoded slash is no uid") << "/ports/a%2Fb" << false << S::splash << -1 << "" << "-" << "-" << false << "-";
        QTest::newRow("encoded question mark is no uid") << "/ports/a%3Fb" << false << S::splash << -1 << "" << "-" << "-" << false
                                                        << "-";
        QTest::newRow("encoded hash is no uid") << "/ports/a%23b" << false << S::splash << -1 << "" << "-" << "-" << false << "-";
        QTest::newRow("two segments") << "/ports/a/b" << false << S::splash << -1 << "" << "-" << "-" << false << "-";
        QTest::newRow("phone 1") << "/settings/security?phone=1" << true << S::security << -1 << "" << "-" << "-" << true << "-";
        // The flag is set by the value 1 alone; "true" still opens the page, but without it.
        QTest::newRow("phone other") << "/settings/security?phone=true" << true << S::security << -1 << "" << "-" << "-" << false
                                     << "-";
        QTest::newRow("security plain") << "/settings/security" << true << S::security << -1 << "" << "-" << "-" << false << "-";
        QTest::newRow("messages") << "/messages" << true << S::messages << 2 << "" << "-" << "-" << false << "-";
        QTest::newRow("messages with port") << "/messages?port=ab12" << true << S::messages << 2 << "" << "-" << "-" << false
                                            << "ab12";
        QTest::newRow("notifications") << "/notifications" << true << S::notifications << 3 << "" << "-" << "-" << false << "-";
        QTest::newRow("board") << "/board" << true << S::board << 4 << "" << "-" << "-" << false << "-";
        QTest::newRow("tasks trailing slash") << "/tasks/" << true << S::tasks << 0 << "" << "-" << "-" << false << "-";
        QTest::newRow("unknown") << "/nowhere" << false << S::splash << -1 << "" << "-" << "-" << false << "-";
    }
    void routeTable()
    {
        QFETCH(QString, location);
        QFETCH(bool, matches);
        const auto match = matchRoute(location);
        QCOMPARE(match.has_value(), matches);
        // Without a match there is nothing to dereference, so the remaining columns are skipped.
        if (!matches)
            return;
        QFETCH(RouteScreen, screen);
        QFETCH(int, branch);
        QFETCH(QString, uid);
        QFETCH(QString, tab);
        QFETCH(QString, task);
        QFETCH(bool, phone);
        QFETCH(QString, port);
        QCOMPARE(match->screen, screen);
        QCOMPARE(match->branch, branch);
        QCOMPARE(match->args.uid, uid);
        // "-" stands in for an absent value, so an argument that is present but empty would not
        // pass for a missing one.
        QCOMPARE(match->args.tab.value_or("-"), tab);
        QCOMPARE(match->args.task.value_or("-"), task);
        QCOMPARE(match->args.phone, phone);
        QCOMPARE(match->args.port.value_or("-"), port);
    }

    void notificationsPollEvery30s() { QCOMPARE(matchRoute("/notifications")->args.pollInterval, std::chrono::seconds(30)); }

    void portRoute_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("route");
        QTest::newRow("plain") << "ab12" << "/ports/ab12";
        QTest::newRow("space") << "ab 12" << "/ports/ab%2012";
        QTest::newRow("slash") << "a/b" << "/ports/a%2Fb";
        // Everything with a meaning in a URL is escaped: ? becomes %3F, = becomes %3D and #
        // becomes %23, so a uid cannot add a query or fragment of its own.
        QTest::newRow("query and fragment") << "a?tab=x#y" << "/ports/a%3Ftab%3Dx%23y";
        QTest::newRow("not ascii") << QString::fromUtf8("café") << "/ports/caf%C3%A9";
    }
    void portRoute()
    {
        QFETCH(QString, uid);
        QFETCH(QString, route);
        QCOMPARE(AppRoutes::port(uid), route);
        // Whatever the uid holds, the route leads back to that port and nothing else.
        const auto match = matchRoute(AppRoutes::port(uid) + "?tab=documents");
        // Uids without these three characters must survive the round trip. The others may be
        // refused, as routeTable shows for "/ports/a%2Fb", but must not lead to another port or
        // lose the tab.
        if (!uid.contains('/') && !uid.contains('?') && !uid.contains('#')) {
            QVERIFY(match);
            QCOMPARE(match->args.uid, uid);
            QCOMPARE(match->args.tab, std::optional<QString>("documents"));
        } else {
            QVERIFY(!match || match->args.uid == uid);
            QVERIFY(!match || match->args.tab == std::optional<QString>("documents"));
        }
    }

    void redirect_data()
    {
        QTest::addColumn<AuthStatus>("status");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("target"); // "" stays

        QTest::newRow("restoring splash stays") << AuthStatus::restoring << "/" << "";
        QTest::newRow("restoring other goes to splash") << AuthStatus::restoring << "/tasks" << "/";
        // While the session is being restored even the sign-in page gives way to the splash, since
        // it is not yet known whether it is needed.
        QTest::newRow("restoring login goes to splash") << AuthStatus::restoring << "/login" << "/";
        QTest::newRow("signed out splash") << AuthStatus::signedOut << "/" << "/login";
        QTest::newRow("signed out settings") << AuthStatus::signedOut << "/settings" << "/login";
        QTest::newRow("signed out tasks") << AuthStatus::signedOut << "/tasks" << "/login";
        QTest::newRow("signed out deep link") << AuthStatus::signedOut << "/ports/ab12?tab=documents" << "/login";
        QTest::newRow("signed out login stays") << AuthStatus::signedOut << "/login" << "";
        QTest::newRow("signed out signup stays") << AuthStatus::signedOut << "/signup" << "";
        QTest::newRow("signed out forgot stays") << AuthStatus::signedOut << "/forgot" << "";
        QTest::newRow("signed in splash") << AuthStatus::signedIn << "/" << "/tasks";
        QTest::newRow("signed in login") << AuthStatus::signedIn << "/login" << "/tasks";
        // The decision is made on the path; a query does not keep a signed-in user on a sign-up
        // page.
        QTest::newRow("signed in signup with query") << AuthStatus::signedIn << "/signup?x=1" << "/tasks";
        QTest::newRow("signed in port stays") << AuthStatus::signedIn << "/ports/ab12?tab=documents" << "";
        QTest::newRow("signed in settings stays") << AuthStatus::signedIn << "/settings" << "";
    }
    void redirect()
    {
        QFETCH(AuthStatus, status);
        QFETCH(QString, path);
        QFETCH(QString, target);
        // No redirect comes back as an empty optional, which value_or turns into the table's ""
        // for staying.
        QCOMPARE(redirectFor(status, path).value_or(QString()), target);
    }

    // The flag must be a whole argument, spelled exactly: prefixes, suffixes, an attached value
    // and capitals all count as something else.
    void hiddenFlag_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("among others") << QStringList{"velmora", "--verbose", "--hidden", "x"} << true;
        QTest::newRow("none") << QStringList{"velmora"} << false;
        QTest::newRow("one dash") << QStringList{"velmora", "-hidden"} << false;
        QTest::newRow("prefix") << QStringList{"velmora", "--hiddenx"} << false;
        QTest::newRow("suffix") << QStringList{"velmora", "x--hidden"} << false;
        QTest::newRow("with value") << QStringList{"velmora", "--hidden=1"} << false;
        QTest::newRow("upper case") << QStringList{"velmora", "--HIDDEN"} << false;
    }
    void hiddenFlag()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, hidden);
        QCOMPARE(hiddenStart(arguments), hidden);
    }

    void signedOutLandsOnLogin()
    {
        RouterRig rig(false);
        // The names bind by position to the rig's members in declaration order, so reordering
        // RouterRig changes what they mean. All four must be listed, even where a test has no use
        // for one.
        auto &[app, pages, ready, router] = rig;
        QCOMPARE(router.location(), QStringLiteral("/login"));
        QCOMPARE(front(router)->text(), QStringLiteral("/login"));
        // The redirect applies to later navigation too, not just to the first page: the location
        // does not move to the refused route.
        router.go("/settings");
        QCOMPARE(router.location(), QStringLiteral("/login"));
        // /signup is open to signed-out users, so it is laid over /login and can be popped back to
        // it.
        router.push("/signup");
        QCOMPARE(router.location(), QStringLiteral("/signup"));
        QVERIFY(router.canPop(front(router)));
        QCOMPARE(router.pathOf(front(router)), QStringLiteral("/signup"));
        router.pop(front(router));
        QCOMPARE(router.location(), QStringLiteral("/login"));
        QVERIFY(!router.canPop(front(router)));
        // The shell's pages must not be built for a user without a session, not even out of sight.
        QCOMPARE(pages.built.value(RouteScreen::tasks), 0);
    }

    void signInMovesToTasksAndBranchesAreLazy()
    {
        RouterRig rig(false);
        auto &[app, pages, ready, router] = rig;
        QStringList seen;
        // The subscription has to be kept in a variable for as long as changes should be heard.
        auto sub = router.listenLocation([&] { seen << router.location(); });
        app.signIn();
        QCOMPARE(router.location(), QStringLiteral("/tasks"));
        // Only the last entry is compared, which leaves the router free to report locations on the
        // way there.
        QCOMPARE(seen.last(), QStringLiteral("/tasks"));
        QVERIFY(pages.shell);
        QCOMPARE(pages.built.value(RouteScreen::tasks), 1);
        QCOMPARE(pages.built.value(RouteScreen::ports), 0); // not visited yet
        // A signed-in user is redirected from /login to /tasks, which is already open, so the
        // build count must stay at 1.
        router.go("/login");
        QCOMPARE(router.location(), QStringLiteral("/tasks"));
        QCOMPARE(pages.built.value(RouteScreen::tasks), 1); // the same page stays
    }

    void branchStacksKeptWhileSwitching()
    {
        RouterRig rig(true);
        auto &[app, pages, ready, router] = rig;
        router.go("/ports");
        // Fetched through the shell that is alive now; the reference serves for this test because
        // the shell is not left.
        auto &navigation = *pages.navigation;
        router.push(AppRoutes::port("ab12"));
        QPointer<QLabel> portPage = front(router);
        QCOMPARE(portPage->text(), QStringLiteral("/ports/ab12"));
        QVERIFY(router.canPop(portPage));

        // With false a section comes back as it was left; with true, further down, it is cut back
        // to its root page.
        navigation.goBranch(ShellBranch::messages, false);
        QCOMPARE(router.location(), QStringLiteral("/messages"));
        QCOMPARE(navigation.currentIndex(), ShellBranch::messages);
        navigation.goBranch(ShellBranch::ports, false);
        QCOMPARE(router.location(), QStringLiteral("/ports/ab12"));
        // Compares addresses, not texts: a rebuilt page would show the same path but have lost its
        // state.
        QCOMPARE(front(router), portPage.data()); // the very page, state and all

        // Selecting the section shown returns it to its root.
        navigation.goBranch(ShellBranch::ports, true);
        QCOMPARE(router.location(), QStringLiteral("/ports"));
        // The page taken off the stack may be deleted later by the event loop, so its end is
        // waited for.
        QTRY_VERIFY(!portPage);
        // The section's root page lay under the port page all along and is uncovered, not built
        // again.
        QCOMPARE(pages.built.value(RouteScreen::ports), 1);
    }

    void goBuildsTheBranchStack()
    {
        RouterRig rig(true);
        auto &[app, pages, ready, router] = rig;
        router.go("/ports/ab12?tab=documents");
        QCOMPARE(router.location(), QStringLiteral("/ports/ab12?tab=documents"));
        // go opened the port from nowhere, yet there is a page to return to: the router puts the
        // section's root beneath it, and the pop below lands on /ports.
        QVERIFY(router.canPop(front(router)));
        router.pop(front(router));
        QCOMPARE(router.location(), QStringLiteral("/ports"));
        // A section root with a query is rebuilt with it.
        router.go("/messages?port=ab12");
        QCOMPARE(router.location(), QStringLiteral("/messages?port=ab12"));
        QVERIFY(!router.canPop(front(router)));
    }

    void fullPagesAboveTheShell()
    {
        RouterRig rig(true);
        auto &[app, pages, ready, router] = rig;
        router.push("/ports/new");
        QCOMPARE(router.location(), QStringLiteral("/ports/new"));
        // A pushed full page hides the shell but keeps it, so the pop can show the same sections
        // again.
        QVERIFY(!pages.shell->isVisibleTo(router.view()));
        QCOMPARE(router.pathOf(front(router)), QStringLiteral("/ports/new"));
        router.pop(front(router));
        QCOMPARE(router.location(), QStringLiteral("/tasks"));
        QVERIFY(pages.shell->isVisibleTo(router.view()));

        // go to a full page leaves the shell; coming back builds fresh sections.
        QPointer<QWidget> shell = pages.shell;
        // Unlike the push above, go replaces what was there: the new page has nothing to pop to,
        // and the shell is destroyed.
        router.go("/settings");
        QCOMPARE(router.location(), QStringLiteral("/settings"));
        QVERIFY(!router.canPop(front(router)));
        QTRY_VERIFY(!shell);
        router.go("/tasks");
        QVERIFY(pages.shell);
        // One build at the start and one after the return from /settings, since the first shell
        // and its pages are gone.
        QCOMPARE(pages.built.value(RouteScreen::tasks), 2);
    }

    void signOutOnPortPageEndsOnLoginWithFreshBranches()
    {
        RouterRig rig(true);
        auto &[app, pages, ready, router] = rig;
        router.go(AppRoutes::port("ab12"));
        QPointer<QWidget> shell = pages.shell;
        QPointer<QLabel> portPage = front(router);

        app.signOut();
        QCOMPARE(router.location(), QStringLiteral("/login"));
        QCOMPARE(front(router)->text(), QStringLiteral("/login"));
        // The shell's deletion may be deferred and is waited for. The port page lives inside it,
        // so the next check needs no wait of its own.
        QTRY_VERIFY(!shell);
        QVERIFY(!portPage);

        app.signIn();
        QCOMPARE(router.location(), QStringLiteral("/tasks"));
        // Read again after the new sign-in: the old navigation went with the shell that was
        // destroyed.
        auto &navigation = *pages.navigation;
        navigation.goBranch(ShellBranch::ports, false);
        QCOMPARE(router.location(), QStringLiteral("/ports")); // at its root again
    }

    void pushOfASectionPageFromAnotherSection()
    {
        RouterRig rig(true);
        auto &[app, pages, ready, router] = rig;
        // Pushed while /tasks is in front. The page belongs to the ports section, so the router
        // switches there, and popping leads to /ports and not back to /tasks.
        router.push(AppRoutes::port("ab12"));
        QCOMPARE(router.location(), QStringLiteral("/ports/ab12"));
        QCOMPARE(pages.navigation->currentIndex(), ShellBranch::ports);
        router.pop(front(router));
        QCOMPARE(router.location(), QStringLiteral("/ports"));
    }

    void aQueryIsHandedToTheLivingPage_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("go") << "go";
        QTest::newRow("push from another section") << "push";
        QTest::newRow("replace") << "replace";
    }
    void aQueryIsHandedToTheLivingPage()
    {
        QFETCH(QString, how);
        RouterRig rig(true);
        auto &[app, pages, ready, router] = rig;
        const auto navigate = [&](const QString &route) {
            if (how == "go")
                router.go(route);
            else if (how == "push")
                router.push(route);
            else
                router.replace(route);
        };
        // Each hand-over starts from another section, so that push and replace have to switch
        // sections as well as pass on the query.
        router.go("/ports");
        navigate("/messages?port=ab12");
        QCOMPARE(router.location(), QStringLiteral("/messages?port=ab12"));
        QPointer<FollowingPage> page = dynamic_cast<FollowingPage *>(front(router));
        QVERIFY(page);
        // A section built for a query gets it when it is built, not as a hand-over.
        QCOMPARE(page->args.port, std::optional<QString>("ab12"));
        QCOMPARE(page->follows, 0);
        page->field->setText(QStringLiteral("design"));

        router.go("/ports");
        navigate("/messages?port=cd34");
        QCOMPARE(router.location(), QStringLiteral("/messages?port=cd34"));
        // The same object takes the new query, and the typed text below is still there; a rebuild
        // would have emptied the field.
        QCOMPARE(dynamic_cast<FollowingPage *>(front(router)), page.data());
        QCOMPARE(page->args.port, std::optional<QString>("cd34"));
        QCOMPARE(page->field->text(), QStringLiteral("design"));
        QVERIFY(!router.canPop(page));

        // Dropping the query is a change like any other: the page is told, and its port becomes
        // empty instead of keeping "cd34".
        navigate("/messages");
        QCOMPARE(page->args.port, std::nullopt);
        QCOMPARE(pages.built.value(RouteScreen::messages), 1);
        // One call for cd34 and one for the empty query. A router that reported a change twice
        // would show up as 3 or more.
        QCOMPARE(page->follows, 2);
    }

    void aFullPageTakesItsQueryInPlace()
    {
        RouterRig rig(true);
        auto &[app, pages, ready, router] = rig;
        router.go("/settings/security");
        QPointer<FollowingPage> page = dynamic_cast<FollowingPage *>(front(router));
        QVERIFY(page && !page->args.phone);
        // No shell is involved here: a full page that follows its route is kept in the same way as
        // a section's page.
        router.go("/settings/security?phone=1");
        QCOMPARE(dynamic_cast<FollowingPage *>(front(router)), page.data());
        QVERIFY(page->args.phone);
        // A page that does not follow its route is built anew.
        router.go("/ports/ab12?tab=documents");
        QPointer<QLabel> port = front(router);
        router.go("/ports/ab12?tab=board");
        QTRY_VERIFY(!port);
        // /ports/ab12 with another tab has the same path, but a plain label cannot take the new
        // arguments, so it is replaced; the following page of the security screen stays at one
        // build.
        QCOMPARE(pages.built.value(RouteScreen::port), 2);
        QCOMPARE(pages.built.value(RouteScreen::security), 1);
    }

    void aPageWithoutARouteIsAwaitedToItsEnd_data()
    {
        QTest::addColumn<QString>("closing");
        QTest::newRow("its own back") << "pop";
        QTest::newRow("a go elsewhere") << "go";
        QTest::newRow("sign-out") << "signOut";
    }
    void aPageWithoutARouteIsAwaitedToItsEnd()
    {
        QFETCH(QString, closing);
        RouterRig rig(true);
        auto &[app, pages, ready, router] = rig;
        router.go("/messages");
        QPointer<QLabel> messages = front(router);
        auto *chat = new QLabel(QStringLiteral("chat"));
        // The page does not come from RecordingPages, so it needs the name here for front() to
        // find it.
        chat->setObjectName(QStringLiteral("page"));
        QPointer<QLabel> alive(chat);
        bool ended = false;
        // The coroutine gets its values as parameters, not as captures: the lambda object is gone
        // after this statement, while parameters live on in the coroutine's frame. The task starts
        // at once, so the page is already in front for the checks below.
        auto awaiting = [](AppRouter &router, QWidget *page, bool &ended) -> QCoro::Task<void> {
            co_await router.pushPage(page);
            ended = true;
        }(router, chat, ended);

        // Over the shell; the location stays that of the page below.
        QCOMPARE(front(router), chat);
        QVERIFY(!pages.shell->isVisibleTo(router.view()));
        QCOMPARE(router.location(), QStringLiteral("/messages"));
        QVERIFY(router.canPop(chat));
        // A page without a route has an empty path of its own, although the router still reports
        // the location beneath it.
        QCOMPARE(router.pathOf(chat), QString());
        // Gives a wrongly finished task the chance to resume, so that the next check does not pass
        // merely because it came too early.
        QCoreApplication::processEvents();
        QVERIFY(!ended);

        if (closing == "pop")
            router.pop(chat);
        else if (closing == "go")
            router.go("/board");
        else
            app.signOut();
        // However the page is closed, the waiting caller must be resumed; otherwise its coroutine
        // would hang for good. By then the page itself is deleted.
        QTRY_VERIFY(ended);
        QVERIFY(!alive);
        // Only its own back returns to the page below; the other two ways lead elsewhere, so there
        // is no earlier page to compare.
        if (closing == "pop") {
            QCOMPARE(front(router), messages.data());
            QCOMPARE(router.location(), QStringLiteral("/messages"));
        }
    }

    void unknownRouteChangesNothing()
    {
        RouterRig rig(true);
        auto &[app, pages, ready, router] = rig;
        // An encoded slash does not match the route table. The push is dropped as a whole: no
        // error page appears and the location stays where it was.
        router.push("/ports/a%2Fb");
        QCOMPARE(router.location(), QStringLiteral("/tasks"));
    }

};

QTEST_MAIN(TestRouter)
#include "test_router.moc"
