// The task editor in its modal against the stand-in, under the program's root view: what it
// preselects, what Save and Delete send (the image changes one at a time after the task), what
// a paste brings, and how it looks.
#include "core/format/bidi.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_form_field.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/controls/select_tile.h"
#include "core/widgets/images/net_photo.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/overlays/toast.h"
#include "core/widgets/views/text_block.h"
#include "features/tasks/presentation/task_editor.h"
#include "features/tasks/presentation/task_images.h"
#include "support/api_support.h"
#include "support/png_bytes.h"
#include "task_form_stage.h"
#include "task_stage.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <ranges>

using namespace velmora;
using test::await;
using test::nameOf;
using test::sheetTile;
using test::str;
using test::TaskFormStage;

namespace {

// The pictures made here share one size of 48 by 32 and differ in colour alone, which is enough to
// have a decodable upload. Tests that need several distinct files rely on the file name, not on
// the pixels.
QByteArray pngBytes(QColor colour = Qt::darkCyan)
{
    return test::pngBytes({48, 32}, colour);
}

} // namespace

// Each case builds its own Open, so the service, the temporary folder and the answer start fresh.
// A test opens the editor, drives its widgets as a user would, and then looks at two results: the
// requests the service recorded, through stage.writes() and stage.sent(), and the answer the
// editor closed with. Because taskWithImage() writes to the service too, tests that check exact
// writes note the count first or include those requests in the number they expect.
class TestTaskEditor : public QObject {
    Q_OBJECT

    // The editor opened as the program opens it; its answer once it closes.
    struct Open {
        // Members are destroyed in reverse order, so the stage, declared first, outlives the rest:
        // the coroutine handle goes first, then the answer, then the folder with its files. Keep
        // that order when adding members that use the stage.
        TaskFormStage stage;
        QTemporaryDir files;
        // There are two levels to read. closed() tells that the editor has gone; the value then
        // holds an optional that is empty when it closed without a task, as after Cancel or a
        // deletion. That is why tests check value->has_value() and read the task with a double
        // dereference.
        std::shared_ptr<test::Answer<TaskItem>> answer = std::make_shared<test::Answer<TaskItem>>();
        // Empty until open() runs, since the coroutine may start only once the window is shown.
        // Holding the task here keeps its handle for the whole test instead of dropping it when
        // open() returns.
        std::optional<QCoro::Task<void>> keeping;
        int deleted = 0;

        explicit Open(int width = 1100) : stage(width) {}

        // Leaving ports out means the stage's own ports, while an empty list is passed on as it
        // is; withoutPorts() depends on that difference. The events are processed once so that the
        // modal can come up before it is looked for. The pointer returned is not to be used after
        // the editor has closed, so later toast checks go through the page surface.
        TaskEditor *open(TaskEditorOptions options = {}, std::optional<QList<PortRef>> ports = std::nullopt)
        {
            stage.app.show();
            keeping.emplace(test::keep(showTaskEditor(stage.app.pageSurface(), stage.api, TaskFormStage::me,
                                                      ports.value_or(stage.ports), std::move(options)),
                                       answer));
            QApplication::processEvents();
            return editor();
        }
        // The search covers the topmost overlay alone and gives null when there is none. With a
        // sheet or the confirm dialog on top it would look in there instead, so tests hold on to
        // the pointer they got from open().
        TaskEditor *editor() const
        {
            ModalOverlay *top = ModalOverlay::top();
            return top ? top->findChild<TaskEditor *>() : nullptr;
        }
        // A file under the test's folder.
        QString file(const QString &name, const QByteArray &bytes)
        {
            const QString path = files.filePath(name);
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
            return path;
        }
        // A count of 3 gives shot0.png, shot1.png and shot2.png. A second call returns the same
        // paths again, and the editor takes those as repeats, so ask once for as many files as the
        // test needs.
        QStringList images(int count)
        {
            QStringList paths;
            for (int i = 0; i < count; ++i)
                paths << file(QStringLiteral("shot%1.png").arg(i), pngBytes());
            return paths;
        }
        // A Harbor task of the demo user with one uploaded image.
        TaskItem taskWithImage()
        {
            // Everything here goes through the real API client before the editor opens, which
            // leaves two POST requests in the service's record: one for the task and one for its
            // image.
            TaskDraft draft;
            draft.port = TaskFormStage::harbor;
            draft.title = QStringLiteral("Berth map legend");
            draft.assigneeIds = {TaskFormStage::me, 3};
            TaskItem task = await(stage.api.create(draft));
            const TaskImage image = await(stage.api.addImage(task.id, file("legend.png", pngBytes(Qt::darkRed))));
            // The created task was answered before the upload, so the image is put into the
            // returned item by hand; without it the editor would open with an empty strip.
            return task.withImages({image});
        }
    };

