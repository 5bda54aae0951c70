// Opening, refusing, migrating and copying store files.

#include "model/store/Migration.h"
#include "model/store/Schema.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/SqliteTransaction.h"
#include "model/store/Store.h"
#include "model/store/StoreError.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace cv::model;

namespace
{

Schema smallSchema()
{
    Schema schema;
    schema.addTable(
        {QStringLiteral("comic"),
         {{QStringLiteral("unique_id"), ColumnType::Integer}, {QStringLiteral("title")}},
         {{{QStringLiteral("unique_id")}}}});
    return schema;
}

QByteArray digest(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A closed store holding a few hundred rows, enough for several pages.
QByteArray validStoreBytes(const QString& dir)
{
    const QString path = dir + QStringLiteral("/seed_data");
    {
        auto store = Store::open(path, smallSchema(), Store::OpenMode::CreateIfMissing);
        SqliteDatabase& db = store->mainConnection();
        SqliteTransaction transaction(db);
        SqliteStatement insert(
            db, QStringLiteral("INSERT INTO comic (unique_id, title) VALUES (?, ?)"));
        for (int i = 1; i <= 500; ++i) {
            insert.reset();
            insert.bind(1, i)
                .bind(2, QStringLiteral("Comic number %1 with some text").arg(i))
                .run();
        }
        transaction.commit();
    }
    const QByteArray bytes = readFile(path);
    QFile::remove(path);
    return bytes;
}

} // namespace

TEST(StoreFile, NewStoreHasCurrentVersionAndLeavesNoJournalAfterClose)
{
    QTemporaryDir dir;
    const QString path = Store::fileInPackage(dir.path(), QStringLiteral("Comic"));
    EXPECT_TRUE(path.endsWith(QLatin1String("/Comic_data")));
    {
        auto store = Store::open(path, smallSchema(), Store::OpenMode::CreateIfMissing);
        EXPECT_EQ(store->schemaVersion(), 1);
        EXPECT_EQ(store->mainConnection().scalar("PRAGMA foreign_keys"), 1);
        SqliteStatement mode(store->mainConnection(), QStringLiteral("PRAGMA journal_mode"));
        ASSERT_TRUE(mode.step());
        EXPECT_EQ(mode.text(0), QStringLiteral("wal"));
    }
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    // Reopening an existing store runs no migration again.
    auto store = Store::open(path, smallSchema());
    EXPECT_EQ(store->schemaVersion(), 1);
}

TEST(StoreFile, MissingFileIsAnErrorWithoutCreate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none_data"));
    try {
        Store::open(path, smallSchema());
        FAIL() << "opened a missing file";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::Missing);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(StoreFile, RefusedFilesStayByteIdentical)
{
    QTemporaryDir dir;
    const QByteArray valid = validStoreBytes(dir.path());
    ASSERT_GT(valid.size(), 8192);

    QByteArray newer = valid;
    newer[60] = 0; // user_version, big-endian at offset 60
    newer[61] = 0;
    newer[62] = 0x03;
    newer[63] = char(0xe7);

    QByteArray damaged = valid;
    // Scribble over the header and cell pointers of every b-tree page after the first.
    for (int page = 4096; page + 64 < damaged.size(); page += 4096) {
        for (int i = page; i < page + 64; ++i)
            damaged[i] = char(0x5a);
    }

    QByteArray foreign;
    {
        const QString path = dir.filePath(QStringLiteral("foreign.db"));
        SqliteDatabase db(path, SqliteDatabase::Mode::ReadWriteCreate);
        db.exec("CREATE TABLE notes (body TEXT)");
        db.exec("INSERT INTO notes VALUES ('hello')");
    }
    foreign = readFile(dir.filePath(QStringLiteral("foreign.db")));

    const struct {
        const char* name;
        QByteArray bytes;
        StoreError::Kind kind;
    } cases[] = {
        {"garbage", QByteArray(20000, 'x'), StoreError::Kind::NotADatabase},
        {"text", QByteArray("<comiclist></comiclist>\n"), StoreError::Kind::NotADatabase},
        {"empty", QByteArray(), StoreError::Kind::Truncated},
        {"header only", valid.left(50), StoreError::Kind::Truncated},
        {"half", valid.left(valid.size() / 2), StoreError::Kind::Truncated},
        {"one page short", valid.left(valid.size() - 4096), StoreError::Kind::Truncated},
        {"newer", newer, StoreError::Kind::NewerVersion},
        {"damaged", damaged, StoreError::Kind::Damaged},
        {"another program's database", foreign, StoreError::Kind::NotADatabase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("%1_data").arg(QLatin1String(c.name)));
        writeFile(path, c.bytes);
        const QByteArray before = digest(path);
        try {
            Store::open(path, smallSchema(), Store::OpenMode::CreateIfMissing);
            ADD_FAILURE() << "the file was accepted";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), c.kind) << error.what();
            EXPECT_FALSE(error.message().isEmpty());
        }
        EXPECT_EQ(digest(path), before);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    }
}

