// The chat pane and page under the real root view against the stand-in, with time run by hand.
#include "core/layout/screen_size.h"
#include "core/network/live_client.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/l10n_context.h"
#include "core/widgets/views/status_badge.h"
#include "features/messages/presentation/chat_composer.h"
#include "features/messages/presentation/chat_pane.h"
#include "features/messages/presentation/mention_text.h"
#include "features/messages/presentation/message_tile.h"
#include "features/tasks/presentation/task_detail.h"
#include "l10n/app_localizations.h"
#include "support/app_fixture.h"

#include <httplib.h>

#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>

using namespace velmora;
using namespace std::chrono_literals;
using standin::Json;

namespace {

constexpr qint64 harbor = 101;
constexpr qint64 atlas = 102;
constexpr qint64 orchard = 103; // closed

// Builds a message in the shape the service answers with. An author of 0 leaves the "user" key out
// altogether, which gives a message without an author. The port is fixed to harbor, so these
// messages suit a pane opened on that port.
Json messageJson(qint64 id, qint64 author, const QString &content, const QString &createdAt, const char *kind = "message")
{
    Json m = {{"id", id}, {"port", harbor}, {"kind", kind}, {"content", content.toStdString()},
              {"created_at", createdAt.toStdString()}, {"updated_at", createdAt.toStdString()}};
    if (author)
        m["user"] = {{"id", author}, {"username", "u" + std::to_string(author)}, {"full_name", "User " + std::to_string(author)}};
    return m;
}

// Wraps results in the service's paging envelope. With more set, "next" holds a string, otherwise
// JSON null, and the pane takes a non-null "next" as the sign that older messages exist. "count"
// is the size of this page, not of the whole history.
Json pageJson(const Json &results, bool more = false)
{
    return {{"count", results.size()}, {"next", more ? Json("x") : Json()}, {"previous", nullptr}, {"results", results}};
}

} // namespace

class TestChatPane : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;
    // A QPointer, because the pane lives in the app's widget tree and can be destroyed there; the
    // pointer then turns null, which settle() allows for.
    QPointer<ChatPane> m_pane;
    // What the pane reported through its last-message callback, in order of the calls. The newest
    // report is last(), whereas the pane's own list has its newest message at first().
    QList<std::optional<Message>> m_lasts;
    int m_reads = 0;
    // Holds tasks started by run() until cleanup() drops them. This lets a test go on while a task
    // still waits, for example for a tap in a sheet.
    std::vector<QCoro::Task<void>> m_running;

    test::HostedApp &app() { return *m_app; }
    standin::StandinServer &server() const { return *m_app->server; }

    // Has to come first in a test, as app() and server() dereference m_app without a check. The
    // width picks the layout: 1100 by default, 400 in the narrow snapshots.
    void start(int width = 1100)
    {
        m_app = std::make_unique<test::HostedApp>(width, 760);
        app().signIn();
    }
    // Asks the service for the thread, so the pane starts from real data. qFatal() ends the whole
    // run for an unknown port, which is also why no return follows the loop.
    ChatThread threadOf(qint64 port)
    {
        MessagesApi api(app().services->api());
        for (const ChatThread &t : test::await(api.threads()))
            if (t.port.id == port)
                return t;
        qFatal("no such port");
    }
    // beforeLoad sets up faults for the pane's own requests.
    ChatPane *open(qint64 port = harbor, std::function<void()> beforeLoad = {})
    {
        const bool header = true;
        // Fetched before beforeLoad runs, so a fault set up there cannot meet this request and is
        // left for the pane.
        const ChatThread thread = threadOf(port);
        if (beforeLoad)
            beforeLoad();
        // The 1 is the signed-in user's id; the tests on own messages and on mention suggestions
        // compare with the same number. The two lambdas write into this object's fields, which
        // outlive the app and its pane.
        m_pane = app().place(new ChatPane(thread, MessagesApi(app().services->api()), 1,
                                          [this](const std::optional<Message> &m) { m_lasts << m; }, [this] { ++m_reads; },
                                          header),
                             1);
        // QTRY_VERIFY leaves its function with a bare return when it fails, which does not compile
        // in a function that returns a pointer. The lambda gives it a void function to leave.
        // After a failure open() therefore goes on, with the failure already recorded.
        [&] { QTRY_VERIFY(m_pane && !m_pane->isLoading()); }();
        settle();
        return m_pane;
    }
    // Lets running requests land.
    void settle()
    {
        // The flags checked below can still be false if queued work has not begun yet, so a few
        // event rounds let it start first.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        // Covers loading older messages and the busy state, not a refresh. A test that expects a
        // refresh has to wait on pages() as well, as liveEvents() does.
        QTRY_VERIFY(!m_pane || (!m_pane->isLoadingOlder() && !m_pane->isBusy()));
    }
    // Counts requests since the start of the app, for first and older pages alike, so tests
    // compare with a count taken beforehand. The query is recorded as name and value pairs of
    // strings, hence the port is compared as text.
    size_t pages(qint64 port = harbor) const
    {
        size_t n = 0;
        for (const Json &r : server().requests())
            if (r["method"] == "GET" && r["path"] == "/ports/messages/")
                for (const Json &q : r["query"])
                    if (q[0] == "port" && q[1] == std::to_string(port))
                        ++n;
        return n;
    }
    size_t reads() const { return server().requestCount("POST", "/ports/messages/read/"); }
    size_t sends() const { return server().requestCount("POST", "/ports/messages/"); }
    // A null body is sent as an empty string; dump() would turn it into the text "null". The tests
    // set up a new fault for every request they want answered this way.
    void fault(const std::string &method, const std::string &path, int status, const Json &body, int after = 0,
               std::chrono::milliseconds delay = 0ms)
    {
        standin::Fault f;
        f.method = method;
        f.path = path;
        f.status = status;
        f.body = body.is_null() ? std::string() : body.dump();
        f.after = after;
        f.headDelay = delay;
        server().addFault(f);
    }
    // An empty string stands for no toast, so a test can check for silence by comparing with
    // QString().
    QString toast() const
    {
        Toast *t = currentToast(m_pane);
        return t ? t->message() : QString();
    }
    const AppLocalizations &l10n() const { return L10nContext::l10n(m_pane); }
    // Another member writes into the port, as the service would see it.
    void postAs(int user, qint64 port, const std::string &text)
    {
        const auto tokens = server().signIn(user);
        httplib::Client client(server().origin());
        // This call blocks the test's thread until the answer is there, so the pane's event
        // handling stands still meanwhile.
        const auto answer = client.Post("/ports/messages/", {{"Authorization", "Bearer " + tokens.access}},
                                        Json{{"port", port}, {"content", text}}.dump(), "application/json");
        // The answer is empty when the connection failed, so it is tested before its status. A
        // failed check leaves this helper but not the calling test.
        QVERIFY(answer && answer->status == 201);
    }
    // Wraps the task in a Task<void>, so tasks with different results fit in one vector. The inner
    // task is passed as a parameter and not captured: parameters move into the coroutine's frame,
    // while captures would die with the temporary lambda at the end of this statement.
    template <typename T> void run(QCoro::Task<T> task) { m_running.push_back([](QCoro::Task<T> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task))); }
    static QWidget *modal()
    {
        ModalOverlay *top = ModalOverlay::top();
        return top ? top->content() : nullptr;
    }
    // The object names of the sheet's tiles, in the order findChildren() gives them. The list is
    // also empty when no sheet is open, so a test that checks for a missing key first waits for
    // modal().
    static QStringList sheetKeys()
    {
        QStringList keys;
        if (modal())
            for (SelectTile *tile : modal()->findChildren<SelectTile *>())
                keys << tile->objectName();
        return keys;
    }
    static void tapSheet(const QString &key)
    {
        // The sheet opens some time after the action that asks for it, so this polls. If it never
        // comes, the macro returns here and the next line does not dereference null.
        QTRY_VERIFY(modal() && modal()->findChild<SelectTile *>(key));
        modal()->findChild<SelectTile *>(key)->activate();
    }
    // The shown text of the message with this content, scrolled into view.
    MentionText *textOf(const QString &content)
    {
        // Returns null when no visible text matches exactly, which callers check before they use
        // it. Scrolling and the event round after it matter, because mouse points are worked out
        // from the laid-out widget.
        for (MentionText *text : m_pane->findChildren<MentionText *>())
            if (text->isVisible() && text->text() == content) {
                m_pane->history()->ensureWidgetVisible(text);
                QApplication::processEvents();
                return text;
            }
        return nullptr;
    }
    // A point of the text where a press lands between the characters before and after position.
    static QPoint pointAt(const MentionText *text, int position)
    {
        // Wrapped lines and right-to-left runs rule out computing the point from the position, so
        // this tries points until positionAt() gives the wanted answer. It steps 3 pixels down and
        // 1 across, and returns the first hit from the top left. Without a hit the result is the
        // point (0, 0) and a warning in the log.
        for (int y = 2; y < text->height(); y += 3)
            for (int x = 0; x < text->width(); ++x)
                if (text->positionAt(QPointF(x, y)) == position)
                    return QPoint(x, y);
        qWarning("no point for position %d", position);
        return {};
    }
    static void drag(QWidget *widget, QPoint from, QPoint to)
    {
        // The moves go by way of the middle, so the widget sees the pointer travel before it
        // arrives: from (10, 4) to (50, 4) it gets a move at (30, 4) and then one at the end.
        QTest::mousePress(widget, Qt::LeftButton, {}, from);
        QTest::mouseMove(widget, (from + to) / 2);
        QTest::mouseMove(widget, to);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    }

