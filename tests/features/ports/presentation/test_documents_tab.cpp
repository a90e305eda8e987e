// The documents tab under the program's root view, against the stand-in, with the fake file
// dialog, clipboard and opener of the app fixture.
#include "core/theme/app_theme.h"
#include "core/widgets/controls/app_button.h"
#include "core/widgets/controls/app_text_field.h"
#include "core/widgets/overlays/confirm_dialog.h"
#include "core/widgets/views/display_text.h"
#include "core/widgets/views/empty_state.h"
#include "core/widgets/views/error_state.h"
#include "core/widgets/controls/pressable.h"
#include "features/messages/presentation/chat_image.h"
#include "features/ports/data/ports_api.h"
#include "features/ports/presentation/tabs/documents_tab.h"
#include "port_tab_support.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace velmora;
using test::HostedApp;
using test::await;
using test::portAs;
using test::portOf;
using test::readable;
using test::ToastLog;
using standin::Fault;

namespace {

// Keeps the order of the rows, so comparing the result checks sorting and filtering together.
QStringList names(const DocumentsTab *tab)
{
    QStringList out;
    for (const _DocumentRow *row : tab->rows())
        out << row->doc().name();
    return out;
}

// Returns null when no row has the name. The tests use the result at once, so the document has to
// be loaded and not filtered out.
_DocumentRow *rowNamed(const DocumentsTab *tab, const QString &name)
{
    for (_DocumentRow *row : tab->rows())
        if (row->doc().name() == name)
            return row;
    return nullptr;
}

// Selects the old text first, so the new keys replace it. The last check makes sure the field kept
// the text as typed, blanks included.
void type(DocumentsTab *tab, const QString &text)
{
    QLineEdit *edit = tab->searchField()->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QCOMPARE(tab->searchField()->text(), text);
}

// The file is closed when it goes out of scope, so its content is on disk before the path reaches
// the file dialog. The content carries the name, which makes the files differ.
QString writeFile(HostedApp &app, const QString &name)
{
    const QString path = app.dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("content of " + name.toUtf8());
    return path;
}

QStringList queryOf(const Json &request)
{
    QStringList out;
    for (const auto &entry : request["query"])
        out << QString::fromStdString(entry[0].get<std::string>() + "=" + entry[1].get<std::string>());
    return out;
}

} // namespace

