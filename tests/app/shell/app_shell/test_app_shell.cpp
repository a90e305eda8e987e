#include "app/router.h"
#include "app/shell/app_shell.h"
#include "app/shell/app_shell_tab_bar.h"
#include "app/shell/app_shell_top_nav.h"
#include "app/shell/shell_scope.h"
#include "app/shell/top_bar_tools.h"
#include "app/shell/update_banner.h"
#include "core/layout/tap_area.h"
#include "core/layout/toolbar_density.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/views/brand_logo.h"
#include "core/widgets/views/l10n_context.h"
#include "features/tasks/data/tasks_api.h"
#include "l10n/app_localizations.h"
#include "support/app_fixture.h"
#include "support/fake_navigator.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace velmora;
using namespace std::chrono_literals;
using test::await;

namespace {

// The router's side of the shell: five sections in a stack, and a record of every switch.
struct FakeShellNavigation : ShellNavigation {
    int current = ShellBranch::tasks;
    QList<QPair<int, bool>> calls;
    ListenerList<> branchChanged;
    QPointer<QStackedWidget> stack = new QStackedWidget;

    FakeShellNavigation()
    {
        for (int i = 0; i < ShellBranch::count; ++i)
            stack->addWidget(new QLabel(QStringLiteral("section %1").arg(i)));
    }
    // The shell takes the stack into its window; a stack no shell took is the fake's to delete.
    ~FakeShellNavigation() override
    {
        if (stack && !stack->parent())
            delete stack;
    }
    int currentIndex() const override { return current; }
    void goBranch(int index, bool initialLocation) override
    {
        calls << qMakePair(index, initialLocation);
        const bool switched = index != current;
        current = index;
        stack->setCurrentIndex(index);
        if (switched)
            branchChanged.notify();
    }
    Subscription listenBranch(std::function<void()> listener) override { return branchChanged.listen(std::move(listener)); }
    QWidget *branches() override { return stack; }
};

// A themed window with the services, the English catalogue and a recording navigator above the shell.
struct ShellWindow {
    explicit ShellWindow(AppServices &services) : theme(&root, ThemeMode::light), l10n(lookupAppLocalizations(u"en"))
    {
        AppServicesScope::provide(&root, services);
        L10nContext::provide(&root, l10n.get());
        Navigator::provide(&root, &navigator);
        layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    ~ShellWindow()
    {
        delete layout;
        for (QWidget *child : root.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            delete child;
        Navigator::withdraw(&root, &navigator);
        L10nContext::withdraw(&root, l10n.get());
    }

    void show(int width, int height = 700)
    {
        root.resize(width, height);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
    }

    QWidget root;
    ThemeScope theme;
    std::unique_ptr<AppLocalizations> l10n;
    test::FakeNavigator navigator;
    QVBoxLayout *layout;
};

QList<int> branchesOf(const QList<ShellTab> &tabs)
{
    QList<int> out;
    for (const ShellTab &tab : tabs)
        out << tab.branch;
    return out;
}

const ShellTab *tabOf(const QList<ShellTab> &tabs, int branch)
{
    for (const ShellTab &tab : tabs)
        if (tab.branch == branch)
            return &tab;
    return nullptr;
}

app_shell::TopTab *topTab(AppShell *shell, int branch)
{
    for (app_shell::TopTab *tab : shell->topNav()->tabs())
        if (tab->tab().branch == branch)
            return tab;
    return nullptr;
}

const std::string unreadNotifications = "/notifications/unread-count/";
const std::string unreadMessages = "/ports/messages/unread/";
const std::string timers = "/ports/timers/";

} // namespace

class TestAppShell : public QObject {
    Q_OBJECT

    std::unique_ptr<test::AppFixture> m_app;
    std::unique_ptr<FakeShellNavigation> m_navigation;
    std::unique_ptr<ShellWindow> m_window;
    AppShell *m_shell = nullptr;

    AppServices &services() { return *m_app->services; }
    standin::StandinServer &server() { return *m_app->server; }

