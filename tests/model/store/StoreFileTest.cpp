// Opening, refusing, migrating and copying store files.

#include "model/store/Migration.h"
#include "model/store/Schema.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteError.h"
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
#include <optional>

#include <sqlite3.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Scribbles over the header and cell pointers of every b-tree page after the first: the file
// still opens, but SQLite's check of its pages fails.
QByteArray damagedCopy(QByteArray bytes)
{
    for (int page = 4096; page + 64 < bytes.size(); page += 4096) {
        for (int i = page; i < page + 64; ++i)
            bytes[i] = char(0x5a);
    }
    return bytes;
}

TEST(StoreFile, PagesCheckedAlongsideRefuseADamagedStoreBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    const QByteArray valid = validStoreBytes(dir.path());
    ASSERT_EQ(valid[18], 2) << "the seed is a WAL file";
    QByteArray rollback = damagedCopy(valid);
    rollback[18] = 1; // a rollback-journal file: switching it to WAL would write its header
    rollback[19] = 1;
    const Migrations migrations = Migrations::standard(smallSchema());

    const struct {
        const char* name;
        QByteArray bytes;
        bool refusedAtOpen;
        bool intact;
    } cases[] = {
        {"intact", valid, false, true},
        {"damaged", damagedCopy(valid), false, false},
        {"damaged rollback journal", rollback, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("%1_data").arg(QLatin1String(c.name)));
        writeFile(path, c.bytes);
        const QByteArray before = digest(path);
        try {
            auto store = Store::open(path, smallSchema(), Store::OpenMode::Existing, migrations,
                                     Store::IntactCheck::Alongside);
            EXPECT_FALSE(c.refusedAtOpen) << "opened before its pages were checked";
            // The reads the check runs beside.
            EXPECT_GT(store->mainConnection().scalar("SELECT count(*) FROM sqlite_schema"), 0);
            for (int call = 0; call < 2; ++call) {
                try {
                    store->confirmIntact();
                    EXPECT_TRUE(c.intact) << "a damaged store was confirmed";
                } catch (const StoreError& error) {
                    EXPECT_FALSE(c.intact) << error.what();
                    EXPECT_EQ(error.kind(), StoreError::Kind::Damaged);
                }
            }
        } catch (const StoreError& error) {
            EXPECT_TRUE(c.refusedAtOpen) << error.what();
            EXPECT_EQ(error.kind(), StoreError::Kind::Damaged);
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

// A save that changes thousands of items (a pick-list value merged into another, a field renamed
// on every comic) holds its changed pages in memory until the commit: pages written out to the
// journal in mid-save are written again at the commit and read back in between.
TEST(StoreFile, ASaveOfSeveralMegabytesWritesItsPagesOnlyAtTheCommit)
{
    struct Case {
        int rows;
        const char* what;
    };
    for (const Case& c : {Case{500, "half a megabyte"}, Case{8000, "eight megabytes"}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        auto store = Store::open(dir.filePath(QStringLiteral("big_data")), smallSchema(),
                                 Store::OpenMode::CreateIfMissing);
        SqliteDatabase& db = store->mainConnection();
        int spilled = 0;
        int highest = 0;
        sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_SPILL, &spilled, &highest, 1);
        SqliteTransaction transaction(db);
        SqliteStatement insert(
            db, QStringLiteral("INSERT INTO comic (unique_id, title) VALUES (?, ?)"));
        const QString text(1000, QLatin1Char('x'));
        for (int i = 1; i <= c.rows; ++i) {
            insert.reset();
            insert.bind(1, i).bind(2, text).run();
        }
        sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_SPILL, &spilled, &highest, 0);
        EXPECT_EQ(spilled, 0);
        transaction.commit();
        EXPECT_EQ(db.scalar("SELECT count(*) FROM comic"), c.rows);
    }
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
        if (!before.isEmpty()) {
            EXPECT_EQ(digest(c.target), before);
        }
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs), neighbours);
    }
}

