/*
 * Builds the board's rows, groups, status cells, text and loading skeleton in a real window and
 * checks their geometry, colours and clicks. init() makes and shows a new window for each test,
 * and place() puts the widget under test into it. Where no size is passed, the expected sums rest
 * on a width of 800. Parts of fixed size stand in for real cell views, so that the arithmetic does
 * not hang on a font.
 */
#include "core/widgets/board/board_group.h"
#include "core/widgets/board/board_row.h"
#include "core/widgets/board/board_skeleton.h"
#include "core/widgets/board/board_text.h"
#include "core/widgets/board/board_wide.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/count_badge.h"
#include "core/widgets/board/status_cell.h"
#include "core/widgets/view_fixture.h"

#include <QEnterEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

using namespace velmora;

namespace {

// A cell view of a given natural width.
QWidget *sized(int width)
{
    auto *w = new QWidget;
    w->setFixedSize(width, 20);
    return w;
}

} // namespace

class TestBoard : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ViewRoot> m_root;
    // Expected colours come from the light set, so the test window has to use the light theme.
    const AppColors &colors() const { return AppColors::light(); }

private slots:
    void init()
    {
        m_root = std::make_unique<test::ViewRoot>();
        m_root->window()->show();
    }
    void cleanup() { m_root.reset(); }

    void boardWideFrom900_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wide");
        // The limit itself counts as wide, and the width is not rounded first: 899.5 would become
        // 900 and turn wide.
        QTest::newRow("899.5") << 899.5 << false;
        QTest::newRow("900") << 900.0 << true;
        QTest::newRow("600") << 600.0 << false;
    }
    void boardWideFrom900()
    {
        QFETCH(double, width);
        QFETCH(bool, wide);
        QCOMPARE(BoardContext::isWide(width), wide);
    }

    void boardWideReadsTheWindow()
    {
        // Only the window is resized, never this child, so the answer has to come from the
        // window's width and not from the widget's own.
        auto *inner = new QWidget(m_root->window());
        m_root->window()->resize(899, 600);
        QVERIFY(!boardWide(inner));
        m_root->window()->resize(900, 600);
        QVERIFY(boardWide(inner));
    }

    void rowFill_data()
    {
        QTest::addColumn<bool>("clickable");
        QTest::addColumn<bool>("tint");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<QColor>("fill");
        const AppColors &c = AppColors::light();
        // The rows spell out an order: selected beats hovered, hovered beats tinted, and a plain
        // row is transparent. Hover counts only if the row has an action, which is why the last
        // row keeps its tint under the pointer.
        QTest::newRow("rest") << true << false << false << false << QColor(Qt::transparent);
        QTest::newRow("hovered") << true << false << false << true << c.surfaceAlt;
        QTest::newRow("tinted") << true << true << false << false << paint::withAlpha(c.accent, 0.07);
        QTest::newRow("tinted, hovered") << true << true << false << true << c.surfaceAlt;
        QTest::newRow("selected, hovered") << true << true << true << true << c.accentSoft;
        QTest::newRow("no action, hovered") << false << false << false << true << QColor(Qt::transparent);
        QTest::newRow("no action, tinted, hovered") << false << true << false << true << paint::withAlpha(c.accent, 0.07);
    }
    void rowFill()
    {
        QFETCH(bool, clickable);
        QFETCH(bool, tint);
        QFETCH(bool, selected);
        QFETCH(bool, hovered);
        QFETCH(QColor, fill);
        // Left empty, this is what makes a row not clickable; there is no separate flag.
        Pressable::Action tap;
        if (clickable)
            tap = [] {};
        auto *row = m_root->place(new BoardRow(Qt::red, new QLabel("Task"), {}, tap, "Task", 52, tint, selected));
        if (hovered)
            test::hover(row);
        else
            test::unhover(row);
        QCOMPARE(row->fill(), fill);
    }

    void rowCellWidths()
    {
        // A given width holds whatever the content is: the long label does not widen 120 and the
        // 10 px view does not shrink 90. Without a width the cell follows its view, 57 px, plus 1
        // px for the divider.
        auto *row = m_root->place(new BoardRow(Qt::blue, new QLabel("Design review"),
                                       {{120.0, new QLabel("a rather long text that does not fit in 120")},
                                        {std::nullopt, sized(57)},
                                        {90.0, sized(10)}},
                                       [] {}, "Design review", 72));
        const auto &frames = row->cellFrames();
        QCOMPARE(frames[0]->width(), 120);
        // Its own width, the divider included.
        QCOMPARE(frames[1]->width(), 58);
        QCOMPARE(frames[2]->width(), 90);
        // QRect::right() is x + width - 1, so 799 means that the last cell ends exactly at the
        // row's edge, 800.
        QCOMPARE(frames[2]->geometry().right(), 799);
        QVERIFY(row->height() >= 72);
        // The first cell takes what is left after the strip.
        const QWidget *first = row->firstCell()->parentWidget();
        QCOMPARE(first->x(), int(BoardRow::stripWidth));
        // The strip takes 5 px and the cells 120, 58 and 90, which leaves 527 for the first cell.
        QCOMPARE(first->width(), 800 - 5 - 120 - 58 - 90);
        // Every part is stretched to the row's height.
        QCOMPARE(frames[1]->height(), row->height() - 1);
    }

    void rowIsAsTallAsItsTallestPart()
    {
        auto *tall = new QWidget;
        tall->setFixedSize(40, 90);
        auto *row = m_root->place(new BoardRow(Qt::blue, new QLabel("x"), {{60.0, tall}}, {}, "x", 52));
        // The 90 px part wins over the minimum of 52. The extra pixel is the one by which the cell
        // frames in rowCellWidths() are shorter than their row.
        QCOMPARE(row->height(), 91);
    }

    void groupCollapsedKeepsItsHeader()
    {
        auto *sort = new QLabel("sort");
        std::vector<QWidget *> rows{new BoardRow(Qt::red, new QLabel("a"), {}, [] {}, "a")};
        auto *group = m_root->place(new BoardGroup("In progress", Qt::darkYellow, 12, true, [] {}, rows,
                                           {{"Assignee", 120}, {"Due", 90}}, "Task", AppIcons::clock, sort));
        QCOMPARE(group->body()->height(), 0);
        QCOMPARE(group->chevronTurn(), -0.25);
        QVERIFY(group->toggle()->isVisible());
        QVERIFY(sort->isVisible());
        // The badge shows the number passed in, 12, and does not count the rows, of which there is
        // one.
        QCOMPARE(group->countBadge()->text(), QString("12"));
        QVERIFY(group->countBadge()->isVisible());
        QVERIFY(!group->countBadge()->isActive());

        group->setCollapsed(false);
        QCOMPARE(group->chevronTurn(), 0.0);
        // An open body holds the 38 px caption row and the task row below it, so it must be taller
        // than the captions alone.
        QVERIFY(group->body()->height() > 38);
        QVERIFY(group->captionRow());
        QCOMPARE(group->captionRow()->height(), 38);
    }

    void groupToggleCallsTheOwner()
    {
        int toggles = 0;
        auto *group = m_root->place(new BoardGroup("Done", Qt::darkGreen, 0, false, [&] { ++toggles; }, {}));
        // The click only runs the callback. An owner that does not answer it with setCollapsed()
        // leaves the group as it was.
        QTest::mouseClick(group->toggle(), Qt::LeftButton);
        QCOMPARE(toggles, 1);
        QVERIFY(!group->isCollapsed()); // the owner flips it
        QCOMPARE(group->toggle()->accessibleName(), QString("Done"));
    }

    void groupWithoutColumnsHasNoCaptionRow()
    {
        std::vector<QWidget *> rows{new BoardRow(Qt::red, new QLabel("a"), {}, [] {}, "a", 52)};
        auto *group = m_root->place(new BoardGroup("To do", Qt::gray, 1, false, {}, rows));
        QVERIFY(!group->captionRow());
        // Measured inside the body, the first row starts at 0, so no gap is kept for the missing
        // captions.
        QCOMPARE(rows[0]->mapTo(group->body(), QPoint()).y(), 0);
    }

    void statusCellLooks()
    {
        const QColor green(22, 163, 74);
        auto *plain = m_root->place(new StatusCell("Done", green), 110, 52);
        QCOMPARE(plain->colouredBox(), QRectF(0, 0, 110, 52));
        QCOMPARE(plain->foreground(), QColor(Qt::white));

        auto *compact = m_root->place(new StatusCell("Done", green, {.compact = true}), 110, 52);
        const QRectF pill = compact->colouredBox();
        // For the compact pill only an upper limit on the width is checked, but its centre has to
        // be that of the 110 by 52 cell: (55, 26).
        QVERIFY(pill.width() < 110 - 11);
        QCOMPARE(pill.center(), QPointF(55, 26));

        // The action brings the chevron: the same soft cell without onTap, further down, has
        // neither a chevron nor a pressable part. Designated initialisers must keep the order in
        // which the struct declares its members.
        auto *soft = m_root->place(new StatusCell("Review", green, {.onTap = [] {}, .soft = true}), 140, 52);
        QVERIFY(soft->hasChevron());
        QCOMPARE(soft->colouredBox().height(), 28.0);
        QCOMPARE(soft->fillColor(), paint::withAlpha(green, 0.18));
        QCOMPARE(soft->foreground(), paint::mix(green, colors().text, 0.3));
        auto *softStill = m_root->place(new StatusCell("Review", green, {.soft = true}), 140, 52);
        QVERIFY(!softStill->hasChevron());
        QVERIFY(!softStill->pressable());
    }

    void iconOnlySoftCell()
    {
        auto *mark = sized(14);
        auto *cell = m_root->place(new StatusCell("High priority", Qt::red, {.leading = mark, .iconOnly = true, .soft = true}),
                           80, 52);
        QCOMPARE(cell->colouredBox().width(), 34.0);
        QVERIFY(cell->isIconOnly());
        // The label is not drawn in this form, so the accessible name is where its text has to
        // survive.
        QCOMPARE(cell->accessibleName(), QString("High priority"));
        // Converted to QRectF first because QRect::center() works in whole pixels. A 14 px mark at
        // x = 33 would give 39 there instead of 40.
        QCOMPARE(QRectF(mark->geometry()).center(), QPointF(40, 26));
    }

    void tappableCellKeepsItsLook()
    {
        int taps = 0;
        auto *cell = m_root->place(new StatusCell("To do", Qt::gray, {.onTap = [&] { ++taps; }, .tooltip = QString("Change")}),
                           100, 52);
        const QColor before = cell->fillColor();
        test::hover(cell->pressable());
        // A clickable BoardRow changes its fill under the pointer; a status cell must not.
        QCOMPARE(cell->fillColor(), before);
        QTest::mouseClick(cell->pressable(), Qt::LeftButton);
        QCOMPARE(taps, 1);
        QCOMPARE(cell->pressable()->tooltip(), QString("Change"));
    }

    void compactLabelsStopAtTwoLines()
    {
        // At 60 px these 42 characters would wrap into more than two lines, so the result of 2
        // shows the limit at work.
        auto *cell = m_root->place(new StatusCell("waiting for the client to answer the offer", Qt::darkBlue, {.compact = true}),
                           60, 80);
        QCOMPARE(cell->labelLines(), 2);
    }

    void boardTextDefaultsAndLines()
    {
        auto *text = m_root->place(new BoardText(QString("word ").repeated(30)), 120, 60);
        QCOMPARE(text->text()->color(), colors().textSecondary);
        QCOMPARE(text->text()->maxLines(), 2);
        // The number of shown lines may be known only after a later layout or paint, so this check
        // waits for it.
        QTRY_COMPARE(text->text()->shownLines(), 2);
        auto *coloured = m_root->place(new BoardText("3 h", QColor(Qt::red), 700), 120, 40);
        QCOMPARE(coloured->text()->color(), QColor(Qt::red));
        QCOMPARE(coloured->text()->style().weight, 700);
    }

    void skeletonBars()
    {
        auto *skeleton = m_root->place(new BoardSkeleton, 632, 500);
        QCOMPARE(skeleton->captionBar(), QRectF(16, 12, 400, 18));
        const auto rows = skeleton->rows();
        QCOMPARE(int(rows.size()), 6);
        // The bar lengths repeat after three rows. Of 572 px, row 0 fills 0.34, which is 194.48,
        // and row 3 the same again.
        const double fractions[] = {0.34, 0.48, 0.62, 0.34, 0.48, 0.62};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(rows[i].first.height(), 52.0);
            QCOMPARE(rows[i].second.width(), 572.0 * fractions[i]);
        }
        // In each pair the first rect is the row and the second its bar. Rows of 52 px with a gap
        // of 2 start 54 px apart.
        QCOMPARE(rows[1].first.top() - rows[0].first.bottom(), 2.0);
    }
};

QTEST_MAIN(TestBoard)
#include "test_board.moc"
