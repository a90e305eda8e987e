// The task detail under the program's root view, against the stand-in: rights, timer, status,
// entries, both frames and the editor hand-over.
#include "core/format/bidi.h"
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/images/net_photo.h"
#include "core/widgets/controls/chip_group.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/status_badge.h"
#include "features/tasks/data/tasks_api.h"
#include "features/tasks/presentation/live_clock.h"
#include "features/tasks/presentation/task_detail.h"
#include "features/tasks/presentation/task_editor.h"
#include "features/tasks/presentation/task_images.h"
#include "support/app_fixture.h"

#include <QLineEdit>
#include <QTest>

using namespace velmora;
using test::HostedApp;

namespace {

constexpr qint64 me = 1; // dilnoza, owner of the Harbor port and a member of Atlas

// The closed kinds differ from owner and member in the port's status alone, which lets the rows
// show that closing a port outranks the role.
enum class PortKind { none, owner, admin, member, closedOwner, closedMember };

// Builds the port for a kind without asking the server; none gives no port at all, as for a task
// outside any port.
std::optional<PortRef> portOf(PortKind kind)
{
    if (kind == PortKind::none)
        return std::nullopt;
    PortRef port;
    port.id = 101;
    port.uid = "NQ4TZP";
    port.name = "Harbor mobile app";
    port.status = "track";
    // An admin gets the role "member" here, so whatever rights the admin row shows come from the
    // isAdmin flag.
    port.role = kind == PortKind::owner || kind == PortKind::closedOwner ? "owner" : "member";
    port.isAdmin = kind == PortKind::admin;
    if (kind == PortKind::closedOwner || kind == PortKind::closedMember)
        port.status = "done";
    return port;
}

// Builds a task whose rights depend on the arguments alone. There is always one assignee, either
// the signed-in user or somebody else, and the time spent is set apart from the running timer, so
// a row can combine them freely.
TaskItem handMade(TaskGroup group, bool assigned, bool backlog, bool running, qint64 spent)
{
    TaskItem task;
    task.id = 9001; // unknown to the stand-in: its entries fail quietly
    task.portId = 101;
    task.key = "QRT";
    task.title = "Quarterly report";
    task.group = group;
    task.backlog = backlog;
    task.spent = spent;
    task.fetchedAt = QDateTime::currentDateTime();
    if (assigned)
        task.assignees = {{me, "dilnoza", "Dilnoza Karimova", std::nullopt}};
    else
        task.assignees = {{3, "aiko.s", "Aiko Sato", std::nullopt}};
    if (running)
        task.timerStartedAt = QDateTime::currentDateTime();
    return task;
}

// Gives the labels in display order, or an empty list when the detail offers no status choices, so
// that a row can expect either with one column.
QStringList chipLabels(TaskDetail *detail)
{
    QStringList labels;
    if (detail->statusChoices())
        for (Pressable *chip : detail->statusChoices()->chips())
            labels << static_cast<Chip *>(chip)->option().label;
    return labels;
}

// Needs a detail that shows status choices, as it does not check for them. The result is null when
// no chip has that label, and labels are compared as displayed, so the English texts have to be in
// use.
Chip *chipNamed(TaskDetail *detail, const QString &label)
{
    for (Pressable *chip : detail->statusChoices()->chips())
        if (static_cast<Chip *>(chip)->option().label == label)
            return static_cast<Chip *>(chip);
    return nullptr;
}

// Counts the reads of a task's entries since the server started. Opening a detail accounts for the
// first, so a reload shows as 2.
size_t timerLoads(HostedApp &app, qint64 task)
{
    return app.server->requestCount("GET", "/ports/tasks/" + std::to_string(task) + "/timers/");
}

} // namespace

// Test data columns keep their values in QVariant, which needs both enums declared as metatypes.
// The macro has to stand outside any namespace and before the first use in addColumn and QFETCH.
Q_DECLARE_METATYPE(PortKind)
Q_DECLARE_METATYPE(TaskGroup)

