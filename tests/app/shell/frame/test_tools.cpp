/*
 * Drives the window caption, the language menu, the top-bar tools and the profile menu with
 * synthetic mouse and key events, and checks geometry, labels, settings and sign-in state. Most
 * tests build a FramePage, add one widget to it, open a menu by a click or openMenu(), and read
 * the outcome from page.menu(), page.settings() or page.services(). Table-driven tests keep their
 * rows in a function ending in _data, which Qt Test runs before the test of the same name. Results
 * that arrive through the event loop are polled with the QTRY macros, the others are compared at
 * once.
 */
#include "app/app_settings.h"
#include "app/shell/anchored_menu.h"
#include "app/shell/top_bar_tools.h"
#include "app/shell/window_caption.h"
#include "core/format/bidi.h"
#include "core/layout/toolbar_density.h"
#include "core/platform/window_mode.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/user_avatar.h"

#include "frame_fixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QGlyphRun>
#include <QTextLayout>
#include <QtTest>

using namespace velmora;
using test::FramePage;

// Lets the "inset" column carry an optional through QVariant, which addColumn and QFETCH use. The
// macro has to stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Keeps the order of the menu, so comparing the list checks the order of the entries as well as
// their presence.
QStringList valuesOf(const AnchoredMenu *menu)
{
    QStringList values;
    for (const MenuItem *item : menu->items())
        values << item->value();
    return values;
}

// selected() is an optional: an item that has no selected state counts as unchecked, just like one
// that holds false.
QStringList checkedOf(const AnchoredMenu *menu)
{
    QStringList values;
    for (const MenuItem *item : menu->items()) {
        if (item->selected().value_or(false))
            values << item->value();
    }
    return values;
}

// The space between two neighbours of a row.
int gapBetween(const QWidget *first, const QWidget *second)
{
    // QRect::right() is the last column inside the rectangle, hence the extra 1: a first widget
    // from 0 to 35 and a second starting at 40 give 40 - 35 - 1 = 4. Both need the same parent,
    // since geometry() is in parent coordinates, and the first must be the left one or the result
    // is negative.
    return second->geometry().left() - first->geometry().right() - 1;
}

// A system whose own palette is dark, for as long as it lives.
struct DarkSystem {
    DarkSystem() : saved(QGuiApplication::palette())
    {
        // Starts from a copy of the saved palette, so the roles not set here keep their values.
        // The dark window and the light text are set together, to agree with each other.
        QPalette dark = saved;
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
        QApplication::setPalette(dark);
    }
    // Restoring in the destructor also covers a failed check, which returns early from the test;
    // otherwise the dark palette would leak into the tests after it.
    ~DarkSystem() { QApplication::setPalette(saved); }
    QPalette saved;
};

// Counts what the caption asks of the window.
struct RecordingControls : WindowControls {
    int toggles = 0, drags = 0, menus = 0;
    // The state is fixed and doesn't follow toggleMaximize(), so a test has to read the counters
    // to learn what was asked.
    bool fullscreen() const override { return false; }
    bool maximized() const override { return false; }
    QCoro::Task<void> minimize() override { co_return; }
    QCoro::Task<void> toggleMaximize() override
    {
        // A QCoro task runs from the moment it is called, so the count is right even if the caller
        // never awaits the task.
        ++toggles;
        co_return;
    }
    QCoro::Task<void> close() override { co_return; }
    QCoro::Task<void> startDragging() override
    {
        ++drags;
        co_return;
    }
    QCoro::Task<void> showSystemMenu() override
    {
        ++menus;
        co_return;
    }
};

} // namespace

// Qt Test calls the private slots one by one in the order of declaration. A slot ending in _data
// is no test of its own, and init and cleanup are run around each test.
class TestTools : public QObject {
    Q_OBJECT

private slots:
    // Runs before each data row too. Without motion the panels stand at their final place as soon
    // as they open, so geometry can be compared right away.
    void init() { AppMotion::setEnabled(false); }
    // Also runs after a test that failed half-way, so a menu or dialog it left open isn't found by
    // the next one.
    void cleanup() { test::closeOverlays(); }

