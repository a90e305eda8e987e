// The quick add against the stand-in, under the program's root view: what Enter sends, what
// stays chosen, when the controls at the end show, and how it looks.
#include "core/format/bidi.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/loading_spinner.h"
#include "features/tasks/presentation/pick_sheets.h"
#include "features/tasks/presentation/task_quick_add.h"
#include "support/api_support.h"
#include "task_form_stage.h"

#include <QLineEdit>
#include <QTest>

using namespace velmora;
using test::nameOf;
using test::sheetTile;
using test::str;
using test::TaskFormStage;

namespace {

// Opens the assignee sheet, toggles the named people and confirms.
void choose(TaskQuickAdd *add, const QStringList &names)
{
    // A failed check in this helper returns from the helper alone; the test that called it carries
    // on to its own next check.
    add->assigneePick()->activate();
    QTRY_VERIFY(ModalOverlay::top());
    for (const QString &name : names) {
        // Activating a tile flips it, so naming somebody who is already chosen would take that
        // person out.
        SelectTile *tile = sheetTile(name);
        QVERIFY2(tile, qPrintable(name));
        tile->activate();
    }
    auto *sheet = ModalOverlay::top()->findChild<_PickMany *>();
    QVERIFY(sheet);
    sheet->doneButton()->activate();
    // Waits until the sheet is gone, so that what follows acts on the quick add and not under an
    // open overlay.
    QTRY_COMPARE(ModalOverlay::openCount(), 0);
}

// Types into the line edit and presses Return, as a user would. It does not clear the field first,
// so text left from before stays part of the title.
void enter(TaskQuickAdd *add, const QString &text)
{
    QLineEdit *line = add->field()->lineEdit();
    line->setFocus();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
}

} // namespace

class TestTaskQuickAdd : public QObject {
    Q_OBJECT

    struct Added {
        // Holds the app, the api and the ports that inputs() reads, so it is built before the
        // quick add is placed.
        TaskFormStage stage;
        QList<TaskItem> created;
        TaskQuickAdd *add = nullptr;

