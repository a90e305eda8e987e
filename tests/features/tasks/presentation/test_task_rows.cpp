// The shared group table, task rows, the row group and board cards, under the program's root view.
#include "core/icons/app_icon.h"
#include "core/theme/app_theme.h"
#include "core/widgets/board/board_row.h"
#include "core/widgets/board/status_cell.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/l10n_context.h"
#include "features/tasks/presentation/assignee_stack.h"
#include "features/tasks/presentation/board_card.h"
#include "features/tasks/presentation/pick_sheets.h"
#include "features/tasks/presentation/task_groups.h"
#include "features/tasks/presentation/task_marks.h"
#include "features/tasks/presentation/task_row.h"
#include "features/tasks/presentation/time_spent.h"
#include "l10n/app_localizations.h"
#include "support/app_fixture.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>

using namespace velmora;
using test::HostedApp;

// Places rows, row groups and cards in a hosted app and reads back what they show: colours, cell
// widths, texts, tooltips and positions. Table tests pin the fixed colours and icons first. The
// widget tests then start from one sample task and change just the fields they are about, so
// expected strings can be literals. Geometry is read after processEvents() or a QTRY macro has let
// the layout settle. The types declared here can then travel through QTest's data columns.
Q_DECLARE_METATYPE(TaskGroup)
Q_DECLARE_METATYPE(TaskPriority)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Has time spent and two assignees, so a card shows its time and avatars unless a test clears
// them. Key and title are repeated as literals in the accessible name checks, so they must change
// together.
TaskItem sampleTask(TaskGroup group = TaskGroup::progress)
{
    TaskItem task;
    task.id = 301;
    task.key = "BRT";
    task.title = "Berth map loads slowly on 3G";
    task.group = group;
    task.priority = TaskPriority::high;
    task.level = TaskLevel::hard;
    task.type = TaskType::bug;
    task.spent = 5400;
    task.assignees = {{3, "aiko.s", "Aiko Sato", std::nullopt}, {2, "tmercer", "Tom Mercer", std::nullopt}};
    return task;
}

// Takes the first AppIcon in child order, so the status cell must keep its group icon ahead of any
// other.
AppIcon *leadingIcon(StatusCell *cell)
{
    return cell->findChild<AppIcon *>();
}

} // namespace

class TestTaskRows : public QObject {
    Q_OBJECT

private slots:
    // Pins the colour and icon of each group. Colours are compared as full ARGB values, so a
    // change of opacity fails as well.
    void groupTable_data()
    {
        QTest::addColumn<TaskGroup>("group");
        QTest::addColumn<uint>("color");
        QTest::addColumn<AppIcons>("icon");
        QTest::newRow("todo") << TaskGroup::todo << 0xFF64748Bu << AppIcons::circle;
        QTest::newRow("progress") << TaskGroup::progress << 0xFF204ECFu << AppIcons::circleDot;
        QTest::newRow("review") << TaskGroup::review << 0xFFB45309u << AppIcons::eye;
        QTest::newRow("done") << TaskGroup::done << 0xFF15803Du << AppIcons::checkCircle;
    }
    void groupTable()
    {
        QFETCH(TaskGroup, group);
        QFETCH(uint, color);
        QFETCH(AppIcons, icon);
        QCOMPARE(groupColor(group).rgba(), color);
        QCOMPARE(groupIcon(group), icon);
    }

    void priorityCells_data()
    {
        QTest::addColumn<TaskPriority>("priority");
        QTest::addColumn<uint>("color");
        QTest::newRow("high") << TaskPriority::high << 0xFFDC2626u;
        QTest::newRow("medium") << TaskPriority::medium << 0xFF0F766Eu;
        QTest::newRow("low") << TaskPriority::low << 0xFF64748Bu;
    }
    void priorityCells()
    {
        QFETCH(TaskPriority, priority);
        QFETCH(uint, color);
        QCOMPARE(priorityCellColor(priority).rgba(), color);
    }

