/*
 * Checks the layout, tap handling and accessibility of the side pane's building blocks as widgets
 * in a real, shown window. Before each test, and before each data row, init() makes a new
 * ViewRoot; place() then gives a widget to its window and sizes it, and cleanup() destroys both.
 * Tests therefore never delete what they place.
 */
#include "core/widgets/side_pane/side_pane.h"
#include "core/widgets/view_fixture.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QtTest>

using namespace velmora;

class TestSidePaneBlocks : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ViewRoot> m_root;

private slots:
    void init()
    {
        m_root = std::make_unique<test::ViewRoot>();
        m_root->window()->show();
    }
    void cleanup() { m_root.reset(); }

    void headerPaddingFollowsItsActions_data()
    {
        QTest::addColumn<int>("actions");
        QTest::addColumn<int>("endPadding");
        QTest::newRow("no actions") << 0 << 20;
        QTest::newRow("actions") << 2 << 8;
    }
    void headerPaddingFollowsItsActions()
    {
        QFETCH(int, actions);
        QFETCH(int, endPadding);
        std::vector<QWidget *> buttons;
        for (int i = 0; i < actions; ++i)
            buttons.push_back(new QLabel("x"));
        // Without a height, place() uses the larger of the two size hints, so the minimum of 60
        // checked below is what the header itself asks for.
        auto *header = m_root->place(new PaneHeader(new PaneTitle("A very long title of a task that cannot fit"), buttons));
        const QMargins m = header->layout()->contentsMargins();
        QCOMPARE(m.left(), 20);
        QCOMPARE(m.right(), endPadding);
        QVERIFY(header->height() >= 60);
    }

    void sectionCaptionIsOptional()
    {
        auto *trailing = new QLabel("edit");
        auto *bare = m_root->place(new PaneSection(std::nullopt, {new QLabel("child")}, trailing));
        QVERIFY(!bare->caption());
        // The caller's pointer is still read here, so a trailing widget that isn't shown for lack
        // of a caption must stay alive.
        QVERIFY(!trailing->isVisible());
        auto *titled = m_root->place(new PaneSection(QString::fromUtf8("Équipe"), {new QLabel("child")}, new QLabel("edit")));
        QCOMPARE(titled->caption()->text(), QString::fromUtf8("ÉQUIPE"));
    }

    void linesReachIntoTheSectionPadding()
    {
        auto *line = new PaneLine(nullptr, "Design review", QString("Due tomorrow"), nullptr, [] {});
        auto *other = new QLabel("text");
        auto *section = m_root->place(new PaneSection(QString("Tasks"), {line, other}), 400);
        QTRY_VERIFY(line->isVisible());
        QCOMPARE(line->x(), 10);
        // A line starts 10 px in from either side, 400 − 2 × 10 = 380, while plain children keep
        // to the full padding of 20.
        QCOMPARE(line->width(), 380);
        QCOMPARE(other->mapTo(section, QPoint()).x(), 20);
    }

    void barFillIsClamped_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("filled");
        QTest::newRow("over") << 1.3 << 1.0;
        QTest::newRow("under") << -0.2 << 0.0;
        QTest::newRow("between") << 0.4 << 0.4;
        // NaN compares false with both bounds, so std::clamp would pass it through; the bar has to
        // turn it into 0 itself.
        QTest::newRow("not a number") << qQNaN() << 0.0;
    }
    void barFillIsClamped()
    {
        QFETCH(double, value);
        QFETCH(double, filled);
        PaneBar bar(value, Qt::red, 8);
        QCOMPARE(bar.filled(), filled);
        QCOMPARE(bar.height(), 8);
    }

    void statGridCells()
    {
        std::vector<PaneStat> stats;
        for (int i = 0; i < 5; ++i)
            stats.push_back({QString::number(i), "Open", std::nullopt, std::nullopt, {}});
        auto *grid = m_root->place(new PaneStatGrid(stats, 3), 316);
        // Two gaps of 8 leave 316 − 16 = 300, or 100 for each of three columns, which therefore
        // start at 0, 108 and 216.
        QCOMPARE(PaneStatGrid::cellWidth(316, 3), 100.0);
        const auto &cells = grid->cells();
        QCOMPARE(cells[0]->geometry().width(), 100);
        QCOMPARE(cells[1]->x(), 108);
        QCOMPARE(cells[2]->x(), 216);
        // The second row starts at the start edge again.
        QCOMPARE(cells[3]->x(), 0);
        QCOMPARE(cells[3]->y(), cells[0]->height() + 8);
        // Five cells in three columns make two rows with one gap between them.
        QCOMPARE(grid->heightForWidth(316), cells[0]->height() * 2 + 8);
    }

    void statWithoutTapIsReadOnly()
    {
        int taps = 0;
        // An empty handler makes a cell plain, a set one makes it a Pressable; the accessible name
        // reads label first, then value.
        auto *grid = m_root->place(new PaneStatGrid({{"12", "Open tasks", AppIcons::list, std::nullopt, {}},
                                              {"3", "Overdue", std::nullopt, QColor(Qt::red), [&] { ++taps; }}},
                                             2),
                           316);
        QWidget *still = grid->cells()[0];
        QCOMPARE(still->accessibleName(), QString("Open tasks 12"));
        QVERIFY(!qobject_cast<Pressable *>(still));
        auto *tappable = qobject_cast<Pressable *>(grid->cells()[1]);
        QVERIFY(tappable);
        QCOMPARE(tappable->accessibleName(), QString("Overdue 3"));
        QTest::mouseClick(tappable, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    void lineWithoutTapNeverHighlights()
    {
        auto *still = m_root->place(new PaneLine(new QLabel("A"), "Ann Lee", std::nullopt, nullptr, {}));
        test::hover(still);
        // Without a handler the highlight stays fully transparent under the pointer, and
        // accessibility reports the line as disabled.
        QCOMPARE(still->highlight().alpha(), 0);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(still);
        QVERIFY(a && a->state().disabled);

        auto *live = m_root->place(new PaneLine(new QLabel("A"), "Ann Lee", QString("Owner"), new QLabel(">"), [] {}));
        test::hover(live);
        QCOMPARE(live->highlight(), AppColors::light().surfaceAlt);
        QVERIFY(!QAccessible::queryAccessibleInterface(live)->state().disabled);
    }

    void longTitlesEndInAnEllipsisOnOneLine()
    {
        auto *line = m_root->place(new PaneLine(nullptr, QString("word ").repeated(40), std::nullopt, nullptr, {}), 200);
        // The text is 200 characters long, far more than 200 px can hold, so a single line means
        // the title was cut; the tip below wraps the same text.
        QCOMPARE(line->title()->shownLines(), 1);
        auto *tip = m_root->place(new PaneTip(QString("word ").repeated(40)), 200);
        QTRY_VERIFY(tip->text()->shownLines() > 1);
    }

    void factsAlignTheirValueToTheEnd()
    {
        auto *fact = m_root->place(new PaneFact("Deadline", "Mar 3, 2031"), 300);
        QVERIFY(fact->height() >= 32);
        auto *value = qobject_cast<DisplayText *>(fact->value());
        QVERIFY(value);
        QCOMPARE(value->style().weight, 600);
        // QRect::right() is left + width − 1, so 299 is the last pixel column of a 300 px wide
        // row.
        QCOMPARE(value->geometry().right(), 299);
    }
};

QTEST_MAIN(TestSidePaneBlocks)
#include "test_side_pane_blocks.moc"
