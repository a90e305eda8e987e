/*
 * Checks the behaviour that the clickable controls share through Pressable: activation by key,
 * mouse and assistive technology, focus and its ring, cancelled presses, and what happens without
 * an action. factories() builds one control of each kind around a call counter, and the table
 * tests pass only an index into that list, so a control added there is covered by the key, click
 * and disabled tests at once. The remaining tests use particular controls and follow pressState()
 * and look() through a sequence of events. An empty action is what makes a control disabled
 * throughout.
 */
#include "core/widgets/widget_fixture.h"

#include "core/theme/app_motion.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/app_switch.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/controls/field_tile.h"
#include "core/widgets/controls/preset_button.h"
#include "core/widgets/controls/segmented_control.h"
#include "core/widgets/controls/select_button.h"
#include "core/widgets/controls/select_tile.h"

#include <QAccessible>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

#include <functional>

using namespace velmora;
using velmora::test::Window;

namespace {

// A control of each kind, its clickable part and a counter of its action.
struct Made {
    // The whole widget that goes into the window.
    QWidget *control;
    // The part that receives the events. It is the control itself for a single button, but one
    // inner option for a segmented control or a chip group.
    Pressable *target;
};
using Factory = std::function<Made(bool enabled, int *calls)>;

// Returns an empty action for a disabled control, otherwise one that adds to the counter. The
// action keeps the bare pointer, so the counter must still exist whenever the control is pressed.
Pressable::Action counting(bool enabled, int *calls)
{
    if (!enabled)
        return {};
    return [calls] { ++*calls; };
}

const QList<std::pair<const char *, Factory>> &factories()
{
    // Built on the first call and kept for the whole run, so the indexes stored in the data rows
    // keep pointing at the same factories.
    static const QList<std::pair<const char *, Factory>> list{
        {"AppButton", [](bool on, int *n) { auto *b = new AppButton("Save", counting(on, n)); return Made{b, b}; }},
        {"AppIconButton",
         [](bool on, int *n) { auto *b = new AppIconButton(AppIcons::bell, "Alerts", counting(on, n)); return Made{b, b}; }},
        {"segment",
         [](bool on, int *n) {
             // Stays empty for the disabled case: these groups take a callback with the chosen
             // value instead of a plain action, so counting() does not fit.
             std::function<void(const QString &)> changed;
             if (on)
                 changed = [n](const QString &) { ++*n; };
             auto *c = new SegmentedControl(QList<ChoiceOption<QString>>{{"a", "One"}, {"b", "Two"}}, QString("a"), changed);
             // The current value is "a", so the target is the second option, whose press asks for
             // a different value.
             return Made{c, c->segments().at(1)};
         }},
        {"chip",
         [](bool on, int *n) {
             std::function<void(const QString &)> changed;
             if (on)
                 changed = [n](const QString &) { ++*n; };
             auto *c = new ChipGroup(QList<ChoiceOption<QString>>{{"a", "One"}, {"b", "Two"}}, QString("a"), changed);
             // As with the segments, the target is the chip that is not selected.
             return Made{c, c->chips().at(1)};
         }},
        {"SelectTile", [](bool on, int *n) { auto *t = new SelectTile("Public", counting(on, n)); return Made{t, t}; }},
        {"AppSwitch",
         [](bool on, int *n) {
             AppSwitch::OnChanged changed;
             // The switch reports its new value as a bool; the test counts the call and ignores
             // the value.
             if (on)
                 changed = [n](bool) { ++*n; };
             auto *s = new AppSwitch(false, changed, "Start at login");
             return Made{s, s};
         }},
        {"PresetButton", [](bool on, int *n) { auto *b = new PresetButton("7 days", counting(on, n)); return Made{b, b}; }},
        {"SelectButton",
         [](bool on, int *n) {
             auto *b = new SelectButton("Anna", counting(on, n), new QLabel("A"));
             return Made{b, b};
         }},
        {"FieldTile",
         [](bool on, int *n) {
             auto *t = new FieldTile(std::nullopt, "Pick a date", counting(on, n), AppIcons::calendar);
             return Made{t, t};
         }},
    };
    return list;
}

void addControlRows()
{
    // Stores the index and not the factory, since a plain int needs no setup to travel through the
    // test table. The row name is the control's label, so a failure names the control.
    QTest::addColumn<int>("kind");
    for (int i = 0; i < factories().size(); ++i)
        QTest::newRow(factories()[i].first) << i;
}

} // namespace

