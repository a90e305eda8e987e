// The notifications tab in the signed-in shell against the stand-in, with the services' clock run by hand.
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/segmented_control.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/views/user_avatar.h"
#include "features/notifications/data/notifications_api.h"
#include "features/notifications/presentation/notification_tile.h"
#include "features/notifications/presentation/notifications_screen.h"
#include "l10n/app_localizations.h"
#include "standin/inbox_demo.h"
#include "support/app_fixture.h"

#include <QtTest>

using namespace velmora;
using namespace std::chrono_literals;
using test::await;
using Tone = NotificationTile::Tone;

// Both types are columns in kinds_data(), which keeps its cells as QVariant.
Q_DECLARE_METATYPE(Tone)
Q_DECLARE_METATYPE(AppIcons)

namespace {

const std::string pagePath = "/notifications/";
const std::string countPath = "/notifications/unread-count/";
const std::string readAllPath = "/notifications/read-all/";

std::string readPath(qint64 id)
{
    return "/notifications/" + std::to_string(id) + "/read/";
}

// Builds an answer with status 500 whose "detail" is the text a toast shows. The delay leaves time
// to look at the screen while the request is still running; by default the fault covers one
// request.
standin::Fault failing(const std::string &method, const std::string &path, std::chrono::milliseconds delay = 0ms,
                       int times = 1)
{
    standin::Fault fault;
    fault.method = method;
    fault.path = path;
    fault.status = 500;
    fault.body = R"({"detail":"Something broke."})";
    fault.headDelay = delay;
    fault.times = times;
    return fault;
}

// Only delays the answer and sets no status or body, so the page still arrives as usual, just
// late.
standin::Fault slow(const std::string &path, std::chrono::milliseconds delay)
{
    standin::Fault fault;
    fault.method = "GET";
    fault.path = path;
    fault.headDelay = delay;
    return fault;
}

// Body, url and actor keep their defaults; tests that need them set them on the result.
AppNotification notification(qint64 id, bool read, const QDateTime &at, const QString &kind = QStringLiteral("invite"))
{
    AppNotification n;
    n.id = id;
    n.kind = kind;
    n.title = QStringLiteral("Notification %1").arg(id);
    n.isRead = read;
    n.createdAt = at;
    return n;
}

} // namespace

class TestNotificationsScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<test::HostedApp> m_app;

    // This and the next two read through m_app, so a test must have created it, by openTab() or on
    // its own, before using them.
    test::HostedApp &app() { return *m_app; }
    standin::StandinServer &server() { return *m_app->server; }
    // The count lives in the services and not in the screen, so a test can set it to a value that
    // differs from the loaded items.
    Observable<qint64> &counter() { return m_app->services->unreadNotifications; }

    // Signs in, opens the tab and waits for the first page unless told not to.
    NotificationsScreen *openTab(int width = 1100, bool wait = true)
    {
        m_app = std::make_unique<test::HostedApp>(width, 760);
        app().signIn();
        app().show();
        app().router().go(QStringLiteral("/notifications"));
        // Lets the router's change take effect, so that the screen can be found on the next line.
        QApplication::processEvents();
        auto *screen = app().root->findChild<NotificationsScreen *>();
        if (screen && wait)
            settle(screen);
        return screen;
    }
    static void settle(NotificationsScreen *screen)
    {
        // Keeps the event loop running until the load ends. On a timeout the macro records the
        // failure and returns from this function only, so the calling test goes on.
        QTRY_VERIFY(!screen->isLoading());
    }
    // Waits until the client has taken every answer the stand-in sent before this call.
    void drain() { await(NotificationsApi(app().services->api()).unreadCount()); }
    NotificationTile *tileOf(NotificationsScreen *screen, qint64 id)
    {
        for (NotificationTile *tile : screen->tiles())
            if (tile->notification().id == id)
                return tile;
        // Null when the item has no tile; callers either check this or know that the item is
        // loaded.
        return nullptr;
    }
    // Returns a copy, so changing it leaves the screen's item alone. Callers take value(), which
    // throws if everything loaded is read.
    static std::optional<AppNotification> firstUnread(NotificationsScreen *screen)
    {
        for (const AppNotification &n : screen->items())
            if (!n.isRead)
                return n;
        return std::nullopt;
    }
    // Pages the stand-in has answered so far.
    int answeredPages()
    {
        // Works on a copy of the log. Requests that failed or are still held are not counted,
        // which the tests with late answers build on.
        const std::vector<Json> log = server().requests();
        return int(std::count_if(log.begin(), log.end(),
                                 [](const Json &r) { return r["path"] == pagePath && r["status"] == 200; }));
    }
    static int unreadLoaded(NotificationsScreen *screen)
    {
        // Counts only what is loaded. counter() may be higher, since it also covers pages not
        // fetched yet.
        return int(std::count_if(screen->items().begin(), screen->items().end(), [](const auto &n) { return !n.isRead; }));
    }

