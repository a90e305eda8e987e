#pragma once

#include "core/network/image_bytes.h"

#include <QByteArray>
#include <QCache>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

namespace velmora {

class NetImageIndex;
struct NetImageEntry;

// One image to show: where it is, what it is kept under, and what to send with the request.
struct NetImageRequest {
    QString address;
    // "" keeps the image under its address.
    QString cacheKey;
    // Further request headers: an authorisation among them goes to the API origin only, a cookie nowhere.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // The image is the user's: the cache adds the session's current credentials, for the API origin
    // only (the way for chat and task images: a refreshed token is used as soon as it exists).
    bool credentials = false;

    QString key() const { return cacheKey.isEmpty() ? address : cacheKey; }
};

// Why an image could not be had: the address is not http(s), the fetch failed, the image is
// too large, or its bytes are not an image. Views show their placeholder for all of them.
class NetImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a NetImageCache keeps its images.
struct NetImageCacheOptions {
    // "" is <XDG cache>/velmora/images; each account keeps its images in a folder of its own below it.
    QString folder;
    // The signed-in account whose images are kept on disk; none keeps them in memory only.
    std::optional<QString> account;
    // The "Authorization" value of the session now; none while signed out.
    std::function<std::optional<QByteArray>()> credentials;
    // The bound of the files on disk.
    qint64 maxBytes = 200ll * 1024 * 1024;
    // A larger download is not an image we show.
    qint64 maxImageBytes = ImageLimits::maxBytes;
    // Nor is an image of more pixels than this.
    qint64 maxPixels = ImageLimits::maxPixels;
    // Decoded images kept in memory.
    qint64 memoryBytes = 64ll * 1024 * 1024;
    // Where credentials may go; none is the build's API origin.
    std::optional<QString> apiOrigin;
    // How long an image without a max-age from the server is used without asking again.
    std::chrono::seconds defaultMaxAge = std::chrono::hours(24);
    // A fetch with no progress for this long fails.
    std::chrono::milliseconds stallLimit = std::chrono::seconds(30);
    // The clock of freshness; none is the system's.
    std::function<QDateTime()> now;
};

// Network images with a disk cache: an SQLite index beside the image files under the user's
// cache folder, bounded in size (the least recently used go first), validators kept so a stale
// image is revalidated with a conditional request while the kept one is shown. Decoded images
// are also kept in memory. Lives on the interface thread.
class NetImageCache : public QObject {
    Q_OBJECT
public:
    using Options = NetImageCacheOptions;

    explicit NetImageCache(Options options = {}, QObject *parent = nullptr);
    ~NetImageCache() override;

    // The image of the request: from memory or disk while it is fresh (no request), the kept one
    // while it is revalidated in the background (`updated` tells when a new one came), else
    // fetched. Throws NetImageError.
    QCoro::Task<QImage> image(NetImageRequest request);

    // The decoded image of a key held in memory, for a view's first paint.
    std::optional<QImage> inMemory(const QString &key) const;

    // The folder of the account's images; "" while no account is set.
    const QString &folder() const { return m_folder; }
    // The account changes (sign-in, sign-out): what is in flight is dropped and the memory emptied.
    // Folders of other accounts are deleted, since they hold private images and only one account is
    // signed in at a time; so sign-out (none) leaves no image on disk.
    void setAccount(std::optional<QString> account);
    // Where the images of account live below base for the API origin.
    static QString accountFolder(const QString &base, const QString &apiOrigin, const QString &account);
    // The sum of the sizes of the kept files, and how many there are.
    qint64 diskBytes() const;
    int entryCount() const;
    bool contains(const QString &key) const;

    // The cache that views below root use.
    static void provide(const QWidget *root, NetImageCache *cache);
    static void withdraw(const QWidget *root, const NetImageCache *cache);
    // The cache of the nearest provider above widget; null when there is none.
    static NetImageCache *of(const QWidget *widget);

    // Whether a request to url may carry credentials: same scheme, host and port as origin.
    static bool sameOrigin(const QUrl &url, const QUrl &origin);

signals:
    // A revalidation brought a newer image for the key.
    void updated(const QString &key);

private:
    struct Flight;
    struct Fetched {
        int status = 0; // 200 with bytes, 304 without
        QByteArray bytes;
        QString etag;
        QString lastModified;
        qint64 freshUntil = 0;
        bool keep = true; // false: the server asked not to store it
    };

    QCoro::Task<QImage> _fetch(NetImageRequest request);
    QCoro::Task<Fetched> _download(NetImageRequest request, std::optional<NetImageEntry> known);
    QCoro::Task<void> _revalidate(NetImageRequest request, NetImageEntry entry);
    QImage _decode(const QByteArray &bytes) const;
    std::optional<QImage> _readFile(const NetImageEntry &entry);
    void _store(const QString &key, const Fetched &fetched, const QImage &image);
    void _remember(const QString &key, const QImage &image);
    void _evict();
    void _sweep();
    qint64 _nowMs() const;
    static QString _fileName(const QString &key);
    void _openFolder();
    NetImageIndex &_index() const;
    void _openIndex();
    void _removeOtherFolders();
    void _dropAll();

    Options m_options;
    QString m_base;
    QString m_folder;
    QUrl m_apiOrigin;
    mutable std::unique_ptr<NetImageIndex> m_index; // see _index()
    std::shared_ptr<QNetworkAccessManager> m_http;
    QCache<QString, QImage> m_memory;
    QHash<QString, std::shared_ptr<Flight>> m_flights;
    QHash<QString, bool> m_revalidating;
    std::vector<QNetworkReply *> m_replies;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
