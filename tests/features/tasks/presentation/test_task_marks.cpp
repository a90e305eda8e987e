// The task marks, the assignee stack, live time, the small task buttons and the pick sheets,
// under the program's root view.
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/paint/control_paint.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/user_avatar.h"
#include "features/tasks/presentation/assignee_stack.h"
#include "features/tasks/presentation/live_clock.h"
#include "features/tasks/presentation/pick_sheets.h"
#include "features/tasks/presentation/task_buttons.h"
#include "features/tasks/presentation/task_marks.h"
#include "features/tasks/presentation/time_spent.h"
#include "l10n/app_localizations.h"
#include "task_stage.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace velmora;
using test::TaskStage;

namespace {

// The colour a painter leaves at a point of an image painted with it at `size`, scaled up by 4.
QImage render(const std::function<void(QPainter &, const QRectF &)> &paint, double size)
{
    // The pixmap side is four times the logical size, so size 14 gives 56 by 56 pixels. QImage
    // leaves its pixels uninitialised, so the fill has to come before painting, or the checks for
    // alpha 0 would read garbage.
    QImage image(int(size * 4), int(size * 4), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(4, 4);
    paint(painter, QRectF(0, 0, size, size));
    return image;
}

// The alpha at a point of the design grid.
int alphaAt(const QImage &image, double size, QPointF grid)
{
    // The grid is 16 units wide whatever the painted size. At size 14 one unit is 14 / 16 * 4 =
    // 3.5 pixels, so grid point (8, 3) reads pixel (28, 10), the fraction being cut off.
    const QPointF p = grid * (size / 16) * 4;
    return qAlpha(image.pixel(int(p.x()), int(p.y())));
}

Person person(qint64 id, const char *username, const char *fullName)
{
    return Person{id, username, fullName, std::nullopt};
}

// A tile's text as the user reads it, without the marks that isolate its direction.
QString readable(QString text)
{
    // The argument is taken by value, so the removals work on a local copy. U+2068 opens a
    // first-strong isolate and U+2069 closes it; both are invisible but would make a string
    // comparison fail.
    return text.remove(QChar(0x2068)).remove(QChar(0x2069));
}

// Titles come in the order findChildren walks the tree, and the tests compare them with the order
// of the options, so this also checks that tiles are created in that order.
QStringList tileTitles(ModalOverlay *modal)
{
    QStringList titles;
    for (SelectTile *tile : modal->findChildren<SelectTile *>())
        titles << readable(tile->title());
    return titles;
}

QList<SelectTile *> tilesOf(ModalOverlay *modal)
{
    return modal->findChildren<SelectTile *>();
}

int chosenCount(ModalOverlay *modal)
{
    int n = 0;
    // A bool adds 0 or 1, so the sum is the number of marked tiles.
    for (SelectTile *tile : tilesOf(modal))
        n += tile->isChosen();
    return n;
}

// Rows of views under a caption, for the gallery; `perRow` views to a row.
QWidget *row(const QString &caption, const QList<QWidget *> &views, int perRow = 8)
{
    // The box is made without a parent, so the caller has to place it. The views passed in become
    // its children through the layouts, which means a view can go into one row only.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *name = new QLabel(caption);
    // Plain text keeps a caption with angle brackets from being read as markup.
    name->setTextFormat(Qt::PlainText);
    column->addWidget(name);
    QHBoxLayout *line = nullptr;
    for (int i = 0; i < views.size(); ++i) {
        // A new line starts at every multiple of perRow: five views at two per row start lines at
        // 0, 2 and 4. The finished line gets a stretch first, so its views stay together at the
        // start edge. perRow must not be 0.
        if (i % perRow == 0) {
            if (line)
                line->addStretch();
            line = new QHBoxLayout;
            line->setSpacing(14);
            column->addLayout(line);
        }
        line->addWidget(views[i], 0, Qt::AlignVCenter);
    }
    // Closes the last line, which the loop leaves open. With no views at all there is no line,
    // hence the check.
    if (line)
        line->addStretch();
    return box;
}

// Values and indices differ on purpose of the checks: value 3 sits at index 1 and value 5 at index
// 2, so code that mixes the two up gives a wrong answer. The middle option alone has a subtitle.
const QList<PickOption<int>> numbers{{1, "One"}, {3, "Three", "odd"}, {5, "Five"}};

} // namespace

// The metatypes let addColumn and QFETCH carry optionals through the test tables. The macro
// specialises a template of the global namespace, so it has to stand outside the anonymous one.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QList<int>>)

class TestTaskMarks : public QObject {
    Q_OBJECT

private slots:
    // --- Painters ----------------------------------------------------------------------

    void polylineScale_data()
    {
        // The stroke is 1.8 units on the 16 unit grid and shrinks with the size: 1.8 * 14 / 16 =
        // 1.575.
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("stroke");
        QTest::newRow("14") << 14.0 << 1.575;
        QTest::newRow("16, the design grid") << 16.0 << 1.8;
    }

    void polylineScale()
    {
        QFETCH(double, size);
        QFETCH(double, stroke);
        const _PolylinePainter painter(priorityLines(TaskPriority::high), Qt::red);
        const auto strokes = painter.strokes(size);
        QCOMPARE(strokes.size(), 3);
        // The widths are products of doubles, so they are compared with a relative tolerance and
        // not bit by bit.
        for (const auto &s : strokes)
            QVERIFY(qFuzzyCompare(s.width, stroke));
        // Points scale by the same factor as the width. At size 14 the first point (3, 5.5)
        // becomes (2.625, 4.8125).
        QCOMPARE(strokes[0].points.front(), QPointF(3, 5.5) * (size / 16));
        QCOMPARE(strokes[2].points.back(), QPointF(13, 13.5) * (size / 16));
        QVERIFY(std::abs(strokes[1].color.alphaF() - 0.72) < 0.005); // in 8 bits

        // The corner radius is one grid unit. The third bar spans (11, 2) to (14, 14) on the grid,
        // which at size 14 is (9.625, 1.75) to (12.25, 12.25).
        const _LevelPainter level(2, Qt::blue, Qt::gray);
        const auto bars = level.bars(size);
        QCOMPARE(bars.size(), 3);
        QVERIFY(qFuzzyCompare(bars[0].radius, size / 16));
        QCOMPARE(bars[2].rect, QRectF(QPointF(11, 2) * (size / 16), QPointF(14, 14) * (size / 16)));
    }

