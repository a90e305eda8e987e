// The running-timers block of the user's task list, under the program's root view, following the
// services' list of running timers with a hand-run clock.
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/views/display_text.h"
#include "features/tasks/application/time_labels.h"
#include "features/tasks/presentation/live_clock.h"
#include "features/tasks/presentation/running_timers.h"
#include "l10n/app_localizations.h"
#include "support/app_fixture.h"

#include <QTest>

using namespace velmora;
using test::HostedApp;

namespace {

// Builds a timer entry that is still running, so its elapsed time has to come from the start and
// the clock. The task id also ends up in the key (taskId 7 gives HRB-7), and user id 1 is the
// signed-in user whom place() passes to the block.
TimerEntry running(qint64 id, qint64 taskId, qint64 userId, const QDateTime &start)
{
    TimerEntry entry;
    entry.id = id;
    entry.taskId = taskId;
    entry.user.id = userId;
    entry.user.fullName = userId == 1 ? QStringLiteral("Dilnoza Karimova") : QStringLiteral("Lena Weber");
    entry.startedAt = start;
    entry.running = true;
    entry.taskKey = QStringLiteral("HRB-") + QString::number(taskId);
    entry.taskTitle = QStringLiteral("Offline maps for the harbour");
    entry.portName = QStringLiteral("Harbor mobile app");
    return entry;
}

// One signed-in program with the block on it. The callbacks capture this, so a stage is built as a
// local in its test and must neither move nor be copied once the block is placed.
struct BlockStage {
    explicit BlockStage(int width = 900) : app(width, 700)
    {
        // Signing in starts a read of the running timers. A timeout below only warns, so a late
        // answer could then still replace the list a test has set.
        app.signIn();
        // The sign-in's own look at the running timers ends before the test sets them.
        if (!QTest::qWaitFor([this] { return !app.services->runningTimers.value()->empty(); }, test::awaitLimitMs))
            qWarning("the running timers were not read");
    }
    void set(std::vector<TimerEntry> entries)
    {
        // Publishes a whole new list, since the shared one is const and cannot be edited in place.
        // The events run afterwards so that a placed block has followed the change before the test
        // looks at it.
        app.services->runningTimers.set(std::make_shared<const std::vector<TimerEntry>>(std::move(entries)));
        QApplication::processEvents();
    }
    _RunningTimers *place(std::optional<qint64> busy = std::nullopt)
    {
        // The two callbacks note the entry's id, not its task's id, while busy is matched against
        // the task's id.
        block = app.place(new _RunningTimers(1, busy, [this](TimerEntry e) { paused << e.id; },
                                             [this](TimerEntry e) { opened << e.id; }));
        QApplication::processEvents();
        return block;
    }
    // The time comes from the services' hand-run clock, so starts computed from it give exact
    // labels however slowly the test runs.
    QDateTime now() const { return app.services->now(); }

    HostedApp app;
    _RunningTimers *block = nullptr;
    QList<qint64> paused, opened;
};

const AppLocalizations &en()
{
    // Loaded on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(u"en");
    return *l10n;
}

} // namespace

// QTest runs each private slot as a test, and a slot ending in _data supplies the rows for the one
// it is named after. Each test builds its own stage, so lists and clock never carry over.
class TestRunningTimers : public QObject {
    Q_OBJECT

private slots:
    void nothingRunningTakesNoSpace()
    {
        BlockStage stage;
        // Signing in has already filled the list, so it has to be emptied before the block is
        // placed.
        stage.set({});
        _RunningTimers *block = stage.place();
        QCOMPARE(block->sizeHint().height(), 0);
        QVERIFY(!block->myTimer() && !block->teamTimers() && !block->clock());

        // Appears when a timer starts, and goes again with it.
        stage.set({running(1, 7, 1, stage.now().addSecs(-10))});
        QVERIFY(block->myTimer());
        stage.set({});
        QVERIFY(!block->myTimer());
        // The card is gone as soon as the list is set, but the height may follow with a later
        // layout pass, so it is polled.
        QTRY_COMPARE(block->sizeHint().height(), 0);
    }