class TestPressable : public QObject {
    Q_OBJECT

private slots:
    // Fills, rings and opacity are compared right after an event, which works only while they
    // change without an animation.
    void initTestCase() { AppMotion::setEnabled(false); }

    void keysActivate_data();
    void keysActivate();
    // Qt Test finds the table of a test by the _data suffix, so each test needs a function of its
    // own even when the rows are shared.
    void clickActivatesWithoutTakingFocus_data() { addControlRows(); }
    void clickActivatesWithoutTakingFocus();
    void disabledSkipsFocusAndIgnoresInput_data() { addControlRows(); }
    void disabledSkipsFocusAndIgnoresInput();
    void focusRingOnlyWhileKeyboardIsUsed();
    void hoverNeverShowsTheRing();
    void pressMovedAwayIsCancelled();
    void stateFollowsTheAction();
    void withoutActionOnlyItselfIsOff();
    void actionMayDeleteItsControl();
    void windowActivationFocusesNothing();
    void autofocusTakesFocusWhenShown();
    void tooltipOnlyWhenNotEmpty();
    void tooltipIsPlainText_data();
    void tooltipIsPlainText();
    void announcedAsButton();
};

void TestPressable::keysActivate_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("key");
    for (int i = 0; i < factories().size(); ++i) {
        // Return and Enter are separate key codes in Qt, the second one on the number pad, so both
        // need a row. Every control is paired with every key, giving names such as "AppButton
        // Return".
        for (const auto &[name, key] : {std::pair{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}})
            QTest::addRow("%s %s", factories()[i].first, name) << i << int(key);
    }
}

void TestPressable::keysActivate()
{
    QFETCH(int, kind);
    QFETCH(int, key);
    Window window;
    int calls = 0;
    const Made made = factories()[kind].second(true, &calls);
    window.add(made.control);

    QVERIFY(velmora::test::tabTo(&window.root, made.target));
    // Reaching the control by Tab counts as keyboard use, which is what turns the focus highlight
    // on.
    QVERIFY(made.target->pressState().focused);
    QTest::keyClick(made.target, Qt::Key(key));
    QCOMPARE(calls, 1);
    // A held key does not repeat the action.
    QTest::keyPress(made.target, Qt::Key(key), Qt::NoModifier);
    // Built by hand to set the last argument, which marks the event as an auto-repeat.
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(made.target, &repeat);
    // One call comes from the full key click and one from the held key; the repeat adds none. The
    // key has not been released yet, so the action runs on the press.
    QCOMPARE(calls, 2);
}