    void priorityStrokesOpacity_data()
    {
        QTest::addColumn<int>("priority");
        QTest::addColumn<QList<int>>("alphas"); // at the middle of each stroke
        QTest::addColumn<QList<QPointF>>("middles");
        // The alphas are shares of 255: 0.72 * 255 rounds to 184, and 115 is about 0.45 of it. The
        // points lie on the vertical centre line x = 8, one for each of the three strokes.
        QTest::newRow("high fades down") << int(TaskPriority::high) << QList<int>{255, 184, 115}
                                         << QList<QPointF>{{8, 2.5}, {8, 6.5}, {8, 10.5}};
        QTest::newRow("medium: three full lines") << int(TaskPriority::medium) << QList<int>{255, 255, 255}
                                                  << QList<QPointF>{{8, 4}, {8, 8}, {8, 12}};
        // Low is high turned upside down: y becomes 16 - y, so 2.5, 6.5 and 10.5 turn into 13.5,
        // 9.5 and 5.5, and the opacities swap ends with them.
        QTest::newRow("low fades up") << int(TaskPriority::low) << QList<int>{115, 184, 255}
                                      << QList<QPointF>{{8, 5.5}, {8, 9.5}, {8, 13.5}};
    }

    void priorityStrokesOpacity()
    {
        QFETCH(int, priority);
        QFETCH(QList<int>, alphas);
        QFETCH(QList<QPointF>, middles);
        // The colour is opaque, so the alpha found in the image comes from the opacity of the
        // stroke alone.
        const _PolylinePainter painter(priorityLines(TaskPriority(priority)), QColor(200, 30, 30));
        const QImage image = render([&](QPainter &p, const QRectF &r) { painter.paint(p, r); }, 16);
        // At size 16 a grid unit is 4 pixels and a stroke 1.8 * 4 = 7.2 pixels wide, so the
        // sampled pixel lies inside it, away from the smoothed edges. The margin of 3 leaves room
        // for rounding. On a failure the message shows the alpha that was found.
        for (int i = 0; i < 3; ++i)
            QVERIFY2(std::abs(alphaAt(image, 16, middles[i]) - alphas[i]) <= 3,
                     qPrintable(QString::number(alphaAt(image, 16, middles[i]))));
        // The second point is the tighter one: the lowest stroke of the low priority passes (8,
        // 13.5) and reaches 0.9 units to each side, so (8, 15) must still be empty.
        QCOMPARE(alphaAt(image, 16, {1, 1}), 0); // outside every stroke
        QCOMPARE(alphaAt(image, 16, {8, 15}), 0);
    }

    void levelBars_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none filled") << 0;
        QTest::newRow("two") << 2;
        QTest::newRow("all three") << 3;
    }

    void levelBars()
    {
        QFETCH(int, count);
        // Both colours are opaque and far apart, so a pixel inside a bar can be compared exactly.
        const QColor filled(0, 0, 255), muted(200, 200, 200);
        const _LevelPainter painter(count, filled, muted);
        const QImage image = render([&](QPainter &p, const QRectF &r) { painter.paint(p, r); }, 14);
        // Each point lies inside one bar, from the shortest at the start to the tallest at the
        // end.
        const QPointF middles[] = {{3.5, 11.5}, {8, 10}, {12.5, 8}};
        for (int i = 0; i < 3; ++i) {
            // The same scaling as in alphaAt, repeated here because the whole colour is needed and
            // not just the alpha. The first point lands on pixel (12, 40).
            const QPointF p = middles[i] * (14.0 / 16) * 4;
            // Bars fill from the first one on, so a count of 2 gives filled, filled, muted. QColor
            // built from a QRgb ignores the alpha; an unpainted pixel would read as black and
            // match neither colour.
            QCOMPARE(QColor(image.pixel(int(p.x()), int(p.y()))), i < count ? filled : muted);
        }
        // The third bar starts at y = 2, so an empty pixel at y = 3 over the middle bar shows that
        // the heights really differ.
        QCOMPARE(alphaAt(image, 14, {8, 3}), 0); // above the middle bar
    }

    void repaintOnlyOnChange()
    {
        const _PolylinePainter high(priorityLines(TaskPriority::high), Qt::red);
        // A second painter made from the same arguments must count as unchanged, so the comparison
        // has to go by lines and colour and not by identity.
        QVERIFY(!high.shouldRepaint(_PolylinePainter(priorityLines(TaskPriority::high), Qt::red)));
        QVERIFY(high.shouldRepaint(_PolylinePainter(priorityLines(TaskPriority::low), Qt::red)));
        QVERIFY(high.shouldRepaint(_PolylinePainter(priorityLines(TaskPriority::high), Qt::blue)));
        const _LevelPainter two(2, Qt::red, Qt::gray);
        // For the level painter the number of filled bars and the muted colour are changed one at
        // a time, so each has to trigger the repaint by itself.
        QVERIFY(!two.shouldRepaint(_LevelPainter(2, Qt::red, Qt::gray)));
        QVERIFY(two.shouldRepaint(_LevelPainter(3, Qt::red, Qt::gray)));
        QVERIFY(two.shouldRepaint(_LevelPainter(2, Qt::red, Qt::black)));
    }

