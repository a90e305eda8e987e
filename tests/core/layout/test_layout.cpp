/*
 * Tests the layout helpers on real widgets: window width classes, pointer kind, page gutters,
 * toolbar density and enlarged tap areas. Two patterns recur. Settings attached to a widget are
 * looked up from a descendant, where the nearest one wins, and signals are counted with a spy to
 * show that a change without effect stays silent. Pure calculations are run from tables that
 * include the exact bounds and NaN. Sizes are mostly set before show(), because Qt holds back the
 * resize event of a hidden widget until then.
 */
#include "core/layout/page_width.h"
#include "core/layout/screen_size.h"
#include "core/layout/tap_area.h"
#include "core/layout/toolbar_density.h"

#include <QMouseEvent>
#include <QWindow>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using namespace velmora;

class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void pointerKindIsSetBelowARoot()
    {
        QWidget root;
        auto *inner = new QWidget(new QWidget(&root));
        QWidget other;
        // With nothing set anywhere above the widget, the pointer counts as precise.
        QVERIFY(ScreenSizeContext::hasPrecisePointer(inner));
        ScreenSizeContext::setPointerKind(&root, PointerKind::touch);
        QVERIFY(!ScreenSizeContext::hasPrecisePointer(inner));
        QVERIFY(!ScreenSizeContext::hasPrecisePointer(&root));
        // A setting reaches down from the widget that holds it and does not touch a separate
        // window.
        QVERIFY(ScreenSizeContext::hasPrecisePointer(&other));
        // A nearer setting wins over the root's.
        ScreenSizeContext::setPointerKind(inner->parentWidget(), PointerKind::precise);
        QVERIFY(ScreenSizeContext::hasPrecisePointer(inner));
        // std::nullopt removes the nearer setting instead of overriding it, so the root's touch
        // shows through again.
        ScreenSizeContext::setPointerKind(inner->parentWidget(), std::nullopt);
        QVERIFY(!ScreenSizeContext::hasPrecisePointer(inner));
        ScreenSizeContext::setPointerKind(&root, std::nullopt);
        QVERIFY(ScreenSizeContext::hasPrecisePointer(inner));
    }

    void widthClasses_data();
    void widthClasses();
    void windowWidthDecidesTheClass();
    void tap_data();
    void tap();
    void gutter_data();
    void gutter();
    void pageWidthPadsItsContent();
    void densityFoundOnlyInsideAToolbar();
    void densityNotifiesOnlyOnChange();
    void tapAreaIs44HighAroundItsChild();
    void pressBesideTheChildReachesIt();
};

namespace {
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// A control that records presses.
class Target : public QWidget {
public:
    Target(int w, int h)
    {
        // The fixed size and the matching sizeHint() give the surrounding area one definite size
        // to centre, for example 60 by 30.
        setFixedSize(w, h);
    }
    QSize sizeHint() const override { return size(); }
    QList<QPoint> presses;
    int releases = 0;

protected:
    // Positions are stored in this widget's own coordinates, so a test can tell where a forwarded
    // press landed.
    void mousePressEvent(QMouseEvent *e) override { presses << e->position().toPoint(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        ++releases;
        e->ignore(); // unhandled, so it travels back up to the area
    }
};
} // namespace

void TestLayout::widthClasses_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<ScreenSize>("expected");
    QTest::newRow("0") << 0.0 << ScreenSize::compact;
    QTest::newRow("599.9") << 599.9 << ScreenSize::compact;
    // A bound belongs to the wider class: 599.9 is still compact, 600 is medium, and 1024 is
    // already expanded. NaN falls into compact.
    QTest::newRow("600") << 600.0 << ScreenSize::medium;
    QTest::newRow("1023.9") << 1023.9 << ScreenSize::medium;
    QTest::newRow("1024") << 1024.0 << ScreenSize::expanded;
    QTest::newRow("NaN") << notANumber << ScreenSize::compact;
}

void TestLayout::widthClasses()
{
    QFETCH(double, width);
    QFETCH(ScreenSize, expected);
    QCOMPARE(ScreenSizeContext::classify(width), expected);
}

