/*
 * Checks the choice controls of the widget library: segmented control, chip group, switch, select
 * tile, preset button and select button. The tests put their widgets into a fresh Window fixture,
 * drive them with QTest clicks and keys or with setters, and then compare geometry, state and the
 * look() values with exact numbers and theme colours. A rule that runs through the choice tests is
 * that a tap merely reports through the callback, while the shown choice follows setValue().
 * Toolbar variants come from the second argument of window.add(), and there the painted body
 * shrinks while the widget keeps a height of 44. Pixel values are spelled out here, so a
 * deliberate change of a size or colour role has to be made here as well.
 */
#include "core/widgets/widget_fixture.h"

#include "core/theme/app_motion.h"
#include "core/widgets/controls/app_switch.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/controls/preset_button.h"
#include "core/widgets/controls/segmented_control.h"
#include "core/widgets/controls/select_button.h"
#include "core/widgets/controls/select_tile.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace velmora;
using velmora::test::Window;

namespace {

// A plain enum as the option value shows that the control works with types other than strings and
// ints.
enum class Mode { system, light, dark };

// The order matters, because the tests address segments by position: system is 0, light is 1 and
// dark is 2.
const QList<ChoiceOption<Mode>> modes{
    {Mode::system, "System", AppIcons::monitor}, {Mode::light, "Light", AppIcons::sun}, {Mode::dark, "Dark", AppIcons::moon}};

// The three entries cover the optional parts of an option: a count without an icon, an icon with a
// count of 0, and neither of them. A count of 0 is a real value and differs from no count at all.
QList<ChoiceOption<QString>> filters()
{
    return {{"all", "All", std::nullopt, 12}, {"open", "Open", AppIcons::circle, 0}, {"done", "Done"}};
}

} // namespace

class TestSelection : public QObject {
    Q_OBJECT

private slots:
    // Looks are compared directly after a click, a hover or a setter, with no waiting, so
    // animation is off for the whole run.
    void initTestCase() { AppMotion::setEnabled(false); }

    void segmentTapsReportEveryTime();
    void segmentShownChosenOnlyOnMatch();
    void segmentSizes_data();
    void segmentSizes();
    void raisedSegmentFillAndShadow();
    void expandSharesTheWidth();
    void chipTapsReportEveryTime();
    void chipCount();
    void singleRowScrollsAndNeverCuts();
    void chipSizes_data();
    void chipSizes();
    void switchToggles();
    void switchThumbMirrors();
    void selectTileWrapsOrCuts();
    void presetSelectedIsHighlighted();
    void selectButton();
};

// Tapping the segment that is already chosen must still reach the callback, so an owner can react
// to a repeated choice. The callback here only records and never calls setValue(), which keeps
// reporting and showing apart.
void TestSelection::segmentTapsReportEveryTime()
{
    Window window;
    QList<Mode> reported;
    auto *control = window.add(new SegmentedControl(modes, Mode::light, [&](const Mode &m) { reported << m; }));
    const auto segments = control->segments();
    QCOMPARE(segments.size(), 3);

    QTest::mouseClick(segments[1], Qt::LeftButton); // the chosen one
    QTest::mouseClick(segments[2], Qt::LeftButton);
    QCOMPARE(reported, (QList<Mode>{Mode::light, Mode::dark}));
    // The owner decides: nothing changes until it sets the value.
    QCOMPARE(control->selectedIndex(), 1);
    // Now the test plays the owner. The highlight has to move from index 1 to index 2, and the old
    // segment must lose its selected state.
    control->setValue(Mode::dark);
    QCOMPARE(control->selectedIndex(), 2);
    QCOMPARE(segments[2]->selected(), true);
    QCOMPARE(segments[1]->selected(), false);
    // The segment must be reachable with Tab as well as by pointer; Space then reports it just as
    // a click would.
    QVERIFY(velmora::test::tabTo(&window.root, segments[0]));
    QTest::keyClick(segments[0], Qt::Key_Space);
    QCOMPARE(reported.last(), Mode::system);
}

