/*
 * Keeps one SQLite row per cached image and answers lookups, size sums and least-recently-used
 * queries from it. Opening tries the file, then a fresh file, then a database in memory. A
 * Statement turns a bad result code into an IndexFailure; guarded() catches it, reopens the
 * database and runs the operation again, so callers get plain or empty results. Recency rests on
 * stamps from nextStamp(), which setUp() seeds from the stored rows. The connection is opened
 * without SQLite's mutex, so two threads must not use one index at once.
 */
#include "core/widgets/images/net_image_index.h"

#include "core/debug_log.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

namespace velmora {

namespace {

constexpr int schemaVersion = 1;
// A short wait for a lock: the index is read while views paint.
constexpr int busyTimeoutMs = 200;
// After this many rebuilds in one run the file is given up for memory.
constexpr int maxRebuilds = 2;

// A failed SQLite call, by its result code.
struct IndexFailure {
    int code;
};

// Extended result codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xff gives 5, SQLITE_BUSY.
bool meansLocked(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

} // namespace

// Owns one prepared statement for the length of a scope. Copying is off because two owners would
// finalize the same statement twice.
struct NetImageIndex::Statement {
    Statement(sqlite3 *db, const char *sql)
    {
        // The handle is null when even the database in memory failed to open; throwing here lets
        // guarded() try to open it again.
        if (!db)
            throw IndexFailure{SQLITE_MISUSE};
        const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK)
            throw IndexFailure{rc};
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 dies when
        // this function returns.
        check(sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement &bind(int index, qint64 number)
    {
        check(sqlite3_bind_int64(stmt, index, number));
        return *this;
    }
    // True while there is a row to read.
    bool step()
    {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw IndexFailure{rc};
    }
    void run()
    {
        while (step()) {
        }
    }
    QString text(int column) const
    {
        // The text is asked for before its byte count, because the count belongs to the UTF-8 form
        // that the first call produces. A NULL column gives a null string.
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt, column)) : QString();
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt, column); }

    static void check(int rc)
    {
        if (rc != SQLITE_OK)
            throw IndexFailure{rc};
    }

    sqlite3_stmt *stmt = nullptr;
};

NetImageIndex::NetImageIndex(QString path) : m_path(std::move(path))
{
    open();
}

NetImageIndex::~NetImageIndex()
{
    close();
}

// Accepts 32 lower-case hex digits followed by ".img"; a slash, an upper-case letter or another
// extension fails the match.
bool NetImageIndex::isCacheFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}\\.img$"));
    return pattern.match(name).hasMatch();
}

void NetImageIndex::open()
{
    m_opened = Opened::existing;
    if (tryOpen(m_path))
        return;
    const bool locked = meansLocked(m_failure);
    close();
    // A locked file is in use elsewhere and may be sound, so it is left alone and only this run
    // goes to memory.
    if (!locked) {
        // Unreadable: it only held what can be fetched again.
        removeFiles();
        m_opened = Opened::rebuilt;
        if (tryOpen(m_path))
            return;
        close();
    }
    logFailure("NetImageIndex", QStringLiteral("the image index is kept in memory for this run"));
    m_opened = Opened::inMemory;
    if (!tryOpen(QStringLiteral(":memory:")))
        close();
}

