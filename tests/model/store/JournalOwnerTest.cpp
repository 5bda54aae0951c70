// Which write-ahead journal goes into which store: what SQLite would replay from a journal, that
// every commit shows the store's owner number in it, that a journal damaging a sound store is
// set aside instead of the store being called damaged, and that the store keeps its locks while
// its owner number settles.

#include "model/store/JournalOwnerMark.h"
#include "model/store/Schema.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/SqliteTransaction.h"
#include "model/store/Store.h"
#include "model/store/WriteAheadJournal.h"
#include "support/storeprobe/StoreProbe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

using namespace cv::model;
using cv::test::StoreProbe;

namespace
{

Schema comicSchema()
{
    Schema schema;
    schema.addTable(
        {QStringLiteral("comic"),
         {{QStringLiteral("unique_id"), ColumnType::Integer}, {QStringLiteral("title")}},
         {{{QStringLiteral("unique_id")}}}});
    return schema;
}

bool copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// The frames SQLite itself takes from the journal beside a copy of `store`: its checkpoint
// answers how many the journal holds.
qint64 framesSqliteReplays(const QString& store, const QByteArray& journal)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy"));
    EXPECT_TRUE(copyFile(store, copy));
    QFile wal(copy + QStringLiteral("-wal"));
    EXPECT_TRUE(wal.open(QIODevice::WriteOnly));
    wal.write(journal);
    wal.close();
    SqliteDatabase db(copy, SqliteDatabase::Mode::ReadWrite);
    SqliteStatement checkpoint(db, QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    EXPECT_TRUE(checkpoint.step());
    return checkpoint.int64(1);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void insertRows(SqliteDatabase& db, int from, int count, int size = 50)
{
    SqliteStatement insert(db,
                           QStringLiteral("INSERT INTO comic (unique_id, title) VALUES (?, ?)"));
    for (int i = from; i < from + count; ++i) {
        insert.reset();
        insert.bind(1, i).bind(2, QString(size, QLatin1Char('t'))).run();
    }
}

} // namespace

// The journal reader counts the frames SQLite replays and no others: not a torn commit, not the
// pages of a transaction still under way, not the frames of a round before the journal started
// over; and it names the owner number of each image of the header page among them.
TEST(JournalOwner, TheReaderTakesWhatSqliteReplays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store"));
    SqliteDatabase db(path, SqliteDatabase::Mode::ReadWriteCreate);
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA wal_autocheckpoint = 0");
    db.exec("BEGIN; PRAGMA application_id = 5; CREATE TABLE comic (unique_id INTEGER, title TEXT); "
            "COMMIT");
    db.exec("BEGIN; PRAGMA application_id = 6; INSERT INTO comic VALUES (1, 'one'); COMMIT");
    db.exec("INSERT INTO comic VALUES (2, 'two')"); // the header page stays as it was
    const QByteArray committed = readAll(path + QStringLiteral("-wal"));
    // Pages spilled from a transaction under way reach the journal before its commit, past the
    // few the program's file layer gathers before it writes them.
    db.exec("PRAGMA cache_size = 1");
    db.exec("BEGIN");
    insertRows(db, 10, 300, 2000);
    const QByteArray underWay = readAll(path + QStringLiteral("-wal"));
    db.exec("ROLLBACK");
    SqliteStatement(db, QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")).step();
    db.exec("BEGIN; PRAGMA application_id = 7; INSERT INTO comic VALUES (3, 'three'); COMMIT");
    const QByteArray startedOver = readAll(path + QStringLiteral("-wal"));
    ASSERT_GT(underWay.size(), committed.size());
    // The new round wrote over the old frames (the last of which the file layer may have handed
    // on only once the transaction ended).
    ASSERT_GE(startedOver.size(), underWay.size());

    const struct {
        const char* name;
        QByteArray journal;
        QList<quint32> owners;
    } cases[] = {
        {"three commits", committed, {5, 6}},
        {"the last commit torn", committed.left(committed.size() - 100), {5, 6}},
        {"a transaction under way", underWay, {5, 6}},
        {"started over after a checkpoint", startedOver, {7}},
        {"not a journal", QByteArray(4096, 'x'), {}},
        {"a header only", committed.left(32), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString journal = dir.filePath(QStringLiteral("journal"));
        QFile file(journal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.journal);
        file.close();
        const std::optional<WriteAheadJournal::Replay> replay = WriteAheadJournal::read(journal);
        ASSERT_TRUE(replay.has_value());
        EXPECT_EQ(replay->frames, framesSqliteReplays(path, c.journal));
        EXPECT_EQ(replay->headerOwners, c.owners);
    }
    EXPECT_FALSE(WriteAheadJournal::read(dir.filePath(QStringLiteral("none"))).has_value());
}

// A commit that changes only a row elsewhere still writes the header page, so every round of the
// journal shows whose it is, however it began.
TEST(JournalOwner, EveryCommitShowsTheStoresOwnerNumber)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store"));
    SqliteDatabase db(path, SqliteDatabase::Mode::ReadWriteCreate);
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("CREATE TABLE comic (unique_id INTEGER, title TEXT)");
    db.exec("INSERT INTO comic VALUES (1, 'one')");
    db.exec("PRAGMA application_id = 41");
    SqliteStatement(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).step();
    SqliteTransaction transaction(db);
    db.exec("UPDATE comic SET title = 'changed'");
    transaction.commit();
    const std::optional<WriteAheadJournal::Replay> replay =
        WriteAheadJournal::read(path + QStringLiteral("-wal"));
    ASSERT_TRUE(replay.has_value());
    EXPECT_EQ(replay->headerOwners, QList<quint32>{41});
}

// A journal of an older release, whose commits wrote the header page only when the store grew:
// the store's own journal is still replayed, with or without the owner mark beside it. Another
// package's would damage the store, whether its pages lie beyond the store's end or fall on
// other pages of it: the store alone is sound, so it opens as it is, the journal is set aside,
// and nothing calls the store damaged.
TEST(JournalOwner, AnOlderReleasesJournalGoesOnlyIntoItsOwnStore)
{
    const struct {
        const char* name;
        bool own;      // the journal lies beside the store that wrote it
        bool withMark; // the owner mark of the store's last open is there
        int otherRows; // rows the other store gets (and folds in) after both were made alike
    } cases[] = {{"its own store", true, false, 0},
                 {"its own store with its owner mark", true, true, 0},
                 {"another store, the journal's pages beyond its end", false, false, 0},
                 {"another store, the journal's pages on other pages of it", false, false, 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString model = dir.filePath(QStringLiteral("model"));
        {
            auto store = Store::open(model, comicSchema(), Store::OpenMode::CreateIfMissing);
            insertRows(store->mainConnection(), 1, 20);
        }
        const QString ours = dir.filePath(QStringLiteral("ours"));
        const QString target = dir.filePath(QStringLiteral("target"));
        ASSERT_TRUE(copyFile(model, ours));
        if (c.withMark) {
            ASSERT_TRUE(
                copyFile(JournalOwnerMark::pathFor(model), JournalOwnerMark::pathFor(target)));
        }
        if (!c.own) {
            ASSERT_TRUE(copyFile(model, target));
            SqliteDatabase db(target, SqliteDatabase::Mode::ReadWrite);
            db.exec("BEGIN");
            insertRows(db, 5000, c.otherRows, 500);
            db.exec("COMMIT");
        }
        {
            // The older release: rows that grow the file, folded in; then changes of rows on
            // the new pages alone, left in the journal by a kill.
            SqliteDatabase db(ours, SqliteDatabase::Mode::ReadWrite);
            db.exec("PRAGMA wal_autocheckpoint = 0");
            db.exec("BEGIN");
            insertRows(db, 100, 2000, 300);
            db.exec("COMMIT");
            SqliteStatement(db, QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")).step();
            db.exec("UPDATE comic SET title = 'changed' WHERE unique_id BETWEEN 1500 AND 1600");
            const std::optional<WriteAheadJournal::Replay> replay =
                WriteAheadJournal::read(ours + QStringLiteral("-wal"));
            ASSERT_TRUE(replay && replay->frames > 0 && replay->headerOwners.isEmpty());
            // What a kill leaves: the journal beside the store that wrote it, or put by hand
            // beside the other one.
            if (c.own) {
                ASSERT_TRUE(copyFile(ours, target));
            }
            ASSERT_TRUE(copyFile(ours + QStringLiteral("-wal"), target + QStringLiteral("-wal")));
        }

        std::unique_ptr<Store> store;
        try {
            store = Store::open(target, comicSchema());
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        SqliteDatabase& db = store->mainConnection();
        EXPECT_EQ(db.scalar("SELECT count(*) FROM comic"), 20 + (c.own ? 2000 : c.otherRows));
        EXPECT_EQ(db.scalar("SELECT count(*) FROM comic WHERE title = 'changed'"), c.own ? 101 : 0);
        EXPECT_EQ(db.scalar("PRAGMA wal_checkpoint(TRUNCATE)"), 0);
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("target-wal.foreign-*")}).size(),
                  c.own ? 0 : 1);
    }
}

// The owner number stamped at the open reaches the store file only once no reader holds the
// journal; until then every save tries again, by the checkpoint behind it. Neither the stamp nor
// the tries take the store's locks away, and once settled the mark lists the new number alone.
TEST(JournalOwner, TheStoreStaysLockedWhileItsOwnerNumberSettles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store"));
    Store::open(path, comicSchema(), Store::OpenMode::CreateIfMissing).reset();
    const QList<quint32> before = JournalOwnerMark::read(path).value_or(QList<quint32>());
    ASSERT_EQ(before.size(), 1);

    auto reader = std::make_unique<SqliteDatabase>(path, SqliteDatabase::Mode::ReadWrite);
    reader->exec("BEGIN");
    reader->scalar("SELECT count(*) FROM comic"); // holds the journal as it is now
    auto store = Store::open(path, comicSchema());
    EXPECT_EQ(StoreProbe::exclusive(path).exitCode, StoreProbe::Busy) << "after the open";
    const auto owner = quint32(store->mainConnection().scalar("PRAGMA application_id"));
    EXPECT_EQ(JournalOwnerMark::read(path), (QList<quint32>{before.front(), owner}));

    reader.reset();
    store->confirmWritable(); // what every save does first
    for (int wait = 0; wait < 500 && JournalOwnerMark::read(path) != QList<quint32>{owner}; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(StoreProbe::exclusive(path).exitCode, StoreProbe::Busy) << "after settling";
    EXPECT_EQ(JournalOwnerMark::read(path), QList<quint32>{owner});
}
