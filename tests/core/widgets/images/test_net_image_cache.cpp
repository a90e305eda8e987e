/*
 * Tests NetImageCache against a local HTTP server, looking at its behaviour from three sides: the
 * images it returns, the requests the server logged, and the files and index it leaves on disk.
 * Each test and data row gets a new server, an empty temporary folder and a clock that moves only
 * when the test moves it. A typical test takes options(), changes a field, builds a cache, calls
 * load and then counts requests or entries. A second cache on the same folder plays the part of a
 * later run of the program.
 */
#include "core/widgets/images/net_image_cache.h"

#include "standin/routes_images.h"
#include "standin/standin_server.h"
#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <httplib.h>
#include <sqlite3.h>

using namespace velmora;
using test::await;

namespace {

// Finds a header in a logged request, whose headers are pairs of name and value. The logged name
// is lower-cased but the wanted one is not, so callers must pass it in lower case; "If-None-Match"
// is found as "if-none-match". The first match wins, and nullopt means the header was not sent.
std::optional<std::string> headerOf(const standin::Json &logged, const std::string &name)
{
    for (const auto &pair : logged["headers"]) {
        std::string key = pair[0].get<std::string>();
        std::transform(key.begin(), key.end(), key.begin(), ::tolower);
        if (key == name)
            return pair[1].get<std::string>();
    }
    return std::nullopt;
}

// Starts both requests before waiting for either. QCoro tasks run as soon as they are called, so
// the second request meets the first still under way; awaiting in between would turn it into a
// plain memory hit.
QCoro::Task<std::pair<QImage, QImage>> both(NetImageCache &cache, NetImageRequest a, NetImageRequest b)
{
    auto first = cache.image(std::move(a));
    auto second = cache.image(std::move(b));
    QImage x = co_await std::move(first);
    QImage y = co_await std::move(second);
    co_return std::make_pair(x, y);
}

} // namespace

class TestNetImageCache : public QObject {
    Q_OBJECT

    std::unique_ptr<standin::StandinServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The time the cache sees, through the callback in options(). Moving it ages the entries
    // without waiting.
    QDateTime m_now;

    QString url(const QString &path) const { return QString::fromStdString(m_server->origin()) + path; }
    QString origin() const { return QString::fromStdString(m_server->origin()); }
    // The default account is the one set in options(), so the helpers below look into the folder
    // of that account.
    QString accountDir(const QString &account = "7") const
    {
        return NetImageCache::accountFolder(m_dir->path(), origin(), account);
    }
    QString indexPath() const { return QDir(accountDir()).filePath("index.sqlite"); }
    // Counts conditional requests too: one answered with 304 is still a fetch.
    size_t fetches(const std::string &path) const { return m_server->requestCount("GET", path); }