    // --- Marks -------------------------------------------------------------------------

    void colourRules()
    {
        TaskStage stage;
        // Running through both themes shows that the rules pick a colour role of the theme and not
        // a fixed colour.
        for (const bool dark : {false, true}) {
            stage.setTheme(dark ? ThemeMode::dark : ThemeMode::light);
            // Fetched anew in each turn, after setTheme, so the expected values belong to the
            // theme in force.
            const AppColors &c = AppThemeContext::colors(stage.page);
            QCOMPARE(priorityColor(stage.page, TaskPriority::high), c.danger);
            QCOMPARE(priorityColor(stage.page, TaskPriority::medium), c.success);
            QCOMPARE(priorityColor(stage.page, TaskPriority::low), c.warning);
            QCOMPARE(levelColor(stage.page, TaskLevel::easy), c.success);
            QCOMPARE(levelColor(stage.page, TaskLevel::normal), c.accent);
            QCOMPARE(levelColor(stage.page, TaskLevel::hard), c.danger);
            QCOMPARE(typeColor(stage.page, TaskType::story), c.success);
            QCOMPARE(typeColor(stage.page, TaskType::task), c.accent);
            QCOMPARE(typeColor(stage.page, TaskType::bug), c.danger);
        }
    }

    void marksNameThemselves()
    {
        TaskStage stage;
        // The variants differ in the last argument: without it a mark is an icon whose words sit
        // in the tooltip, with it the words stand beside the icon and the tooltip stays empty. The
        // accessible label is set in both cases.
        auto *priority = stage.add(new PriorityMark(TaskPriority::high, 14));
        auto *labelled = stage.add(new PriorityMark(TaskPriority::low, 16, true));
        auto *level = stage.add(new LevelMark(TaskLevel::normal, 16));
        auto *levelLabelled = stage.add(new LevelMark(TaskLevel::hard, 16, true));
        auto *type = stage.add(new TypeMark(TaskType::bug, 16));

        QCOMPARE(priority->accessibleLabel(), "High priority");
        QCOMPARE(priority->toolTip(), "High priority");
        QCOMPARE(priority->labelText(), QString());
        QCOMPARE(priority->sizeHint(), QSize(14, 14));
        QCOMPARE(labelled->accessibleLabel(), "Low priority");
        QCOMPARE(labelled->toolTip(), QString()); // the label says it
        QCOMPARE(labelled->labelText(), "Low");
        // Wider than the 16 pixel icon and 6 pixels more, so the hint must include the text. The
        // exact width depends on the font and is left open.
        QVERIFY(labelled->sizeHint().width() > 16 + 6);
        QCOMPARE(level->accessibleLabel(), "Normal level");
        QCOMPARE(level->toolTip(), "Normal level");
        QCOMPARE(levelLabelled->labelText(), "Hard");
        QCOMPARE(type->accessibleLabel(), "Bug");
        QCOMPARE(type->toolTip(), "Bug");

        // Normal effort fills two bars; the others take the muted colour.
        const AppColors &c = AppThemeContext::colors(stage.page);
        // Asks the painter for its bars directly, which avoids reading pixels from the screen.
        const auto bars = level->painter().bars(16);
        QCOMPARE(bars[0].color, c.accent);
        QCOMPARE(bars[1].color, c.accent);
        // The muted colour is not a plain theme colour but the border colour mixed with the accent
        // at 0.22, so it changes with both the theme and the level.
        QCOMPARE(bars[2].color, paint::mix(c.border, c.accent, 0.22));

        // A new language reaches every text.
        stage.setLanguage(QStringLiteral("de"));
        // The marks made before the switch are asked again, so they have to update in place and
        // not just when they are built.
        QCOMPARE(priority->accessibleLabel(), "Priorität: Hoch");
        QCOMPARE(labelled->labelText(), "Niedrig");
        // The German word is the same, so this line shows that the tooltip survives the switch and
        // not that it was translated.
        QCOMPARE(type->toolTip(), "Bug");
    }

    void labelsAndColumns()
    {
        TaskStage stage;
        const AppLocalizations &l10n = L10nContext::l10n(stage.page);
        QStringList groups;
        // Walking the enum's own member list also fixes the order of the groups, because the
        // result is compared as a list.
        for (const TaskGroup g : TaskEnum<TaskGroup>::members)
            groups << TaskLabels::groupLabel(l10n, g);
        QCOMPARE(groups, (QStringList{"To do", "In progress", "In review", "Done"}));
        QCOMPARE(TaskLabels::levelLabel(l10n, TaskLevel::easy), "Easy");
        QCOMPARE(TaskLabels::priorityLabel(l10n, TaskPriority::medium), "Medium");
        QCOMPARE(TaskLabels::typeLabel(l10n, TaskType::task), "Task");
        QCOMPARE(TaskLabels::typeLabel(l10n, TaskType::story), "Story");

        // The last column has an empty title and a width of 56. Passing false must drop that
        // column and leave the other three as they are, which the mid(0, 3) comparison checks.
        const QList<BoardColumn> withAction = taskBoardColumns(l10n);
        QCOMPARE(withAction, (QList<BoardColumn>{{"Status", 140}, {"Priority", 110}, {"Assignees", 120}, {"", 56}}));
        QCOMPARE(taskBoardColumns(l10n, false), withAction.mid(0, 3));
    }

    // --- Assignees ---------------------------------------------------------------------