private slots:
    // QtTest calls this after each test function and each data row, including failed ones, so a
    // sheet left open by a failed check does not reach the next test.
    void cleanup()
    {
        // Overlays can be stacked, so the top one is asked for again after each close. The loop
        // ends because close() takes the overlay off the top at once.
        while (ModalOverlay *top = ModalOverlay::top())
            top->close();
        // Tasks that waited for a closed overlay get to run on while their pane still exists. Then
        // the tasks are dropped, and the app goes last, since the tasks work on its pane.
        QApplication::processEvents();
        m_running.clear();
        m_lasts.clear();
        m_reads = 0;
        m_app.reset();
    }

    void openLoadsTheNewestPageAndMarksRead()
    {
        start();
        ChatPane *pane = open();
        QCOMPARE(pages(), size_t(1));
        const auto first = server().lastRequest("GET", "/ports/messages/");
        // The query is dumped as compact JSON, so a page parameter of 1 appears as this pair of
        // strings, without spaces.
        QVERIFY((*first)["query"].dump().find(R"(["page","1"])") != std::string::npos);
        QTRY_COMPARE(reads(), size_t(1));
        QTRY_COMPARE(m_reads, 1);
        QCOMPARE(pane->messages().size(), 50);
        QVERIFY(pane->hasMore());
        QVERIFY(pane->loadOlderButton());
        QCOMPARE(m_lasts.last()->id, pane->messages().first().id);
        // The service's unread counts after the mark: none left in Harbor.
        const QMap<qint64, qint64> unread = test::await(MessagesApi(app().services->api()).unread());
        // The app's unread counter is compared with the service's own total over the ports, not
        // with a fixed number. The check so holds whatever the other ports have unread.
        qint64 sum = 0;
        for (qint64 v : unread)
            sum += v;
        QCOMPARE(app().services->unreadMessages.value(), sum);
        QCOMPARE(unread.value(harbor), 0);
        // The history opens at its newest end.
        QScrollBar *bar = pane->history()->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        // open() does not wait for the mention sources, so they may arrive after the messages.
        QTRY_VERIFY(!pane->mentionSources().isEmpty());
    }

    // A 404 for an older page is taken quietly as the end of the history, while a 500 also shows
    // the service's detail text. The rows differ in the toast alone.
    void olderPageFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("toasted");
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << true;
    }
    void olderPageFailures()
    {
        QFETCH(int, status);
        QFETCH(bool, toasted);
        start();
        ChatPane *pane = open();
        // Set up after open(), so the first page loads as usual and the fault meets the request
        // for the older page.
        fault("GET", "/ports/messages/", status, {{"detail", "Broken page."}});
        pane->loadOlderButton()->activate();
        settle();
        // With either status the pane stops offering older messages, and the 50 it already has
        // stay.
        QVERIFY(!pane->hasMore());
        QVERIFY(!pane->loadOlderButton());
        QCOMPARE(pane->messages().size(), 50);
        if (toasted)
            QTRY_COMPARE(toast(), QStringLiteral("Broken page."));
        else
            QCOMPARE(toast(), QString());
    }

    void refreshKeepsTheOlderPages()
    {
        start();
        ChatPane *pane = open();
        pane->loadOlderButton()->activate();
        settle();
        const qsizetype loaded = pane->messages().size();
        QVERIFY(loaded > 50);
        QCOMPARE(pane->pageCount(), 2);
        // Kept for the comparison below, because the refreshed first page cannot answer this. Its
        // "next" is set as soon as a second page exists, even when that page is already loaded and
        // was the last one.
        const bool more = pane->hasMore();
        const size_t before = pages();
        test::await(pane->_refresh());
        // One request, though two pages are loaded: a refresh fetches the newest page and merges
        // it into the list. A pane that replaced its list would fall back to 50 messages here.
        QCOMPARE(pages(), before + 1);
        QCOMPARE(pane->messages().size(), loaded);
        QCOMPARE(pane->hasMore(), more);
        QCOMPARE(bool(pane->loadOlderButton()), more);
        // No message twice.
        QSet<qint64> ids;
        for (const Message &m : pane->messages()) {
            QVERIFY(!ids.contains(m.id));
            ids.insert(m.id);
        }
    }

    void liveEvents_data()
    {
        // A new message counts when it is in the pane's own port, and "ready" counts because
        // messages may have been missed before the stream was up. A read mark changes no messages
        // and so brings no refresh.
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("another port") << R"({"type": "message", "port": 102})" << 0;
        QTest::newRow("this port") << R"({"type": "message", "port": 101})" << 1;
        QTest::newRow("ready") << R"({"type": "ready"})" << 1;
        QTest::newRow("read") << R"({"type": "read", "port": 101})" << 0;
    }
    void liveEvents()
    {
        QFETCH(QString, event);
        QFETCH(int, refreshes);
        start();
        app().services->live().start();
        ChatPane *pane = open();
        // The stream's own "ready" makes the pane refresh too. Waiting for the connection and
        // settling keeps that request out of the count taken next.
        QTRY_VERIFY(app().services->live().connected().value());
        settle();
        const size_t before = pages();
        server().pushEvent(Json::parse(event.toStdString()));
        // A marker event that refreshes, so the wait ends on a condition.
        server().pushEvent({{"type", "message"}, {"port", harbor}});
        // The extra 1 is the marker's refresh: a row with 0 refreshes ends at before + 1, a row
        // with 1 at before + 2. Without the marker a row with 0 would pass at once, before the
        // event had even arrived.
        QTRY_COMPARE(pages(), before + size_t(refreshes) + 1);
        settle();
        // Checked again after settling, to catch a request too many that came in just after the
        // count was reached.
        QCOMPARE(pages(), before + size_t(refreshes) + 1);
        Q_UNUSED(pane);
    }

    void pollsOnlyWhileTheStreamIsDown()
    {
        start();
        ChatPane *pane = open();
        size_t before = pages();
        // The live stream is not started yet, so the timer has to do the work. Time moves only by
        // these calls, and one step of 12 seconds brings exactly one refresh.
        app().clock.advance(12s);
        QTRY_COMPARE(pages(), before + 1);
        // Lets the first refresh end before the clock moves on, so the next tick does not meet one
        // that is still running.
        settle();
        app().clock.advance(12s);
        QTRY_COMPARE(pages(), before + 2);
        settle();
        // Hidden: no refresh, however often the timer fires; shown again: one.
        pane->hide();
        before = pages();
        app().clock.advance(12s);
        app().clock.advance(12s);
        settle();
        QCOMPARE(pages(), before);
        pane->show();
        QTRY_COMPARE(pages(), before + 1);
        settle();
        // With the stream up the timer stays quiet.
        app().services->live().start();
        QTRY_VERIFY(app().services->live().connected().value());
        QTRY_COMPARE(pages(), before + 2); // its "ready"
        settle();
        // The timer still gets its time, twice, but with the stream connected the count stays at
        // the two requests since the pane was hidden: one for being shown again, one for "ready".
        app().clock.advance(12s);
        app().clock.advance(12s);
        settle();
        QCOMPARE(pages(), before + 2);
    }

    void readMarkOnlyForANewNewest()
    {
        start();
        ChatPane *pane = open();
        QTRY_COMPARE(reads(), size_t(1));
        // Nothing new has been posted, so the newest message is the one already marked, and the
        // count of read marks stays at 1.
        test::await(pane->_refresh());
        settle();
        QCOMPARE(reads(), size_t(1));
        postAs(3, harbor, "Fresh news from Aiko");
        test::await(pane->_refresh());
        QTRY_COMPARE(reads(), size_t(2));
        QCOMPARE(pane->messages().first().content, QStringLiteral("Fresh news from Aiko"));
        QTRY_COMPARE(m_reads, 2);
        // Something new while hidden is marked read only once the pane is seen.
        pane->hide();
        postAs(3, harbor, "While away");
        // Called directly, as a hidden pane does not refresh by timer. The message does arrive,
        // but the mark waits until show().
        test::await(pane->_refresh());
        settle();
        QCOMPARE(reads(), size_t(2));
        pane->show();
        QTRY_COMPARE(reads(), size_t(3));
    }

    void authorShowsOncePerRun()
    {
        start();
        // The two times are 24 hours apart, so they fall on different days in whatever time zone
        // the test runs.
        const QString day1 = QStringLiteral("2026-03-02T10:00:00Z"), day2 = QStringLiteral("2026-03-03T10:00:00Z");
        // Newest first, as the service sends them.
        ChatPane *pane = open(harbor, [&] {
            fault("GET", "/ports/messages/", 200,
                  pageJson(Json::array({messageJson(7, 2, "next day", day2), messageJson(6, 2, "after event", day1),
                                        messageJson(5, 2, "joined", day1, "event"), messageJson(4, 0, "orphan 2", day1),
                                        messageJson(3, 0, "orphan 1", day1), messageJson(2, 3, "second", day1),
                                        messageJson(1, 3, "first", day1)})));
        });
        QStringList shape;
        for (QWidget *row : pane->rows()) {
            // Each row becomes a short word: "day" for a separator, "event" for an event line, and
            // the id for a bubble, with a plus when it shows its author.
            if (row->objectName() == QLatin1String("daySeparator"))
                shape << QStringLiteral("day");
            else if (auto *bubble = qobject_cast<MessageBubble *>(row))
                shape << QString::number(bubble->message().id) + (bubble->showsAuthor() ? QStringLiteral("+") : QString());
            else if (qobject_cast<EventLine *>(row))
                shape << QStringLiteral("event");
        }
        // Rows run oldest first, the reverse of the answer. 1 and 2 share user 3, so 2 has no
        // name. 3 and 4 have no user and form a run of their own. 6 shows its author although the
        // event before it came from the same user, as an event ends a run. 7 follows 6 by the same
        // user, but a new day ends a run too.
        QCOMPARE(shape, (QStringList{"day", "1+", "2", "3+", "4", "event", "6+", "day", "7+"}));
    }

    // Rows are built for the newest messages first and for older ones as the reader scrolls up;
    // a refresh that changes nothing keeps every row.
    void rowsAreBuiltAsTheReaderScrollsUp()
    {
        start();
        Json items = Json::array();
        // The ids run from 130 down, newest first. The author changes with every message: id 130
        // gives 130 % 3 + 1 = 2, id 129 gives 1 and id 128 gives 3.
        for (int id = 130; id >= 1; --id)
            items.push_back(messageJson(id, id % 3 + 1, QStringLiteral("Message %1").arg(id), "2026-03-02T10:00:00Z"));
        ChatPane *pane = open(harbor, [&] { fault("GET", "/ports/messages/", 200, pageJson(items, true)); });
        const auto bubbles = [&] {
            QList<QWidget *> out;
            for (QWidget *row : pane->rows())
                if (qobject_cast<MessageBubble *>(row))
                    out << row;
            return out;
        };
        QCOMPARE(bubbles().size(), int(ChatPane::windowStep));
        // The service did say there is more, but the button stays away while loaded messages still
        // have no rows. It appears at the end of this test, once all 130 are built.
        QVERIFY(!pane->loadOlderButton());
        const QList<QWidget *> built = bubbles();
        // The same page again for the refresh. The comparison after it is by widget address, so
        // rows that were rebuilt with equal content would fail it.
        fault("GET", "/ports/messages/", 200, pageJson(items, true));
        test::await(pane->_refresh());
        QCOMPARE(bubbles(), built);
        QScrollBar *bar = pane->history()->verticalScrollBar();
        // The range settling alone builds nothing more.
        settle();
        QCOMPARE(bubbles().size(), int(ChatPane::windowStep));
        // triggerAction() emits the signal of a scroll by the user, which setValue() does not.
        // That tells a reader going up apart from a range that is merely settling.
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        QTRY_COMPARE(bubbles().size(), int(2 * ChatPane::windowStep));
        // The reader stays where he was: what he saw is still in view.
        QTRY_VERIFY(bar->value() > 0);
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        // The third step builds what is left. For these figures to hold, 130 has to lie above two
        // window steps and within three, so a change of windowStep may call for another number of
        // messages.
        QTRY_COMPARE(bubbles().size(), 130);
        QTRY_VERIFY(pane->loadOlderButton());
    }

    void oneMessageHasADaySeparator()
    {
        start();
        ChatPane *pane = open(harbor, [&] {
            fault("GET", "/ports/messages/", 200, pageJson(Json::array({messageJson(1, 3, "alone", "2026-03-02T10:00:00Z")})));
        });
        // The separator and the bubble. The oldest message has no older neighbour to compare its
        // day with and still gets a separator.
        QCOMPARE(pane->rows().size(), 2);
        QCOMPARE(pane->rows().first()->objectName(), QStringLiteral("daySeparator"));
    }

    void emptyAndFailedLoads()
    {
        start();
        ChatPane *pane = open(harbor, [&] { fault("GET", "/ports/messages/", 500, {{"detail", "Down"}}); });
        // The body view is replaced when the state changes, so it is asked for again after the
        // retry, and error is not used past that point.
        auto *error = qobject_cast<ErrorState *>(pane->bodyView());
        QVERIFY(error);
        fault("GET", "/ports/messages/", 200, pageJson(Json::array()));
        error->retryButton()->activate();
        // Pressing retry may not change the state at once. Waiting for the error view to go first
        // keeps the isLoading() check from passing too early.
        QTRY_VERIFY(!qobject_cast<ErrorState *>(pane->bodyView()));
        QTRY_VERIFY(!pane->isLoading());
        const QList<DisplayText *> texts = pane->bodyView()->findChildren<DisplayText *>();
        QVERIFY(std::any_of(texts.begin(), texts.end(),
                            [](DisplayText *t) { return t->text() == QStringLiteral("No messages yet. Say hello!"); }));
    }

    void closedPortIsReadOnly()
    {
        start();
        ChatPane *pane = open(orchard);
        QVERIFY(!pane->composer());
        QVERIFY(pane->closedNote());
        QVERIFY(pane->closedNote()->isVisible());
        const QList<DisplayText *> texts = pane->closedNote()->findChildren<DisplayText *>();
        QCOMPARE(texts.first()->text(), QStringLiteral("This port is closed. The chat history is read-only."));
        // Even one's own message offers only the copies.
        const auto mine = std::find_if(pane->messages().begin(), pane->messages().end(), [](const Message &m) {
            return m.user && m.user->id == 1 && m.kind == MessageKind::message && !m.deletedAt;
        });
        // Needs a message by user 1 in the closed port's data that is neither an event nor
        // deleted. The check stops the test before an end iterator would be dereferenced.
        QVERIFY(mine != pane->messages().end());
        // Started with run() and not awaited: the task goes on until the sheet is answered, so
        // awaiting it here would hang the test.
        run(pane->_actions(*mine));
        QTRY_VERIFY(modal());
        QVERIFY(!sheetKeys().contains(QStringLiteral("edit")));
        QVERIFY(!sheetKeys().contains(QStringLiteral("delete")));
        QVERIFY(sheetKeys().contains(QStringLiteral("text")));
    }

    void anotherUsersMessageOffersCopiesOnly()
    {
        start();
        ChatPane *pane = open();
        // Made by hand and not part of the pane's list. The sheet is built from the message passed
        // in, so image and documents can be added freely.
        Message other = Message::fromJson(messageJson(9999, 3, "See both files", "2026-03-02T10:00:00Z"));
        other.imageUrl = QStringLiteral("/ports/messages/9999/image/");
        other.mentionedDocuments = {MentionedDocument{11, "D-1", "One.pdf", "pdf", 10, "pdf"},
                                    MentionedDocument{12, "D-2", "Two.xlsx", "sheet", 10, "xlsx"}};
        run(pane->_actions(other));
        QTRY_VERIFY(modal());
        // The order counts as well: text first, then the image, then an entry per document named
        // after its id.
        QCOMPARE(sheetKeys(), (QStringList{"text", "image", "doc:11", "doc:12"}));
        const QList<SelectTile *> tiles = modal()->findChildren<SelectTile *>();
        QCOMPARE(tiles[2]->title(), QStringLiteral("Copy One.pdf"));
        // A deleted message has no sheet at all.
        ModalOverlay::top()->close();
        QTRY_VERIFY(!modal());
        other.deletedAt = QDateTime::currentDateTime();
        run(pane->_actions(other));
        // An absence cannot be waited for, so one round of events gives a wrongly opened sheet its
        // chance to appear.
        QApplication::processEvents();
        QVERIFY(!modal());
    }

    void enterTwiceWhileSendingSendsOnce()
    {
        start();
        ChatPane *pane = open();
        standin::Fault slow;
        slow.method = "POST";
        slow.path = "/ports/messages/";
        // Three seconds keep the first send running while the second Enter arrives.
        slow.headDelay = 3s;
        server().addFault(slow);
        ChatComposer *composer = pane->composer();
        QScrollBar *bar = pane->history()->verticalScrollBar();
        bar->setValue(0); // the reader is up in the history
        composer->setText(QStringLiteral("Ship it"));
        composer->focusField();
        QTest::keyClick(composer->editor(), Qt::Key_Return);
        QVERIFY(pane->isBusy());
        QTest::keyClick(composer->editor(), Qt::Key_Return);
        // The default wait of the QTRY macros is 5 seconds, which is close to the 3 second delay,
        // so this one gets 10.
        QTRY_VERIFY_WITH_TIMEOUT(!pane->isBusy(), 10000);
        // The second Enter is dropped, not queued: once the pane is free again there is still one
        // post.
        QCOMPARE(sends(), size_t(1));
        QCOMPARE(pane->messages().first().content, QStringLiteral("Ship it"));
        QCOMPARE(composer->text(), QString());
        QCOMPARE(m_lasts.last()->content, QStringLiteral("Ship it"));
        // Sent: the history goes to its newest end.
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    // The answer names a message a refresh already brought: it stays listed once.
    void sentMessageAlreadyListedStaysOnce()
    {
        start();
        ChatPane *pane = open();
        const qsizetype count = pane->messages().size();
        // The answer carries the id of the newest message already listed, as if a refresh had been
        // faster than the answer. The message is matched by id, so the count stays the same.
        Json newest = messageJson(pane->messages().first().id, 1, "hello", "2026-03-02T10:00:00Z");
        fault("POST", "/ports/messages/", 201, newest);
        pane->composer()->setText(QStringLiteral("hello"));
        test::await(pane->_send());
        QCOMPARE(pane->messages().size(), count);
    }

    void editing()
    {
        start();
        ChatPane *pane = open();
        // Written by user 1, the signed-in user, but outside the app, so the pane needs the
        // refresh to see it. Being the newest, it is then first() in the list.
        postAs(1, harbor, "My own words");
        test::await(pane->_refresh());
        // A copy, because the list changes with the edits below while the id is still needed.
        const Message mine = pane->messages().first();
        pane->_startEdit(mine);
        QCOMPARE(pane->composer()->text(), QStringLiteral("My own words"));
        QVERIFY(pane->editing());
        // isVisibleTo() asks whether the button would show if the composer did, so the result does
        // not depend on the state of the widgets above it.
        QVERIFY(!pane->composer()->attachButton()->isVisibleTo(pane->composer()));
        // Unchanged: no request, edit mode left.
        test::await(pane->_send());
        QCOMPARE(server().requestCount("PATCH", "/ports/messages/" + std::to_string(mine.id) + "/"), size_t(0));
        QVERIFY(!pane->editing());
        // Emptied text of a message without an image: nothing happens.
        pane->_startEdit(mine);
        pane->composer()->setText(QStringLiteral("   "));
        test::await(pane->_send());
        // Three blanks count as empty. Edit mode stays on, unlike after the unchanged text above,
        // so the user can go on typing.
        QVERIFY(pane->editing());
        QCOMPARE(server().requestCount("PATCH", "/ports/messages/" + std::to_string(mine.id) + "/"), size_t(0));
        pane->composer()->setText(QStringLiteral("Better words"));
        test::await(pane->_send());
        QVERIFY(!pane->editing());
        QCOMPARE(pane->messages().first().content, QStringLiteral("Better words"));

        // Deleting the message being edited: a tombstone, and edit mode ends.
        pane->_startEdit(pane->messages().first());
        // Not awaited, as the task stops at the confirm dialog until its button is pressed below.
        run(pane->_delete(pane->messages().first()));
        QTRY_VERIFY(qobject_cast<ConfirmDialog *>(modal()));
        qobject_cast<ConfirmDialog *>(modal())->confirmButton()->activate();
        QTRY_VERIFY(pane->messages().first().deletedAt);
        // The message keeps its place and id and loses its content, so its neighbours in the list
        // do not move up.
        QCOMPARE(pane->messages().first().id, mine.id);
        QCOMPARE(pane->messages().first().content, QString());
        QVERIFY(!pane->editing());
        QCOMPARE(pane->composer()->text(), QString());
        QCOMPARE(server().requestCount("DELETE", "/ports/messages/" + std::to_string(mine.id) + "/"), size_t(1));
    }

    void pasteFilesAndAPicture()
    {
        start();
        ChatPane *pane = open();
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("shot.png")), second = dir.filePath(QStringLiteral("other.png"));
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(png) && image.save(second));
        const QString notes = dir.filePath(QStringLiteral("notes.txt")), plan = dir.filePath(QStringLiteral("plan.csv"));
        for (const QString &path : {notes, plan}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("some text\n");
        }
        // Pictures and other files are mixed on purpose. The first picture becomes the pending
        // image, the second is left out, and the two text files are uploaded as documents.
        app().clipboard->setFiles({png, notes, second, plan});
        pane->composer()->setText(QStringLiteral("see "));
        pane->composer()->setCursorPosition(4);
        run(pane->_paste());
        QVERIFY(pane->isBusy());
        QTRY_VERIFY(!pane->isBusy());
        QCOMPARE(pane->pendingImage(), std::optional(png));
        QCOMPARE(server().requestCount("POST", "/ports/documents/"), size_t(2));
        const QString text = pane->composer()->text();
        // Each upload puts a # reference and a space at the cursor, which stood at 4, just after
        // "see ". Two uploads therefore give two references and a trailing space.
        QVERIFY2(QRegularExpression(QStringLiteral("^see #\\S+ #\\S+ $")).match(text).hasMatch(), qPrintable(text));

        // While editing only text goes in.
        postAs(1, harbor, "Mine to edit");
        test::await(pane->_refresh());
        pane->_startEdit(pane->messages().first());
        // The clipboard still holds the four files, yet nothing is uploaded and the text stays as
        // it was.
        test::await(pane->_paste());
        QCOMPARE(server().requestCount("POST", "/ports/documents/"), size_t(2));
        QCOMPARE(pane->composer()->text(), QStringLiteral("Mine to edit"));
        app().clipboard->setText(QStringLiteral(" again"));
        test::await(pane->_paste());
        QCOMPARE(pane->composer()->text(), QStringLiteral("Mine to edit again"));
    }

    // An upload that ends during a send leaves the pane busy until the send has ended too.
    void busyCountsBothOperations()
    {
        start();
        ChatPane *pane = open();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        // Closing writes out the buffered byte; until then the file on disk may still be empty
        // when it is uploaded.
        f.close();
        standin::Fault slowSend;
        slowSend.method = "POST";
        slowSend.path = "/ports/messages/";
        slowSend.headDelay = 2s;
        server().addFault(slowSend);
        pane->composer()->setText(QStringLiteral("quick"));
        run(pane->_send());
        QVERIFY(pane->isBusy());
        run(pane->_uploadFiles({file}));
        // The # in the composer shows that the upload has ended, while the send is held for 2
        // seconds. A plain flag in place of a count would have been cleared by now.
        QTRY_VERIFY(pane->composer()->text().contains(u'#'));
        QVERIFY(pane->isBusy()); // the send is still running
        // The composer has text again, but Enter must not send it while the first send runs, so
        // the count below stays at 1.
        QTest::keyClick(pane->composer()->editor(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!pane->isBusy(), 10000);
        QCOMPARE(sends(), size_t(1));
        QCOMPARE(pane->messages().first().content, QStringLiteral("quick"));
    }

    // The dialog hands the path back without a loop of its own; the sheet leads to it.
    void attachImageTakesThePickedPath()
    {
        start();
        ChatPane *pane = open();
        // The answer is queued before the dialog is asked for. The file does not exist, which does
        // no harm here: the test stops at the pending path and sends nothing.
        app().filePicker->choices.push_back({QStringLiteral("/tmp/velmora_none/photo.webp")});
        run(pane->_attach());
        QTRY_VERIFY(modal());
        QCOMPARE(sheetKeys(), (QStringList{"image", "file", "paste"}));
        tapSheet(QStringLiteral("image"));
        QTRY_COMPARE(pane->pendingImage(), std::optional(QStringLiteral("/tmp/velmora_none/photo.webp")));
        QCOMPARE(app().filePicker->asked.back().filters.size(), size_t(1));
        QVERIFY(app().filePicker->asked.back().filters[0].mimeTypes.contains(QStringLiteral("image/png")));
        QVERIFY(pane->composer()->pendingImage()->isVisibleTo(pane));
    }

    void copies()
    {
        start();
        ChatPane *pane = open();
        Message m = Message::fromJson(messageJson(1, 3, "Copy me", "2026-03-02T10:00:00Z"));
        pane->_copyText(m);
        QCOMPARE(app().clipboard->text(), QStringLiteral("Copy me"));
        QTRY_COMPARE(toast(), QStringLiteral("Copied"));

        const auto withImage = std::find_if(pane->messages().begin(), pane->messages().end(),
                                            [](const Message &x) { return x.imageUrl.has_value(); });
        // The loaded page may hold no message with an image; this part is then skipped and the
        // test goes on.
        if (withImage != pane->messages().end()) {
            test::await(pane->_copyImage(*withImage));
            QVERIFY(!app().clipboard->imagePng().isEmpty());
        }

        // The id stands for a document the service does not have. Copying then falls back to the
        // reference: the clipboard gets "#GONE-1", and the toast starts with it to tell the user.
        const MentionedDocument missing{987654, "GONE-1", "Gone.pdf", "pdf", 10, "pdf"};
        test::await(pane->_copyFile(missing));
        QCOMPARE(app().clipboard->text(), QStringLiteral("#GONE-1"));
        QTRY_VERIFY(toast().startsWith(QStringLiteral("#GONE-1")));
    }

    void mentionSuggestionsLeaveOutMe()
    {
        start();
        ChatPane *pane = open();
        pane->composer()->setText(QStringLiteral("hi @"));
        // _detect() looks at the text before the cursor, so the cursor has to stand behind the @,
        // which is position 4 in "hi @".
        pane->composer()->setCursorPosition(4);
        pane->_detect();
        QVERIFY(pane->mentionQuery());
        const QList<MentionOption> options = pane->_suggestions();
        QVERIFY(!options.isEmpty());
        for (const MentionOption &o : options)
            QVERIFY(o.person && o.person->id != 1);
        pane->_pick(options.first());
        // The pick replaces the typed @ along with the query, since the suggestion's insert text
        // is a complete mention, and adds a space to type on.
        QCOMPARE(pane->composer()->text(), QStringLiteral("hi ") + options.first().insert + u' ');
    }

    void aClickOnATaskMentionOpensItsDetail()
    {
        start();
        ChatPane *pane = open();
        // The newest message that mentions a task, and the point of its mention.
        MentionText *text = nullptr;
        int part = -1;
        const QList<MentionText *> texts = pane->findChildren<MentionText *>();
        // Goes from the end of the list, as the rows run oldest first. Hidden texts are passed
        // over because they cannot be clicked.
        for (auto it = texts.rbegin(); it != texts.rend() && part < 0; ++it) {
            if (!(*it)->isVisible())
                continue;
            const QList<MessagePart> &parts = (*it)->parts();
            for (int i = 0; i < parts.size(); ++i)
                if (parts[i].kind == PartKind::task) {
                    text = *it;
                    part = i;
                    break;
                }
        }
        QVERIFY(text);
        pane->history()->ensureWidgetVisible(text);
        QApplication::processEvents();
        std::optional<QPoint> at;
        // Tries every second pixel until partAt() names the wanted part. Both loops test at, so
        // the first hit ends the whole search.
        for (int y = 1; y < text->height() && !at; y += 2)
            for (int x = 1; x < text->width() && !at; x += 2)
                if (text->partAt(QPointF(x, y)) == part)
                    at = QPoint(x, y);
        QVERIFY(at);
        // Read before the click, which opens the detail and may change the widgets.
        const qint64 id = text->parts()[part].task->id;
        QTest::mouseClick(text, Qt::LeftButton, {}, *at);
        QTRY_VERIFY(app().root->findChild<TaskDetail *>());
        QCOMPARE(app().root->findChild<TaskDetail *>()->task().id, id);
    }

    void unknownTaskSaysNoAccess()
    {
        start();
        ChatPane *pane = open();
        fault("GET", "/ports/tasks/424242/", 404, {{"detail", "Not found."}});
        // Called directly with a made-up task, so no message has to mention it. The 404 leads to
        // the text about missing access, not to the service's "Not found."
        test::await(pane->_openTask(MentionedTask{424242, "X-1", "Hidden"}));
        QTRY_COMPARE(toast(), l10n().chatTaskNoAccess());
    }

    void page()
    {
        start();
        // Both callbacks are left empty, so the page has to work without them. m_pane is not set
        // here, and the helpers that need it, such as toast(), cannot be used in this test.
        auto *page = app().place(new ChatPage(threadOf(harbor), MessagesApi(app().services->api()), 1, {}, {}), 1);
        QTRY_VERIFY(!page->pane()->isLoading());
        QVERIFY(!page->pane()->header());
        QCOMPARE(static_cast<AppIconButton *>(page->membersButton())->toolTip().isEmpty(), false);
    }

    void dragSelectsAndCopiesPlainText_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("rightward"); // 1: from stands left of to on the screen, -1: right of it, 0: either
        const QString plain = QStringLiteral("Release notes are in the documents tab");
        // Positions lie between characters: 21 is before "the" and 34 after "documents", so the
        // selection is "the documents". The next row drags the other way and must give the same
        // text.
        QTest::newRow("forwards") << plain << 21 << 34 << 1;
        QTest::newRow("backwards") << plain << 34 << 21 << -1;
        QTest::newRow("wrapped lines")
            << QStringLiteral("Tiles batch fine in the simulator, testing on a real device now. The night style of the map "
                              "needs another pass, and the pins are too faint on the satellite layer at dusk.")
            << 40 << 150 << 0;
        // The range 6 to 13 is the second word. Text runs leftwards here, so the lower position
        // lies further right on the screen, hence the -1.
        QTest::newRow("right to left") << QStringLiteral("مرحبا بالجميع في الميناء") << 6 << 13 << -1;
        // The range starts inside "Build", takes in the version number and ends after the first
        // Arabic word, so one selection covers runs of both directions.
        QTest::newRow("mixed directions") << QStringLiteral("Build 0.9.4 جاهز للاختبار today") << 3 << 17 << 0;
        // The first 11 characters are "<b>bold</b>" with the tags. Text treated as markup would
        // have just 4 characters there.
        QTest::newRow("markup stays text") << QStringLiteral("<b>bold</b> and <i>plain</i>") << 0 << 11 << 1;
    }
    void dragSelectsAndCopiesPlainText()
    {
        QFETCH(QString, content);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, rightward);
        start();
        postAs(2, harbor, content.toStdString());
        open();
        MentionText *text = textOf(content);
        QVERIFY(text);
        // Places between characters follow the text's own direction on the screen.
        if (rightward)
            QCOMPARE(pointAt(text, from).x() < pointAt(text, to).x(), rightward > 0);
        drag(text, pointAt(text, from), pointAt(text, to));
        // The same for both directions: from 34 to 21 gives mid(21, 13), as does 21 to 34.
        const QString expected = content.mid(std::min(from, to), std::abs(to - from));
        QCOMPARE(text->selectedText(), expected);
        QVERIFY(text->hasFocus());
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(app().clipboard->text(), expected);
        // A plain click clears it.
        QTest::mouseClick(text, Qt::LeftButton, {}, pointAt(text, from));
        QVERIFY(!text->hasSelection());
    }

    void wordsAndWholeTexts()
    {
        start();
        const QString content = QStringLiteral("Standup notes: maps first, then payments.");
        postAs(2, harbor, content.toStdString());
        open();
        MentionText *text = textOf(content);
        QVERIFY(text);
        // Position 17 is in the middle of "maps", which runs from 15 to 19, so the double click
        // has to widen to both sides and stop at the spaces.
        QTest::mouseDClick(text, Qt::LeftButton, {}, pointAt(text, 17));
        QCOMPARE(text->selectedText(), QStringLiteral("maps"));
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(text->selectedText(), content);
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(app().clipboard->text(), content);
        // A read-only text: reached by a click, never by Tab.
        QCOMPARE(text->focusPolicy(), Qt::ClickFocus);
    }

    void aDragFromAMentionSelectsAndAClickOpensIt()
    {
        start();
        ChatPane *pane = open();
        MentionText *text = nullptr;
        int part = -1;
        // Looks for a text that ends with a task mention and these words, so there is something to
        // drag over behind the mention.
        for (MentionText *t : pane->findChildren<MentionText *>())
            for (int i = 0; i < t->parts().size() && t->isVisible(); ++i)
                if (t->parts()[i].kind == PartKind::task && t->text().endsWith(t->parts()[i].text + " is nearly there.")) {
                    text = t;
                    part = i;
                }
        QVERIFY(text);
        pane->history()->ensureWidgetVisible(text);
        QApplication::processEvents();
        const int mentionAt = int(text->text().indexOf(text->parts()[part].text));
        // Two characters into the mention, so the press clearly lands on it and the selection
        // starts in the middle of it.
        const QPoint onMention = pointAt(text, mentionAt + 2);
        QCOMPARE(text->partAt(onMention), part);
        drag(text, onMention, pointAt(text, int(text->text().size())));
        QApplication::processEvents();
        // The release ends a drag and must not count as a click, even though the press was on the
        // mention. The same point clicked without moving opens the task below.
        QVERIFY(!app().root->findChild<TaskDetail *>());
        QCOMPARE(text->selectedText(), text->text().mid(mentionAt + 2));
        QTest::mouseClick(text, Qt::LeftButton, {}, onMention);
        QTRY_VERIFY(app().root->findChild<TaskDetail *>());
        QVERIFY(!text->hasSelection());
    }

    void oneSelectionAtATime()
    {
        start();
        postAs(2, harbor, "First of two notes");
        postAs(3, harbor, "Second of two notes");
        ChatPane *pane = open();
        MentionText *first = textOf(QStringLiteral("First of two notes"));
        MentionText *second = textOf(QStringLiteral("Second of two notes"));
        QVERIFY(first && second);
        auto *area = pane->findChild<TextSelectionArea *>();
        QVERIFY(area);
        drag(first, pointAt(first, 0), pointAt(first, 5));
        QCOMPARE(area->selectedText(), QStringLiteral("First"));
        drag(second, pointAt(second, 0), pointAt(second, 6));
        QVERIFY(!first->hasSelection());
        QCOMPARE(area->selectedText(), QStringLiteral("Second"));
        // A press between the rows ends it; so does another control taking the focus.
        QWidget *host = pane->history()->widget();
        // The point is in the host's coordinates: level with the top of the second text, but 4
        // pixels from the left edge, where no text lies.
        QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(4, second->mapTo(host, QPoint(0, 0)).y()));
        QVERIFY(!second->hasSelection());
        drag(second, pointAt(second, 0), pointAt(second, 6));
        QVERIFY(second->hasSelection());
        // A QPlainTextEdit takes its mouse events on the viewport, so the click goes there and the
        // focus check goes to the editor itself.
        QTest::mouseClick(pane->composer()->editor()->viewport(), Qt::LeftButton);
        QTRY_VERIFY(pane->composer()->editor()->hasFocus());
        QVERIFY(!second->hasSelection());
        // The secondary click still asks for the message's actions; there is no menu of the area's own.
        drag(second, pointAt(second, 0), pointAt(second, 6));
        // Context menu events normally come from the window system, and QTest's mouse calls do not
        // produce them, so one is made and sent by hand.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, pointAt(second, 3), second->mapToGlobal(pointAt(second, 3)));
        QApplication::sendEvent(second, &menu);
        QTRY_VERIFY(modal());
        QCOMPARE(sheetKeys().first(), QStringLiteral("text"));
    }

    void touchPointersDoNotSelect()
    {
        start();
        // Set on the root before open(), so the pane is built with touch as its pointer kind from
        // the start.
        ScreenSizeContext::setPointerKind(app().root, PointerKind::touch);
        const QString content = QStringLiteral("Release notes are in the documents tab");
        postAs(2, harbor, content.toStdString());
        open();
        MentionText *text = textOf(content);
        QVERIFY(text);
        drag(text, pointAt(text, 0), pointAt(text, 7));
        QVERIFY(!text->hasSelection());
        QCOMPARE(text->focusPolicy(), Qt::NoFocus);
        QCOMPARE(app().clipboard->text(), QString());
    }

    void selectionSnapshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        const QString english = QStringLiteral("Release notes are in the documents tab, please read them before the "
                                               "Friday demo so we can agree on the order.");
        // The range 21 to 88 starts before "the documents" and ends inside the word "can", so the
        // picture shows a highlight with an end in the middle of a word.
        QTest::newRow("light") << false << "en" << english << 21 << 88;
        QTest::newRow("dark") << true << "en" << english << 21 << 88;
        QTest::newRow("ar") << false << "ar" << QStringLiteral("الإصدار 0.9.4 جاهز للاختبار على أندرويد 14، أرجو المراجعة قبل الجمعة")
                            << 8 << 40;
    }
    void selectionSnapshots()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(QString, content);
        QFETCH(int, from);
        QFETCH(int, to);
        start();
        app().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        app().setLanguage(language);
        postAs(2, harbor, content.toStdString());
        open();
        MentionText *text = textOf(content);
        QVERIFY(text);
        drag(text, pointAt(text, from), pointAt(text, to));
        // Takes the length as to - from without sorting, so the rows of this table need from to be
        // the smaller number.
        QCOMPARE(text->selectedText(), content.mid(from, to - from));
        app().snapshot(QStringLiteral("chat-selection-") + QTest::currentDataTag());
    }

    void snapshots_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("port");
        // Two kinds, two widths and two themes make eight rows, with names such as
        // "pane-400-dark". The rows added after the loops cover Arabic and the closed port without
        // doubling the whole table.
        for (const char *kind : {"pane", "page"})
            for (int width : {400, 1100})
                for (bool dark : {false, true})
                    QTest::addRow("%s-%d-%s", kind, width, dark ? "dark" : "light") << kind << width << dark << "en" << harbor;
        QTest::newRow("pane-ar") << "pane" << 1100 << false << "ar" << harbor;
        QTest::newRow("page-ar-400") << "page" << 400 << true << "ar" << harbor;
        QTest::newRow("closed") << "pane" << 1100 << false << "en" << orchard;
    }
    void snapshots()
    {
        QFETCH(QString, kind);
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(qint64, port);
        start(width);
        app().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        app().setLanguage(language);
        if (kind == QLatin1String("pane")) {
            open(port);
        } else {
            auto *page = app().place(new ChatPage(threadOf(port), MessagesApi(app().services->api()), 1, {}, {}), 1);
            // open() is not used for a page, so the pane is set here by hand; settle() would
            // otherwise find it null and return without waiting.
            m_pane = page->pane();
            QTRY_VERIFY(!m_pane->isLoading());
            settle();
        }
        const QImage image = app().snapshot(QStringLiteral("chat-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        // The test itself checks no more than that a picture was made.
        QVERIFY(!image.isNull());
    }
};

// Supplies main() with the application object and runs the slots of the class. As the class with
// Q_OBJECT stands in a .cpp file, the moc output has to be included after it.
QTEST_MAIN(TestChatPane)
#include "test_chat_pane.moc"
