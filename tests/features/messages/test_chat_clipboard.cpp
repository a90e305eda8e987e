// What a paste brings and what copying puts on the clipboard, through the desktop clipboard
// (offscreen, with the MIME data a file manager or a screenshot tool leaves there).
#include "clipboard_plugin.h"
#include "features/messages/application/chat_clipboard.h"
#include "standin/standin_server.h"
#include "support/api_support.h"
#include "support/png_bytes.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace velmora;
using standin::StandinServer;
using test::await;

namespace {

void put(QMimeData *data)
{
    // The clipboard takes ownership of the data, so callers allocate it with new and must not
    // delete it.
    QGuiApplication::clipboard()->setMimeData(data);
}

// A foreign site: its request log tells what reached it.
std::unique_ptr<StandinServer> foreignSite()
{
    // This server holds no demo data; the picture route below is what the test needs. The caller
    // owns the server and has to keep it alive while requests are running.
    StandinServer::Options options;
    options.demoData = false;
    auto site = std::make_unique<StandinServer>(options);
    site->route("GET", "/pic.png", standin::Access::open, [](standin::Call &call) {
        const QByteArray png = test::pngBytes({3, 2}, Qt::red);
        call.bytes(200, png.toStdString(), "image/png");
    });
    site->start();
    return site;
}

// Expects a log entry whose headers are a list of name and value pairs. Header names are
// case-insensitive in HTTP, so the comparison ignores case and "authorization" also matches
// "Authorization".
bool hasHeader(const standin::Json &entry, const std::string &name)
{
    for (const auto &header : entry["headers"])
        if (QString::fromStdString(header[0].get<std::string>()).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

class TestChatClipboard : public QObject {
    Q_OBJECT

    plugins::ClipboardPlugin m_clipboard;
    // Lives as long as the test object, so files made by file() stay on disk across the tests and
    // are removed with it.
    QTemporaryDir m_files;
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<ApiClient> m_client;
    // The client keeps a plain pointer to this member, set in init(); cleanup() destroys the
    // client while the member still exists.
    test::FakeAuth m_auth;

    // Creates a file with the single byte "x" and returns its path. The content is no picture, so
    // a file counted as an image in these tests is recognised by its name.
    QString file(const QString &name)
    {
        const QString path = m_files.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write("x");
        return path;
    }
    // Takes the first key of the server's message images, so the server's data must hold at least
    // one; an empty map would have no element to read.
    qint64 photoMessage()
    {
        return m_server->withState([](standin::State &state) { return state.messageImages.begin()->first; });
    }

private slots:
    void init()
    {
        // Without this, content left by the previous test could be read as this one's paste.
        QGuiApplication::clipboard()->clear();
        m_server = std::make_unique<StandinServer>();
        m_server->start();
        m_client = std::make_unique<ApiClient>([] { return QStringLiteral("en"); }, QString::fromStdString(m_server->origin()));
        m_client->auth = &m_auth;
        // The token comes from the server that was just started, so it has to be fetched anew for
        // each test; a token of an earlier server belongs to another instance.
        m_auth.access = QString::fromStdString(m_server->signIn(1).access);
    }
    void cleanup()
    {
        // The client goes first, so that it does not outlive the server it talks to.
        m_client.reset();
        m_server.reset();
    }

    // What follows the last dot decides, regardless of case: "a.b.jpeg" gives jpeg,
    // "archive.tar.gz" gives gz and is refused. A name without a dot is compared whole, so "png"
    // counts while "README" does not. A dot in a folder name must not make the file an image.
    void isImagePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("image");
        QTest::newRow("upper case") << "photo.PNG" << true;
        QTest::newRow("two dots") << "a.b.jpeg" << true;
        QTest::newRow("webp in a folder") << "/tmp/x.y/shot.webp" << true;
        QTest::newRow("gif") << "loop.gif" << true;
        QTest::newRow("last extension counts") << "archive.tar.gz" << false;
        QTest::newRow("no dot") << "README" << false;
        QTest::newRow("no dot, named like one") << "png" << true;
        QTest::newRow("vector image") << "image.svg" << false;
        QTest::newRow("dot in the folder only") << "/tmp/a.png/file" << false;
    }
    void isImagePath()
    {
        QFETCH(QString, path);
        QFETCH(bool, image);
        // The qualification is needed because the slot has the same name and would hide the free
        // function.
        QCOMPARE(velmora::isImagePath(path), image);
    }

    // A file manager leaves either list; both keep the clipboard's order.
    void copiedFiles_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("uri list") << "text/uri-list";
        QTest::newRow("gnome copied files") << "x-special/gnome-copied-files";
    }
    void copiedFiles()
    {
        QFETCH(QString, format);
        const QString notes = file("notes.txt"), shot = file("shot.PNG"), sheet = file("plan.xlsx");
        // The GNOME format starts with a line naming the operation, which must not turn up as a
        // file. Its lines end in a bare line feed, those of a URI list in CR LF.
        QByteArray list = format == u"text/uri-list" ? QByteArray() : QByteArray("copy\n");
        for (const QString &path : {notes, shot, sheet})
            list += QUrl::fromLocalFile(path).toEncoded() + (format == u"text/uri-list" ? "\r\n" : "\n");
        auto *data = new QMimeData;
        data->setData(format, list);
        // A plain text sits beside the list; the expected result shows that the file list is used
        // all the same.
        data->setText(QStringLiteral("notes.txt"));
        put(data);

        const ClipboardContent content = readClipboard(m_clipboard);
        // The list is split into images and other files, each keeping its relative order: notes,
        // shot, sheet becomes {shot} and {notes, sheet}.
        QCOMPARE(content.images, QStringList{shot});
        QCOMPARE(content.files, (QStringList{notes, sheet}));
        QVERIFY(!content.fromBitmap);
        QCOMPARE(content.imagePath(), std::optional<QString>(shot));
    }

    void bitmapBecomesPrivateFile()
    {
        auto *data = new QMimeData;
        data->setImageData(QImage::fromData(test::pngBytes({4, 3}, Qt::blue)));
        put(data);

        const ClipboardContent content = readClipboard(m_clipboard);
        QVERIFY(content.fromBitmap);
        QCOMPARE(content.images.size(), 1);
        QVERIFY(content.files.isEmpty());
        const QFileInfo pasted(content.images.first());
        QCOMPARE(pasted.fileName(), QStringLiteral("pasted.png"));
        QCOMPARE(QImage(pasted.filePath()).size(), QSize(4, 3));
        // The User bits describe the current user and duplicate the Owner bits here, so they are
        // masked out. What remains must be read and write for the owner, with nothing for group or
        // others.
        QCOMPARE(pasted.permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
        const QFileInfo folder(pasted.absolutePath());
        QVERIFY(folder.fileName().startsWith(QStringLiteral("velmora_")));
        QCOMPARE(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Sent or dropped: the folder goes; a path of anybody else's stays.
        const QString other = file("keep.png");
        releasePasted(other);
        QVERIFY(QFileInfo::exists(other));
        releasePasted(pasted.filePath());
        // The static exists() asks the file system again, whereas the QFileInfo objects above may
        // answer from cached data.
        QVERIFY(!QFileInfo::exists(folder.filePath()));
    }

    // Text that merely looks like a file address is not followed: without a file list or a bitmap
    // the content equals a default-constructed one.
    void textOnlyIsEmpty()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("file:///etc/passwd"));
        const ClipboardContent content = readClipboard(m_clipboard);
        QVERIFY(content.isEmpty());
        QCOMPARE(content, ClipboardContent());
        QCOMPARE(content.imagePath(), std::nullopt);
    }

    // A path and the origin's own address both go out with the session's token.
    void copyImageOfTheService_data()
    {
        QTest::addColumn<bool>("absolute");
        QTest::newRow("path") << false;
        QTest::newRow("address of the origin") << true;
    }
    void copyImageOfTheService()
    {
        QFETCH(bool, absolute);
        const QString path = QStringLiteral("/ports/messages/%1/image/").arg(photoMessage());
        const QString address = absolute ? QString::fromStdString(m_server->origin()) + path : path;
        QVERIFY(await(copyImage(*m_client, m_clipboard, address)));
        const QImage copied = QImage::fromData(m_clipboard.imagePng());
        QVERIFY(!copied.isNull());
        // Both rows must end in the same request path, with the origin removed from the absolute
        // address.
        QCOMPARE(QString::fromStdString(m_server->requests().back()["path"].get<std::string>()), path);
        QVERIFY(hasHeader(m_server->requests().back(), "authorization"));
    }

    // The text "kept" acts as a marker: it must survive a 404, a successful download that does not
    // decode as an image, and addresses that are refused outright.
    void refusedImageLeavesClipboard()
    {
        m_clipboard.setText(QStringLiteral("kept"));
        QVERIFY(!await(copyImage(*m_client, m_clipboard, QStringLiteral("/ports/messages/999999/image/"))));
        QCOMPARE(m_server->requests().back()["status"].get<int>(), 404);
        QCOMPARE(m_clipboard.text(), QStringLiteral("kept"));
        // Bytes that are no image.
        QVERIFY(!await(copyImage(*m_client, m_clipboard, QStringLiteral("/ports/documents/501/download/"))));
        QCOMPARE(m_clipboard.text(), QStringLiteral("kept"));
        // Neither a path nor a web address: nothing is asked.
        const size_t asked = m_server->requests().size();
        // The last address begins with a slash but names a host, so it is not treated as a path of
        // the service.
        for (const QString address : {QStringLiteral("javascript:alert(1)"), QStringLiteral("file:///tmp/a.png"),
                                      QStringLiteral("//evil.example/a.png")})
            QVERIFY(!await(copyImage(*m_client, m_clipboard, address)));
        // An unchanged request count shows that the refusal came before the service was contacted.
        QCOMPARE(m_server->requests().size(), asked);
        QCOMPARE(m_clipboard.text(), QStringLiteral("kept"));
    }

    // The session is signed in, so a token is at hand; the foreign log must still show one request
    // with neither an authorization nor a cookie header. The 3 by 2 size proves that the picture
    // came from that site.
    void foreignImageGoesWithoutToken()
    {
        const auto site = foreignSite();
        QVERIFY(await(copyImage(*m_client, m_clipboard, QString::fromStdString(site->origin()) + "/pic.png")));
        QCOMPARE(QImage::fromData(m_clipboard.imagePng()).size(), QSize(3, 2));
        const auto log = site->requests();
        QCOMPARE(log.size(), size_t(1));
        QVERIFY(!hasHeader(log.front(), "authorization"));
        QVERIFY(!hasHeader(log.front(), "cookie"));
    }

    // A document is offered as a file, not as bytes: the clipboard holds one path whose file name
    // is the document's name. Changing the id to an unknown one makes the copy fail, and the text
    // set just before must remain.
    void copyDocument()
    {
        MentionedDocument doc{501, QStringLiteral("AAA"), QStringLiteral("Release checklist.pdf"), QStringLiteral("pdf")};
        QVERIFY(await(velmora::copyDocument(*m_client, m_clipboard, doc)));
        const QStringList files = m_clipboard.files();
        QCOMPARE(files.size(), 1);
        QCOMPARE(QFileInfo(files.first()).fileName(), doc.name);
        QVERIFY(QFile(files.first()).size() > 0);

        m_clipboard.setText(QStringLiteral("kept"));
        doc.id = 999999;
        QVERIFY(!await(velmora::copyDocument(*m_client, m_clipboard, doc)));
        QCOMPARE(m_clipboard.text(), QStringLiteral("kept"));
    }
};

// QGuiApplication::clipboard() requires a GUI application, so the variant without one cannot be
// used here.
QTEST_MAIN(TestChatClipboard)
#include "test_chat_clipboard.moc"