    void assigneeStack_data()
    {
        QTest::addColumn<int>("people");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("widthInSizes");
        QTest::addColumn<QString>("more");
        // Each further avatar adds 0.7 of the size, so three take 1 + 2 * 0.7 = 2.4 sizes, or 48
        // pixels at 20.
        QTest::newRow("three at 20") << 3 << 20.0 << 2.4 << "";
        // At most three avatars are shown and the rest is counted, so five people give "+2". The
        // width of 3.3 sizes is 66 pixels at 20, and 92.4 at 28, which is rounded up to 93.
        QTest::newRow("five at 20") << 5 << 20.0 << 3.3 << "+2";
        QTest::newRow("five at 28") << 5 << 28.0 << 3.3 << "+2";
        QTest::newRow("one") << 1 << 22.0 << 1.0 << "";
    }

    void assigneeStack()
    {
        QFETCH(int, people);
        QFETCH(double, size);
        QFETCH(double, widthInSizes);
        QFETCH(QString, more);
        const QList<Person> all{person(1, "dilnoza", "Dilnoza Karimova"), person(6, "jpark", ""),
                                person(3, "aiko.s", "Aiko Sato"), person(4, "lena_w", "Lena Weber"),
                                person(5, "omar", "Omar Haddad")};
        TaskStage stage;
        auto *stack = stage.add(new AssigneeStack(all.mid(0, people), size));
        // The small amount taken off before rounding up absorbs floating point noise: if 3.3 * 20
        // came out a hair above 66, ceil alone would give 67.
        QCOMPARE(stack->sizeHint(), QSize(int(std::ceil(widthInSizes * size - 1e-9)), int(size)));
        QCOMPARE(stack->moreText(), more);
        QCOMPARE(stack->shown(), std::min(people, 3));
        QStringList names{"Dilnoza Karimova", "jpark", "Aiko Sato", "Lena Weber", "Omar Haddad"};
        QCOMPARE(stack->accessibleName(), names.mid(0, people).join(", ")); // the hidden ones too
        // Avatars overlap from the start edge by 30 %, later ones on top.
        const auto avatars = stack->findChildren<UserAvatar *>();
        QCOMPARE(avatars.size(), stack->shown());
        // The offset is read from the parent of each avatar, since that is the widget placed
        // within the stack. At size 20 it is 14 pixels, at 28 it is 19.6, rounded to 20. One
        // person has no second avatar to compare.
        if (avatars.size() > 1)
            QCOMPARE(avatars[1]->parentWidget()->x() - avatars[0]->parentWidget()->x(), qRound(0.7 * size));
        QCOMPARE(avatars[0]->name(), "Dilnoza Karimova");
        if (people > 1)
            QCOMPARE(avatars[1]->name(), "jpark"); // no full name: the user name

        // Arabic is written right to left, so the layout must mirror and the second avatar end up
        // left of the first. The avatars found before the switch are used again, so the stack has
        // to keep these widgets.
        stage.setLanguage(QStringLiteral("ar"));
        if (avatars.size() > 1)
            QVERIFY(avatars[1]->parentWidget()->x() < avatars[0]->parentWidget()->x()); // from the right
    }

    void emptyStackTakesNoSpace()
    {
        TaskStage stage;
        // Without people the stack hides itself besides asking for no size. Layouts skip hidden
        // widgets, so no spacing is left around it either.
        auto *stack = stage.add(new AssigneeStack({}, 22));
        QCOMPARE(stack->sizeHint(), QSize(0, 0));
        QVERIFY(stack->isHidden());
        // Giving it people must undo the hiding, or a stack that starts empty would stay invisible
        // for good.
        stack->setPeople({person(2, "tmercer", "Tom Mercer")});
        QVERIFY(!stack->isHidden());
        QCOMPARE(stack->sizeHint(), QSize(22, 22));
    }

    // Made before it has a parent (as rows do), a stack never shows itself as a window, and
    // still shows once placed, also after it was empty.
    void unplacedStackIsNoWindow()
    {
        TaskStage stage;
        // With no parent yet nothing else would delete this stack, so a unique_ptr owns it until
        // release() hands it to the stage.
        std::unique_ptr<AssigneeStack> loose(new AssigneeStack({person(2, "tmercer", "Tom Mercer")}, 22));
        QVERIFY(!loose->isVisible());
        auto *emptied = new AssigneeStack({}, 22);
        // This is the risky step: showing a widget that has no parent opens it as a window of its
        // own, so setPeople must not do that here.
        emptied->setPeople({person(3, "aiko.s", "Aiko Sato")});
        QVERIFY(!emptied->isVisible());
        stage.add(emptied);
        QVERIFY(stage.add(loose.release())->isVisible());
        QVERIFY(emptied->isVisible());
        // Top-level widgets may exist as long as they are hidden; the one window allowed to be
        // visible is the stage's own.
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(!top->isVisible() || top == stage.app.window.get());
    }

    // --- Live time ---------------------------------------------------------------------