    // The toast may appear only after an answer has arrived, hence the wait. The message is
    // compared by its start, because some messages end with a reason that varies. Pass the editor
    // as context while it is open and the page surface once it has closed. A failed check leaves
    // this helper, not the calling test, though the test is still marked as failed.
    static void toastSays(QWidget *context, const QString &start, ToastTone tone)
    {
        QTRY_VERIFY(currentToast(context));
        QVERIFY2(currentToast(context)->message().startsWith(start), qPrintable(currentToast(context)->message()));
        QCOMPARE(currentToast(context)->tone(), tone);
    }

private slots:
    void withoutPorts()
    {
        Open open;
        TaskEditor *editor = open.open({}, QList<PortRef>());
        QVERIFY(editor);
        QVERIFY(editor->portButton());
        QCOMPARE(editor->portButton()->label(), QStringLiteral("No ports yet"));
        QVERIFY(editor->portButton()->isPlaceholder());
        QVERIFY(!editor->portButton()->hasAction());
        QVERIFY(!editor->assigneeButton()->hasAction());
        QVERIFY(editor->noPortsHint());
        QVERIFY(editor->noPortsHint()->isVisible());
        // With a title typed, the missing port is what still holds Create back; checking the
        // button without a title would prove nothing about ports.
        QTest::keyClicks(editor->titleField()->lineEdit(), QStringLiteral("Anything"));
        QVERIFY(!editor->submitButton()->hasAction());
        QCOMPARE(editor->submitButton()->label(), QStringLiteral("Create task"));
    }

    // Me is preselected only where I am in the team; one port cannot be changed.
    void preselection_data()
    {
        QTest::addColumn<bool>("onlyOnePort");
        QTest::addColumn<bool>("meInTeam");
        QTest::addColumn<bool>("portChoosable");
        QTest::addColumn<QList<qint64>>("assignees");
        QTest::newRow("my team") << false << true << true << QList<qint64>{1};
        QTest::newRow("not my team") << false << false << true << QList<qint64>{};
        QTest::newRow("one port") << true << true << false << QList<qint64>{1};
    }
    void preselection()
    {
        QFETCH(bool, onlyOnePort);
        QFETCH(bool, meInTeam);
        QFETCH(bool, portChoosable);
        QFETCH(QList<qint64>, assignees);
        Open open;
        QList<PortRef> ports = open.stage.ports;
        // The list is a copy, so taking me out of the teams changes what the editor is given and
        // leaves the stage's ports as they were.
        if (!meInTeam)
            for (PortRef &port : ports)
                port.team.removeIf([](const TeamMember &m) { return m.user.id == TaskFormStage::me; });
        // The test asks for Harbor and compares with it below, so Harbor has to stay the first
        // port of the stage.
        if (onlyOnePort)
            ports = {ports.first()};
        TaskEditor *editor = open.open({.portId = TaskFormStage::harbor}, ports);
        QCOMPARE(editor->port()->id, TaskFormStage::harbor);
        QCOMPARE(editor->assignees(), assignees);
        QCOMPARE(editor->portButton()->hasAction(), portChoosable);
        QCOMPARE(editor->portButton()->label(), editor->port()->name);
        QVERIFY(editor->titleField()->inputHasFocus());
    }