// A value that matches no option leaves the control without a choice: selectedIndex() is empty
// instead of falling back to 0, and no segment is filled. A later setValue() with a known value
// brings the highlight back, here "done" at index 2.
void TestSelection::segmentShownChosenOnlyOnMatch()
{
    Window window;
    auto *control = window.add(new SegmentedControl(filters(), QString("archived"), [](const QString &) {}));
    QCOMPARE(control->selectedIndex(), std::nullopt);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(control->segments()[i]->selected(), false);
        QCOMPARE(control->segmentLook(i).fill.alpha(), 0);
    }
    control->setValue(QString("done"));
    QCOMPARE(control->segmentLook(2).fill, window.theme.colors().accentSoft);
    QCOMPARE(control->segmentLook(2).foreground, window.theme.colors().accentText);
}

// In a toolbar the widget height and the painted frame part ways: the widget is 44 high, while the
// frame follows the density. The segment body is inset evenly, so 52 - 44 leaves 4 above and below
// in the regular size, and 34 - 30 or 30 - 26 leaves 2 in the toolbar.
void TestSelection::segmentSizes_data()
{
    QTest::addColumn<bool>("inToolbar");
    QTest::addColumn<double>("density");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("frameHeight");
    QTest::addColumn<double>("segmentHeight");

    QTest::newRow("regular") << false << 0.0 << 52 << 52.0 << 44.0;
    QTest::newRow("toolbar") << true << 34.0 << 44 << 34.0 << 30.0;
    QTest::newRow("toolbar, full screen") << true << 30.0 << 44 << 30.0 << 26.0;
}

void TestSelection::segmentSizes()
{
    QFETCH(bool, inToolbar);
    QFETCH(double, density);
    QFETCH(int, height);
    QFETCH(double, frameHeight);
    QFETCH(double, segmentHeight);

    Window window;
    auto *control = window.add(new SegmentedControl(modes, Mode::light, [](const Mode &) {}), inToolbar);
    // The density is set after the control has been added, so the control has to pick up the
    // change while it is alive. The event loop then runs once so that pending layout work is done
    // before sizes are read.
    if (inToolbar)
        window.density->setHeight(density);
    QApplication::processEvents();
    QCOMPARE(control->height(), height);
    const auto look = control->look();
    QCOMPARE(look.box.height(), frameHeight);
    // The frame stays centred in the taller widget. With a height of 44 and a frame of 34 the
    // centre is 22, so the frame spans 5 to 39.
    QCOMPARE(look.box.center().y(), height / 2.0);
    QCOMPARE(look.borderWidth, inToolbar ? 1.0 : 0.0);
    QCOMPARE(look.radius, inToolbar ? 8.0 : 16.0);
    for (int i = 0; i < 3; ++i) {
        const auto segment = control->segmentLook(i);
        QCOMPARE(segment.body.height(), segmentHeight);
        QCOMPARE(segment.body.center().y(), height / 2.0);
        QCOMPARE(control->segments()[i]->height(), 44); // the hit area stays 44 high
    }
}

// The style and the place together decide the look of the chosen segment. Raised uses the plain
// surface colour with a shadow, but inside a toolbar it takes the soft accent and keeps the
// shadow; tinted uses the soft accent without one. Index 2 is the chosen segment, and index 0
// shows that an unchosen one casts no shadow.
void TestSelection::raisedSegmentFillAndShadow()
{
    Window window;
    const AppColors &c = window.theme.colors();
    auto *regular = window.add(new SegmentedControl(modes, Mode::dark, [](const Mode &) {}, SegmentedStyle::raised));
    auto *compact = window.add(new SegmentedControl(modes, Mode::dark, [](const Mode &) {}, SegmentedStyle::raised), true);
    auto *tinted = window.add(new SegmentedControl(modes, Mode::dark, [](const Mode &) {}, SegmentedStyle::tinted));

    QCOMPARE(regular->look().fill, c.surfaceAlt);
    QCOMPARE(regular->segmentLook(2).fill, c.surface);
    QVERIFY(regular->segmentLook(2).shadow);
    QVERIFY(!regular->segmentLook(0).shadow);
    // The segment radius stays below that of its frame so the corners nest: 14 inside 16 here, and
    // 6 inside 8 in the toolbar.
    QCOMPARE(regular->segmentLook(2).radius, 14.0);
    QCOMPARE(compact->segmentLook(2).fill, c.accentSoft);
    QVERIFY(compact->segmentLook(2).shadow);
    QCOMPARE(compact->segmentLook(2).radius, 6.0);
    QCOMPARE(tinted->look().fill, c.surface);
    QCOMPARE(tinted->segmentLook(2).fill, c.accentSoft);
    QVERIFY(!tinted->segmentLook(2).shadow);
    QCOMPARE(tinted->segmentLook(2).radius, 10.0);
}