    // The common setup, which tests change before they build a cache. The clock callback reads
    // m_now at the time of the call, so a cache that already exists notices when a test moves it.
    NetImageCache::Options options()
    {
        NetImageCache::Options o;
        o.folder = m_dir->path();
        o.account = QStringLiteral("7");
        o.apiOrigin = QString::fromStdString(m_server->origin());
        o.now = [this] { return m_now; };
        return o;
    }
    // Fills in the address itself, so one already in the request is overwritten. It blocks until
    // the image is there, and a failure comes out as the exception of the task.
    QImage load(NetImageCache &cache, const QString &path, NetImageRequest request = {})
    {
        request.address = url(path);
        return await(cache.image(std::move(request)));
    }
    // What the index file says, read beside the cache's own connection.
    qint64 storedFreshUntil(const QString &key) const
    {
        // Gives milliseconds since the epoch, or -1 when the file cannot be opened or has no row
        // for the key. Opening it read-only keeps the check from creating a missing index.
        sqlite3 *db = nullptr;
        qint64 result = -1;
        if (sqlite3_open_v2(indexPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt *q = nullptr;
            sqlite3_prepare_v2(db, "SELECT fresh_until FROM entries WHERE key = ?1", -1, &q, nullptr);
            const QByteArray k = key.toUtf8();
            sqlite3_bind_text(q, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(q) == SQLITE_ROW)
                result = sqlite3_column_int64(q, 0);
            sqlite3_finalize(q);
        }
        // SQLite may hand out a connection even when opening fails, so it is closed in either
        // case.
        sqlite3_close(db);
        return result;
    }
    int imageFilesOnDisk() const
    {
        // Looks into the folder of account 7 whichever account the cache is on by then. A folder
        // that does not exist counts as zero files.
        return int(QDir(accountDir()).entryList({"*.img"}, QDir::Files).size());
    }

private slots:
    // Runs before each test function and each data row, so request counts start at zero and no
    // file is left from the test before.
    void init()
    {
        standin::StandinServer::Options o;
        o.demoData = false;
        m_server = std::make_unique<standin::StandinServer>(o);
        standin::addImageRoutes(*m_server);
        // Announced as image/png with the first byte of a PNG signature, but not decodable: the
        // content type alone must not be enough.
        m_server->route("GET", "/broken", standin::Access::open,
                        [](standin::Call &call) { call.bytes(200, "\x89PNG not really", "image/png"); });
        m_server->route("GET", "/bare", standin::Access::open, [](standin::Call &call) {
            call.bytes(200, standin::mediaImage("bare", 8), "image/png");
        });
        m_server->start();
        m_dir = std::make_unique<QTemporaryDir>();
        // A fixed moment, so freshness does not depend on the date of the test run.
        m_now = QDateTime::fromString("2030-03-01T12:00:00Z", Qt::ISODate);
    }
    void cleanup()
    {
        // The caches are locals of the test functions and already gone here, so none of them uses
        // the server or the folder any more.
        m_server.reset();
        m_dir.reset();
    }

    void freshImageIsServedWithoutARequest()
    {
        {
            // The inner scope ends the first cache before the second opens the same folder, as
            // when a program is closed and started again.
            NetImageCache cache(options());
            const QImage first = load(cache, "/media/a.png");
            QCOMPARE(first.size(), QSize(48, 48));
            QCOMPARE(fetches("/media/a.png"), size_t(1));
            QCOMPARE(load(cache, "/media/a.png"), first); // from memory
            QCOMPARE(fetches("/media/a.png"), size_t(1));
        }
        // A new run reads the index and the file.
        NetImageCache again(options());
        // Rules out memory as the source. With the request count still at one below, the image can
        // only have come from disk.
        QVERIFY(!again.inMemory(url("/media/a.png")));
        QCOMPARE(load(again, "/media/a.png").size(), QSize(48, 48));
        QCOMPARE(fetches("/media/a.png"), size_t(1));
        QCOMPARE(again.entryCount(), 1);
    }

    void concurrentRequestsShareOneFetch()
    {
        NetImageCache cache(options());
        // Without sharing, the server would have logged two requests here.
        const auto [x, y] = await(both(cache, {url("/media/c.png"), {}, {}}, {url("/media/c.png"), {}, {}}));
        QVERIFY(!x.isNull());
        QCOMPARE(x, y);
        QCOMPARE(fetches("/media/c.png"), size_t(1));
    }

    void cacheKeyNamesTheEntry()
    {
        NetImageCache cache(options());
        // The size of 10 works as a marker: the second load asks for a different address without a
        // size, and getting 10 by 10 back shows that it was given the first image.
        load(cache, "/media/k.png?size=10", {{}, "task-image-7", {}});
        // Another address under the same key is the same image.
        QCOMPARE(load(cache, "/media/other.png", {{}, "task-image-7", {}}).size(), QSize(10, 10));
        QCOMPARE(fetches("/media/other.png"), size_t(0));
        QVERIFY(cache.contains("task-image-7"));
        QVERIFY(!cache.contains(url("/media/k.png?size=10")));
    }

    void staleImageIsShownAndRevalidated()
    {
        NetImageCache cache(options());
        load(cache, "/media/s.png");
        // The first request has nothing to compare with, so it must not be conditional.
        QVERIFY(!headerOf(*m_server->lastRequest("GET", "/media/s.png"), "if-none-match"));
        QSignalSpy updated(&cache, &NetImageCache::updated);

        // One second past the lifetime is enough to make the entry stale.
        m_now = m_now.addSecs(3601); // the stand-in says max-age=3600
        QVERIFY(!load(cache, "/media/s.png").isNull()); // the kept one, at once
        // The refresh runs after the old image has been handed out, so the count is polled and not
        // compared straight away.
        QTRY_COMPARE(fetches("/media/s.png"), size_t(2));
        const auto conditional = *m_server->lastRequest("GET", "/media/s.png");
        QVERIFY(headerOf(conditional, "if-none-match"));
        QCOMPARE(conditional["status"].get<int>(), 304);
        // 304: fresh for another max-age, nothing new to show.
        QTRY_COMPARE(storedFreshUntil(url("/media/s.png")), m_now.addSecs(3600).toMSecsSinceEpoch());
        // The 304 came at 13:00:01 and made the entry fresh until 14:00:01. Half an hour on it is
        // 13:30:01, so this load must not ask the server again.
        m_now = m_now.addSecs(1800);
        load(cache, "/media/s.png");
        QCOMPARE(fetches("/media/s.png"), size_t(2));
        QCOMPARE(updated.count(), 0);
    }

    void changedImageOnRevalidationIsAnnounced()
    {
        NetImageCache cache(options());
        // "/bare" sends no validators and no max-age: the default lifetime applies.
        const QImage old = load(cache, "/bare");
        QSignalSpy updated(&cache, &NetImageCache::updated);
        // Two days lie beyond the default lifetime, so the next load returns the kept image and
        // starts a refresh; the signal then reports the new answer with the address as its key.
        m_now = m_now.addDays(2);
        QCOMPARE(load(cache, "/bare"), old);
        QVERIFY(updated.wait());
        QCOMPARE(updated.at(0).at(0).toString(), url("/bare"));
        QCOMPARE(fetches("/bare"), size_t(2));
    }

    void leastRecentlyUsedGoFirstAtTheBound()
    {
        const qint64 one = qint64(standin::mediaImage("x", 48).size());
        auto o = options();
        // Two and a half images: if one takes 1000 bytes the bound is 2500, so two fit and the
        // third, at 3000, forces one out. The multiplication comes first because the division is
        // on integers.
        o.maxBytes = one * 5 / 2; // room for two
        NetImageCache cache(o);
        load(cache, "/media/1.png");
        load(cache, "/media/2.png");
        load(cache, "/media/1.png"); // 1 is now the most recent
        load(cache, "/media/3.png");
        QVERIFY(cache.contains(url("/media/1.png")));
        QVERIFY(!cache.contains(url("/media/2.png")));
        QVERIFY(cache.contains(url("/media/3.png")));
        QVERIFY(cache.diskBytes() <= o.maxBytes);
        QCOMPARE(imageFilesOnDisk(), 2);
        // A second request for image 2 shows that it was dropped from memory as well as from disk.
        load(cache, "/media/2.png");
        QCOMPARE(fetches("/media/2.png"), size_t(2));
    }

    // The sql column builds a valid database first, then the bytes are written over it; either may
    // be empty. The rows cover a file that is no database, a foreign version number, a table with
    // other columns, and damage behind an intact first page.
    void unusableIndexIsRebuilt_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a database") << QByteArray() << QByteArray("this is not SQLite at all", 25).repeated(200);
        QTest::newRow("another version") << QByteArray("PRAGMA user_version=9; CREATE TABLE entries (x);") << QByteArray();
        QTest::newRow("foreign table of the same name")
            << QByteArray("CREATE TABLE entries (key TEXT, other TEXT);") << QByteArray();
        // A good header, then pages of junk.
        QTest::newRow("damaged pages")
            << QByteArray("CREATE TABLE a (x); CREATE TABLE b (y); INSERT INTO a VALUES (randomblob(9000));")
            << QByteArray(8192, '\xab');
    }
    void unusableIndexIsRebuilt()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QByteArray, bytes);
        // A file of an earlier run that the broken index no longer knows.
        QVERIFY(QDir().mkpath(accountDir()));
        // The name has the .img ending of a cached image but no entry in an index, so nothing but
        // a clean-up during the rebuild will remove it.
        QFile orphan(QDir(accountDir()).filePath("0123456789abcdef0123456789abcdef.img"));
        QVERIFY(orphan.open(QIODevice::WriteOnly));
        orphan.write("old");
        orphan.close();
        if (!sql.isEmpty()) {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(indexPath().toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        if (!bytes.isEmpty()) {
            QFile file(indexPath());
            // ReadWrite keeps what is in the file, where WriteOnly alone would cut it to nothing
            // and lose the good header. It also creates the file when no SQL has run.
            QVERIFY(file.open(QIODevice::ReadWrite));
            // After an SQLite header the junk lands on the pages behind it.
            file.seek(sql.isEmpty() ? 0 : 4096);
            file.write(bytes);
        }

        {
            NetImageCache cache(options());
            QVERIFY(!load(cache, "/media/r.png").isNull());
            QVERIFY(cache.contains(url("/media/r.png")));
            QVERIFY(!orphan.exists());
        }
        // The rebuilt index is a good one.
        NetImageCache again(options());
        // Still one request in total, so the rebuilt index was written in a form that the next run
        // can read.
        load(again, "/media/r.png");
        QCOMPARE(fetches("/media/r.png"), size_t(1));
    }

    void lockedIndexIsNotFatal()
    {
        // Another connection holds the index in an exclusive transaction for the whole life of the
        // cache. The cache must then work without its index, unlike in the test above, where an
        // unusable file is replaced.
        QVERIFY(QDir().mkpath(accountDir()));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(indexPath().toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE t (x); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);", nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);
        {
            NetImageCache cache(options());
            QVERIFY(!load(cache, "/media/l.png").isNull());
            // The second load is answered without a request although the index cannot be used.
            load(cache, "/media/l.png");
            QCOMPARE(fetches("/media/l.png"), size_t(1));
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // The file was left to its owner.
        sqlite3 *check = nullptr;
        // The query succeeds only if table t is still there, which it would not be had the cache
        // deleted or rebuilt the locked file.
        QCOMPARE(sqlite3_open(indexPath().toUtf8().constData(), &check), SQLITE_OK);
        QCOMPARE(sqlite3_exec(check, "SELECT x FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(check);
    }

    // The limit is generous at 1 MiB, except in the row about size, where 100 KiB is set against
    // an image of 300 by 300.
    void unusableAnswersFail_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("maxImageBytes");
        QTest::newRow("not an image") << "/broken" << qint64(1 << 20);
        QTest::newRow("too many bytes") << "/media/huge.png?size=300" << qint64(100 * 1024);
        QTest::newRow("not found") << "/nothing/here.png" << qint64(1 << 20);
    }
    void unusableAnswersFail()
    {
        QFETCH(QString, path);
        QFETCH(qint64, maxImageBytes);
        auto o = options();
        o.maxImageBytes = maxImageBytes;
        NetImageCache cache(o);
        QVERIFY_THROWS_EXCEPTION(NetImageError, load(cache, path));
        // A failed load must leave nothing behind, neither an entry nor a file, or a later load
        // could be served from it.
        QCOMPARE(cache.entryCount(), 0);
        QCOMPARE(imageFilesOnDisk(), 0);
    }

    void tooManyPixelsFail()
    {
        auto o = options();
        // The limit is on the area and includes the bound: 101 by 101 is 10201 pixels and fails,
        // while 100 by 100 is exactly 10000 and passes.
        o.maxPixels = 100 * 100;
        NetImageCache cache(o);
        QVERIFY_THROWS_EXCEPTION(NetImageError, load(cache, "/media/wide.png?size=101"));
        QCOMPARE(load(cache, "/media/fits.png?size=100").size(), QSize(100, 100));
    }

    void onlyHttpAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=";
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.png";
        QTest::newRow("relative") << "/media/a.png";
        QTest::newRow("empty") << "";
    }
    void onlyHttpAddressesAreFetched()
    {
        QFETCH(QString, address);
        NetImageCache cache(options());
        // Calls image() directly, because load() would put the server's origin in front of the
        // address and make it an HTTP one.
        QVERIFY_THROWS_EXCEPTION(NetImageError, await(cache.image({address, {}, {}})));
        // Looks at the whole request log, so a request to some other path of the server would show
        // up too.
        QCOMPARE(m_server->requests().size(), size_t(0));
    }

    void credentialsGoOnlyToTheApiOrigin_data()
    {
        QTest::addColumn<bool>("apiHere");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("given"); // the caller hands in an authorisation of its own
        QTest::addColumn<QString>("sent"); // "cache", "given" or "" for none
        QTest::newRow("api origin, the cache's") << true << true << false << "cache";
        QTest::newRow("api origin, nothing asked") << true << false << false << "";
        QTest::newRow("api origin, the caller's") << true << false << true << "given";
        QTest::newRow("another origin, the cache's") << false << true << false << "";
        QTest::newRow("another origin, the caller's") << false << false << true << "";
    }
    void credentialsGoOnlyToTheApiOrigin()
    {
        QFETCH(bool, apiHere);
        QFETCH(bool, asked);
        QFETCH(bool, given);
        QFETCH(QString, sent);
        auto o = options();
        // The same host with the next port is already another origin, so the server that answers
        // is no longer the API.
        if (!apiHere)
            o.apiOrigin = QString("http://127.0.0.1:%1").arg(m_server->port() + 1);
        // Two different users sign in, so the two tokens can be told apart in the log and show
        // whose authorisation was sent.
        const QByteArray bearer = "Bearer " + QByteArray::fromStdString(m_server->signIn(1).access);
        const QByteArray callers = "Bearer " + QByteArray::fromStdString(m_server->signIn(2).access);
        o.credentials = [bearer] { return std::optional<QByteArray>(bearer); };
        NetImageCache cache(o);
        // The last value asks for the cache's own credentials. The extra header should arrive at
        // both origins, which shows that headers are picked out by name and not dropped together.
        NetImageRequest request{{}, {}, {{"Cookie", "s=1"}, {"X-Extra", "1"}}, asked};
        if (given)
            request.headers.emplace_back("Authorization", callers);
        load(cache, "/media/p.png", request);
        const auto logged = *m_server->lastRequest("GET", "/media/p.png");
        const std::optional<std::string> expected = sent == "cache"   ? std::optional<std::string>(bearer.toStdString())
                                                    : sent == "given" ? std::optional<std::string>(callers.toStdString())
                                                                      : std::nullopt;
        QCOMPARE(headerOf(logged, "authorization"), expected);
        // A cookie is never sent, whoever hands it in.
        QCOMPARE(headerOf(logged, "cookie"), std::nullopt);
        QCOMPARE(headerOf(logged, "x-extra"), std::optional<std::string>("1"));
    }

    void credentialsStayOnTheApiOriginThroughRedirects()
    {
        standin::StandinServer::Options so;
        so.demoData = false;
        // A second server on the same host has its own port, which makes it another origin to
        // redirect to.
        standin::StandinServer other(so);
        standin::addImageRoutes(other);
        other.start();
        const std::string away = other.origin() + "/media/away.png";
        m_server->route("GET", "/moved", standin::Access::open, [away](standin::Call &call) {
            call.bytes(302, "", "text/plain");
            call.response.set_header("Location", away);
        });
        auto o = options();
        o.credentials = [] { return std::optional<QByteArray>("Bearer secret"); };
        NetImageCache cache(o);
        NetImageRequest request;
        request.credentials = true;
        // The load has to fail before the other server is contacted, which the empty log below
        // confirms; dropping the header and following the redirect would not pass.
        QVERIFY_THROWS_EXCEPTION(NetImageError, load(cache, "/moved", request));
        QCOMPARE(other.requests().size(), size_t(0));
        // Without credentials a public image may move to another origin.
        QCOMPARE(load(cache, "/moved").size(), QSize(48, 48));
        QCOMPARE(headerOf(*other.lastRequest("GET", "/media/away.png"), "authorization"), std::nullopt);
    }

    void noCookieIsKeptOrSent()
    {
        // Cookies ignore ports: a jar would hand the API origin's cookie to any port of the host.
        standin::StandinServer::Options so;
        so.demoData = false;
        standin::StandinServer other(so);
        standin::addImageRoutes(other);
        other.start();
        // The prepared answer takes the place of the normal image for this path and carries the
        // cookie.
        standin::Fault cookie;
        cookie.method = "GET";
        cookie.path = "/media/c.png";
        cookie.status = 200;
        cookie.body = standin::mediaImage("c", 8);
        cookie.contentType = "image/png";
        cookie.headers = {{"Set-Cookie", "session=abc; Path=/"}};
        m_server->addFault(cookie);
        NetImageCache cache(options());
        // The size of 8 shows that the prepared answer, and with it the cookie, really reached the
        // cache; the route's own image would be 48 by 48.
        QCOMPARE(load(cache, "/media/c.png").size(), QSize(8, 8));
        load(cache, "/media/d.png");
        // The host is the same and only the port differs, so a cookie jar would send the cookie
        // here too.
        const QString elsewhere = QString::fromStdString(other.origin()) + "/media/e.png";
        QVERIFY(!await(cache.image({elsewhere, {}, {}})).isNull());
        QCOMPARE(headerOf(*m_server->lastRequest("GET", "/media/d.png"), "cookie"), std::nullopt);
        QCOMPARE(headerOf(*other.lastRequest("GET", "/media/e.png"), "cookie"), std::nullopt);
    }

    void eachAccountHasAPrivateFolder()
    {
        // 0700 for folders, 0600 for files: nobody else on the machine reads a chat image.
        const auto ownerOnly = [](const QString &path, bool folder) {
            const auto perms = QFileInfo(path).permissions();
            const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
            // True when group and others have no rights and the owner may read and write. The
            // execute bit has to match the kind: a folder needs it to be entered, a file must not
            // have it.
            return !(perms & others) && (perms & QFileDevice::ReadOwner) && (perms & QFileDevice::WriteOwner)
                   && bool(perms & QFileDevice::ExeOwner) == folder;
        };
        // In Qt's flags this is 0755, readable by everyone, so the check below shows that the
        // cache narrows a folder that was there before.
        QFile::setPermissions(m_dir->path(), QFileDevice::Permissions(0x7755));
        NetImageCache cache(options());
        load(cache, "/media/a.png");
        QCOMPARE(cache.folder(), accountDir("7"));
        QVERIFY(ownerOnly(m_dir->path(), true));
        QVERIFY(ownerOnly(cache.folder(), true));
        // Goes through whatever files are present, so files that SQLite puts beside the index are
        // checked as well.
        const QStringList files = QDir(cache.folder()).entryList(QDir::Files);
        QVERIFY(files.contains("index.sqlite"));
        QCOMPARE(imageFilesOnDisk(), 1);
        for (const QString &name : files)
            QVERIFY2(ownerOnly(QDir(cache.folder()).filePath(name), false), qPrintable(name));

        // Another account starts empty; the one before is gone with its images.
        cache.setAccount(QStringLiteral("8"));
        QCOMPARE(cache.folder(), accountDir("8"));
        QVERIFY(!QFileInfo::exists(accountDir("7")));
        QVERIFY(!cache.inMemory(url("/media/a.png")));
        QCOMPARE(cache.entryCount(), 0);
        load(cache, "/media/a.png");
        // The new account has to fetch the image itself; nothing is taken over from the account
        // before.
        QCOMPARE(fetches("/media/a.png"), size_t(2));
    }

    void signOutLeavesNoImageOnDisk()
    {
        NetImageCache cache(options());
        load(cache, "/media/a.png");
        QCOMPARE(imageFilesOnDisk(), 1);
        cache.setAccount(std::nullopt);
        QCOMPARE(cache.folder(), QString());
        QVERIFY(!QFileInfo::exists(accountDir("7")));
        // Looks at the root folder with hidden entries included, so an empty origin folder left
        // behind would fail the test too.
        QVERIFY(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        QVERIFY(!cache.inMemory(url("/media/a.png")));
        // Signed out, images are kept in memory only.
        load(cache, "/media/b.png");
        QVERIFY(cache.inMemory(url("/media/b.png")));
        QVERIFY(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

    void aStartAfterAnUnfinishedSignOutRemovesTheOldFolder()
    {
        {
            NetImageCache cache(options());
            load(cache, "/media/a.png");
        }
        // Ending the cache without a sign-out keeps the folder, which is what lets the next run
        // reuse it.
        QVERIFY(QFileInfo::exists(accountDir("7")));
        auto o = options();
        o.account = std::nullopt;
        // Building the cache without an account is enough to clear the old folder; neither a load
        // nor setAccount is needed.
        NetImageCache signedOut(o);
        QVERIFY(!QFileInfo::exists(accountDir("7")));
    }

    // The request is on its way when the account changes, and the delay of 300 ms keeps the answer
    // from arriving sooner. It must reach neither the new account nor the old folder.
    void anAnswerForTheAccountBeforeIsDropped()
    {
        standin::Fault slow;
        slow.method = "GET";
        slow.path = "/media/slow.png";
        slow.headDelay = std::chrono::milliseconds(300);
        m_server->addFault(slow);
        NetImageCache cache(options());
        NetImageRequest request;
        request.address = url("/media/slow.png");
        auto pending = cache.image(request);
        cache.setAccount(QStringLiteral("8"));
        QVERIFY_THROWS_EXCEPTION(NetImageError, await(std::move(pending)));
        // The entry count is that of account 8, while the file count below looks at the folder of
        // account 7, so both sides are covered.
        QCOMPARE(cache.entryCount(), 0);
        QCOMPARE(imageFilesOnDisk(), 0);
    }

    // Scheme, host and port must all agree. Upper case in the host and a written-out default port
    // make no difference, and the last row would pass a mere comparison of beginnings.
    void sameOrigin_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("same");
        QTest::newRow("same") << "https://api.example.com/media/a.png" << "https://api.example.com" << true;
        QTest::newRow("default port") << "https://API.example.com:443/a" << "https://api.example.com" << true;
        QTest::newRow("other port") << "https://api.example.com:8443/a" << "https://api.example.com" << false;
        QTest::newRow("other scheme") << "http://api.example.com/a" << "https://api.example.com" << false;
        QTest::newRow("sub-domain") << "https://cdn.api.example.com/a" << "https://api.example.com" << false;
        QTest::newRow("look-alike") << "https://api.example.com.evil.test/a" << "https://api.example.com" << false;
    }
    void sameOrigin()
    {
        // The fetched url and origin are locals that hide the helper functions of the same names
        // in this test.
        QFETCH(QString, url);
        QFETCH(QString, origin);
        QFETCH(bool, same);
        QCOMPARE(NetImageCache::sameOrigin(QUrl(url), QUrl(origin)), same);
    }
};

// Creates an application object without a GUI, which is enough because QImage needs no window
// system.
QTEST_GUILESS_MAIN(TestNetImageCache)
#include "test_net_image_cache.moc"