    // A new port keeps the chosen people of its team; with none left, me when I am in it.
    void portSwitch_data()
    {
        QTest::addColumn<QList<qint64>>("chosen");
        QTest::addColumn<QList<qint64>>("kept");
        // Person 3 belongs to Harbor's team but not to that of Atlas, so of 1, 2 and 3 the first
        // two remain. In the next row neither 3 nor 4 is in the new team, and the empty choice
        // falls back to me, who is 1.
        QTest::newRow("shared member stays") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 2};
        QTest::newRow("none left: me") << QList<qint64>{3, 4} << QList<qint64>{1};
    }
    void portSwitch()
    {
        QFETCH(QList<qint64>, chosen);
        QFETCH(QList<qint64>, kept);
        Open open;
        TaskEditor *editor = open.open({.portId = TaskFormStage::harbor});
        const PortRef &harbor = open.stage.port(TaskFormStage::harbor);
        editor->assigneeButton()->activate();
        QTRY_VERIFY(sheetTile(nameOf(harbor, 1)));
        // Activating a tile toggles it, so only people whose state differs from the wanted one are
        // touched. The editor opens with 1 selected: for a choice of 3 and 4 that means 1 is
        // switched off and 3 and 4 on, while 2 is left alone.
        for (const qint64 id : harbor.team | std::views::transform([](const TeamMember &m) { return m.user.id; }))
            if (editor->assignees().contains(id) != chosen.contains(id))
                sheetTile(nameOf(harbor, id))->activate();
        ModalOverlay::top()->findChild<_PickMany *>()->doneButton()->activate();
        // The choice has to be in place before the port changes, or the switch would work on the
        // old assignees. The comparison is of lists, so the order of the ids counts as well.
        QTRY_COMPARE(editor->assignees(), chosen);

        editor->portButton()->activate();
        const QString atlas = open.stage.port(TaskFormStage::atlas).name;
        QTRY_VERIFY(sheetTile(atlas));
        sheetTile(atlas)->activate();
        QTRY_COMPARE(editor->port()->id, TaskFormStage::atlas);
        QCOMPARE(editor->assignees(), kept);
    }

    void createSendsTrimmedDraft()
    {
        Open open;
        TaskEditor *editor = open.open({.backlog = true, .portId = TaskFormStage::atlas});
        QVERIFY(!editor->submitButton()->hasAction());
        // Spaces alone do not count as a title. They stay in the field, so after the next typing
        // it holds the real title with blanks on both sides, and the request below shows both ends
        // trimmed.
        QTest::keyClicks(editor->titleField()->lineEdit(), QStringLiteral("   "));
        QVERIFY(!editor->submitButton()->hasAction());
        QTest::keyClicks(editor->titleField()->lineEdit(), QStringLiteral("Partner feed retries  "));
        editor->descField()->setText(QStringLiteral("\n  Retry three times, then alert.  \n"));
        QCOMPARE(editor->placeRow()->help(), std::optional<QString>("Plan it for later"));
        editor->submitButton()->activate();
        QTRY_VERIFY(open.answer->closed());
        QVERIFY(open.answer->value->has_value());
        const TaskItem created = **open.answer->value;
        // No task was set up through the API in this test, so the single POST is the editor's own.
        const auto posts = open.stage.sent("POST");
        QCOMPARE(posts.size(), size_t(1));
        const standin::Json body = TaskFormStage::bodyOf(posts.front());
        QStringList keys;
        for (const auto &item : body.items())
            keys << QString::fromStdString(item.key());
        // This compares the complete list of keys in the order they were sent, so a field that is
        // added, dropped or moved in the create request fails here.
        QCOMPARE(keys, (QStringList{"port", "title", "desc", "type", "priority", "level", "status", "assignee_ids"}));
        QCOMPARE(str(body["port"]), "102");
        QCOMPARE(str(body["title"]), "Partner feed retries");
        QCOMPARE(str(body["desc"]), "Retry three times, then alert.");
        QCOMPARE(str(body["status"]), "backlog");
        QCOMPARE(str(body["assignee_ids"]), "[1]");
        QCOMPARE(created.title, QStringLiteral("Partner feed retries"));
        QVERIFY(created.backlog);
    }

    // The service refuses: the form stays as typed and nothing of the images is sent.
    void refusedSaveKeepsTheForm_data()
    {
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<QString>("message");
        QTest::newRow("closed port") << true << "This port is closed; its tasks can no longer change.";
        QTest::newRow("assignee left the team") << false << "Invalid pk \"6\" - object does not exist.";
    }
    void refusedSaveKeepsTheForm()
    {
        QFETCH(bool, closedPort);
        QFETCH(QString, message);
        Open open;
        TaskEditor *editor = nullptr;
        // The two rows reach a refusal by different requests: a new task on a closed port fails at
        // its POST, and an existing task with an assignee the service does not accept fails at its
        // PATCH.
        if (closedPort) {
            editor = open.open({.portId = TaskFormStage::orchard});
            QTest::keyClicks(editor->titleField()->lineEdit(), QStringLiteral("Late copy change"));
        } else {
            TaskItem task = open.taskWithImage();
            // The extra person exists only in this local copy. The editor lists the names of 1 and
            // 3, yet keeps 6 among the ids it sends, and that id is what the service turns down.
            task.assignees.append(Person{6, QStringLiteral("gone"), QStringLiteral("Gone Away")});
            editor = open.open({.task = task});
            QCOMPARE(editor->assigneeNames(), (QStringList{nameOf(open.stage.port(TaskFormStage::harbor), 1),
                                                           nameOf(open.stage.port(TaskFormStage::harbor), 3)}));
        }
        editor->_addImages(open.images(1));
        const qsizetype before = open.stage.writes().size();
        editor->submitButton()->activate();
        // Busy is set as soon as the button is activated, so this wait ends when the refusal has
        // been handled and not before the request went out.
        QTRY_VERIFY(!editor->isBusy());
        toastSays(editor, message, ToastTone::error);
        QVERIFY(!open.answer->closed());
        // The image chosen before the refusal is still waiting, so a second try would send it
        // along.
        QCOMPARE(editor->pendingPaths().size(), 1);
        QVERIFY(editor->submitButton()->hasAction());
        // The one refused request, and no image after it.
        const QStringList writes = open.stage.writes().mid(before);
        QCOMPARE(writes.size(), 1);
        QVERIFY(writes.first().startsWith(closedPort ? u"POST /ports/tasks/" : u"PATCH /ports/tasks/"));
        if (!closedPort) {
            const standin::Json body = TaskFormStage::bodyOf(open.stage.sent("PATCH").back());
            // All three ids go out, including the one whose name is not shown. The port is left
            // out of an edit altogether.
            QCOMPARE(str(body["assignee_ids"]), "[1,3,6]");
            QVERIFY(!body.contains("port"));
        }
    }

    void imageLimit()
    {
        Open open;
        TaskEditor *editor = open.open();
        const QStringList paths = open.images(12);
        // Eight of the ten places are filled. The files have identical bytes and are all accepted,
        // so a repeat is recognised by its path.
        editor->_addImages(paths.mid(0, 8));
        QVERIFY(!currentToast(editor));
        editor->_addImages({paths[0], paths[1]}); // already pending: nothing new, no room asked
        QCOMPARE(editor->pendingPaths(), paths.mid(0, 8));
        QVERIFY(!currentToast(editor));
        // Four paths are offered for two free places, but one is given twice and one is already
        // pending. Just two are new, so 8 + 2 reaches the limit of ten exactly and no toast
        // appears; counting the raw list would give 12.
        editor->_addImages({paths[8], paths[8], paths[7], paths[9]}); // repeats do not take room
        QCOMPARE(editor->pendingPaths(), paths.mid(0, 10));
        QVERIFY(!currentToast(editor));
        editor->_removePending(paths[9]);
        editor->_removePending(paths[8]);
        // Back at eight, four new paths compete for two places. The first two are taken in the
        // order given, the other two are dropped, and this time the toast says so.
        editor->_addImages(paths.mid(8, 4));
        QCOMPARE(editor->pendingPaths(), paths.mid(0, 10));
        toastSays(editor, QStringLiteral("A task can have up to 10 images."), ToastTone::error);
        QCOMPARE(editor->imagesView()->pending(), editor->pendingPaths());
        QVERIFY(!editor->imagesView()->addTile());
    }

    // Removals first, then uploads, one at a time; a failing upload still closes with the task.
    void imagesAfterSave()
    {
        Open open;
        const TaskItem task = open.taskWithImage();
        TaskEditor *editor = open.open({.task = task});
        QCOMPARE(editor->submitButton()->label(), QStringLiteral("Save"));
        const size_t before = open.stage.writes().size();
        // Removing a stored image changes the strip at once, while the service hears of it only
        // after the task itself is saved.
        editor->_removeImage(task.images.first());
        QVERIFY(editor->imagesView()->images().isEmpty());
        // The second file has an image name but no image inside. It gets as far as the service, as
        // the second image POST below shows, and is the one that fails.
        editor->_addImages({open.file("good.png", pngBytes()), open.file("broken.png", "not a picture")});
        QCOMPARE(open.stage.writes().size(), before); // nothing before saving
        editor->submitButton()->activate();
        QTRY_VERIFY(open.answer->closed());
        const QString id = QString::number(task.id);
        // The exact sequence can be compared because each request waits for the one before it.
        // Sent side by side, the two uploads and the removal could be recorded in another order.
        QCOMPARE(open.stage.writes().mid(qsizetype(before)),
                 (QStringList{"PATCH /ports/tasks/" + id + "/",
                              "DELETE /ports/tasks/" + id + "/images/" + QString::number(task.images.first().id) + "/",
                              "POST /ports/tasks/" + id + "/images/", "POST /ports/tasks/" + id + "/images/"}));
        toastSays(open.stage.app.pageSurface(), QStringLiteral("Saved, but some images were not updated: "),
                  ToastTone::error);
        QVERIFY(open.answer->value->has_value());
        const TaskItem saved = **open.answer->value;
        // One image is left: the old one was removed, the good upload took its place under a new
        // id, and the broken one added nothing.
        QCOMPARE(saved.images.size(), 1);
        QVERIFY(saved.images.first().id != task.images.first().id);
    }

    // Once the task is saved the editor closes with it, even when an image answer makes no sense.
    void unreadableImageAnswerStillCloses()
    {
        Open open;
        const TaskItem task = open.taskWithImage();
        const std::string path = "/ports/tasks/" + std::to_string(task.id) + "/images/";
        // The fault is added after taskWithImage(), whose own upload uses the same path and would
        // otherwise meet it. A status of 201 with a list as its body looks like success but cannot
        // be read as an image.
        open.stage.app.server->addFault({.method = "POST", .path = path, .status = 201, .body = "[1, 2]"});
        TaskEditor *editor = open.open({.task = task});
        editor->_addImages(open.images(1));
        editor->submitButton()->activate();
        QTRY_VERIFY(open.answer->closed());
        QVERIFY(open.answer->value->has_value());
        // The new upload adds nothing to the answer, so the task comes back with the images it had
        // before. The single PATCH below shows that the task was not saved a second time.
        QCOMPARE((*open.answer->value)->images, task.images);
        toastSays(open.stage.app.pageSurface(), QStringLiteral("Saved, but some images were not updated: "),
                  ToastTone::error);
        QCOMPARE(open.stage.sent("PATCH").size(), size_t(1));
    }

    // Closing while the save is on its way: it still completes, nothing is answered, nothing breaks.
    void closedMidSave()
    {
        Open open;
        const TaskItem task = open.taskWithImage();
        // Holding back the answer to the PATCH for 300 ms gives the test time to dismiss the modal
        // while the save is still under way.
        open.stage.app.server->addFault({.method = "PATCH", .path = "/ports/tasks/" + std::to_string(task.id) + "/",
                                         .headDelay = std::chrono::milliseconds(300)});
        TaskEditor *editor = open.open({.task = task});
        editor->_addImages(open.images(1));
        open.stage.app.clipboard->setImagePng(pngBytes());
        QTest::keyClick(editor->titleField()->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->pendingPaths().size(), 2);
        // The path is taken now, because the editor cannot be asked for it once the modal is gone.
        // The paste came after shot0.png, so it is last in the list and also last to be uploaded.
        const QString pasted = editor->pendingPaths().last();
        editor->titleField()->setText(QStringLiteral("Berth map legend, final"));
        editor->submitButton()->activate();
        QVERIFY(editor->isBusy());
        QVERIFY(!editor->cancelButton()->isEnabled());
        // Cancel is disabled during a save, so the overlay is dismissed directly.
        ModalOverlay::top()->dismiss();
        QTRY_VERIFY(open.answer->closed());
        QVERIFY(!open.answer->value->has_value());
        // One of the three uploads was made by taskWithImage(); the other two are the pending
        // images, which go out although the editor has closed.
        QTRY_COMPARE(open.stage.sent("POST", "/ports/tasks/" + std::to_string(task.id) + "/images/").size(), size_t(3));
        // The pasted bitmap was uploaded from its file, and the file went after that.
        QCOMPARE(open.stage.sent("POST", "/ports/tasks/" + std::to_string(task.id) + "/images/").back()["status"].get<int>(), 201);
        QTRY_VERIFY(!QFileInfo::exists(pasted));
        QCOMPARE(await(open.stage.api.task(task.id)).title, QStringLiteral("Berth map legend, final"));
        QVERIFY(!currentToast(open.stage.app.pageSurface()) || currentToast(open.stage.app.pageSurface())->tone() != ToastTone::error);
    }

    void cancelSendsNothing()
    {
        Open open;
        const TaskItem task = open.taskWithImage();
        TaskEditor *editor = open.open({.task = task});
        const size_t before = open.stage.writes().size();
        editor->_removeImage(task.images.first());
        open.stage.app.clipboard->setImagePng(pngBytes());
        QTest::keyClick(editor->titleField()->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        // value(0) gives a default string on an empty list where first() would assert, so a paste
        // that brought nothing shows up as an ordinary test failure on the next line.
        const QString pasted = editor->pendingPaths().value(0);
        QVERIFY(QFileInfo::exists(pasted));
        editor->cancelButton()->activate();
        QTRY_VERIFY(open.answer->closed());
        QVERIFY(!open.answer->value->has_value());
        QCOMPARE(open.stage.writes().size(), before);
        // The service is asked afresh here, as the local task could not show whether the image
        // removed in the editor was really deleted.
        QCOMPARE(await(open.stage.api.task(task.id)).images, task.images);
        // Never sent: the pasted bitmap's file goes with the editor.
        QTRY_VERIFY(!QFileInfo::exists(pasted));
    }

    void paste_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pending");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("toast");
        // Text on the clipboard wins over a bitmap beside it: the words go into the title and no
        // image becomes pending. With a bitmap alone the title stays as typed.
        QTest::newRow("bitmap with text") << "bitmap+text" << 0 << "Draft screenshot" << "";
        QTest::newRow("bitmap alone") << "bitmap" << 1 << "Draft " << "";
        // A mixed set of files attaches the image and passes over the rest without a word; the
        // toast comes only when no image is among them.
        QTest::newRow("files with an image") << "files+image" << 1 << "Draft " << "";
        QTest::newRow("files without images") << "files" << 0 << "Draft "
                                              << "Only images can be attached — upload other files in Documents.";
        QTest::newRow("text") << "text" << 0 << "Draft screenshot" << "";
    }
    void paste()
    {
        QFETCH(QString, kind);
        QFETCH(int, pending);
        QFETCH(QString, title);
        QFETCH(QString, toast);
        Open open;
        TaskEditor *editor = open.open();
        // The trailing space lets a pasted "screenshot" read "Draft screenshot", so the title
        // alone tells whether the text was inserted.
        QTest::keyClicks(editor->titleField()->lineEdit(), QStringLiteral("Draft "));
        test::FakeClipboard &clipboard = *open.stage.app.clipboard;
        const QString notes = open.file("notes.txt", "x"), shot = open.file("shot.png", pngBytes());
        if (kind == u"bitmap+text")
            clipboard.setImageWithText(pngBytes(), QStringLiteral("screenshot"));
        else if (kind == u"bitmap")
            clipboard.setImagePng(pngBytes());
        else if (kind == u"files+image")
            clipboard.setFiles({notes, shot});
        else if (kind == u"files")
            clipboard.setFiles({notes});
        else
            clipboard.setText(QStringLiteral("screenshot"));
        QTest::keyClick(editor->titleField()->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->pendingPaths().size(), pending);
        QCOMPARE(editor->titleField()->text(), title);
        if (kind == u"files+image")
            QCOMPARE(editor->pendingPaths(), QStringList{shot});
        if (kind == u"bitmap") {
            const QString pasted = editor->pendingPaths().first();
            QCOMPARE(QFileInfo(pasted).fileName(), QStringLiteral("pasted.png"));
            // Dropped again: its private folder goes with it.
            editor->_removePending(pasted);
            QVERIFY(!QFileInfo::exists(pasted));
        }
        // Toasts of another tone are let through; what must not appear is an error.
        if (toast.isEmpty())
            QVERIFY(!currentToast(editor) || currentToast(editor)->tone() != ToastTone::error);
        else
            toastSays(editor, toast, ToastTone::error);
    }

    void deleteAfterTheSum()
    {
        Open open;
        const TaskItem task = open.taskWithImage();
        // The callback is how the caller learns of a deletion, since the answer has no task in it,
        // just as after Cancel. The counter shows that it ran exactly once.
        TaskEditor *editor = open.open({.onDeleted = [&open] { ++open.deleted; }, .task = task});
        QVERIFY(editor->deleteButton());
        editor->deleteButton()->activate();
        // At first the editor's own modal is still on top, so the wait is for an overlay that
        // holds the confirm dialog and not for just any overlay.
        QTRY_VERIFY(ModalOverlay::top() && ModalOverlay::top()->findChild<ConfirmDialog *>());
        auto *confirm = ModalOverlay::top()->findChild<ConfirmDialog *>();
        QVERIFY(!confirm->isUnlocked());
        // The answer is worked out from the dialog's own values, so the test does not depend on
        // which numbers it shows.
        QTest::keyClicks(confirm->answerField()->lineEdit(), QString::number(confirm->a() + confirm->b()));
        QVERIFY(confirm->isUnlocked());
        confirm->confirmButton()->activate();
        QTRY_VERIFY(open.answer->closed());
        QVERIFY(!open.answer->value->has_value());
        QCOMPARE(open.deleted, 1);
        QCOMPARE(str(open.stage.sent("DELETE").back()["path"]), QStringLiteral("/ports/tasks/%1/").arg(task.id));
        toastSays(open.stage.app.pageSurface(), QStringLiteral("Task deleted"), ToastTone::success);
        // The 404 proves that the task is gone from the service and not merely from the screen.
        QCOMPARE(test::failureOf(open.stage.api.task(task.id))->statusCode(), 404);
    }

    void noDeleteWithoutAction()
    {
        Open open;
        // Without onDeleted there is no delete button, although the task is stored and could be
        // deleted.
        TaskEditor *editor = open.open({.task = open.taskWithImage()});
        QVERIFY(!editor->deleteButton());
        QVERIFY(!editor->portButton()); // an edit never offers the port
    }

    // The texts follow the language; what was entered stays.
    void languageChangeKeepsTheForm()
    {
        Open open;
        TaskEditor *editor = open.open({.portId = TaskFormStage::harbor});
        QTest::keyClicks(editor->titleField()->lineEdit(), QStringLiteral("Offline tiles"));
        editor->typeField()->button()->activate();
        QTRY_VERIFY(sheetTile(QStringLiteral("Bug")));
        sheetTile(QStringLiteral("Bug"))->activate();
        QTRY_COMPARE(editor->type(), TaskType::bug);
        editor->_addImages(open.images(1));
        open.stage.app.setLanguage(QStringLiteral("de"));
        // Waiting for the label to change makes sure the new language has reached the editor
        // before the entered values are checked.
        QTRY_VERIFY(editor->submitButton()->label() != QStringLiteral("Create task"));
        QCOMPARE(editor->titleField()->text(), QStringLiteral("Offline tiles"));
        QCOMPARE(editor->type(), TaskType::bug);
        QCOMPARE(editor->imagesView()->pending().size(), 1);
        QVERIFY(editor->submitButton()->hasAction());
        // Saving after the switch shows that the form still works and not only looks intact: the
        // pending image is uploaded and comes back in the created task.
        editor->submitButton()->activate();
        QTRY_VERIFY(open.answer->closed());
        QCOMPARE((*open.answer->value)->images.size(), 1);
    }

    void snapshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("two");
        QTest::newRow("light wide") << 1200 << false << "en" << true;
        QTest::newRow("dark wide") << 1200 << true << "en" << true;
        QTest::newRow("light narrow") << 520 << false << "en" << false;
        QTest::newRow("arabic") << 1200 << false << "ar" << true;
    }
    void snapshots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(bool, two);
        Open open(width);
        if (dark)
            open.stage.app.setTheme(ThemeMode::dark);
        open.stage.app.setLanguage(language);
        const TaskItem task = open.taskWithImage();
        // The empty callback is there to bring the delete button into the picture. Together with
        // the image added next, the strip shows one stored and one pending tile.
        TaskEditor *editor = open.open({.onDeleted = [] {}, .task = task});
        editor->_addImages(open.images(1));
        editor->descField()->setText(QStringLiteral("Show the legend under the berth map, with the colours of the berth states."));
        QTRY_COMPARE(editor->twoColumns(), two);
        QCOMPARE(editor->imagesView()->storedTiles().size(), 1);
        // The stored image arrives over the network, so the snapshot waits for it; otherwise it
        // could catch the placeholder.
        QTRY_VERIFY(editor->imagesView()->storedTiles().first()->photo()->hasImage());
        // The three selects show their values whole.
        for (_SelectFieldBase *select : std::initializer_list<_SelectFieldBase *>{editor->typeField(), editor->priorityField(), editor->levelField()})
            QVERIFY2(select->button()->width() >= select->button()->sizeHint().width(), qPrintable(select->button()->label()));
        QApplication::processEvents();
        // The row's tag becomes part of the name, with spaces replaced: "light wide" gives
        // task_editor_light_wide.
        const QString name = QStringLiteral("task_editor_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(!open.stage.app.snapshot(name).isNull());
    }
};

QTEST_MAIN(TestTaskEditor)
#include "test_task_editor.moc"
