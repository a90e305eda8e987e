/*
 * Qt tests of what surrounds a page: the scaffold with its top bar, toolbar rows, the splash, the
 * update banner and sign-out through the router. Tests that need a window build a FramePage, place
 * the widget under test on it, then drive it by resizing, clicking or awaiting a service. They
 * read back geometry, texts and visibility, and what the recording navigator or URL opener has
 * noted. Widget state that settles through the event loop is polled with the QTRY macros, while
 * plain checks expect the value at once. Some tests also save pictures of the window, which are
 * not compared with anything.
 */
#include "app/router.h"
#include "app/shell/app_scaffold.h"
#include "app/shell/shell_scope.h"
#include "app/shell/splash_screen.h"
#include "app/shell/toolbar_scope.h"
#include "app/shell/top_bar_tools.h"
#include "app/shell/update_banner.h"
#include "app/shell/window_caption.h"
#include "core/layout/toolbar_density.h"
#include "core/platform/window_mode.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/views/brand_logo.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/overlays/toast.h"

#include "frame_fixture.h"

#include <QLabel>
#include <QPointer>
#include <QtTest>

using namespace velmora;
using test::await;
using test::FramePage;

namespace {

// Where the way back comes from in a table row: handler passes the scaffold a callback, pop makes
// the recording navigator poppable, none does neither.
enum class Back { none, handler, pop };

// Builds a new button on each call, because a widget can sit under only one parent and so cannot
// be shared between scaffolds.
QList<QWidget *> oneAction()
{
    return {new AppButton(QStringLiteral("New"), [] {}, AppButtonVariant::primary, AppButtonSize::sm)};
}

QWidget *body(const QString &text = QStringLiteral("Body"))
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The frame of a section page, as the shell holds it, or of a full page.
AppScaffold *framed(FramePage &page, bool inShell, AppScaffold *scaffold)
{
    // The two branches have unrelated pointer types, so one is cast to QWidget for the conditional
    // to compile. Passing false keeps add() from appending a stretch, which would compete with the
    // frame for the page's height.
    page.add(inShell ? static_cast<QWidget *>(new ShellScope(scaffold)) : scaffold, false);
    // Gives all spare height to the item at index 0, so the frame has to be the first widget
    // placed on the page.
    page.layout->setStretch(0, 1);
    // Lets pending show and layout events run, so that callers can read visibility and positions
    // straight away.
    QApplication::processEvents();
    return scaffold;
}

// A picture that cannot be written fails the running test, but QVERIFY returns only from this
// helper; the caller carries on with its next statement.
void save(QWidget *window, const QString &name)
{
    QApplication::processEvents();
    QVERIFY(window->grab().save(test::snapshotPath(name)));
}

} // namespace

// Lets a Back value travel in a test table column, which is stored as a QVariant. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Back)

