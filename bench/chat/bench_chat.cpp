// 10,000 chat messages (mentions, images of known size, events, a new day every 50) in the chat
// pane offscreen at 1100 x 760: open to the first painted frame, one screen of scrolling in ten
// frames, and one message appended; then the same on a bare word-wrapped QListWidget of the texts.
// Target: every frame of the pane within 16 ms.
#include "features/messages/presentation/chat_composer.h"
#include "features/messages/presentation/chat_pane.h"
#include "support/app_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

using namespace velmora;
using standin::Json;

namespace {

constexpr int messageCount = 10000;
constexpr double frameBudgetMs = 16;

// The text depends on the number alone, so the pane and the plain list lay out exactly the same
// strings, in four lengths that repeat.
QString textOf(int i)
{
    switch (i % 4) {
    case 0:
        return QStringLiteral("Message %1: the berth map batching is in review, tiles load in about two seconds.").arg(i);
    case 1:
        return QStringLiteral("@aiko.s can you look at message %1 before the standup?").arg(i);
    case 2:
        return QStringLiteral("Short one %1").arg(i);
    default:
        return QStringLiteral("A longer note %1 that wraps over more than one line in a bubble of the usual width, "
                              "as people write when they explain a change in some detail.").arg(i);
    }
}

// Gives the whole history as one answer, newest message first, with a null next link so that no
// further page is announced.
std::string historyJson()
{
    // 10000 / 50 + 1 puts the start 201 days back. The newest message lands 200 days after it,
    // which is yesterday, so no message is dated in the future.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-messageCount / 50 - 1);
    Json results = Json::array();
    for (int i = messageCount; i >= 1; --i) {
        // The quotient picks the day and the remainder the minute: message 149 is on day 2 at
        // minute 49, message 150 on day 3 at minute 0. Times therefore rise strictly with the
        // number.
        const QDateTime at = start.addDays(i / 50).addSecs(i % 50 * 60);
        Json m = {{"id", 500000 + i}, // clear of the ids the stand-in gives new messages
                  {"port", 101},
                  {"kind", i % 37 == 0 ? "event" : "message"},
                  {"content", textOf(i).toStdString()},
                  {"created_at", at.toString(Qt::ISODate).toStdString()},
                  {"updated_at", at.toString(Qt::ISODate).toStdString()},
                  {"user", {{"id", i % 3 + 1}, {"username", "user" + std::to_string(i % 3 + 1)}, {"full_name", "Person " + std::to_string(i % 3 + 1)}}}};
        // 400 messages carry an image. The test is independent of the event kind above, so message
        // 925, divisible by both 25 and 37, is an event with an image.
        if (i % 25 == 0) {
            m["image_url"] = "/ports/messages/" + std::to_string(i) + "/image/";
            m["image_width"] = 640;
            m["image_height"] = 480;
        }
        results.push_back(m);
    }
    return Json{{"count", messageCount}, {"next", nullptr}, {"previous", nullptr}, {"results", results}}.dump();
}

// Pending events run first so that layout is settled, then repaint() paints at once; both are part
// of the returned time.
double paintMs(QWidget *w)
{
    QElapsedTimer t;
    t.start();
    QApplication::processEvents();
    w->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

struct Figures {
    double answer = 0; // the history's request and reading alone
    // For the pane this includes the request for the history, which is why main also prints it
    // with the answer subtracted.
    double open = 0;
    // The slowest single frame, and the one figure that decides the exit code.
    double scrollWorst = 0;
    double scrollTotal = 0;
    double append = 0;
};

// Moves up from wherever the bar stands, so it has to start at least one screen below the top. A
// view 705 high scrolls 70 pixels a frame, 700 in all. The worst and total figures build on what
// is already in the struct, so each caller passes a fresh one.
void scroll(QScrollBar *bar, QWidget *view, Figures &f)
{
    const int screen = view->height();
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->value() - screen / 10);
        view->repaint();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        f.scrollWorst = std::max(f.scrollWorst, ms);
        f.scrollTotal += ms;
    }
}