class TestTaskDetail : public QObject {
    Q_OBJECT

    struct Opened {
        // A plain pointer that does not own the widget; it is valid as long as the page keeps the
        // detail.
        TaskDetail *detail;
        QList<TaskItem> changes;
        int started = 0;
        int deleted = 0;
        int closed = 0;
    };

    // The detail in its side-pane frame on the page.
    std::shared_ptr<Opened> open(HostedApp &app, TaskItem task, std::optional<PortRef> port)
    {
        // Shared because each callback holds a copy: the record then lives as long as the detail
        // may still call back, even after open() has returned.
        auto opened = std::make_shared<Opened>();
        TaskDetail::Actions actions;
        actions.onChanged = [opened](const TaskItem &t) { opened->changes << t; };
        actions.onDeleted = [opened] { ++opened->deleted; };
        actions.onTimerStarted = [opened] { ++opened->started; };
        actions.onClose = [opened] { ++opened->closed; };
        opened->detail = app.place(new TaskDetail(TasksApi(app.services->api()), std::move(task), std::move(port), me,
                                                  actions),
                                   1);
        return opened;
    }

    // Reads the task from the server at the time of the call, so it carries whatever timers or
    // changes came before it. It waits for the answer, as demoPort does.
    TaskItem demoTask(HostedApp &app, qint64 id) { return test::await(TasksApi(app.services->api()).task(id)); }
    PortRef demoPort(HostedApp &app, const QString &uid) { return test::await(TasksApi(app.services->api()).port(uid)); }

private slots:
    void rights_data()
    {
        // The first six columns describe the task and the viewer's port, the rest what the detail
        // must show for them. An empty text or list stands for a part that is absent.
        QTest::addColumn<PortKind>("port");
        QTest::addColumn<TaskGroup>("group");
        QTest::addColumn<bool>("assigned");
        QTest::addColumn<bool>("backlog");
        QTest::addColumn<bool>("running");
        QTest::addColumn<qint64>("spent");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("button"); // "" when there is none
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("hint");
        const QString closedNote = "This port is closed, so its tasks are read-only.";
        const QString readOnly = "Only the port owner, an admin or an assignee can change this task.";
        const QString reviewHint = "This task is in review. Time is tracked again once it is back in progress.";
        const QString doneHint = "This task is done. Reopen it to track time.";
        // An assignee may move a task among these three; "Done" is added for the owner and the
        // admin.
        const QStringList three{"To do", "In progress", "In review"};
        const QStringList four = three + QStringList{"Done"};
        // Closing the port wins over both owning it and being assigned: no edit, no chips and no
        // timer button.
        QTest::newRow("closed port, owner") << PortKind::closedOwner << TaskGroup::todo << true << false << false
                                            << qint64(0) << closedNote << false << QStringList{} << "" << false << "";
        // A timer already running on a closed port can still be paused, or it would go on counting
        // with no way to stop it here.
        QTest::newRow("closed port, running") << PortKind::closedMember << TaskGroup::progress << true << false << true
                                              << qint64(50) << closedNote << false << QStringList{} << "Pause" << true
                                              << "";
        // A member who is not assigned gets the note alone, even though the task has 50 seconds on
        // it.
        QTest::newRow("reader") << PortKind::member << TaskGroup::progress << false << false << false << qint64(50)
                                << readOnly << false << QStringList{} << "" << false << "";
        // In review the assignee loses the status chips, and the timer button stays visible but
        // disabled, with a hint giving the reason.
        QTest::newRow("assignee in review") << PortKind::member << TaskGroup::review << true << false << false
                                            << qint64(0) << "" << false << QStringList{} << "Start" << false
                                            << reviewHint;
        // With time already spent the button reads "Resume" instead of "Start", here 90 seconds
        // against 0 in the row above.
        QTest::newRow("assignee, done") << PortKind::member << TaskGroup::done << true << false << false << qint64(90)
                                        << "" << false << QStringList{} << "Resume" << false << doneHint;
        QTest::newRow("assignee in todo") << PortKind::member << TaskGroup::todo << true << false << false << qint64(0)
                                          << "" << false << three << "Start" << true << "";
        // The owner needs no assignment: the task belongs to somebody else, yet editing, the four
        // groups and the timer are offered.
        QTest::newRow("owner") << PortKind::owner << TaskGroup::progress << false << false << false << qint64(60) << ""
                               << true << four << "Resume" << true << "";
        // The group decides whether time can be tracked, not the role: an admin may move this task
        // out of review but cannot start its timer there.
        QTest::newRow("admin") << PortKind::admin << TaskGroup::review << false << false << false << qint64(0) << ""
                               << true << four << "Start" << false << reviewHint;
        // The backlog takes away the timer button only; the owner can still edit the task and
        // choose a group.
        QTest::newRow("owner, backlog") << PortKind::owner << TaskGroup::todo << false << true << false << qint64(0)
                                        << "" << true << four << "" << false << "";
        // Without a port the assignment alone gives the right to change the status and track time,
        // but not to edit.
        QTest::newRow("no port, assignee") << PortKind::none << TaskGroup::progress << true << false << false
                                           << qint64(0) << "" << false << three << "Start" << true << "";
        QTest::newRow("no port, reader") << PortKind::none << TaskGroup::todo << false << false << false << qint64(0)
                                         << readOnly << false << QStringList{} << "" << false << "";
    }
    void rights()
    {
        QFETCH(PortKind, port);
        QFETCH(TaskGroup, group);
        QFETCH(bool, assigned);
        QFETCH(bool, backlog);
        QFETCH(bool, running);
        QFETCH(qint64, spent);
        QFETCH(QString, note);
        QFETCH(bool, edit);
        QFETCH(QStringList, chips);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        QFETCH(QString, hint);
        HostedApp app;
        app.signIn();
        auto opened = open(app, handMade(group, assigned, backlog, running, spent), portOf(port));
        TaskDetail *detail = opened->detail;
        // A missing note, button or hint is read as an empty text, so one comparison covers both
        // its absence and its wording.
        QCOMPARE(detail->note() ? detail->note()->text() : QString(), note);
        QCOMPARE(detail->editButton() != nullptr, edit);
        QCOMPARE(chipLabels(detail), chips);
        QCOMPARE(detail->timerButton() ? detail->timerButton()->label() : QString(), button);
        // The enabled column counts only where a button is expected; in the other rows its value
        // is not looked at.
        if (detail->timerButton())
            QCOMPARE(detail->timerButton()->hasAction(), enabled);
        QCOMPARE(detail->timerHint() ? detail->timerHint()->text() : QString(), hint);
        // A backlog task shows its badge and no timer panel.
        bool badge = false;
        // The search also returns badges that are hidden, so visibility is part of the test.
        for (StatusBadge *b : detail->findChildren<StatusBadge *>())
            badge = badge || (b->isVisible() && b->label() == "Backlog");
        QCOMPARE(badge, backlog);
        QCOMPARE(detail->timerCaption() != nullptr, !backlog);
    }

