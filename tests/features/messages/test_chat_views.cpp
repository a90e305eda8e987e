// The rows of the chat, the image viewer, the two info sheets and the composer, built inside
// the root view as the host nests it.
#include "core/layout/screen_size.h"
#include "core/widgets/controls/app_icon_button.h"
#include "core/widgets/images/net_photo.h"
#include "core/widgets/overlays/modal.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/status_badge.h"
#include "core/widgets/views/user_avatar.h"
#include "features/messages/presentation/chat_composer.h"
#include "features/messages/presentation/chat_image.h"
#include "features/messages/presentation/chat_info.h"
#include "features/messages/presentation/mention_text.h"
#include "features/messages/presentation/message_tile.h"
#include "support/app_fixture.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using test::HostedApp;

namespace {

// Long enough to fill a bubble to its permitted width. bubbleWidth() fails at its lower bound if
// this text gets much shorter.
const QString longText = QStringLiteral(
    "The berth map batching is in review; tiles load in about two seconds now on a slow network, "
    "and the cache keeps the last region for offline use.");

// Builds a message by laying the given fields over a complete default one, so a test names just
// what matters to it. The default author has id 3, and the tests mostly pass 1 as the user's own
// id, so an unchanged message is somebody else's.
Message message(const Json &fields)
{
    Json base = {{"id", 1}, {"port", 101}, {"content", longText.toStdString()}, {"created_at", "2025-03-04T09:15:00Z"},
                 {"user", {{"id", 3}, {"username", "aiko"}, {"full_name", "Aiko Sato"}}}};
    // Replaces whole top-level keys and merges nothing below them: a "user" given without
    // "full_name" has none, and a null "user" stays null. With no fields the loop does not run and
    // the defaults stand.
    for (const auto &[k, v] : fields.items())
        base[k] = v;
    return Message::fromJson(base);
}

// Records the ids that the rows hand to their callbacks, so a test can compare both which handler
// ran and how often.
struct Taps {
    QList<qint64> tasks, docs, actions;
    // The lambdas are matched by position: task, document, message action. They capture this, so
    // the Taps object must stay where it is and outlive any tap on the row.
    MessageHandlers handlers()
    {
        return {[this](const MentionedTask &t) { tasks << t.id; }, [this](const MentionedDocument &d) { docs << d.id; },
                [this](const Message &m) { actions << m.id; }};
    }
};

// A port with an empty description and two members, the second without a full name. The sheet
// therefore has to use its placeholder text and fall back to the username, which portSheet()
// checks.
PortRef harbor(const char *status = "track", const char *deadline = "2025-06-30")
{
    return PortRef::fromJson({{"id", 101}, {"uid", "NQ4TZP"}, {"name", "Harbor mobile app"}, {"desc", ""},
                              {"status", status}, {"deadline", deadline},
                              {"team", {{{"user", {{"id", 1}, {"username", "dilnoza"}, {"full_name", "Dilnoza Karimova"}}},
                                         {"role", "owner"}, {"title", ""}},
                                        {{"user", {{"id", 3}, {"username", "aiko"}, {"full_name", ""}}},
                                         {"role", "member"}, {"title", ""}}}}});
}

// The texts of the DisplayText views below a widget.
QStringList textsIn(const QWidget *w)
{
    // The search goes through all levels below the widget, but sees DisplayText alone; text drawn
    // by other widget classes is not in the list.
    QStringList out;
    for (const DisplayText *t : w->findChildren<DisplayText *>())
        out << t->text();
    return out;
}

} // namespace

