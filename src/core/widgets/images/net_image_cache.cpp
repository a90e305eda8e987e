/*
 * Serves images by key from memory or disk and fetches them over HTTP when no usable copy is kept.
 * A request looks in the index first, then takes the decoded image from memory or the file; a
 * stale copy is returned at once while a conditional request runs in the background. Without a
 * usable copy the request starts a download or joins the one already running for its key, and the
 * result is decoded before it is stored. The coroutines can outlive the account or the cache
 * itself, so each holds the shared alive flag and tests it after waiting, before it touches
 * members. Changing the account replaces that flag, which cuts off all older work at once.
 */
#include "core/widgets/images/net_image_cache.h"

#include "core/debug_log.h"
#include "core/layout/widget_scope.h"
#include "core/network/image_bytes.h"
#include "core/network/no_cookie_jar.h"
#include "core/widgets/images/net_image_index.h"

#include "velmora_build_config.h"

#include <QCoroNetwork>
#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace velmora {

namespace {

// The cap on a server's max-age: a two-year max-age is cut to 365 days.
constexpr qint64 maxFreshMs = 365ll * 24 * 3600 * 1000;
// A revalidation that failed is not tried again before this.
constexpr qint64 retryAfterMs = 5 * 60 * 1000;

// Tells the requests that wait for one fetch that it has finished.
class FlightSignal : public QObject {
    Q_OBJECT
signals:
    void done();
};

// Header names are case-insensitive, so the name is lowered before it is compared.
bool isCredential(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    return lower == "authorization" || lower == "cookie" || lower == "proxy-authorization";
}

struct Freshness {
    qint64 lifetimeMs;
    bool keep; // false for "no-store": used once, never written
};

// Starts from the default lifetime and lets the directives change it: "max-age=60" gives 60000 ms,
// while a max-age that is negative or not a number leaves the lifetime as it was. An empty header
// keeps the default.
Freshness freshnessOf(const QByteArray &cacheControl, qint64 defaultMs)
{
    Freshness result{defaultMs, true};
    for (const QByteArray &part : cacheControl.split(',')) {
        const QByteArray directive = part.trimmed().toLower();
        if (directive == "no-store") {
            result.keep = false;
        } else if (directive == "no-cache") {
            result.lifetimeMs = 0;
        } else if (directive.startsWith("max-age=")) {
            bool ok = false;
            const qint64 seconds = directive.mid(8).toLongLong(&ok);
            if (ok && seconds >= 0)
                result.lifetimeMs = std::min(seconds * 1000, maxFreshMs);
        }
    }
    return result;
}

QString defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/velmora/images");
}

// What the cache writes into its folder, also the half-written files of a save that never finished.
bool isOwnFile(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}\\.img"));
    return pattern.match(name).hasMatch();
}

} // namespace

// The shared outcome of one download. Holders keep it by shared_ptr, so waiting requests can still
// read it after it has left m_flights. Once finished is set, either image holds the result or
// error says why there is none.
struct NetImageCache::Flight {
    FlightSignal signal;
    bool finished = false;
    std::optional<QImage> image;
    QString error;
};

