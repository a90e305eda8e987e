// 2,000 task cards (500 per column) on the port board offscreen at 1280 x 800: building the board
// to its first painted frame, one drag frame that moves the slot, and one frame of scrolling a
// column; beside a bare widget that paints 2,000 rectangles. Medians of several runs.
// Target: the first frame and a drag frame each within 16 ms.
#include "features/tasks/presentation/board_card.h"
#include "features/tasks/presentation/port_board.h"
#include "support/app_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

// Must stay a multiple of four: each board column gets cardCount / 4 cards, while the bare widget
// paints cardCount rectangles, so a remainder would make the two sides unequal.
constexpr int cardCount = 2000;
// An odd count gives the median a true middle: of 7 sorted values it takes index 3.
constexpr int runs = 7;
constexpr double frameBudgetMs = 16;

QList<TaskItem> columnOf(TaskGroup group, int first, int count)
{
    QList<TaskItem> tasks;
    for (int i = 0; i < count; ++i) {
        TaskItem task;
        task.id = first + i;
        task.portId = 101;
        task.key = QStringLiteral("BRD-%1").arg(first + i);
        // Every third title is the long one, so a column mixes card heights instead of repeating
        // one.
        task.title = i % 3 ? QStringLiteral("Task %1 of the long board").arg(first + i)
                           : QStringLiteral("Task %1 with a longer title that wraps onto a second line").arg(first + i);
        task.group = group;
        // Ascending with the list position, 100 for the first card and 50000 for the 500th, so the
        // order field and the list agree.
        task.order = (i + 1) * 100;
        task.priority = TaskPriority(i % 3);
        tasks.append(task);
    }
    return tasks;
}

// The callbacks do nothing, so a click or a drop during the run changes no task and adds no work
// of its own to the timings.
PortBoardInputs inputs()
{
    PortBoardInputs in;
    const std::array groups{TaskGroup::todo, TaskGroup::progress, TaskGroup::review, TaskGroup::done};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Each column's ids start 10000 apart: 1 to 500, 10001 to 10500, and so on. They stay
        // unique across the board as long as a column holds at most 10000 cards.
        in.columns[g] = columnOf(groups[g], int(g) * 10000 + 1, cardCount / 4);
        in.emptyText[g] = QStringLiteral("Nothing here.");
    }
    in.canMove = [](const TaskItem &) { return true; };
    in.reorder = true;
    in.manage = true;
    in.onOpen = [](const TaskItem &) {};
    in.onMove = [](const TaskItem &, TaskGroup) {};
    in.onDrop = [](const TaskItem &, TaskGroup, qsizetype) {};
    in.onSort = [](TaskGroup) {};
    return in;
}

// Takes a copy, so sorting leaves the caller's frames in the order they were measured. An even
// count gives the upper of the two middle values, and an empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The empty case is tested first because max_element then returns end(), which must not be
// dereferenced.
double worst(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double sinceMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// 2,000 rounded rectangles in four columns, as many as the board has cards.
class BareCards : public QWidget {
protected:
    // The 68 is two margins of 16 and three gaps of 12: at 1280 wide each column is 303, and the
    // last one ends at 1264. Rows are 96 apart, so row 499 starts at y 47964. Every rectangle is
    // issued to the painter, including those far below the window.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int columnWidth = (width() - 68) / 4;
        for (int i = 0; i < cardCount; ++i) {
            const int column = i % 4;
            const int row = i / 4;
            painter.setBrush(QColor(0xF1, 0xF5, 0xF9));
            painter.drawRoundedRect(QRectF(16 + column * (columnWidth + 12), 60 + row * 96, columnWidth, 88), 16, 16);
        }
    }
};

// Milliseconds, one entry per measured run or frame; drag holds only the frames in which the slot
// moved.
struct Figures {
    std::vector<double> first, drag, scroll;
};