void TestPressable::clickActivatesWithoutTakingFocus()
{
    QFETCH(int, kind);
    Window window;
    int calls = 0;
    const Made made = factories()[kind].second(true, &calls);
    window.add(made.control);

    QCOMPARE(made.target->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(made.target, Qt::LeftButton);
    QCOMPARE(calls, 1);
    // A click runs the action but leaves keyboard focus alone, so no ring can appear on a control
    // that was only clicked.
    QVERIFY(!made.target->hasFocus());
    QVERIFY(!made.target->pressState().focused);
    // The right button must not count, so the total stays at one.
    QTest::mouseClick(made.target, Qt::RightButton);
    QCOMPARE(calls, 1);
}

void TestPressable::disabledSkipsFocusAndIgnoresInput()
{
    QFETCH(int, kind);
    Window window;
    int calls = 0;
    // The neighbours on both sides make the skip visible: one Tab from the first has to land on
    // the last.
    auto *before = window.add(new AppButton("Before", [] {}));
    const Made made = factories()[kind].second(false, &calls);
    window.add(made.control);
    auto *after = window.add(new AppButton("After", [] {}));

    QVERIFY(velmora::test::tabTo(&window.root, before));
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(after->hasFocus()); // the disabled control was skipped

    QTest::mouseClick(made.target, Qt::LeftButton);
    // The events go straight to the target although it has no focus, so the control itself has to
    // ignore them.
    QTest::keyClick(made.target, Qt::Key_Space);
    QTest::keyClick(made.target, Qt::Key_Return);
    // Asking for focus directly must fail as well, not only walking there by Tab.
    made.target->setFocus(Qt::TabFocusReason);
    QVERIFY(!made.target->hasFocus());
    velmora::test::hover(made.target);
    QCOMPARE(calls, 0);
    // activate() reports through its result whether anything ran, so it must return false here.
    QVERIFY(!made.target->activate());

    const PressState state = made.target->pressState();
    QVERIFY(!state.enabled);
    // The pointer was moved over the control above, yet a disabled control does not report a
    // hover.
    QVERIFY(!state.hovered);
    QVERIFY(!state.highlighted());
    QCOMPARE(made.target->cursor().shape(), Qt::ArrowCursor);
}

void TestPressable::focusRingOnlyWhileKeyboardIsUsed()
{
    Window window;
    auto *first = window.add(new AppButton("First", [] {}));
    int clicks = 0;
    auto *second = window.add(new AppButton("Second", [&] { ++clicks; }));

    // Tab is used instead of setFocus() so that the window counts as driven by the keyboard.
    QVERIFY(velmora::test::tabTo(&window.root, first));
    QVERIFY(first->pressState().focused);
    QCOMPARE(first->look().ringWidth, 2.0);
    QCOMPARE(first->look().ringColor, window.theme.colors().accentRing);
    QVERIFY(first->graphicsEffect()); // the ring is drawn outside the button's box

    // A click elsewhere: focus stays where it was, but focus highlights go away.
    QTest::mouseClick(second, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    // Having focus and showing it are two things: hasFocus() stays true after the click, while
    // pressState().focused follows the last kind of input.
    QVERIFY(first->hasFocus());
    QVERIFY(!first->pressState().focused);
    QCOMPARE(first->look().ringWidth, 0.0);
    // The effect exists only while the ring is visible and goes away together with it.
    QVERIFY(!first->graphicsEffect());
    QVERIFY(!second->pressState().focused);

    // Back on the keyboard, the ring returns.
    QTest::keyClick(first, Qt::Key_Tab);
    QVERIFY(second->hasFocus());
    QVERIFY(second->pressState().focused);
    QVERIFY(!first->pressState().focused);
}

void TestPressable::hoverNeverShowsTheRing()
{
    Window window;
    auto *button = window.add(new AppButton("Save", [] {}));
    auto *icon = window.add(new AppIconButton(AppIcons::bell, "Alerts", [] {}));
    // The two pointers have different types, so the list needs the common base type spelled out.
    for (Pressable *p : std::initializer_list<Pressable *>{button, icon}) {
        velmora::test::hover(p);
        QVERIFY(p->pressState().hovered);
        QVERIFY(p->pressState().highlighted());
        QVERIFY(!p->pressState().focused);
    }
    // Both controls are still hovered after the loop, since the button is released only further
    // down; that is why the hover fills can be read here.
    QCOMPARE(button->look().ringWidth, 0.0);
    QCOMPARE(button->look().fill, window.theme.colors().accentHover);
    QCOMPARE(icon->look().ringWidth, 0.0);
    QCOMPARE(icon->look().fill, window.theme.colors().surfaceAlt);
    velmora::test::unhover(button);
    QVERIFY(!button->pressState().hovered);
    QCOMPARE(button->look().fill, window.theme.colors().accent);
}

void TestPressable::pressMovedAwayIsCancelled()
{
    Window window;
    int calls = 0;
    auto *button = window.add(new AppButton("Save", [&] { ++calls; }));
    // Counts state changes, which must include at least the press and its cancellation.
    QSignalSpy states(button, &Pressable::stateChanged);

    QTest::mousePress(button, Qt::LeftButton);
    QVERIFY(button->pressState().pressed);
    // A move has no button of its own but reports the left one as held; that is how the control
    // can tell a drag from a plain hover.
    QMouseEvent away(QEvent::MouseMove, QPointF(-30, -30), button->mapToGlobal(QPointF(-30, -30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &away);
    QVERIFY(!button->pressState().pressed);
    // Coming back and releasing inside does not make it a click.
    QMouseEvent back(QEvent::MouseMove, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &back);
    // The release lies inside the button, so only the memory of having left it can stop the click.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(calls, 0);
    QVERIFY(!button->pressState().pressed);
    QVERIFY(states.count() >= 2);
}

void TestPressable::stateFollowsTheAction()
{
    Window window;
    auto *button = window.add(new AppButton("Save", [] {}));
    velmora::test::hover(button);
    QTest::mousePress(button, Qt::LeftButton);
    QVERIFY(button->pressState().highlighted());

    // The action is taken away mid-press: the resting look at once, and the release does nothing.
    button->setAction({});
    QVERIFY(!button->pressState().highlighted());
    QVERIFY(!button->pressState().pressed);
    // The pointer is still over the button, but without an action the fill is the resting accent
    // and not the hover colour.
    QCOMPARE(button->look().fill, window.theme.colors().accent);
    QCOMPARE(button->look().opacity, 0.5);
    QTest::mouseRelease(button, Qt::LeftButton);

    int calls = 0;
    // Setting an action again is enough to enable the button, with full opacity and working
    // clicks.
    button->setAction([&] { ++calls; });
    QCOMPARE(button->look().opacity, 1.0);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(calls, 1);
}

void TestPressable::actionMayDeleteItsControl()
{
    Window window;
    QPointer<AppButton> button;
    // The lambda holds the QPointer by reference, because the button does not exist yet when the
    // lambda is made. The button is destroyed while its own click is being handled, so the code
    // that runs the action must not touch the button afterwards.
    button = window.add(new AppButton("Close", [&] { delete button.data(); }));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button.isNull());

    QPointer<AppIconButton> icon;
    // Here the deletion is only scheduled. It happens once the event loop runs, so the check below
    // has to wait for it.
    icon = window.add(new AppIconButton(AppIcons::x, "Close", [&] { icon->deleteLater(); }));
    QVERIFY(velmora::test::tabTo(&window.root, icon));
    QTest::keyClick(icon, Qt::Key_Space);
    QTRY_VERIFY(icon.isNull());
}

void TestPressable::windowActivationFocusesNothing()
{
    Window window;
    int calls = 0;
    auto *button = window.add(new AppButton("Delete everything", [&] { ++calls; }));
    QVERIFY(!button->hasFocus());
    // Return is sent to the window while nothing has focus; no button may act as a default and run
    // its action.
    QTest::keyClick(&window.root, Qt::Key_Return);
    QCOMPARE(calls, 0);
    // Tab still reaches it.
    QVERIFY(velmora::test::tabTo(&window.root, button));
}

void TestPressable::autofocusTakesFocusWhenShown()
{
    Window window;
    // Another button comes first in the layout, so focus on the second one must come from the
    // autofocus setting and not from the tab order.
    window.add(new AppButton("Other", [] {}));
    auto *button = new AppButton("Confirm", [] {});
    button->setAutofocus(true);
    window.layout->addWidget(button);
    window.show();
    // Focus arrives only after the window has been shown and activated, which takes some events.
    QTRY_VERIFY(button->hasFocus());
}

void TestPressable::tooltipOnlyWhenNotEmpty()
{
    Window window;
    auto *icon = window.add(new AppIconButton(AppIcons::bell, "Notifications", [] {}));
    // An icon has no visible text, so its label serves as both tooltip and accessible name.
    QCOMPARE(icon->toolTip(), QString("Notifications"));
    QCOMPARE(icon->accessibleName(), QString("Notifications"));
    icon->setTooltipText(QString());
    QVERIFY(icon->toolTip().isEmpty());
    auto *button = window.add(new AppButton("Save", [] {}));
    QVERIFY(button->toolTip().isEmpty()); // text buttons have none
}

// A tooltip shows its text as it stands, also text that looks like markup (a name from the service).
void TestPressable::tooltipIsPlainText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "Dilnoza Karimova";
    // Must appear with its angle brackets, not as bold text with an image.
    QTest::newRow("markup") << "<b>Dilnoza</b> <img src=x>";
    // The entity has to stay as the five characters typed, not turn into a single ampersand.
    QTest::newRow("entity") << "Tom &amp; Jerry";
}
void TestPressable::tooltipIsPlainText()
{
    QFETCH(QString, text);
    Window window;
    auto *icon = window.add(new AppIconButton(AppIcons::user, text, [] {}));
    QCOMPARE(icon->tooltip(), text);
    // Sent directly, so the test does not have to wait for the delay that a resting pointer would
    // need.
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), icon->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(icon, &help);
    QLabel *tip = nullptr;
    // QToolTip gives no access to its widget, so the visible tip is looked up among the top-level
    // windows by the class name Qt uses for it.
    QTRY_VERIFY((tip = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                return qobject_cast<QLabel *>(w);
        return static_cast<QLabel *>(nullptr);
    }()));
    QString shown = tip->text();
    // Finds out how the label would treat its text. If it reads it as rich text, the document
    // renders it to the words a user sees, so an escaped string passes; otherwise the text is
    // already what is shown.
    if (tip->textFormat() == Qt::RichText || (tip->textFormat() == Qt::AutoText && Qt::mightBeRichText(shown))) {
        QTextDocument document;
        document.setHtml(shown);
        shown = document.toPlainText();
    }
    QCOMPARE(shown, text);
    // Takes the tip away before the next row, whose search accepts the first visible one.
    QToolTip::hideText();
}