    void liveClockTicksByTheHandClock()
    {
        TaskStage stage;
        // Collects the time passed to each call of the builder, so its length is the number of
        // builds and its last entry the time shown.
        QList<QDateTime> built;
        auto *clock = stage.add(new LiveClock([&](const QDateTime &now) { built << now; }, true));
        // The stage's clock moves when the test advances it, so the time read here still equals
        // the one used for the first build.
        const QDateTime start = stage.services().now();
        QCOMPARE(built, QList<QDateTime>{start}); // built once when placed
        QVERIFY(clock->isTicking());

        stage.clock().advance(std::chrono::milliseconds(1000));
        QCOMPARE(built.size(), 2);
        QCOMPARE(built.back(), start.addSecs(1));
        // One advance over three seconds must give three ticks, not one: 2 builds become 5, the
        // last at 4 seconds.
        stage.clock().advance(std::chrono::milliseconds(3000));
        QCOMPARE(built.size(), 5);
        QCOMPARE(built.back(), start.addSecs(4));

        // A parent's redraw with the same running value keeps the tick where it was.
        stage.clock().advance(std::chrono::milliseconds(600));
        // The time is now 4.6 seconds after the start. setRunning(true) on a running clock must
        // not restart the timer; the sixth build comes from rebuild().
        clock->setRunning(true);
        clock->rebuild();
        QCOMPARE(built.size(), 6);
        stage.clock().advance(std::chrono::milliseconds(400));
        // The tick falls due at 5.0 seconds. Had the timer been restarted at 4.6, the next tick
        // would come at 5.6 and the count would still be 6.
        QCOMPARE(built.size(), 7);
        QCOMPARE(built.back(), start.addSecs(5));

        // Stopped: no timer, and the time of the last tick stays.
        stage.clock().advance(std::chrono::milliseconds(300));
        // Stopped between two ticks, 300 ms after the last one, so a clock that went on reading
        // the time would be noticed.
        clock->setRunning(false);
        QVERIFY(!clock->isTicking());
        const QDateTime frozen = clock->now();
        stage.clock().advance(std::chrono::milliseconds(5000));
        // Rebuilding a stopped clock calls the builder again but with the kept time, although five
        // more seconds have passed.
        clock->rebuild();
        QCOMPARE(clock->now(), frozen);
        QCOMPARE(built.back(), frozen);

        // Removing a running clock ends its timer.
        clock->setRunning(true);
        // Other timers may be pending on the same clock, so the count is compared before and after
        // the delete and not with zero.
        const int pending = stage.clock().pending();
        delete clock;
        QCOMPARE(stage.clock().pending(), pending - 1);
    }

    void stoppedClocksHoldNoTimers()
    {
        TaskStage stage;
        // Counted once the stage is up, so timers of the stage itself do not disturb the
        // comparison.
        const int before = stage.clock().pending();
        for (int i = 0; i < 50; ++i)
            stage.add(new LiveClock([](const QDateTime &) {}, false));
        QCOMPARE(stage.clock().pending(), before);
    }

    void timeSpent()
    {
        TaskStage stage;
        TaskItem task;
        task.id = 7;
        // A task with neither recorded time nor a running timer shows nothing and takes no space.
        auto *spent = stage.add(new TimeSpent(task));
        QVERIFY(spent->isEmpty());
        QCOMPARE(spent->text(), QString());
        QCOMPARE(spent->sizeHint(), QSize(0, 0));

        // A running timer shows the session alone, from 0:00:00, ticking.
        task.timerStartedAt = stage.services().now();
        // Changes to the local task reach the widget through setTask, so every step below changes
        // the task first and then sets it again.
        spent->setTask(task);
        QVERIFY(spent->isPill());
        QCOMPARE(spent->text(), "0:00:00");
        stage.clock().advance(std::chrono::seconds(65));
        QCOMPARE(spent->text(), "0:01:05");
        // 7200 seconds are two hours. If they were added, the pill would read 2:01:05 instead of
        // 0:01:05. Setting the task again must not restart the session either.
        task.spent = 7200; // stored time is not added to the pill
        spent->setTask(task);
        QCOMPARE(spent->text(), "0:01:05");

        // Stopped: the recorded time.
        task.timerStartedAt.reset();
        // 3725 seconds are 3600 + 2 * 60 + 5, so one hour, two minutes and five seconds. Recorded
        // time uses units, unlike the colon form of the running pill.
        task.spent = 3725;
        spent->setTask(task);
        QVERIFY(!spent->isPill());
        // Taking the start time away must also stop the inner clock, or it would go on ticking for
        // a text that no longer changes.
        QVERIFY(!spent->clock()->isTicking());
        QCOMPARE(spent->text(), "1h 2m 5s");
        stage.setLanguage(QStringLiteral("de"));
        QCOMPARE(spent->text(), "1 Std. 2 Min. 5 Sek.");
    }

    // --- Buttons -----------------------------------------------------------------------

    void buttonsWithoutAnActionAreDimmedAndIgnoreClicks()
    {
        TaskStage stage;
        // An empty action is what disables these buttons; there is no separate flag. Being
        // disabled shows as a lower opacity, which is 0.5 for the play button and 0.55 for the
        // picker.
        auto *play = stage.add(new TaskPlayButton("Start", {}, false));
        auto *picker = stage.add(new PickerButton("Assignees", {}, {.placeholder = true, .icon = AppIcons::users}));
        QCOMPARE(play->look().opacity, 0.5);
        QCOMPARE(picker->look().opacity, 0.55);
        // activate() tells whether an action ran, so false proves that nothing was called.
        QVERIFY(!play->activate());
        QVERIFY(!picker->activate());
        // Without an action the button also drops out of keyboard focus.
        QCOMPARE(play->focusPolicy(), Qt::NoFocus);
        QCOMPARE(picker->look().labelColor, AppThemeContext::colors(stage.page).textFaint);

        int presses = 0;
        // An action given later must enable the same widget again, including its opacity.
        play->setAction([&] { ++presses; });
        picker->setAction([&] { ++presses; });
        QCOMPARE(play->look().opacity, 1.0);
        QCOMPARE(picker->look().opacity, 1.0);
        QTest::mouseClick(play, Qt::LeftButton);
        QTest::mouseClick(picker, Qt::LeftButton);
        // Two clicks, one on each button, and one call for each of them.
        QCOMPARE(presses, 2);
        QCOMPARE(play->toolTip(), "Start");
        QCOMPARE(play->accessibleName(), "Start");
        QCOMPARE(picker->accessibleName(), "Assignees");
    }