// With the last argument true the segments share the width equally, whatever their labels need.
// The middle label is much longer on purpose, since sizing by content would make that segment
// wider than its neighbours.
void TestSelection::expandSharesTheWidth()
{
    Window window;
    auto *control = new SegmentedControl(QList<ChoiceOption<int>>{{1, "A"}, {2, "A much longer label"}, {3, "B"}}, 1,
                                         [](const int &) {}, SegmentedStyle::raised, true);
    control->setFixedWidth(400);
    window.add(control);
    const auto segments = control->segments();
    QCOMPARE(segments[0]->width(), segments[2]->width());
    // One pixel of difference is allowed, because the available width need not divide evenly by
    // three.
    QVERIFY(std::abs(segments[0]->width() - segments[1]->width()) <= 1);
    QCOMPARE(segments[0]->x(), 4);
    // QRect::right() is x + width - 1, hence the extra - 1 to get the true gap. A segment at 4
    // with width 128 has right() 131, and a neighbour at 136 gives 136 - 131 - 1 = 4.
    QCOMPARE(segments[1]->x() - segments[0]->geometry().right() - 1, 4);
}

// Chips follow the same contract as segments: two taps on the chosen chip give two reports, and a
// tap on another chip reports without moving the choice. An unknown value then clears every chip.
void TestSelection::chipTapsReportEveryTime()
{
    Window window;
    QStringList reported;
    auto *group = window.add(new ChipGroup(filters(), QString("open"), [&](const QString &v) { reported << v; }));
    const auto chips = group->chips();
    QTest::mouseClick(chips[1], Qt::LeftButton);
    QTest::mouseClick(chips[1], Qt::LeftButton);
    QTest::mouseClick(chips[0], Qt::LeftButton);
    QCOMPARE(reported, (QStringList{"open", "open", "all"}));
    QCOMPARE(chips[1]->selected(), true);
    group->setValue(QString("nothing"));
    for (Pressable *chip : chips)
        QCOMPARE(chip->selected(), false);
    QCOMPARE(static_cast<Chip *>(chips[1])->look().fill.alpha(), 0);
}

// Both chips carry the same label, so the difference in width can only come from the count. This
// guards against treating 0 as "no count".
void TestSelection::chipCount()
{
    Window window;
    auto *group = window.add(new ChipGroup(QList<ChoiceOption<int>>{{1, "Open", std::nullopt, 0}, {2, "Open"}}, 1,
                                           [](const int &) {}));
    auto *withCount = static_cast<Chip *>(group->chips()[0]);
    auto *without = static_cast<Chip *>(group->chips()[1]);
    QCOMPARE(withCount->option().count, 0);
    QVERIFY(withCount->sizeHint().width() > without->sizeHint().width()); // the 0 takes room
    // The count is drawn at three quarters of the label's alpha, rounded: an opaque 255 gives
    // 191.25, so 191.
    QCOMPARE(withCount->look().countColor.alpha(), qRound(withCount->look().foreground.alpha() * 0.75));
}

