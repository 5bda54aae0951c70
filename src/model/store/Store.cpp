#include "model/store/Store.h"

#include "model/store/BackgroundUpkeep.h"
#include "model/store/JournalCheckpointer.h"
#include "model/store/JournalOwnerMark.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteError.h"
#include "model/store/SqliteStatement.h"
#include "model/store/StoreError.h"
#include "model/store/StoreInspection.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace cv::model
{

namespace
{

StoreError fromSqlite(const QString& path, const SqliteError& error)
{
    switch (error.primaryCode()) {
    case SQLITE_NOTADB:
        return StoreError(StoreError::Kind::NotADatabase,
                          QStringLiteral("\"%1\" is not a database file.").arg(path));
    case SQLITE_CORRUPT:
        return StoreError(StoreError::Kind::Damaged,
                          QStringLiteral("The database file \"%1\" is damaged.").arg(path));
    default:
        return StoreError(StoreError::Kind::Failed,
                          QStringLiteral("The database file \"%1\" cannot be opened: %2")
                              .arg(path, QString::fromStdString(error.what())));
    }
}

// SQLite's own: a commit that leaves the journal this long folds it back into the file.
constexpr int kFramesCheckpointedAtCommit = 1000;

void keepTemporaryDataInMemory(SqliteDatabase& db)
{
    // Every write that fires triggers or foreign-key actions keeps a journal of its own statement,
    // so that a failing row undoes just that statement. In a temporary file that journal costs a
    // write to disk for each page a row touches: a save of thousands of deletions or changes
    // spent most of its time there.
    db.exec("PRAGMA temp_store = MEMORY");
}

} // namespace

QString Store::fileInPackage(const QString& packagePath, const QString& databaseName)
{
    return QStringLiteral("%1/%2_data").arg(packagePath, databaseName);
}

std::unique_ptr<Store> Store::open(const QString& path, const Schema& schema, OpenMode mode)
{
    return open(path, schema, mode, Migrations::standard(schema));
}

std::unique_ptr<Store> Store::open(const QString& path, const Schema& schema, OpenMode mode,
                                   const Migrations& migrations, IntactCheck check)
{
    const bool create = mode == OpenMode::CreateIfMissing && !QFileInfo::exists(path);
    bool pagesLeftToCheck = false;
    try {
        // Every reason to refuse the file is found before the first write to it: the switch to
        // WAL alone rewrites the header of a rollback-journal file.
        if (!create) {
            // Closed again before the file is opened for writing.
            const StoreInspection inspection(path, schema, migrations,
                                             check == IntactCheck::Alongside
                                                 ? StoreInspection::Pages::MayBeCheckedAlongside
                                                 : StoreInspection::Pages::CheckedHere);
            pagesLeftToCheck = inspection.pagesLeftToCheck();
        }
        StoreInspection::checkWritable(path, create);
        auto db = std::make_unique<SqliteDatabase>(
            path, create ? SqliteDatabase::Mode::ReadWriteCreate : SqliteDatabase::Mode::ReadWrite);
        if (db->isReadOnly())
            throw StoreError(StoreError::Kind::ReadOnly,
                             QStringLiteral("The database \"%1\" cannot be changed: the system "
                                            "allows reading it only.")
                                 .arg(path));
        configure(*db);
        // What this session writes is tied to this file before anything else is written; a
        // store whose pages are still being checked is stamped at its first save.
        std::optional<quint32> unsettledOwner;
        if (!pagesLeftToCheck)
            unsettledOwner = JournalOwnerMark::stamp(*db, path);
        migrations.run(*db);
        schema.verify(*db);
        std::unique_ptr<Store> store(new Store(path, schema, std::move(db)));
        store->m_saveUpkeep = migrations.saveUpkeep();
        store->m_ownerStamped = !pagesLeftToCheck;
        store->m_unsettledOwner = unsettledOwner;
        if (pagesLeftToCheck)
            store->checkPagesAlongside();
        store->takeUpLeftUpkeep(migrations.saveUpkeep());
        sqlite3_wal_hook(store->m_main->handle(), &Store::mainConnectionCommitted, store.get());
        return store;
    } catch (const SqliteError& error) {
        throw fromSqlite(path, error);
    }
}

void Store::check(const QString& path, const Schema& schema, const Migrations& migrations)
{
    try {
        // The walk over every page is left to the open, which runs it beside the first reads and
        // refuses a damaged store before anything is written to it.
        const StoreInspection inspection(path, schema, migrations,
                                         StoreInspection::Pages::MayBeCheckedAlongside);
        StoreInspection::checkWritable(path, false);
    } catch (const SqliteError& error) {
        throw fromSqlite(path, error);
    }
}

bool Store::isStoreOf(const QString& path, const Schema& schema, const Migrations& migrations)
{
    try {
        // An empty SQLite file passes as a new store; a copy of ours always records a version.
        return StoreInspection(path, schema, migrations).version() >= 1;
    } catch (const std::exception&) {
        return false;
    }
}

Store::Store(const QString& path, const Schema& schema, std::unique_ptr<SqliteDatabase> main)
    : m_path(path)
    , m_schema(schema)
    , m_main(std::move(main))
{
}

void Store::checkPagesAlongside()
{
    // A read-only connection of its own: SQLite connections are not shared between threads.
    m_intactCheck = std::async(std::launch::async, [path = m_path] {
        try {
            const SqliteDatabase db(path, SqliteDatabase::Mode::ReadOnly);
            StoreInspection::checkPages(db, path);
        } catch (const SqliteError& error) {
            throw fromSqlite(path, error);
        }
    });
}

void Store::takeUpLeftUpkeep(std::vector<Migrations::SaveUpkeep> upkeep)
{
    std::erase_if(upkeep, [](const Migrations::SaveUpkeep& each) { return !each.laterStep; });
    if (upkeep.empty())
        return;
    // What a session before this one left undone (it quit or crashed half-way) is done now, as
    // it would have been then.
    const bool left = std::any_of(upkeep.begin(), upkeep.end(),
                                  [this](const auto& each) { return each.workLeft(*m_main); });
    m_laterUpkeep = std::make_unique<BackgroundUpkeep>(*this, std::move(upkeep));
    if (left)
        m_laterUpkeep->wake();
}

void Store::confirmIntact()
{
    // Contexts of other threads save through their own connections and ask too.
    const std::lock_guard lock(m_intactMutex);
    if (m_intactCheck.valid()) {
        try {
            m_intactCheck.get();
        } catch (...) {
            m_intactFailure = std::current_exception();
        }
    }
    if (m_intactFailure)
        std::rethrow_exception(m_intactFailure);
}

void Store::confirmWritable()
{
    confirmIntact();
    const std::lock_guard lock(m_intactMutex);
    foldJournalBehindCommits();
    JournalCheckpointer* behind = m_checkpointer.get();
    try {
        if (!m_ownerStamped) {
            m_ownerStamped = true;
            // Folded in here, not behind the save: until the file holds the new number the mark
            // names the old one too, and a kill before the checkpoint got to it would leave a
            // journal that an earlier copy of the store, put back by hand, takes as its own.
            // Once a session; the saves after it leave the journal to the checkpointer.
            m_unsettledOwner = JournalOwnerMark::stamp(*openConnection(), m_path);
        } else if (m_unsettledOwner && !behind &&
                   JournalOwnerMark::settle(*openConnection(), m_path, *m_unsettledOwner)) {
            m_unsettledOwner.reset();
        }
    } catch (const SqliteError&) {
        // No connection for the stamp: the mark still names the number in the file.
    }
    if (behind && m_unsettledOwner)
        behind->wake();
}

void Store::foldJournalBehindCommits()
{
    if (std::exchange(m_checkpointerTried, true))
        return;
    // A checkpoint at commit copies every page the save wrote into the file and waits for the
    // disk to hold them: after a save of every comic of a large collection, a tenth of the
    // user's wait. The journal already keeps the save through a crash or a power cut, so the
    // copy can wait for the thread.
    try {
        m_checkpointer = std::make_unique<JournalCheckpointer>(
            *this, [this](SqliteDatabase& db) { foldJournalIn(db); });
        m_checkpointerRuns.store(true, std::memory_order_release);
    } catch (const SqliteError&) {
        // The commits go on checkpointing themselves.
    }
}

void Store::foldJournalIn(SqliteDatabase& db)
{
    std::optional<quint32> owner;
    {
        const std::lock_guard lock(m_intactMutex);
        owner = m_unsettledOwner;
    }
    if (!owner) {
        db.exec("PRAGMA wal_checkpoint(PASSIVE)");
        return;
    }
    // A checkpoint that takes in the whole journal brings the stamped number into the file.
    if (JournalOwnerMark::settle(db, m_path, *owner)) {
        const std::lock_guard lock(m_intactMutex);
        if (m_unsettledOwner == owner)
            m_unsettledOwner.reset();
    }
}

int Store::mainConnectionCommitted(void* store, sqlite3* db, const char* name, int frames)
{
    auto* self = static_cast<Store*>(store);
    if (self->m_checkpointerRuns.load(std::memory_order_acquire)) {
        // Only noted: the checkpointer is woken once SQLite's commit has returned, outside the
        // library's own locks (foldJournalAfterCommit).
        self->m_committedUnfolded.store(true, std::memory_order_release);
    } else if (frames >= kFramesCheckpointedAtCommit) {
        // The hook stands in for SQLite's own, which checkpoints here.
        sqlite3_wal_checkpoint(db, name);
    }
    return SQLITE_OK;
}

void Store::foldJournalAfterCommit()
{
    // After every commit, not only after long ones: the journal stays short (the next save
    // starts it over), and what a reader held back from the last checkpoint is retried.
    if (!m_committedUnfolded.exchange(false, std::memory_order_acq_rel))
        return;
    const std::lock_guard lock(m_intactMutex);
    if (m_checkpointer)
        m_checkpointer->wake();
}

Store::~Store()
{
    m_laterUpkeep.reset(); // writes through a connection of its own
    if (m_intactCheck.valid())
        m_intactCheck.wait(); // its connection reads the file this one is about to fold back
    // No commit comes any more. A checkpoint of its still under way ends first: the one below
    // would be refused meanwhile.
    m_checkpointerRuns.store(false);
    m_checkpointer.reset();
    try {
        // Folding the journal back leaves one self-contained file for backups and copies.
        m_main->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const SqliteError&) {
        // Another connection still reads; SQLite checkpoints when the last one closes.
    }
}

void Store::configure(SqliteDatabase& db)
{
    db.exec("PRAGMA journal_mode = WAL");
    // FULL: a save that reported success survives a power cut, not just a crash.
    db.exec("PRAGMA synchronous = FULL");
    db.exec("PRAGMA foreign_keys = ON");
    // The window's saves change thousands of items at once: re-numbering every comic, removing a
    // selection, merging or deleting a pick-list value, renaming a field on every comic. With
    // SQLite's 2 MB cache their changed pages were written out to the journal in mid-save and read
    // back again, up to a third of such a save's time; 64 MB holds those of a removal of thousands
    // or a re-numbering of tens of thousands of comics. The cache fills only as pages are used.
    db.exec("PRAGMA cache_size = -65536");
    keepTemporaryDataInMemory(db);
}

int Store::schemaVersion() const
{
    return int(m_main->scalar("PRAGMA user_version"));
}

std::unique_ptr<SqliteDatabase> Store::openConnection(SqliteDatabase::Threads threads) const
{
    auto db = std::make_unique<SqliteDatabase>(m_path, SqliteDatabase::Mode::ReadWrite, threads);
    db->exec("PRAGMA synchronous = FULL");
    db->exec("PRAGMA foreign_keys = ON");
    // A background context's saves (an import's batch, a sync's) touch pages all over a large
    // store's indexes. With SQLite's 2 MB cache a batch's changed pages no longer fit: they were
    // written out to the journal in mid-save and read back, 0.7 GB of reads and 0.3 GB of writes
    // more for 10,000 comics imported into 100,000. 16 MB keeps nearly all of that saving (64 MB
    // saves little more); the cache fills only as pages are used.
    db->exec("PRAGMA cache_size = -16384");
    keepTemporaryDataInMemory(*db);
    return db;
}

qint64 Store::readHighWater(const SqliteDatabase& db, const QString& entity, const QString& table,
                            const QString& uniqueIdColumn, const QString& entityColumn)
{
    SqliteStatement mark(db, QStringLiteral("SELECT high_water FROM \"%1\" WHERE entity = ?")
                                 .arg(QLatin1String(Schema::SequenceTable)));
    mark.bind(1, entity);
    const qint64 persisted = mark.step() ? mark.int64(0) : 0;

    QString sql = QStringLiteral("SELECT max(\"%1\") FROM \"%2\"").arg(uniqueIdColumn, table);
    if (!entityColumn.isEmpty())
        sql += QStringLiteral(" WHERE \"%1\" = ?").arg(entityColumn);
    SqliteStatement stored(db, sql);
    if (!entityColumn.isEmpty())
        stored.bind(1, entity);
    const qint64 highestStored = stored.step() ? stored.int64(0) : 0;
    return std::max(persisted, highestStored);
}

void Store::finishSave(SqliteDatabase& db)
{
    for (const Migrations::SaveUpkeep& upkeep : m_saveUpkeep) {
        if (upkeep.atSave(db) && m_laterUpkeep)
            m_laterUpkeep->wake();
    }
}

void Store::beforeRewrites(SqliteDatabase& db, const RowRewrites& rewrites) const
{
    for (const Migrations::SaveUpkeep& upkeep : m_saveUpkeep) {
        if (upkeep.beforeRewrites)
            upkeep.beforeRewrites(db, rewrites);
    }
}

bool Store::upkeepStepUnderWay() const
{
    return m_laterUpkeep && m_laterUpkeep->stepUnderWay();
}

void Store::writeHighWater(SqliteDatabase& db) const
{
    const QHash<QString, qint64> marks = m_numbering.snapshot();
    if (marks.isEmpty())
        return;
    StatementUse upsert = db.cached(
        QStringLiteral("INSERT INTO \"%1\" (entity, high_water) VALUES (?, ?) ON CONFLICT(entity) "
                       "DO UPDATE SET high_water = max(high_water, excluded.high_water)")
            .arg(QLatin1String(Schema::SequenceTable)));
    for (auto it = marks.begin(); it != marks.end(); ++it) {
        upsert->reset();
        upsert->bind(1, it.key()).bind(2, it.value()).run();
    }
}

bool Store::backupTo(const QString& path, BackupControl* control) const
{
    const QString partial = path + QStringLiteral(".partial");
    const auto removePartial = [&] {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
    };
    const auto failure = [&](const QString& reason) {
        removePartial();
        return StoreError(
            StoreError::Kind::Failed,
            QStringLiteral("The copy \"%1\" could not be written: %2").arg(path, reason));
    };
    if (control && control->cancelled)
        return false;
    removePartial();
    bool finished = false;
    try {
        SqliteDatabase source(m_path, SqliteDatabase::Mode::ReadOnly);
        finished = source.backupTo(
            partial, control ? control->pagesPerStep : BackupControl::DefaultPagesPerStep,
            [control](qint64 done, qint64 total) {
                if (!control)
                    return true;
                if (control->progress)
                    control->progress(done, total);
                return !control->cancelled;
            });
    } catch (const SqliteError& error) {
        throw failure(QString::fromStdString(error.what()));
    } catch (...) {
        removePartial();
        throw;
    }
    if (!finished) {
        removePartial();
        return false;
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) !=
        0)
        throw failure(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

void Store::addObserver(StoreObserver* observer)
{
    std::lock_guard lock(m_observersMutex);
    m_observers.push_back(observer);
}

void Store::removeObserver(StoreObserver* observer)
{
    std::lock_guard lock(m_observersMutex);
    std::erase(m_observers, observer);
}

void Store::publish(const std::shared_ptr<const SaveSummary>& summary, const StoreObserver* from)
{
    std::lock_guard lock(m_observersMutex);
    for (StoreObserver* observer : m_observers) {
        if (observer != from)
            observer->storeDidSave(summary);
    }
}

} // namespace cv::model