namespace
{

enum class Content { Ours, WrongTables, Newer };
enum class Neighbours { None, CrashJournal, WalWithoutIndex };

// Every file of the folder by name with its digest; the WAL index (-shm) by name only, since a
// reader may rebuild its contents.
std::vector<std::string> folderState(const QString& folder)
{
    std::vector<std::string> state;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        const bool index = name.endsWith(QLatin1String("-shm"));
        state.push_back(
            name.toStdString() + ' ' +
            (index ? std::string() : digest(folder + '/' + name).toHex().toStdString()));
    }
    return state;
}

void copyAs(const QString& from, const QString& to, const QString& suffix)
{
    ASSERT_TRUE(QFile::copy(from + suffix, to + suffix)) << (from + suffix).toStdString();
}

// A store file in the given journal mode with 100 committed rows, and beside it what a crash
// leaves: for WAL 100 more committed rows still in the -wal (with or without its index), for
// the rollback modes the journal of an unfinished transaction.
void makeStore(const QString& path, const char* journalMode, Content content, Neighbours neighbours)
{
    const QString stage = path + QStringLiteral(".stage");
    SqliteDatabase db(stage, SqliteDatabase::Mode::ReadWriteCreate);
    db.exec(QByteArray("PRAGMA journal_mode = ").append(journalMode).constData());
    db.exec("PRAGMA synchronous = OFF"); // a test file; the copies below are the crash
    if (content == Content::WrongTables) {
        db.exec("CREATE TABLE comic (id INTEGER PRIMARY KEY, issue INTEGER, title TEXT)");
    } else {
        for (const QString& statement : smallSchema().createStatements())
            db.exec(statement.toUtf8().constData());
    }
    db.exec(content == Content::Newer ? "PRAGMA user_version = 999" : "PRAGMA user_version = 1");
    db.exec("PRAGMA wal_autocheckpoint = 0");
    const auto insertRows = [&](int from, int count) {
        SqliteStatement insert(db, QStringLiteral("INSERT INTO comic (%1, title) VALUES (?, ?)")
                                       .arg(content == Content::WrongTables
                                                ? QStringLiteral("issue")
                                                : QStringLiteral("unique_id")));
        for (int i = from; i < from + count; ++i) {
            insert.reset();
            insert.bind(1, i).bind(2, QString(200, QLatin1Char('t'))).run();
        }
    };
    db.exec("BEGIN");
    insertRows(1, 100);
    db.exec("COMMIT");
    const bool wal = qstrcmp(journalMode, "wal") == 0;
    if (neighbours != Neighbours::None) {
        if (wal) {
            db.exec("BEGIN");
            insertRows(101, 100);
            db.exec("COMMIT");
        } else {
            // Enough pages to spill the cache, so the file is half-written and the journal hot.
            db.exec("PRAGMA cache_size = 1");
            db.exec("BEGIN");
            insertRows(1001, 300);
        }
        // A copy taken now is what a crash at this moment leaves behind.
        copyAs(stage, path, QString());
        copyAs(stage, path, wal ? QStringLiteral("-wal") : QStringLiteral("-journal"));
        ASSERT_GT(
            QFileInfo(path + (wal ? QStringLiteral("-wal") : QStringLiteral("-journal"))).size(),
            0);
        if (wal && neighbours != Neighbours::WalWithoutIndex)
            copyAs(stage, path, QStringLiteral("-shm"));
        if (!wal)
            db.exec("ROLLBACK");
    }
    db = SqliteDatabase(stage, SqliteDatabase::Mode::ReadOnly); // closes the writer
    if (neighbours == Neighbours::None) {
        ASSERT_TRUE(QFile::copy(stage, path));
    }
}

} // namespace