    // A backlog task asks for no entries: loaded at once, nothing sent.
    void backlogLoadsNoEntries()
    {
        HostedApp app;
        app.signIn();
        const TaskItem task = demoTask(app, 206);
        // Guards the demo data: were 206 no longer in the backlog, the checks below would test
        // something else.
        QVERIFY(task.backlog);
        auto opened = open(app, task, demoPort(app, "NQ4TZP"));
        // Checked without waiting, because a backlog task must count as loaded from the start and
        // not after an answer.
        QVERIFY(opened->detail->entriesLoaded());
        // Gives a request that was merely queued the chance to go out, so that the count of zero
        // means something.
        QApplication::processEvents();
        QCOMPARE(timerLoads(app, 206), 0u);
    }

    // The group the task has sends nothing; another one moves it, through the service's answer.
    void statusChoices()
    {
        HostedApp app;
        app.signIn();
        auto opened = open(app, demoTask(app, 204), demoPort(app, "NQ4TZP"));
        TaskDetail *detail = opened->detail;
        QTRY_VERIFY(detail->entriesLoaded());
        // Activating the chip of the current group still returns true, since the chip itself
        // works; what must not follow is a request or a busy state.
        QVERIFY(chipNamed(detail, "To do")->activate());
        QApplication::processEvents();
        QCOMPARE(app.server->requestCount("PATCH", "/ports/tasks/204/"), 0u);
        QVERIFY(!detail->isBusy());

        QVERIFY(chipNamed(detail, "In review")->activate());
        // Busy is checked before any events run: it has to be set together with the click, so that
        // a second change cannot start while the first is on its way. The timer button is held
        // back by the same state.
        QVERIFY(detail->isBusy());
        QVERIFY(detail->timerButton()->isLoading());
        QTRY_COMPARE(opened->changes.size(), 1);
        QCOMPARE(opened->changes[0].group, TaskGroup::review);
        // The callback and the view must agree on the task the server returned.
        QCOMPARE(detail->task().group, TaskGroup::review);
        QVERIFY(!detail->isBusy());
        // The chip is looked up again instead of kept from before, as the row of chips may have
        // been redrawn with the answer.
        QVERIFY(chipNamed(detail, "In review")->isChosen());
        const auto sent = *app.server->lastRequest("PATCH", "/ports/tasks/204/");
        // Spaces are removed so that the JSON layout does not matter. The body holds the changed
        // field alone, so a move cannot overwrite other fields with older values.
        QCOMPARE(QString::fromStdString(sent["body"].get<std::string>()).remove(' '), QStringLiteral("{\"group\":\"review\"}"));
    }