    // The rows stand in order, one on the other, inside the rounded frame; dark changes the
    // surface, not the fixed group colours.
    void rowGroupStacksItsRows()
    {
        HostedApp app;
        auto *a = new QLabel("first");
        auto *b = new QLabel("second");
        auto *group = app.place(new RowGroup({a, b}));
        QCOMPARE(group->radius(), 18.0);
        // Waits for the group to be laid out, as the positions mean nothing before that.
        QTRY_VERIFY(b->isVisible());
        // The bottom edge of the first row is the top edge of the second: no gap and no overlap.
        // Both are mapped to the group because the labels may have different parents.
        QCOMPARE(a->mapTo(group, QPoint()).y() + a->height(), b->mapTo(group, QPoint()).y());
        // Copied before the switch, so that the old colour is still there to compare with.
        const QColor before = AppThemeContext::colors(group).surface;
        app.setTheme(ThemeMode::dark);
        QVERIFY(AppThemeContext::colors(group).surface != before);
        QCOMPARE(groupColor(TaskGroup::review).rgba(), 0xFFB45309u);
    }

    // The strip, the status cell and the title follow the group: review is amber with the eye,
    // done is struck through in the faint colour.
    void rowFollowsTheGroup_data()
    {
        QTest::addColumn<TaskGroup>("group");
        QTest::addColumn<bool>("struck");
        QTest::newRow("review") << TaskGroup::review << false;
        QTest::newRow("done") << TaskGroup::done << true;
        QTest::newRow("todo") << TaskGroup::todo << false;
    }
    void rowFollowsTheGroup()
    {
        QFETCH(TaskGroup, group);
        QFETCH(bool, struck);
        HostedApp app;
        int statusTaps = 0;
        // The wide form is asked for, so the result does not depend on the width of the window.
        auto *row = app.place(new TaskRow(sampleTask(group), {.showStatus = true, .onStatus = [&] { ++statusTaps; },
                                                              .wide = true}));
        QVERIFY(row->row());
        // Reads a pixel of the painted row: x = 2 lies in the colour strip at the left edge.
        QCOMPARE(row->row()->grab().toImage().pixelColor(2, 10), groupColor(group));
        QCOMPARE(row->statusCell()->label(), TaskLabels::groupLabel(L10nContext::l10n(row), group));
        QCOMPARE(leadingIcon(row->statusCell())->icon(), groupIcon(group));
        QCOMPARE(row->statusCell()->pressable()->tooltip(), QStringLiteral("Move to…"));
        QVERIFY(row->statusCell()->pressable()->activate());
        QCOMPARE(statusTaps, 1);
        QCOMPARE(row->titleText()->strikeOut(), struck);
        const AppColors &c = AppThemeContext::colors(row);
        // The struck title also takes the faint colour, read from the row's own theme and not from
        // a fixed value.
        QCOMPARE(row->titleText()->color(), struck ? c.textFaint : c.textStrong);
        // Key, a space and the title, so a screen reader names the task without visiting the
        // cells.
        QCOMPARE(row->row()->accessibleName(), QStringLiteral("BRT Berth map loads slowly on 3G"));
    }

