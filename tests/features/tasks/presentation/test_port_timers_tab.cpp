// The timers tab of a port under the program's root view, against the stand-in, with a hand-run
// clock in a time zone that changes to summer time (Europe/Berlin).
#include "core/run_detached.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/error_state.h"
#include "features/tasks/application/time_labels.h"
#include "features/tasks/presentation/live_clock.h"
#include "features/tasks/presentation/port_timers_tab.h"
#include "features/tasks/presentation/task_buttons.h"
#include "features/tasks/presentation/task_detail.h"
#include "l10n/app_localizations.h"
#include "support/app_fixture.h"
#include "task_form_stage.h"

#include "../../ports/presentation/port_tab_support.h"

#include <QTest>

using namespace velmora;
using standin::Json;
using test::await;
using test::HostedApp;

namespace {

constexpr char NQ4TZP[] = "NQ4TZP"; // dilnoza owns it; Aiko (3) and Lena (4) are members
constexpr char B7KW2R[] = "B7KW2R"; // dilnoza is a plain member
constexpr char H3MV9C[] = "H3MV9C"; // dilnoza's closed port

QString iso(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs).replace(QStringLiteral("+00:00"), QStringLiteral("Z"));
}

// The one name fills both the username and the full name, so the text on screen is the same
// whichever of the two a widget reads.
Json person(qint64 id, const char *name)
{
    return {{"id", id}, {"username", name}, {"full_name", name}};
}

// An entry still running has no ended_at and carries 0 seconds, so a stopwatch can only get its
// figure from started_at and the clock. User 1 is named Dilnoza and any other id Lena, so pass 1
// or 4. The key and title stay those of HRB-7 whatever the task id.
Json runningEntry(qint64 id, qint64 taskId, qint64 userId, const QDateTime &start)
{
    return {{"id", id},
            {"task", taskId},
            {"user", person(userId, userId == 1 ? "Dilnoza Karimova" : "Lena Weber")},
            {"started_at", iso(start).toStdString()},
            {"is_running", true},
            {"seconds", 0},
            {"task_key", "HRB-7"},
            {"task_title", "Offline maps"}};
}

// The end is worked out from the start plus the seconds, so the two ways of reading the duration
// agree. Only the id, start and length vary, which lets the paging test tell entries apart by id.
Json stoppedEntry(qint64 id, const QDateTime &start, qint64 seconds)
{
    return {{"id", id},
            {"task", 7},
            {"user", person(4, "Lena Weber")},
            {"started_at", iso(start).toStdString()},
            {"ended_at", iso(start.addSecs(seconds)).toStdString()},
            {"is_running", false},
            {"seconds", seconds},
            {"task_key", "HRB-7"},
            {"task_title", "Offline maps"}};
}

// Whether more pages follow is told by "next" alone: a link or null. The count stays 99 whatever
// is listed, so after a last page of few entries a comparison with the count would wrongly promise
// more.
std::string logPage(const std::vector<Json> &entries, bool more)
{
    return Json{{"count", 99}, {"next", more ? Json("http://x/?page=2") : Json()}, {"results", entries}}.dump();
}

// Flattens the recorded pairs to "key=value" strings in their recorded order. Callers compare
// these as lists, so the order of the parameters matters to them.
QStringList queryOf(const Json &request)
{
    QStringList out;
    for (const auto &pair : request["query"])
        out << QString::fromStdString(pair[0].get<std::string>() + "=" + pair[1].get<std::string>());
    return out;
}

// One signed-in program with one timers tab in it. Script the answers first, then call open(),
// then look widgets up: the lookups go through the tab, which is null until open() has placed it.
struct TimersStage {
    explicit TimersStage(std::optional<QDateTime> start = std::nullopt, int width = 1100)
        : app(width, 760, false, start)
    {
        app.signIn();
    }
    // The body runs before the members are destroyed, so sheets left open by a failed check are
    // closed while the program still exists. The loop ends only because dismissing the top overlay
    // brings up the next one or none.
    ~TimersStage()
    {
        while (ModalOverlay *top = ModalOverlay::top())
            top->dismiss();
        QApplication::processEvents();
    }