    // A refused change keeps the task shown and tells the user; onChanged is not called.
    void refusedMoveKeepsTheTask()
    {
        HostedApp app;
        app.signIn();
        TaskItem task = demoTask(app, 219); // of the closed Orchard port; the view is told otherwise
        PortRef port = demoPort(app, "H3MV9C");
        // With the real status the detail would offer no chips. Telling it that the port is open
        // lets the click through, and the refusal then comes from the server.
        port.status = "track";
        auto opened = open(app, task, port);
        QTRY_VERIFY(opened->detail->entriesLoaded());
        QVERIFY(chipNamed(opened->detail, "To do")->activate());
        QTRY_VERIFY(!opened->detail->isBusy());
        QTRY_VERIFY(currentToast(opened->detail));
        QCOMPARE(currentToast(opened->detail)->tone(), ToastTone::error);
        QVERIFY(opened->changes.isEmpty());
        // Compares the whole task, so a group changed ahead of the answer and not put back would
        // show here.
        QCOMPARE(opened->detail->task(), task);
    }

    // A start calls onTimerStarted and shows Pause; a pause does not call it.
    void startAndPause()
    {
        HostedApp app;
        app.signIn();
        auto opened = open(app, demoTask(app, 204), demoPort(app, "NQ4TZP"));
        TaskDetail *detail = opened->detail;
        // Waits for the first read to finish, so that the second one counted below can only come
        // from the start.
        QTRY_VERIFY(detail->entriesLoaded());
        QCOMPARE(detail->timerButton()->label(), QStringLiteral("Start"));
        QCOMPARE(detail->timerCaption()->text(), QStringLiteral("Time spent"));
        QVERIFY(detail->timerButton()->activate());
        QTRY_COMPARE(opened->changes.size(), 1);
        QCOMPARE(opened->started, 1);
        // The time of the start comes with the changed task, and the button and the caption follow
        // from it.
        QVERIFY(opened->changes[0].timerStartedAt);
        QCOMPARE(detail->timerButton()->label(), QStringLiteral("Pause"));
        QCOMPARE(detail->timerCaption()->text(), QStringLiteral("Your timer"));
        QVERIFY(detail->timerTotal()->isVisible());
        // The entries are read again, and now hold the running one.
        QTRY_COMPARE(timerLoads(app, 204), 2u);
        QTRY_VERIFY(!detail->entries().isEmpty());
        // The clock is polled, as it depends on the entries that arrive with the second read.
        QTRY_VERIFY(detail->clock()->isTicking());

        QVERIFY(detail->timerButton()->activate());
        QTRY_COMPARE(opened->changes.size(), 2);
        // Still 1: the pause reports a changed task through onChanged but must not count as
        // another start.
        QCOMPARE(opened->started, 1);
        QVERIFY(!detail->task().timerStartedAt);
        // Whether the button now reads "Start" or "Resume" depends on the time recorded, which so
        // short a run does not fix, so the check only rules out "Pause".
        QVERIFY(detail->timerButton()->label() != QStringLiteral("Pause"));
    }