class TestDocumentsTab : public QObject {
    Q_OBJECT

private slots:
    void listsNewestFirstWithFacts()
    {
        HostedApp app;
        app.signIn();
        DocumentsTab *tab = test::openTab<DocumentsTab>(app, portOf(app, "W4PT7N"));
        QCOMPARE(names(tab), QStringList({"Site survey notes.txt", "flash-firmware.sh", "Idle screen.png",
                                          "Ticket prices.csv", "Kiosk wiring.pdf"}));
        QCOMPARE(readable(tab->countLine()->text()), QStringLiteral("5 files"));
        // The owner may delete every file, also the one whose uploader is gone.
        for (const _DocumentRow *row : tab->rows())
            QVERIFY(row->deleteButton());
        // The second text of a row is its line of facts, joined by " · ". With an uploader it has
        // four parts: the kind comes first and the handle third. Without one it has three.
        const QStringList subtitle = rowNamed(tab, "Ticket prices.csv")->findChildren<DisplayText *>().value(1)->text().split(" · ");
        QCOMPARE(subtitle.value(0), QStringLiteral("Spreadsheet"));
        QCOMPARE(readable(subtitle.value(2)), QStringLiteral("@dilnoza"));
        QCOMPARE(subtitle.size(), 4);
        // No uploader: no handle in the facts.
        QCOMPARE(rowNamed(tab, "Site survey notes.txt")->findChildren<DisplayText *>().value(1)->text().split(" · ").size(), 3);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("noMatch");
        // With or without #, a key has to match as a whole, in any case of letters.
        QTest::newRow("key with # in lower case") << "#kwp" << QStringList{"Kiosk wiring.pdf"} << "";
        QTest::newRow("key without #") << "KTP" << QStringList{"Ticket prices.csv"} << "";
        // "KW" begins the key KWP but is in no file name, so nothing is found. Only names match by
        // a part.
        QTest::newRow("part of a key finds nothing") << "KW" << QStringList{} << "No documents match “KW”.";
        QTest::newRow("part of a name, any case") << "SCREEN" << QStringList{"Idle screen.png"} << "";
        // The message quotes the search without the outer blanks, while the field itself keeps
        // them.
        QTest::newRow("blanks around") << "  nothing here  " << QStringList{} << "No documents match “nothing here”.";
        // A lone # leaves nothing to search for and counts as no filter, so all five rows stay.
        QTest::newRow("only #") << "#" << QStringList{"Site survey notes.txt", "flash-firmware.sh", "Idle screen.png",
                                                     "Ticket prices.csv", "Kiosk wiring.pdf"} << "";
    }
    void filter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        QFETCH(QString, noMatch);
        HostedApp app;
        app.signIn();
        DocumentsTab *tab = test::openTab<DocumentsTab>(app, portOf(app, "W4PT7N"));
        // The rows are read right after typing, without waiting, so the filter has to work on the
        // documents already loaded.
        type(tab, query);
        QCOMPARE(names(tab), shown);
        // The count counts all documents, not the ones found.
        QCOMPARE(readable(tab->countLine()->text()), QStringLiteral("5 files"));
        // An empty noMatch stands for no empty state at all, so one comparison covers both kinds
        // of row.
        QCOMPARE(tab->emptyState() ? readable(tab->emptyState()->title()->text()) : QString(), noMatch);
    }

    void whoMayDelete_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("as");
        QTest::addColumn<QStringList>("deletable");
        QTest::newRow("member: own uploads only") << "B7KW2R" << "" << QStringList{"Warehouse load test.xlsx"};
        QTest::newRow("admin of an open port: all") << "B7KW2R" << "admin"
                                                    << QStringList{"Warehouse load test.xlsx", "Feed contracts.pdf"};
        QTest::newRow("owner of a closed port: all") << "H3MV9C" << "" << QStringList{"Hero copy.txt", "Brand assets.pdf"};
        QTest::newRow("admin of a closed port: none") << "H3MV9C" << "admin" << QStringList{};
    }
    // The right to delete depends on the role in the port and on whether the port is closed. A
    // member may delete own uploads, an admin everything while the port is open, and the owner
    // everything even after it is closed.
    void whoMayDelete()
    {
        QFETCH(QString, uid);
        QFETCH(QString, as);
        QFETCH(QStringList, deletable);
        HostedApp app;
        app.signIn();
        // The closed port gets two files: the owner's and the member's.
        app.server->withState([](standin::State &s) {
            // Both files get the same time, and the expected list has the one added last, 9502, on
            // top.
            for (const auto &[id, name, user] : {std::tuple{9501, "Brand assets.pdf", 1}, std::tuple{9502, "Hero copy.txt", 6}}) {
                s.documentContent[id] = "x";
                // The first letter of the name picks the key: "Brand assets.pdf" gets BRA, the
                // other one HRC. The size of 1 agrees with the one-letter content stored above.
                s.documents.push_back({{"id", id}, {"port", 103}, {"name", name}, {"key", name[0] == 'B' ? "BRA" : "HRC"},
                                       {"kind", "other"}, {"url", "/ports/documents/" + std::to_string(id) + "/download/"},
                                       {"size", 1}, {"created_at", standin::isoTime(60)}, {"user", s.person(user)}});
            }
        });
        Port port = portOf(app, uid);
        // Changes the port object handed to the tab, not the account that is signed in, so the tab
        // must take the admin right from the port.
        if (as == "admin")
            port = portAs(port, {{"role", "accepted"}, {"is_admin", true}});
        DocumentsTab *tab = test::openTab<DocumentsTab>(app, port);
        QStringList shown;
        // Every document has a row, whoever looks; a row without the right to delete has no
        // button, so null means no right.
        for (const _DocumentRow *row : tab->rows())
            if (row->deleteButton())
                shown << row->doc().name();
        QCOMPARE(shown, deletable);
        // A closed port offers no upload to anyone, not even to the owner, who may still delete
        // there.
        QCOMPARE(tab->uploadButton() != nullptr, !port.isClosed());
    }

    void deleteAfterConfirming()
    {
        HostedApp app;
        app.signIn();
        ToastLog toasts;
        DocumentsTab *tab = test::openTab<DocumentsTab>(app, portOf(app, "B7KW2R"));
        static_cast<Pressable *>(rowNamed(tab, "Warehouse load test.xlsx")->deleteButton())->activate();
        ConfirmDialog *dialog = nullptr;
        // The dialog appears some time after the press, so the search is repeated until it finds
        // one. The inner parentheses keep the assignment a single expression for the macro.
        QTRY_VERIFY((dialog = app.window->findChild<ConfirmDialog *>()));
        dialog->confirmButton()->activate();
        QTRY_COMPARE(names(tab), QStringList{"Feed contracts.pdf"});
        // Exactly one request, and for this document's id: the deletion must not be sent before
        // the confirmation or twice.
        QCOMPARE(app.server->requestCount("DELETE", "/ports/documents/9210/"), size_t(1));
        QCOMPARE(toasts.messages, QStringList{"Warehouse load test.xlsx deleted"});
        // One of two files is left, which also checks the singular form of the count.
        QCOMPARE(readable(tab->countLine()->text()), QStringLiteral("1 file"));
    }

    void emptyStates_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("message");
        QTest::newRow("open port") << "W4PT7N"
                                   << "Upload specs, spreadsheets, PDFs or images once, then discuss them in chat with their key.";
        QTest::newRow("closed port") << "H3MV9C" << "This port is closed and has no documents.";
    }
    void emptyStates()
    {
        QFETCH(QString, uid);
        QFETCH(QString, message);
        HostedApp app;
        app.signIn();
        app.server->withState([](standin::State &s) { std::erase_if(s.documents, [](const auto &d) { return d["port"] == 130; }); });
        DocumentsTab *tab = test::openTab<DocumentsTab>(app, portOf(app, uid));
        QVERIFY(tab->emptyState());
        QCOMPARE(tab->emptyState()->title()->text(), QStringLiteral("No documents yet"));
        QCOMPARE(tab->emptyState()->message()->text(), message);
        QCOMPARE(readable(tab->countLine()->text()), QStringLiteral("0 files"));
    }

    void uploadsOneAfterAnother_data()
    {
        QTest::addColumn<bool>("refuseSecond");
        QTest::newRow("all three taken") << false;
        QTest::newRow("the second refused as too large") << true;
    }
    void uploadsOneAfterAnother()
    {
        QFETCH(bool, refuseSecond);
        HostedApp app;
        app.signIn();
        ToastLog toasts;
        DocumentsTab *tab = test::openTab<DocumentsTab>(app, portOf(app, "W4PT7N"));
        const QStringList files = {writeFile(app, "Plan.pdf"), writeFile(app, "Photo.png"), writeFile(app, "Notes.txt")};
        // One entry answers one opening of the dialog, so all three files come from a single pick.
        app.filePicker->choices.push_back(files);
        // Each answer waits a little, so that every count can be seen.
        const auto slow = [](int status) {
            Fault fault{"POST", "/ports/documents/"};
            fault.headDelay = std::chrono::milliseconds(250);
            if (status) {
                fault.status = status;
                fault.body = R"({"detail": "The file is larger than 25 MB."})";
            }
            return fault;
        };
        app.server->addFault(slow(0));
        // The faults are used up in the order they were added, one for each upload, so this one
        // meets Photo.png.
        app.server->addFault(slow(refuseSecond ? 413 : 0));
        app.server->addFault(slow(0));
        tab->uploadButton()->activate();
        // The label counts the files still to be finished, including the one on its way, and so
        // falls from 3 to 1. A refused file lowers it just like an accepted one.
        QTRY_COMPARE(tab->uploadButton()->label(), QStringLiteral("Uploading 3…"));
        // While files are on their way the button has no action, so a second pick can't start in
        // between.
        QVERIFY(!tab->uploadButton()->hasAction());
        QTRY_COMPARE(tab->uploadButton()->label(), QStringLiteral("Uploading 2…"));
        QTRY_COMPARE(tab->uploadButton()->label(), QStringLiteral("Uploading 1…"));
        QTRY_COMPARE(tab->uploadButton()->label(), QStringLiteral("Upload"));
        QCOMPARE(tab->uploading(), 0);
        QVERIFY(tab->uploadButton()->hasAction());

        QCOMPARE(app.filePicker->asked.size(), size_t(1));
        QVERIFY(app.filePicker->asked.front().multiple);
        QCOMPARE(app.filePicker->asked.front().filters.front().label, QStringLiteral("Documents"));
        QCOMPARE(app.server->requestCount("POST", "/ports/documents/"), size_t(3));
        const QStringList keys = [&] {
            QStringList out;
            for (const PortDocument &d : tab->docs().mid(0, refuseSecond ? 2 : 3))
                out << d.key();
            return out;
        }();
        // Either way there are three toasts in upload order. The refusal shows the server's own
        // text, and Notes.txt is still uploaded after it.
        QStringList expected;
        if (refuseSecond)
            expected = {"Plan.pdf uploaded as #" + keys.value(1), "The file is larger than 25 MB.",
                        "Notes.txt uploaded as #" + keys.value(0)};
        else
            expected = {"Plan.pdf uploaded as #" + keys.value(2), "Photo.png uploaded as #" + keys.value(1),
                        "Notes.txt uploaded as #" + keys.value(0)};
        QTRY_COMPARE(toasts.messages, expected);
        // New uploads come first.
        QCOMPARE(names(tab).mid(0, refuseSecond ? 2 : 3),
                 refuseSecond ? QStringList({"Notes.txt", "Plan.pdf"}) : QStringList({"Notes.txt", "Photo.png", "Plan.pdf"}));
        // Five documents were there before: 5 + 2 = 7 with the refusal, 5 + 3 = 8 without.
        QCOMPARE(readable(tab->countLine()->text()), refuseSecond ? QStringLiteral("7 files") : QStringLiteral("8 files"));
    }

    // No choice is queued for the dialog, so it comes back without files.
    void cancelledPickUploadsNothing()
    {
        HostedApp app;
        app.signIn();
        DocumentsTab *tab = test::openTab<DocumentsTab>(app, portOf(app, "W4PT7N"));
        tab->uploadButton()->activate();
        QTRY_COMPARE(app.filePicker->asked.size(), size_t(1));
        // Gives an upload that was started by mistake the chance to show before the two checks for
        // zero.
        QApplication::processEvents();
        QCOMPARE(tab->uploading(), 0);
        QCOMPARE(app.server->requestCount("POST", "/ports/documents/"), size_t(0));
    }

    void opens_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("query");
        QTest::addColumn<QString>("opened");
        // A PDF is asked for with inline=1, the spreadsheet below without any query.
        QTest::newRow("a PDF is fetched for viewing") << "Kiosk wiring.pdf" << "" << QStringList{"inline=1"}
                                                      << "Kiosk wiring.pdf";
        QTest::newRow("a sheet as it is") << "Ticket prices.csv" << "" << QStringList{} << "Ticket prices.csv";
        // The link already has a query, and inline=1 must be added to it with v=2 kept in front.
        QTest::newRow("a query of its own stays") << "Kiosk wiring.pdf" << "/ports/documents/9201/download/?v=2"
                                                  << QStringList{"v=2", "inline=1"} << "Kiosk wiring.pdf";
        // Not a kind the tab uploads: its folder opens instead of the script.
        QTest::newRow("a script is not launched") << "flash-firmware.sh" << "" << QStringList{} << "";
    }
    void opens()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QStringList, query);
        QFETCH(QString, opened);
        HostedApp app;
        app.signIn();
        if (!url.isEmpty())
            app.server->withState([&](standin::State &s) { s.document(9201)->operator[]("url") = url.toStdString(); });
        DocumentsTab *tab = test::openTab<DocumentsTab>(app, portOf(app, "W4PT7N"));
        _DocumentRow *row = rowNamed(tab, name);
        static_cast<Pressable *>(row->nameBlock())->activate();
        QTRY_COMPARE(app.urlOpener->opened.size(), 1);
        const std::string path = "/ports/documents/" + std::to_string(row->doc().id()) + "/download/";
        // The request is looked up by its path without the query, so the query can be compared by
        // itself, for the row with v=2 as well.
        QCOMPARE(queryOf(*app.server->lastRequest("GET", path)), query);
        const QUrl target = app.urlOpener->opened.front();
        // The desktop is given the downloaded copy, not the address on the server.
        QVERIFY(target.isLocalFile());
        // An empty `opened` marks the script, where the target is the folder, whose name begins
        // with "velmora_". For the other rows the target is the file inside such a folder.
        QVERIFY(QFileInfo(target.toLocalFile()).fileName().startsWith(opened.isEmpty() ? "velmora_" : opened));
        QVERIFY(QFileInfo(target.toLocalFile()).absoluteFilePath().startsWith(QDir::tempPath() + "/velmora_"));
    }

    void failedOpenShowsOneToast_data()
    {
        QTest::addColumn<bool>("serviceFails");
        QTest::newRow("the download fails") << true;
        QTest::newRow("the desktop refuses the file") << false;
    }
    // The two rows fail at different points: the download itself, or the desktop after a good
    // download. Both must end in the same single message.
    void failedOpenShowsOneToast()
    {
        QFETCH(bool, serviceFails);
        HostedApp app;
        app.signIn();
        ToastLog toasts;
        DocumentsTab *tab = test::openTab<DocumentsTab>(app, portOf(app, "W4PT7N"));
        if (serviceFails)
            app.server->addFault({"GET", "/ports/documents/9202/download/", 500, R"({"detail": "Server error."})"});
        else
            app.urlOpener->accept = false;
        static_cast<Pressable *>(rowNamed(tab, "Ticket prices.csv")->downloadButton())->activate();
        QTRY_COMPARE(toasts.messages, QStringList{"Could not open this file."});
        // Lets a second toast that comes a little later appear, so that the count after it means
        // something.
        QApplication::processEvents();
        QCOMPARE(toasts.messages.size(), 1);
    }

    void imageOpensInTheViewer()
    {
        HostedApp app;
        app.signIn();
        DocumentsTab *tab = test::openTab<DocumentsTab>(app, portOf(app, "W4PT7N"));
        static_cast<Pressable *>(rowNamed(tab, "Idle screen.png")->nameBlock())->activate();
        ImageViewer *viewer = nullptr;
        // Polled, since the viewer opens only after the press has been handled.
        QTRY_VERIFY((viewer = ImageViewer::current(app.root)));
        QCOMPARE(viewer->label(), QStringLiteral("Idle screen.png"));
        // Loading has to end first, or the check for a failure could pass before the image had the
        // chance to fail.
        QTRY_VERIFY(!viewer->isLoading());
        QVERIFY(!viewer->hasFailed());
        QCOMPARE(queryOf(*app.server->lastRequest("GET", "/ports/documents/9203/download/")), QStringList{"inline=1"});
        // An image is shown inside the program, so the desktop must not be asked to open it as
        // well.
        QVERIFY(app.urlOpener->opened.isEmpty());
    }

    void copiesTheKey()
    {
        HostedApp app;
        app.signIn();
        ToastLog toasts;
        DocumentsTab *tab = test::openTab<DocumentsTab>(app, portOf(app, "W4PT7N"));
        static_cast<Pressable *>(rowNamed(tab, "Kiosk wiring.pdf")->keyChip())->activate();
        // The copied text carries the #, although the stored key does not.
        QCOMPARE(app.clipboard->text(), QStringLiteral("#KWP"));
        QTRY_COMPARE(toasts.messages, QStringList{"#KWP copied, paste it in chat"});
    }

    void failedLoadShowsErrorAndRetries()
    {
        HostedApp app;
        app.signIn();
        // Has to be there before the tab is made, so that it meets the first load. It answers one
        // request, which is why the retry then gets all five documents.
        app.server->addFault({"GET", "/ports/documents/", 500, R"({"detail": "Server error."})"});
        auto *tab = app.place(new DocumentsTab(portOf(app, "W4PT7N"), PortsApi(app.services->api())), 1);
        QTRY_VERIFY(tab->errorState());
        QVERIFY(tab->rows().isEmpty());
        tab->errorState()->retryButton()->activate();
        QTRY_COMPARE(tab->rows().size(), 5);
        // The error must give way to the rows, not stay beside them.
        QVERIFY(!tab->errorState());
    }

    void snapshots_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("wide light") << "W4PT7N" << 1280 << false << "en";
        QTest::newRow("narrow dark") << "W4PT7N" << 420 << true << "en";
        QTest::newRow("wide dark arabic") << "W4PT7N" << 1100 << true << "ar";
        QTest::newRow("narrow light arabic") << "W4PT7N" << 420 << false << "ar";
        // "empty" is no port: below it stands for W4PT7N with its documents removed.
        QTest::newRow("empty wide dark") << "empty" << 1100 << true << "en";
        QTest::newRow("closed narrow light") << "H3MV9C" << 420 << false << "en";
    }
    void snapshots()
    {
        QFETCH(QString, uid);
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        HostedApp app(width, 760);
        app.signIn();
        // Set before the tab is built, so the tab starts out with this theme and language.
        app.setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        app.setLanguage(language);
        if (uid == "empty")
            app.server->withState([](standin::State &s) { std::erase_if(s.documents, [](const auto &d) { return d["port"] == 130; }); });
        DocumentsTab *tab = test::openTab<DocumentsTab>(app, portOf(app, uid == "empty" ? QStringLiteral("W4PT7N") : uid));
        Q_UNUSED(tab);
        // The picture is named after the data row: "wide dark arabic" gives
        // documents_tab_wide_dark_arabic. Renaming a row therefore renames its picture too.
        const QString name = QStringLiteral("documents_tab_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        const QImage image = app.snapshot(name);
        QVERIFY(!image.isNull());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestDocumentsTab)
#include "test_documents_tab.moc"
