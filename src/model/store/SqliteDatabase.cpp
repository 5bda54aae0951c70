/*
 * Opens one SQLite connection and runs SQL, file reads and online backups through it, turning
 * failed SQLite calls into SqliteError. The methods that reach the database through exec, cached
 * and the per-connection queries first call awaitTurn(), so another thread that was lent the
 * connection finishes before its state is touched. Cached statements live in a map owned beside
 * the handle, and close() takes both down, statements first. The library-wide setting has to be
 * made before the first open.
 */
#include "model/store/SqliteDatabase.h"

#include "model/store/JournalWriteBatching.h"
#include "model/store/SqliteError.h"
#include "model/store/SqliteStatement.h"
#include "model/store/SqliteTransaction.h"

#include <sqlite3.h>

#include <QUrl>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace cv::model
{

// The map keeps its elements in place when it rehashes, so a statement and busy flag handed to a
// StatementUse stay where they are while other texts are added.
struct SqliteDatabase::Cache {
    struct Entry {
        std::unique_ptr<SqliteStatement> statement;
        bool busy = false;
    };
    std::unordered_map<QString, Entry> statements;
};

namespace
{

// Settings of the library as a whole, which it takes only before its first connection. By
// default SQLite counts every allocation it makes under one lock for the whole process, for
// statistics nothing here reads: a save writing thousands of long texts took that lock for each
// of its allocations, on every connection of every thread.
void configureLibrary()
{
    static std::once_flag configured;
    std::call_once(configured, [] {
        // Refused (SQLITE_MISUSE) once the library is running already: it then keeps counting.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

} // namespace

SqliteDatabase::SqliteDatabase(const QString& path, Mode mode, Threads threads)
    : m_path(path)
{
    configureLibrary();
    // Extended result codes are switched on for the open itself and for later calls: a 517
    // (SQLITE_BUSY_SNAPSHOT) still gives primaryCode() 5, SQLITE_BUSY.
    int flags = (threads == Threads::Shared ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX) |
                SQLITE_OPEN_EXRESCODE;
    QByteArray name = path.toUtf8();
    switch (mode) {
    case Mode::Inspect:
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        name = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    const int rc =
        sqlite3_open_v2(name.constData(), &m_db, flags, JournalWriteBatching::vfsName());
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the message belongs to
        // it, so the text is copied before close(). The destructor does not run for a constructor
        // that throws, so the handle must be closed here.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        close();
        throw SqliteError(rc, path.toStdString() + ": " + message);
    }
    // A writer waits briefly for another connection's transaction instead of failing at once.
    setBusyTimeout(kDefaultBusyTimeout);
    m_cache = new Cache;
}

QString SqliteDatabase::lockedText()
{
    return QString::fromLatin1(sqlite3_errstr(SQLITE_BUSY));
}

void SqliteDatabase::setBusyTimeout(std::chrono::milliseconds timeout)
{
    m_busyTimeout = timeout;
    sqlite3_busy_timeout(m_db, int(timeout.count()));
}

SqliteDatabase::~SqliteDatabase()
{
    close();
}

// Emptying the source's handle and cache makes its destructor's close() do nothing, so each is
// released once.
SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_path(std::move(other.m_path))
    , m_busyTimeout(other.m_busyTimeout)
    , m_cache(std::exchange(other.m_cache, nullptr))
{
}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept
{
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_path = std::move(other.m_path);
        m_busyTimeout = other.m_busyTimeout;
        m_cache = std::exchange(other.m_cache, nullptr);
    }
    return *this;
}

// Shared by the failed open, the destructor and move assignment. Both pointers are nulled, so a
// repeated call does nothing.
void SqliteDatabase::close() noexcept
{
    // Statements must be finalised before the connection closes, or sqlite3_close refuses.
    delete m_cache;
    m_cache = nullptr;
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// Reads the connection's latest error, so call it before anything else runs on the connection and
// replaces that message.
void SqliteDatabase::raise(int rc) const
{
    const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
    throw SqliteError(rc, message);
}

void SqliteDatabase::exec(const char* sql)
{
    awaitTurn();
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The message is allocated by SQLite and has to be released with sqlite3_free, hence the
        // copy first.
        const std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw SqliteError(rc, message);
    }
}

SqliteStatement SqliteDatabase::prepare(const QString& sql) const
{
    return SqliteStatement(*this, sql);
}

StatementUse SqliteDatabase::cached(const QString& sql)
{
    awaitTurn();
    auto it = m_cache->statements.find(sql);
    // The statement is built before the map is touched, so SQL that throws while being prepared
    // leaves no entry behind.
    if (it == m_cache->statements.end())
        it = m_cache->statements
                 .emplace(sql, Cache::Entry{std::make_unique<SqliteStatement>(*this, sql)})
                 .first;
    // The statement for a nested use is not added to the map; it belongs to the returned
    // StatementUse alone.
    if (it->second.busy)
        return StatementUse(std::make_unique<SqliteStatement>(*this, sql));
    return StatementUse(*it->second.statement, it->second.busy);
}

qint64 SqliteDatabase::lastInsertRowId() const
{
    awaitTurn();
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteDatabase::changes() const
{
    awaitTurn();
    return sqlite3_changes(m_db);
}

int SqliteDatabase::mostParameters() const
{
    // A negative value leaves the limit as it is and only returns it.
    return sqlite3_limit(m_db, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
}

bool SqliteDatabase::inTransaction() const
{
    awaitTurn();
    return sqlite3_get_autocommit(m_db) == 0;
}

bool SqliteDatabase::isReadOnly() const
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

qint64 SqliteDatabase::scalar(const char* sql) const
{
    SqliteStatement statement(*this, QString::fromUtf8(sql));
    // A query without rows gives 0, which callers cannot tell from a stored 0.
    if (!statement.step())
        return 0;
    return statement.int64(0);
}

sqlite3_file* SqliteDatabase::mainFile() const
{
    awaitTurn();
    sqlite3_file* file = nullptr;
    const int rc = sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    if (rc != SQLITE_OK)
        raise(rc);
    // The file object stays SQLite's: callers may read through it but must not close it.
    if (!file || !file->pMethods)
        throw SqliteError(SQLITE_CANTOPEN, m_path.toStdString() + ": the file is not open");
    return file;
}

qint64 SqliteDatabase::fileSize() const
{
    sqlite3_file* file = mainFile();
    sqlite3_int64 size = 0;
    const int rc = file->pMethods->xFileSize(file, &size);
    // Calling the file's methods directly bypasses the connection, whose error message would not
    // describe this failure, so the text comes from the code.
    if (rc != SQLITE_OK)
        throw SqliteError(rc, m_path.toStdString() + ": " + sqlite3_errstr(rc));
    return size;
}

QByteArray SqliteDatabase::readFile(qint64 offset, qint64 size) const
{
    // With a file of 1000 bytes, offset 900 and size 200 give 100, and offset 1200 gives 0 rather
    // than -200. Reading past the end would otherwise come back as a short-read error.
    const qint64 available = std::max<qint64>(0, std::min(size, fileSize() - offset));
    QByteArray bytes(available, Qt::Uninitialized);
    if (available == 0)
        return bytes;
    sqlite3_file* file = mainFile();
    const int rc = file->pMethods->xRead(file, bytes.data(), int(available), offset);
    if (rc != SQLITE_OK)
        throw SqliteError(rc, m_path.toStdString() + ": " + sqlite3_errstr(rc));
    return bytes;
}

bool SqliteDatabase::backupTo(const QString& path, int pagesPerStep, const CopyStep& afterStep)
{
    awaitTurn();
    SqliteDatabase target(path, Mode::ReadWriteCreate);
    SqliteTransaction snapshot(*this, false);
    scalar("SELECT count(*) FROM sqlite_schema"); // a deferred BEGIN reads at the first read
    // Declared after the target and the snapshot, so it is destroyed before them: the backup is
    // finished while both connections are still open, on every way out.
    const std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> backup(
        sqlite3_backup_init(target.m_db, "main", m_db, "main"), &sqlite3_backup_finish);
    if (!backup)
        target.raise(sqlite3_errcode(target.m_db));
    int rc = SQLITE_OK;
    // SQLITE_OK means pages remain. For 250 pages at 100 a step, afterStep sees 100, 200 and 250,
    // the last with SQLITE_DONE; returning false even then makes the result false.
    while (rc == SQLITE_OK) {
        rc = sqlite3_backup_step(backup.get(), pagesPerStep);
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            break;
        const qint64 total = sqlite3_backup_pagecount(backup.get());
        if (!afterStep(total - sqlite3_backup_remaining(backup.get()), total))
            return false;
    }
    // A failed step leaves its error on neither connection until the backup is finished (the
    // target's message would read "not an error"): the step's own code says what went wrong.
    if (rc != SQLITE_DONE)
        throw SqliteError(rc, QStringLiteral("%1: %2")
                                  .arg(path, QString::fromUtf8(sqlite3_errstr(rc)))
                                  .toStdString());
    return true;
}

} // namespace cv::model