NetImageCache::NetImageCache(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_http(std::make_shared<QNetworkAccessManager>())
{
    // Sign-in is by token: a cookie an image answer sets is never kept nor sent anywhere.
    refuseCookies(*m_http);
    m_base = m_options.folder.isEmpty() ? defaultFolder() : m_options.folder;
    m_apiOrigin = QUrl(m_options.apiOrigin.value_or(QStringLiteral(VELMORA_API_ORIGIN)));
    m_memory.setMaxCost(std::max<qint64>(m_options.memoryBytes, 0));
    // Comes last because the folder's name is derived from m_base and m_apiOrigin.
    _openFolder();
}

// The newline keeps origin and account apart in the hash, so "ab" with "c" and "a" with "bc" get
// different folders. The 32 hex digits must match the pattern in _removeOtherFolders, or old
// folders would stay behind.
QString NetImageCache::accountFolder(const QString &base, const QString &apiOrigin, const QString &account)
{
    const QByteArray digest =
        QCryptographicHash::hash((apiOrigin + u'\n' + account).toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return base + QStringLiteral("/account-") + QString::fromLatin1(digest);
}

// Setting the same account again changes nothing. Otherwise the old work and index are dropped
// first, while m_folder still names the old folder; only then does _openFolder switch to the new
// one and delete the rest.
void NetImageCache::setAccount(std::optional<QString> account)
{
    if (account == m_options.account)
        return;
    _dropAll();
    m_options.account = std::move(account);
    _openFolder();
}

void NetImageCache::_dropAll()
{
    // A copy is walked because abort() can finish a reply at once, and its coroutine then erases
    // it from m_replies, which would upset a loop over the member itself.
    const auto replies = m_replies;
    m_replies.clear();
    for (QNetworkReply *reply : replies)
        reply->abort();
    // Whatever is still on its way belongs to the account before; it is not kept.
    *m_alive = false;
    // A new flag rather than the old one reset: coroutines of the former account keep their
    // pointer to the false one and can never become valid again.
    m_alive = std::make_shared<bool>(true);
    m_flights.clear();
    m_revalidating.clear();
    m_memory.clear();
    m_index.reset();
}

void NetImageCache::_openFolder()
{
    // The execute bit is what lets the owner enter a directory; without it the files inside could
    // not be opened.
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    m_index.reset();
    if (!m_options.account) {
        m_folder.clear();
        _removeOtherFolders();
        return;
    }
    // The path is left out, so the same origin written with or without one leads to the same
    // folder.
    m_folder = accountFolder(m_base, m_apiOrigin.toString(QUrl::RemovePath | QUrl::StripTrailingSlash), *m_options.account);
    QDir().mkpath(m_folder);
    QFile::setPermissions(m_base, ownerOnly);
    QFile::setPermissions(m_folder, ownerOnly);
    _removeOtherFolders();
}

NetImageIndex &NetImageCache::_index() const
{
    // Opened at first use: the database costs file-system syncs that a start must not wait for.
    if (!m_index)
        const_cast<NetImageCache *>(this)->_openIndex();
    return *m_index;
}

// Without an account the index is an SQLite database in memory, so it leaves no file.
void NetImageCache::_openIndex()
{
    if (m_folder.isEmpty()) {
        m_index = std::make_unique<NetImageIndex>(QStringLiteral(":memory:"));
        return;
    }
    const QString index = m_folder + QStringLiteral("/index.sqlite");
    m_index = std::make_unique<NetImageIndex>(index);
    // The "-wal" and "-shm" files are SQLite's companions in write-ahead mode and may not exist,
    // hence the test.
    for (const QString &file : {index, index + QStringLiteral("-wal"), index + QStringLiteral("-shm")}) {
        if (QFile::exists(file))
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Both steps go through _index(), so m_index must be set by now or they would open it again.
    // Evicting here also applies the current maxBytes to a folder that was filled under a larger
    // bound.
    _sweep();
    _evict();
}

void NetImageCache::_removeOtherFolders()
{
    QDir base(m_base);
    if (!base.exists())
        return;
    // The base folder may hold other things, so only directories with exactly this name form are
    // deleted. While no account is set m_folder is empty, matches no path, and every account
    // folder goes.
    static const QRegularExpression accountName(QStringLiteral("^account-[0-9a-f]{32}$"));
    for (const QString &name : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString path = base.filePath(name);
        if (accountName.match(name).hasMatch() && path != m_folder)
            QDir(path).removeRecursively();
    }
    // Images of a run before folders per account.
    for (const QString &name : base.entryList(QDir::Files | QDir::Hidden)) {
        // The prefix also covers the database's companion files.
        if (isOwnFile(name) || name.startsWith(QLatin1String("index.sqlite")))
            QFile::remove(base.filePath(name));
    }
}

// The flag goes down before the replies are aborted, so a coroutine resumed by an abort already
// sees that the cache is gone and leaves its members alone.
NetImageCache::~NetImageCache()
{
    *m_alive = false;
    // Waiting requests end with an error; they no longer touch this object.
    const auto replies = m_replies;
    for (QNetworkReply *reply : replies)
        reply->abort();
}

void NetImageCache::provide(const QWidget *root, NetImageCache *cache)
{
    WidgetScope<NetImageCache>::provide(root, cache);
}

void NetImageCache::withdraw(const QWidget *root, const NetImageCache *cache)
{
    WidgetScope<NetImageCache>::withdraw(root, cache);
}

NetImageCache *NetImageCache::of(const QWidget *widget)
{
    return WidgetScope<NetImageCache>::find(widget);
}

// A missing port counts as the scheme's default, so an https address without one equals the same
// host with port 443. An invalid address, or one without a host, matches nothing.
bool NetImageCache::sameOrigin(const QUrl &url, const QUrl &origin)
{
    const auto defaultPort = [](const QUrl &u) { return u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80; };
    return url.isValid() && origin.isValid() && !url.host().isEmpty()
           && url.scheme().compare(origin.scheme(), Qt::CaseInsensitive) == 0
           && url.host().compare(origin.host(), Qt::CaseInsensitive) == 0
           && url.port(defaultPort(url)) == origin.port(defaultPort(origin));
}

// Milliseconds since the epoch, the unit that freshUntil is stored and compared in.
qint64 NetImageCache::_nowMs() const
{
    return m_options.now ? m_options.now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

// Hashing turns any key, slashes included, into a fixed-length name. Its form must keep matching
// isOwnFile, by which _sweep recognises the cache's files.
QString NetImageCache::_fileName(const QString &key)
{
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QString::fromLatin1(digest) + QStringLiteral(".img");
}

// Returns a copy, since QCache owns the object and may delete it on a later insert. Copying a
// QImage only shares its pixels.
std::optional<QImage> NetImageCache::inMemory(const QString &key) const
{
    if (const QImage *image = m_memory.object(key))
        return *image;
    return std::nullopt;
}

// Though const, this and the two lookups below may open the index on first use, which also sweeps
// and evicts.
qint64 NetImageCache::diskBytes() const
{
    return _index().totalSize();
}

int NetImageCache::entryCount() const
{
    return _index().count();
}

bool NetImageCache::contains(const QString &key) const
{
    return _index().find(key).has_value();
}

QCoro::Task<QImage> NetImageCache::image(NetImageRequest request)
{
    const QUrl url(request.address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        throw NetImageError("not an http(s) address");

    const QString key = request.key();
    if (const auto entry = _index().find(key)) {
        std::optional<QImage> kept = inMemory(key);
        // Reading the file also puts the decoded image into memory, so the next request for the
        // key can skip the disk.
        if (!kept)
            kept = _readFile(*entry);
        if (kept) {
            // Marks the entry as used, which keeps it away from the front of the eviction order.
            _index().touch(key);
            // An entry counts as stale from the very millisecond of freshUntil. The key is marked
            // before the coroutine starts, because it runs at once up to its first wait; later
            // requests then see the mark and start no second revalidation.
            if (entry->freshUntil <= _nowMs() && !m_revalidating.contains(key)) {
                m_revalidating.insert(key, true);
                auto revalidation = _revalidate(request, *entry);
                Q_UNUSED(revalidation); // runs on by itself
            }
            co_return *kept;
        }
        // The file went away or no longer reads as an image.
        _index().remove(key);
        QFile::remove(m_folder + QLatin1Char('/') + entry->file);
        m_memory.remove(key);
    }
    auto fetch = _fetch(std::move(request));
    co_return co_await std::move(fetch);
}

// The first request for a key creates the flight and downloads; those that come meanwhile wait for
// its signal. Both end in the same code below, so all get the same image or an error with the same
// text.
QCoro::Task<QImage> NetImageCache::_fetch(NetImageRequest request)
{
    const QString key = request.key();
    std::shared_ptr<Flight> flight = m_flights.value(key);
    if (flight) {
        if (!flight->finished) {
            auto finished = qCoro(&flight->signal, &FlightSignal::done);
            co_await std::move(finished);
        }
    } else {
        flight = std::make_shared<Flight>();
        m_flights.insert(key, flight);
        auto alive = m_alive;
        try {
            auto download = _download(request, std::nullopt);
            const Fetched fetched = co_await std::move(download);
            if (!*alive)
                throw NetImageError("the image cache is gone");
            const QImage image = _decode(fetched.bytes);
            if (image.isNull())
                throw NetImageError("not an image, or too large");
            _store(key, fetched, image);
            flight->image = image;
        } catch (const NetImageError &error) {
            // Kept instead of rethrown here, so that the waiting requests are woken too and can
            // throw it themselves.
            flight->error = QString::fromUtf8(error.what());
        }
        flight->finished = true;
        // The flag is read first because m_flights may no longer exist. The comparison makes sure
        // that only this flight is removed, not another one under the same key.
        if (*alive && m_flights.value(key) == flight)
            m_flights.remove(key);
        emit flight->signal.done();
    }
    if (flight->image) {
        // A copy: QCoro moves from a non-const lvalue given to co_return, and other waiters share this one.
        const QImage shared = *flight->image;
        co_return shared;
    }
    throw NetImageError(flight->error.toStdString());
}

// Takes its arguments by value: image() returns while this is still waiting, and its locals are
// gone by then. Errors end here, as there is no caller left to receive them.
QCoro::Task<void> NetImageCache::_revalidate(NetImageRequest request, NetImageEntry entry)
{
    const QString key = request.key();
    auto alive = m_alive;
    try {
        auto download = _download(request, entry);
        const Fetched fetched = co_await std::move(download);
        if (!*alive)
            co_return;
        // A 304 confirms the kept image, so only its freshness moves on and views are not told.
        if (fetched.status == 304) {
            _index().setFreshUntil(key, fetched.freshUntil);
        } else if (const QImage image = _decode(fetched.bytes); !image.isNull()) {
            _store(key, fetched, image);
            emit updated(key);
        } else {
            // The answer did not decode; the kept image stays and counts as fresh for five more
            // minutes, the same as after a failed request.
            _index().setFreshUntil(key, _nowMs() + retryAfterMs);
        }
    } catch (const std::exception &error) {
        if (*alive) {
            logFailure("NetImageCache", error);
            // Keep showing what we have; ask again later, not on every paint.
            _index().setFreshUntil(key, _nowMs() + retryAfterMs);
        }
    }
    if (*alive)
        m_revalidating.remove(key);
}

// Sends one request and returns the bytes with their validators and freshness. With a known entry
// the request is conditional and may come back as 304 without bytes; every failure is thrown as
// NetImageError.
QCoro::Task<NetImageCache::Fetched> NetImageCache::_download(NetImageRequest request, std::optional<NetImageEntry> known)
{
    const QUrl url(request.address);
    QNetworkRequest outgoing(url);
    const bool toApi = sameOrigin(url, m_apiOrigin);
    bool credentials = false;
    for (const auto &[name, value] : request.headers) {
        // A cookie is never sent; an authorisation only to the API origin.
        if (name.compare("cookie", Qt::CaseInsensitive) == 0 || (isCredential(name) && !toApi))
            continue;
        credentials = credentials || isCredential(name);
        outgoing.setRawHeader(name, value);
    }
    if (request.credentials && toApi && m_options.credentials) {
        if (const auto authorization = m_options.credentials()) {
            // Replaces an Authorization value from the request's own headers. It is asked for on
            // each download, so a token renewed in between is the one sent.
            outgoing.setRawHeader("Authorization", *authorization);
            credentials = true;
        }
    }
    // Credentials never follow a redirect to another origin.
    outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          credentials ? QNetworkRequest::SameOriginRedirectPolicy
                                      : QNetworkRequest::NoLessSafeRedirectPolicy);
    // The limit is on time without progress, not on the whole transfer; a slow download that keeps
    // moving goes on.
    outgoing.setTransferTimeout(int(m_options.stallLimit.count()));
    if (known) {
        if (!known->etag.isEmpty())
            outgoing.setRawHeader("If-None-Match", known->etag.toUtf8());
        if (!known->lastModified.isEmpty())
            outgoing.setRawHeader("If-Modified-Since", known->lastModified.toUtf8());
    }

    auto http = m_http; // outlives this cache while the answer is on its way
    auto alive = m_alive;
    QNetworkReply *reply = http->get(outgoing);
    m_replies.push_back(reply);
    const qint64 limit = m_options.maxImageBytes;
    const auto tooLarge = capReplySize(reply, limit);

    co_await reply;
    // deleteLater, since this code may be running inside the reply's own finished signal, where
    // deleting it directly is not allowed. The owner covers each throw and return below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply, [](QNetworkReply *r) { r->deleteLater(); });
    if (*alive)
        m_replies.erase(std::remove(m_replies.begin(), m_replies.end(), reply), m_replies.end());
    if (!*alive)
        throw NetImageError("the image cache is gone");
    // Tested ahead of the status and error, so that an oversized answer is reported as such and
    // not as a general fetch failure.
    if (*tooLarge)
        throw NetImageError("the image is too large");

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    Fetched fetched;
    fetched.status = status;
    const Freshness freshness = freshnessOf(reply->rawHeader("Cache-Control"), qint64(m_options.defaultMaxAge.count()) * 1000);
    fetched.freshUntil = _nowMs() + freshness.lifetimeMs;
    fetched.keep = freshness.keep;
    // A 304 counts only as the answer to a conditional request; without a known entry it falls
    // through to the status test and is an error.
    if (status == 304 && known) {
        fetched.etag = known->etag;
        fetched.lastModified = known->lastModified;
        co_return fetched;
    }
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
        throw NetImageError(QStringLiteral("the image could not be fetched: %1 %2").arg(status).arg(reply->errorString()).toStdString());
    // Any success from 200 to 299 becomes 200, so callers only have to tell 304 from an answer
    // with bytes.
    fetched.status = 200;
    fetched.bytes = reply->readAll();
    if (fetched.bytes.size() > limit)
        throw NetImageError("the image is too large");
    fetched.etag = QString::fromUtf8(reply->rawHeader("ETag"));
    fetched.lastModified = QString::fromUtf8(reply->rawHeader("Last-Modified"));
    co_return fetched;
}

QImage NetImageCache::_decode(const QByteArray &bytes) const
{
    return decodeImage(bytes, m_options.maxPixels);
}

// A missing file and one that does not decode give the same empty result; image() then drops the
// entry and fetches again.
std::optional<QImage> NetImageCache::_readFile(const NetImageEntry &entry)
{
    QFile file(m_folder + QLatin1Char('/') + entry.file);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QImage image = _decode(file.readAll());
    if (image.isNull())
        return std::nullopt;
    _remember(entry.key, image);
    return image;
}

void NetImageCache::_remember(const QString &key, const QImage &image)
{
    // The cache takes ownership of the new object. The cost is the decoded size: 4000 x 3000 at 4
    // bytes a pixel is 48,000,000 bytes, so the default bound of 67,108,864 holds one such image
    // but not two. An image that costs more than the whole bound is not kept.
    m_memory.insert(key, new QImage(image), image.sizeInBytes());
}

void NetImageCache::_store(const QString &key, const Fetched &fetched, const QImage &image)
{
    _remember(key, image);
    if (m_folder.isEmpty())
        return; // no account: nothing goes to disk
    const QString name = _fileName(key);
    // An earlier copy under the key goes as well, so the next image() call finds no entry and asks
    // the server again.
    if (!fetched.keep) {
        _index().remove(key);
        QFile::remove(m_folder + QLatin1Char('/') + name);
        return;
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves the former file and
    // its entry in place. The index is written after the file: a stop in between leaves an
    // unlisted file, which _sweep removes at the next opening.
    QSaveFile file(m_folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(fetched.bytes) != fetched.bytes.size() || !file.commit()) {
        logFailure("NetImageCache", QStringLiteral("an image could not be written: ") + file.errorString());
        return;
    }
    QFile::setPermissions(m_folder + QLatin1Char('/') + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The size recorded is that of the encoded bytes on disk, which is what _evict adds up, not
    // the decoded size.
    _index().put({key, name, fetched.bytes.size(), fetched.etag, fetched.lastModified, fetched.freshUntil, 0});
    _evict();
}

// Drops the least recently used entries in batches until the total fits. With a bound of 100, a
// total of 130 and oldest entries of 20 each, two go and the loop stops at 90. A total equal to
// the bound is allowed.
void NetImageCache::_evict()
{
    qint64 total = _index().totalSize();
    while (total > m_options.maxBytes) {
        const auto batch = _index().oldest(16);
        if (batch.empty())
            break;
        for (const NetImageEntry &entry : batch) {
            if (total <= m_options.maxBytes)
                break;
            _index().remove(entry.key);
            if (NetImageIndex::isCacheFileName(entry.file))
                QFile::remove(m_folder + QLatin1Char('/') + entry.file);
            m_memory.remove(entry.key);
            total -= entry.size;
        }
        // Read afresh from the index, so that the next round does not rest on the running
        // subtraction.
        total = _index().totalSize();
    }
}

void NetImageCache::_sweep()
{
    // Another process owns the files while our index lives in memory.
    if (m_folder.isEmpty() || _index().inMemory())
        return;
    // Deletes the cache's own files that no entry lists, such as those of a store cut short before
    // its index write. Files with other names, the database among them, do not match isOwnFile and
    // stay.
    const auto referenced = _index().files();
    const QStringList present = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : present) {
        if (isOwnFile(name) && std::find(referenced.begin(), referenced.end(), name) == referenced.end())
            QFile::remove(m_folder + QLatin1Char('/') + name);
    }
}

} // namespace velmora

#include "net_image_cache.moc"