    // A slow first load of the entries that answers after the one read after a start is dropped.
    void olderEntriesNeverReplaceNewer()
    {
        HostedApp app;
        app.signIn();
        const TaskItem task = demoTask(app, 204);
        // Has to be in place before the detail opens, since opening sends the first read. That
        // read is answered with an empty list after 1200 ms, long after the one that follows the
        // start.
        app.server->addFault({.method = "GET", .path = "/ports/tasks/204/timers/", .status = 200, .body = "[]",
                              .headDelay = std::chrono::milliseconds(1200)});
        auto opened = open(app, task, demoPort(app, "NQ4TZP"));
        TaskDetail *detail = opened->detail;
        // The start goes ahead while the first read is still open, which puts two reads under way
        // at once.
        QVERIFY(!detail->entriesLoaded());
        QVERIFY(detail->timerButton()->activate());
        QTRY_COMPARE(opened->started, 1);
        QTRY_VERIFY(!detail->entries().isEmpty());
        // Dropped answers count too, so 2 means that the late empty list has arrived. Without this
        // wait the next check could pass before the old answer had any chance to do harm. The
        // limit of 10 seconds leaves ample room for the delay.
        QTRY_COMPARE_WITH_TIMEOUT(detail->answeredLoads(), 2, 10000);
        QVERIFY(!detail->entries().isEmpty());
        // The person lines come from the entries, so they must have kept the newer list as well.
        QCOMPARE(detail->personLines().size(), 1);
    }

    // Per-person totals: grouped by user in order of first sight, running entries counting the
    // time since the load, the most time first.
    void personTotals()
    {
        const Person aiko{3, "aiko.s", "Aiko Sato", std::nullopt};
        const Person dilnoza{me, "dilnoza", "Dilnoza Karimova", std::nullopt};
        TimerEntry a;
        a.user = aiko;
        a.seconds = 100;
        TimerEntry b = a;
        b.user = dilnoza;
        b.seconds = 40;
        // Copied from b, so it belongs to the same person; only this entry runs and gets the time
        // since the load added.
        TimerEntry c = b;
        c.seconds = 50;
        c.running = true;
        // With 30 seconds since the load, the second person has 40 + 50 + 30 = 120, and the first
        // keeps 100 because nothing of theirs runs. The larger total leads although the other
        // person was seen first.
        const QList<_PersonTime> totals = _personTotals({a, b, c}, 30);
        QCOMPARE(totals.size(), 2);
        QCOMPARE(totals[0].user.id, me);
        QCOMPARE(totals[0].seconds, 120);
        // One running entry is enough to mark the whole line as running, even though b is stopped.
        QVERIFY(totals[0].running);
        QCOMPARE(totals[1].seconds, 100);
        QVERIFY(!totals[1].running);
        QVERIFY(_personTotals({}, 10).isEmpty());
    }

