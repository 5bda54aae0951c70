#pragma once

#include "model/store/Migration.h"
#include "model/store/Numbering.h"
#include "model/store/Schema.h"
#include "model/store/SqliteDatabase.h"

#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace cv::model
{

class BackgroundUpkeep;
class JournalCheckpointer;
class Store;
class StoreObserver;
namespace SavesUnderWay
{
class Scope;
bool any(const Store& store, int besides);
} // namespace SavesUnderWay
struct SaveSummary;

// Progress and cancel of a copy of the store. Both are used on the copying thread.
struct BackupControl {
    std::atomic<bool> cancelled{false};
    std::function<void(qint64 donePages, qint64 totalPages)> progress;
    // A megabyte of 4 KB pages a step: progress moves and a cancel is seen promptly.
    static constexpr int DefaultPagesPerStep = 256;
    int pagesPerStep = DefaultPagesPerStep;
};

// The open SQLite file of a database package: schema version, WAL journal, numbering and the
// contexts that merge each other's saves. One per open document.
class Store
{
public:
    enum class OpenMode { Existing, CreateIfMissing };
    // When the walk over every page of an existing store runs: before open returns, or (for an
    // up-to-date store in WAL mode only) on a worker beside the caller's first reads, the caller
    // then asking confirmIntact() before it trusts what it read. No save writes before it passed.
    enum class IntactCheck { BeforeOpen, Alongside };

    // "<package>/<name>_data": the store inside a database package.
    static QString fileInPackage(const QString& packagePath, const QString& databaseName);

    // Opens or creates the store, bringing an older one up to date. Refuses (StoreError) a file
    // that is not a database, is truncated or damaged, or comes from a newer program, and never
    // writes to a file it refuses.
    static std::unique_ptr<Store> open(const QString& path, const Schema& schema,
                                       OpenMode mode = OpenMode::Existing);
    static std::unique_ptr<Store> open(const QString& path, const Schema& schema, OpenMode mode,
                                       const Migrations& migrations,
                                       IntactCheck check = IntactCheck::BeforeOpen);

    // Waits for a check left running by open and refuses (StoreError::Kind::Damaged) a damaged
    // file, at every call once it has failed; at once when no check was left running.
    void confirmIntact();
    // confirmIntact(), then, before the session's first write, ties the journal to this file
    // (JournalOwnerMark) and starts folding the journal back into the file behind the main
    // connection's commits. Every save asks it with no read transaction of its own open.
    void confirmWritable();
    // After a commit of the main connection has returned: wakes the thread that folds the
    // journal back into the file, if the commit wrote to it.
    void foldJournalAfterCommit();
    // The reasons open() would refuse an existing store, found without writing anything to it or
    // beside it: throws the same StoreError. Whatever must only happen to a store that opens (its
    // backup copy) waits for this.
    static void check(const QString& path, const Schema& schema, const Migrations& migrations);
    // Whether the file at `path` is a store of ours, with a recorded version and the tables of
    // `schema` (or of an older version that `migrations` updates), sound and complete.
    static bool isStoreOf(const QString& path, const Schema& schema, const Migrations& migrations);

    // Stops the upkeep left for later between two of its steps and the checkpoints behind the
    // saves, checkpoints the journal into the file and closes it; the contexts must be gone by
    // then.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    QString path() const { return m_path; }
    const Schema& schema() const { return m_schema; }
    int schemaVersion() const;

    // The connection of the main thread. Each background context opens one of its own.
    SqliteDatabase& mainConnection() { return *m_main; }
    std::unique_ptr<SqliteDatabase>
    openConnection(SqliteDatabase::Threads threads = SqliteDatabase::Threads::One) const;

    Numbering& numbering() { return m_numbering; }
    // The highest number ever given to the entity: its persisted mark or, when higher, the
    // highest stored in the given table (a store written before the marks existed).
    static qint64 readHighWater(const SqliteDatabase& db, const QString& entity,
                                const QString& table, const QString& uniqueIdColumn,
                                const QString& entityColumn);
    // Raises the persisted marks to the numbers given so far; runs inside a save transaction.
    void writeHighWater(SqliteDatabase& db) const;
    // The upkeep the layout asks for at the end of every save; runs inside the save transaction,
    // on the saving context's connection. What it leaves for later is done on the store's worker.
    void finishSave(SqliteDatabase& db);
    // Inside a save, just before it rewrites `rewrites`' rows: the upkeep's writes ahead of them.
    void beforeRewrites(SqliteDatabase& db, const RowRewrites& rewrites) const;
    // Whether the store's worker holds the write lock for a step of that upkeep now; any thread.
    // Its steps are short: a save of the user's waits for one instead of failing.
    bool upkeepStepUnderWay() const;

    // A consistent copy of the live store (backups, Save As), written to path. It reads through
    // a connection of its own, opened on the calling thread, so it may run on a worker while the
    // contexts save. The copy is written beside path and renamed over it: false when cancelled,
    // StoreError when it fails, and either way the file at path is left as it was.
    bool backupTo(const QString& path, BackupControl* control = nullptr) const;

    // Contexts register to receive each other's saves.
    void addObserver(StoreObserver* observer);
    void removeObserver(StoreObserver* observer);
    void publish(const std::shared_ptr<const SaveSummary>& summary, const StoreObserver* from);

private:
    Store(const QString& path, const Schema& schema, std::unique_ptr<SqliteDatabase> main);
    static void checkFile(const QString& path);
    static void configure(SqliteDatabase& db);
    void checkPagesAlongside();
    void takeUpLeftUpkeep(std::vector<Migrations::SaveUpkeep> upkeep);
    void foldJournalBehindCommits();
    // The checkpointer's step, on its thread: a passive checkpoint, which also settles the owner
    // number stamped this session once it takes in the whole journal.
    void foldJournalIn(SqliteDatabase& db);
    // SQLite's commit hook of the main connection.
    static int mainConnectionCommitted(void* store, sqlite3* db, const char* name, int frames);

    QString m_path;
    Schema m_schema;
    std::unique_ptr<SqliteDatabase> m_main;
    Numbering m_numbering;
    std::vector<Migrations::SaveUpkeep> m_saveUpkeep;
    std::mutex m_observersMutex;
    std::vector<StoreObserver*> m_observers;
    std::mutex m_intactMutex;
    std::future<void> m_intactCheck;
    std::exception_ptr m_intactFailure;
    // Under m_intactMutex: the session's owner number is in the header, or on its way; the
    // checkpointer settles it once it is.
    bool m_ownerStamped = false;
    std::optional<quint32> m_unsettledOwner;
    // Null when the layout leaves nothing for later.
    std::unique_ptr<BackgroundUpkeep> m_laterUpkeep;
    // Folds the journal back behind the main connection's commits, from the session's first save
    // on (none when it has no connection: the commits then checkpoint themselves). Made under
    // m_intactMutex; the commit hook only asks whether it runs.
    std::unique_ptr<JournalCheckpointer> m_checkpointer;
    std::atomic<bool> m_checkpointerRuns{false};
    // Set by the commit hook, taken by foldJournalAfterCommit.
    std::atomic<bool> m_committedUnfolded{false};
    bool m_checkpointerTried = false; // under m_intactMutex
    // Saves on any thread hold a SavesUnderWay::Scope while they run; the worker reads the count.
    mutable std::atomic<int> m_savesUnderWay{0};
    friend class SavesUnderWay::Scope;
    friend bool SavesUnderWay::any(const Store& store, int besides);
};

// Receives the saves of the store's other contexts; called on the saving thread, so an observer
// hands the summary over to its own thread.
class StoreObserver
{
public:
    virtual ~StoreObserver() = default;
    virtual void storeDidSave(std::shared_ptr<const SaveSummary> summary) = 0;
};

} // namespace cv::model