        // The callbacks made by inputs() capture this, so an Added must stay where it was built: a
        // copy or a move would leave them pointing at the old object.
        explicit Added(std::optional<qint64> portId = TaskFormStage::harbor, bool backlog = false, int width = 1100)
            : stage(width)
        {
            add = stage.app.place(new TaskQuickAdd(inputs(portId, backlog)));
        }
        // Plays the caller's part. A created task is collected in the list, and a picked port
        // comes back through setInputs() with inputs built for that port, because the quick add
        // does not switch ports by itself.
        TaskQuickAdd::Inputs inputs(std::optional<qint64> portId, bool backlog = false)
        {
            return {stage.api, stage.ports, portId, [this](const TaskItem &task) { created << task; },
                    [this](qint64 id) { add->setInputs(inputs(id)); }, backlog};
        }
    };

private slots:
    void nothingToSend_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withPort");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("spaces only") << "    " << true;
        // The text is good here; the missing port alone must stop the request.
        QTest::newRow("no port") << "Ship it" << false;
    }
    void nothingToSend()
    {
        QFETCH(QString, text);
        QFETCH(bool, withPort);
        Added added(withPort ? std::optional<qint64>(TaskFormStage::harbor) : std::nullopt);
        enter(added.add, text);
        // Tries the second way to send, after Enter, under the same conditions.
        added.add->createButton()->activate();
        QVERIFY(!added.add->isBusy());
        // Gives a request that was started by mistake the chance to go out before the POST list is
        // read.
        QApplication::processEvents();
        QVERIFY(added.stage.sent("POST").empty());
        // A refused Enter leaves the text exactly as typed, the four spaces included.
        QCOMPARE(added.add->field()->text(), text);
    }

    // The text is the title as typed, trimmed: nothing in it sets a person, a priority or a date.
    void createsFromTheTitleAlone_data()
    {
        QTest::addColumn<bool>("backlog");
        QTest::addColumn<QString>("status");
        // The backlog flag shows up in the body as another status; the other expected fields are
        // the same in both rows.
        QTest::newRow("board") << false << "task";
        QTest::newRow("backlog") << true << "backlog";
    }
    void createsFromTheTitleAlone()
    {
        QFETCH(bool, backlog);
        QFETCH(QString, status);
        Added added(TaskFormStage::harbor, backlog);
        const PortRef &harbor = added.stage.port(TaskFormStage::harbor);
        // Tapped as 3, then 1, but read back as 1, 3: the order of the taps does not carry over to
        // chosenIds() or to the request.
        choose(added.add, {nameOf(harbor, 3), nameOf(harbor, 1)});
        QCOMPARE(added.add->chosenIds(), (QList<qint64>{1, 3}));

        // The text holds lookalikes of a mention, a port tag, a priority and a date. The body must
        // still say medium and carry just the people picked in the sheet, with the outer spaces
        // cut off.
        enter(added.add, QStringLiteral("  Fix @aiko #HAR high priority tomorrow  "));
        // The list grows through the created callback, so this waits for the reply and not just
        // for the request to leave.
        QTRY_COMPARE(added.created.size(), 1);
        const auto posts = added.stage.sent("POST");
        QCOMPARE(posts.size(), size_t(1));
        const standin::Json body = TaskFormStage::bodyOf(posts.front());
        QCOMPARE(str(body["title"]), "Fix @aiko #HAR high priority tomorrow");
        QCOMPARE(str(body["port"]), "101");
        QCOMPARE(str(body["desc"]), "");
        QCOMPARE(str(body["type"]), "task");
        QCOMPARE(str(body["priority"]), "medium");
        QCOMPARE(str(body["level"]), "normal");
        QCOMPARE(str(body["status"]), status);
        QCOMPARE(str(body["assignee_ids"]), "[1,3]");

        // Ready for the next one: empty, focused, the same people chosen.
        QCOMPARE(added.add->field()->text(), QString());
        // Polled, as focus may come back a little after the callback has run.
        QTRY_VERIFY(added.add->field()->inputHasFocus());
        QCOMPARE(added.add->chosenIds(), (QList<qint64>{1, 3}));
        QVERIFY(currentToast(added.add));
        QCOMPARE(currentToast(added.add)->message(), "Added " + isolated(added.created.front().key));
        QCOMPARE(currentToast(added.add)->tone(), ToastTone::success);
    }

    // Enter and the button are both tried while the first request is under way. They must be
    // dropped, not queued, so one POST and one created task remain.
    void secondEnterWhileBusySendsNothing()
    {
        Added added;
        // Holds the reply back for 400 ms, which keeps the first request open while the second
        // attempts are made.
        added.stage.app.server->addFault({.method = "POST", .path = "/ports/tasks/", .headDelay = std::chrono::milliseconds(400)});
        enter(added.add, QStringLiteral("Retry button"));
        // Checked with no wait in between: the busy state must be set within the key press, or a
        // quick second Enter could slip through.
        QVERIFY(added.add->isBusy());
        QVERIFY(added.add->spinner()->isVisible());
        QVERIFY(!added.add->createButton()->isVisible());
        QTest::keyClick(added.add->field()->lineEdit(), Qt::Key_Return);
        added.add->createButton()->activate();
        QTRY_COMPARE(added.created.size(), 1);
        QCOMPARE(added.stage.sent("POST").size(), size_t(1));
        QVERIFY(!added.add->isBusy());
        QVERIFY(added.add->createButton()->isVisible());
    }

    void failedCreateKeepsTheText()
    {
        Added added(TaskFormStage::orchard); // closed: the service refuses
        enter(added.add, QStringLiteral("Late fix"));
        // Enter sets the busy state at once, so this cannot pass before the refusal has arrived.
        QTRY_VERIFY(!added.add->isBusy());
        QCOMPARE(added.stage.sent("POST").size(), size_t(1));
        // The text stays for another try, and the created callback is not called.
        QCOMPARE(added.add->field()->text(), QStringLiteral("Late fix"));
        QVERIFY(added.created.isEmpty());
        QVERIFY(currentToast(added.add));
        QCOMPARE(currentToast(added.add)->tone(), ToastTone::error);
    }

    // The port control asks the caller; the quick add keeps only the chosen people of the new team.
    void portSwitchDropsForeignAssignees()
    {
        Added added;
        const PortRef &harbor = added.stage.port(TaskFormStage::harbor);
        choose(added.add, {nameOf(harbor, 1), nameOf(harbor, 3)});
        QVERIFY(added.add->portPick());
        QCOMPARE(added.add->portPick()->tooltip(), "Port: " + harbor.name);
        added.add->portPick()->activate();
        QTRY_VERIFY(sheetTile(added.stage.port(TaskFormStage::atlas).name));
        sheetTile(added.stage.port(TaskFormStage::atlas).name)->activate();
        // The pick travels through the port sheet, onPortPicked and setInputs(), so the new port
        // is waited for.
        QTRY_COMPARE(added.add->_port()->id, TaskFormStage::atlas);
        // Person 1 belongs to both teams and stays chosen; person 3 is dropped.
        QCOMPARE(added.add->chosenIds(), QList<qint64>{1});
        QCOMPARE(added.add->assigneePick()->tooltip(), "Assignees: " + nameOf(harbor, 1));
    }

    // The control needs both more than one port and a callback to hand the pick to. If either is
    // missing portPick() is null, while the assignee control stays visible.
    void portControlOnlyWithAChoice_data()
    {
        QTest::addColumn<int>("portCount");
        QTest::addColumn<bool>("canPick");
        QTest::addColumn<bool>("shown");
        QTest::newRow("several ports, picking") << 3 << true << true;
        QTest::newRow("one port") << 1 << true << false;
        QTest::newRow("no picking action") << 3 << false << false;
    }
    void portControlOnlyWithAChoice()
    {
        QFETCH(int, portCount);
        QFETCH(bool, canPick);
        QFETCH(bool, shown);
        TaskFormStage stage;
        // Keeps the first portCount ports of the stage; both callbacks start out empty.
        TaskQuickAdd::Inputs inputs{stage.api, stage.ports.mid(0, portCount), TaskFormStage::harbor, {}, {}, false};
        if (canPick)
            inputs.onPortPicked = [](qint64) {};
        auto *add = stage.app.place(new TaskQuickAdd(inputs));
        QCOMPARE(add->portPick() != nullptr, shown);
        QVERIFY(add->assigneePick()->isVisible());
    }

    // With nobody to choose from, the assignee control stays but has no action, and the request
    // carries an empty list. The created callback is empty too, so creating must work without one.
    void emptyTeamCreatesUnassigned()
    {
        TaskFormStage stage;
        PortRef lonely = stage.port(TaskFormStage::harbor);
        lonely.team.clear();
        auto *add = stage.app.place(new TaskQuickAdd({stage.api, {lonely}, lonely.id, {}, {}, false}));
        QVERIFY(!add->assigneePick()->hasAction());
        QCOMPARE(add->assigneePick()->tooltip(), QStringLiteral("Assignees: Unassigned"));
        enter(add, QStringLiteral("Solo"));
        QTRY_COMPARE(stage.sent("POST").size(), size_t(1));
        QCOMPARE(str(TaskFormStage::bodyOf(stage.sent("POST").front())["assignee_ids"]), "[]");
    }

    // On a compact window the controls wait for focus or text; wider, they always show.
    void compactWindowShowsPicksOnDemand()
    {
        Added added(TaskFormStage::harbor, false, 480);
        QVERIFY(!added.add->picksShown());
        QVERIFY(!added.add->assigneePick()->isVisible());
        added.add->field()->lineEdit()->setFocus();
        QTRY_VERIFY(added.add->assigneePick()->isVisible());
        // Text alone must hold the controls once the focus is gone.
        QTest::keyClicks(added.add->field()->lineEdit(), QStringLiteral("x"));
        added.add->field()->lineEdit()->clearFocus();
        // Lets a hide that was put off until the next event happen before the check.
        QApplication::processEvents();
        QVERIFY(added.add->assigneePick()->isVisible());
        added.add->field()->setText({});
        // Called by hand after the text was cleared from code, so the check does not depend on
        // setText() doing it.
        added.add->_refresh();
        QTRY_VERIFY(!added.add->assigneePick()->isVisible());

        // Neither focus nor text is left, so the width alone brings the controls back.
        added.stage.app.resize(1100);
        QTRY_VERIFY(added.add->assigneePick()->isVisible());
    }

    void snapshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("light wide") << 1100 << false << "en";
        QTest::newRow("dark wide") << 1100 << true << "en";
        QTest::newRow("light narrow") << 420 << false << "en";
        QTest::newRow("arabic") << 900 << false << "ar";
    }
    void snapshots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        Added added(TaskFormStage::harbor, false, width);
        added.stage.app.surfaceLayout->setContentsMargins(24, 24, 24, 24);
        if (dark)
            added.stage.app.setTheme(ThemeMode::dark);
        added.stage.app.setLanguage(language);
        const PortRef &harbor = added.stage.port(TaskFormStage::harbor);
        choose(added.add, {nameOf(harbor, 1), nameOf(harbor, 2)});
        // On the 420 row the controls would be hidden without text or focus, and the size checks
        // below need them visible.
        QTest::keyClicks(added.add->field()->lineEdit(), QStringLiteral("Offline map tiles"));
        added.add->field()->lineEdit()->setFocus();
        QApplication::processEvents();
        QVERIFY(added.add->assigneePick()->isVisible());
        QVERIFY(added.add->createButton()->isVisible());
        const QRect field = added.add->field()->geometry();
        // Nothing at the end is squeezed: every control keeps its own size inside the field.
        for (QWidget *control : {static_cast<QWidget *>(added.add->assigneePick()), static_cast<QWidget *>(added.add->createButton())}) {
            // A layout short of room would shrink a control below its size hint.
            QCOMPARE(control->size(), control->sizeHint());
            // The controls may sit deeper in the tree, so they are mapped to the quick add, the
            // same coordinates as the field's geometry.
            const QRect placed(control->mapTo(added.add, QPoint()), control->size());
            QVERIFY(field.contains(placed));
        }
        // Tags hold spaces, so "light wide" becomes task_quick_add_light_wide.
        const QString name = QStringLiteral("task_quick_add_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(!added.stage.app.snapshot(name).isNull());
    }
};

QTEST_MAIN(TestTaskQuickAdd)
#include "test_task_quick_add.moc"