    // Two entries of the signed-in user make one line, read "You".
    void oneLinePerPerson()
    {
        HostedApp app;
        app.signIn();
        TasksApi api(app.services->api());
        // Each start and pause leaves one stopped entry, so the task has two of the same user
        // before the detail opens and reads them.
        for (int i = 0; i < 2; ++i) {
            test::await(api.startTimer(204));
            test::await(api.pauseTimer(204));
        }
        auto opened = open(app, demoTask(app, 204), demoPort(app, "NQ4TZP"));
        QTRY_VERIFY(opened->detail->entriesLoaded());
        QCOMPARE(opened->detail->entries().size(), 2);
        const auto lines = opened->detail->personLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].first, QStringLiteral("You"));
        // Both entries may be shorter than a second, yet the text for no time must stay away, as
        // there are entries to show.
        QVERIFY(!opened->detail->emptyTimeText());
    }

    // A newer value of the same task keeps the entries; another task clears them and reloads.
    void redrawWithAnotherValue()
    {
        HostedApp app;
        app.signIn();
        auto opened = open(app, demoTask(app, 201), demoPort(app, "NQ4TZP"));
        TaskDetail *detail = opened->detail;
        QTRY_VERIFY(detail->entriesLoaded());
        const QList<TimerEntry> entries = detail->entries();
        QVERIFY(!entries.isEmpty());
        // A copy of the shown task with a new title keeps its id, and the id decides whether the
        // entries still belong to it.
        TaskItem newer = detail->task();
        newer.title = "Berth map loads slowly on 3G and Edge";
        detail->setTask(newer);
        QCOMPARE(detail->entries(), entries);
        QVERIFY(detail->entriesLoaded());
        QCOMPARE(detail->titleText()->text(), newer.title);
        // Lets a queued request go out before the count, which must stay at the one read made on
        // opening.
        QApplication::processEvents();
        QCOMPARE(timerLoads(app, 201), 1u);

        detail->setTask(demoTask(app, 203));
        // The old entries have to go at once and not with the next answer, or they would stand
        // under the new task in the meantime.
        QVERIFY(detail->entries().isEmpty());
        QVERIFY(!detail->entriesLoaded());
        QTRY_VERIFY(detail->entriesLoaded());
        // One read for the new task: changing the task asks for its entries once.
        QCOMPARE(timerLoads(app, 203), 1u);
    }

    // Without time and entries the panel says so.
    void noTimeYet()
    {
        HostedApp app;
        app.signIn();
        auto opened = open(app, demoTask(app, 202), demoPort(app, "NQ4TZP"));
        QTRY_VERIFY(opened->detail->entriesLoaded());
        QVERIFY(opened->detail->entries().isEmpty());
        // Checked after the load, when an empty list means that there are no entries and not that
        // they are still on their way.
        QVERIFY(opened->detail->emptyTimeText());
        QCOMPARE(opened->detail->emptyTimeText()->text(), QStringLiteral("No time tracked yet."));
        QCOMPARE(opened->detail->findChild<DisplayText *>("unassigned") != nullptr, false);
    }

    // The modal frame: the key as title, the port as subtitle, Edit and Close. Edit opens the editor
    // on the task; its saved task replaces the shown one, and a delete there closes the detail.
    void modalFrameAndEditor()
    {
        HostedApp app;
        app.signIn();
        const TaskItem task = demoTask(app, 204);
        const PortRef port = demoPort(app, "NQ4TZP");
        QList<TaskItem> changes;
        int deleted = 0;
        auto *page = app.pageSurface();
        app.show();
        // The builder and the callbacks capture locals by reference, so the modal has to be closed
        // before the test returns; awaiting the result at the end sees to that. No onClose is
        // given, as the modal does the closing here.
        auto closing = showAppModal<bool>(page, [&](QWidget *parent) {
            TaskDetail::Actions actions;
            actions.onChanged = [&](const TaskItem &t) { changes << t; };
            actions.onDeleted = [&] { ++deleted; };
            return new TaskDetail(TasksApi(app.services->api()), task, port, me, actions, parent);
        });
        QTRY_VERIFY(ModalOverlay::top());
        auto *detail = ModalOverlay::top()->findChild<TaskDetail *>();
        QVERIFY(detail);
        // The same widget serves both frames, so this confirms which one it took before the rest
        // relies on it.
        QVERIFY(!detail->isSidePane());
        QVERIFY(detail->editButton());
        QTRY_VERIFY(detail->entriesLoaded());
        // Looks at the topmost modal at each call, since the stack changes as the editor opens and
        // closes. It gives null when there is no modal or when another one is on top.
        const auto editorOnTop = [] {
            return ModalOverlay::top() ? ModalOverlay::top()->findChild<TaskEditor *>() : nullptr;
        };

        QVERIFY(static_cast<Pressable *>(detail->editButton())->activate());
        QTRY_VERIFY(editorOnTop());
        TaskEditor *editor = editorOnTop();
        QVERIFY(!editor->portButton()); // the port is locked
        editor->titleField()->setText(QStringLiteral("Booking history with receipts"));
        QVERIFY(editor->submitButton()->activate());
        QTRY_COMPARE(changes.size(), 1);
        QCOMPARE(changes[0].title, QStringLiteral("Booking history with receipts"));
        QCOMPARE(detail->titleText()->text(), changes[0].title);
        // The saved task makes the detail read the entries again: one read on opening, one after
        // the save.
        QTRY_COMPARE(timerLoads(app, 204), 2u);

        // Deleted from the editor: the caller hears of it and the detail's modal closes too.
        QVERIFY(static_cast<Pressable *>(detail->editButton())->activate());
        // This is a new editor; the first one closed with its save, so the earlier pointer must
        // not be used again.
        QTRY_VERIFY(editorOnTop());
        QVERIFY(editorOnTop()->deleteButton());
        QVERIFY(editorOnTop()->deleteButton()->activate());
        // The delete button only asks first. The confirmation opens above the editor, so for now
        // three modals are stacked.
        QTRY_VERIFY(ModalOverlay::top() && ModalOverlay::top()->findChild<ConfirmDialog *>());
        auto *confirm = ModalOverlay::top()->findChild<ConfirmDialog *>();
        // The answer goes in as key presses and has to be there before the confirm button is
        // pressed.
        QTest::keyClicks(confirm->answerField()->lineEdit(), QString::number(confirm->a() + confirm->b()));
        QVERIFY(confirm->confirmButton()->activate());
        QTRY_COMPARE(deleted, 1);
        // A single delete has to take down the whole stack: the confirmation, the editor and the
        // detail beneath it.
        QTRY_VERIFY(!ModalOverlay::top());
        // The modal ended without a value, so the caller gets nullopt and learns of the delete
        // through onDeleted alone. The pending result is moved, as it can be awaited once.
        QCOMPARE(test::await(std::move(closing)), std::nullopt);
        QCOMPARE(app.server->requestCount("DELETE", "/ports/tasks/204/"), 1u);
    }

    // The side-pane frame: its close button calls onClose; a closed port offers no Edit.
    void sidePaneClose()
    {
        HostedApp app;
        app.signIn();
        // Here the port keeps the closed status it came with, so Edit must be missing although the
        // pane itself opens as usual.
        auto opened = open(app, demoTask(app, 219), demoPort(app, "H3MV9C"));
        QVERIFY(opened->detail->isSidePane());
        QVERIFY(!opened->detail->editButton());
        // The key and the port name are isolated one by one, so that a right-to-left text cannot
        // reorder the heading; the expected text has to contain the same marks.
        QCOMPARE(opened->detail->findChild<DisplayText *>("paneHeading")->text(),
                 isolated(demoTask(app, 219).key) + " · " + isolated("Orchard landing page"));
        AppIconButton *close = nullptr;
        // The button is found by its tooltip, which ties this test to the English texts.
        for (auto *button : opened->detail->findChildren<AppIconButton *>())
            if (button->tooltip() == "Close")
                close = button;
        QVERIFY(close);
        QVERIFY(close->activate());
        QCOMPARE(opened->closed, 1);
    }

    void snapshots_data()
    {
        // The rows cover both frames in light and dark, left to right and right to left, and the
        // modal at a narrow and a wide window.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("modal");
        QTest::newRow("pane-light") << "en" << false << 1100 << false;
        QTest::newRow("pane-dark") << "en" << true << 1100 << false;
        QTest::newRow("pane-arabic") << "ar" << false << 1100 << false;
        QTest::newRow("modal-narrow") << "en" << false << 420 << true;
        QTest::newRow("modal-wide-dark") << "en" << true << 1100 << true;
        QTest::newRow("modal-narrow-arabic") << "ar" << false << 420 << true;
    }
    void snapshots()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(bool, modal);
        HostedApp app(width, 860);
        app.signIn();
        app.setLanguage(language);
        if (dark)
            app.setTheme(ThemeMode::dark);
        // The booking history task, with its images, time from two people and a running timer.
        TasksApi api(app.services->api());
        // Started before the task is read, so that the task shown already carries the running
        // timer and the entries include it.
        test::await(api.startTimer(204));
        TaskItem task = demoTask(app, 204);
        const PortRef port = demoPort(app, "NQ4TZP");
        TaskDetail *detail = nullptr;
        if (modal) {
            app.show();
            // The builder sets detail from inside, by reference. It is given no actions, as the
            // picture needs none, and the result of the modal is ignored.
            showAppModal(app.pageSurface(), [&](QWidget *parent) {
                detail = new TaskDetail(api, task, port, me, {}, parent);
                return detail;
            }, ModalSize::md, [](std::any) {});
            // The modal may build its content after the call returns, so the pointer is waited for
            // before it is used.
            QTRY_VERIFY(detail);
        } else {
            auto *row = new QWidget;
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            // The stretch takes up the free width and pushes the pane, fixed at 420, to the end of
            // the row: the right side in English, the left one when the layout runs right to left.
            line->addStretch(1);
            detail = new TaskDetail(api, task, port, me, {.onClose = [] {}});
            detail->setFixedWidth(420);
            line->addWidget(detail);
            app.place(row, 1);
        }
        QTRY_VERIFY(detail->entriesLoaded());
        QVERIFY(!detail->personLines().isEmpty());
        // The strip drawn now; earlier drawings are on their way out.
        const auto shownStrip = [detail]() -> TaskImages * {
            // Strips from earlier drawings can still be children of the detail, and the hidden
            // ones are skipped so that the wait below looks at the one on screen.
            for (TaskImages *strip : detail->findChildren<TaskImages *>())
                if (strip->isVisible())
                    return strip;
            return nullptr;
        };
        // The photos load on their own, after the entries, so both are awaited or the picture
        // would be taken without them. The strip is looked up at each poll because a redraw may
        // replace it meanwhile.
        QTRY_VERIFY(shownStrip() && shownStrip()->storedTiles()[1]->photo()->hasImage());
        QTRY_VERIFY(shownStrip()->storedTiles()[0]->photo()->hasImage());
        app.snapshot(QStringLiteral("task_detail_%1").arg(QTest::currentDataTag()));
        // Closes what the modal rows left open, so that the next row does not find an old modal on
        // top. The loop relies on dismiss() taking the modal off the stack at once.
        while (ModalOverlay *top = ModalOverlay::top())
            top->dismiss();
    }
};

QTEST_MAIN(TestTaskDetail)
#include "test_task_detail.moc"