// A failed open can still leave a handle in m_db, so callers run close() after a false result.
bool NetImageIndex::tryOpen(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    m_failure = sqlite3_open_v2(name.constData(), &m_db,
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (m_failure != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    return setUp();
}

bool NetImageIndex::setUp()
{
    try {
        Statement(m_db, "PRAGMA journal_mode=WAL").run();
        Statement(m_db, "PRAGMA synchronous=NORMAL").run();
        Statement check(m_db, "PRAGMA quick_check");
        // A sound database answers with the single row "ok"; anything else is raised as
        // corruption, which leads open() to rebuild.
        if (!check.step() || check.text(0) != QLatin1String("ok"))
            throw IndexFailure{SQLITE_CORRUPT};
        Statement versionQuery(m_db, "PRAGMA user_version");
        const qint64 version = versionQuery.step() ? versionQuery.integer(0) : 0;
        // Version 0 is a file that was never stamped, such as a new one. Any other foreign version
        // fails here and, not being a lock, gets the file replaced.
        if (version != 0 && version != schemaVersion)
            throw IndexFailure{SQLITE_SCHEMA};
        Statement(m_db,
                  "CREATE TABLE IF NOT EXISTS entries ("
                  " key TEXT PRIMARY KEY NOT NULL,"
                  " file TEXT NOT NULL,"
                  " size INTEGER NOT NULL,"
                  " etag TEXT NOT NULL DEFAULT '',"
                  " last_modified TEXT NOT NULL DEFAULT '',"
                  " fresh_until INTEGER NOT NULL,"
                  " used_at INTEGER NOT NULL)")
            .run();
        Statement(m_db, "CREATE INDEX IF NOT EXISTS entries_used_at ON entries(used_at)").run();
        // Stamped last: a set-up broken off earlier leaves version 0, and the next one passes over
        // what exists through IF NOT EXISTS.
        if (version == 0)
            Statement(m_db, "PRAGMA user_version=1").run();
        // Continuing from the largest stored stamp keeps new uses above old ones even if the clock
        // was set back between runs.
        Statement last(m_db, "SELECT COALESCE(MAX(used_at), 0) FROM entries");
        m_lastStamp = last.step() ? last.integer(0) : 0;
        return true;
    } catch (const IndexFailure &failure) {
        m_failure = failure.code;
        logFailure("NetImageIndex", QString::fromUtf8(sqlite3_errstr(failure.code)));
        return false;
    }
}

// Can be called repeatedly, since the handle is cleared after the first time.
void NetImageIndex::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void NetImageIndex::removeFiles()
{
    // The side files must go with the database, or an old log could be taken for part of the new
    // one. The database has to be closed first.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(m_path + QLatin1String(suffix));
}

// The operation may run twice, so it must be repeatable and keep its partial results in its own
// locals. Whatever the file held is gone when the second run follows a rebuild.
template <typename F> auto NetImageIndex::guarded(F &&operation) -> decltype(operation())
{
    using Result = decltype(operation());
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            return operation();
        } catch (const IndexFailure &failure) {
            logFailure("NetImageIndex", QString::fromUtf8(sqlite3_errstr(failure.code)));
            // A second failure in memory ends the attempts; a first one still gets a fresh
            // database and another run.
            if (inMemory() && attempt > 0)
                break;
            // Unwinding has already finalized the operation's statements, so the connection can
            // really close.
            close();
            if (!inMemory() && !meansLocked(failure.code) && m_rebuilds < maxRebuilds) {
                ++m_rebuilds;
                removeFiles();
                m_opened = Opened::rebuilt;
                if (tryOpen(m_path))
                    continue;
                close();
            }
            // Locked by another process, or the file keeps failing: carry on in memory.
            m_opened = Opened::inMemory;
            if (!tryOpen(QStringLiteral(":memory:")))
                close();
        }
    }
    // Both attempts failed: the caller gets nullopt, zero or an empty list, the same as from an
    // empty index.
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

qint64 NetImageIndex::nextStamp()
{
    // Stamps follow the clock but still grow when it stalls or runs back: after 1000, a clock of
    // 990 gives 1001 and a clock of 1500 gives 1500.
    m_lastStamp = std::max(QDateTime::currentMSecsSinceEpoch(), m_lastStamp + 1);
    return m_lastStamp;
}

std::optional<NetImageEntry> NetImageIndex::find(const QString &key)
{
    return guarded([&]() -> std::optional<NetImageEntry> {
        Statement q(m_db, "SELECT file, size, etag, last_modified, fresh_until, used_at FROM entries WHERE key = ?1");
        q.bind(1, key);
        if (!q.step())
            return std::nullopt;
        NetImageEntry entry{key, q.text(0), q.integer(1), q.text(2), q.text(3), q.integer(4), q.integer(5)};
        // A row whose file name does not have the cache's form counts as a miss, so it never
        // reaches the caller as a path.
        if (!isCacheFileName(entry.file))
            return std::nullopt;
        return entry;
    });
}

void NetImageIndex::put(NetImageEntry entry)
{
    entry.usedAt = nextStamp();
    guarded([&] {
        Statement q(m_db,
                    "INSERT OR REPLACE INTO entries (key, file, size, etag, last_modified, fresh_until, used_at)"
                    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        q.bind(1, entry.key).bind(2, entry.file).bind(3, entry.size).bind(4, entry.etag).bind(5, entry.lastModified);
        q.bind(6, entry.freshUntil).bind(7, entry.usedAt);
        q.run();
    });
}

// An unknown key matches no row and changes nothing, though a stamp is still used up.
void NetImageIndex::touch(const QString &key)
{
    const qint64 stamp = nextStamp();
    guarded([&] {
        Statement q(m_db, "UPDATE entries SET used_at = ?1 WHERE key = ?2");
        q.bind(1, stamp).bind(2, key);
        q.run();
    });
}

// Leaves used_at alone, so renewing an entry does not count as using it.
void NetImageIndex::setFreshUntil(const QString &key, qint64 freshUntil)
{
    guarded([&] {
        Statement q(m_db, "UPDATE entries SET fresh_until = ?1 WHERE key = ?2");
        q.bind(1, freshUntil).bind(2, key);
        q.run();
    });
}

void NetImageIndex::remove(const QString &key)
{
    guarded([&] {
        Statement q(m_db, "DELETE FROM entries WHERE key = ?1");
        q.bind(1, key);
        q.run();
    });
}

void NetImageIndex::clear()
{
    guarded([&] { Statement(m_db, "DELETE FROM entries").run(); });
}

qint64 NetImageIndex::totalSize()
{
    return guarded([&]() -> qint64 {
        // SUM over no rows is NULL; COALESCE turns that into 0.
        Statement q(m_db, "SELECT COALESCE(SUM(size), 0) FROM entries");
        return q.step() ? q.integer(0) : 0;
    });
}

int NetImageIndex::count()
{
    return guarded([&]() -> int {
        Statement q(m_db, "SELECT COUNT(*) FROM entries");
        return q.step() ? int(q.integer(0)) : 0;
    });
}

std::vector<NetImageEntry> NetImageIndex::oldest(int limit)
{
    return guarded([&] {
        std::vector<NetImageEntry> found;
        Statement q(m_db,
                    "SELECT key, file, size, etag, last_modified, fresh_until, used_at FROM entries"
                    " ORDER BY used_at ASC LIMIT ?1");
        // SQLite reads a negative limit as no limit, and 0 gives an empty list.
        q.bind(1, qint64(limit));
        while (q.step())
            found.push_back({q.text(0), q.text(1), q.integer(2), q.text(3), q.text(4), q.integer(5), q.integer(6)});
        return found;
    });
}

std::vector<QString> NetImageIndex::files()
{
    return guarded([&] {
        std::vector<QString> found;
        Statement q(m_db, "SELECT file FROM entries");
        while (q.step())
            found.push_back(q.text(0));
        return found;
    });
}

} // namespace velmora
