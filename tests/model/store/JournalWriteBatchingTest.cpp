// The file layer under the store's connections gathers a journal's writes into a few large ones,
// and a commit still counts only once its frames are in the file: another connection sees every
// row of it at once, whatever the writer's sync setting, and a write the system refuses fails the
// commit and leaves the store as it was.

#include "model/store/JournalWriteBatching.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <set>

using namespace cv::model;

namespace
{

// The system's own file layer, but for the writes reaching a journal: it counts them, and
// refuses them once told to.
struct Watch {
    int journalWrites = 0;
    bool refuse = false;
    std::set<const sqlite3_file*> journals;
    const sqlite3_io_methods* system = nullptr;
    sqlite3_io_methods methods{};
};

Watch& watch()
{
    static Watch watched;
    return watched;
}

int watchedWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    if (watch().journals.count(file)) {
        ++watch().journalWrites;
        if (watch().refuse)
            return SQLITE_IOERR_WRITE;
    }
    return watch().system->xWrite(file, data, amount, offset);
}

int watchedClose(sqlite3_file* file)
{
    watch().journals.erase(file);
    return watch().system->xClose(file);
}

int watchedOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* system = static_cast<sqlite3_vfs*>(vfs->pAppData);
    const int rc = system->xOpen(system, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !file->pMethods)
        return rc;
    // A journal stays the system's own file; only its write and close are taken over.
    if (!(flags & SQLITE_OPEN_WAL))
        return rc;
    if (!watch().system) {
        watch().system = file->pMethods;
        watch().methods = *file->pMethods;
        watch().methods.xWrite = watchedWrite;
        watch().methods.xClose = watchedClose;
    }
    if (file->pMethods == watch().system) {
        file->pMethods = &watch().methods;
        watch().journals.insert(file);
    }
    return rc;
}

constexpr char kWatched[] = "watched-writes";
constexpr char kBatched[] = "batched-watched-writes";

void layTheLayers()
{
    static const bool laid = [] {
        sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs watched = *system;
        watched.zName = kWatched;
        watched.pNext = nullptr;
        watched.pAppData = system;
        watched.xOpen = watchedOpen;
        return sqlite3_vfs_register(&watched, 0) == SQLITE_OK &&
               JournalWriteBatching::layOver(kWatched, kBatched) != nullptr;
    }();
    ASSERT_TRUE(laid);
}

class Connection
{
public:
    Connection(const QString& path, const char* vfs)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    qint64 scalar(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        const qint64 value = sqlite3_step(statement) == SQLITE_ROW
                                 ? sqlite3_column_int64(statement, 0)
                                 : -1;
        sqlite3_finalize(statement);
        return value;
    }
    bool inTransaction() const { return !sqlite3_get_autocommit(m_db); }

private:
    sqlite3* m_db = nullptr;
};

// 400 rows of 3,000 bytes each: about 400 frames of a journal.
constexpr char kManyRows[] =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
    "INSERT INTO t SELECT randomblob(3000) FROM n";

} // namespace

TEST(JournalWriteBatching, ACommitIsInTheFileAtOnceInAFewWrites)
{
    layTheLayers();
    const struct {
        const char* what;
        const char* vfs;
        const char* sync;
        bool gathered;
    } cases[] = {
        {"the system's own, synced at each commit", kWatched, "FULL", false},
        {"gathered, synced at each commit", kBatched, "FULL", true},
        {"gathered, synced at checkpoints only", kBatched, "NORMAL", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store"));
        Connection writer(path, c.vfs);
        writer.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                    "CREATE TABLE t (x BLOB)");
        writer.exec((QByteArray("PRAGMA synchronous = ") + c.sync).constData());
        Connection reader(path, "unix");
        ASSERT_EQ(reader.scalar("SELECT count(*) FROM t"), 0);
        const qint64 before = QFileInfo(path + QStringLiteral("-wal")).size();
        watch().journalWrites = 0;
        ASSERT_EQ(writer.exec("BEGIN"), SQLITE_OK);
        ASSERT_EQ(writer.exec(kManyRows), SQLITE_OK);
        ASSERT_EQ(writer.exec("COMMIT"), SQLITE_OK);
        // Read by another connection while the writer stays open: from the file alone.
        EXPECT_EQ(reader.scalar("SELECT count(*) FROM t"), 400);
        const qint64 frames = (QFileInfo(path + QStringLiteral("-wal")).size() - before) /
                              (writer.scalar("PRAGMA page_size") + 24);
        ASSERT_GT(frames, 400);
        if (c.gathered)
            EXPECT_LT(watch().journalWrites, frames / 5);
        else
            EXPECT_GE(watch().journalWrites, 2 * frames);
    }
}

TEST(JournalWriteBatching, ARefusedWriteFailsTheCommitAndLeavesTheStore)
{
    layTheLayers();
    for (const char* sync : {"FULL", "NORMAL"}) {
        SCOPED_TRACE(sync);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store"));
        Connection writer(path, kBatched);
        writer.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                    "CREATE TABLE t (x BLOB); INSERT INTO t VALUES (1), (2), (3)");
        writer.exec((QByteArray("PRAGMA synchronous = ") + sync).constData());
        ASSERT_EQ(writer.exec("BEGIN"), SQLITE_OK);
        ASSERT_EQ(writer.exec(kManyRows), SQLITE_OK);
        watch().refuse = true;
        const int committed = writer.exec("COMMIT");
        watch().refuse = false;
        EXPECT_NE(committed, SQLITE_OK);
        if (writer.inTransaction())
            writer.exec("ROLLBACK");
        Connection reader(path, "unix");
        EXPECT_EQ(reader.scalar("SELECT count(*) FROM t"), 3);
        // The connection writes again once the system takes its writes.
        ASSERT_EQ(writer.exec(kManyRows), SQLITE_OK);
        EXPECT_EQ(reader.scalar("SELECT count(*) FROM t"), 403);
        EXPECT_EQ(writer.scalar("SELECT count(*) FROM pragma_integrity_check WHERE "
                                "integrity_check <> 'ok'"),
                  0);
    }
}