void TestLayout::windowWidthDecidesTheClass()
{
    QWidget window;
    auto *inner = new QWidget(&window);
    inner->resize(100, 100);
    window.resize(700, 400);
    window.show();
    // The widget is 100 wide, but its window is 700, and the window decides.
    QCOMPARE(ScreenSizeContext::screenSize(inner), ScreenSize::medium);
    QCOMPARE(enumText(ScreenSize::medium), QStringLiteral("ScreenSize.medium"));

    auto &watcher = *new ScreenSizeWatcher(inner); // owned by the view it watches
    QSignalSpy changes(&watcher, &ScreenSizeWatcher::changed);
    window.resize(800, 400); // same class
    // 700 and 800 both lie between 600 and 1024, so the class stays medium and no signal is due.
    QCOMPARE(changes.count(), 0);
    window.resize(1200, 400);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<ScreenSize>(), ScreenSize::expanded);
    window.resize(500, 400);
    QCOMPARE(watcher.screenSize(), ScreenSize::compact);

    // Moved into another window, it follows that one.
    QWidget other;
    other.resize(1100, 300);
    other.show();
    inner->setParent(&other);
    QCOMPARE(watcher.screenSize(), ScreenSize::expanded);
    // The resize of the new window must reach the watcher even though it was created under the old
    // one.
    other.resize(650, 300);
    QCOMPARE(watcher.screenSize(), ScreenSize::medium);
}

void TestLayout::tap_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("expected");
    QTest::newRow("30") << 30.0 << 44.0 << 44.0;
    QTest::newRow("50") << 50.0 << 44.0 << 50.0;
    QTest::newRow("switch 40 min 52") << 40.0 << 52.0 << 52.0;
    QTest::newRow("NaN stays") << notANumber << 44.0 << notANumber;
}

void TestLayout::tap()
{
    QFETCH(double, size);
    QFETCH(double, minimum);
    QFETCH(double, expected);
    const double got = ScreenSizeContext::tap(size, minimum);
    // NaN equals nothing, itself included, so that row is judged by kind rather than by value.
    if (std::isnan(expected))
        QVERIFY(std::isnan(got));
    else
        QCOMPARE(got, expected);
    // Without a second argument the minimum is 44.
    QCOMPARE(ScreenSizeContext::tap(30), 44.0);
}

void TestLayout::gutter_data()
{
    QTest::addColumn<double>("offered");
    QTest::addColumn<double>("maxWidth");
    QTest::addColumn<double>("expected");
    QTest::newRow("narrower") << 700.0 << 760.0 << 0.0;
    QTest::newRow("exact") << 760.0 << 760.0 << 0.0;
    // Half of what is left over goes to each side: (1000 - 760) / 2 = 120. When less than the
    // maximum is offered the result is 0, not a negative gutter.
    QTest::newRow("wider") << 1000.0 << 760.0 << 120.0;
    QTest::newRow("timers tab") << 1500.0 << 1200.0 << 150.0;
}

void TestLayout::gutter()
{
    QFETCH(double, offered);
    QFETCH(double, maxWidth);
    QFETCH(double, expected);
    QCOMPARE(PageWidth::gutter(offered, maxWidth), expected);
    // NaN is passed on and not turned into a gutter of 0.
    QVERIFY(std::isnan(PageWidth::gutter(notANumber, 760)));
}

void TestLayout::pageWidthPadsItsContent()
{
    auto *content = new QWidget;
    PageWidth page(760, content);
    QSignalSpy changes(&page, &PageWidth::paddingChanged);
    page.resize(1000, 300);
    page.show();
    QCOMPARE(content->contentsMargins(), QMargins(120, 0, 120, 0));
    QCOMPARE(content->width(), 1000); // the content spans the whole width; only its padding centres it
    page.resize(700, 300);
    QCOMPARE(page.padding(), QMargins());
    // One signal came when the padding became 120 and one when it fell back to 0.
    QCOMPARE(changes.count(), 2);
    page.resize(720, 300); // still no gutter: nothing to tell
    QCOMPARE(changes.count(), 2);

    QMargins handed;
    // With a callback the padding is handed over for the caller to apply: (900 - 760) / 2 = 70 on
    // each side. The variable is declared before the page, so it outlives the callback that writes
    // to it.
    PageWidth custom(760, new QWidget, [&](QWidget *, const QMargins &p) { handed = p; });
    custom.resize(900, 100);
    custom.show();
    QCOMPARE(handed, QMargins(70, 0, 70, 0));
}