    // Places the tab and waits up to 10 s for its first load. A timeout only warns, so the test
    // goes on and fails at its own checks. The last round of events lets the loaded content be
    // built before anything is looked up.
    _PortTimersTabState *open(const QString &uid, bool closed = false)
    {
        tab = app.place(new PortTimersTab(uid, closed), 1);
        _PortTimersTabState *state = tab->state();
        if (!QTest::qWaitFor([state] { return !state->isLoading(); }, 10000))
            qWarning("the tab did not load");
        QApplication::processEvents();
        return state;
    }
    // Start times in the fixtures must be taken from this clock rather than the system's, or the
    // elapsed figures would not match the expected ones.
    QDateTime now() const { return app.services->now(); }
    void script(const std::string &path, const std::string &body, std::chrono::milliseconds delay = {}, int status = 200)
    {
        // Only a port's requests: the shell's own look at the running timers goes through.
        app.server->addFault(
            {.method = "GET", .path = path, .status = status, .body = body, .headDelay = delay, .query = "port="});
    }
    // Keeps the server's order, so back() is the latest matching request. Both the method and the
    // whole path must match, which keeps the log's requests apart from the summary's.
    std::vector<Json> sent(const std::string &method, const std::string &path) const
    {
        std::vector<Json> out;
        for (const auto &entry : app.server->requests())
            if (entry["method"] == method && entry["path"] == path)
                out.push_back(entry);
        return out;
    }
    // Gives an empty list when nothing was sent. A check that a parameter is absent would pass on
    // that too, so wait for the load before asking.
    QStringList lastQuery(const std::string &path) const
    {
        const auto all = sent("GET", path);
        return all.empty() ? QStringList() : queryOf(all.back());
    }
    // Searches the tab's present content by object name and gives null when there is no content or
    // no match. Tests look a widget up again after a load, since the content may have been
    // rebuilt.
    template <typename W> W *find(const QString &name) const
    {
        QWidget *content = tab->state()->content();
        return content ? content->findChild<W *>(name) : nullptr;
    }
    template <typename W> QList<W *> all(const QString &name) const
    {
        QWidget *content = tab->state()->content();
        return content ? content->findChildren<W *>(name) : QList<W *>();
    }
    // A missing figure reads as an empty string, so comparing it with a real value fails cleanly
    // instead of following a null pointer.
    QString statValue(const QString &name) const
    {
        _Stat *stat = find<_Stat>(name);
        return stat ? test::readable(stat->value()->text()) : QString();
    }
    // Moves the hand-run clock, then handles pending events so that the widgets have caught up
    // before the next check.
    void advance(std::chrono::milliseconds step)
    {
        app.clock.advance(step);
        QApplication::processEvents();
    }
    // Picks the sheet's tile of that label.
    void pick(const QString &label)
    {
        // The sheet must be open before its tiles can be searched, and the final wait needs every
        // overlay closed, not just this one. A failed check here returns from this helper only;
        // the calling test is marked failed but carries on.
        QTRY_VERIFY(ModalOverlay::top());
        SelectTile *tile = test::sheetTile(label);
        QVERIFY2(tile, qPrintable(label));
        tile->activate();
        QTRY_COMPARE(ModalOverlay::openCount(), 0);
    }

    HostedApp app;
    PortTimersTab *tab = nullptr;
};

// Built on first use and kept until the process ends, so the reference stays valid. Expected texts
// come from here rather than being spelled out, so rewording a translation does not break the
// tests.
const AppLocalizations &en()
{
    static std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(u"en");
    return *l10n;
}

} // namespace