// In single-row mode chips keep their full width and the row scrolls; in wrapping mode the same
// chips flow onto further lines. Twelve long labels are far more than a width of 300 can hold.
void TestSelection::singleRowScrollsAndNeverCuts()
{
    Window window;
    QList<ChoiceOption<int>> many;
    for (int i = 0; i < 12; ++i)
        many.push_back({i, QStringLiteral("Category number %1").arg(i)});
    auto *group = new ChipGroup(many, 0, [](const int &) {}, true);
    group->setFixedWidth(300);
    window.add(group);
    QCOMPARE(group->height(), 44);
    // A width equal to the size hint proves that the layout did not squeeze the chips to make them
    // fit.
    for (Pressable *chip : group->chips())
        QCOMPARE(chip->width(), chip->sizeHint().width());
    QScrollBar *bar = group->scrollArea()->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // One notch of an ordinary vertical wheel, with no pixel delta. It has to move the horizontal
    // bar, or a mouse without sideways scrolling could not reach the last chips. The event goes to
    // the viewport because that is the widget of a scroll area which receives wheel input.
    QWheelEvent wheel(QPointF(10, 10), group->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(group->scrollArea()->viewport(), &wheel);
    QVERIFY(bar->value() > 0);

    // A wrapping group cuts a chip only when it is wider than a whole line.
    auto *wrapping = new ChipGroup(many.mid(0, 4), 0, [](const int &) {});
    wrapping->setFixedWidth(300);
    window.layout->addWidget(wrapping);
    window.show();
    QVERIFY(wrapping->height() > 44);
    // Two of these chips do not fit side by side in 300, so the second starts a new line: 44 for
    // the first chip plus a line gap of 6.
    QCOMPARE(wrapping->chips()[1]->y(), wrapping->chips()[0]->y() + 44 + 6);
}

void TestSelection::chipSizes_data()
{
    QTest::addColumn<bool>("inToolbar");
    QTest::addColumn<double>("body");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("padding");
    QTest::newRow("regular") << false << 44.0 << 18.0 << 14.0;
    QTest::newRow("toolbar") << true << 34.0 << 8.0 << 12.0;
}

// As with segments, the toolbar changes what is painted and not the widget, which stays 44 high.
// No density is set here, so the body of 34 is the fixture's own starting value.
void TestSelection::chipSizes()
{
    QFETCH(bool, inToolbar);
    QFETCH(double, body);
    QFETCH(double, radius);
    QFETCH(double, padding);
    Window window;
    auto *group = window.add(new ChipGroup(filters(), QString("all"), [](const QString &) {}, true), inToolbar);
    auto *chip = static_cast<Chip *>(group->chips()[0]);
    QCOMPARE(chip->height(), 44);
    QCOMPARE(chip->look().body.height(), body);
    QCOMPARE(chip->look().radius, radius);
    QCOMPARE(chip->look().padding, padding);
}

// The switch never flips itself. After the first click it has reported false but still holds true
// until setValue(false).
void TestSelection::switchToggles()
{
    Window window;
    QList<bool> reported;
    auto *on = window.add(new AppSwitch(true, [&](bool v) { reported << v; }, "Start at login"));
    QCOMPARE(on->size(), QSize(52, 44));
    QTest::mouseClick(on, Qt::LeftButton);
    QCOMPARE(reported, QList<bool>{false}); // the owner sets the value
    QVERIFY(on->value());
    on->setValue(false);
    QVERIFY(velmora::test::tabTo(&window.root, on));
    // The value is false and nobody applies the reports, so Return and Space both ask for true. A
    // switch that toggled itself would give true and then false.
    QTest::keyClick(on, Qt::Key_Return);
    QTest::keyClick(on, Qt::Key_Space);
    QCOMPARE(reported, (QList<bool>{false, true, true}));
    QCOMPARE(on->look().focusSpread, 2.0);
    QCOMPARE(on->look().trackColor, window.theme.colors().track);
    QCOMPARE(on->look().opacity, 1.0);

    // An empty callback makes the switch read-only: it is dimmed to 0.55 but keeps its accent
    // track and selected state, so the value stays readable.
    auto *locked = window.add(new AppSwitch(true, {}, "Locked"));
    QCOMPARE(locked->look().opacity, 0.55);
    QCOMPARE(locked->look().trackColor, window.theme.colors().accent);
    QCOMPARE(locked->selected(), true);
    QCOMPARE(locked->accessibleName(), QString("Locked"));
}

// The thumb keeps an inset of 3 from the end of the track. Setting the direction on the root also
// checks that it is inherited, and the look has to mirror without the switch being rebuilt.
void TestSelection::switchThumbMirrors()
{
    Window window;
    auto *s = window.add(new AppSwitch(true, [](bool) {}));
    const QRectF track = s->look().track;
    QCOMPARE(s->look().thumb.right(), track.right() - 3);
    window.root.setLayoutDirection(Qt::RightToLeft);
    QCOMPARE(s->look().thumb.left(), track.left() + 3); // on sits at the left
    s->setValue(false);
    QCOMPARE(s->look().thumb.right(), track.right() - 3);
}

// Both tiles get the same long title in a list 240 wide, so the height shows whether the text
// wrapped. The stretch below them takes the spare height, which would otherwise make the tiles
// taller.
void TestSelection::selectTileWrapsOrCuts()
{
    Window window;
    const QString title = "Asia/Ho_Chi_Minh, Indochina Time, seven hours ahead of UTC all year round";
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    auto *wrapping = new SelectTile(title, [] {});
    auto *cut = new SelectTile(title, [] {});
    cut->setOneLine(true);
    column->addWidget(wrapping);
    column->addWidget(cut);
    column->addStretch();
    list->setFixedSize(240, 400);
    window.add(list);
    QVERIFY(wrapping->height() > cut->height());
    // One line of text plus padding, rounded up: 14 * 1.35 = 18.9, plus 24 is 42.9, so 43.
    QCOMPARE(cut->height(), int(std::ceil(14 * 1.35 + 24)));

    auto *off = window.add(new SelectTile("Public", [] {}));
    // Disabling takes the action away although a callback was given. Being chosen is independent
    // of that and still shows the accent colours.
    off->setTileEnabled(false);
    QCOMPARE(off->look().opacity, 0.55);
    QVERIFY(!off->hasAction());
    off->setChosen(true);
    QCOMPARE(off->look().border, window.theme.colors().accent);
    QCOMPARE(off->look().fill, window.theme.colors().accentSoft);
}

// Selected and hovered presets share the soft accent fill. Only the resting one has a plain fill,
// so it is compared before and after the hover.
void TestSelection::presetSelectedIsHighlighted()
{
    Window window;
    const AppColors &c = window.theme.colors();
    auto *selected = window.add(new PresetButton("7 days", {}, true));
    QCOMPARE(selected->look().fill, c.accentSoft); // selected and without an action: still tinted
    QCOMPARE(selected->look().foreground, c.accentText);
    auto *rest = window.add(new PresetButton("30 days", [] {}));
    QCOMPARE(rest->look().fill, c.surfaceAlt);
    velmora::test::hover(rest);
    QCOMPARE(rest->look().fill, c.accentSoft);
    QCOMPARE(rest->height(), 44);
    auto *tiny = window.add(new PresetButton("1", [] {}));
    // A one-character label would give a very narrow button, so a minimum width of 48 applies.
    QCOMPARE(tiny->width(), 48);
}

// The chevron depends on there being an action: without a callback it is absent and the end
// padding is 14, with it the padding drops to 10.
void TestSelection::selectButton()
{
    Window window;
    const AppColors &c = window.theme.colors();
    auto *plain = window.add(new SelectButton("Anna Maria", {}, new QLabel("A")));
    QVERIFY(!plain->look().chevron);
    QCOMPARE(plain->look().paddingEnd, 14.0);
    QVERIFY(plain->look().label);

    auto *iconOnly = window.add(new SelectButton("Anna Maria", [] {}, new QLabel("A")));
    iconOnly->setIconOnly(true);
    QVERIFY(!iconOnly->look().label);
    QVERIFY(iconOnly->look().chevron);
    // With the label hidden, the name has to survive as tooltip and accessible name, or the button
    // could not be told apart.
    QCOMPARE(iconOnly->toolTip(), QString("Anna Maria"));
    QCOMPARE(iconOnly->accessibleName(), QString("Anna Maria"));
    QCOMPARE(iconOnly->look().paddingEnd, 10.0);

    auto *active = window.add(new SelectButton("All members", [] {}, new QLabel("A")), true);
    active->setActive(true);
    const auto look = active->look();
    QCOMPARE(look.box.height(), 34.0);
    QCOMPARE(active->height(), 44);
    QCOMPARE(look.borderWidth, 1.0);
    QCOMPARE(look.radius, 8.0);
    QCOMPARE(look.fill, c.accentSoft);
    // The border is the accent at alpha 89 of 255, about 35 percent. Comparing rgba() reduces both
    // colours to 8 bits per channel, so tiny differences in QColor's finer storage do not matter.
    QCOMPARE(look.border.rgba(), QColor::fromRgbF(c.accent.redF(), c.accent.greenF(), c.accent.blueF(), 89 / 255.0).rgba());

    auto *narrow = window.add(new SelectButton("A rather long member name", [] {}, new QLabel("A")));
    narrow->setMaxLabelWidth(96);
    QVERIFY(narrow->look().label->width() <= 96);
}

// Supplies main() and runs the private slots. The class has Q_OBJECT inside a .cpp file, so the
// generated .moc must be included after it.
QTEST_MAIN(TestSelection)
#include "test_selection.moc"
