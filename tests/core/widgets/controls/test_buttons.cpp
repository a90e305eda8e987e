/*
 * Checks the size, colours and loading state of AppButton and AppIconButton by placing them in a
 * test Window and reading the computed values from look(), content() and sizeHint() instead of
 * comparing pixels. Table tests walk through sizes, variants and box rules, while the others
 * change a button step by step and read it again. Animations stay off so that a new value can be
 * read at once; only the toolbar height test turns them on. The window supplies the theme, toolbar
 * density and layout direction that the buttons react to.
 */
#include "core/widgets/widget_fixture.h"

#include "core/theme/app_motion.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/paint/control_paint.h"

using namespace velmora;
using velmora::test::Window;

class TestButtons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppMotion::setEnabled(false); }
    // Runs after every test function and data row, also when a check fails and returns early, so
    // toolbarHeightAnimates cannot leave animations on for the tests behind it.
    void cleanup() { AppMotion::setEnabled(false); }

    void buttonHeights_data();
    void buttonHeights();
    void toolbarHeightAnimates();
    void iconButtonBoxes_data();
    void iconButtonBoxes();
    void disabledAndLoading();
    void loadingWithoutIconShowsSpinnerBeforeLabel();
    void longLabelIsCutNotTheIcons();
    void highlightColours_data();
    void highlightColours();
    void dotMovesInRightToLeft();
};

void TestButtons::buttonHeights_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("inToolbar");
    QTest::addColumn<int>("widgetHeight");
    QTest::addColumn<double>("boxHeight");
    QTest::addColumn<double>("padding");
    QTest::addColumn<double>("radius");

    QTest::newRow("sm") << int(AppButtonSize::sm) << false << 44 << 44.0 << 12.0 << 10.0;
    QTest::newRow("md") << int(AppButtonSize::md) << false << 48 << 48.0 << 16.0 << 14.0;
    QTest::newRow("lg") << int(AppButtonSize::lg) << false << 56 << 56.0 << 22.0 << 18.0;
    // In a toolbar every size takes the toolbar's height inside a 44-high hit area.
    QTest::newRow("sm toolbar") << int(AppButtonSize::sm) << true << 44 << 34.0 << 12.0 << 8.0;
    // The large button ends with the same numbers as the small one: padding 12 instead of 22 and
    // radius 8 instead of 18.
    QTest::newRow("lg toolbar") << int(AppButtonSize::lg) << true << 44 << 34.0 << 12.0 << 8.0;
}

void TestButtons::buttonHeights()
{
    QFETCH(int, size);
    QFETCH(bool, inToolbar);
    QFETCH(int, widgetHeight);
    QFETCH(double, boxHeight);
    QFETCH(double, padding);
    QFETCH(double, radius);

    Window window;
    auto *button = window.add(new AppButton("Save", [] {}, AppButtonVariant::primary, AppButtonSize(size)), inToolbar);
    QCOMPARE(button->height(), widgetHeight);
    const auto look = button->look();
    QCOMPARE(look.box.height(), boxHeight);
    // The box is centred in the widget: a 34-high box in a 44-high toolbar button has its centre
    // at 22, with 5 free above and below.
    QCOMPARE(look.box.center().y(), widgetHeight / 2.0);
    QCOMPARE(look.padding, padding);
    QCOMPARE(look.radius, radius);
    QCOMPARE(enumText(AppButtonSize(size)).section('.', 0, 0), QString("AppButtonSize"));
}

void TestButtons::toolbarHeightAnimates()
{
    Window window;
    auto *button = window.add(new AppButton("Filter", [] {}, AppButtonVariant::secondary, AppButtonSize::sm), true);
    auto *icon = window.add(new AppIconButton(AppIcons::settings, "Settings", [] {}), true);
    QCOMPARE(button->look().box.height(), 34.0);
    // The icon button is 6 wider than its box is high, before and after the change: 34 gives 40,
    // and 30 gives 36.
    QCOMPARE(icon->width(), 40);

    // Full screen: the toolbar shrinks to 30, over 150 ms.
    AppMotion::setEnabled(true);
    window.density->setHeight(ToolbarDensity::fullScreenHeight);
    // Read before any events are processed, so the box must still be above 30; a height that
    // jumped to its end value would fail here.
    QVERIFY(button->look().box.height() > 30);
    // The QTRY macros keep the event loop running while they wait, which lets the animation
    // advance to its end.
    QTRY_COMPARE(button->look().box.height(), 30.0);
    QTRY_COMPARE(icon->look().box.height(), 30.0);
    QTRY_COMPARE(icon->width(), 36);
    // Only the drawn box shrinks; the area that takes clicks keeps its 44.
    QCOMPARE(button->height(), 44);
    QCOMPARE(icon->height(), 44);
}