TEST(StoreFile, MigrationsRunInOrderEachInItsOwnTransaction)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m_data"));
    const Schema schema = smallSchema();
    {
        auto store = Store::open(path, schema, Store::OpenMode::CreateIfMissing);
    }

    Migrations upgrade = Migrations::standard(schema);
    upgrade.add(2, [](SqliteDatabase& db) { db.exec("ALTER TABLE comic ADD COLUMN note TEXT"); });
    upgrade.add(3, [](SqliteDatabase& db) {
        db.exec("CREATE TABLE scratch (x)");
        db.exec("THIS IS NOT SQL");
    });
    try {
        Store::open(path, schema, Store::OpenMode::Existing, upgrade);
        FAIL() << "a failing step was accepted";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::Failed);
    }
    // Step 2 stays, step 3 left nothing behind.
    SqliteDatabase db(path, SqliteDatabase::Mode::ReadOnly);
    EXPECT_EQ(db.scalar("PRAGMA user_version"), 2);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM pragma_table_info('comic') WHERE name = 'note'"), 1);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_schema WHERE name = 'scratch'"), 0);
}

TEST(StoreFile, SchemaIsCheckedAgainstTheDescriptions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s_data"));
    {
        auto store = Store::open(path, smallSchema(), Store::OpenMode::CreateIfMissing);
    }
    Schema wider = smallSchema();
    wider.table(QStringLiteral("comic"))->columns.emplace_back(QStringLiteral("issue"));
    try {
        Store::open(path, wider);
        FAIL() << "a store without the described column was accepted";
    } catch (const StoreError& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("issue"))) << error.what();
    }
}

TEST(StoreFile, BackupOfALiveStoreHoldsItsUncheckpointedRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("live_data"));
    const QString copy = dir.filePath(QStringLiteral("copy_data"));
    auto store = Store::open(path, smallSchema(), Store::OpenMode::CreateIfMissing);
    store->mainConnection().exec(
        "INSERT INTO comic (unique_id, title) VALUES (7, 'in the journal')");
    writeFile(copy, "an older copy");
    store->backupTo(copy);
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".partial")));
    auto reopened = Store::open(copy, smallSchema());
    EXPECT_EQ(reopened->mainConnection().scalar("SELECT unique_id FROM comic"), 7);
}