    // Window caption

    void captionFindsTheWindowControlsOnlyUnderTheServices()
    {
        // A widget with no page above it has no services to ask, and the lookup then yields null;
        // callers have to expect that.
        QWidget loose;
        QVERIFY(!windowControlsOf(&loose));
        FramePage page;
        auto *caption = page.add(new WindowCaption(52, 16, std::nullopt, new QLabel(QStringLiteral("x"))));
        QVERIFY(windowControlsOf(caption));
        // Compares identity: the caption must drive the very controls that the window mode of the
        // page uses, not a second set.
        QCOMPARE(windowControlsOf(caption), page.services().windowMode().controls());
        // The system draws the title bar here: every caption is the plain strip.
        QCOMPARE(caption->style(), CaptionStyle::none);
    }

    // The side padding holds at both ends unless an inset is given, which then takes its place at
    // the start end only. The start is the left end, or the right one in a right-to-left layout.
    void captionPlacesItsContent_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("side");
        QTest::addColumn<std::optional<double>>("inset");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<int>("x");     // of the content, from the left
        QTest::addColumn<int>("width"); // of the content, in a 400 wide caption
        // No inset: 24 is taken off at both ends, 400 - 24 - 24 = 352.
        QTest::newRow("side padding both ends") << 60.0 << 24.0 << std::optional<double>() << false << 24 << 352;
        // The inset of 0 replaces the left padding but not the right one: 400 - 0 - 24 = 376.
        QTest::newRow("start inset before") << 52.0 << 24.0 << std::optional<double>(0) << false << 0 << 376;
        // Mirrored, the inset of 0 is at the right, so the content begins after the side padding
        // of 16 and is 400 - 16 - 0 = 384 wide.
        QTest::newRow("start inset on the right in rtl") << 52.0 << 16.0 << std::optional<double>(0) << true << 16 << 384;
        // Start inset 40 at the right, side padding 16 at the left: 400 - 16 - 40 = 344. Unequal
        // ends show up a swap that equal ones would hide.
        QTest::newRow("uneven ends in rtl") << 60.0 << 16.0 << std::optional<double>(40) << true << 16 << 344;
    }
    void captionPlacesItsContent()
    {
        QFETCH(double, height);
        QFETCH(double, side);
        QFETCH(std::optional<double>, inset);
        QFETCH(bool, rtl);
        QFETCH(int, x);
        QFETCH(int, width);
        QWidget holder;
        // Set on the holder rather than on the caption, which inherits it as a child.
        holder.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        auto *content = new QLabel(QStringLiteral("Title"));
        auto *caption = new WindowCaption(height, side, inset, content, &holder);
        holder.resize(400, 100);
        // Shown before the caption gets its geometry: Qt holds back the resize event of a hidden
        // widget, so the content might not be placed yet when it is read.
        holder.show();
        caption->setGeometry(0, 0, 400, caption->sizeHint().height());
        QCOMPARE(caption->sizeHint().height(), int(height));
        QCOMPARE(content->geometry(), QRect(x, 0, width, int(height)));
    }

    // With no content the requested height of 40 is given up, and the neighbours close ranks.
    void captionWithoutContentTakesNoSpace()
    {
        FramePage page;
        auto *above = page.add(new QLabel(QStringLiteral("above")), false);
        auto *caption = page.add(new WindowCaption(40, 0), false);
        auto *below = page.add(new QLabel(QStringLiteral("below")));
        QCOMPARE(caption->height(), 0);
        // bottom() is the last row inside the rectangle, so the next widget starts one further
        // down when nothing lies between them.
        QCOMPARE(below->geometry().top(), above->geometry().bottom() + 1);
    }

    void dragAreaHandsItsPressesToTheWindow()
    {
        // Declared before the holder and therefore destroyed after it, so the drag area never
        // holds a dangling pointer to the controls.
        RecordingControls controls;
        QWidget holder;
        auto *area = new WindowDragArea(&controls, &holder);
        holder.resize(300, 40);
        area->setGeometry(0, 0, 300, 40);
        holder.show();
        // Qt Test sends ordinary presses and releases as part of a double click; together they
        // must still ask for a single toggle.
        QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(controls.toggles, 1);
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(20, 20));
        // Moves 20 across and 2 down with the button held. The whole press, move and release must
        // ask for one drag, not one for each event.
        QTest::mouseMove(area, QPoint(40, 22));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(40, 22));
        QCOMPARE(controls.drags, 1);
        QTest::mouseClick(area, Qt::RightButton, {}, QPoint(20, 20));
        QCOMPARE(controls.menus, 1);
        // Still the one from the double click: neither the drag nor the right click may toggle the
        // window.
        QCOMPARE(controls.toggles, 1);
    }

    // Language menu

    void languageMenuListsTheLanguagesAndMarksTheCurrentOne()
    {
        FramePage page;
        // Moves the button off the corner. With no margins its left edge could be 0, and a panel
        // that ignored its anchor would pass the check at the end.
        page.layout->setContentsMargins(100, 40, 0, 0);
        // Set before the button is made, so the label is in Russian from the start.
        page.settings().setLocale(QStringLiteral("ru"));
        auto *button = page.add(new LanguageButton);
        QCOMPARE(button->label(), QStringLiteral("Язык")); // the interface speaks Russian now
        QCOMPARE(button->size(), QSize(44, 44));
        QTest::mouseClick(button, Qt::LeftButton);
        AnchoredMenu *menu = page.menu();
        QVERIFY(menu);
        // Built from languageNames(), so a new language needs no change here, but the menu has to
        // list them in the same order.
        QStringList expected;
        for (const auto &entry : languageNames())
            expected << QStringLiteral("lang:") + entry.first;
        QCOMPARE(valuesOf(menu), expected);
        QCOMPARE(checkedOf(menu), QStringList{QStringLiteral("lang:ru")});
        for (const MenuItem *item : menu->items())
            QCOMPARE(item->height(), 48);
        QCOMPARE(menu->item(QStringLiteral("lang:ru"))->accessibleName(), QStringLiteral("Русский"));
        // Anchored 6 below the button.
        const QRect anchor(button->mapTo(menu->parentWidget(), QPoint(0, 0)), button->size());
        // The anchor is mapped into the coordinates of the menu's parent, the same ones
        // panelRect() is compared in. bottom() is the last row of the button, so an anchor from 40
        // to 83 puts the panel at 83 + 1 + 6 = 90.
        QCOMPARE(menu->panelRect().top(), anchor.bottom() + 1 + 6);
        QCOMPARE(menu->panelRect().left(), anchor.left());
    }

    // The longest name with the check beside it is shown whole, in a short window too.
    void languageMenuFitsEveryNameBesideItsCheck_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("tall") << 700;
        QTest::newRow("short") << 560;
    }
    void languageMenuFitsEveryNameBesideItsCheck()
    {
        QFETCH(int, height);
        FramePage page(500);
        // Resized before the menu opens, so the menu is laid out for the height of this row.
        page.app.resize(500, height);
        page.settings().setLocale(QStringLiteral("uz"));
        auto *button = page.add(new LanguageButton);
        button->openMenu();
        AnchoredMenu *menu = page.menu();
        QVERIFY(menu);
        page.app.snapshot(QStringLiteral("tools-language-menu-uz-%1").arg(height));
        // An item narrower than its size hint would have to cut its text. The message names the
        // language that failed, which the loop alone wouldn't tell.
        for (const MenuItem *item : menu->items())
            QVERIFY2(item->content()->width() >= item->content()->sizeHint().width(), qPrintable(item->value()));
    }

    void pickingALanguageSwitchesTheInterface()
    {
        FramePage page;
        QCOMPARE(page.settings().locale(), QStringLiteral("en"));
        // A locale taken from the defaults is not a choice; only a pick sets this flag.
        QVERIFY(!page.settings().localeChosen());
        int changes = 0;
        // The handle is kept until the end of the test. It is declared after the counter that the
        // listener captures, so it goes first.
        auto listening = page.settings().addListener([&] { ++changes; });
        auto *button = page.add(new LanguageButton);
        button->openMenu();
        QTest::mouseClick(page.menu()->item(QStringLiteral("lang:de")), Qt::LeftButton);
        QCOMPARE(page.settings().locale(), QStringLiteral("de"));
        QVERIFY(page.settings().localeChosen());
        // The pick changes both the locale and the chosen flag, yet listeners hear of it once.
        QCOMPARE(changes, 1);
        // The menu may still be closing when the click returns, so its end is polled for.
        QTRY_VERIFY(!page.menu());
    }

    // Picking what is already set is no choice: the flag stays clear and no listener is called, so
    // the language of an account can still win at sign-in.
    void pickingTheCurrentLanguageChangesNothing()
    {
        FramePage page;
        int changes = 0;
        auto listening = page.settings().addListener([&] { ++changes; });
        auto *button = page.add(new LanguageButton);
        button->openMenu();
        QTest::mouseClick(page.menu()->item(QStringLiteral("lang:en")), Qt::LeftButton);
        QCOMPARE(page.settings().locale(), QStringLiteral("en"));
        QVERIFY(!page.settings().localeChosen());
        QCOMPARE(changes, 0);
    }

    void menuDismissesWithoutAPick()
    {
        FramePage page;
        auto *button = page.add(new LanguageButton);
        button->openMenu();
        QVERIFY(page.menu());
        QTest::keyClick(page.menu(), Qt::Key_Escape);
        QVERIFY(!page.menu());
        button->openMenu();
        // A press beside the panel closes it too.
        AnchoredMenu *menu = page.menu();
        // The menu widget reaches beyond its visible panel, so a point 5 in from its bottom right
        // corner hits the menu but misses the panel.
        QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(menu->width() - 5, menu->height() - 5));
        QVERIFY(!page.menu());
        // Neither way of closing may count as a pick.
        QCOMPARE(page.settings().locale(), QStringLiteral("en"));
    }

    void menuMovesWithTheArrowKeysAndPicksWithEnter()
    {
        FramePage page;
        auto *button = page.add(new LanguageButton);
        button->openMenu();
        AnchoredMenu *menu = page.menu();
        QTest::keyClick(menu, Qt::Key_Down);
        // The first Down moved the focus from the menu to an item, so each further key goes to
        // whatever holds the focus by then.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), menu->item(QStringLiteral("lang:uz")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(page.settings().locale(), QStringLiteral("uz"));
    }

    // Top-bar tools

    void toolsShrinkTheirGapsInsideAToolbar_data()
    {
        QTest::addColumn<bool>("inToolbar");
        QTest::addColumn<int>("afterFullScreen");
        QTest::addColumn<int>("afterTheme");
        QTest::addColumn<int>("avatar");
        // The columns are the gap after the full-screen button, the gap after the theme toggle,
        // and the avatar size. In the toolbar row below both gaps lose 4 and the avatar loses 6.
        QTest::newRow("top bar") << false << 4 << 8 << 30;
        QTest::newRow("full-screen top navigation") << true << 0 << 4 << 24;
    }
    void toolsShrinkTheirGapsInsideAToolbar()
    {
        QFETCH(bool, inToolbar);
        QFETCH(int, afterFullScreen);
        QFETCH(int, afterTheme);
        QFETCH(int, avatar);
        FramePage page;
        auto *toolbar = new QWidget;
        auto *row = new QHBoxLayout(toolbar);
        row->setContentsMargins(0, 0, 0, 0);
        // The density is attached to the toolbar and never handed to the tools; they have to pick
        // it up from the widget they are placed in. The toolbar is passed as its parent, so
        // nothing here deletes it.
        if (inToolbar)
            new ToolbarDensity(toolbar, ToolbarDensity::fullScreenHeight);
        auto *tools = new TopBarTools(false);
        row->addWidget(tools);
        // Takes up the spare width, so the row doesn't stretch the tools and the measured gaps
        // stay their own.
        row->addStretch();
        page.add(toolbar);
        QVERIFY(tools->fullScreenButton());
        QVERIFY(tools->themeToggle());
        QCOMPARE(gapBetween(tools->fullScreenButton(), tools->themeToggle()), afterFullScreen);
        QCOMPARE(gapBetween(tools->themeToggle(), tools->profileButton()), afterTheme);
        QCOMPARE(tools->profileButton()->avatar()->avatarSize(), double(avatar));
    }

    // In compact form the two other buttons don't exist and their accessors return null, so
    // callers must check them. setCompact(false) brings them in on the same object, without a new
    // TopBarTools.
    void compactToolsAreTheProfileButtonAlone()
    {
        FramePage page(500);
        auto *tools = page.add(new TopBarTools(true));
        QVERIFY(!tools->fullScreenButton());
        QVERIFY(!tools->themeToggle());
        QVERIFY(tools->profileButton()->isVisible());
        tools->setCompact(false);
        QVERIFY(tools->fullScreenButton());
        QVERIFY(tools->themeToggle());
    }

    void fullScreenButtonTogglesTheSetting()
    {
        FramePage page;
        auto *tools = page.add(new TopBarTools(false));
        AppIconButton *button = tools->fullScreenButton();
        // The real cursor may rest over the window. A Leave event clears any hover it caused, so
        // the button starts out unhighlighted.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QVERIFY(!button->pressState().highlighted());
        QCOMPARE(button->tooltip(), QStringLiteral("Full screen (F11)"));
        QVERIFY(button->activate());
        QVERIFY(page.settings().fullscreen());
        QCOMPARE(button->tooltip(), QStringLiteral("Exit full screen (F11)"));
        // While full screen is on, the icon takes the accent colour of the theme.
        QCOMPARE(button->look().iconColor, AppThemeContext::colors(button).accentText);
        // The same pointer is used throughout, so the button has to outlive a change of the
        // setting; only its tooltip and look may change.
        QVERIFY(button->activate());
        QVERIFY(!page.settings().fullscreen());
        QCOMPARE(button->tooltip(), QStringLiteral("Full screen (F11)"));
    }

    void themeToggleLeavesTheSystemModeForTheOpposite_data()
    {
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<int>("stored");
        // The toggle offers the opposite of what is on screen: a dark system gives "Light theme",
        // and activating it stores the explicit light mode in place of the system mode.
        QTest::newRow("system, dark") << true << int(ThemeMode::system) << "Light theme" << int(ThemeMode::light);
        QTest::newRow("system, light") << false << int(ThemeMode::system) << "Dark theme" << int(ThemeMode::dark);
        // The system is light here, but the explicit mode decides, so the toggle still offers
        // light.
        QTest::newRow("explicit dark") << false << int(ThemeMode::dark) << "Light theme" << int(ThemeMode::light);
    }
    void themeToggleLeavesTheSystemModeForTheOpposite()
    {
        QFETCH(bool, systemDark);
        QFETCH(int, mode);
        QFETCH(QString, tooltip);
        QFETCH(int, stored);
        // Declared before the page for two reasons: the dark palette must be in place when the
        // page reads the system's, and it is put back only after the page is gone.
        std::optional<DarkSystem> dark;
        if (systemDark)
            dark.emplace();
        FramePage page(1100, ThemeMode(mode));
        QCOMPARE(page.settings().themeMode(), ThemeMode(mode));
        auto *toggle = page.add(new ThemeToggleButton(36));
        // The icon shows the mode it leads to, not the present one: a sun for going light, a moon
        // for going dark.
        QCOMPARE(toggle->icon(), tooltip == u"Light theme" ? AppIcons::sun : AppIcons::moon);
        QCOMPARE(toggle->tooltip(), tooltip);
        QVERIFY(toggle->activate());
        QCOMPARE(page.settings().themeMode(), ThemeMode(stored));
    }

    // Profile menu

    void profileMenuShowsTheAccountAndItsEntries()
    {
        FramePage page;
        page.app.signIn();
        auto *tools = page.add(new TopBarTools(false));
        ProfileButton *profile = tools->profileButton();
        // account() is empty while signed out, so it may be dereferenced only after signIn().
        const Account account = *page.services().auth().account();
        QCOMPARE(profile->label(), account.displayName());
        QCOMPARE(profile->avatar()->name(), account.displayName());
        profile->openMenu();
        AnchoredMenu *menu = page.menu();
        QVERIFY(menu);
        QCOMPARE(valuesOf(menu), (QStringList{QStringLiteral("settings"), QStringLiteral("logout")}));
        // The shown text holds the direction marks that isolated() puts around it, so the expected
        // name has to be wrapped the same way.
        QCOMPARE(menu->findChild<DisplayText *>(QStringLiteral("profileName"))->text(), isolated(account.displayName()));
        QCOMPARE(menu->findChild<DisplayText *>(QStringLiteral("profileHandle"))->text(),
                 isolated(QStringLiteral("@") + account.username()));
        // The header row, two dividers and two entries.
        QCOMPARE(menu->panelRect().height(), 64 + 16 + 48 + 16 + 48 + 2 * int(AnchoredMenu::paddingY));
    }

    // The menu opens without an account too: the name is empty, and the handle shrinks to its bare
    // "@".
    void signedOutProfileHasNoName()
    {
        FramePage page;
        auto *tools = page.add(new TopBarTools(true));
        QCOMPARE(tools->profileButton()->label(), QString());
        tools->profileButton()->openMenu();
        QCOMPARE(page.menu()->findChild<DisplayText *>(QStringLiteral("profileName"))->text(), QString());
        QCOMPARE(page.menu()->findChild<DisplayText *>(QStringLiteral("profileHandle"))->text(), isolated(QStringLiteral("@")));
    }

    // In a mirrored layout the handle still reads "@dilnoza", not "dilnoza@".
    void handleKeepsItsOrderInRightToLeft()
    {
        FramePage page;
        page.app.signIn();
        // Arabic is what mirrors the interface; it is set before the tools are built.
        page.settings().setLocale(QStringLiteral("ar"));
        auto *tools = page.add(new TopBarTools(false));
        tools->profileButton()->openMenu();
        auto *handle = page.menu()->findChild<DisplayText *>(QStringLiteral("profileHandle"));
        QVERIFY(handle);
        QCOMPARE(handle->layoutDirection(), Qt::RightToLeft);
        const QString text = handle->text();
        // The widget doesn't reveal its visual order, so the same text is laid out again with the
        // same font and a right-to-left base direction.
        QTextLayout layout(text, handle->font());
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Wide enough to keep the handle on one line, as only the first line is examined.
        line.setLineWidth(400);
        layout.endLayout();
        // The "@" is set in one left-to-right run with the name, so it stands left of it.
        const QString handleText = QStringLiteral("@") + page.services().auth().account()->username();
        // Counts the glyphs set left to right. For "@dilnoza" all 8 must be among them; an "@"
        // that took the direction of the layout would leave only the 7 letters. This relies on one
        // glyph for each character.
        int leftToRight = 0;
        for (const QGlyphRun &run : line.glyphRuns()) {
            if (!run.isRightToLeft())
                leftToRight += int(run.glyphIndexes().size());
        }
        QCOMPARE(leftToRight, int(handleText.size()));
        page.app.snapshot(QStringLiteral("tools-profile-menu-ar"));
    }

    void settingsEntryPushesTheSettingsOnce_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("pushed");
        QTest::newRow("from a section") << "/tasks" << QStringList{QStringLiteral("/settings")};
        // With the settings already in front, a second push would stack the same page twice, so
        // nothing is pushed.
        QTest::newRow("settings in front") << "/settings" << QStringList{};
    }
    void settingsEntryPushesTheSettingsOnce()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, pushed);
        FramePage page;
        page.navigator.current = current;
        auto *tools = page.add(new TopBarTools(false));
        tools->profileButton()->openMenu();
        QTest::mouseClick(page.menu()->item(QStringLiteral("settings")), Qt::LeftButton);
        QCOMPARE(page.navigator.pushed, pushed);
    }

    // Goes through the three answers in turn: cancel, dismiss and confirm. The first two must
    // leave the session untouched, and the menu entry must work again after each.
    void logOutAsksFirst()
    {
        FramePage page;
        page.app.signIn();
        auto *tools = page.add(new TopBarTools(false));
        tools->profileButton()->openMenu();
        QTest::mouseClick(page.menu()->item(QStringLiteral("logout")), Qt::LeftButton);
        ConfirmDialog *confirm = test::openConfirm();
        QVERIFY(confirm);
        QCOMPARE(confirm->confirmButton()->label(), QStringLiteral("Log out"));
        QCOMPARE(confirm->cancelButton()->label(), QStringLiteral("Cancel"));
        QCOMPARE(confirm->confirmButton()->variant(), AppButtonVariant::primary);
        QVERIFY(confirm->cancelButton()->activate());
        // Waits until the dialog is gone, or the next openConfirm() could find this one and not
        // the one opened after it.
        QTRY_VERIFY(!test::openConfirm());
        QCOMPARE(page.services().auth().status(), AuthStatus::signedIn);

        // Escape leaves the session too.
        tools->profileButton()->openMenu();
        QTest::mouseClick(page.menu()->item(QStringLiteral("logout")), Qt::LeftButton);
        QVERIFY(test::openConfirm());
        ModalOverlay::top()->dismiss();
        QTRY_VERIFY(!test::openConfirm());
        QCOMPARE(page.services().auth().status(), AuthStatus::signedIn);

        tools->profileButton()->openMenu();
        QTest::mouseClick(page.menu()->item(QStringLiteral("logout")), Qt::LeftButton);
        QVERIFY(test::openConfirm()->confirmButton()->activate());
        // Logging out finishes through the event loop, so the status is polled.
        QTRY_COMPARE(page.services().auth().status(), AuthStatus::signedOut);
        QVERIFY(!page.services().auth().account());
        // The button hears of the sign-out on its own, maybe later than the status changes, and so
        // has its own wait.
        QTRY_COMPARE(tools->profileButton()->label(), QString());
    }

    // The top bar is rebuilt while the question is open (full screen entered, the board tab
    // appearing): the answer still logs out.
    void logOutOutlivesTheTopBar()
    {
        FramePage page;
        page.app.signIn();
        auto *tools = page.add(new TopBarTools(false));
        tools->profileButton()->openMenu();
        QTest::mouseClick(page.menu()->item(QStringLiteral("logout")), Qt::LeftButton);
        QVERIFY(test::openConfirm());
        // Nothing that the answer needs may belong to the tools: neither the dialog nor the code
        // that waits for its result.
        delete tools;
        // Lets events queued by the deletion run first. The dialog is then looked up afresh, so
        // one that closed along with the tools would fail the test here.
        QApplication::processEvents();
        ConfirmDialog *confirm = test::openConfirm();
        QVERIFY(confirm);
        QVERIFY(confirm->confirmButton()->activate());
        QTRY_COMPARE(page.services().auth().status(), AuthStatus::signedOut);
    }
};

// Generates a main with a QApplication, which the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestTools)
#include "test_tools.moc"