void TestLayout::densityFoundOnlyInsideAToolbar()
{
    QWidget root;
    auto *toolbar = new QWidget(&root);
    auto *control = new QWidget(toolbar);
    auto *outside = new QWidget(&root);
    auto *density = new ToolbarDensity(toolbar, ToolbarDensity::regularHeight);
    QCOMPARE(ToolbarDensity::of(control), density);
    // The lookup starts at the widget itself, not at its parent.
    QCOMPARE(ToolbarDensity::of(toolbar), density);
    QCOMPARE(ToolbarDensity::of(outside), nullptr);

    // The nearest one wins.
    auto *group = new QWidget(toolbar);
    auto *nested = new QWidget(group);
    auto *inner = new ToolbarDensity(group, 28);
    QCOMPARE(ToolbarDensity::of(nested), inner);
    QCOMPARE(ToolbarDensity::of(control), density);

    // Once deleted, the inner density must no longer be found, and the lookup goes on up to the
    // toolbar's.
    delete inner;
    QCOMPARE(ToolbarDensity::of(nested), density);
}

void TestLayout::densityNotifiesOnlyOnChange()
{
    QWidget toolbar;
    ToolbarDensity density(&toolbar, ToolbarDensity::regularHeight);
    QSignalSpy changes(&density, &ToolbarDensity::heightChanged);
    // 34 is the regular height the object was built with, so nothing changes.
    density.setHeight(34);
    QCOMPARE(changes.count(), 0);
    density.setHeight(ToolbarDensity::fullScreenHeight);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(density.height(), 30.0);
    density.setHeight(notANumber);
    density.setHeight(notANumber); // two values that are not numbers differ too
    // The earlier signal plus one for each NaN. The second NaN is unequal to the first, so it
    // counts as a change as well.
    QCOMPARE(changes.count(), 3);
}

void TestLayout::tapAreaIs44HighAroundItsChild()
{
    auto *child = new Target(60, 30);
    TapArea area(child);
    // The height is raised from 30 to 44 while the width stays 60. The spare 14 is split evenly,
    // which puts the child at y = 7.
    QCOMPARE(area.sizeHint(), QSize(60, 44));
    area.resize(area.sizeHint());
    area.show();
    QCOMPARE(child->geometry(), QRect(0, 7, 60, 30));

    auto *icon = new Target(30, 30);
    // The second argument is a minimum width: 36 - 30 leaves 3 on each side, beside the 7 above
    // and below.
    TapArea wide(icon, 36);
    QCOMPARE(wide.sizeHint(), QSize(36, 44));
    wide.resize(wide.sizeHint());
    wide.show();
    QCOMPARE(icon->geometry(), QRect(3, 7, 30, 30));
}

void TestLayout::pressBesideTheChildReachesIt()
{
    auto *child = new Target(60, 30);
    TapArea area(child);
    area.resize(area.sizeHint());
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    // Through the window, so Qt routes each press to the widget under it.
    QWindow *window = area.windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(30, 2)); // above the drawn control
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 22)); // on it
    // The child's top edge is at y = 7. The press at y = 2 would be at -5 in its coordinates and
    // is pulled to the edge at 0, while the press at y = 22 arrives as 15.
    QCOMPARE(child->presses, (QList<QPoint>{QPoint(30, 0), QPoint(10, 15)}));
    // One release for each click. Target ignores its releases, so they travel up to the area,
    // which must not send them down a second time.
    QCOMPARE(child->releases, 2);

    child->setEnabled(false);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(30, 2));
    // A disabled child gets nothing from a press beside it, so the count stays at 2.
    QCOMPARE(child->presses.size(), 2);
}

QTEST_MAIN(TestLayout)
#include "test_layout.moc"
