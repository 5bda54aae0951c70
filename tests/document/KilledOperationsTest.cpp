// The program killed (kill -9) in the middle of a save, a backup pass, a restore, a migration and
// Save As: each time the package is reopened and checked. The store is whole and holds all or
// none of the last change (all of a save that returned, also while its journal was being folded
// back into the store file), no unsound copy is listed, and the next open (or Save As) leaves no
// unfinished file behind.

#include "DocumentHarness.h"

#include "CommandFixture.h"
#include "CommandWindowFakes.h"
#include "document/DatabasePackage.h"
#include "document/DocumentMigrations.h"
#include "document/DocumentSchema.h"
#include "document/SaveAsCommand.h"
#include "document/UserDefaults.h"
#include "model/store/Migration.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/Store.h"
#include "support/ui/ScriptedAlerts.h"

#include <QFileInfo>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;
using test::DocumentHarness;

namespace
{

constexpr int kRounds = 11; // per operation: 55 kills in all

// Runs `operation` in a child process and kills it `delayMicros` after the child says it is
// about to start. The child never ends by itself, so every round is a kill. Answers whether
// the child died of the kill.
template <class Operation>
bool killDuring(useconds_t delayMicros, Operation operation)
{
    int ready[2];
    if (pipe(ready) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(ready[0]);
        operation([&] { (void)!write(ready[1], "x", 1); });
        for (;;)
            pause();
    }
    close(ready[1]);
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (started)
        usleep(delayMicros);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return started && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

QString integrity(model::Store& store)
{
    model::SqliteStatement check = store.mainConnection().prepare(u"PRAGMA integrity_check"_s);
    return check.step() ? check.text(0) : u"no answer"_s;
}

// Every copy the index lists for the package is there and is a sound store of ours, and no
// unfinished copy lies in the folder.
void expectSoundBackups(
    DocumentHarness& h, CBDocument& document,
    const model::Migrations& migrations = documentMigrations(documentSchemaMapping().schema()))
{
    const model::Schema& schema = documentSchemaMapping().schema();
    for (const BackupMenuEntry& entry : document.backupMenuEntries()) {
        const QString path = QDir(h.backupFolder()).filePath(entry.record.filename);
        EXPECT_TRUE(model::Store::isStoreOf(path, schema, migrations)) << path.toStdString();
    }
    EXPECT_EQ(QDir(h.backupFolder()).entryList({u"*.partial*"_s}, QDir::Files | QDir::Hidden),
              QStringList());
}

void expectNoRestoreLeftovers(const QString& package)
{
    EXPECT_EQ(QDir(package).entryList({u"*.restoring*"_s}, QDir::Files | QDir::Hidden),
              QStringList());
}

QStringList manyTitles(int count, const QString& stem)
{
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles << u"%1 %2 "_s.arg(stem).arg(i) + u"n"_s.repeated(300);
    return titles;
}

// Where a round's kill is timed from: the save's start, or its return.
enum class KilledFrom { SaveStart, SaveReturn };

// Rounds of a save of many comics, each killed `step` later than the one before from `from`;
// the reopened store is sound every time and holds every comic of each round or none of them
// (all of them, when the kill came after the save returned).
void killSavesFrom(KilledFrom from, useconds_t step, const QString& stem)
{
    constexpr int PerSave = 3000;
    DocumentHarness h;
    const QString path = h.makePackage({u"First"_s});
    qsizetype comics = 1;
    int kills = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        kills += killDuring(useconds_t(round) * step, [&](const auto& mark) {
            auto document = h.open(path);
            for (const QString& title : manyTitles(PerSave, stem))
                DocumentHarness::addComic(*document->context(), title);
            if (from == KilledFrom::SaveStart)
                mark();
            PackageError error;
            document->save(&error);
            if (from == KilledFrom::SaveReturn)
                mark();
        });
        auto document = h.open(path);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(integrity(*document->store()), u"ok"_s);
        const qsizetype now = DocumentHarness::titles(*document->context()).size();
        if (from == KilledFrom::SaveReturn)
            EXPECT_EQ(now, comics + PerSave);
        else
            EXPECT_TRUE(now == comics || now == comics + PerSave) << now;
        comics = now;
        document->close();
    }
    EXPECT_EQ(kills, kRounds);
}

} // namespace

TEST(KilledOperations, SaveHoldsAllOrNothing)
{
    killSavesFrom(KilledFrom::SaveStart, 25000, u"save"_s);
}

// Killed once the save has returned, while the journal it wrote is being folded back into the
// store file behind it: the reopened store holds the whole save, every time.
TEST(KilledOperations, AReturnedSaveOutlivesAKillWhileItsJournalIsFoldedIn)
{
    killSavesFrom(KilledFrom::SaveReturn, 3000, u"folded"_s);
}

TEST(KilledOperations, BackupPassListsOnlySoundCopies)
{
    DocumentHarness h;
    const QString path = h.makePackage(manyTitles(6000, u"backup"_s));
    int kills = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        h.clock = h.clock.addSecs(1);
        kills += killDuring(useconds_t(round * 8000), [&](const auto& starting) {
            auto document = h.open(path);
            starting();
            document->runBackupPass();
        });
        h.clock = h.clock.addSecs(1);
        h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, true);
        auto document = h.open(path);
        ASSERT_NE(document, nullptr);
        document->waitForBackupPass();
        h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, false);
        EXPECT_EQ(integrity(*document->store()), u"ok"_s);
        expectSoundBackups(h, *document);
        document->close();
    }
    EXPECT_EQ(kills, kRounds);
}