    void split()
    {
        BlockStage stage;
        const QDateTime now = stage.now();
        // Two own entries: only the first shows, and neither among the team.
        stage.set({running(1, 7, 4, now.addSecs(-30)), running(2, 8, 1, now.addSecs(-20)),
                   running(3, 9, 1, now.addSecs(-10))});
        _RunningTimers *block = stage.place();
        QVERIFY(block->myTimer());
        // The first own entry in list order wins: id 2 started 20 seconds ago, while id 3 would
        // read 0:00:10.
        QCOMPARE(block->myTimer()->elapsed()->text(), QStringLiteral("0:00:20"));
        QCOMPARE(block->teamTimers()->entries().size(), 1);
        QCOMPARE(block->teamTimers()->entries().first().id, 1);
        // QRect::bottom() is y + height - 1, hence the extra 1. With a card at y 0 and height 80,
        // bottom is 79, and a team card at 92 gives 92 - 79 - 1 = 12.
        QCOMPARE(block->teamTimers()->y() - block->myTimer()->geometry().bottom() - 1, 12);

        // Ticks every second.
        stage.app.clock.advance(std::chrono::seconds(1));
        QCOMPARE(block->myTimer()->elapsed()->text(), QStringLiteral("0:00:21"));
        QCOMPARE(block->teamTimers()->elapsed().first()->text(), QStringLiteral("0:00:31"));

        // The actions get their entry.
        block->myTimer()->activate();
        // Pausing must not open the task as well. The opened list below holds 2 from the card and
        // 1 from the team row, with no second 2 from the button.
        block->myTimer()->pauseButton()->activate();
        block->teamTimers()->rows().first()->activate();
        QCOMPARE(stage.opened, (QList<qint64>{2, 1}));
        QCOMPARE(stage.paused, (QList<qint64>{2}));

        // Only teammates: the team card alone, with no gap above it.
        stage.set({running(1, 7, 4, now)});
        QVERIFY(!block->myTimer());
        QVERIFY(block->teamTimers());
        QApplication::processEvents();
        QCOMPARE(block->teamTimers()->y(), 0);
    }

    void longTimer_data()
    {
        // The offset is how long ago the timers started, so a negative one puts the start ahead of
        // the clock.
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("isLong");
        // Eight hours are 8 * 3600 = 28800 seconds, and the limit itself already counts as long.
        QTest::newRow("a second short of 8 hours") << qint64(28799) << false;
        QTest::newRow("8 hours") << qint64(28800) << true;
        QTest::newRow("a start in the future") << qint64(-50) << false;
    }
    void longTimer()
    {
        QFETCH(qint64, seconds);
        QFETCH(bool, isLong);
        BlockStage stage;
        const QDateTime now = stage.now();
        // One own and one team timer with the same start, so a single row checks the limit on both
        // cards.
        stage.set({running(1, 7, 1, now.addSecs(-seconds)), running(2, 8, 4, now.addSecs(-seconds))});
        _RunningTimers *block = stage.place();
        _MyTimer *mine = block->myTimer();
        const AppColors &colors = AppThemeContext::colors(block);
        QCOMPARE(mine->isLong(), isLong);
        QCOMPARE(mine->caption()->text(), isLong ? en().taskTimerLong() : en().taskTimerRunning());
        // The cards share the danger colour past the limit but differ below it: strong text for
        // the own timer, accent for the team.
        QCOMPARE(mine->elapsed()->color(), isLong ? colors.dangerText : colors.textStrong);
        QCOMPARE(block->teamTimers()->elapsed().first()->color(), isLong ? colors.dangerText : colors.accentText);
        // A start 50 seconds ahead must read as zero, not as a negative time.
        if (seconds < 0)
            QCOMPARE(mine->elapsed()->text(), QStringLiteral("0:00:00"));
    }

    void busyPauseLoads()
    {
        BlockStage stage;
        stage.set({running(1, 7, 1, stage.now().addSecs(-5))});
        // The 7 is the entry's task id; the entry itself has id 1.
        _RunningTimers *block = stage.place(7);
        QVERIFY(block->myTimer()->pauseButton()->isLoading());
        block->myTimer()->pauseButton()->activate();
        // While the button loads, activating it must not reach the callback, or one pause would be
        // sent twice.
        QVERIFY(stage.paused.isEmpty());
        // Clearing the busy task updates the placed block, and the button works again without a
        // new place().
        block->setBusy(std::nullopt);
        QVERIFY(!block->myTimer()->pauseButton()->isLoading());
        block->myTimer()->pauseButton()->activate();
        QCOMPARE(stage.paused, (QList<qint64>{1}));
    }