class TestFrame : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, once per row for tests with
    // a table. cleanup also runs when a check has returned early, and by then the test's local
    // FramePage is already gone.
    void init() { AppMotion::setEnabled(false); }
    void cleanup() { test::closeOverlays(); }

    // Page frame

    void frameShowsWhatTheShellDoesNotCover_data()
    {
        // The first four columns are the set-up, the last three the expected result. In the rows
        // below, covered holds for a wide window inside the shell, the bar shows unless the page
        // is covered and has no actions, and the tools show exactly where the page is not covered.
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("inShell");
        QTest::addColumn<Back>("back");
        QTest::addColumn<bool>("actions");
        QTest::addColumn<bool>("covered");
        QTest::addColumn<bool>("topBar");
        QTest::addColumn<bool>("tools");
        // section roots
        QTest::newRow("wide section root") << false << true << Back::none << false << true << false << false;
        QTest::newRow("wide section root, actions") << false << true << Back::none << true << true << true << false;
        QTest::newRow("compact section root") << true << true << Back::none << false << false << true << true;
        QTest::newRow("compact section root, actions") << true << true << Back::none << true << false << true << true;
        // pages pushed inside the shell
        QTest::newRow("wide pushed in shell") << false << true << Back::pop << false << true << false << false;
        // Covered, yet the bar stays because the action needs a place. It also carries the back,
        // but no tools, since covered pages leave those out.
        QTest::newRow("wide pushed in shell, actions") << false << true << Back::pop << true << true << true << false;
        QTest::newRow("compact pushed in shell") << true << true << Back::pop << false << false << true << true;
        // full pages
        QTest::newRow("wide full page, back") << false << false << Back::handler << false << false << true << true;
        QTest::newRow("wide full page, popped") << false << false << Back::pop << true << false << true << true;
        // opened directly, nothing below: the back leads to the start page
        QTest::newRow("wide full page, opened directly") << false << false << Back::none << false << false << true << true;
        QTest::newRow("wide full page, opened directly, actions") << false << false << Back::none << true << false << true << true;
        QTest::newRow("compact full page, back") << true << false << Back::handler << false << false << true << true;
    }
    void frameShowsWhatTheShellDoesNotCover()
    {
        QFETCH(bool, compact);
        QFETCH(bool, inShell);
        QFETCH(Back, back);
        QFETCH(bool, actions);
        QFETCH(bool, covered);
        QFETCH(bool, topBar);
        QFETCH(bool, tools);
        FramePage page(compact ? 500 : 1100);
        // The navigator's answer is set before the scaffold exists, so the frame never sees a
        // different one during the test.
        page.navigator.poppable = back == Back::pop;
        int handled = 0;
        // Only the handler rows pass a callback. The other rows pass an empty action, which leaves
        // the way back to the navigator or, with nothing to pop, to the start page.
        auto *scaffold = framed(page, inShell,
                                new AppScaffold(QStringLiteral("Ports"), actions ? oneAction() : QList<QWidget *>{}, body(),
                                                back == Back::handler ? Pressable::Action([&] { ++handled; }) : Pressable::Action()));
        // Only a section root lacks a back. A full page has one even when nothing lies below it,
        // as in "wide full page, opened directly".
        const bool hasBack = back != Back::none || !inShell;
        QCOMPARE(scaffold->hasBack(), hasBack);
        QCOMPARE(scaffold->isCovered(), covered);
        AppTopBar *bar = scaffold->topBar();
        QCOMPARE(bar->isVisible(), topBar);
        // A hidden bar counts as showing no tools, whatever tools() returns.
        QCOMPARE(bool(bar->tools()) && bar->isVisible(), tools);
        if (!topBar) {
            // The body starts at the top of the page.
            QCOMPARE(scaffold->body()->mapTo(scaffold, QPoint(0, 0)).y(), 0);
            return;
        }
        QCOMPARE(bar->titleView()->text(), QStringLiteral("Ports"));
        QCOMPARE(bar->actions().size(), actions ? 1 : 0);
        if (actions)
            QVERIFY(bar->actions().first()->isVisible());
        // The bar is lower with a back: "wide pushed in shell, actions" expects 52, "wide section
        // root, actions" expects 60.
        QCOMPARE(bar->height(), hasBack ? 52 : 60);
        QCOMPARE(bar->caption()->sidePadding(), compact ? 16.0 : 24.0);
        if (tools && compact) {
            // The profile menu alone.
            QVERIFY(!bar->tools()->fullScreenButton());
            QVERIFY(!bar->tools()->themeToggle());
        }
        // Section roots end here, as there is no back to press; their title is larger, 20 against
        // 16.
        if (!hasBack) {
            QVERIFY(!bar->cornerBack());
            QVERIFY(!bar->backButton());
            QCOMPARE(bar->titleView()->style().size, 20.0);
            return;
        }
        QCOMPARE(bar->titleView()->style().size, 16.0);
        QCOMPARE(bar->titleView()->style().weight, 600);
        // The back takes one of two forms by width, an icon button in a compact window or a corner
        // area in a wide one, and the other form must be absent.
        if (compact) {
            QVERIFY(!bar->cornerBack());
            AppIconButton *button = bar->backButton();
            QVERIFY(button);
            QCOMPARE(button->boxSize(), 40.0);
            QCOMPARE(button->tooltip(), QStringLiteral("Back"));
            // The call inside the check is the press itself; the counters below depend on it.
            QVERIFY(button->activate());
        } else {
            QVERIFY(!bar->backButton());
            CornerBack *corner = bar->cornerBack();
            QVERIFY(corner);
            QCOMPARE(corner->size(), QSize(56, 52));
            // Flush against the start edge of the window.
            QCOMPARE(corner->mapTo(page.app.window.get(), QPoint(0, 0)).x(), 0);
            QCOMPARE(corner->accessibleName(), QStringLiteral("Back"));
            QTest::mouseClick(corner, Qt::LeftButton);
        }
        // Exactly one of the three routes may have been taken. For "wide full page, opened
        // directly" handled and pops stay 0 and went holds "/tasks"; for a pop row only pops
        // becomes 1.
        QCOMPARE(handled, back == Back::handler ? 1 : 0);
        QCOMPARE(page.navigator.pops, back == Back::pop ? 1 : 0);
        QCOMPARE(page.navigator.went, back == Back::none ? QStringList{"/tasks"} : QStringList{});
    }

    void frameFollowsTheWindowWidth()
    {
        FramePage page(1100);
        auto *scaffold = framed(page, true, new AppScaffold(QStringLiteral("Tasks"), {}, body()));
        QVERIFY(scaffold->isCovered());
        QVERIFY(!scaffold->topBar()->isVisible());
        page.resize(500);
        // The new width reaches the frame through events, so the change is polled for. At 500 the
        // page is no longer covered, and the bar appears although it has no actions.
        QTRY_VERIFY(scaffold->topBar()->isVisible());
        QVERIFY(scaffold->showsTools());
        QVERIFY(scaffold->topBar()->tools()->isCompact());
        page.resize(1100);
        QTRY_VERIFY(!scaffold->topBar()->isVisible());
    }

    void pageWithoutToolsNeverShowsThem()
    {
        FramePage page(1100);
        // The last argument, false, switches the tools off. With the same width and a handler, the
        // table above expects them to show.
        auto *scaffold = framed(page, false,
                                new AppScaffold(QStringLiteral("New port"), {}, body(), [] {}, false));
        QVERIFY(!scaffold->isCovered());
        QVERIFY(scaffold->topBar()->isVisible());
        QVERIFY(!scaffold->topBar()->tools());
        QVERIFY(!scaffold->showsTools());
    }

    void shellScopeMarksWhatLiesInside()
    {
        QWidget outside;
        auto *inner = new QLabel;
        ShellScope scope(inner);
        // Added after the scope was built, and it must still count as inside.
        auto *deeper = new QWidget(inner);
        QVERIFY(!ShellScope::contains(&outside));
        QVERIFY(ShellScope::contains(inner));
        QVERIFY(ShellScope::contains(deeper));
    }

    // Toolbar rows

    void toolbarRowsShrinkInFullScreen()
    {
        FramePage page;
        auto *button = new AppButton(QStringLiteral("Filter"), [] {}, AppButtonVariant::secondary, AppButtonSize::sm);
        auto *scope = page.add(new ToolbarScope(ToolbarPadding::symmetric(12), button));
        QCOMPARE(scope->density()->height(), 34.0);
        QCOMPARE(scope->margins(), QMargins(12, 6, 12, 6));
        QCOMPARE(button->look().box.height(), 34.0);
        // Kept for comparison: button and vertical margins come to 34 + 6 + 6 = 46 here, and to 30
        // + 2 + 2 = 34 in full screen.
        const int regular = scope->height();

        // The scope's own density and margins must be right as soon as the awaited call is done;
        // the button's look and the laid-out height may follow through later events.
        await(page.services().windowMode().setFullscreen(true));
        QVERIFY(scope->isFullScreen());
        QCOMPARE(scope->density()->height(), 30.0);
        QCOMPARE(scope->margins(), QMargins(12, 2, 12, 2));
        QTRY_COMPARE(button->look().box.height(), 30.0);
        QTRY_VERIFY(scope->height() < regular);

        await(page.services().windowMode().setFullscreen(false));
        QCOMPARE(scope->density()->height(), 34.0);
        QCOMPARE(scope->margins(), QMargins(12, 6, 12, 6));
    }

    void toolbarPaddingKeepsItsForm_data()
    {
        QTest::addColumn<bool>("directional");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QMargins>("margins");
        // The padding under test is 20, 1, 4, 0, and the row adds 6 above and below: top 1 + 6 =
        // 7, bottom 0 + 6 = 6. Right to left swaps 20 and 4 in the directional form only.
        QTest::newRow("start, left to right") << true << false << QMargins(20, 7, 4, 6);
        QTest::newRow("start, right to left") << true << true << QMargins(4, 7, 20, 6);
        QTest::newRow("absolute, right to left") << false << true << QMargins(20, 7, 4, 6);
    }
    void toolbarPaddingKeepsItsForm()
    {
        QFETCH(bool, directional);
        QFETCH(bool, rtl);
        QFETCH(QMargins, margins);
        QWidget holder;
        // Set before the scope is created, so that the scope takes over the direction from its
        // parent. The holder lives on the stack and deletes the scope with it.
        holder.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // The fifth value, true, selects the directional form, whose first and third numbers mean
        // start and end rather than left and right.
        ToolbarPadding padding = directional ? ToolbarPadding{20, 1, 4, 0, true} : ToolbarPadding::absolute(20, 1, 4, 0);
        auto *scope = new ToolbarScope(padding, new QLabel(QStringLiteral("row")), &holder);
        // Outside the services there are no window controls: never full screen.
        QVERIFY(!scope->isFullScreen());
        QCOMPARE(scope->margins(), margins);
    }

    // Splash

    void splashIsTheLogoAlone()
    {
        FramePage page;
        auto *splash = page.add(new SplashScreen, false);
        // The splash has to fill the page's height; otherwise its centre would not be that of the
        // page.
        page.layout->setStretch(0, 1);
        QApplication::processEvents();
        QCOMPARE(splash->caption()->height(), 0);
        QCOMPARE(splash->logo()->logoSize(), 44.0);
        QVERIFY(!splash->logo()->showsName());
        QVERIFY(splash->findChildren<QLabel *>().isEmpty());
        const QPoint centre = splash->logo()->geometry().center();
        // The tolerance absorbs integer rounding. A logo 44 high in a splash 700 high spans 328 to
        // 371, and QRect::center() gives 349 against 350.
        QVERIFY(qAbs(centre.y() - splash->height() / 2) <= 2);
        QVERIFY(qAbs(centre.x() - splash->width() / 2) <= 2);
        save(page.app.window.get(), QStringLiteral("frame-splash.png"));
    }

    void splashIsThePageOfTheRoot()
    {
        const std::optional<RouteMatch> match = matchRoute(QStringLiteral("/"));
        QVERIFY(match);
        // The page is created without a parent, so the test owns it and frees it here.
        std::unique_ptr<QWidget> page(RoutePages::standard().page(*match));
        QVERIFY(qobject_cast<SplashScreen *>(page.get()));
    }

    // Update banner

    void bannerFollowsTheOffer()
    {
        FramePage page;
        // A reference to the opener's own list, so addresses recorded later show up in it.
        const QList<QUrl> &opened = page.app.urlOpener->opened;
        // The banner goes between two labels to show whether it takes up space. Only the last
        // add() appends the stretch, which keeps all three packed at the top.
        auto *above = page.add(new QLabel(QStringLiteral("above")), false);
        auto *banner = page.add(new UpdateBanner, false);
        auto *below = page.add(new QLabel(QStringLiteral("below")));
        // No offer yet: no bar and no space.
        QCOMPARE(banner->height(), 0);
        QVERIFY(!banner->message());
        // QRect::bottom() is the last row inside the rectangle, so widgets that touch differ by 1.
        QCOMPARE(below->geometry().top(), above->geometry().bottom() + 1);

        // The stand-in publishes 1.1.0; this build is 1.0.0.
        await(page.services().updates().start());
        const std::optional<AppRelease> offer = page.services().updates().offer().value();
        QVERIFY(offer);
        QTRY_VERIFY(banner->height() > 0);
        QCOMPARE(banner->message()->text(), QStringLiteral("Velmora 1.1.0 is available"));
        QVERIFY(banner->icon());
        QCOMPARE(banner->updateButton()->label(), QStringLiteral("Update"));
        QCOMPARE(banner->laterButton()->tooltip(), QStringLiteral("Later"));
        save(page.app.window.get(), QStringLiteral("frame-banner-wide.png"));

        // This build has no package of its own: the download page of the web origin.
        QCOMPARE(offer->url, page.services().webOrigin().resolved(QUrl(QStringLiteral("/download"))));
        QVERIFY(banner->updateButton()->activate());
        QTRY_COMPARE(opened, QList<QUrl>{offer->url});
        QVERIFY(banner->message()); // opening leaves the offer in place
        // Gives a toast the chance to appear before its absence is checked.
        QApplication::processEvents();
        QVERIFY(!currentToast(banner));

        // Dismissing clears the offer at once; the banner gives up its height when the layout
        // catches up.
        QVERIFY(banner->laterButton()->activate());
        QVERIFY(!page.services().updates().offer().value());
        QTRY_COMPARE(banner->height(), 0);
        // The same version is not offered again in this run.
        QVERIFY(await(page.services().updates().check()));
        QVERIFY(!page.services().updates().offer().value());
        QCOMPARE(banner->height(), 0);
        QCOMPARE(opened.size(), 1);
    }

    void compactBannerHasNoIcon()
    {
        FramePage page(500);
        auto *banner = page.add(new UpdateBanner);
        await(page.services().updates().start());
        // Waits for the offer to reach the banner first, since a missing icon says nothing before
        // the message is there.
        QTRY_VERIFY(banner->message());
        QVERIFY(!banner->icon());
        QVERIFY(banner->updateButton()->isVisible());
        QVERIFY(banner->laterButton()->isVisible());
        save(page.app.window.get(), QStringLiteral("frame-banner-narrow.png"));
    }

    void aDownloadTheDesktopRefusesShowsAToast()
    {
        FramePage page;
        page.app.urlOpener->accept = false;
        auto *banner = page.add(new UpdateBanner);
        await(page.services().updates().start());
        QTRY_VERIFY(banner->updateButton());
        // Has to be registered before the press that triggers the message. It also fails the test
        // if no such message arrives.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^AddressOpener: "));
        QVERIFY(banner->updateButton()->activate());
        QTRY_VERIFY(currentToast(banner));
        QCOMPARE(currentToast(banner)->tone(), ToastTone::error);
        // The refused attempt is recorded too, and the offer stays on the bar afterwards.
        QCOMPARE(page.app.urlOpener->opened.size(), 1);
        QVERIFY(banner->message());
    }

    // Sign-out through the router

    void signOutAsksThenLandsOnLogin()
    {
        FramePage page;
        // Signed in before the router is built, so that it settles on "/tasks" and not on the
        // login page.
        page.app.signIn();
        // Two builders: the first makes the page for a matched route, the second the shell around
        // the branches. Routes with a negative branch get a bare label, the others a scaffold.
        RoutePages pages{
            [](const RouteMatch &match) -> QWidget * {
                if (match.branch < 0)
                    return new QLabel(match.path);
                return new AppScaffold(match.path, {}, body(match.path));
            },
            [](ShellNavigation &navigation) -> QWidget * {
                // The shell's top navigation carries the tools.
                auto *shell = new QWidget;
                auto *column = new QVBoxLayout(shell);
                column->setContentsMargins(0, 0, 0, 0);
                column->addWidget(new TopBarTools(false), 0, Qt::AlignRight);
                // The branches go inside a ShellScope so that their scaffolds know they lie in the
                // shell and leave the tools to the row above.
                column->addWidget(new ShellScope(navigation.branches()), 1);
                return shell;
            }};
        AppRouter router(page.services(), pages);
        page.add(router.view(), false);
        page.layout->setStretch(0, 1);
        QApplication::processEvents();
        QCOMPARE(router.location(), QStringLiteral("/tasks"));
        // A QPointer turns null when its widget is deleted, which the last check relies on to see
        // that the shell is gone.
        QPointer<TopBarTools> tools = router.view()->findChild<TopBarTools *>();
        QVERIFY(tools);
        save(page.app.window.get(), QStringLiteral("frame-shell-wide.png"));

        // First round: cancelling the dialog must leave both the session and the location as they
        // were.
        tools->profileButton()->openMenu();
        QTest::mouseClick(page.menu()->item(QStringLiteral("logout")), Qt::LeftButton);
        QVERIFY(test::openConfirm());
        QVERIFY(test::openConfirm()->cancelButton()->activate());
        QTRY_VERIFY(!test::openConfirm());
        QCOMPARE(page.services().auth().status(), AuthStatus::signedIn);
        QCOMPARE(router.location(), QStringLiteral("/tasks"));

        // Second round, with the menu opened anew: confirming signs out, and the location is
        // polled because the change arrives through the event loop.
        tools->profileButton()->openMenu();
        QTest::mouseClick(page.menu()->item(QStringLiteral("logout")), Qt::LeftButton);
        QVERIFY(test::openConfirm()->confirmButton()->activate());
        QTRY_COMPARE(router.location(), QStringLiteral("/login"));
        QCOMPARE(page.services().auth().status(), AuthStatus::signedOut);
        QTRY_VERIFY(!tools); // the shell is dropped
    }

    // Snapshots for a reviewer; nothing is asserted about pixels.

    void snapshotsOfNarrowAndWidePages_data()
    {
        QTest::addColumn<int>("width");
        // The theme mode travels as an int and is cast back in the test, so the table needs no
        // metatype for it.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("wide") << 1100 << int(ThemeMode::light) << "frame-wide.png";
        QTest::newRow("narrow") << 480 << int(ThemeMode::light) << "frame-narrow.png";
        QTest::newRow("wide dark") << 1100 << int(ThemeMode::dark) << "frame-wide-dark.png";
    }
    void snapshotsOfNarrowAndWidePages()
    {
        QFETCH(int, width);
        QFETCH(int, mode);
        QFETCH(QString, name);
        FramePage page(width, ThemeMode(mode));
        page.app.signIn();
        // Gives the full page something to go back to, so its bar shows a back.
        page.navigator.poppable = true;
        auto *banner = new UpdateBanner;
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *filters = new QWidget;
        auto *row = new QHBoxLayout(filters);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new AppButton(QStringLiteral("All ports"), [] {}, AppButtonVariant::secondary, AppButtonSize::sm));
        row->addWidget(new AppButton(QStringLiteral("Hiring"), [] {}, AppButtonVariant::ghost, AppButtonSize::sm));
        row->addStretch();
        auto *language = new LanguageButton;
        row->addWidget(language);
        layout->addWidget(new ToolbarScope(ToolbarPadding::symmetric(16), filters));
        // The stretch of 1 hands the label all height the toolbar row leaves over.
        layout->addWidget(body(QStringLiteral("Port page body")), 1);
        auto *scaffold = framed(page, false, new AppScaffold(QStringLiteral("Northwind redesign"), oneAction(), column));
        // Inserted only after framed() has run, which gives its stretch to index 0. The scaffold
        // keeps that stretch when it moves to index 1; in the reverse order the banner would have
        // received it.
        page.layout->insertWidget(0, banner);
        await(page.services().updates().start());
        QApplication::processEvents();
        save(page.app.window.get(), name);

        scaffold->topBar()->tools()->profileButton()->openMenu();
        // replace() edits in place, so it works on a copy and name stays whole for the next
        // picture: "frame-wide.png" becomes "frame-wide-profile-menu.png".
        save(page.app.window.get(), QString(name).replace(QStringLiteral(".png"), QStringLiteral("-profile-menu.png")));
        // Closed first so that the next picture shows the language menu alone. That second menu
        // stays open at the end and is dismissed by FramePage's destructor.
        page.menu()->dismiss();
        language->openMenu();
        save(page.app.window.get(), QString(name).replace(QStringLiteral(".png"), QStringLiteral("-language-menu.png")));
    }
};

// Provides main() with the QApplication that widgets need. The include after it brings in moc's
// code, required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestFrame)
#include "test_frame.moc"