void TestButtons::iconButtonBoxes_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("circle");
    QTest::addColumn<int>("variant");
    QTest::addColumn<double>("edge");
    QTest::addColumn<double>("radius");

    // The edge is the larger of the requested size and 44, so 36 and 40 both give 44 while 52
    // stays 52. Without the circle the two grown boxes still differ in radius, 14 against 16.
    QTest::newRow("36 grows to 44") << 36.0 << false << int(AppIconButtonVariant::ghost) << 44.0 << 14.0;
    QTest::newRow("40 grows to 44") << 40.0 << false << int(AppIconButtonVariant::surface) << 44.0 << 16.0;
    // A circle takes half of the final edge as its radius, not half of the requested size: 44
    // gives 22 and 52 gives 26.
    QTest::newRow("circle") << 36.0 << true << int(AppIconButtonVariant::ghost) << 44.0 << 22.0;
    QTest::newRow("larger stays") << 52.0 << true << int(AppIconButtonVariant::danger) << 52.0 << 26.0;
}

void TestButtons::iconButtonBoxes()
{
    QFETCH(double, size);
    QFETCH(bool, circle);
    QFETCH(int, variant);
    QFETCH(double, edge);
    QFETCH(double, radius);

    Window window;
    auto *button = window.add(new AppIconButton(AppIcons::bell, "Alerts", [] {}, AppIconButtonVariant(variant)));
    button->setBoxSize(size);
    button->setCircle(circle);
    window.show();
    // The size changes after the button has joined the layout, so the new geometry may need a
    // round of layout events before it can be read.
    QTRY_COMPARE(button->size(), QSize(int(edge), int(edge)));
    QCOMPARE(button->look().box, QRectF(0, 0, edge, edge));
    QCOMPARE(button->look().radius, radius);
}

void TestButtons::disabledAndLoading()
{
    Window window;
    // An empty action is what disables the button. The fill stays the accent colour, and the
    // disabled look comes from the opacity alone.
    auto *disabled = window.add(new AppButton("Send", {}));
    QCOMPARE(disabled->look().opacity, 0.5);
    QCOMPARE(disabled->look().fill, window.theme.colors().accent);
    QCOMPARE(disabled->cursor().shape(), Qt::ArrowCursor);

    int calls = 0;
    auto *loading = window.add(new AppButton("Send", [&] { ++calls; }));
    loading->setLoading(true);
    // Loading blocks input as the disabled state does, by mouse and by Tab, but keeps full opacity
    // and shows a spinner.
    QCOMPARE(loading->look().opacity, 1.0);
    QVERIFY(loading->content().spinner);
    QTest::mouseClick(loading, Qt::LeftButton);
    QVERIFY(!velmora::test::tabTo(&window.root, loading, 4));
    QCOMPARE(calls, 0);
    // Ending the loading state brings back the action given at construction, without setting it
    // again.
    loading->setLoading(false);
    QTest::mouseClick(loading, Qt::LeftButton);
    QCOMPARE(calls, 1);

    auto *icon = window.add(new AppIconButton(AppIcons::trash, "Delete", {}));
    QCOMPARE(icon->look().opacity, 0.4);
}

void TestButtons::loadingWithoutIconShowsSpinnerBeforeLabel()
{
    Window window;
    auto *button = window.add(new AppButton("Send", [] {}));
    const double plainWidth = button->sizeHint().width();
    button->setLoading(true);
    window.show();
    const auto content = button->content();
    QVERIFY(content.lead);
    QCOMPARE(content.lead->size(), QSizeF(16, 16));
    QCOMPARE(content.label.left() - content.lead->right(), 8.0);
    // Without an icon to replace, the spinner needs room of its own: 16 for itself and 8 for the
    // gap, so the button grows by 24.
    QCOMPARE(button->sizeHint().width(), int(plainWidth) + 16 + 8);

    // Right to left: the spinner moves to the right of the label.
    window.root.setLayoutDirection(Qt::RightToLeft);
    const auto mirrored = button->content();
    QCOMPARE(mirrored.label.right() + 8, mirrored.lead->left());
}