    // The demo as the stand-in starts it: the user's own timer, and the teammates: two on the 3G
    // bug, and Omar's left running past eight hours, in the danger colour; all ticking.
    void demoTimers()
    {
        BlockStage stage;
        // No set() here: the block shows the list that signing in brought.
        _RunningTimers *block = stage.place();
        QVERIFY(block->myTimer());
        QVERIFY(!block->myTimer()->isLong());
        QVERIFY(block->teamTimers());
        const QList<TimerEntry> team = block->teamTimers()->entries();
        QCOMPARE(team.size(), 4);
        const AppColors &colors = AppThemeContext::colors(block);
        QStringList onTheBug, pastEight;
        QStringList before;
        for (qsizetype i = 0; i < team.size(); ++i) {
            QVERIFY(team[i].user.id != 1);
            if (team[i].taskTitle == u"Berth map loads slowly on 3G")
                onTheBug << team[i].user.fullName;
            // The labels and the entries share one order, so index i joins a label to its
            // teammate.
            DisplayText *elapsed = block->teamTimers()->elapsed()[i];
            if (elapsed->color() == colors.dangerText)
                pastEight << team[i].user.fullName;
            else
                QCOMPARE(elapsed->color(), colors.accentText);
            before << elapsed->text();
        }
        // Sorted so that the check does not depend on the order of the team list.
        onTheBug.sort();
        QCOMPARE(onTheBug, (QStringList{QStringLiteral("Aiko Sato"), QStringLiteral("Tom Mercer")}));
        QCOMPARE(pastEight, QStringList{QStringLiteral("Omar Haddad")});

        const QString mine = block->myTimer()->elapsed()->text();
        stage.app.clock.advance(std::chrono::seconds(1));
        QVERIFY(block->myTimer()->elapsed()->text() != mine);
        for (qsizetype i = 0; i < team.size(); ++i)
            QCOMPARE(block->teamTimers()->elapsed()[i]->text(),
                     stopwatchLabel(team[i].liveSeconds(stage.now())));
        // The loop above compares with the advanced clock; this one shows that the text really
        // changed from before.
        QVERIFY(block->teamTimers()->elapsed().first()->text() != before.first());
    }

    // A language switch while the block shows reaches its texts.
    void followsTheLanguage()
    {
        BlockStage stage;
        stage.set({running(1, 7, 1, stage.now().addSecs(-60)), running(2, 8, 4, stage.now().addSecs(-60))});
        _RunningTimers *block = stage.place();
        QCOMPARE(block->myTimer()->caption()->text(), en().taskTimerRunning());
        stage.app.setLanguage(QStringLiteral("ar"));
        const std::unique_ptr<AppLocalizations> ar = lookupAppLocalizations(u"ar");
        // The card is asked for anew at each poll, so the check holds even if the switch replaces
        // it.
        QTRY_COMPARE(block->myTimer()->caption()->text(), ar->taskTimerRunning());
        QCOMPARE(block->myTimer()->pauseButton()->label(), ar->taskPause());
    }

    void snapshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("light-wide") << 1100 << false << "en";
        QTest::newRow("dark-wide") << 1100 << true << "en";
        QTest::newRow("light-narrow") << 480 << false << "en";
        QTest::newRow("dark-narrow-ar") << 480 << true << "ar";
    }
    void snapshots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        BlockStage stage(width);
        // Theme and language are set before the block is placed, so it is built with them.
        stage.app.setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        stage.app.setLanguage(language);
        const QDateTime now = stage.now();
        // Both looks are in one picture: 28900 and 30000 seconds are past the limit of 28800,
        // while 700 seconds (11:40) are not.
        stage.set({running(1, 7, 1, now.addSecs(-28900)), running(2, 8, 4, now.addSecs(-700)),
                   running(3, 9, 5, now.addSecs(-30000))});
        stage.place();
        // The row's tag is part of the name, so the four pictures do not overwrite one another.
        // The check is that a picture was taken, not what it shows.
        QVERIFY(!stage.app.snapshot(QStringLiteral("running_timers_") + QString::fromUtf8(QTest::currentDataTag())).isNull());
    }
};

QTEST_MAIN(TestRunningTimers)
#include "test_running_timers.moc"
