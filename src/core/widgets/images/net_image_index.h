#pragma once

#include <QString>

#include <optional>
#include <vector>

struct sqlite3;

namespace velmora {

// One cached image: the key it is found by (its address or a key of the caller's), the file
// beside the index, the validators to ask the server with, and its times.
struct NetImageEntry {
    QString key;
    QString file; // a bare file name inside the cache folder
    qint64 size = 0;
    QString etag;
    QString lastModified;
    qint64 freshUntil = 0; // ms since the epoch; after it the server is asked again
    qint64 usedAt = 0;     // use stamp: later uses have larger stamps

    bool operator==(const NetImageEntry &) const = default;
};

// The SQLite index of the image cache. A database that cannot be read (corrupt, of another
// version, locked by someone else, unwritable) is never fatal: a corrupt or foreign one is
// deleted and made anew, and when no file can be used the index lives in memory for this run.
class NetImageIndex {
public:
    // How the index came up: from the file as it was, made anew, or in memory.
    enum class Opened { existing, rebuilt, inMemory };

    explicit NetImageIndex(QString path);
    ~NetImageIndex();
    NetImageIndex(const NetImageIndex &) = delete;
    NetImageIndex &operator=(const NetImageIndex &) = delete;

    Opened opened() const { return m_opened; }
    // Whether the index is not kept in a file (the files beside it then belong to nobody).
    bool inMemory() const { return m_opened == Opened::inMemory; }

    std::optional<NetImageEntry> find(const QString &key);
    // Adds or replaces the entry of entry.key; its usedAt becomes a new stamp.
    void put(NetImageEntry entry);
    // Marks a use: the entry becomes the most recently used.
    void touch(const QString &key);
    void setFreshUntil(const QString &key, qint64 freshUntil);
    void remove(const QString &key);
    // Every entry and file reference goes (the caller deletes the files).
    void clear();

    qint64 totalSize();
    int count();
    // Least recently used first.
    std::vector<NetImageEntry> oldest(int limit);
    std::vector<QString> files();

    // A file name that the index may refer to: what the cache writes, nothing with a path in it.
    static bool isCacheFileName(const QString &name);

private:
    struct Statement;

    void open();
    bool tryOpen(const QString &path);
    bool setUp();
    void close();
    void removeFiles();
    // Runs an operation; a failure that means the file is unusable rebuilds and runs it once more.
    template <typename F> auto guarded(F &&operation) -> decltype(operation());
    qint64 nextStamp();

    QString m_path;
    sqlite3 *m_db = nullptr;
    Opened m_opened = Opened::existing;
    qint64 m_lastStamp = 0;
    int m_rebuilds = 0;
    int m_failure = 0; // the result code of the last failed open
};

} // namespace velmora