    void playButtonLooks()
    {
        TaskStage stage;
        auto *play = stage.add(new TaskPlayButton("Pause", [] {}, true));
        const AppColors &c = AppThemeContext::colors(stage.page);
        TaskPlayButton::Look running = play->look();
        // The widget takes 44 by 44 pixels while the visible box is 36 by 36 and centred in it, so
        // clicks just outside the box still count.
        QCOMPARE(play->sizeHint(), QSize(44, 44));
        QCOMPARE(running.box.size(), QSizeF(36, 36));
        QCOMPARE(running.box.center(), QRectF(play->rect()).center());
        QCOMPARE(running.radius, 9.0);
        QCOMPARE(running.fill, c.accentSoft);
        QCOMPARE(running.border, paint::withAlpha(c.accent, 0.45));
        QCOMPARE(running.icon, AppIcons::pause);
        QCOMPARE(running.iconColor, c.link);
        // State and text are set by separate calls, so a caller has to change both. The icon and
        // colours follow the running state, the tooltip follows the text.
        play->setRunning(false);
        play->setText("Resume");
        QCOMPARE(play->look().fill, c.surface);
        QCOMPARE(play->look().icon, AppIcons::play);
        QCOMPARE(play->look().iconColor, c.textSecondary);
        QCOMPARE(play->toolTip(), "Resume");
    }

    void sortButtonLabelAndTooltip()
    {
        TaskStage stage;
        // Three variants: icon alone, icon with its words, and icon without an action.
        auto *bare = stage.add(new SortByPriorityButton([] {}));
        auto *labelled = stage.add(new SortByPriorityButton([] {}, true));
        auto *off = stage.add(new SortByPriorityButton({}));
        QCOMPARE(bare->toolTip(), "Sort by priority");
        QCOMPARE(bare->accessibleName(), "Sort by priority");
        QCOMPARE(bare->sizeHint(), QSize(44, 44));
        // The words are already on the button, so a tooltip would repeat them. The accessible name
        // is kept all the same.
        QCOMPARE(labelled->toolTip(), QString());
        QCOMPARE(labelled->accessibleName(), "Sort by priority");
        QCOMPARE(labelled->labelText(), "Sort by priority");
        // Showing the words makes the button wider but not higher, so it still lines up with the
        // square ones.
        QVERIFY(labelled->sizeHint().width() > 44);
        QCOMPARE(labelled->sizeHint().height(), 44);
        QVERIFY(!off->activate());
        stage.setLanguage(QStringLiteral("de"));
        QCOMPARE(labelled->accessibleName(), "Nach Priorität sortieren");
    }

    // --- Pick sheets -------------------------------------------------------------------

    void pickOneMarksTheSelectedValue_data()
    {
        QTest::addColumn<std::optional<int>>("selected");
        QTest::addColumn<int>("chosen"); // the marked tile, -1 for none
        QTest::newRow("nothing selected") << std::optional<int>() << -1;
        // Value 9 is not among the options 1, 3 and 5, so it marks no tile and is not an error.
        QTest::newRow("a value no option has") << std::optional<int>(9) << -1;
        QTest::newRow("three") << std::optional<int>(3) << 1;
    }

    void pickOneMarksTheSelectedValue()
    {
        QFETCH(std::optional<int>, selected);
        QFETCH(int, chosen);
        TaskStage stage;
        auto answer = std::make_shared<test::Answer<int>>();
        // The sheet is open as soon as the call returns, which is why top() can find it on the
        // next line. The answer arrives later, and the kept result stays in scope until then.
        auto keeping = test::keep(pickOne<int>(stage.page, numbers, "Number", selected), answer);
        ModalOverlay *modal = ModalOverlay::top();
        QVERIFY(modal);
        QCOMPARE(modal->modalSize(), ModalSize::sm);
        QCOMPARE(tileTitles(modal), (QStringList{"One", "Three", "Five"}));
        QCOMPARE(readable(tilesOf(modal)[1]->subtitle().value_or("")), QString("odd"));
        QCOMPARE(chosenCount(modal), chosen < 0 ? 0 : 1);
        if (chosen >= 0)
            QVERIFY(tilesOf(modal)[chosen]->isChosen());
        // A tap answers that option, the marked one too.
        QTest::mouseClick(tilesOf(modal)[chosen < 0 ? 2 : chosen], Qt::LeftButton);
        // Closing takes turns of the event loop, so the check is retried until it holds or times
        // out.
        QTRY_VERIFY(answer->closed());
        // With nothing marked the test taps index 2 and expects value 5; with 3 marked it taps
        // index 1 and expects 3. So choosing the marked tile again is an answer and not a
        // dismissal.
        QCOMPARE(*answer->value, chosen < 0 ? std::optional<int>(5) : std::optional<int>(3));
    }

    void pickOneDismissedAnswersNothing()
    {
        TaskStage stage;
        auto answer = std::make_shared<test::Answer<QString>>();
        // Text values this time, so the sheet is also run with a type other than int.
        const QList<PickOption<QString>> ports{{"NQ4TZP", "Harbor mobile app"}, {"K7PW2M", "Pier"}};
        auto keeping = test::keep(pickOne<QString>(stage.page, ports, "Port"), answer);
        QVERIFY(ModalOverlay::top());
        QTest::keyClick(ModalOverlay::top(), Qt::Key_Escape);
        QTRY_VERIFY(answer->closed());
        // closed() tells that the sheet has ended, and the empty value inside tells that nothing
        // was picked. Without the first check, waiting and dismissed would be easy to confuse.
        QCOMPARE(*answer->value, std::nullopt);
    }