    // Signs in, builds the shell in a window of the given width and waits until it has looked
    // for the board and fetched the counters once.
    void open(const QString &login, int width)
    {
        m_app->signIn(login);
        m_window = std::make_unique<ShellWindow>(services());
        m_shell = new AppShell(*m_navigation);
        m_window->layout->addWidget(m_shell);
        m_window->show(width);
        settle();
    }
    // Waits for the shell's own requests, then makes one more round trip behind them.
    void settle()
    {
        QTRY_VERIFY(server().requestCount("GET", "/ports/") >= 1);
        QTRY_VERIFY(server().requestCount("GET", unreadNotifications) >= 1);
        QTRY_VERIFY(server().requestCount("GET", unreadMessages) >= 1);
        QTRY_VERIFY(server().requestCount("GET", timers) >= 1);
        TasksApi tasks(services().api());
        await(tasks.teamPorts());
        QCoreApplication::processEvents();
    }
    size_t count(const std::string &path) { return server().requestCount("GET", path); }
    // One round trip through the client, so that requests sent before it have reached the stand-in.
    void barrier()
    {
        await(TasksApi(services().api()).teamPorts());
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { AppMotion::setEnabled(false); }
    void init()
    {
        m_app = std::make_unique<test::AppFixture>();
        m_navigation = std::make_unique<FakeShellNavigation>();
    }
    void cleanup()
    {
        m_window.reset(); // the shell, and the section stack with it
        m_navigation.reset();
        m_shell = nullptr;
        m_app.reset();
    }

    // dilnoza owns an open port, so she may run its board.
    void tabSet_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QList<int>>("top");
        const QList<int> withBoard{0, 4, 1, 2, 3}, without{0, 1, 2, 3};
        QTest::newRow("599 compact") << 599 << true << without;
        QTest::newRow("600 wide, no board") << 600 << false << without;
        QTest::newRow("899 no board") << 899 << false << without;
        QTest::newRow("900 board second") << 900 << false << withBoard;
        QTest::newRow("1400 board second") << 1400 << false << withBoard;
    }
    void tabSet()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        QFETCH(QList<int>, top);
        open(QStringLiteral("dilnoza"), width);
        QTRY_VERIFY(m_shell->boardAvailable());

        QCOMPARE(m_shell->isCompact(), compact);
        QCOMPARE(m_shell->topNav()->isVisible(), !compact);
        QCOMPARE(m_shell->tabBar()->isVisible(), compact);
        QCOMPARE(branchesOf(m_shell->topTabs()), top);
        // The bottom bar never offers the board.
        QCOMPARE(branchesOf(m_shell->bottomTabs()), (QList<int>{0, 1, 2, 3}));
        if (!compact) {
            QCOMPARE(m_shell->topNav()->tabs().size(), top.size());
            return;
        }
        QList<int> items;
        for (app_shell::TabItem *item : m_shell->tabBar()->items())
            items << item->tab().branch;
        QCOMPARE(items, (QList<int>{0, 1, 2, 3}));
        // The create button sits between the second and the third tab and opens the new-port page.
        app_shell::CreateButton *create = m_shell->tabBar()->createButton();
        QVERIFY(create->x() > m_shell->tabBar()->items()[1]->x());
        QVERIFY(create->x() < m_shell->tabBar()->items()[2]->x());
        QCOMPARE(create->tooltip(), QStringLiteral("New port"));
        QTest::mouseClick(create, Qt::LeftButton);
        QCOMPARE(m_window->navigator.pushed, QStringList{QStringLiteral("/ports/new")});
    }

    // The update banner sits below the top navigation on wide windows and above the tab bar on
    // compact ones; the body is marked as lying inside the shell.
    void bannerAndBody()
    {
        open(QStringLiteral("lena_w"), 1100);
        QVERIFY(ShellScope::contains(m_navigation->stack->widget(ShellBranch::ports)));
        QVERIFY(!ShellScope::contains(m_shell->topNav()));
        auto *banner = m_shell->findChild<UpdateBanner *>();
        QVERIFY(banner);
        QVERIFY(await(services().updates().check()));
        QTRY_VERIFY(banner->isVisible());
        const auto top = [](QWidget *w) { return w->mapTo(w->window(), QPoint(0, 0)).y(); };
        QCOMPARE(top(banner), m_shell->topNav()->height());
        QCOMPARE(top(m_shell->body()), top(banner) + banner->height());

        m_window->root.resize(500, 700);
        QTRY_VERIFY(m_shell->tabBar()->isVisible());
        QTRY_COMPARE(top(banner) + banner->height(), top(m_shell->tabBar()));
        QCOMPARE(top(m_shell->body()), 0);
    }

