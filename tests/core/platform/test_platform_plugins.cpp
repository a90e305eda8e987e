// The address opener, the open-file dialog and the clipboard: the application's side against
// fakes, and the desktop plug-ins themselves on the test's display.
#include "core/platform/address_opener.h"
#include "core/platform/file_picker.h"

#include "clipboard_plugin.h"
#include "file_picker_plugin.h"
#include "url_opener_plugin.h"

#include "debug_log_capture.h"
#include "support/coro.h"
#include "support/fake_platform.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QImage>
#include <QMainWindow>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using Purpose = AddressOpener::Purpose;

namespace {

// Takes what QDesktopServices hands to the "https" handler, so nothing is launched.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    // QDesktopServices calls this by its name, given as a string, so it must remain a slot that
    // takes one QUrl.
    void take(const QUrl &url) { urls << url; }

public:
    QList<QUrl> urls;
};

// Encodes the image in memory. The buffer writes through a pointer into bytes, so bytes is
// declared first and outlives it.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One pixel differs from the fill, off both centre lines: mirrored sideways it would move from
// column 1 to 4, upside down from row 2 to 1. A copy that was flipped or merely filled therefore
// compares unequal.
QImage sample()
{
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 220));
    image.setPixelColor(1, 2, QColor(250, 10, 10));
    return image;
}

} // namespace