void TestButtons::longLabelIsCutNotTheIcons()
{
    Window window;
    auto *button = new AppButton("A label that is much too long for the room it gets", [] {});
    button->setLeadingIcon(AppIcons::plus);
    button->setTrailingIcon(AppIcons::arrowRight);
    button->setMaximumWidth(150);
    window.add(button);
    QCOMPARE(button->width(), 150);
    const auto content = button->content();
    QCOMPARE(content.lead->width(), 18.0);
    QCOMPARE(content.trail->width(), 18.0);
    QVERIFY(content.label.width() > 0);
    // The comparison text is only the beginning of the label, so the label area must be narrower
    // than even that part. Of the 150, two paddings of 16 and two icons of 18 leave at most 82,
    // before any gaps.
    QVERIFY(content.label.width() < paint::textWidth(AppTextStyles::body.withWeight(600).font(), "A label that is much"));
    // The trailing icon has to end before the right padding, at 134; the extra 0.5 allows for
    // rounding.
    QVERIFY(content.trail->right() <= 150 - 16 + 0.5);
}

void TestButtons::highlightColours_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<QColor>("rest");
    QTest::addColumn<QColor>("highlighted");
    QTest::addColumn<QColor>("foreground");

    // The expected colours come from the light palette, so these rows hold only while the test
    // window uses the light theme.
    const AppColors &c = AppColors::light();
    QTest::newRow("primary") << int(AppButtonVariant::primary) << c.accent << c.accentHover << QColor(Qt::white);
    QTest::newRow("secondary") << int(AppButtonVariant::secondary) << c.surfaceAlt << c.surfaceMuted << c.text;
    // Mixing 6 % black into a colour leaves 94 % of each channel, so a channel of 200 would become
    // 188.
    QTest::newRow("danger: 6 % toward black") << int(AppButtonVariant::danger) << c.danger
                                              << QColor::fromRgbF(c.danger.redF() * 0.94f, c.danger.greenF() * 0.94f,
                                                                  c.danger.blueF() * 0.94f)
                                              << QColor(Qt::white);
    QTest::newRow("dangerSoft") << int(AppButtonVariant::dangerSoft) << c.dangerSoft << c.danger << QColor(Qt::white);
}

void TestButtons::highlightColours()
{
    QFETCH(int, variant);
    QFETCH(QColor, rest);
    QFETCH(QColor, highlighted);
    QFETCH(QColor, foreground);

    Window window;
    auto *button = window.add(new AppButton("Go", [] {}, AppButtonVariant(variant)));
    QCOMPARE(button->look().fill, rest);
    QTest::mousePress(button, Qt::LeftButton);
    // Compared as 8-bit channels, because QColor stores 16 bits per channel and a computed colour
    // could miss an exact match through rounding.
    QCOMPARE(button->look().fill.rgba(), highlighted.rgba());
    QCOMPARE(button->look().foreground.rgba(), foreground.rgba());
    QTest::mouseRelease(button, Qt::LeftButton);
}

void TestButtons::dotMovesInRightToLeft()
{
    Window window;
    auto *button = window.add(new AppIconButton(AppIcons::bell, "Alerts", [] {}));
    button->setDot(true);
    const auto ltr = *button->look().dot;
    QCOMPARE(ltr.top(), 11.0);            // 0.25 × 44
    // 0.27 × 44 is 11.88, which puts the right edge of the dot at 32.12.
    QCOMPARE(ltr.right(), 44 - 0.27 * 44); // 0.27 × 44 from the right edge
    window.root.setLayoutDirection(Qt::RightToLeft);
    const auto rtl = *button->look().dot;
    // Mirrored, the same 11.88 is measured from the left edge, and the top does not move.
    QCOMPARE(rtl.left(), 0.27 * 44);
    QCOMPARE(rtl.top(), 11.0);
}

QTEST_MAIN(TestButtons)
#include "test_buttons.moc"
