#pragma once

#include <QString>

#include <chrono>
#include <functional>

struct sqlite3;
struct sqlite3_file;

namespace cv::model
{

class SqliteStatement;
class StatementUse;

// Another thread using a connection for a while (a large save's rows written while the saving
// thread runs the hooks of the next ones): each use of the connection from elsewhere first waits
// until that thread has let it go, and it takes the connection again only when handed more work.
class ConnectionTurns
{
public:
    virtual ~ConnectionTurns() = default;
    // Returns once the connection is the caller's.
    virtual void awaitTurn() const = 0;
};

// One SQLite connection, closed when the object goes. Every failure throws SqliteError.
class SqliteDatabase
{
public:
    // Inspect: read-only and immutable: the file is read as it is, without locks, journals or
    // anything else beside it (so a journal beside it is not read either).
    enum class Mode { Inspect, ReadOnly, ReadWrite, ReadWriteCreate };
    // Whether one thread at a time uses the connection (no locking inside SQLite), or several at
    // once, each call then taking the connection's lock: a save that leaves its commit to a thread
    // of its own while the saving thread reads on. The statement cache stays the one thread's.
    enum class Threads { One, Shared };

    SqliteDatabase(const QString& path, Mode mode, Threads threads = Threads::One);
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    void exec(const char* sql);
    SqliteStatement prepare(const QString& sql) const;
    // Statements kept for the life of the connection, keyed by their text: saves and faults run
    // the same few statements thousands of times. The use resets the statement when it ends; a
    // use nested inside another of the same text gets a statement of its own.
    StatementUse cached(const QString& sql);

    qint64 lastInsertRowId() const;
    int changes() const;
    // The most parameters a statement may have.
    int mostParameters() const;
    bool inTransaction() const;
    // The file could only be opened for reading, though writing was asked for.
    bool isReadOnly() const;

    // How long a statement waits for another connection's lock before failing with "database is
    // locked". Every connection starts with kDefaultBusyTimeout.
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};
    void setBusyTimeout(std::chrono::milliseconds timeout);
    // SQLite's own text for a lock that another connection held past the busy timeout.
    static QString lockedText();
    std::chrono::milliseconds busyTimeout() const { return m_busyTimeout; }

    // Integer result of a one-value query such as "PRAGMA user_version".
    qint64 scalar(const char* sql) const;

    // Called after each step of a copy with the pages copied and the pages in all; false stops.
    using CopyStep = std::function<bool(qint64 done, qint64 total)>;
    // Copies the whole database into a new file at path through the online backup API,
    // pagesPerStep pages at a time. The copy reads one snapshot throughout, so commits of other
    // connections go on meanwhile and never restart it. False when a step said stop.
    bool backupTo(const QString& path, int pagesPerStep, const CopyStep& afterStep);

    // The main file's bytes as they lie on disk, without any journal, read through the
    // descriptor SQLite itself holds: a descriptor of our own on the file would, once closed,
    // drop every lock the process holds on it (POSIX locks belong to the process and the file).
    // Shorter than asked at the end of the file.
    QByteArray readFile(qint64 offset, qint64 size) const;
    qint64 fileSize() const;

    sqlite3* handle() const { return m_db; }
    QString path() const { return m_path; }

    // While set, every use of the connection through this class and its statements waits for
    // its turn there. Set and cleared while no other thread uses the connection.
    void setTurns(const ConnectionTurns* turns) { m_turns = turns; }
    void awaitTurn() const
    {
        if (m_turns)
            m_turns->awaitTurn();
    }

    [[noreturn]] void raise(int rc) const;

private:
    void close() noexcept;
    sqlite3_file* mainFile() const;

    sqlite3* m_db = nullptr;
    QString m_path;
    std::chrono::milliseconds m_busyTimeout = kDefaultBusyTimeout;
    struct Cache;
    Cache* m_cache = nullptr;
    const ConnectionTurns* m_turns = nullptr;
};

} // namespace cv::model