    void compactSwitchFollowsResize()
    {
        open(QStringLiteral("dilnoza"), 600);
        QVERIFY(m_shell->topNav()->isVisible());
        m_window->root.resize(599, 700);
        QTRY_VERIFY(m_shell->tabBar()->isVisible());
        QVERIFY(!m_shell->topNav()->isVisible());
        m_window->root.resize(600, 700);
        QTRY_VERIFY(m_shell->topNav()->isVisible());
        QVERIFY(!m_shell->tabBar()->isVisible());
    }

    // The labels fit exactly when the row is as wide as their widths, 56 per tab and 360 more.
    void labelFit_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("offset");
        QTest::newRow("four tabs, just fit") << "lena_w" << 4 << 0;
        QTest::newRow("four tabs, one short") << "lena_w" << 4 << -1;
        QTest::newRow("five tabs, just fit") << "dilnoza" << 5 << 0;
        QTest::newRow("five tabs, one short") << "dilnoza" << 5 << -1;
    }
    void labelFit()
    {
        QFETCH(QString, login);
        QFETCH(int, tabs);
        QFETCH(int, offset);
        open(login, 1200);
        if (tabs == 5)
            QTRY_VERIFY(m_shell->boardShown());
        app_shell::TopNav *nav = m_shell->topNav();
        QCOMPARE(nav->tabs().size(), tabs);

        // The narrowest row that fits, found by the rule itself and checked against the plain sum.
        int lo = 0, hi = 4000;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            nav->_labelsFit(mid) ? hi = mid : lo = mid + 1;
        }
        const QFontMetricsF metrics(app_shell::tabFont());
        double sum = 360;
        for (const ShellTab &tab : m_shell->topTabs())
            sum += metrics.horizontalAdvance(tab.label) + 56;
        QVERIFY2(std::abs(lo - sum) <= 1.5, qPrintable(QStringLiteral("%1 vs %2").arg(lo).arg(sum)));