// Measures in a fixed order: the answer alone, opening, scrolling up, then appending. The later
// steps use the same pane and depend on where the earlier ones left it.
Figures pane(test::HostedApp &app)
{
    Figures f;
    MessagesApi api(app.services->api());
    ChatThread thread;
    for (const ChatThread &t : test::await(api.threads()))
        if (t.port.id == 101)
            thread = t;
    standin::Fault history;
    history.method = "GET";
    history.path = "/ports/messages/";
    history.status = 200;
    history.body = historyJson();
    app.server->addFault(history);

    {
        // The same answer once on its own: what the request and reading cost outside the pane.
        QElapsedTimer probe;
        probe.start();
        test::await(api.page(101, 1));
        f.answer = double(probe.nsecsElapsed()) / 1e6;
        // Added a second time for the pane's own request, and only after the probe's time is
        // taken, so copying the large body is not counted.
        app.server->addFault(history);
    }
    // Covers building the pane, the request, reading the answer, layout and the first paint.
    QElapsedTimer open;
    open.start();
    auto *pane = app.place(new ChatPane(thread, api, 1, {}, {}, true), 1);
    while (pane->isLoading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QApplication::processEvents();
    pane->repaint();
    f.open = double(open.nsecsElapsed()) / 1e6;
    // Work the first frame left behind runs here untimed, so it does not land in the first
    // scrolling frame.
    QApplication::processEvents();

    scroll(pane->history()->verticalScrollBar(), pane->history()->viewport(), f);

    // The scroll left the view about a screen above the end; going back to the bottom puts the new
    // message where it has to be painted.
    pane->history()->verticalScrollBar()->setValue(pane->history()->verticalScrollBar()->maximum());
    pane->composer()->setText(QStringLiteral("One more message"));
    // The wait below ends only when the count differs from this one and the pane is no longer
    // busy.
    const qsizetype before = pane->messages().size();
    QElapsedTimer append;
    append.start();
    // The sending goes on while the loop below processes events, and its result is held in a local
    // until the function returns.
    auto sending = pane->_send();

    while (pane->isBusy() || pane->messages().size() == before)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    pane->repaint();
    f.append = double(append.nsecsElapsed()) / 1e6;
    return f;
}

// Runs the same steps as the pane, but the texts are already at hand, so no request is part of its
// times.
Figures bareList(QMainWindow &window)
{
    Figures f;
    QElapsedTimer open;
    open.start();
    auto *list = new QListWidget;
    list->setWordWrap(true);
    // Makes the bar count pixels. In the per-item mode a step of screen / 10 would jump by that
    // many rows, and the two scroll figures would not compare.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Oldest first, the reverse of the JSON history, so that the newest text ends up at the
    // bottom.
    for (int i = 1; i <= messageCount; ++i)
        list->addItem(textOf(i));
    window.setCentralWidget(list);
    window.show();
    list->scrollToBottom();
    f.open = double(open.nsecsElapsed()) / 1e6 + paintMs(list);
    scroll(list->verticalScrollBar(), list->viewport(), f);
    list->scrollToBottom();
    QElapsedTimer append;
    append.start();
    list->addItem(QStringLiteral("One more message"));
    list->scrollToBottom();
    list->repaint();
    f.append = double(append.nsecsElapsed()) / 1e6;
    return f;
}

// Prints a ratio of 0 when the list's time is not positive, which avoids dividing by zero.
void print(const char *what, double ours, double bare)
{
    std::printf("%-28s pane %9.2f ms   list %9.2f ms   ratio %6.2f\n", what, ours, bare, bare > 0 ? ours / bare : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, because the platform plugin is loaded there; a
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Figures ours;
    {
        // Scoped so that the hosted program and its server are gone before the plain list is
        // timed.
        test::HostedApp app(1100, 760);
        app.signIn();
        ours = pane(app);
    }
    QMainWindow window;
    window.resize(1100, 760);
    const Figures bare = bareList(window);

    std::printf("%-28s pane %9.2f ms\n", "the page's answer alone", ours.answer);
    print("open to first frame", ours.open, bare.open);
    // The answer was timed in a separate request, so the difference is an estimate of the pane's
    // own share: 900 ms open and 300 ms answer would leave 600.
    print("open less the answer", ours.open - ours.answer, bare.open);
    print("scroll, worst of 10 frames", ours.scrollWorst, bare.scrollWorst);
    print("scroll, 10 frames", ours.scrollTotal, bare.scrollTotal);
    print("append one message", ours.append, bare.append);
    // Opening and appending are reported but do not affect the exit code.
    const bool within = ours.scrollWorst <= frameBudgetMs;
    std::printf("every scrolling frame of the pane within %.0f ms: %s\n", frameBudgetMs, within ? "yes" : "NO");
    std::printf("(open and append include the stand-in's answer over loopback)\n");
    return within ? 0 : 1;
}