    // Cells by form: the wide one keeps an empty 56 action column when asked; the narrow one has a
    // trailing cell only for a trailing view.
    void rowCells_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("showAction");
        QTest::addColumn<bool>("trailing");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("minHeight");
        // The 56 column is there although no view fills it, so rows with and without a trailing
        // view keep their columns in line.
        QTest::newRow("wide, action column, no view") << true << true << false << QList<int>{140, 110, 120, 56} << 52;
        // The reverse case: a view is given, but without the action column the wide row has no
        // place for it.
        QTest::newRow("wide, no action column") << true << false << true << QList<int>{140, 110, 120} << 52;
        // showAction counts for nothing in the narrow form; just the 48 status cell is left.
        QTest::newRow("narrow, no trailing") << false << true << false << QList<int>{48} << 64;
        QTest::newRow("narrow, trailing") << false << false << true << QList<int>{48, 48} << 64;
    }
    void rowCells()
    {
        QFETCH(bool, wide);
        QFETCH(bool, showAction);
        QFETCH(bool, trailing);
        QFETCH(QList<int>, widths);
        QFETCH(int, minHeight);
        HostedApp app;
        // A guarded pointer, because a row with no place for the view might delete it. The last
        // check then reads null as not shown.
        QPointer<QWidget> play = trailing ? new QLabel("▶") : nullptr;
        auto *row = app.place(new TaskRow(sampleTask(), {.trailing = play, .showStatus = true, .wide = wide,
                                                         .showAction = showAction}));
        QList<int> shown;
        // Collecting the widths in order checks the number of cells and their sequence along with
        // their sizes.
        for (QWidget *frame : row->row()->cellFrames())
            shown << frame->width();
        QCOMPARE(shown, widths);
        QCOMPARE(row->row()->minimumHeight(), minHeight);
        QVERIFY(row->height() >= minHeight);
        QCOMPARE(row->statusCell()->isIconOnly(), !wide);
        // The wide form shows the view if the action column was asked for, the narrow one whenever
        // there is a view.
        if (trailing)
            QCOMPARE(play && play->isVisible(), wide ? showAction : true);
    }

    // The key line: the key alone without a subtitle or with an empty one, else "·" and the subtitle.
    void keyLine_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<std::optional<QString>>("subtitle");
        QTest::addColumn<bool>("dot");
        QTest::newRow("wide, none") << true << std::optional<QString>() << false;
        // An empty subtitle counts as none; otherwise a lone dot would trail the key.
        QTest::newRow("wide, empty") << true << std::optional<QString>("") << false;
        QTest::newRow("wide, port") << true << std::optional<QString>("Harbor mobile app") << true;
        QTest::newRow("narrow, empty") << false << std::optional<QString>("") << false;
        QTest::newRow("narrow, port") << false << std::optional<QString>("Harbor mobile app") << true;
    }
    void keyLine()
    {
        QFETCH(bool, wide);
        QFETCH(std::optional<QString>, subtitle);
        QFETCH(bool, dot);
        HostedApp app;
        auto *row = app.place(new TaskRow(sampleTask(), {.subtitle = subtitle, .wide = wide}));
        QCOMPARE(row->keyText()->text(), QStringLiteral("BRT"));
        QCOMPARE(row->dotText() != nullptr, dot);
        QCOMPARE(row->subtitleText() != nullptr, dot);
        // Dot and subtitle exist together or not at all. The rows that expect a dot are those with
        // a subtitle, so reading *subtitle below is valid.
        if (dot) {
            QCOMPARE(row->dotText()->text(), QStringLiteral("·"));
            QCOMPARE(row->subtitleText()->text(), *subtitle);
            QCOMPARE(row->subtitleText()->maxLines(), 1);
        }
        // The narrow form has less room across, so its title may take a second line.
        QCOMPARE(row->titleText()->maxLines(), wide ? 1 : 2);
    }

    // A running timer tints the row and its time ticks.
    void runningTimerTintsAndTicks()
    {
        HostedApp app;
        TaskItem task = sampleTask();
        // Taken from the app's own clock, which the test moves by hand, so no real time has to
        // pass.
        task.timerStartedAt = app.services->now();
        auto *row = app.place(new TaskRow(task, {.wide = true}));
        QVERIFY(row->row()->fill() != QColor(Qt::transparent));
        // The sample has 5400 already spent, yet the text starts at zero: a running row shows the
        // time since the start, not the sum.
        QCOMPARE(row->timeSpent()->text(), QStringLiteral("0:00:00"));
        app.clock.advance(std::chrono::seconds(3));
        QCOMPARE(row->timeSpent()->text(), QStringLiteral("0:00:03"));

        // The same task without a start time: no tint.
        auto *still = app.place(new TaskRow(sampleTask(), {.wide = true}));
        QCOMPARE(still->row()->fill(), QColor(Qt::transparent));
    }

    // Without a fixed form the row follows the window: narrow at 899, wide at 900; the caller's
    // trailing view survives the change.
    void rowFollowsTheWindow()
    {
        HostedApp app(899, 600);
        auto *play = new QLabel("▶");
        // No wide option is given, and that is what makes the row follow the window.
        auto *row = app.place(new TaskRow(sampleTask(), {.trailing = play, .showAction = true}));
        QVERIFY(!row->isWide());
        QCOMPARE(row->row()->minimumHeight(), 64);
        app.resize(900);
        QTRY_VERIFY(row->isWide());
        QCOMPARE(row->row()->minimumHeight(), 52);
        QVERIFY(play->isVisible());
        // The status cell was not asked for, so three of the four wide cells remain, the action
        // column among them.
        QCOMPARE(row->row()->cellFrames().size(), 3u);
        // Goes back again to show that the view also survives the wide form being taken down.
        app.resize(899);
        QTRY_VERIFY(!row->isWide());
        QVERIFY(play->isVisible());
    }

    // --- Board card

    // Without onMove there is no move button and the title keeps 10 px free at its end.
    void cardWithoutMove()
    {
        HostedApp app;
        auto *card = app.place(new BoardCard(sampleTask(TaskGroup::done)));
        // A fixed width gives the title's right edge a known place to be measured against.
        card->setFixedWidth(300);
        QApplication::processEvents();
        QVERIFY(!card->moveButton());
        QVERIFY(!card->findChild<AppIconButton *>());
        const BoardCard::Title title = card->titleText();
        // QRect::right() is the last column inside the rectangle, hence the extra 1. On a card 300
        // wide, a title ending at column 283 leaves 300 - 283 - 1 = 16.
        QCOMPARE(card->width() - title.rect.right() - 1, 6 + 10);
        QVERIFY(title.strikeOut);
        QCOMPARE(title.color, AppThemeContext::colors(card).textFaint);
        QCOMPARE(card->accessibleName(), QStringLiteral("BRT Berth map loads slowly on 3G"));
    }

    // The painted marks read in the text's direction on one line with the time and the avatars,
    // none overlapping; each is named for accessibility and shows its name as tooltip.
    void cardMarks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("left-to-right") << "en";
        QTest::newRow("right-to-left") << "ar";
    }
    void cardMarks()
    {
        QFETCH(QString, language);
        HostedApp app;
        app.setLanguage(language);
        // Both callbacks are given, so the card has its move button, which the title is measured
        // against further down.
        auto *card = app.place(new BoardCard(sampleTask(), [] {}, [](TaskGroup) {}));
        card->setFixedWidth(360);
        QApplication::processEvents();
        const bool rtl = language == QStringLiteral("ar");
        QCOMPARE(card->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);

        const AppLocalizations &l10n = L10nContext::l10n(card);
        // Marks are painted and not widgets, so findChild() cannot reach them and the card reports
        // them itself, in the order type, key, priority, level.
        const QList<BoardCard::Mark> marks = card->marks();
        QCOMPARE(marks.size(), 4);
        QCOMPARE(marks[0].name, TaskLabels::typeLabel(l10n, TaskType::bug));
        QCOMPARE(marks[1].name, QStringLiteral("BRT"));
        QCOMPARE(marks[2].name, TaskLabels::priorityName(l10n, TaskPriority::high));
        QCOMPARE(marks[3].name, TaskLabels::levelName(l10n, TaskLevel::hard));
        // Priority and level are not part of the accessible name, so the description has to carry
        // them.
        QVERIFY(card->accessibleDescription().contains(marks[2].name));
        QVERIFY(card->accessibleDescription().contains(marks[3].name));

        QVERIFY(card->timeSpent() && card->assignees());
        // Collected in reading order: the four marks, then the time, then the avatars. The loop
        // can so compare each item with the one before it.
        QList<QRect> line;
        for (const BoardCard::Mark &mark : marks)
            line << mark.rect;
        line << card->timeSpent()->geometry() << card->assignees()->geometry();
        for (qsizetype i = 0; i < line.size(); ++i) {
            QVERIFY2(card->rect().contains(line[i]), qPrintable(QString::number(i)));
            QVERIFY(!line[i].isEmpty());
            // One pixel is allowed, as centres of odd and even heights round differently.
            QVERIFY(std::abs(line[i].center().y() - line[0].center().y()) <= 1);
            // Right to left, each item must end before the previous one begins; left to right it
            // must begin after that one ends.
            if (i > 0)
                QVERIFY2(rtl ? line[i].right() < line[i - 1].left() : line[i].left() > line[i - 1].right(),
                         qPrintable(QString::number(i)));
        }
        // The title lies above the marks and beside the move button, which keeps to the end.
        const QRect title = card->titleText().rect;
        const QRect move = card->moveButton()->geometry();
        QVERIFY(title.bottom() < line[0].top());
        QVERIFY(!title.intersects(move));
        QVERIFY(rtl ? move.left() < title.left() : move.right() > title.right());
        // At least 12 px stay free below the line of marks.
        QVERIFY(card->height() >= line[0].bottom() + 12);

        const QPoint at = marks[2].rect.center();
        // The event goes straight to the card, since there is no child under the mark to receive
        // it. The card has to find the mark from the position.
        QHelpEvent help(QEvent::ToolTip, at, card->mapToGlobal(at));
        QApplication::sendEvent(card, &help);
        QTRY_COMPARE(QToolTip::text(), marks[2].name);
        // Closed here so that the next language does not start with this text still showing.
        QToolTip::hideText();
    }

    // Narrower, the marks wrap onto another line and the card grows to hold it; an untimed task
    // without assignees has no time or avatars.
    void cardWraps()
    {
        HostedApp app;
        TaskItem task = sampleTask();
        // Long enough to force a wrap at 150, while at 420 the four marks still share a line.
        task.key = QStringLiteral("BERTH-MAP-LOADING");
        auto *card = app.place(new BoardCard(task));
        card->setFixedWidth(420);
        QApplication::processEvents();
        const int wide = card->height();
        // The real height must match heightForWidth(), which layouts ask when they give the card
        // its space.
        QCOMPARE(wide, card->heightForWidth(420));
        const QList<BoardCard::Mark> oneLine = card->marks();
        QVERIFY(std::abs(oneLine[3].rect.center().y() - oneLine[0].rect.center().y()) <= 1);
        card->setFixedWidth(150);
        QApplication::processEvents();
        const QList<BoardCard::Mark> wrapped = card->marks();
        // Priority starts below the key's bottom edge, so the break falls between the second and
        // the third mark.
        QVERIFY(wrapped[2].rect.top() > wrapped[1].rect.bottom());
        QVERIFY(card->height() > wide);
        // The avatars are a child widget, placed by the same wrapping, and must stay inside the
        // grown card.
        QVERIFY(card->rect().contains(card->assignees()->geometry()));
        QVERIFY(card->titleText().rect.right() < card->width());

        TaskItem bare = sampleTask();
        bare.spent = 0;
        bare.assignees = {};
        auto *plain = app.place(new BoardCard(bare));
        QVERIFY(!plain->timeSpent());
        QVERIFY(!plain->assignees());
        // With no time, no avatars and no move button the card has no children at all: title and
        // marks are painted.
        QVERIFY(plain->findChildren<QWidget *>().isEmpty());
    }

    // The move sheet: dismissed, nothing happens; a pick calls onMove once with the group.
    void cardMoveSheet()
    {
        HostedApp app;
        QList<TaskGroup> moves;
        int taps = 0;
        // The last argument forbids the move to done.
        auto *card = app.place(new BoardCard(sampleTask(TaskGroup::todo), [&] { ++taps; },
                                             [&](TaskGroup group) { moves << group; }, false));
        QVERIFY(card->moveButton());
        QCOMPARE(card->moveButton()->tooltip(), QStringLiteral("Move to…"));
        QCOMPARE(card->moveButton()->icon(), AppIcons::columns);

        QVERIFY(card->moveButton()->activate());
        QTRY_VERIFY(ModalOverlay::top());
        // Todo is left out, done is not allowed.
        QCOMPARE(ModalOverlay::top()->findChildren<SelectTile *>().size(), 2);
        // Sent to the overlay itself, since that is what must close; the card under it hears
        // nothing.
        QTest::keyClick(ModalOverlay::top(), Qt::Key_Escape);
        QTRY_VERIFY(!ModalOverlay::top());
        QVERIFY(moves.isEmpty());

        QVERIFY(card->moveButton()->activate());
        QTRY_VERIFY(ModalOverlay::top());
        // Looked up again after the second opening, as the tiles of the dismissed sheet belong to
        // an overlay that is gone.
        const auto tiles = ModalOverlay::top()->findChildren<SelectTile *>();
        SelectTile *review = nullptr;
        for (SelectTile *tile : tiles)
            if (tile->title().contains("In review"))
                review = tile;
        QVERIFY(review);
        QVERIFY(review->activate());
        // Comparing the whole list shows both that review was passed and that it was passed once.
        QTRY_COMPARE(moves, QList<TaskGroup>{TaskGroup::review});
        // Pressing the move button and picking a tile must not count as a tap on the card, which
        // would open the task.
        QCOMPARE(taps, 0);
        QVERIFY(card->activate());
        QCOMPARE(taps, 1);
    }

    // Rows wide and narrow, cards and a group of rows, in both themes and right to left.
    void snapshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("wide-light") << "en" << false << 1100;
        QTest::newRow("wide-dark") << "en" << true << 1100;
        QTest::newRow("wide-arabic") << "ar" << false << 1100;
        QTest::newRow("narrow-light") << "en" << false << 420;
        QTest::newRow("narrow-arabic-dark") << "ar" << true << 420;
    }
    void snapshots()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        HostedApp app(width, 760);
        app.setLanguage(language);
        if (dark)
            app.setTheme(ThemeMode::dark);
        TaskItem running = sampleTask(TaskGroup::progress);
        // 95 seconds before the app's clock, so the running time stands at 0:01:35 in each
        // picture.
        running.timerStartedAt = app.services->now().addSecs(-95);
        TaskItem review = sampleTask(TaskGroup::review);
        review.key = "OFB";
        review.title = "Offline banner copy";
        review.priority = TaskPriority::low;
        review.level = TaskLevel::easy;
        review.type = TaskType::task;
        review.assignees = {{4, "lena_w", "Lena Weber", std::nullopt}};
        TaskItem done = sampleTask(TaskGroup::done);
        done.key = "CRS";
        // Long on purpose: it has to be cut or wrapped in the narrow form.
        done.title = "Crash when rotating on the receipt screen, reproducible on Android 14 only";
        done.priority = TaskPriority::medium;
        done.assignees = {};
        done.spent = 0;
        // Builds a fresh trailing label for each row, because a widget can have one parent. The
        // form is left open, so 1100 gives wide rows and 420 narrow ones.
        const auto rowOf = [&](const TaskItem &task, std::optional<QString> subtitle) {
            return new TaskRow(task, {.subtitle = subtitle, .trailing = new QLabel("▶"), .showStatus = true,
                                      .onStatus = [] {}, .showAction = true});
        };
        app.place(new RowGroup({rowOf(running, std::nullopt), rowOf(review, "Harbor mobile app"),
                                rowOf(done, "Atlas data pipeline")}));
        auto *cards = new QWidget;
        auto *line = new QHBoxLayout(cards);
        line->setContentsMargins(16, 16, 16, 16);
        line->setSpacing(12);
        // Equal stretch shares the width, and the top alignment lets each card keep its own height
        // instead of growing to the tallest.
        line->addWidget(new BoardCard(running, [] {}, [](TaskGroup) {}), 1, Qt::AlignTop);
        // No onMove here, so the picture also has a card without the move button.
        line->addWidget(new BoardCard(review, [] {}), 1, Qt::AlignTop);
        // The third card is added in the 1100 rows alone; at 420 the two others already fill the
        // line.
        if (width > 600)
            line->addWidget(new BoardCard(done, [] {}, [](TaskGroup) {}, true), 1, Qt::AlignTop);
        app.place(cards);
        app.snapshot(QStringLiteral("task_rows_%1").arg(QTest::currentDataTag()));
    }
};

QTEST_MAIN(TestTaskRows)
#include "test_task_rows.moc"