        const int outside = m_window->root.width() - nav->row()->width();
        m_window->root.resize(lo + offset + outside, 700);
        QTRY_COMPARE(nav->row()->width(), lo + offset);
        QCOMPARE(nav->tabs().size(), tabs); // still the same tab set at this width
        const bool fit = offset >= 0;
        QCOMPARE(nav->labelsShown(), fit);
        QCOMPARE(nav->logo()->showsName(), fit);
        for (app_shell::TopTab *tab : nav->tabs()) {
            QCOMPARE(tab->labelShown(), fit);
            QCOMPARE(tab->tooltip(), fit ? QString() : tab->tab().label);
            QCOMPARE(tab->accessibleName(), tab->tab().label);
            QTRY_COMPARE(tab->width(), fit ? tab->sizeHint().width() : 44);
        }
        // Widening again brings the labels back.
        m_window->root.resize(lo + outside + 40, 700);
        QTRY_VERIFY(nav->labelsShown());
        QVERIFY(nav->logo()->showsName());
        QTRY_VERIFY(nav->logo()->isVisible());
    }

    // In full screen the bar is dense: smaller tabs in 44-high hit areas, a smaller logo, and the
    // tools in a 30-high toolbar.
    void fullScreenMakesTheBarDense()
    {
        open(QStringLiteral("lena_w"), 1100);
        app_shell::TopNav *nav = m_shell->topNav();
        QVERIFY(!nav->dense());
        QCOMPARE(nav->tabs().first()->height(), 36);
        await(services().windowMode().init(false, false, *m_app->store));
        await(services().windowMode().setFullscreen(true));
        QTRY_VERIFY(nav->dense());
        QTRY_COMPARE(nav->tabs().first()->height(), 30);
        QVERIFY(qobject_cast<TapArea *>(nav->tabs().first()->parentWidget()));
        QCOMPARE(nav->logo()->logoSize(), 22.0);
        QVERIFY(ToolbarDensity::of(nav->findChild<TopBarTools *>()));
        await(services().windowMode().setFullscreen(false));
        QTRY_VERIFY(!nav->dense());
        QCOMPARE(nav->logo()->logoSize(), 24.0);
        QVERIFY(!ToolbarDensity::of(nav->findChild<TopBarTools *>()));
    }

    // lena is a plain member of the one open port she is in; making her its admin offers the
    // board, closing that port takes it away again.
    void boardFollowsManagedPorts()
    {
        open(QStringLiteral("lena_w"), 1100);
        QVERIFY(!m_shell->boardAvailable());
        QCOMPARE(branchesOf(m_shell->topTabs()), (QList<int>{0, 1, 2, 3}));

        server().withState([](standin::State &state) {
            for (auto &entry : (*state.port(101))["team"])
                if (entry["user"]["id"] == 4)
                    entry["role"] = "admin";
        });
        barrier();
        QVERIFY(!m_shell->boardAvailable()); // nothing asks before the version moves
        services().portsVersion.set(services().portsVersion.value() + 1);
        QTRY_VERIFY(m_shell->boardAvailable());
        QCOMPARE(branchesOf(m_shell->topTabs()), (QList<int>{0, 4, 1, 2, 3}));
        QCOMPARE(topTab(m_shell, 4)->tab().label, QStringLiteral("Board"));

        server().withState([](standin::State &state) { (*state.port(101))["status"] = "done"; });
        services().portsVersion.set(services().portsVersion.value() + 1);
        QTRY_VERIFY(!m_shell->boardAvailable());
        QCOMPARE(branchesOf(m_shell->topTabs()), (QList<int>{0, 1, 2, 3}));
    }

    void failedBoardCheckKeepsTheEntry()
    {
        open(QStringLiteral("dilnoza"), 1100);
        QTRY_VERIFY(m_shell->boardShown());
        server().addFault({"GET", "/ports/", 500, "{}", "application/json", {}, {}, {}, false, 1});
        const size_t before = count("/ports/");
        services().portsVersion.set(services().portsVersion.value() + 1);
        QTRY_COMPARE(count("/ports/"), before + 1);
        barrier();
        QVERIFY(m_shell->boardShown());
    }

    // While the board is the current section and stops being offered, the user lands on my tasks.
    void boardFallsBackToTasks_data()
    {
        QTest::addColumn<bool>("narrow"); // else the last managed port closes
        QTest::newRow("window narrowed to 899") << true;
        QTest::newRow("managed port closed") << false;
    }
    void boardFallsBackToTasks()
    {
        QFETCH(bool, narrow);
        open(QStringLiteral("dilnoza"), 1100);
        QTRY_VERIFY(m_shell->boardShown());
        QTest::mouseClick(topTab(m_shell, 4), Qt::LeftButton);
        QCOMPARE(m_navigation->current, ShellBranch::board);
        QVERIFY(topTab(m_shell, 4)->isCurrent());
        m_navigation->calls.clear();

        if (narrow) {
            m_window->root.resize(899, 700);
        } else {
            server().withState([](standin::State &state) {
                (*state.port(101))["status"] = "done";
                (*state.port(130))["status"] = "done";
            });
            services().portsVersion.set(services().portsVersion.value() + 1);
        }
        QTRY_COMPARE(m_navigation->current, ShellBranch::tasks);
        QCOMPARE(m_navigation->calls, (QList<QPair<int, bool>>{{ShellBranch::tasks, false}}));
        QVERIFY(topTab(m_shell, 0)->isCurrent());
    }

    void unreadDotsFollowTheCounters_data()
    {
        QTest::addColumn<int>("branch");
        QTest::newRow("my tasks: own running timer") << int(ShellBranch::tasks);
        QTest::newRow("messages") << int(ShellBranch::messages);
        QTest::newRow("notifications") << int(ShellBranch::notifications);
    }
    void unreadDotsFollowTheCounters()
    {
        QFETCH(int, branch);
        open(QStringLiteral("lena_w"), 1100);
        const auto set = [&](bool on) {
            switch (branch) {
            case ShellBranch::tasks: {
                std::vector<TimerEntry> entries;
                TimerEntry teammate;
                teammate.user.id = 1; // someone else's timer leaves the dot off
                entries.push_back(teammate);
                if (on) {
                    TimerEntry own;
                    own.user.id = services().auth().account()->id();
                    entries.push_back(own);
                }
                services().runningTimers.set(std::make_shared<const std::vector<TimerEntry>>(entries));
                break;
            }
            case ShellBranch::messages:
                services().unreadMessages.set(on ? 2 : 0);
                break;
            default:
                services().unreadNotifications.set(on ? 5 : 0);
            }
        };
        const auto dots = [&] {
            QList<bool> out;
            for (const ShellTab &tab : m_shell->topTabs())
                out << tab.dot;
            for (const ShellTab &tab : m_shell->bottomTabs())
                out << tab.dot;
            return out;
        };
        for (bool on : {true, false, true}) {
            set(on);
            QCOMPARE(tabOf(m_shell->topTabs(), branch)->dot, on);
            QCOMPARE(tabOf(m_shell->bottomTabs(), branch)->dot, on);
            QCOMPARE(topTab(m_shell, branch)->tab().dot, on);
        }
        // Only that tab's dot moved.
        set(false);
        const QList<bool> off = dots();
        set(true);
        const QList<bool> on = dots();
        int differ = 0;
        for (int i = 0; i < on.size(); ++i)
            differ += on[i] != off[i];
        QCOMPARE(differ, 2); // its top tab and its bottom tab
        QCOMPARE(tabOf(m_shell->topTabs(), ShellBranch::ports)->dot, false);
    }

    // The counters come from the stand-in when the shell starts: dilnoza has unread notifications
    // and her own timer running.
    void dotsOfTheFirstFetch()
    {
        open(QStringLiteral("dilnoza"), 1100);
        QTRY_VERIFY(services().myRunningTimer().has_value());
        QTRY_VERIFY(services().unreadNotifications.value() > 0);
        QTRY_VERIFY(tabOf(m_shell->topTabs(), ShellBranch::tasks)->dot);
        QVERIFY(tabOf(m_shell->topTabs(), ShellBranch::notifications)->dot);
        QCOMPARE(tabOf(m_shell->topTabs(), ShellBranch::messages)->dot, services().unreadMessages.value() > 0);
    }

    void pollsOnlyWhileDisconnected()
    {
        open(QStringLiteral("dilnoza"), 1100);
        QVERIFY(!services().live().connected().value());
        QCOMPARE(m_app->clock.nextDelay(), std::chrono::milliseconds(60s));

        // Disconnected: each tick refreshes both counters and the running timers.
        server().clearRequests();
        m_app->clock.advance(59s);
        barrier();
        QCOMPARE(count(unreadNotifications) + count(unreadMessages) + count(timers), size_t(0));
        m_app->clock.advance(1s);
        QTRY_COMPARE(count(unreadNotifications), size_t(1));
        QTRY_COMPARE(count(unreadMessages), size_t(1));
        QTRY_COMPARE(count(timers), size_t(1));

        // Connected: a tick sends nothing.
        services().live().start();
        QTRY_VERIFY(services().live().connected().value());
        // The "ready" refreshes all three; wait for each before counting afresh.
        QTRY_COMPARE(count(timers), size_t(2));
        QTRY_COMPARE(count(unreadNotifications), size_t(2));
        QTRY_COMPARE(count(unreadMessages), size_t(2));
        server().clearRequests();
        m_app->clock.advance(60s);
        m_app->clock.advance(60s);
        barrier();
        QCOMPARE(count(unreadNotifications) + count(unreadMessages) + count(timers), size_t(0));

        // Down again: the next tick polls.
        server().setEventsRefused(true);
        server().closeEvents();
        QTRY_VERIFY(!services().live().connected().value());
        m_app->clock.advance(60s);
        QTRY_COMPARE(count(unreadNotifications), size_t(1));
        QTRY_COMPARE(count(unreadMessages), size_t(1));
        QTRY_COMPARE(count(timers), size_t(1));
        services().live().stop();
    }

    // The stream's first "ready" and the one after a reconnection each refresh the three once.
    void everyReadyRefreshesTheThreeOnce()
    {
        open(QStringLiteral("dilnoza"), 1100);
        server().clearRequests();
        services().live().start();
        for (int round = 1; round <= 2; ++round) {
            QTRY_VERIFY(services().live().connected().value());
            QTRY_COMPARE(count(unreadNotifications), size_t(round));
            QTRY_COMPARE(count(unreadMessages), size_t(round));
            QTRY_COMPARE(count(timers), size_t(round));
            barrier();
            QCOMPARE(count(unreadNotifications), size_t(round));
            QCOMPARE(count(unreadMessages), size_t(round));
            QCOMPARE(count(timers), size_t(round));
            if (round == 1)
                services().live().reconnect();
        }
        // Events of one kind refresh only their own counter.
        server().clearRequests();
        server().pushEvent({{"type", "notification"}, {"id", 1}});
        QTRY_COMPARE(count(unreadNotifications), size_t(1));
        server().pushEvent({{"type", "read"}, {"port", 101}});
        QTRY_COMPARE(count(unreadMessages), size_t(1));
        barrier();
        QCOMPARE(count(timers), size_t(0));
        services().live().stop();
    }

    void reselectingResetsTheSection()
    {
        open(QStringLiteral("lena_w"), 1100);
        server().clearRequests();
        QTest::mouseClick(topTab(m_shell, ShellBranch::ports), Qt::LeftButton);
        QTest::mouseClick(topTab(m_shell, ShellBranch::ports), Qt::LeftButton);
        QTest::mouseClick(topTab(m_shell, ShellBranch::messages), Qt::LeftButton);
        QCOMPARE(m_navigation->calls, (QList<QPair<int, bool>>{{1, false}, {1, true}, {2, false}}));
        QVERIFY(topTab(m_shell, ShellBranch::messages)->isCurrent());
        QVERIFY(!topTab(m_shell, ShellBranch::ports)->isCurrent());
        // Every switch also refreshes the two counters.
        QTRY_COMPARE(count(unreadNotifications), size_t(3));
        QTRY_COMPARE(count(unreadMessages), size_t(3));
    }

    // With the real router: each section keeps its stack; tapping the current one returns it to its root.
    void sectionsKeepTheirStacks()
    {
        m_app->signIn(QStringLiteral("dilnoza"));
        m_window = std::make_unique<ShellWindow>(services());
        const auto owned = createRouter(services());
        AppRouter &router = *owned;
        m_window->layout->addWidget(router.view());
        m_window->show(1100);
        QCOMPARE(router.location(), QStringLiteral("/tasks"));
        auto *shell = router.view()->findChild<AppShell *>();
        QVERIFY(shell);
        QTRY_VERIFY(topTab(shell, ShellBranch::ports));

        router.push(QStringLiteral("/ports/NQ4TZP"));
        QCOMPARE(router.location(), QStringLiteral("/ports/NQ4TZP"));
        QTRY_VERIFY(topTab(shell, ShellBranch::ports)->isCurrent());
        QTest::mouseClick(topTab(shell, ShellBranch::tasks), Qt::LeftButton);
        QCOMPARE(router.location(), QStringLiteral("/tasks"));
        QTest::mouseClick(topTab(shell, ShellBranch::ports), Qt::LeftButton);
        QCOMPARE(router.location(), QStringLiteral("/ports/NQ4TZP"));
        QTest::mouseClick(topTab(shell, ShellBranch::ports), Qt::LeftButton);
        QCOMPARE(router.location(), QStringLiteral("/ports"));

        // The create button of the compact bar opens the new-port page over the shell.
        m_window->root.resize(500, 700);
        QTRY_VERIFY(shell->tabBar()->isVisible());
        QTest::mouseClick(shell->tabBar()->createButton(), Qt::LeftButton);
        QCOMPARE(router.location(), QStringLiteral("/ports/new"));
    }
};

QTEST_MAIN(TestAppShell)
#include "test_app_shell.moc"