    void pickTaskGroup_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("canFinish");
        QTest::addColumn<QStringList>("offered");
        // Two rules decide what is offered: the current group is left out, and Done appears for
        // those who may finish. In review without that right therefore leaves two groups.
        QTest::newRow("review without the right to finish") << int(TaskGroup::review) << false
                                                            << QStringList{"To do", "In progress"};
        QTest::newRow("done with the right") << int(TaskGroup::done) << true
                                             << QStringList{"To do", "In progress", "In review"};
        QTest::newRow("todo with the right") << int(TaskGroup::todo) << true
                                             << QStringList{"In progress", "In review", "Done"};
    }

    void pickTaskGroup()
    {
        QFETCH(int, current);
        QFETCH(bool, canFinish);
        QFETCH(QStringList, offered);
        TaskStage stage;
        auto answer = std::make_shared<test::Answer<TaskGroup>>();
        // The qualified name is needed because this slot has the same name and hides the free
        // function inside the class.
        auto keeping = test::keep(velmora::pickTaskGroup(stage.page, TaskGroup(current), canFinish), answer);
        ModalOverlay *modal = ModalOverlay::top();
        QVERIFY(modal);
        QCOMPARE(tileTitles(modal), offered);
        // The current group is not among the tiles, so none can be marked.
        QCOMPARE(chosenCount(modal), 0);
        for (SelectTile *tile : tilesOf(modal))
            QVERIFY(tile->trailing()); // the status icon
        QVERIFY(modal->findChild<QWidget *>()); // titled
        QTest::mouseClick(tilesOf(modal).back(), Qt::LeftButton);
        QTRY_VERIFY(answer->closed());
        // A missing value has to be ruled out first, because the next line reads through it.
        QVERIFY(answer->value->has_value());
        // The picked group is turned back into its label and compared with the text of the tile
        // tapped, which ties tile and value together.
        QCOMPARE(TaskLabels::groupLabel(L10nContext::l10n(stage.page), **answer->value), offered.back());
    }

    // Every mark and control, then each sheet open over them, as PNG files under <build>/gallery.
    void gallery_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        QTest::newRow("light wide") << "light" << 1100 << "en";
        QTest::newRow("dark wide") << "dark" << 1100 << "en";
        QTest::newRow("light narrow right to left") << "light" << 420 << "ar";
        QTest::newRow("dark narrow") << "dark" << 420 << "en";
    }

    void gallery()
    {
        QFETCH(QString, theme);
        QFETCH(int, width);
        QFETCH(QString, language);
        TaskStage stage(width, 900);
        stage.setTheme(theme == u"dark" ? ThemeMode::dark : ThemeMode::light);
        stage.setLanguage(language);
        // One person has no full name and one has tags in the name, so the pictures and tooltips
        // also cover the fallback to the user name and text that looks like markup.
        const QList<Person> people{person(1, "dilnoza", "Dilnoza Karimova"), person(6, "jpark", ""),
                                   person(3, "aiko.s", "Aiko Sato"), person(4, "lena_w", "Lena Weber"),
                                   person(5, "omar", "<b>Omar</b> Haddad")};
        // Wide buttons would not fit eight to a row at 420 pixels, so the narrow pages break after
        // two.
        const int perRow = width > 600 ? 8 : 2;
        TaskItem stopped, running;
        // 90061 seconds are 25 hours, one minute and one second, which covers a recorded time
        // longer than a day.
        stopped.spent = 90'061;
        // Started 3725 seconds ago, so the pill is drawn at 1:02:05 and not at zero.
        running.timerStartedAt = stage.services().now().addSecs(-3725);

        stage.add(row("Priority", {new PriorityMark(TaskPriority::high, 14), new PriorityMark(TaskPriority::medium, 16),
                                   new PriorityMark(TaskPriority::low, 18), new PriorityMark(TaskPriority::high, 16, true),
                                   new PriorityMark(TaskPriority::low, 16, true)}, 5));
        stage.add(row("Level", {new LevelMark(TaskLevel::easy, 14), new LevelMark(TaskLevel::normal, 16),
                                new LevelMark(TaskLevel::hard, 18), new LevelMark(TaskLevel::normal, 16, true)}, 4));
        stage.add(row("Type", {new TypeMark(TaskType::story, 16), new TypeMark(TaskType::task, 16),
                               new TypeMark(TaskType::bug, 18)}));
        stage.add(row("Assignees", {new AssigneeStack(people.mid(0, 3), 22), new AssigneeStack(people, 22),
                                    new AssigneeStack(people, 28)}, 3));
        stage.add(row("Time", {new TimeSpent(TaskItem{}), new TimeSpent(stopped), new TimeSpent(running)}));
        // Kept in a variable because the hover event further down needs this very button.
        auto *hovered = new TaskPlayButton("Start", [] {}, false);
        stage.add(row("Play", {new TaskPlayButton("Pause", [] {}, true), new TaskPlayButton("Start", [] {}, false),
                               hovered, new TaskPlayButton("Start", {}, false)}, 4));
        stage.add(row("Sort", {new SortByPriorityButton([] {}), new SortByPriorityButton([] {}, true),
                               new SortByPriorityButton({}, true)}, perRow));
        auto *picker = new PickerButton("Assignees", [] {}, {.placeholder = true, .icon = AppIcons::users});
        picker->setMinimumWidth(180);
        auto *chosen = new PickerButton("Aiko Sato", [] {}, {.leading = new UserAvatar("Aiko Sato", std::nullopt, 24)});
        chosen->setMinimumWidth(180);
        // A long label in a button of at most 220 pixels shows what happens when the text has too
        // little room.
        auto *longLabel = new PickerButton("Harbor mobile app — berth booking and payments for the north quay", [] {},
                                           {.icon = AppIcons::folder, .compact = true});
        longLabel->setMaximumWidth(220);
        stage.add(row("Pickers", {picker, chosen, longLabel,
                                  new PickerButton("Everyone", {}, {.icon = AppIcons::users, .compact = true})},
                          perRow));
        // The stretch takes up the spare height, so the rows stay at the top and are not spread
        // over the page.
        stage.layout->addStretch();
        // Lets pending layout and show events run first, so the widgets have their final sizes for
        // the picture and the width check.
        QApplication::processEvents();
        // There is no real pointer in the test, so the hover state is brought on by hand.
        // sendEvent delivers at once, which is why the event can live on the stack.
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
        QApplication::sendEvent(hovered, &enter);

        // The parts keep the rows from overwriting each other's pictures; the third row gives
        // tasks-light-narrow-ar.
        const QString stem = QStringLiteral("tasks-%1-%2-%3").arg(theme, width > 600 ? "wide" : "narrow", language);
        QVERIFY(stage.save(stem + "-controls.png"));

        // Nothing of a mark or control is cut off at its own size.
        for (QWidget *w : stage.page->findChildren<QWidget *>())
            if (qobject_cast<_TaskMark *>(w) || qobject_cast<TimeSpent *>(w) || qobject_cast<AssigneeStack *>(w))
                QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->metaObject()->className()));

        // The last field is a function that makes a new avatar on each call. A widget can have one
        // parent, and this list serves two sheets, so a ready-made avatar could not be shared.
        const QList<PickOption<int>> members{
            {0, "Everyone"},
            {3, "Aiko Sato", "Designer", [] { return new UserAvatar("Aiko Sato", std::nullopt, 28); }},
            {4, "<i>Lena</i> Weber", "QA", [] { return new UserAvatar("Lena Weber", std::nullopt, 28); }}};
        auto one = std::make_shared<test::Answer<int>>();
        auto keepOne = test::keep(pickOne<int>(stage.page, members, "Member", 3), one);
        QVERIFY(stage.save(stem + "-pick-one.png"));
        // Each sheet is dismissed and waited for before the next one opens, so top() means the
        // sheet just opened.
        ModalOverlay::top()->dismiss();
        QTRY_VERIFY(one->closed());

        auto many = std::make_shared<test::Answer<QList<int>>>();
        auto keepMany = test::keep(velmora::pickMany<int>(stage.page, members, {3}, "Assignees"), many);
        QVERIFY(stage.save(stem + "-pick-many.png"));
        ModalOverlay::top()->dismiss();
        QTRY_VERIFY(many->closed());

        auto group = std::make_shared<test::Answer<TaskGroup>>();
        auto keepGroup = test::keep(velmora::pickTaskGroup(stage.page, TaskGroup::todo, true), group);
        QVERIFY(stage.save(stem + "-pick-group.png"));
        // Three short options fit without a scroll bar.
        QVERIFY(!ModalOverlay::top()->findChild<QScrollArea *>()->verticalScrollBar()->isVisible());
        ModalOverlay::top()->dismiss();
        QTRY_VERIFY(group->closed());
    }

    void pickMany_data()
    {
        QTest::addColumn<QList<int>>("tap");       // option indices, in order
        QTest::addColumn<QString>("close");         // "done" or "cancel"
        QTest::addColumn<std::optional<QList<int>>>("answer");
        // The sheet opens with 3 and 9 selected. Tapping index 2 adds value 5, and 9 falls out
        // because no option has it, which leaves 3 and 5.
        QTest::newRow("tap 5 and done") << QList<int>{2} << "done" << std::optional<QList<int>>(QList<int>{3, 5});
        // Cancel answers nothing at all, even though a tile was tapped before. That differs from
        // an empty list, which would mean that everybody was unticked.
        QTest::newRow("cancel") << QList<int>{2} << "cancel" << std::optional<QList<int>>();
        QTest::newRow("done untouched keeps only known values") << QList<int>{} << "done"
                                                                 << std::optional<QList<int>>(QList<int>{3});
        // Index 1 unticks 3, then index 2 ticks 5 and index 0 ticks 1. The answer is 1, 5 and not
        // 5, 1, so it follows the options and not the taps.
        QTest::newRow("untick 3, tick 1, in option order")
            << QList<int>{1, 2, 0} << "done" << std::optional<QList<int>>(QList<int>{1, 5});
    }

    void pickMany()
    {
        QFETCH(QList<int>, tap);
        QFETCH(QString, close);
        QFETCH(std::optional<QList<int>>, answer);
        TaskStage stage;
        auto picked = std::make_shared<test::Answer<QList<int>>>();
        // Value 9 is passed in on purpose: the sheet must accept it, mark nothing for it and leave
        // it out of the answer.
        auto keeping = test::keep(velmora::pickMany<int>(stage.page, numbers, {3, 9}, "Assignees"), picked);
        ModalOverlay *modal = ModalOverlay::top();
        QVERIFY(modal);
        QCOMPARE(modal->modalSize(), ModalSize::sm);
        // The sheet's content is looked up by type, since its buttons and tiles are reached
        // through it and not through the overlay.
        auto *sheet = modal->findChild<_PickMany *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->cancelButton()->label(), "Cancel");
        QCOMPARE(sheet->doneButton()->label(), "Done");
        QVERIFY(sheet->tiles()[1]->isChosen());
        // One tile and not two, because 9 has no tile.
        QCOMPARE(chosenCount(modal), 1);
        QVERIFY(sheet->tiles()[1]->trailing()); // the check mark
        for (const int index : tap)
            QTest::mouseClick(sheet->tiles()[index], Qt::LeftButton);
        // Both ways out are real clicks on the sheet's own buttons, so their wiring is tested too.
        QTest::mouseClick(close == u"done" ? sheet->doneButton() : sheet->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(picked->closed());
        QCOMPARE(*picked->value, answer);
    }
};

// Makes the application object that widgets need, then runs each private slot once, or once per
// row where a slot of the same name with _data exists. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTaskMarks)
#include "test_task_marks.moc"