// Each test function builds its own TimersStage, so clock, filters, scripted answers and recorded
// requests don't carry over from one to the next. The functions ending in _data supply the rows
// for the test of the same name.
class TestPortTimersTab : public QObject {
    Q_OBJECT

private slots:
    void requests_data()
    {
        // Each row gives local time now, the period and the UTC start expected in the request.
        // Midnight in Berlin is 23:00Z the day before in winter time and 22:00Z in summer time, so
        // the start needs the offset of its own day, not that of now.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("since");
        // Berlin goes to summer time on Sunday 29 March 2026.
        QTest::newRow("week on a weekday") << QDateTime(QDate(2026, 3, 25), QTime(10, 0)) << "week"
                                           << "2026-03-22T23:00:00.000Z";
        // Sunday closes the week that began on Monday 23 March. That midnight was still in winter
        // time, hence 23:00Z on the 22nd, although now is already in summer time.
        QTest::newRow("week on a Sunday, across the change") << QDateTime(QDate(2026, 3, 29), QTime(12, 0)) << "week"
                                                             << "2026-03-22T23:00:00.000Z";
        // At 00:30 local time it is still 22:30Z on Sunday, so a week counted in UTC days would
        // start seven days too early. The new week starts at Monday's local midnight, 22:00Z on
        // the 29th.
        QTest::newRow("week on a Monday") << QDateTime(QDate(2026, 3, 30), QTime(0, 30)) << "week"
                                          << "2026-03-29T22:00:00.000Z";
        QTest::newRow("today") << QDateTime(QDate(2026, 3, 30), QTime(9, 0)) << "today" << "2026-03-29T22:00:00.000Z";
        // Now is in summer time but 1 March was not, so the month starts at 23:00Z on 28 February.
        QTest::newRow("month") << QDateTime(QDate(2026, 3, 30), QTime(9, 0)) << "month" << "2026-02-28T23:00:00.000Z";
        QTest::newRow("all time sends no since") << QDateTime(QDate(2026, 3, 30), QTime(9, 0)) << "all" << "";
    }
    // A manager's member goes with both requests, which share the period's start.
    void requests()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, period);
        QFETCH(QString, since);
        TimersStage stage(now);
        _PortTimersTabState *tab = stage.open(NQ4TZP);
        // The member picker is there only for someone who manages the port, so this has to hold
        // before it is looked up.
        QVERIFY(tab->_manage());
        stage.find<PickerButton>(QStringLiteral("memberPicker"))->activate();
        stage.pick(QStringLiteral("Aiko Sato"));
        QTRY_VERIFY(!tab->isLoading());
        tab->setPeriod(period);
        QTRY_VERIFY(!tab->isLoading());
        QStringList expected{QStringLiteral("port=101")};
        if (!since.isEmpty())
            expected << QStringLiteral("since=") + since;
        expected << QStringLiteral("user=3");
        QCOMPARE(stage.lastQuery("/ports/timers/summary/"), expected);
        // The log's query may go on with paging parameters, so only its beginning is compared,
        // while the summary's must match in full.
        QCOMPARE(stage.lastQuery("/ports/timers/").mid(0, expected.size()), expected);
        QCOMPARE(stage.find<PickerButton>(QStringLiteral("memberPicker"))->label(), QStringLiteral("Aiko Sato"));
    }

    // The member stays through another port: a plain member never sends it, a port without that
    // member reads "Everyone" while still asking for it.
    void memberFilterAcrossPorts()
    {
        TimersStage stage;
        _PortTimersTabState *tab = stage.open(NQ4TZP);
        auto *picker = stage.find<PickerButton>(QStringLiteral("memberPicker"));
        picker->activate();
        stage.pick(QStringLiteral("Aiko Sato"));
        QTRY_COMPARE(tab->user(), std::optional<qint64>(3));

        // Dismissal keeps the choice.
        stage.find<PickerButton>(QStringLiteral("memberPicker"))->activate();
        QTRY_VERIFY(ModalOverlay::top());
        ModalOverlay::top()->dismiss();
        QTRY_COMPARE(ModalOverlay::openCount(), 0);
        QCOMPARE(tab->user(), std::optional<qint64>(3));

        stage.tab->state()->setUid(H3MV9C);
        // Waiting for loading to end is not enough, because the former port may still be the one
        // held. The uid check makes sure the answer belongs to the new port.
        QTRY_VERIFY(!tab->isLoading() && tab->port() && tab->port()->uid == H3MV9C);
        QVERIFY(stage.lastQuery("/ports/timers/summary/").contains(QStringLiteral("user=3")));
        QCOMPARE(stage.find<PickerButton>(QStringLiteral("memberPicker"))->label(), en().taskTimersEveryone());

        stage.tab->state()->setUid(B7KW2R);
        QTRY_VERIFY(!tab->isLoading() && tab->port() && tab->port()->uid == B7KW2R);
        QVERIFY(!tab->_manage());
        // The list is joined first because contains() on a list matches whole items, and "user="
        // has to be found whatever id follows it.
        for (const char *path : {"/ports/timers/summary/", "/ports/timers/"})
            QVERIFY(!stage.lastQuery(path).join(u'&').contains(QStringLiteral("user=")));
        QVERIFY(stage.find<DisplayText>(QStringLiteral("onlyYours")));
        QVERIFY(!stage.find<PickerButton>(QStringLiteral("memberPicker")));

        // "Everyone" clears it.
        stage.tab->state()->setUid(NQ4TZP);
        QTRY_VERIFY(!tab->isLoading() && tab->port() && tab->port()->uid == NQ4TZP);
        stage.find<PickerButton>(QStringLiteral("memberPicker"))->activate();
        stage.pick(en().taskTimersEveryone());
        // The filter outlived the visit to a port where it was not sent, so there is still a
        // choice to clear. An empty optional stands for everyone.
        QTRY_COMPARE(tab->user(), std::nullopt);
        QTRY_VERIFY(!tab->isLoading());
        QVERIFY(!stage.lastQuery("/ports/timers/summary/").join(u'&').contains(QStringLiteral("user=")));
    }

    // Running figures grow with the clock; two timers on one task count twice; the quiet reload a
    // minute on takes a new base, and a failing one changes nothing on screen.
    void liveFigures()
    {
        TimersStage stage;
        const QDateTime now = stage.now();
        // Two timers run on task 7, started 100 s and 40 s ago by different users. The second
        // member and second task have 0 seconds and no timer, which gives the shortest bar and a
        // line that must not grow.
        const Json summary{
            {"total", 3600},
            {"running", {runningEntry(1, 7, 1, now.addSecs(-100)), runningEntry(2, 7, 4, now.addSecs(-40))}},
            {"users",
             {{{"user", person(1, "Dilnoza Karimova")}, {"seconds", 500}, {"entries", 2}, {"running", true}},
              {{"user", person(3, "Aiko Sato")}, {"seconds", 0}, {"entries", 1}, {"running", false}}}},
            {"tasks",
             {{{"task", {{"id", 7}, {"key", "HRB-7"}, {"title", "Offline maps"}, {"group", "progress"}}}, {"seconds", 600}},
              {{"task", {{"id", 8}, {"key", "HRB-8"}, {"title", "Payments"}, {"group", "done"}}}, {"seconds", 0}}}}};
        stage.script("/ports/timers/summary/", summary.dump());
        stage.script("/ports/timers/", logPage({runningEntry(1, 7, 1, now.addSecs(-100))}, false));
        _PortTimersTabState *tab = stage.open(NQ4TZP);
        QVERIFY(tab->clock()->isRunning());

        const auto memberBars = stage.all<_Bar>(QStringLiteral("memberBar"));
        const auto taskBars = stage.all<_Bar>(QStringLiteral("taskBar"));
        QCOMPARE(memberBars.size(), 2);
        QCOMPARE(taskBars.size(), 2);
        QCOMPARE(stage.statValue(QStringLiteral("tracked")), QStringLiteral("1h"));
        QCOMPARE(memberBars[0]->value(), QStringLiteral("8m 20s"));
        QCOMPARE(taskBars[0]->value(), QStringLiteral("10m"));
        // A line of 0 seconds still shows a sliver; the longest fills the track.
        QCOMPARE(memberBars[1]->share(), 0.02);
        QCOMPARE(memberBars[0]->share(), 1.0);
        // The second task is in the group "done", and its title is struck through for that.
        QVERIFY(taskBars[1]->label()->strikeOut());
        QVERIFY(qAbs(memberBars[1]->fill().width() - 0.02 * memberBars[1]->width()) < 1.0);

        // One second on, the total gains 2 s for two timers: 3600 becomes 3602, or 1h 2s. Dilnoza
        // has one timer and goes from 500 to 501 s; task 7 has both and goes from 600 to 602 s.
        stage.advance(std::chrono::seconds(1));
        QCOMPARE(stage.statValue(QStringLiteral("tracked")), QStringLiteral("1h 2s"));
        QCOMPARE(memberBars[0]->value(), QStringLiteral("8m 21s"));
        QCOMPARE(taskBars[0]->value(), QStringLiteral("10m 2s"));
        QCOMPARE(taskBars[1]->value(), QStringLiteral("0s"));
        QStringList watches;
        for (DisplayText *watch : stage.all<DisplayText>(QStringLiteral("stopwatch")))
            watches << watch->text();
        // The stopwatches count from each start: 100 + 1 s reads 0:01:41 and 40 + 1 s reads
        // 0:00:41.
        QCOMPARE(watches, (QStringList{QStringLiteral("0:01:41"), QStringLiteral("0:00:41")}));
        QCOMPARE(stage.find<DisplayText>(QStringLiteral("duration"))->text(), QStringLiteral("0:01:41"));

        // A minute on: the quiet reload's answer is the new base.
        stage.script("/ports/timers/summary/", Json{{"total", 7200}}.dump());
        stage.script("/ports/timers/", logPage({}, false));
        stage.advance(std::chrono::seconds(59));
        QTRY_COMPARE(stage.statValue(QStringLiteral("tracked")), QStringLiteral("2h"));
        // The new answer lists no running timer, so nothing needs to tick and the clock stops.
        QVERIFY(!tab->clock()->isRunning());

        // A quiet failure shows nothing.
        test::ToastLog toasts;
        // The reload each minute does not depend on the live clock, which stands still by now. The
        // count of requests proves that the failing answer was really fetched before the checks
        // for an unchanged screen.
        stage.script("/ports/timers/summary/", R"({"detail": "down"})", {}, 500);
        const size_t before = stage.sent("GET", "/ports/timers/summary/").size();
        stage.advance(std::chrono::seconds(60));
        QTRY_COMPARE(stage.sent("GET", "/ports/timers/summary/").size(), before + 1);
        QTRY_VERIFY(!tab->isLoading());
        QApplication::processEvents();
        QVERIFY(!tab->errorState());
        QCOMPARE(stage.statValue(QStringLiteral("tracked")), QStringLiteral("2h"));
        QVERIFY(toasts.messages.isEmpty());
    }

    // The demo as the stand-in starts it: Aiko and Tom both on the 3G bug, so its line grows 2 s a
    // second while each of them grows 1 s, and the tracked time grows with all three running.
    void demoTwoTimersOnOneTask()
    {
        TimersStage stage;
        _PortTimersTabState *tab = stage.open(NQ4TZP);
        tab->setPeriod(QStringLiteral("all"));
        QTRY_VERIFY(!tab->isLoading());
        // A copy, so the loaded seconds stay at hand as the base for the figures expected a second
        // later.
        const TimerSummary summary = *tab->summary();
        QCOMPARE(summary.running.size(), 3);
        QCOMPARE(stage.statValue(QStringLiteral("runningCount")), QStringLiteral("3"));
        QCOMPARE(stage.all<DisplayText>(QStringLiteral("stopwatch")).size(), 3);
        const auto taskBars = stage.all<_Bar>(QStringLiteral("taskBar"));
        const auto memberBars = stage.all<_Bar>(QStringLiteral("memberBar"));
        QCOMPARE(taskBars.size(), summary.tasks.size());
        QCOMPARE(memberBars.size(), summary.users.size());
        qsizetype bug = -1;
        for (qsizetype i = 0; i < summary.tasks.size(); ++i)
            if (summary.tasks[i].title == u"Berth map loads slowly on 3G")
                bug = i;
        // Guards the indexing below: without a matching title the index would still be -1. Bars
        // and summary lines share the same order, so one index serves both.
        QVERIFY(bug >= 0);
        QCOMPARE(taskBars[bug]->value(), spentLabel(en(), summary.tasks[bug].seconds));

        stage.advance(std::chrono::seconds(1));
        QCOMPARE(taskBars[bug]->value(), spentLabel(en(), summary.tasks[bug].seconds + 2));
        QCOMPARE(stage.statValue(QStringLiteral("tracked")), test::readable(spentLabel(en(), summary.total + 3)));
        QStringList pair;
        for (qsizetype i = 0; i < summary.users.size(); ++i) {
            const UserTotal &total = summary.users[i];
            // A member grows by 1 s only with a running timer; the others must keep their loaded
            // figure.
            QCOMPARE(memberBars[i]->value(), spentLabel(en(), total.seconds + (total.running ? 1 : 0)));
            if (total.user.id == 2 || total.user.id == 3)
                pair << test::readable(memberBars[i]->label()->text());
        }
        pair.sort();
        QCOMPARE(pair, (QStringList{QStringLiteral("Aiko Sato"), QStringLiteral("Tom Mercer")}));
    }

    // Repeated entries join once; a failed page toasts and can be retried; a page answering after
    // a newer load is dropped, as is an older load answering last.
    void pagingAndStaleness()
    {
        TimersStage stage;
        const QDateTime start = stage.now().addSecs(-7200);
        stage.script("/ports/timers/summary/", Json{{"total", 60}}.dump());
        stage.script("/ports/timers/", logPage({stoppedEntry(11, start, 60), stoppedEntry(12, start, 60)}, true));
        _PortTimersTabState *tab = stage.open(NQ4TZP);
        QCOMPARE(tab->entries().size(), 2);
        QVERIFY(stage.find<AppButton>(QStringLiteral("showMore")));

        test::ToastLog toasts;
        // A failed page must leave both the entries and the page number alone. The page stays 1,
        // so the retry asks for page 2 again instead of skipping it.
        stage.script("/ports/timers/", R"({"detail": "Try later."})", {}, 503);
        stage.find<AppButton>(QStringLiteral("showMore"))->activate();
        QTRY_VERIFY(!tab->isLoadingMore());
        QTRY_COMPARE(toasts.messages.size(), 1);
        QCOMPARE(tab->entries().size(), 2);
        QCOMPARE(tab->page(), 1);

        // Entry 12 comes again, as happens when new entries push older ones onto the next page.
        // Two held plus two received makes three, not four.
        stage.script("/ports/timers/", logPage({stoppedEntry(12, start, 60), stoppedEntry(13, start, 60)}, false));
        stage.find<AppButton>(QStringLiteral("showMore"))->activate();
        QTRY_VERIFY(!tab->isLoadingMore());
        QCOMPARE(tab->entries().size(), 3);
        QCOMPARE(tab->entries().last().id, 13);
        QCOMPARE(tab->page(), 2);
        QVERIFY(!tab->hasMore());
        QVERIFY(stage.lastQuery("/ports/timers/").contains(QStringLiteral("page=2")));

        // "Show more", then another period before its answer.
        stage.script("/ports/timers/summary/", Json{{"total", 60}}.dump());
        stage.script("/ports/timers/", logPage({stoppedEntry(21, start, 60)}, true));
        tab->setPeriod(QStringLiteral("month"));
        QTRY_VERIFY(!tab->isLoading());
        QTRY_VERIFY(stage.find<AppButton>(QStringLiteral("showMore")));
        const QStringList monthQuery = stage.lastQuery("/ports/timers/");
        stage.script("/ports/timers/", logPage({stoppedEntry(31, start, 60)}, false), std::chrono::milliseconds(300));
        stage.find<AppButton>(QStringLiteral("showMore"))->activate();
        // The period may change only once page 2 has been asked for; otherwise the late answer
        // this case is about would never be under way.
        QTRY_VERIFY(queryOf(stage.sent("GET", "/ports/timers/").back()).contains(QStringLiteral("page=2")));
        // The page keeps the start of the load it extends.
        QCOMPARE(queryOf(stage.sent("GET", "/ports/timers/").back()).mid(0, 2), monthQuery.mid(0, 2));
        tab->setPeriod(QStringLiteral("all"));
        QTRY_VERIFY(!tab->isLoadingMore() && !tab->isLoading());
        QCOMPARE(tab->page(), 1);
        // Entry 31 exists only in the delayed page, so finding it would mean a stale page had been
        // joined to the newer list.
        for (const TimerEntry &entry : tab->entries())
            QVERIFY(entry.id != 31);

        // An older load answering last is dropped: the week's load is held back, the newer
        // all-time one (which sends no "since") answers first.
        tab->setPeriod(QStringLiteral("week"));
        QTRY_VERIFY(!tab->isLoading());
        // Added directly rather than through script(), which matches on "port=" and so would fit
        // both loads. Matching on "since=" holds back the week's request alone.
        stage.app.server->addFault({.method = "GET", .path = "/ports/timers/summary/", .status = 200,
                                    .body = Json{{"total", 111}}.dump(), .headDelay = std::chrono::milliseconds(300),
                                    .query = "since="});
        stage.script("/ports/timers/summary/", Json{{"total", 222}}.dump());
        auto older = tab->_reload();
        tab->setPeriod(QStringLiteral("all"));
        // Waiting for the older load to finish brings its late answer of 111 in before the total
        // is checked. Without this the check could pass on 222 before the older answer had a
        // chance to overwrite it.
        await(std::move(older));
        QTRY_VERIFY(!tab->isLoading());
        QTRY_COMPARE(tab->summary()->total, 222);
    }

    void pauseAndOpen()
    {
        TimersStage stage;
        const TaskItem task = await(TasksApi(stage.app.services->api()).tasks({.port = 101})).first();
        const Json summary{{"total", 10},
                           {"running", {runningEntry(1, task.id, 1, stage.now().addSecs(-5)),
                                        runningEntry(2, task.id, 4, stage.now().addSecs(-5))}},
                           {"tasks", {{{"task", {{"id", 999999}, {"key", "GONE-1"}, {"title", "Gone"}}}, {"seconds", 10}}}}};
        stage.script("/ports/timers/summary/", summary.dump());
        _PortTimersTabState *tab = stage.open(NQ4TZP);
        // Only the user's own entry can be paused.
        const auto pauses = stage.all<AppButton>(QStringLiteral("pause"));
        QCOMPARE(pauses.size(), 1);
        pauses.first()->activate();
        QCOMPARE(tab->pausing(), std::optional<qint64>(task.id));
        QVERIFY(stage.find<AppButton>(QStringLiteral("pause"))->isLoading());
        // A second pause while the first is still under way must send nothing, which the single
        // recorded POST confirms.
        runDetached("test", tab->_pause(tab->summary()->running.first()));
        QTRY_COMPARE(tab->pausing(), std::nullopt);
        const std::string pausePath = "/ports/tasks/" + std::to_string(task.id) + "/timer/pause/";
        QCOMPARE(stage.sent("POST", pausePath).size(), size_t(1));

        // A task that is gone: a toast, nothing opens.
        test::ToastLog toasts;
        runDetached("test", tab->_openTask(999999));
        QTRY_COMPARE(toasts.messages.size(), 1);
        // A detail view opened by mistake might appear only after pending events, so these run
        // before the checks that nothing opened.
        QApplication::processEvents();
        QCOMPARE(ModalOverlay::openCount(), 0);
        QVERIFY(stage.app.window->findChildren<TaskDetail *>().isEmpty());
    }

    void closedPortLog()
    {
        TimersStage stage;
        stage.script("/ports/timers/summary/", Json{{"total", 0}}.dump());
        stage.script("/ports/timers/", logPage({}, false));
        // With no entries in the log, the closed flag decides the text: the empty state shows the
        // note about a closed port.
        stage.open(H3MV9C, true);
        auto *empty = stage.find<EmptyState>(QStringLiteral("logEmpty"));
        QVERIFY(empty);
        QCOMPARE(empty->message()->text(), en().taskPortClosedNote());
    }

    void endLabel_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<std::optional<QDateTime>>("end");
        QTest::addColumn<QString>("expected");
        // From 22:00, 3000 s lead to 22:50 on the same day, and 7200 s to exactly 00:00 on the
        // 29th, the first moment that counts as another day.
        const QDateTime start(QDate(2026, 3, 28), QTime(22, 0));
        QTest::newRow("running") << start << std::optional<QDateTime>() << "now";
        QTest::newRow("same day") << start << std::optional<QDateTime>(start.addSecs(3000)) << "22:50";
        QTest::newRow("next day") << start << std::optional<QDateTime>(start.addSecs(7200)) << "date";
    }
    void endLabel()
    {
        QFETCH(QDateTime, start);
        QFETCH(std::optional<QDateTime>, end);
        QFETCH(QString, expected);
        TimersStage stage;
        _PortTimersTabState *tab = stage.open(NQ4TZP);
        TimerEntry entry;
        // The entry holds UTC times, as the server sends them, so the label has to convert back:
        // 21:50Z must read 22:50.
        entry.startedAt = start.toUTC();
        entry.endedAt = end ? std::optional<QDateTime>(end->toUTC()) : std::nullopt;
        const QString label = tab->_endLabel(entry);
        // Here "date" is a marker and not the expected text. The label needs the day and the time,
        // but the rest of the date's format is left open.
        if (expected == u"date")
            QVERIFY2(label.contains(u"29") && label.contains(u"00:00"), qPrintable(label));
        else
            QCOMPARE(label, expected);
    }

    void snapshots_data()
    {
        // The rows cover wide and narrow layouts, both themes, and Arabic for the right-to-left
        // layout.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("light-wide") << 1300 << false << "en";
        QTest::newRow("dark-wide") << 1300 << true << "en";
        QTest::newRow("light-narrow") << 480 << false << "en";
        QTest::newRow("dark-narrow-ar") << 480 << true << "ar";
        QTest::newRow("light-wide-ar") << 1100 << false << "ar";
    }
    void snapshots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        TimersStage stage(std::nullopt, width);
        // Theme, language and size are set before the tab opens, so it is built under them from
        // the start. The greater height brings more of the tab into the picture.
        stage.app.setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        stage.app.setLanguage(language);
        stage.app.resize(width, 1400);
        _PortTimersTabState *tab = stage.open(NQ4TZP);
        QVERIFY(tab->summary());
        // The row's name goes into the picture's name, for example timers_tab_dark-wide, so the
        // rows don't overwrite one another.
        const QImage image =
            stage.app.snapshot(QStringLiteral("timers_tab_") + QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY(!image.isNull());
    }
};

QTEST_MAIN(TestPortTimersTab)
#include "test_port_timers_tab.moc"