// A step that rebuilds a parent table (create, copy, drop, rename) must keep the children; a step
// that leaves a child without its parent is undone and refused.
TEST(StoreFile, MigrationStepsRunWithoutForeignKeyActionsAndAreChecked)
{
    Schema schema = smallSchema();
    schema.addTable({QStringLiteral("story"),
                     {{QStringLiteral("title")},
                      {QStringLiteral("comic_id"), ColumnType::Integer, QStringLiteral("comic"),
                       OnDelete::Cascade}},
                     {}});
    const auto rebuild = [](SqliteDatabase& db) {
        db.exec("CREATE TABLE comic_new (id INTEGER PRIMARY KEY, unique_id INTEGER, title TEXT, "
                "note TEXT)");
        db.exec("INSERT INTO comic_new (id, unique_id, title) SELECT id, unique_id, title FROM "
                "comic");
        db.exec("DROP TABLE comic");
        db.exec("ALTER TABLE comic_new RENAME TO comic");
    };
    const auto orphan = [](SqliteDatabase& db) { db.exec("DELETE FROM comic"); };
    const struct {
        const char* name;
        std::function<void(SqliteDatabase&)> step;
        bool accepted;
    } cases[] = {{"rebuild", rebuild, true}, {"orphaning", orphan, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fk_data"));
        {
            auto store = Store::open(path, schema, Store::OpenMode::CreateIfMissing);
            store->mainConnection().exec("INSERT INTO comic (id, unique_id, title) VALUES (1, 1, "
                                         "'one')");
            store->mainConnection().exec("INSERT INTO story (title, comic_id) VALUES ('a', 1), "
                                         "('b', 1), ('c', 1)");
        }
        Migrations upgrade = Migrations::standard(schema);
        upgrade.add(2, c.step);
        try {
            auto store = Store::open(path, schema, Store::OpenMode::Existing, upgrade);
            EXPECT_TRUE(c.accepted);
            EXPECT_EQ(store->mainConnection().scalar("PRAGMA foreign_keys"), 1);
        } catch (const StoreError& error) {
            EXPECT_FALSE(c.accepted) << error.what();
            EXPECT_EQ(error.kind(), StoreError::Kind::Failed);
        }
        SqliteDatabase db(path, SqliteDatabase::Mode::ReadOnly);
        EXPECT_EQ(db.scalar("PRAGMA user_version"), c.accepted ? 2 : 1);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM story WHERE comic_id = 1"), 3);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM comic"), 1);
    }
}

// A copy reports its progress step by step; a cancelled or failed one leaves the old target as it
// was and nothing half-written beside it.
TEST(StoreFile, BackupStepsCancelsAndFailsWithoutTouchingTheTarget)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("live_data"));
    writeFile(path, validStoreBytes(dir.path()));
    auto store = Store::open(path, smallSchema());

    const QString target = dir.filePath(QStringLiteral("copy_data"));
    std::vector<std::pair<qint64, qint64>> steps;
    BackupControl control;
    control.pagesPerStep = 2;
    control.progress = [&](qint64 done, qint64 total) { steps.emplace_back(done, total); };
    ASSERT_TRUE(store->backupTo(target, &control));
    ASSERT_GT(steps.size(), 2u);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_GT(steps[i].first, steps[i - 1].first);
    EXPECT_EQ(steps.back().first, steps.back().second);
    EXPECT_EQ(
        SqliteDatabase(target, SqliteDatabase::Mode::ReadOnly).scalar("SELECT count(*) FROM comic"),
        500);

    const QString folder = dir.filePath(QStringLiteral("a folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* name;
        QString target;
        bool cancel;
    } cases[] = {
        {"cancelled after the first step", target, true},
        {"into a missing folder", dir.filePath(QStringLiteral("none/copy_data")), false},
        {"over a folder", folder, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = QFileInfo(c.target).isFile() ? digest(c.target) : QByteArray();
        const QStringList neighbours = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs);
        BackupControl cancelling;
        cancelling.pagesPerStep = 2;
        cancelling.progress = [&](qint64, qint64) { cancelling.cancelled = c.cancel; };
        try {
            EXPECT_FALSE(store->backupTo(c.target, &cancelling));
            EXPECT_TRUE(c.cancel);
        } catch (const StoreError& error) {
            EXPECT_FALSE(c.cancel) << error.what();
            EXPECT_TRUE(error.message().contains(c.target)) << error.what();
        }
        if (!before.isEmpty())
            EXPECT_EQ(digest(c.target), before);
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs), neighbours);
    }
}
