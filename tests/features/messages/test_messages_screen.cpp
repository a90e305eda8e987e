// The messages screen in the shell against the stand-in, with time run by hand.
#include "app/shell/app_scaffold.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/views/count_badge.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/user_avatar.h"
#include "features/messages/presentation/chat_pane.h"
#include "features/messages/presentation/messages_screen.h"
#include "features/messages/presentation/thread_list.h"
#include "support/app_fixture.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QtTest>

using namespace velmora;
using namespace std::chrono_literals;
using standin::Json;

namespace {

// These are the ids of the demo ports. The order here is also the team order in which threads()
// lists them, while the tiles are sorted differently.
constexpr qint64 harbor = 101;
constexpr qint64 atlas = 102;
constexpr qint64 orchard = 103; // closed
constexpr qint64 kiosks = 130;  // open, no messages

// Removes the invisible characters that isolate a name's text direction. They would break a
// comparison with the end of a line that looks the same on screen.
QString plain(QString text)
{
    return text.remove(QChar(0x2068)).remove(QChar(0x2069));
}

} // namespace

// Each test hosts the whole app with a service of its own, goes to the messages route and works on
// the screen it finds in the widget tree. What the screen asked for is counted in the service's
// log, so a test takes a count, acts, and compares. The clock is moved by the test and doesn't run
// by itself.
class TestMessagesScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;

    test::HostedApp &app() { return *m_app; }
    standin::StandinServer &server() const { return *m_app->server; }

    // Signs in and shows route; with live the stream is started.
    MessagesScreen *start(int width, const QString &route = QStringLiteral("/messages"), bool live = false,
                          const std::function<void()> &beforeShow = {})
    {
        // Replaces any earlier app. References from app() and server() are valid from here until
        // cleanup().
        m_app = std::make_unique<test::HostedApp>(width, 760);
        app().signIn();
        // Started on request only, because the stream's "ready" causes a refresh of its own, which
        // would disturb tests that count requests.
        if (live)
            app().services->live().start();
        // Runs after the sign-in but before the first load, so faults set here already meet that
        // load and don't harm the sign-in.
        if (beforeShow)
            beforeShow();
        app().show();
        app().router().go(route);
        MessagesScreen *shown = screen();
        // The macro leaves with a plain return, which isn't allowed in a function that returns a
        // pointer. The lambda gives it a void function to leave. On a timeout the test is marked
        // as failed, but start() still goes on.
        [&] { QTRY_VERIFY(shown && !shown->isLoading()); }();
        // Lets posted layout work finish before a test reads sizes or positions.
        QApplication::processEvents();
        return shown;
    }
    MessagesScreen *screen() const { return m_app->root->findChild<MessagesScreen *>(); }
    // The pages are looked for in the whole tree under the root, as a chat in a narrow window lies
    // over the shell and not inside the screen.
    QList<ChatPage *> chatPages() const { return m_app->root->findChildren<ChatPage *>(); }
    size_t unreadAsks() const { return server().requestCount("GET", "/ports/messages/unread/"); }
    // The newest messages of all ports: asked by a load and by every quiet refresh.
    size_t recentAsks() const
    {
        size_t n = 0;
        // A chat's history uses the same path but names its port. Requests with that key are left
        // out, which leaves the ones that span all ports. The quotes in the search make it match
        // the key itself.
        for (const Json &r : server().requests())
            if (r["method"] == "GET" && r["path"] == "/ports/messages/" && r["query"].dump().find("\"port\"") == std::string::npos)
                ++n;
        return n;
    }
    size_t teamPortLoads() const
    {
        size_t n = 0;
        // The team parameter sets the load of the threads apart from other requests for ports.
        for (const Json &r : server().requests())
            if (r["method"] == "GET" && r["path"] == "/ports/" && r["query"].dump().find("team") != std::string::npos)
                ++n;
        return n;
    }
    // Names in the order of the tiles, so one comparison checks both which threads are shown and
    // how they are sorted.
    static QStringList names(const QList<ThreadTile *> &tiles)
    {
        QStringList out;
        for (ThreadTile *t : tiles)
            out << t->thread().port.name;
        return out;
    }
    // Gives null when the port has no tile, for example while a search hides it.
    static ThreadTile *tileOf(MessagesScreen *s, qint64 port)
    {
        for (ThreadTile *t : s->list()->tiles())
            if (t->thread().port.id == port)
                return t;
        return nullptr;
    }
    void fault(const std::string &method, const std::string &path, int status, const Json &body, int times = 1)
    {
        standin::Fault f;
        f.method = method;
        f.path = path;
        f.status = status;
        f.body = body.dump();
        // The number of requests the fault answers. With 0 it stays until clearFaults(), which
        // suits tests where any later refresh must meet it too.
        f.times = times;
        server().addFault(f);
    }
    // Leaves the page by the control its bar really shows: the back button if it is visible,
    // otherwise the one in the corner.
    static void back(ChatPage *page)
    {
        AppTopBar *bar = page->findChild<AppScaffold *>()->topBar();
        if (bar->backButton() && bar->backButton()->isVisible())
            bar->backButton()->activate();
        else
            QVERIFY(bar->cornerBack() && bar->cornerBack()->activate());
    }