// Whatever the journal mode and whatever journals a crash left beside it, a refused file stays
// byte-identical with nothing created beside it, and an accepted one shows every committed row.
TEST(StoreFile, RefusalNeverWritesWhateverTheJournalModeAndNeighbours)
{
    const struct {
        const char* name;
        Content content;
        std::optional<StoreError::Kind> refusal;
    } contents[] = {
        {"ours", Content::Ours, std::nullopt},
        {"other tables", Content::WrongTables, StoreError::Kind::Failed},
        {"newer", Content::Newer, StoreError::Kind::NewerVersion},
    };
    const struct {
        const char* journalMode;
        Neighbours neighbours;
        int committed;
    } situations[] = {
        {"delete", Neighbours::None, 100},
        {"delete", Neighbours::CrashJournal, 100},
        {"truncate", Neighbours::None, 100},
        {"truncate", Neighbours::CrashJournal, 100},
        {"persist", Neighbours::None, 100},
        {"persist", Neighbours::CrashJournal, 100},
        {"wal", Neighbours::None, 100},
        {"wal", Neighbours::CrashJournal, 200},
        {"wal", Neighbours::WalWithoutIndex, 200},
    };
    for (const auto& content : contents) {
        for (const auto& situation : situations) {
            SCOPED_TRACE(::testing::Message() << content.name << ", " << situation.journalMode
                                              << ", neighbours " << int(situation.neighbours));
            QTemporaryDir dir;
            const QString folder = dir.filePath(QStringLiteral("package"));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString path = folder + QStringLiteral("/Book_data");
            makeStore(path, situation.journalMode, content.content, situation.neighbours);
            const std::vector<std::string> before = folderState(folder);
            try {
                auto store = Store::open(path, smallSchema());
                EXPECT_FALSE(content.refusal) << "the file was accepted";
                EXPECT_EQ(store->mainConnection().scalar("SELECT count(*) FROM comic"),
                          situation.committed);
            } catch (const StoreError& error) {
                ASSERT_TRUE(content.refusal) << error.what();
                EXPECT_EQ(error.kind(), *content.refusal) << error.what();
                EXPECT_EQ(folderState(folder), before);
            }
        }
    }
}

namespace
{

// Runs open in a child process as an ordinary user (root writes through any permission bits),
// and returns the kind of its refusal, -1 when it opened and a save went through, -2 when it
// opened and the save failed, or nullopt when no ordinary user can be had.
std::optional<int> openAsOrdinaryUser(const QString& path)
{
    int result[2];
    if (pipe(result) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        int answer = -3;
        const passwd* nobody = getpwnam("nobody");
        if (geteuid() == 0 &&
            (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) {
            answer = -4;
        } else {
            try {
                auto store = Store::open(path, smallSchema());
                try {
                    store->mainConnection().exec(
                        "INSERT INTO comic (unique_id, title) VALUES (1, 'x')");
                    answer = -1;
                } catch (const SqliteError&) {
                    answer = -2;
                }
            } catch (const StoreError& error) {
                answer = int(error.kind());
            }
        }
        (void)!write(result[1], &answer, sizeof answer);
        _exit(0);
    }
    close(result[1]);
    int answer = -4;
    const bool read_ = read(result[0], &answer, sizeof answer) == sizeof answer;
    close(result[0]);
    waitpid(child, nullptr, 0);
    if (!read_ || answer == -4)
        return std::nullopt;
    return answer;
}

} // namespace

// A store this user cannot save to is refused at open, plainly, before anything is written
// beside it; it never opens only to fail at the first save.
TEST(StoreFile, StoreTheUserCannotWriteIsRefusedAtOpen)
{
    const struct {
        const char* name;
        QFile::Permissions file;
        QFile::Permissions folder;
    } cases[] = {
        // Octal 444 in a folder of 777, and 666 in a folder of 555, as QFile spells them.
        {"read-only file", QFile::Permissions(0x4444), QFile::Permissions(0x7777)},
        {"read-only folder", QFile::Permissions(0x6666), QFile::Permissions(0x5555)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The child runs as another user: the test's own folder must let it in.
        QFile::setPermissions(dir.path(), QFile::Permissions(0x7755));
        const QString folder = dir.filePath(QStringLiteral("package"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Book_data");
        writeFile(path, validStoreBytes(dir.path()));
        QFile::setPermissions(path, c.file);
        QFile::setPermissions(folder, c.folder);
        const std::vector<std::string> before = folderState(folder);

        const std::optional<int> answer = openAsOrdinaryUser(path);
        QFile::setPermissions(folder, QFile::Permissions(0x7755));
        if (!answer)
            GTEST_SKIP() << "no ordinary user to run as: as root the permission bits do not bite";
        EXPECT_EQ(*answer, int(StoreError::Kind::ReadOnly));
        EXPECT_EQ(folderState(folder), before);
    }
}