void TestPressable::announcedAsButton()
{
    Window window;
    auto *enabled = window.add(new AppButton("Save", [] {}));
    auto *disabled = window.add(new AppButton("Send", {}));
    // The second option is the current value, so the two segments differ in their selected state.
    auto *segments = window.add(new SegmentedControl(QList<ChoiceOption<int>>{{1, "One"}, {2, "Two"}}, 2, [](const int &) {}));
    auto *chips = window.add(new ChipGroup(QList<ChoiceOption<int>>{{1, "One"}}, 1, [](const int &) {}));

    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(enabled);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::Button);
    QCOMPARE(a->text(QAccessible::Name), QString("Save"));
    QVERIFY(!a->state().disabled);
    // A plain button is announced without a selectable state, unlike the segments below.
    QVERIFY(!a->state().selectable);

    QAccessibleInterface *d = QAccessible::queryAccessibleInterface(disabled);
    QCOMPARE(d->role(), QAccessible::Button);
    QVERIFY(d->state().disabled);

    QAccessibleInterface *first = QAccessible::queryAccessibleInterface(segments->segments().at(0));
    QAccessibleInterface *second = QAccessible::queryAccessibleInterface(segments->segments().at(1));
    QCOMPARE(first->text(QAccessible::Name), QString("One"));
    QVERIFY(first->state().selectable && !first->state().selected);
    QVERIFY(second->state().selected);

    // The group of chips has a role of its own, and each chip inside carries its own name.
    QCOMPARE(QAccessible::queryAccessibleInterface(chips)->role(), QAccessible::Grouping);
    QCOMPARE(QAccessible::queryAccessibleInterface(chips->chips().at(0))->text(QAccessible::Name), QString("One"));

    // Assistive technology can press it.
    int calls = 0;
    enabled->setAction([&] { ++calls; });
    // The interface was fetched before the action was replaced, so the press must run the action
    // that is current now.
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(calls, 1);
}