private slots:
    // Runs after a failed test as well, so a broken test can't leave its app to the next one.
    void cleanup() { m_app.reset(); }

    void layoutFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // 840 is the first wide width: at 839 the list fills the content and there is no pane.
        QTest::newRow("840") << 840 << true;
        QTest::newRow("839") << 839 << false;
    }
    void layoutFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        MessagesScreen *s = start(width);
        QCOMPARE(s->isWide(), wide);
        QCOMPARE(s->contentKind(), MessagesScreen::ContentKind::threads);
        QCOMPARE(bool(s->pane()), wide);
        if (wide) {
            QCOMPARE(s->list()->width(), MessagesScreen::listWidth);
            // Waits for the pane's own load, which starts after the threads are there, so that the
            // app isn't taken down in the middle of it.
            QTRY_VERIFY(!s->pane()->isLoading());
        } else {
            QCOMPARE(s->list()->width(), s->content()->width());
        }
    }

    void wideSelectsTheFirstSortedThread()
    {
        MessagesScreen *s = start(1100);
        // The expected port is worked out with the same sorting the list uses, so this test
        // doesn't depend on the ages of the demo messages.
        const qint64 first = sortThreads(s->threads()).first().port.id;
        const qint64 other = first == harbor ? atlas : harbor;
        QCOMPARE(s->list()->tiles().first()->thread().port.id, first);
        QCOMPARE(s->selected(), std::optional<qint64>(first));
        QCOMPARE(s->pane()->thread().port.id, first);
        QVERIFY(s->pane()->header());
        QVERIFY(tileOf(s, first)->selected().value_or(false));
        QVERIFY(!tileOf(s, other)->selected().value_or(false));
        // A tap selects another port with a fresh pane.
        QPointer<ChatPane> shown = s->pane();
        QVERIFY(tileOf(s, other)->activate());
        QCOMPARE(s->selected(), std::optional<qint64>(other));
        // The guarded pointer turns null when the old pane is destroyed. That may take a turn of
        // the event loop, so the check waits for it.
        QTRY_VERIFY(!shown);
        QCOMPARE(s->pane()->thread().port.id, other);
        // In a wide window a tap changes the pane and must not push a page on top.
        QVERIFY(chatPages().isEmpty());
    }

    void noTeamPortsShowsTheEmptyState()
    {
        m_app = std::make_unique<test::HostedApp>(1100, 760);
        app().signIn();
        // Set before the app is shown and left standing, so each request for ports finds an empty
        // team. Setting it after show() could be too late for the first load.
        fault("GET", "/ports/", 200, {{"count", 0}, {"next", nullptr}, {"previous", nullptr}, {"results", Json::array()}}, 0);
        app().show();
        app().router().go(QStringLiteral("/messages"));
        QTRY_VERIFY(screen() && !screen()->isLoading());
        QCOMPARE(screen()->contentKind(), MessagesScreen::ContentKind::empty);
        // The content widget is the empty state itself, not a list that holds one.
        auto *empty = qobject_cast<EmptyState *>(screen()->content());
        QVERIFY(empty);
        QCOMPARE(empty->message()->text(), QStringLiteral("Every port has a team chat. Create a port or join one to start talking with the team."));
        QVERIFY(!screen()->pane());
    }

    void aFailedLoadShowsTheErrorAndRetries()
    {
        m_app = std::make_unique<test::HostedApp>(1100, 760);
        app().signIn();
        // Just the counts fail while the ports and messages answer. One failed part is enough to
        // show the error instead of threads without counts.
        fault("GET", "/ports/messages/unread/", 500, {{"detail", "Server is sad."}}, 0);
        app().show();
        app().router().go(QStringLiteral("/messages"));
        QTRY_VERIFY(screen() && !screen()->isLoading());
        QCOMPARE(screen()->contentKind(), MessagesScreen::ContentKind::error);
        // Has to come before the retry, or the new load would run into the same standing fault.
        server().clearFaults();
        auto *retry = screen()->content()->findChild<Pressable *>();
        QVERIFY(retry && retry->activate());
        QTRY_COMPARE(screen()->contentKind(), MessagesScreen::ContentKind::threads);
        QCOMPARE(screen()->threads().size(), 4);
    }

    void portQueryInANarrowWindowPushesItsChatOnce_data()
    {
        QTest::addColumn<QString>("port");
        // The port parameter may hold the port's uid or its number. Both rows must open the same
        // chat.
        QTest::newRow("uid") << "NQ4TZP";
        QTest::newRow("decimal id") << "101";
    }
    void portQueryInANarrowWindowPushesItsChatOnce()
    {
        QFETCH(QString, port);
        // Without the stream, only the page's close refreshes.
        MessagesScreen *s = start(600, QStringLiteral("/messages?port=") + port);
        QTRY_COMPARE(chatPages().size(), 1);
        ChatPage *page = chatPages().first();
        QCOMPARE(page->pane()->thread().port.id, harbor);
        QVERIFY(page->isVisible());
        // Over the shell; the location stays.
        QCOMPARE(app().router().location(), QStringLiteral("/messages?port=") + port);
        QTRY_VERIFY(!page->pane()->isLoading());
        // The list lies under the page but is kept up to date. Waiting for the badge to go also
        // lets the requests of the opening pass, so that the count taken next is a quiet baseline.
        QTRY_VERIFY(!tileOf(s, harbor)->badge()); // the pane's read mark clears the count
        const size_t asked = recentAsks();
        QPointer<ChatPage> gone = page;
        back(page);
        QTRY_VERIFY(!gone);
        // Closing the page asks for the newest messages exactly once.
        QTRY_COMPARE(recentAsks(), asked + 1);
        // The location still names the port. A few turns of the event loop give a second push the
        // chance to appear, and none may.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QVERIFY(chatPages().isEmpty());
        QCOMPARE(screen(), s);
    }

    void anotherPortGoesToTheLivingScreen_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide selects") << 1100;
        QTest::newRow("narrow pushes") << 600;
    }
    void anotherPortGoesToTheLivingScreen()
    {
        QFETCH(int, width);
        MessagesScreen *s = start(width);
        // Turns null if the screen is destroyed, which a plain pointer couldn't tell.
        QPointer<MessagesScreen> living = s;
        // Typed text is state that a rebuilt screen would lose, so finding it again shows that the
        // route change reached the old one.
        s->list()->search()->setText(QStringLiteral("a"));
        const size_t loads = teamPortLoads();
        app().router().go(QStringLiteral("/messages?port=B7KW2R"));
        QApplication::processEvents();
        QVERIFY(living);
        QCOMPARE(screen(), s);
        QCOMPARE(s->port(), std::optional<QString>(QStringLiteral("B7KW2R")));
        QCOMPARE(s->list()->search()->text(), QStringLiteral("a"));
        // The same route change has two outcomes: a wide window selects the thread in place, a
        // narrow one pushes a page.
        if (width >= 840) {
            QCOMPARE(s->selected(), std::optional<qint64>(atlas));
            QCOMPARE(s->pane()->thread().port.id, atlas);
        } else {
            QTRY_COMPARE(chatPages().size(), 1);
            QCOMPARE(chatPages().first()->pane()->thread().port.id, atlas);
        }
        // A value that matches no thread changes nothing.
        app().router().go(QStringLiteral("/messages?port=NOPE"));
        QApplication::processEvents();
        QCOMPARE(screen(), s);
        if (width >= 840)
            QCOMPARE(s->selected(), std::optional<qint64>(atlas));
        // Neither change of the port loaded the team's ports again: the screen looked the values
        // up in the threads it already had.
        QCOMPARE(teamPortLoads(), loads);
    }

    void closedPortsAndQuietThreadsComeLast()
    {
        MessagesScreen *s = start(1100);
        // Open ports with messages come first, then the open one without any, then the closed one.
        // Atlas stands before Harbor here, though the team order has them the other way round.
        QCOMPARE(names(s->list()->tiles()), (QStringList{"Atlas data pipeline", "Harbor mobile app", "Marina ticket kiosks",
                                                         "Orchard landing page"}));
        QVERIFY(s->list()->completedLabel());
        // Compared in upper case, so the test doesn't depend on whether the text or its style
        // makes the capitals.
        QCOMPARE(s->list()->completedLabel()->findChild<DisplayText *>()->text().toUpper(), QStringLiteral("COMPLETED"));
        // The section stands between the open ports and the closed one.
        const QList<ThreadTile *> tiles = s->list()->tiles();
        // Positions are settled by the layout, which may still be pending, so both checks wait.
        QTRY_VERIFY(s->list()->completedLabel()->y() > tiles[2]->y());
        QTRY_VERIFY(s->list()->completedLabel()->y() < tiles[3]->y());
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(tileOf(s, orchard)->avatar()->graphicsEffect());
        QVERIFY(fade);
        QCOMPARE(fade->opacity(), ThreadTile::closedOpacity);
        // An open port has no effect object at all, not one with full opacity.
        QVERIFY(!tileOf(s, harbor)->avatar()->graphicsEffect());
        QCOMPARE(tileOf(s, kiosks)->lineView()->text(), QStringLiteral("No messages yet"));
        QVERIFY(!tileOf(s, kiosks)->ageView()->isVisible());
    }

    void badges_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("spoken");
        // The badge stops at "99+", but a screen reader hears the exact number. The row with 1
        // checks the singular.
        QTest::newRow("100") << 100 << "99+" << "100 unread messages";
        QTest::newRow("99") << 99 << "99" << "99 unread messages";
        QTest::newRow("1") << 1 << "1" << "1 unread message";
        QTest::newRow("0") << 0 << "" << "";
    }
    void badges()
    {
        QFETCH(int, count);
        QFETCH(QString, shown);
        QFETCH(QString, spoken);
        m_app = std::make_unique<test::HostedApp>(600, 760);
        app().signIn();
        // Stands for the whole test, so a later refresh can't bring back the demo count. Ports 101
        // and 103 are 0, which leaves Atlas as the one to look at.
        fault("GET", "/ports/messages/unread/", 200, {{"ports", {{"101", 0}, {"102", count}, {"103", 0}}}}, 0);
        app().show();
        app().router().go(QStringLiteral("/messages"));
        QTRY_VERIFY(screen() && !screen()->isLoading());
        ThreadTile *tile = tileOf(screen(), atlas);
        QCOMPARE(bool(tile->badge()), count > 0);
        // Unread threads have a bolder name, 700 instead of 600, besides the badge.
        QCOMPARE(tile->nameView()->style().weight, count > 0 ? 700 : 600);
        // With a count of 0 there is no badge object to read from.
        if (count > 0) {
            QCOMPARE(tile->badge()->text(), shown);
            QCOMPARE(tile->badge()->accessibleName(), spoken);
        }
    }

    void thePanesReadMarkClearsTheBadgeLocally()
    {
        // The pane's own read mark fails, so the badge is still there when the test marks it.
        MessagesScreen *s = start(1100, QStringLiteral("/messages"), false, [this] {
            fault("POST", "/ports/messages/read/", 503, {{"detail", "Try again later."}}, 0);
        });
        QTRY_VERIFY(!s->pane()->isLoading());
        QVERIFY(tileOf(s, atlas)->badge());
        // Taken after the pane has loaded, so its own requests can't fall between the two counts.
        const size_t asked = unreadAsks();
        s->_markRead(atlas);
        QVERIFY(!tileOf(s, atlas)->badge());
        QCOMPARE(s->unread().value(atlas, 0), 0);
        // The mark clears the count on the screen at once and sends nothing. Asking the service is
        // left to the next refresh.
        QCOMPARE(unreadAsks(), asked);
    }

    void searchFindsByMembersAndSaysWhenNothingMatches()
    {
        MessagesScreen *s = start(1100);
        QLineEdit *edit = s->list()->search()->lineEdit();
        // Typed with spaces and in capitals: the query is trimmed and compared without regard to
        // case, so " HADD " finds "Haddad".
        QTest::keyClicks(edit, QStringLiteral(" HADD "));
        // Omar Haddad is in both teams; neither name nor last message holds the letters.
        QCOMPARE(names(s->list()->tiles()), (QStringList{"Atlas data pipeline", "Marina ticket kiosks"}));
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("  zzz "));
        QVERIFY(s->list()->tiles().isEmpty());
        QVERIFY(s->list()->noMatchNote());
        // The note quotes the trimmed query, without the spaces that were typed.
        QCOMPARE(s->list()->noMatchNote()->text(), QStringLiteral("No conversations match “zzz”."));
    }

    void liveEventsRefreshQuietly()
    {
        MessagesScreen *s = start(600, QStringLiteral("/messages"), true);
        QTRY_VERIFY(app().services->live().connected().value());
        // The stream's start causes a refresh. These turns let it pass before the counts are
        // taken, or it would be mistaken for the answer to the event.
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        size_t asked = recentAsks();
        const size_t counts = unreadAsks();
        server().pushEvent({{"type", "read"}, {"port", harbor}});
        QTRY_COMPARE(recentAsks(), asked + 1);
        // A refresh renews the unread counts together with the last messages.
        QVERIFY(unreadAsks() > counts);
        // Another member writes into Atlas: its last line follows.
        const qint64 before = s->threads()[1].last->id;
        // Writing into the state sends no event, so the list can't change until the test pushes
        // one.
        server().withState([](standin::State &state) {
            // A copy of a real record keeps the author and the other fields in the form the
            // service uses. The loop prefers the last one stored for Atlas, then id, text and
            // times are replaced.
            Json m = state.messages.back();
            for (auto it = state.messages.rbegin(); it != state.messages.rend(); ++it)
                if ((*it)["port"] == atlas) {
                    m = *it;
                    break;
                }
            m["id"] = state.newId();
            m["content"] = "Line one\nline two";
            m["created_at"] = m["updated_at"] = standin::isoTime(0);
            state.messages.push_back(m);
            return 0;
        });
        asked = recentAsks();
        server().pushEvent({{"type", "message"}, {"port", atlas}});
        QTRY_COMPARE(recentAsks(), asked + 1);
        QTRY_VERIFY(tileOf(s, atlas)->thread().last->id > before);
        // The line is made of the sender, a colon and the text, with the line break shown as a
        // space to stay on one line.
        QVERIFY(plain(tileOf(s, atlas)->lineView()->text()).endsWith(QStringLiteral(": Line one line two")));
        QCOMPARE(names(s->list()->tiles()).first(), QStringLiteral("Atlas data pipeline"));
    }

    void aRecentMessageWithASmallerIdKeepsTheShownOne()
    {
        MessagesScreen *s = start(600);
        const Message shown = *s->threads()[0].last;
        Message newer = shown;
        // Far above the ids the service holds, so this message counts as newer than whatever the
        // refresh brings.
        newer.id = shown.id + 1000;
        newer.content = QStringLiteral("from the pane");
        s->_setLast(harbor, newer);
        QCOMPARE(s->threads()[0].last->id, newer.id);
        // The service knows nothing of the message set above and answers with its older one. The
        // refresh has to compare ids and keep the larger. Otherwise a message just sent in the
        // pane could vanish from the list for a moment.
        test::await(s->_refreshQuiet());
        QCOMPARE(s->threads()[0].last->id, newer.id);
    }

    void aSlowRefreshDoesNotUndoANewerOne()
    {
        MessagesScreen *s = start(600, QStringLiteral("/messages"), true);
        // The stream's first "ready" has run its refresh.
        QTRY_VERIFY(app().services->live().connected().value());
        // One request comes from the first load and one from the refresh after "ready". Both must
        // be through, or one of them would use up the fault meant for the next refresh.
        QTRY_VERIFY(unreadAsks() >= 2);
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        standin::Fault slow;
        slow.method = "GET";
        slow.path = "/ports/messages/unread/";
        slow.status = 200;
        slow.body = Json{{"ports", {{"101", 7}, {"102", 7}, {"103", 7}}}}.dump();
        // The answer is kept back under this name until releaseHeld() is called with it. That
        // fixes the order of the answers without any waiting time.
        slow.hold = "slow";
        server().addFault(slow);
        // Started but not awaited, as it can't finish while its answer is held.
        auto first = s->_refreshQuiet();
        // Its count is held at the service before the next refresh asks; it answers last.
        QTRY_COMPARE(server().heldRequests("slow"), 1);
        // The second refresh gets zeros and finishes first, so zeros are the newest known counts.
        fault("GET", "/ports/messages/unread/", 200, {{"ports", {{"101", 0}, {"102", 0}, {"103", 0}}}});
        test::await(s->_refreshQuiet());
        QCOMPARE(s->unread().value(atlas), 0);
        server().releaseHeld("slow");
        // The held answer now arrives with 7 for each port. It belongs to the older refresh and
        // must be dropped, so the count stays 0 and no badge appears.
        test::await(std::move(first));
        QCOMPARE(s->unread().value(atlas), 0);
        QVERIFY(!tileOf(s, atlas)->badge());
    }

    void pollsOnlyWhileTheStreamIsDown()
    {
        MessagesScreen *s = start(600, QStringLiteral("/messages"), true);
        Q_UNUSED(s);
        QTRY_VERIFY(app().services->live().connected().value());
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        size_t asked = recentAsks();
        // Moves the app's clock past one poll at once. With the stream up, this must cause no
        // request.
        app().clock.advance(MessagesScreen::pollInterval);
        QApplication::processEvents();
        QCOMPARE(recentAsks(), asked);
        // Refused before the stream is closed, or the client could connect again at once and never
        // count as down.
        server().setEventsRefused(true);
        server().closeEvents();
        QTRY_VERIFY(!app().services->live().connected().value());
        // Taken after the loss was noticed, so that what was asked before it doesn't count.
        asked = recentAsks();
        app().clock.advance(MessagesScreen::pollInterval);
        // At least one, not exactly one: losing the stream may bring further requests besides the
        // poll.
        QTRY_VERIFY(recentAsks() >= asked + 1);
    }

    void snapshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("empty");
        // The row's name becomes part of the picture's name, so renaming a row also renames its
        // picture.
        QTest::newRow("list-light-600") << 600 << false << "en" << false;
        QTest::newRow("list-dark-600") << 600 << true << "en" << false;
        QTest::newRow("split-light-1100") << 1100 << false << "en" << false;
        QTest::newRow("split-dark-1100") << 1100 << true << "en" << false;
        QTest::newRow("split-ar-1100") << 1100 << false << "ar" << false;
        QTest::newRow("list-ar-600") << 600 << true << "ar" << false;
        QTest::newRow("empty-light-1100") << 1100 << false << "en" << true;
        QTest::newRow("empty-dark-600") << 600 << true << "en" << true;
    }
    void snapshots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(bool, empty);
        m_app = std::make_unique<test::HostedApp>(width, 760);
        app().signIn();
        if (empty)
            fault("GET", "/ports/", 200, {{"count", 0}, {"next", nullptr}, {"previous", nullptr}, {"results", Json::array()}}, 0);
        // Theme and language are set before the app is shown, so the first layout already uses
        // them, including the right-to-left one for Arabic.
        app().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        app().setLanguage(language);
        app().show();
        app().router().go(QStringLiteral("/messages"));
        QTRY_VERIFY(screen() && !screen()->isLoading());
        // A narrow or empty screen has no pane. Where there is one, the picture has to wait for
        // its messages, or it would show the loading state.
        if (screen()->pane())
            QTRY_VERIFY(!screen()->pane()->isLoading());
        app().snapshot(QStringLiteral("messages-") + QString::fromLatin1(QTest::currentDataTag()));
    }
};

// Widgets need a full application object, unlike the other message tests, which run without one.
QTEST_MAIN(TestMessagesScreen)
#include "test_messages_screen.moc"