private slots:
    // Runs after each row, also when a check ended the test early, so no app or server is left for
    // the next one.
    void cleanup() { m_app.reset(); }

    void firstPageUnderDayHeadings()
    {
        NotificationsScreen *screen = openTab();
        QVERIFY(screen);
        QCOMPARE(screen->contentKind(), NotificationsScreen::ContentKind::list);
        QCOMPARE(screen->items().size(), 30);
        QVERIFY(screen->hasMore());
        QCOMPARE(counter().value(), qint64(10));
        QCOMPARE(screen->tiles().size(), 30);
        const auto query = server().lastRequest("GET", pagePath).value()["query"];
        QCOMPARE(query.size(), size_t(1)); // only "page_size"
        QCOMPARE(QString::fromStdString(query[0][1].get<std::string>()), QStringLiteral("30"));
        // The newest first, under its day.
        const auto entries = screen->_entries();
        // An entry without an item is a heading, so the list starts with one and the newest
        // notification comes second.
        QVERIFY(!entries.first().item);
        QCOMPARE(entries.at(1).item->id, screen->items().first().id);
    }

    // There are three outcomes: an address with a route moves the router, another page of the site
    // is opened outside the app, and the rest does nothing.
    void open_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("location"); // where the router is afterwards; empty: unchanged
        QTest::addColumn<QString>("opened");   // the address after the web origin; "-": nothing opened
        QTest::newRow("chat of a port switches tab") << "/messages?port=k3x9" << "/messages?port=k3x9" << "-";
        QTest::newRow("port tab pushed") << "/ports/k3x9/hiring" << "/ports/k3x9?tab=hiring" << "-";
        QTest::newRow("full address of a port") << "https://velmora.example/ports/k3x9?task=12"
                                                << "/ports/k3x9?task=12" << "-";
        QTest::newRow("web page") << "/help" << "" << "/help";
        QTest::newRow("path without slash") << "pricing?plan=team" << "" << "/pricing?plan=team";
        QTest::newRow("empty") << "" << "" << "-";
        QTest::newRow("root") << " / " << "" << "-";
        // Joined to the origin without a slash, the site's name would become the user part and
        // evil.example the host. The added slash keeps it a path.
        QTest::newRow("at sign stays on the site") << "@evil.example/x" << "" << "/@evil.example/x";
        // Resolved as a relative reference, this would name another host. It is expected to stay a
        // path behind the web origin.
        QTest::newRow("double slash stays on the site") << "//evil.example/x" << "" << "//evil.example/x";
        QTest::newRow("script") << "javascript:alert(1)" << "" << "-";
        // Begins with "http" but is another scheme, so a check on the first letters alone would
        // let it through.
        QTest::newRow("http-like scheme") << "httpx://velmora.example/x" << "" << "-";
    }
    void open()
    {
        QFETCH(QString, url);
        QFETCH(QString, location);
        QFETCH(QString, opened);
        NotificationsScreen *screen = openTab();
        AppNotification n = firstUnread(screen).value();
        // Only the copy gets the address. The id is a real one, so the server can accept the read
        // mark.
        n.url = url;
        const QString before = app().router().location();
        screen->_open(n);
        // Marked read in every case.
        QTRY_COMPARE(server().requestCount("POST", readPath(n.id)), size_t(1));
        QTRY_COMPARE(app().router().location(), location.isEmpty() ? before : location);
        // A row that expects nothing to be opened proves something only once pending answers have
        // been handled.
        drain();
        const QList<QUrl> urls = app().urlOpener->opened;
        if (opened == u"-") {
            QVERIFY2(urls.isEmpty(), qPrintable(urls.value(0).toString()));
        } else {
            QCOMPARE(urls.size(), 1);
            // The origin loses its trailing slash because the expected part brings its own.
            QCOMPARE(urls.first().toString(), app().services->webOrigin().toString(QUrl::StripTrailingSlash) + opened);
        }
    }

    void clickingATileMarksItReadOnce()
    {
        NotificationsScreen *screen = openTab();
        const AppNotification n = firstUnread(screen).value();
        NotificationTile *tile = tileOf(screen, n.id);
        QVERIFY(tile);
        QCOMPARE(tile->titleView()->style().weight, 700);
        // The click changes the tile, the weight of its title and the counter before the server
        // has answered, so these are checked without waiting.
        QTest::mouseClick(tile, Qt::LeftButton);
        QVERIFY(tile->notification().isRead); // at once, the same row
        // The same widget must still be there: the tile is updated in place and not replaced.
        QCOMPARE(tileOf(screen, n.id), tile);
        QCOMPARE(tile->titleView()->style().weight, 500);
        QCOMPARE(counter().value(), qint64(9));
        QTRY_COMPARE(server().requestCount("POST", readPath(n.id)), size_t(1));
        // A read one sends nothing.
        await(screen->_markRead(tile->notification()));
        QCOMPARE(server().requestCount("POST", readPath(n.id)), size_t(1));
        QCOMPARE(counter().value(), qint64(9));
    }

    // The counter never goes below 0, and a failure adds one back instead of restoring the old
    // value: 10 goes to 9 and returns to 10, but 0 stays 0 and ends at 1.
    void failedMarkPutsItBack_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("during");
        QTest::addColumn<qint64>("after");
        QTest::newRow("counter above 0") << qint64(10) << qint64(9) << qint64(10);
        QTest::newRow("counter at 0") << qint64(0) << qint64(0) << qint64(1);
    }
    void failedMarkPutsItBack()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, during);
        QFETCH(qint64, after);
        NotificationsScreen *screen = openTab();
        const AppNotification n = firstUnread(screen).value();
        counter().set(start);
        // The 200 ms keep the request open long enough to see the item marked and the counter
        // lowered before the failure undoes both.
        server().addFault(failing("POST", readPath(n.id), 200ms));
        // The call is started but not awaited yet; the two checks below see what it does before
        // its answer comes.
        auto marking = screen->_markRead(n);
        QVERIFY(tileOf(screen, n.id)->notification().isRead);
        QCOMPARE(counter().value(), during);
        await(std::move(marking));
        QVERIFY(!tileOf(screen, n.id)->notification().isRead);
        QCOMPARE(counter().value(), after);
        QVERIFY(currentToast(screen));
        QCOMPARE(currentToast(screen)->message(), QStringLiteral("Something broke."));
    }

    void markAll_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("done") << false;
        QTest::newRow("failed, with a poll meanwhile") << true;
    }
    void markAll()
    {
        QFETCH(bool, fails);
        // 120 loaded, many unread.
        m_app = std::make_unique<test::HostedApp>(1100, 760);
        server().withState([](standin::State &state) {
            // Every third one is read, from i = 0 to 99, so 34 are read and 66 unread. With the
            // demo's 31 notifications, 10 of them unread, user 1 has 131, of which 76 are unread.
            for (int i = 0; i < 100; ++i) {
                state.notifications.insert(state.notifications.begin(),
                                           Json{{"id", 5000 + i}, {"kind", "invite"}, {"title", "Old invite"}, {"body", ""},
                                            {"url", ""}, {"actor", nullptr}, {"is_read", i % 3 == 0},
                                            {"created_at", standin::isoTime(86400 * 60 + i)}, {"recipient", 1}});
            }
        });
        app().signIn();
        app().show();
        app().router().go(QStringLiteral("/notifications"));
        auto *screen = app().root->findChild<NotificationsScreen *>();
        settle(screen);
        // The first page holds 30, so three more calls reach 120. The loop also ends when the
        // server has no more, and the check below then fails.
        while (screen->items().size() < 120 && screen->hasMore())
            await(screen->_loadMore());
        QVERIFY(screen->items().size() >= 120);
        // Deliberately neither the number of unread items loaded nor the server's count, so
        // restoring the old value can be told from counting again.
        counter().set(45);
        // Keeps whole records, so the test can tell later whether each item got its own read state
        // back.
        const QList<AppNotification> before = screen->items();
        const int unreadBefore = unreadLoaded(screen);
        QVERIFY(unreadBefore > 45);
        QVERIFY(screen->markAllControl()->hasAction());

        // The delay leaves room for a push and a complete poll before the failure arrives.
        if (fails)
            server().addFault(failing("POST", readAllPath, 400ms));
        QVERIFY(screen->markAllControl()->activate());
        // Items and counter change at once, while the request is still under way.
        QCOMPARE(unreadLoaded(screen), 0);
        QCOMPARE(counter().value(), qint64(0));
        QVERIFY(screen->isMarkingAll());
        QVERIFY(!screen->markAllControl()->hasAction()); // one request at a time
        qint64 added = 0;
        if (fails) {
            added = standin::pushNotification(server(), 1, {{"title", "Arrived meanwhile"}})["id"];
            await(screen->_poll());
            // The poll puts the new item in front while marking is pending, so undoing the mark
            // must not simply bring back the old list.
            QCOMPARE(screen->items().first().id, added);
        }
        QTRY_VERIFY(!screen->isMarkingAll());
        if (!fails) {
            QCOMPARE(unreadLoaded(screen), 0);
            QCOMPARE(counter().value(), qint64(0));
            QVERIFY(!screen->markAllControl()->hasAction()); // nothing left to mark
            return;
        }
        // Every item is as it was; the polled one stays.
        QCOMPARE(screen->items().first().id, added);
        // Skips the polled item and compares the rest in full: those that were read before must
        // stay read, the others must be unread again.
        QCOMPARE(screen->items().mid(1), before);
        // Back to what it was, or to the service's count that the poll brought.
        QCOMPARE(counter().value(), std::max<qint64>(45, await(NotificationsApi(app().services->api()).unreadCount())));
        QVERIFY(screen->markAllControl()->hasAction());
    }

    void filterChosenDuringTheFirstLoad()
    {
        m_app = std::make_unique<test::HostedApp>(1100, 760);
        app().signIn();
        // Added after signing in and before the tab opens, so it meets the tab's first page
        // request.
        server().addFault(slow(pagePath, 600ms)); // the answer for all comes last
        app().show();
        app().router().go(QStringLiteral("/notifications"));
        QApplication::processEvents();
        auto *screen = app().root->findChild<NotificationsScreen *>();
        QVERIFY(screen->isLoading());
        QCOMPARE(screen->contentKind(), NotificationsScreen::ContentKind::spinner);
        // Segment 1 is the unread filter. Choosing it starts a second load while the first is
        // still waiting.
        screen->filter()->segments().at(1)->activate();
        QVERIFY(screen->unreadOnly());
        QVERIFY(screen->isLoading());
        settle(screen);
        // The demo has 10 unread notifications for user 1, so any other number means that the
        // answer for all got in.
        QCOMPARE(screen->items().size(), 10);
        QCOMPARE(unreadLoaded(screen), 10);
        // The late answer for all has come and gone.
        QTRY_COMPARE(answeredPages(), 2);
        // The server having answered does not mean that the client has read it. A further request
        // and its answer make sure of that, and only then do the checks below mean anything.
        drain();
        QCOMPARE(screen->items().size(), 10);
        QCOMPARE(unreadLoaded(screen), 10);
        QVERIFY(!screen->isLoading());
    }

    // The reverse of the test above: the outdated answer arrives while the new load is still
    // waiting. It must neither fill the list nor end the spinner.
    void lateAnswerDoesNotEndTheNewLoad()
    {
        m_app = std::make_unique<test::HostedApp>(1100, 760);
        app().signIn();
        server().addFault(slow(pagePath, 200ms));
        app().show();
        app().router().go(QStringLiteral("/notifications"));
        QApplication::processEvents();
        auto *screen = app().root->findChild<NotificationsScreen *>();
        // The unread page is held until the first answer has come and gone.
        standin::Fault held = slow(pagePath, 0ms);
        // A held request waits until the test releases it by this name, so the order of the
        // answers does not depend on timing.
        held.hold = "unread";
        server().addFault(held);
        screen->_switch(true);
        QTRY_COMPARE(answeredPages(), 1);
        drain();
        QVERIFY(screen->isLoading());
        QVERIFY(screen->items().isEmpty());
        // The request must have reached the server before it can be released.
        QTRY_COMPARE(server().heldRequests("unread"), 1);
        server().releaseHeld("unread");
        settle(screen);
        QCOMPARE(unreadLoaded(screen), screen->items().size());
    }

    void pollPutsNewOnesFirstAndUpdatesLoaded()
    {
        NotificationsScreen *screen = openTab();
        const QList<AppNotification> before = screen->items();
        // Marked read below in the server's state only, as if done on another device; the screen
        // can learn of it only by polling.
        const qint64 readElsewhere = firstUnread(screen)->id;
        const auto requests = server().requestCount("GET", pagePath);
        qint64 first = 0, second = 0;
        // Changes the state directly instead of using pushNotification(), so it is the timer that
        // has to find the new ones.
        server().withState([&](standin::State &state) {
            for (Json &n : state.notifications)
                if (n["id"] == readElsewhere)
                    n["is_read"] = true;
            Json a = {{"id", 9001}, {"kind", "offer"}, {"title", "First new"}, {"body", ""}, {"url", ""},
                      {"actor", nullptr}, {"is_read", false}, {"created_at", standin::isoTime(0)}, {"recipient", 1}};
            // A copy, so both have the same created_at and the expected order cannot come from the
            // time. The one added last counts as the newest.
            Json b = a;
            b["id"] = 9002;
            b["title"] = "Second new";
            state.notifications.push_back(a);
            state.notifications.push_back(b);
            first = 9002; // the newest
            second = 9001;
        });
        // The clock moves only when told to, so 30 seconds pass at once and exactly one poll is
        // expected.
        app().clock.advance(30s); // the stream is down: the timer polls
        QTRY_COMPARE(server().requestCount("GET", pagePath), requests + 1);
        // The two new ones are added to the 30 loaded; the polled page does not replace the list.
        QTRY_COMPARE(screen->items().size(), before.size() + 2);
        QCOMPARE(screen->items().at(0).id, first);
        QCOMPARE(screen->items().at(1).id, second);
        QCOMPARE(screen->items().last(), before.last()); // older ones stay
        for (const AppNotification &n : screen->items())
            if (n.id == readElsewhere)
                QVERIFY(n.isRead);
        QVERIFY(screen->hasMore());
    }

    void pollsFollowTheTabAndTheStream()
    {
        NotificationsScreen *screen = openTab();
        const auto pages = [&] { return server().requestCount("GET", pagePath); };
        // All later numbers are relative to this one, so the first load does not matter.
        const auto start = pages();
        app().router().go(QStringLiteral("/tasks"));
        QApplication::processEvents();
        QVERIFY(!screen->isVisible());
        // While the tab is hidden, neither the timer nor a new notification may cause a request.
        app().clock.advance(30s);
        standin::pushNotification(server(), 1);
        drain();
        QCOMPARE(pages(), start);
        app().router().go(QStringLiteral("/notifications"));
        // Coming back polls once to catch up. After draining, the number is checked again to rule
        // out a second request.
        QTRY_COMPARE(pages(), start + 1);
        drain();
        QCOMPARE(pages(), start + 1);

        // With the stream up the timer stays quiet; its "ready" and "notification" events poll.
        app().services->live().start();
        QTRY_VERIFY(app().services->live().connected().value());
        // The second poll comes from the stream's "ready" event, which makes up for what was
        // missed before it connected.
        QTRY_COMPARE(pages(), start + 2); // "ready"
        settle(screen);
        // Two full intervals pass without a request, because the connected stream takes the
        // timer's place.
        app().clock.advance(30s);
        app().clock.advance(30s);
        drain();
        QCOMPARE(pages(), start + 2);
        standin::pushNotification(server(), 1, {{"title", "Live one"}});
        QTRY_COMPARE(pages(), start + 3);
        QTRY_COMPARE(screen->items().first().title, QStringLiteral("Live one"));
        app().services->live().stop();
    }

    void headings()
    {
        // One in the morning, so that calendar days and elapsed hours disagree. Item 2 is only 3
        // hours old but from 22:00 the day before, so it belongs under "Yesterday".
        const QDateTime now(QDate(2026, 3, 10), QTime(1, 0));
        const QList<AppNotification> items{
            notification(1, false, now.addSecs(-20 * 60)),
            notification(2, false, now.addSecs(-3 * 3600)),
            notification(3, true, now.addSecs(-20 * 3600)),
            notification(4, true, now.addDays(-3)),
            notification(5, true, now.addDays(-3).addSecs(-60)),
        };
        const auto l10n = lookupAppLocalizations(u"en");
        // The time and the language are passed in, so the grouping can be tested without an app or
        // a clock.
        const auto entries = NotificationsScreen::entriesOf(items, now, *l10n, QStringLiteral("en"));
        QStringList shape;
        // Headings and ids go into one list, so a single comparison covers the order, the grouping
        // and the texts.
        for (const NotificationEntry &e : entries)
            shape << (e.item ? QString::number(e.item->id) : e.heading);
        QCOMPARE(shape, (QStringList{"Today", "1", "Yesterday", "2", "3", "Mar 7, 2026", "4", "5"}));
    }

    void unreadCountAndMarkAllControl()
    {
        NotificationsScreen *screen = openTab();
        // Option 1 is the unread filter. Its number follows the counter, and at 0 it has none at
        // all.
        const auto unreadCount = [&] { return screen->filter()->options().at(1).count; };
        QCOMPARE(unreadCount(), std::optional<int>(10));
        counter().set(1);
        QCOMPARE(unreadCount(), std::optional<int>(1));
        counter().set(0);
        QCOMPARE(unreadCount(), std::nullopt);
        // Loaded unread items still enable mark-all at 0.
        QVERIFY(screen->markAllControl()->hasAction());
        await(screen->_readAll());
        QCOMPARE(counter().value(), qint64(0));
        QVERIFY(!screen->markAllControl()->hasAction());
        // Nothing unread is loaded now, so the control is enabled by the counter alone. Either of
        // the two is enough.
        counter().set(3); // unread beyond the loaded page
        QVERIFY(screen->markAllControl()->hasAction());
    }

    void markAllControlFollowsTheWidth()
    {
        NotificationsScreen *screen = openTab(1100);
        // The cast gives null for another type, so this also checks which kind of control is shown
        // at this width.
        auto *button = qobject_cast<AppButton *>(screen->markAllControl());
        QVERIFY(button);
        QCOMPARE(button->label(), QStringLiteral("Mark all as read"));
        app().resize(600);
        // The narrow width swaps in another widget, so the control has to be fetched again; the
        // earlier pointer must not be used after resizing.
        auto *icon = qobject_cast<AppIconButton *>(screen->markAllControl());
        QVERIFY(icon);
        QCOMPARE(icon->tooltip(), QStringLiteral("Mark all as read"));
        QCOMPARE(icon->iconSize(), 19.0);
        QVERIFY(icon->hasAction());
    }

    void showOlder()
    {
        NotificationsScreen *screen = openTab();
        AppButton *older = screen->showOlderButton();
        QVERIFY(older);
        // Read before loading, since the last item will be another one afterwards and this id is
        // the expected cursor.
        const qint64 last = screen->items().last().id;
        QVERIFY(older->activate());
        QVERIFY(older->isLoading());
        settle(screen);
        const auto query = server().lastRequest("GET", pagePath).value()["query"];
        // Json::array is needed because a plain list of pairs that start with strings would become
        // an object. Comparing the text also fixes the order of the parameters.
        QCOMPARE(query.dump(), Json::array({{"page_size", "30"}, {"before", std::to_string(last)}}).dump());
        // The demo has 31 for user 1, so the second page brings a single item and the button goes
        // away.
        QCOMPARE(screen->items().size(), 31);
        QVERIFY(!screen->hasMore());
        QVERIFY(!screen->showOlderButton());
    }

    void failedOlderPageKeepsTheList()
    {
        NotificationsScreen *screen = openTab();
        // Added after the first page has loaded, so it meets the request for older ones.
        server().addFault(failing("GET", pagePath));
        await(screen->_loadMore());
        QCOMPARE(screen->items().size(), 30);
        QVERIFY(screen->hasMore());
        QVERIFY(screen->showOlderButton());
        // The button must leave its loading state, or the user could not try again.
        QVERIFY(!screen->showOlderButton()->isLoading());
        QVERIFY(currentToast(screen));
    }

    void failedLoads()
    {
        m_app = std::make_unique<test::HostedApp>(1100, 760);
        app().signIn();
        // Covers one request, so the first load fails and the retry gets a normal page.
        server().addFault(failing("GET", pagePath));
        app().show();
        app().router().go(QStringLiteral("/notifications"));
        auto *screen = app().root->findChild<NotificationsScreen *>();
        settle(screen);
        QCOMPARE(screen->contentKind(), NotificationsScreen::ContentKind::error);
        // The error view is the content itself, not a child of it, so a cast is enough.
        auto *error = qobject_cast<ErrorState *>(screen->content());
        QVERIFY(error);
        QVERIFY(error->retryButton()->activate());
        settle(screen);
        QCOMPARE(screen->contentKind(), NotificationsScreen::ContentKind::list);
        // A failed pull keeps what is shown and says so.
        server().addFault(failing("GET", pagePath));
        // The same fault as before, but with a list on screen: now it gives a toast and the list
        // stays.
        await(screen->_load(true));
        QCOMPARE(screen->contentKind(), NotificationsScreen::ContentKind::list);
        QCOMPARE(screen->items().size(), 30);
        QVERIFY(currentToast(screen));
        // A failed count leaves the counter.
        counter().set(7);
        server().addFault(failing("GET", countPath));
        await(screen->_load(true));
        QCOMPARE(counter().value(), qint64(7));
    }

    void emptyStates_data()
    {
        QTest::addColumn<bool>("unreadOnly");
        QTest::addColumn<QString>("title");
        QTest::newRow("all") << false << "No notifications yet";
        QTest::newRow("unread") << true << "You're all caught up";
    }
    void emptyStates()
    {
        QFETCH(bool, unreadOnly);
        QFETCH(QString, title);
        m_app = std::make_unique<test::HostedApp>(1100, 760);
        // Done before signing in, so the first load already sees it. The unread case keeps its
        // records but marks them read, since "caught up" must appear although notifications exist.
        server().withState([&](standin::State &state) {
            if (unreadOnly) {
                for (Json &n : state.notifications)
                    n["is_read"] = true;
            } else {
                state.notifications.clear();
            }
        });
        app().signIn();
        app().show();
        app().router().go(QStringLiteral("/notifications"));
        auto *screen = app().root->findChild<NotificationsScreen *>();
        settle(screen);
        screen->_switch(unreadOnly);
        // Waits again because switching to the unread filter starts a new load.
        settle(screen);
        QCOMPARE(screen->contentKind(), NotificationsScreen::ContentKind::empty);
        auto *empty = screen->content()->findChild<EmptyState *>();
        QVERIFY(empty);
        // Being created is not enough: the view must also be visible, which may take a few turns
        // of the event loop.
        QTRY_VERIFY(empty->isVisible());
        QVERIFY(!screen->markAllControl()->hasAction());
        QVERIFY(screen->content()->findChildren<DisplayText *>().size() >= 2);
        bool found = false;
        // Looks for the title among all texts of the view, so the test does not depend on their
        // order.
        for (DisplayText *t : empty->findChildren<DisplayText *>())
            found = found || t->text() == title;
        QVERIFY(found);
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<AppIcons>("icon");
        QTest::newRow("join_request") << "join_request" << Tone::info << AppIcons::userPlus;
        QTest::newRow("invite_accepted") << "invite_accepted" << Tone::good << AppIcons::users;
        QTest::newRow("invite_declined") << "invite_declined" << Tone::bad << AppIcons::x;
        QTest::newRow("request_update") << "request_update" << Tone::neutral << AppIcons::briefcase;
        QTest::newRow("role_update") << "role_update" << Tone::info << AppIcons::shield;
        QTest::newRow("mention") << "mention" << Tone::info << AppIcons::message;
        QTest::newRow("payment_paid") << "payment_paid" << Tone::good << AppIcons::dollar;
        QTest::newRow("offer_withdrawn") << "offer_withdrawn" << Tone::bad << AppIcons::contract;
        QTest::newRow("offer_answered") << "offer_answered" << Tone::neutral << AppIcons::contract;
        QTest::newRow("revenue_paid") << "revenue_paid" << Tone::good << AppIcons::creditCard;
        QTest::newRow("revenue_rejected") << "revenue_rejected" << Tone::bad << AppIcons::creditCard;
        QTest::newRow("review_request") << "review_request" << Tone::info << AppIcons::star;
        QTest::newRow("timer_running") << "timer_running" << Tone::bad << AppIcons::clock;
        QTest::newRow("timer_paused") << "timer_paused" << Tone::bad << AppIcons::pause;
        QTest::newRow("task_idle") << "task_idle" << Tone::neutral << AppIcons::pause;
        QTest::newRow("task_review") << "task_review" << Tone::info << AppIcons::eye;
        QTest::newRow("task_not_started") << "task_not_started" << Tone::neutral << AppIcons::circle;
        QTest::newRow("task_digest") << "task_digest" << Tone::info << AppIcons::list;
        QTest::newRow("task_submitted") << "task_submitted" << Tone::info << AppIcons::send;
        QTest::newRow("task_returned") << "task_returned" << Tone::neutral << AppIcons::rotateCcw;
        QTest::newRow("task_approved") << "task_approved" << Tone::good << AppIcons::checkCircle;
        // A kind that is not in the table gets the neutral bell, so a new kind from the server
        // still has a look.
        QTest::newRow("unknown") << "member_joined" << Tone::neutral << AppIcons::bell;
        QTest::newRow("case matters") << "Invite" << Tone::neutral << AppIcons::bell;
        QTest::newRow("empty") << "" << Tone::neutral << AppIcons::bell;
    }
    void kinds()
    {
        QFETCH(QString, kind);
        QFETCH(Tone, tone);
        QFETCH(AppIcons, icon);
        // Needs no tile and no app; the look depends on the kind alone.
        const NotificationTile::KindLook look = NotificationTile::lookOf(kind);
        QCOMPARE(look.tone, tone);
        QCOMPARE(look.icon, icon);
    }

    void tileShowsWhatTheNotificationHas()
    {
        m_app = std::make_unique<test::HostedApp>(1100, 760);
        AppNotification n = notification(1, false, QDateTime(QDate(2026, 3, 10), QTime(9, 5)), QStringLiteral("offer"));
        // Contains markup on purpose: the tags must come out as plain characters in the view and
        // in the accessible name.
        n.title = QStringLiteral("<b>Omar</b> sent an offer");
        n.actor = NotificationActor{QStringLiteral("Omar Haddad"), std::nullopt};
        int activated = 0;
        auto *unread = app().place(new NotificationTile(n, [&] { ++activated; }));
        // Read, without an actor and without a callback, as a counterpart to the first tile.
        auto *read = app().place(new NotificationTile(notification(2, true, n.createdAt), {}));
        const AppColors &colors = AppThemeContext::colors(unread);
        QVERIFY(unread->avatar());
        QCOMPARE(unread->avatar()->name(), QStringLiteral("Omar Haddad"));
        QVERIFY(!read->avatar());
        // The two characters are the Unicode marks that open and close a directional isolate, so a
        // title in another script cannot reorder the text around it.
        QCOMPARE(unread->titleView()->text(), QChar(0x2068) + n.title + QChar(0x2069)); // never markup, isolated
        QVERIFY(!unread->bodyView()->isVisible());
        QCOMPARE(unread->timeView()->text(), QStringLiteral("09:05"));
        QCOMPARE(unread->dotColor(), colors.accent);
        // The dot of a read tile is fully transparent.
        QCOMPARE(read->dotColor().alpha(), 0);
        for (QWidget *tile : {static_cast<QWidget *>(unread), static_cast<QWidget *>(read)}) {
            // A pointer that happens to rest over the window would give a tile its hover colour,
            // so both are told that it has left before the colours are compared.
            QEvent leave(QEvent::Leave); // wherever the pointer rests
            QApplication::sendEvent(tile, &leave);
        }
        QCOMPARE(read->background(), colors.surface);
        QCOMPARE(unread->background().rgb(), colors.accentSoft.rgb());
        // rgb() ignores alpha, so the strength is checked on its own. A difference of 1 is allowed
        // because halving an odd alpha has to round.
        QVERIFY(qAbs(unread->background().alpha() - colors.accentSoft.alpha() / 2) <= 1); // half as strong
        QCOMPARE(unread->accessibleName(), n.title);
        // Key presses go to the tile directly; Return and Space must each activate it once, which
        // makes 2.
        unread->setFocus(Qt::TabFocusReason);
        QTest::keyClick(unread, Qt::Key_Return);
        QTest::keyClick(unread, Qt::Key_Space);
        QCOMPARE(activated, 2);
    }

    void snapshots_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        // Four states in two looks give 8 rows; the four rows after the loop bring it to 12.
        for (const char *state : {"list", "empty", "caught_up", "error"}) {
            QTest::addRow("%s light 1100", state) << state << 1100 << false << "en";
            QTest::addRow("%s dark 600", state) << state << 600 << true << "en";
        }
        QTest::newRow("list dark 1100") << "list" << 1100 << true << "en";
        QTest::newRow("list light 600") << "list" << 600 << false << "en";
        QTest::newRow("list arabic 1100") << "list" << 1100 << false << "ar";
        QTest::newRow("list arabic 600") << "list" << 600 << true << "ar";
    }
    void snapshots()
    {
        QFETCH(QString, state);
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        m_app = std::make_unique<test::HostedApp>(width, 760);
        if (state == u"empty" || state == u"caught_up") {
            server().withState([&](standin::State &s) {
                if (state == u"empty")
                    s.notifications.clear();
                // In the empty state the list has just been cleared, so this loop does nothing
                // there.
                for (Json &n : s.notifications)
                    n["is_read"] = true;
            });
        }
        if (state == u"error")
            server().addFault(failing("GET", pagePath, 0ms, 0));
        app().signIn();
        // Theme and language are set before the window is shown, so the screen is created with
        // them.
        app().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        app().setLanguage(language);
        app().show();
        app().router().go(QStringLiteral("/notifications"));
        auto *screen = app().root->findChild<NotificationsScreen *>();
        settle(screen);
        // Marking everything read is not enough for this state: the filter for all would still
        // show the list.
        if (state == u"caught_up") {
            screen->_switch(true);
            settle(screen);
        }
        // State, theme, width and language are all in the name, so no two rows share one.
        const QString name = QStringLiteral("notifications_%1_%2_%3_%4")
                                 .arg(state, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                 .arg(width)
                                 .arg(language);
        const QImage image = app().snapshot(name);
        QVERIFY(!image.isNull());
    }
};

// Unlike the data tests this one needs widgets, and this macro creates the QApplication for them.
QTEST_MAIN(TestNotificationsScreen)
#include "test_notifications_screen.moc"