// Qt Test runs the private slots one by one and calls a slot once per row of its "_data" partner.
// Every test that needs widgets builds its own HostedApp, so theme, language, open overlays and
// counters never carry over from one test or row to the next.
class TestChatViews : public QObject {
    Q_OBJECT

private slots:
    // 312 is 78 percent of 400. The same share of 300 would be 234, below the 240 expected there,
    // and of 1000 it would be 780, above the 520 expected there.
    void bubbleWidth_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("pane"); // 0: the whole page
        QTest::addColumn<int>("widest");
        QTest::newRow("1000 wide") << 1000 << 0 << 520;
        QTest::newRow("400 wide") << 400 << 0 << 312;
        QTest::newRow("300 wide: the minimum") << 300 << 0 << 240;
        // The list takes 340 of the 860, which leaves a pane of 520. The bubble may use 476 of it,
        // while 78 percent of the pane would be just 406, so the limit cannot be that share of the
        // pane.
        QTest::newRow("860 beside the 340 list") << 860 << 520 << 520 - 44;
    }
    void bubbleWidth()
    {
        QFETCH(int, window);
        QFETCH(int, pane);
        QFETCH(int, widest);
        HostedApp app(window, 700);
        Taps taps;
        // Plays the part of the pane: with a fixed width it is narrower than the window, so the
        // test can tell the two widths apart.
        auto *holder = new QWidget;
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *bubble = new MessageBubble(message({}), 1, true, taps.handlers(), holder);
        layout->addWidget(bubble);
        if (pane)
            holder->setFixedWidth(pane);
        app.place(holder);
        // The layout gets its sizes while events are processed, so the width is polled first; the
        // checks below would otherwise read a box that has not been laid out.
        QTRY_VERIFY(bubble->box()->width() > 0);
        QVERIFY2(bubble->box()->width() <= widest, qPrintable(QString::number(bubble->box()->width())));
        // Together with the line above this leaves a band of 40 pixels, for example 480 to 520 in
        // the widest window, since word wrapping rarely ends exactly at the limit.
        QVERIFY(bubble->box()->width() >= widest - 40); // a long text fills what it may
        // QRect::right() is left + width - 1, so this holds for a box that reaches exactly to the
        // bubble's edge and fails once it sticks out by more than a pixel.
        QVERIFY(bubble->box()->geometry().right() <= bubble->width());
    }

    // The width is brought into 120 to 280 and the height follows the picture's ratio: 100 x 50 is
    // widened to 120, giving 120 * 50 / 100 = 60, and 2000 x 1000 is narrowed to 280, giving 140.
    // With no size, 280 * 3 / 4 = 210.
    void imageBox_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QSize>("box");
        QTest::newRow("small: at least 120") << 100 << 50 << QSize(120, 60);
        QTest::newRow("large: the bubble's 280") << 2000 << 1000 << QSize(280, 140);
        QTest::newRow("unknown: 4:3") << 0 << 0 << QSize(280, 210);
        // At a width of 120 the true ratio would ask for a height of 1,200,000; the cap of four
        // times the width makes it 480.
        QTest::newRow("a sliver: at most four times as high") << 1 << 10000 << QSize(120, 480);
    }
    void imageBox()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QSize, box);
        // A 0 in the table stands for a size that was not given and is passed as nullopt. toSize()
        // rounds to whole pixels before the comparison.
        const auto size = ChatImage::boxSize(w ? std::optional<qint64>(w) : std::nullopt, h ? std::optional<qint64>(h) : std::nullopt, 280);
        QCOMPARE(size.toSize(), box);
    }

    // All the bubbles here share one Taps, and its lists are compared as a whole, so a stray
    // callback from an earlier bubble would also fail a later check.
    void bubbleKinds()
    {
        HostedApp app(1000, 700);
        Taps taps;
        // Deleted: the trash line, never "edited", still asks for actions.
        auto *deleted = app.place(new MessageBubble(
            message({{"deleted_at", "2025-03-04T09:20:00Z"}, {"updated_at", "2025-03-04T10:00:00Z"}, {"content", ""}}), 1,
            true, taps.handlers()));
        QVERIFY(!deleted->text());
        // The message was updated 45 minutes after it was created, which would otherwise count as
        // an edit, so this shows that deletion takes precedence.
        QVERIFY(!deleted->timeLine().contains("edited"));
        QTest::mouseClick(deleted->box(), Qt::RightButton);
        // QTest delivers the right click as plain mouse events; the context menu event normally
        // comes from the window system, so it is sent by hand.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, deleted->box()->rect().center());
        QApplication::sendEvent(deleted->box(), &menu);
        // One id for the click and the menu event together: a bubble that reacted to both would
        // record the action twice.
        QCOMPARE(taps.actions, QList<qint64>{1});

        // An edited one says so.
        auto *edited = app.place(new MessageBubble(message({{"updated_at", "2025-03-04T09:16:00Z"}}), 1, false, taps.handlers()));
        // The update is one minute later than the creation time of the default message, 09:15
        // against 09:16.
        QVERIFY(edited->timeLine().endsWith(" · edited"));

        // The author is gone: "Deleted user", and never the user's own.
        auto *orphan = app.place(new MessageBubble(message({{"user", nullptr}}), 0, true, taps.handlers()));
        QCOMPARE(orphan->authorName(), QStringLiteral("Deleted user"));
        // The own id passed above is 0, which an absent author's id could equal if it defaulted to
        // 0. isMine() must not be true merely because two such ids match.
        QVERIFY(!orphan->isMine());
        QVERIFY(textsIn(orphan).contains("Deleted user"));

        // Mine: no avatar, no name.
        auto *mine = app.place(new MessageBubble(message({{"user", {{"id", 1}, {"username", "dilnoza"}}}}), 1, true, taps.handlers()));
        QVERIFY(mine->isMine());
        QVERIFY(mine->findChildren<UserAvatar *>().isEmpty());

        // A document card: "#KEY · ZIP · size", and a tap opens it.
        auto *withFile = app.place(new MessageBubble(
            message({{"mentions", {{"documents", {{{"id", 5}, {"key", "ZIP"}, {"name", "assets.zip"}, {"kind", "archive"},
                                                    {"size", 2048}, {"extension", "zip"}}}}}}}),
            1, false, taps.handlers()));
        auto *card = withFile->findChild<FileCard *>();
        QVERIFY(card);
        // U+2066 and U+2069 are the invisible marks that isolate left-to-right text inside a
        // right-to-left line. They are taken out so that the visible text can be compared; 2048
        // bytes read as 2 KB.
        QCOMPARE(card->detail().remove(QChar(0x2066)).remove(QChar(0x2069)), QStringLiteral("#ZIP · ZIP · 2 KB"));
        QCOMPARE(documentIcon("archive"), AppIcons::fileText);
        QTest::mouseClick(card, Qt::LeftButton);
        // The id is that of the document, 5, and not that of the message, 1.
        QCOMPARE(taps.docs, QList<qint64>{5});

        // An image alone is bare, labelled for its author.
        auto *photo = app.place(new MessageBubble(message({{"content", ""}, {"image_url", "/ports/messages/1/image/"},
                                                           {"image_width", 100}, {"image_height", 50}}),
                                                  1, false, taps.handlers()));
        auto *image = photo->findChild<ChatImage *>();
        QVERIFY(image);
        QCOMPARE(image->label(), QStringLiteral("Photo from Aiko Sato"));
        // The bubble takes its size from the message's fields, as in the first row of
        // imageBox_data(): 100 x 50 becomes 120 x 60.
        QCOMPARE(image->size(), QSize(120, 60));
        QVERIFY(image->photo()->credentials());
    }

    void eventLines()
    {
        HostedApp app(1000, 700);
        Taps taps;
        const Json doc = {{"documents", {{{"id", 7}, {"key", "DOC"}, {"name", "Release checklist.pdf"}, {"kind", "pdf"},
                                          {"size", 10}, {"extension", "pdf"}}}}};
        auto *own = app.place(new EventLine(message({{"kind", "event"}, {"content", "uploaded #DOC"}, {"mentions", doc},
                                                     {"user", {{"id", 1}, {"username", "dilnoza"}}}}),
                                            1, taps.handlers()));
        // The author's id equals the own id, so "You" replaces the name. The line starts with
        // U+2068, the mark that isolates the name's direction from the rest; a comparison without
        // it would fail.
        QVERIFY(own->text()->text().startsWith(QChar(0x2068) + QStringLiteral("You")));
        // Events show the document's name where a bubble shows its key.
        QVERIFY(own->text()->text().contains("uploaded Release checklist.pdf · "));
    }

    void viewerZoomsAboutTheTappedPoint()
    {
        HostedApp app(1000, 700);
        app.signIn();
        app.show();
        // The result is finished by closing the viewer, so it is kept and awaited after the Escape
        // key. Awaiting it here would wait for a close that nothing triggers.
        auto closed = showImageViewer(app.page(), QStringLiteral("/media/chat/test.png?size=400"), QStringLiteral("Photo"));
        ImageViewer *viewer = ImageViewer::current(app.page());
        QVERIFY(viewer);
        // The image loads asynchronously, so the test waits for the end of loading and then rules
        // out that it ended in failure.
        QTRY_VERIFY(!viewer->isLoading());
        QVERIFY(!viewer->hasFailed());
        const QPoint tap(300, 200);
        const QPointF before = viewer->transform().map(QPointF(tap));
        QTest::mouseDClick(viewer, Qt::LeftButton, {}, tap);
        QCOMPARE(viewer->transform().m11(), 2.5);
        // Scaling by 2.5 about (300, 200) needs a shift of (-450, -300): 2.5 * 300 - 450 = 300 and
        // 2.5 * 200 - 300 = 200. Scaling about the origin or the centre would move the point.
        QCOMPARE(viewer->transform().map(QPointF(tap)), before); // the tapped pixel stays put
        QTest::mouseDClick(viewer, Qt::LeftButton, {}, tap);
        QVERIFY(viewer->transform().isIdentity());

        // After a wheel zoom a double click goes back.
        for (int i = 0; i < 20; ++i) {
            // An angle delta of 120 is one notch of a common mouse wheel. Twenty of them push well
            // against the upper limit, so the scale must be clamped and not just happen to end
            // there.
            QWheelEvent wheel(QPointF(tap), viewer->mapToGlobal(QPointF(tap)), {}, QPoint(0, 120), Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewer, &wheel);
        }
        QCOMPARE(viewer->transform().m11(), ImageViewer::maxScale); // never beyond 6
        QTest::mouseDClick(viewer, Qt::LeftButton, {}, tap);
        QVERIFY(viewer->transform().isIdentity());
        // Five notches outwards at once, starting from the identity, so any shrinking at all would
        // show.
        QWheelEvent out(QPointF(tap), viewer->mapToGlobal(QPointF(tap)), {}, QPoint(0, -600), Qt::NoButton, {},
                        Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewer, &out);
        QVERIFY(viewer->transform().isIdentity()); // never below the fitted size

        QTest::keyClick(viewer, Qt::Key_Escape);
        test::await(std::move(closed));
        QVERIFY(!ImageViewer::current(app.page()));
    }

    void viewerOfAFailedImage()
    {
        HostedApp app(1000, 700);
        app.signIn();
        app.show();
        // The fault has to be in place before the viewer opens, since opening it starts the
        // request.
        app.server->addFault({.method = "GET", .path = "/media/chat/gone.png", .status = 404, .body = "{}"});
        auto closed = showImageViewer(app.page(), QStringLiteral("/media/chat/gone.png"), QStringLiteral("Gone"));
        ImageViewer *viewer = ImageViewer::current(app.page());
        QTRY_VERIFY(viewer->hasFailed());
        app.snapshot(QStringLiteral("chat-viewer-failed"));
        // The button is found by its object name, so renaming it breaks this test. The viewer must
        // be closable after a failed load too, or the await below would not finish.
        viewer->findChild<AppIconButton *>(QStringLiteral("viewerClose"))->activate();
        test::await(std::move(closed));
    }

    void documentSheet()
    {
        HostedApp app(1100, 760);
        app.signIn();
        app.show();
        // A PDF: its icon and the type line, no preview.
        auto pdf = showDocumentInfo(app.page(), MentionedDocument{7, "DOC", "Release checklist.pdf", "pdf", 4096, "pdf"}, harbor());
        ModalOverlay *top = ModalOverlay::top();
        QVERIFY(top);
        QVERIFY(!top->findChild<ChatImage *>());
        // contains() on a string list compares whole entries, so the type line must be exactly
        // this text; 4096 bytes read as 4 KB.
        QVERIFY(textsIn(top).contains("PDF · 4 KB"));
        app.snapshot(QStringLiteral("chat-document-pdf"));
        // Dismissing comes before awaiting, because the sheet's result arrives when it closes.
        top->dismiss();
        test::await(std::move(pdf));

        // An image: the preview from the inline download; "Open in port" goes to the documents tab.
        auto image = showDocumentInfo(app.page(), MentionedDocument{503, "IMG", "Booking flow.png", "image", 4096, "png"}, harbor());
        // Looked up again because the first sheet has been dismissed; the old pointer must not be
        // used for the second one.
        top = ModalOverlay::top();
        auto *preview = top->findChild<ChatImage *>();
        QVERIFY(preview);
        // The address is built from the document's id, 503, not from its key or name.
        QCOMPARE(preview->url(), QStringLiteral("/ports/documents/503/download/?inline=1"));
        QCOMPARE(preview->width(), 480);
        app.snapshot(QStringLiteral("chat-document-image"));
        QList<AppButton *> buttons = top->findChildren<AppButton *>();
        // Found by its visible English label, so the test relies on the app running in English.
        auto open = std::find_if(buttons.begin(), buttons.end(), [](AppButton *b) { return b->label() == "Open in port"; });
        QVERIFY(open != buttons.end());
        (*open)->activate();
        test::await(std::move(image));
        // The route uses the port's uid and not its numeric id 101. The location is polled, as the
        // navigation may come after the sheet has closed.
        QTRY_COMPARE(app.router().location(), QStringLiteral("/ports/NQ4TZP?tab=documents"));
    }

    // The badge follows the status alone and the due line follows the deadline alone: a closed
    // port still shows its date, and a deadline that cannot be read as a date removes the line
    // instead of showing "soon".
    void portSheet_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<bool>("due");
        QTest::newRow("open with a deadline") << "track" << "2025-06-30" << false << true;
        QTest::newRow("closed") << "done" << "2025-06-30" << true << true;
        QTest::newRow("a deadline that is no date") << "track" << "soon" << false << false;
    }
    void portSheet()
    {
        QFETCH(QString, status);
        QFETCH(QString, deadline);
        QFETCH(bool, badge);
        QFETCH(bool, due);
        HostedApp app(1100, 760);
        app.show();
        // The pointers from qPrintable() last until the end of this statement, which is enough
        // because harbor() copies the texts into JSON. The 3 is the own id, that of the second
        // member.
        auto sheet = showPortInfo(app.page(), harbor(qPrintable(status), qPrintable(deadline)), 3);
        ModalOverlay *top = ModalOverlay::top();
        // findChild() gives a pointer, and QCOMPARE needs the same type on both sides, hence the
        // conversion to bool.
        QCOMPARE(bool(top->findChild<StatusBadge *>()), badge);
        QCOMPARE(bool(top->findChild<DisplayText *>(QStringLiteral("portDue"))), due);
        const QStringList texts = textsIn(top);
        QVERIFY(texts.contains("No description yet."));
        // This member has an empty full name, so the username stands in, and the id matches the
        // own one, which adds "(you)".
        QVERIFY(texts.contains("aiko (you)"));
        QVERIFY(texts.contains("Owner"));
        QVERIFY(texts.contains("Member"));
        if (badge)
            app.snapshot(QStringLiteral("chat-port-closed"));
        top->dismiss();
        test::await(std::move(sheet));
    }

    // Editing hides the attach button and renames the send button. Being busy keeps both in place
    // but switches them off, and a touch pointer changes the meaning of Enter.
    void composerStates_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("precise");
        QTest::addColumn<bool>("attach");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enterSends");
        QTest::newRow("idle") << false << false << true << true << "Send" << true;
        QTest::newRow("busy") << true << false << true << true << "Send" << true;
        QTest::newRow("editing") << false << true << true << false << "Save" << true;
        QTest::newRow("touch") << false << false << false << true << "Send" << false;
    }
    void composerStates()
    {
        QFETCH(bool, busy);
        QFETCH(bool, editing);
        QFETCH(bool, precise);
        QFETCH(bool, attach);
        QFETCH(QString, label);
        QFETCH(bool, enterSends);
        HostedApp app(1000, 700);
        // Set before the composer is created, so that it is built under the touch setting.
        if (!precise)
            ScreenSizeContext::setPointerKind(app.root, PointerKind::touch);
        auto *composer = app.place(new ChatComposer);
        // The callbacks below hold these counters by reference, so they must live as long as input
        // can reach the composer in this test.
        int sends = 0, pastes = 0, attaches = 0;
        composer->onSend = [&] { ++sends; };
        composer->onPaste = [&] { ++pastes; };
        composer->onAttach = [&] { ++attaches; };
        composer->setBusy(busy);
        composer->setEditing(editing);
        QCOMPARE(composer->attachButton()->isVisible(), attach);
        QCOMPARE(composer->attachButton()->hasAction(), !busy);
        QCOMPARE(composer->sendButton()->label(), label);
        QCOMPARE(composer->sendButton()->isBusy(), busy);
        QCOMPARE(composer->editBanner()->isVisible(), editing);
        composer->focusField();
        QTest::keyClicks(composer->editor(), "hi");
        QTest::keyClick(composer->editor(), Qt::Key_Return);
        QCOMPARE(sends, enterSends ? 1 : 0);
        // Sending leaves the text in the field: the composer merely reports the wish to send, and
        // clearing is up to whoever handles onSend. With touch, Enter adds a line break instead.
        QCOMPARE(composer->text(), enterSends ? QStringLiteral("hi") : QStringLiteral("hi\n"));
        // Shift+Enter gives a line break in every row, also where plain Enter sends.
        QTest::keyClick(composer->editor(), Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(composer->text().endsWith('\n'));
        // Paste goes to the pane, not to the field.
        QTest::keyClick(composer->editor(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(composer->editor(), Qt::Key_V, Qt::MetaModifier);
        QCOMPARE(pastes, 2);
        QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
        // Idle and editing reach 2, one by Enter and one by the button. Busy stays at 1, because
        // Enter still reports but the button does not, and touch reaches 1 by the button alone.
        QCOMPARE(sends, (enterSends ? 1 : 0) + (busy ? 0 : 1));
        app.snapshot(QStringLiteral("chat-composer-") + QTest::currentDataTag());
    }

    void composerText()
    {
        HostedApp app(1000, 700);
        auto *composer = app.place(new ChatComposer);
        // Qt's toPlainText() turns a no-break space into an ordinary one, while its raw text marks
        // line breaks with U+2029. text() has to return both characters as they were set.
        composer->setText(QStringLiteral("10") + QChar(0x00A0) + QStringLiteral("km\nnext"));
        QCOMPARE(composer->text(), QStringLiteral("10") + QChar(0x00A0) + QStringLiteral("km\nnext"));
        // Both kinds of separator must work on every platform, so a Windows path is cut correctly
        // elsewhere too.
        QCOMPARE(ChatComposer::fileNameOf(QStringLiteral("C:\\a\\b.png")), QStringLiteral("b.png"));
        QCOMPARE(ChatComposer::fileNameOf(QStringLiteral("/tmp/x/shot.png")), QStringLiteral("shot.png"));

        QTemporaryDir dir;
        const QString broken = dir.filePath("broken.png");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        // Closing writes out the buffered bytes, so the composer finds the complete file and the
        // picture fails by its content, not by being empty.
        file.close();
        composer->setImagePath(broken);
        QVERIFY(composer->pendingImage()->isVisible());
        // A file that cannot be decoded still gets its strip with the name, so the user can see it
        // and remove it.
        QCOMPARE(composer->pendingImage()->findChild<DisplayText *>(QStringLiteral("pendingName"))->text(), QStringLiteral("broken.png"));
        int removed = 0;
        composer->onRemoveImage = [&] { ++removed; };
        composer->pendingImage()->findChild<AppIconButton *>()->activate();
        QCOMPARE(removed, 1);

        QList<MentionOption> options;
        for (int i = 0; i < 8; ++i)
            options << MentionOption::ofPerson(Person{i + 10, QStringLiteral("user%1").arg(i), QStringLiteral("User %1").arg(i), std::nullopt});
        options << MentionOption::ofSource(MentionSource{"ABC", "Fix login", true, ""});
        composer->setSuggestions(options);
        QVERIFY(composer->suggestionBox()->isVisible());
        // Nine options are offered, eight people and one source, and the box must stay within 220
        // pixels however many there are.
        QVERIFY(composer->suggestionBox()->height() <= 220);
        QString picked;
        composer->onPick = [&](const MentionOption &o) { picked = o.insert; };
        composer->suggestionBox()->findChildren<SuggestionRow *>().first()->activate();
        // What gets inserted is the username with an @, not the full name "User 0" of the same
        // person.
        QCOMPARE(picked, QStringLiteral("@user0"));
        app.snapshot(QStringLiteral("chat-composer-suggestions"));
    }

    // Every row kind and the composer in both themes, narrow and wide, and right to left.
    void snapshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        // Four of the eight combinations: each width appears with both themes and both languages,
        // which shows every setting without a picture for each mix.
        QTest::newRow("wide-light") << 1100 << false << "en";
        QTest::newRow("narrow-dark") << 400 << true << "en";
        QTest::newRow("wide-dark-ar") << 1100 << true << "ar";
        QTest::newRow("narrow-light-ar") << 400 << false << "ar";
    }
    void snapshots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        HostedApp app(width, 900);
        app.signIn();
        // Theme and language are set before the rows are placed, so these are built with them from
        // the start.
        app.setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        app.setLanguage(language);
        Taps taps;
        // One set of mentions with both a document and a task, shared by the event line and the
        // bubble whose texts refer to #ABC and #DOC.
        const Json docs = {{"documents", {{{"id", 7}, {"key", "DOC"}, {"name", "Release checklist.pdf"}, {"kind", "pdf"},
                                           {"size", 40960}, {"extension", "pdf"}}}},
                           {"tasks", {{{"id", 9}, {"key", "ABC"}, {"title", "Fix login"}}}}};
        app.place(new EventLine(message({{"kind", "event"}, {"content", "moved #ABC to review"}, {"mentions", docs}}), 1, taps.handlers()));
        app.place(new MessageBubble(message({{"content", "Please check #ABC and #DOC before the release."}, {"mentions", docs}}),
                                    1, true, taps.handlers()));
        app.place(new MessageBubble(message({{"content", "مرحبا، الخريطة جاهزة للمراجعة"}, {"updated_at", "2025-03-04T09:30:00Z"}}), 1, false,
                                    taps.handlers()));
        app.place(new MessageBubble(message({{"content", "Thanks, looking now."}, {"user", {{"id", 1}, {"username", "dilnoza"}}}}),
                                    1, true, taps.handlers()));
        app.place(new MessageBubble(message({{"content", ""}, {"image_url", "/media/chat/berth.png?size=320"},
                                             {"image_width", 320}, {"image_height", 240}}),
                                    1, true, taps.handlers()));
        app.place(new MessageBubble(message({{"content", ""}, {"deleted_at", "2025-03-04T09:20:00Z"}}), 1, false, taps.handlers()));
        auto *composer = app.place(new ChatComposer);
        composer->setEditing(true);
        composer->setText(QStringLiteral("Fixed the typo @aiko"));
        // Lets the event loop run briefly, so that layout and pending loads can progress before
        // the picture is taken.
        QTest::qWait(50);
        // The row's tag is part of the name, so the four runs do not overwrite one another's
        // picture.
        app.snapshot(QStringLiteral("chat-rows-") + QTest::currentDataTag());
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestChatViews)
#include "test_chat_views.moc"