// The three subjects share no fixture, but the clipboard tests all work on the one clipboard of
// the display. Each of them writes its own contents before reading, so their order does not
// matter.
class TestPlatformPlugins : public QObject {
    Q_OBJECT

private slots:
    // The rows cross an address with its purpose and the kind of build. For web, https needs a
    // host, and http passes only to a loopback host in a loopback build. The authenticator purpose
    // adds otpauth to what web allows, and localFile takes file addresses without a host and
    // refuses https.
    void addressTable_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("purpose");
        QTest::addColumn<bool>("loopbackBuild");
        QTest::addColumn<bool>("allowed");
        // The purpose travels through the table as an int, which QtTest can store without a
        // declaration, and addressTable() casts it back.
        const int web = int(Purpose::web);
        const int authenticator = int(Purpose::authenticator);
        const int localFile = int(Purpose::localFile);
        QTest::newRow("https") << "https://velmora.app/download" << web << false << true;
        QTest::newRow("upper-case scheme") << "HTTPS://velmora.app/download" << web << false << true;
        // The third slash leaves the host empty and makes "/download" the path, so the scheme
        // alone is not enough to pass.
        QTest::newRow("https, no host") << "https:///download" << web << false << false;
        QTest::newRow("http to a web host") << "http://velmora.app/download" << web << false << false;
        QTest::newRow("http to a web host, loopback build") << "http://velmora.app/download" << web << true << false;
        QTest::newRow("http on loopback") << "http://127.0.0.1:8080/download" << web << true << true;
        QTest::newRow("http on localhost") << "http://localhost:8080/download" << web << true << true;
        // The brackets belong to the address syntax. QUrl::host() gives "::1" without them.
        QTest::newRow("http on loopback v6") << "http://[::1]:8080/download" << web << true << true;
        QTest::newRow("http on loopback, service build") << "http://127.0.0.1:8080/download" << web << false << false;
        QTest::newRow("otpauth from the authenticator sheet")
            << "otpauth://totp/Velmora:dilnoza?secret=JBFHX9CSUMMI2IFV&issuer=Velmora" << authenticator << false << true;
        QTest::newRow("otpauth from elsewhere") << "otpauth://totp/Velmora:dilnoza?secret=JBFHX9CSUMMI2IFV" << web << false << false;
        QTest::newRow("web address from the authenticator sheet") << "https://velmora.app/help" << authenticator << false << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << web << false << false;
        QTest::newRow("javascript for the authenticator") << "javascript:alert(1)" << authenticator << true << false;
        // The loopback flag is on here to show that it loosens the rule for http only and does not
        // let another scheme through.
        QTest::newRow("file") << "file:///etc/passwd" << web << true << false;
        QTest::newRow("data") << "data:text/html,<b>hi</b>" << web << false << false;
        QTest::newRow("relative") << "/download" << web << true << false;
        QTest::newRow("mail") << "mailto:team@velmora.app" << web << false << false;
        QTest::newRow("empty") << "" << web << true << false;
        QTest::newRow("a downloaded file") << "file:///tmp/velmora_a1/Plan.pdf" << localFile << false << true;
        // "server" is the host of this address, which is all that sets it apart in kind from the
        // allowed row above.
        QTest::newRow("a file on another host") << "file://server/share/Plan.pdf" << localFile << false << false;
        QTest::newRow("web address as a file") << "https://velmora.app/Plan.pdf" << localFile << true << false;
    }
    // Checks each row twice, once against the static rule and once through open() with a fake
    // behind it, so the rule and its use cannot drift apart.
    void addressTable()
    {
        QFETCH(QString, url);
        QFETCH(int, purpose);
        QFETCH(bool, loopbackBuild);
        QFETCH(bool, allowed);
        QCOMPARE(AddressOpener::allows(QUrl(url), Purpose(purpose), loopbackBuild), allowed);

        // What the table refuses never reaches the desktop, and says so in the log.
        auto fake = std::make_shared<test::FakeUrlOpener>();
        AddressOpener opener(fake, loopbackBuild);
        test::DebugLogCapture log;
        QCOMPARE(test::await(opener.open(QUrl(url), Purpose(purpose))), allowed);
        // The fake records what it is handed. A refused row must leave it empty, which shows that
        // the check comes before the hand-over and not after.
        QCOMPARE(fake->opened.size(), allowed ? 1 : 0);
        const QStringList lines = log.lines(QStringLiteral("AddressOpener: "));
        QCOMPARE(lines.size(), allowed ? 0 : 1);
        // The log names the scheme, never the address, which may hold a key.
        for (const QString &line : lines)
            QVERIFY(!line.contains(QStringLiteral("secret")) && !line.contains(QStringLiteral("passwd")));
    }

    // An address the table allows can still fail to open, because the desktop declines it or
    // because there is no opener at all. Both give false and one log line. The same capture spans
    // both halves, so the count goes from 1 to 2.
    void aRefusalOfTheDesktopIsAFailure()
    {
        auto fake = std::make_shared<test::FakeUrlOpener>();
        fake->accept = false;
        AddressOpener opener(fake, false);
        test::DebugLogCapture log;
        QVERIFY(!test::await(opener.open(QUrl(QStringLiteral("https://velmora.app/download")))));
        QCOMPARE(log.lines(QStringLiteral("AddressOpener: ")).size(), 1);

        AddressOpener none(nullptr, false);
        QVERIFY(!test::await(none.open(QUrl(QStringLiteral("https://velmora.app/download")))));
        QCOMPARE(log.lines(QStringLiteral("AddressOpener: ")).size(), 2);
    }

    // Runs the real plug-in down to QDesktopServices, which passes an https address to the
    // registered object in place of a browser.
    void theDesktopPluginHandsTheAddressToItsHandler()
    {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "take");
        auto plugin = std::make_shared<plugins::UrlOpenerPlugin>();
        AddressOpener opener(plugin, false);
        const QUrl url(QStringLiteral("https://velmora.app/download"));
        QVERIFY(test::await(opener.open(url)));
        QCOMPARE(catcher.urls, QList<QUrl>{url});
        // The registration holds for the whole process, while the catcher lives only as long as
        // this function.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    // The open-file dialog

    void filtersAreMimeTypes()
    {
        // A FileTypes value carries a label and MIME types, and nameFilterOf() turns them into the
        // "Label (patterns)" text that a Qt dialog takes. One type can give several patterns:
        // image/jpeg has to yield both *.jpg and *.jpeg.
        const auto images = FileTypes::images(QStringLiteral("Images"));
        QCOMPARE(images.mimeTypes, (QStringList{"image/png", "image/jpeg", "image/webp", "image/gif"}));
        const QString filter = plugins::FilePickerPlugin::nameFilterOf(images);
        QVERIFY2(filter.startsWith(QStringLiteral("Images (")), qPrintable(filter));
        // Each pattern is looked up on its own, so the test depends neither on their order nor on
        // there being no others.
        for (const char *pattern : {"*.png", "*.jpg", "*.jpeg", "*.webp", "*.gif"})
            QVERIFY2(filter.contains(QLatin1String(pattern)), qPrintable(filter));

        const QString documents = plugins::FilePickerPlugin::nameFilterOf(FileTypes::documents(QStringLiteral("Documents")));
        for (const char *pattern : {"*.doc", "*.docx", "*.odt", "*.rtf", "*.txt", "*.xls", "*.xlsx", "*.ods", "*.csv",
                                    "*.pdf", "*.png", "*.jpg", "*.jpeg", "*.webp", "*.gif"})
            QVERIFY2(documents.contains(QLatin1String(pattern)), qPrintable(pattern));
        // A label cannot break the pattern list open.
        QVERIFY(plugins::FilePickerPlugin::nameFilterOf({QStringLiteral("Pics (all)"), {"image/png"}})
                    .startsWith(QStringLiteral("Pics [all] (")));
    }

    void theDialogOpensWithoutBlockingAndAnswersOnce_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    // Follows one dialog from the call to its deletion. The answer must not come before the user
    // acts, and must then come exactly once, with the chosen path or with an empty list.
    void theDialogOpensWithoutBlockingAndAnswersOnce()
    {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.png"));
        // The file has to exist on disk, since a dialog in ExistingFiles mode does not accept a
        // name that is not there.
        QVERIFY(sample().save(path));
        QMainWindow window;
        window.show();
        auto plugin = std::make_shared<plugins::FilePickerPlugin>(&window);
        // The callback writes to these two locals by reference, so the test waits for the dialog
        // to be gone before it returns.
        int answers = 0;
        QStringList chosen;
        // The last value asks for a multiple choice, which shows up below as the ExistingFiles
        // mode.
        engine::FilePickerOptions options{QStringLiteral("Pick"), {FileTypes::images(QStringLiteral("Images"))}, true};
        plugin->pickFiles(options, [&](QStringList paths) {
            ++answers;
            chosen = paths;
        });
        // The call returned while the dialog is up: no nested event loop held it.
        QFileDialog *dialog = window.findChild<QFileDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(answers, 0);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(dialog->nameFilters().size(), 1);
        QVERIFY(dialog->nameFilters().first().contains(QStringLiteral("*.png")));
        // A QPointer turns null when its object is deleted, which lets the test see the dialog go
        // without touching freed memory.
        QPointer<QFileDialog> alive(dialog);
        if (accept) {
            dialog->setDirectory(dir.path());
            dialog->selectFile(path);
            // QFileDialog declares accept() protected, so it is called by name through the
            // meta-object. reject() is public and needs no such detour.
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            dialog->reject();
        }
        // The answers are counted only after the deletion, so a second answer sent while the
        // dialog is being destroyed would be caught as well.
        QTRY_VERIFY(!alive);
        QCOMPARE(answers, 1);
        QCOMPARE(chosen, accept ? QStringList{path} : QStringList());
    }

    // Destroys the parent window while a choice is pending. The dialog is its child and goes with
    // it, and the waiting caller must still get an empty answer instead of hanging.
    void aWindowClosedUnderTheDialogStillAnswers()
    {
        auto window = std::make_unique<QMainWindow>();
        window->show();
        auto plugin = std::make_shared<plugins::FilePickerPlugin>(window.get());
        FilePicker picker(plugin);
        auto picking = picker.pickOne(QStringLiteral("Pick"), FileTypes::images(QStringLiteral("Images")));
        bool closed = false;
        // A zero timer fires only once the event loop turns, which here happens inside the await
        // below. The window therefore disappears while the picker is already waiting.
        QTimer::singleShot(0, [&] {
            QVERIFY(window->findChild<QFileDialog *>());
            window.reset();
            closed = true;
        });
        QVERIFY(!test::await(std::move(picking)));
        // Shows that the empty answer followed the closing of the window and was not an early
        // return.
        QVERIFY(closed);
    }

    // One answer with two paths is queued. The first pickOne() asks for a single file and still
    // copes with two by taking the first, and the second call gets no choice and comes back empty.
    void theApplicationsPickerTakesTheFirstChoice()
    {
        auto fake = std::make_shared<test::FakeFilePicker>();
        fake->choices.push_back({QStringLiteral("/tmp/a.png"), QStringLiteral("/tmp/b.png")});
        FilePicker picker(fake);
        QCOMPARE(test::await(picker.pickOne(QStringLiteral("Avatar"), FileTypes::images(QStringLiteral("Images")))),
                 std::optional<QString>(QStringLiteral("/tmp/a.png")));
        QCOMPARE(fake->asked.back().multiple, false);
        QCOMPARE(fake->asked.back().filters.front().mimeTypes.first(), QStringLiteral("image/png"));
        QVERIFY(!test::await(picker.pickOne(QStringLiteral("Avatar"), FileTypes::images(QStringLiteral("Images")))));

        test::DebugLogCapture log;
        // Without a plug-in the answer looks the same as a cancelled dialog, so the log line is
        // what tells them apart.
        FilePicker none(nullptr);
        QVERIFY(test::await(none.pick({})).isEmpty());
        QCOMPARE(log.lines(QStringLiteral("FilePicker: ")).size(), 1);
    }

    // The clipboard, on the display's own clipboard

    void textRoundTrip()
    {
        plugins::ClipboardPlugin clipboard;
        clipboard.setText(QStringLiteral("#VLM-12 ready"));
        // The display may pass the new contents on with a delay, so the first read is retried.
        // Once it matches, the following reads can be made directly.
        QTRY_COMPARE(clipboard.text(), QStringLiteral("#VLM-12 ready"));
        QVERIFY(clipboard.files().isEmpty());
        QVERIFY(clipboard.imagePng().isEmpty());
    }

    // A secret reads back as text, with the hint that keeps it out of clipboard histories.
    void secretTextCarriesTheHint()
    {
        plugins::ClipboardPlugin clipboard;
        clipboard.setSecretText(QStringLiteral("JBFHX9CSUMMI2IFV"));
        QTRY_COMPARE(clipboard.text(), QStringLiteral("JBFHX9CSUMMI2IFV"));
        // Read through Qt and not through the plug-in, because the hint is a separate format
        // beside the text.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->data(QString::fromLatin1(plugins::ClipboardPlugin::passwordManagerHint)), QByteArray("secret"));
        // Ordinary text must replace the whole contents. A hint left behind would keep it out of
        // clipboard histories too.
        clipboard.setText(QStringLiteral("plain"));
        QTRY_COMPARE(clipboard.text(), QStringLiteral("plain"));
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasFormat(
            QString::fromLatin1(plugins::ClipboardPlugin::passwordManagerHint)));
    }

    // Sends PNG bytes in and reads PNG bytes out, but compares decoded pixels, since a second
    // encoding of the same picture may differ byte for byte.
    void imageRoundTrip()
    {
        plugins::ClipboardPlugin clipboard;
        QVERIFY(!clipboard.setImagePng(QByteArray("not a png")));
        QVERIFY(clipboard.setImagePng(pngOf(sample())));
        QByteArray png;
        // The assignment sits inside the condition because the macro evaluates it repeatedly, and
        // png ends up holding the read that succeeded.
        QTRY_VERIFY(!(png = clipboard.imagePng()).isEmpty());
        // QImage equality also compares the pixel format, and the PNG reader may pick another one
        // for an opaque picture, hence the conversion.
        QCOMPARE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32), sample());
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasImage());
    }

    void filesAreWrittenForEveryFileManager()
    {
        plugins::ClipboardPlugin clipboard;
        // The second path has a space and non-ASCII letters, so it survives only if it is encoded
        // on writing and decoded on reading.
        const QStringList paths = {QStringLiteral("/tmp/velmora_a/report.pdf"), QStringLiteral("/tmp/velmora_a/шарх 1.png")};
        // A file address needs an absolute path, so a relative one is refused.
        QVERIFY(!clipboard.setFiles({QStringLiteral("relative/report.pdf")}));
        QVERIFY(clipboard.setFiles(paths));
        QTRY_COMPARE(clipboard.files(), paths);
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat(QStringLiteral("text/uri-list")));
        // The format is a verb and then one address per line: "copy", first, second. Two paths
        // give three pieces, and a trailing newline would add an empty fourth.
        const QList<QByteArray> copied = data->data(QLatin1String(plugins::ClipboardPlugin::gnomeCopiedFiles)).split('\n');
        QCOMPARE(copied.size(), 3);
        QCOMPARE(copied[0], QByteArray("copy"));
        QCOMPARE(QUrl::fromEncoded(copied[2]).toLocalFile(), paths[1]);
    }

    void filesAreReadFromEitherFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("files");
        // Lines end in CRLF here and in a bare LF in the next row, and %20 must come back as a
        // space.
        QTest::newRow("uri list") << "text/uri-list" << QByteArray("file:///tmp/a.png\r\nfile:///tmp/b%20c.pdf\r\n")
                                  << QStringList{"/tmp/a.png", "/tmp/b c.pdf"};
        QTest::newRow("gnome, cut") << "x-special/gnome-copied-files" << QByteArray("cut\nfile:///tmp/a.png\nfile:///tmp/b.txt")
                                    << QStringList{"/tmp/a.png", "/tmp/b.txt"};
        QTest::newRow("remote addresses are no files") << "text/uri-list" << QByteArray("https://velmora.app/a.png\r\n")
                                                       << QStringList();
        // Splitting leaves the verb and an empty piece, and neither may be taken for a file.
        QTest::newRow("only the verb") << "x-special/gnome-copied-files" << QByteArray("copy\n") << QStringList();
    }
    void filesAreReadFromEitherFormat()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, files);
        // The clipboard takes ownership of the data, so the test does not delete it.
        auto *data = new QMimeData;
        data->setData(format, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        plugins::ClipboardPlugin clipboard;
        QTRY_VERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(format));
        QCOMPARE(clipboard.files(), files);
    }
};

// Windows, file dialogs and the clipboard need a GUI application object, which this macro creates.
QTEST_MAIN(TestPlatformPlugins)
#include "test_platform_plugins.moc"