// Builds and deletes one board per run for the first-frame figure, then keeps a last, untimed
// board for the drag and after it the scroll.
Figures board(test::HostedApp &app)
{
    Figures f;
    for (int run = 0; run < runs; ++run) {
        // The tasks are the tab's to compute; the board's own work is timed.
        PortBoardInputs given = inputs();
        QElapsedTimer timer;
        timer.start();
        auto *board = app.place(new PortBoard(std::move(given), app.pageSurface()), 1);
        // Lets posted layout and show events run before repaint(), which paints at once, so the
        // timer stops after a finished frame.
        QApplication::processEvents();
        app.window->repaint();
        f.first.push_back(sinceMs(timer));
        // The old board goes, and its leftover events run, after the time is taken, so the next
        // run does not pay for them.
        delete board;
        QApplication::processEvents();
    }

    auto *board = app.place(new PortBoard(inputs(), app.pageSurface()), 1);
    QApplication::processEvents();
    // The mouse events go to the window and not to a widget, so every position below is first
    // mapped to the top-level widget's coordinates.
    QWindow *window = app.window->windowHandle();
    QWidget *top = app.window.get();
    BoardCard *from = board->_cardsOf(TaskGroup::progress).first();
    const QPoint start = from->mapTo(top, QPoint(from->width() / 2, 20));
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    // Goes 4 pixels past the platform's drag threshold; with a threshold of 10 the pointer moves
    // 14. This frame is not timed, so starting the drag stays out of the figures.
    QTest::mouseMove(window, start + QPoint(0, QApplication::startDragDistance() + 4));
    QWidget *todo = board->column(TaskGroup::todo);
    // Down the to-do column and back, a third of a card a frame: the slot moves every few frames.
    for (int pass = 0; pass < 4; ++pass)
        for (int step = 0; step < 12; ++step) {
            // Even passes go down from 80 to 432 in steps of 32, odd passes come back up from 432
            // to 80.
            const int y = 80 + (pass % 2 ? 11 - step : step) * 32;
            const QPoint at = todo->mapTo(top, QPoint(todo->width() / 2, y));
            const qsizetype before = board->state().slot;
            QElapsedTimer timer;
            timer.start();
            QTest::mouseMove(window, at);
            app.window->repaint();
            // Frames that leave the slot where it was are dropped; counting these cheaper frames
            // would pull the median down.
            if (board->state().slot != before)
                f.drag.push_back(sinceMs(timer));
        }
    // Lets go 40 pixels outside the to-do column's top left corner, which ends the drag before
    // scrolling is measured.
    QTest::mouseRelease(window, Qt::LeftButton, {}, todo->mapTo(top, QPoint(-40, -40)));
    QApplication::processEvents();

    QScrollBar *bar = board->columnScroller(TaskGroup::review)->verticalScrollBar();
    const int screen = board->columnScroller(TaskGroup::review)->viewport()->height();
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer timer;
        timer.start();
        // A third of the visible height per frame, so 30 frames cover about ten screens.
        // setValue() clamps to the bar's current maximum.
        bar->setValue(bar->value() + screen / 3);
        app.window->repaint();
        f.scroll.push_back(sinceMs(timer));
    }
    std::printf("cards built at first: %lld of %d in to do; after the scroll: %lld of %d in review\n",
                (long long)board->_cardsOf(TaskGroup::todo).size(), cardCount / 4,
                (long long)board->_cardsOf(TaskGroup::review).size(), cardCount / 4);
    return f;
}

// The window is shown before the loop, so the runs time only the widget's creation and first
// paint. setCentralWidget() takes ownership and disposes of the previous run's widget, which is
// why nothing is deleted here.
std::vector<double> bare(QMainWindow &window)
{
    std::vector<double> first;
    window.show();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto *cards = new BareCards;
        window.setCentralWidget(cards);
        QApplication::processEvents();
        window.repaint();
        first.push_back(sinceMs(timer));
    }
    return first;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before QApplication is constructed, since that is when the platform plugin is
    // chosen. A value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Figures ours;
    {
        // The inner scope ends the hosted program before the bare window is measured, so the two
        // never share the event loop.
        test::HostedApp app(1280, 800);
        app.signIn();
        app.show();
        ours = board(app);
    }
    QMainWindow window;
    window.resize(1280, 800);
    const std::vector<double> bareFirst = bare(window);

    // The floor of 1e-6 keeps the ratio from dividing by zero.
    std::printf("%-34s board %8.2f ms   bare %8.2f ms   ratio %6.2f\n", "build to first frame, median",
                median(ours.first), median(bareFirst), median(ours.first) / std::max(median(bareFirst), 1e-6));
    std::printf("%-34s board %8.2f ms   (worst %.2f, %zu frames)\n", "drag frame moving the slot, median",
                median(ours.drag), worst(ours.drag), ours.drag.size());
    std::printf("%-34s board %8.2f ms   (worst %.2f, %zu frames)\n", "column scroll frame, median", median(ours.scroll),
                worst(ours.scroll), ours.scroll.size());
    // Exists on Linux only; elsewhere the open fails and the line is left out. It helps to judge
    // whether a slow result came from a busy machine.
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("machine load (1, 5, 15 min): %s", load.readLine().constData());
    // Only the first frame and the drag decide the exit code; the scroll figure is just reported.
    const bool within = median(ours.first) <= frameBudgetMs && median(ours.drag) <= frameBudgetMs;
    std::printf("first frame and drag frame within %.0f ms: %s\n", frameBudgetMs, within ? "yes" : "NO");
    return within ? 0 : 1;
}