TEST(KilledOperations, RestoreGivesEitherStore)
{
    DocumentHarness h;
    const QString path = h.makePackage(manyTitles(4000, u"before"_s));
    {
        auto document = h.open(path);
        ASSERT_TRUE(document->runBackupPass().copied);
        for (const QString& title : manyTitles(10, u"after"_s))
            DocumentHarness::addComic(*document->context(), title);
        PackageError error;
        ASSERT_TRUE(document->save(&error));
        document->close();
    }
    int kills = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        h.clock = h.clock.addSecs(2);
        kills += killDuring(useconds_t(round * 10000), [&](const auto& starting) {
            auto document = h.open(path);
            const std::vector<BackupMenuEntry> entries = document->backupMenuEntries();
            if (entries.empty())
                return;
            starting();
            const QString copy = document->prepareRestore(entries.front());
            document->close();
            QString problem;
            CBDocument::restoreStoreFromBackup(path, copy, &problem);
        });
        // The open right after a restore makes no pass, but clears what a cut-off pass left.
        h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, true);
        auto document = h.open(path);
        h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, false);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(integrity(*document->store()), u"ok"_s);
        const qsizetype comics = DocumentHarness::titles(*document->context()).size();
        EXPECT_TRUE(comics == 4000 || comics == 4010) << comics;
        expectNoRestoreLeftovers(path);
        expectSoundBackups(h, *document);
        document->close();
    }
    EXPECT_EQ(kills, kRounds);
}

TEST(KilledOperations, MigrationRunsWholeOrNotAtAll)
{
    constexpr int ProbeRows = 200000;
    const model::Schema& schema = documentSchemaMapping().schema();
    const model::Migrations current = documentMigrations(schema);
    const int next = current.latestVersion() + 1;
    // A later version of the program whose update step writes many rows.
    model::Migrations later = documentMigrations(schema);
    later.add(next, [](model::SqliteDatabase& db) {
        db.exec("CREATE TABLE kill_probe (n INTEGER)");
        db.exec("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 200000) "
                "INSERT INTO kill_probe SELECT n FROM c");
    });
    DocumentHarness h;
    int kills = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString path = h.makePackage(manyTitles(200, u"migrate"_s));
        kills += killDuring(useconds_t(round * 15000), [&](const auto& starting) {
            auto document = h.newDocument();
            PackageError error;
            starting();
            document->readFromURL(path, later, &error);
        });
        // The store is at the old version or the new one, never between.
        {
            const auto store = model::Store::open(path + u"/Comic_data"_s, schema,
                                                  model::Store::OpenMode::Existing, later);
            EXPECT_EQ(store->schemaVersion(), next);
            EXPECT_EQ(store->mainConnection().scalar("SELECT count(*) FROM kill_probe"), ProbeRows);
            model::SqliteStatement check =
                store->mainConnection().prepare(u"PRAGMA integrity_check"_s);
            ASSERT_TRUE(check.step());
            EXPECT_EQ(check.text(0), u"ok"_s);
        }
        h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, true);
        auto document = h.newDocument();
        PackageError error;
        ASSERT_TRUE(document->readFromURL(path, later, &error)) << error.detail.toStdString();
        document->waitForBackupPass();
        h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, false);
        EXPECT_EQ(document->context()->count({u"Comic"_s}), 200);
        expectSoundBackups(h, *document, later);
        document->close();
    }
    EXPECT_EQ(kills, kRounds);
}

TEST(KilledOperations, SaveAsLeavesACompleteCopyOrNone)
{
    const QString folder = test::freshFolder(u"saveas"_s);
    int kills = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString target = folder + u"/Copy %1.vdxp"_s.arg(round);
        kills += killDuring(useconds_t(round * 10000), [&](const auto& starting) {
            test::CommandFixture fixture;
            for (const QString& title : manyTitles(3000, u"copy"_s))
                fixture.addComic(title);
            PackageError error;
            fixture.saveDocument(&error);
            test::FakeSavePanel panel;
            test::FakeDocumentOpening opening;
            test::ScriptedAlerts alerts;
            SaveAsCommand command(fixture, panel, opening, alerts);
            starting();
            command.copyPackage(target, &error);
        });
        if (QFileInfo::exists(target)) {
            // A copy that is there is whole.
            const model::Schema& schema = documentSchemaMapping().schema();
            const auto store =
                model::Store::open(target + u"/Comic_data"_s, schema,
                                   model::Store::OpenMode::Existing, documentMigrations(schema));
            EXPECT_EQ(integrity(*store), u"ok"_s);
        }
        // The next Save As into the folder removes what the killed one left.
        test::CommandFixture next;
        test::FakeSavePanel panel;
        test::FakeDocumentOpening opening;
        test::ScriptedAlerts alerts;
        SaveAsCommand command(next, panel, opening, alerts);
        PackageError error;
        ASSERT_TRUE(command.copyPackage(folder + u"/Next %1.vdxp"_s.arg(round), &error))
            << error.message.toStdString();
        EXPECT_EQ(QDir(folder)
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .filter(u".partial-"_s),
                  QStringList());
    }
    EXPECT_EQ(kills, kRounds);
}