// A row without a tap of its own keeps the controls inside it working (a status cell in a row,
// a switch in a tile).
void TestPressable::withoutActionOnlyItselfIsOff()
{
    Window window;
    // Made without an action, so the row counts as disabled while it holds two working controls.
    auto *row = window.add(new Pressable);
    auto *rowLayout = new QHBoxLayout(row);
    int cellCalls = 0, switchCalls = 0;
    auto *cell = new AppButton("Status", [&] { ++cellCalls; });
    auto *toggle = new AppSwitch(false, [&](bool) { ++switchCalls; }, "Start at login");
    rowLayout->addWidget(cell);
    rowLayout->addWidget(toggle);
    window.show();

    QVERIFY(!row->pressState().enabled);
    // Disabling a QWidget also disables its children, so the row has to keep its off state in
    // pressState() and leave the widget flag alone.
    QVERIFY(cell->isEnabled() && toggle->isEnabled());
    QVERIFY(cell->pressState().enabled);
    QTest::mouseClick(cell, Qt::LeftButton);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(cellCalls, 1);
    QCOMPARE(switchCalls, 1);
    QVERIFY(velmora::test::tabTo(&window.root, cell));
    QTest::keyClick(cell, Qt::Key_Space);
    QCOMPARE(cellCalls, 2);

    // Taking the row's action away while it has focus moves the focus off it.
    row->setAction([] {});
    // Focus can be set now only because the row has just been given an action.
    row->setFocus(Qt::TabFocusReason);
    QVERIFY(row->hasFocus());
    row->setAction({});
    // A control that can no longer be activated must not keep the keyboard, or the next key would
    // go nowhere.
    QVERIFY(!row->hasFocus());
    QVERIFY(cell->pressState().enabled);
}

QTEST_MAIN(TestPressable)
#include "test_pressable.moc"
