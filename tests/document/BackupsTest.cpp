// Backups of the store: the pass at opening, pruning, the index, the copy before a migration and
// restoring.

#include "DocumentHarness.h"

#include "document/BackupIndex.h"
#include "document/DocumentMigrations.h"
#include "document/DocumentSchema.h"
#include "document/StoreCopy.h"
#include "document/UserDefaults.h"
#include "foundation/PropertyList.h"
#include "model/store/Migration.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;
using test::DocumentHarness;

namespace
{

// Writes a copy into the harness's backup folder and returns the record that matches it, so a pass
// finds the file behind the record. Callers create that folder first. The date goes into the
// record as text to the whole second, and the item count is fixed at 3. A failed write is only an
// EXPECT, since gtest's ASSERT macros need a void function.
BackupRecord recordAged(DocumentHarness& h, const QString& name, const QDateTime& date)
{
    EXPECT_TRUE(test::writeBytes(h.backupFolder() + u"/"_s + name, "old copy"));
    return {name, u"1.0"_s, date.toString(u"dd-MM-yyyy-HH_mm_ss"_s), u"3"_s, h.backupFolder()};
}

// Writes an index holding one database, in place of whatever the test had at that path. A
// document's pass finds these records only if the name and GUID are those of its package, which is
// why tests with a package pass guidOf(path). A failed ASSERT leaves this helper but not the
// calling test.
void writeIndex(const QString& path, const QString& name, const QString& guid,
                const std::vector<BackupRecord>& records)
{
    BackupIndex index;
    index.database(name, guid).backups = records;
    ASSERT_TRUE(index.write(path));
}

// Keeps the order of the records, so comparing the result checks their order as well as which ones
// are there.
QStringList fileNames(const std::vector<BackupRecord>& records)
{
    QStringList names;
    for (const BackupRecord& record : records)
        names << record.filename;
    return names;
}

// Reads the GUID from the package's own preferences, the same value the index stores for the
// database. The result of the read is dereferenced unchecked, so the package must already hold a
// readable preferences.plist.
QString guidOf(const QString& package)
{
    return PropertyList::read(package + u"/preferences.plist"_s)
        ->toMap()
        .value(u"kSyncPersistDBGUID"_s)
        .toString();
}

} // namespace

TEST(Backups, FirstOpenMakesASoundCopyAndIndexesIt)
{
    DocumentHarness h;
    // Set before the open, because the pass under test belongs to the opening itself.
    h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, true);
    const QString path = h.makePackage({u"A"_s, u"B"_s}, u"My Comics"_s);
    auto document = h.open(path);
    ASSERT_TRUE(document);
    // The result can be empty when no pass ran, so the assertion below tests for a pass first and
    // for its copy second; the message tells the two failures apart.
    const auto result = document->waitForBackupPass();
    ASSERT_TRUE(result && result->copied) << (result ? result->problem.toStdString() : "no pass");

    const BackupIndex index = BackupIndex::read(h.indexPath(), h.clock);
    ASSERT_EQ(index.databases().size(), 1u);
    const BackupDatabase& database = index.databases().front();
    EXPECT_EQ(database.name, u"My Comics"_s);
    EXPECT_EQ(database.guid, guidOf(path));
    ASSERT_EQ(database.backups.size(), 1u);
    const BackupRecord& record = database.backups.front();
    // The name is the database name, an underscore and the harness clock as dd-MM-yyyy-HH_mm_ss.
    // The clock stands at 12 December 2026, 10:00:00, so the whole name can be compared.
    EXPECT_EQ(record.filename, u"My Comics_12-12-2026-10_00_00"_s);
    // Two comics, A and B, were put in the package; the count is kept as text.
    EXPECT_EQ(record.itemCount, u"2"_s);
    EXPECT_EQ(record.appVersion, BundleInfo::bundleVersion());
    EXPECT_EQ(record.folder, h.backupFolder());
    EXPECT_EQ(StoreCopy::integrityCheck(h.backupFolder() + u"/"_s + record.filename), u"ok"_s);
    // The default folder was stored for the next pass.
    EXPECT_EQ(QDir::cleanPath(h.defaults.stringValue(u"kPreferencesBackupFolder"_s)),
              h.backupFolder());

    const auto entries = document->backupMenuEntries();
    ASSERT_EQ(entries.size(), 1u);
    // The menu title is built from the record: file name, a space, the item count and the word
    // Comics.
    EXPECT_EQ(entries.front().title, u"My Comics_12-12-2026-10_00_00 2 Comics"_s);
}

// Copying a large store and checking the copy beside the open's reads of it made the first window
// wait for both: the opening's pass starts after the start-up step, once the window has painted,
// and its copy is checked as before.
TEST(Backups, TheOpeningsCopyWaitsForTheStartUpStep)
{
    DocumentHarness h;
    h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, true);
    const QString path = h.makePackage({u"A"_s, u"B"_s}, u"My Comics"_s);
    // The document is opened step by step here instead of through h.open, so that the moment
    // between reading the package and the start-up step can be looked at.
    auto document = h.newDocument();
    PackageError error;
    ASSERT_TRUE(document->readFromURL(path, &error)) << error.detail.toStdString();
    document->windowControllerDidLoadNib();
    // Time enough for a pass over two comics, had the reading of the package started it.
    QThread::msleep(500);
    // The sleep is real time and leaves the hand-driven scheduler where it was, so nothing queued
    // on it has run yet. The list is also empty when the folder does not exist.
    EXPECT_EQ(QDir(h.backupFolder()).entryList(QDir::Files), QStringList());

    // The scheduler is advanced twice on purpose: the first millisecond must bring the document to
    // Ready, and only then does the next one let the pass begin.
    h.scheduler.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(document->state(), CBDocument::State::Ready);
    h.scheduler.advance(std::chrono::milliseconds(1));
    const auto result = document->waitForBackupPass();
    ASSERT_TRUE(result && result->copied) << (result ? result->problem.toStdString() : "no pass");
    EXPECT_EQ(StoreCopy::integrityCheck(result->copyPath), u"ok"_s);
    EXPECT_EQ(QDir(h.backupFolder()).entryList(QDir::Files).size(), 1);
}

// Which old copies a pass removes, by the "days to keep" the user set (or did not), and never
// for the copy of a collection that has lost every item.
TEST(Backups, PruningByAge)
{
    // The kept lists run from the oldest copy to the new one, which is called fresh. A copy goes
    // as soon as its age reaches the number of days: with 7, the copies aged 40, 8 and 7 days are
    // removed and the one aged 6 stays. With the default of 30 only the one aged 40 goes. Text
    // that is no number acts like a setting never made, while 0 and negative numbers switch
    // pruning off.
    const struct {
        const char* name;
        QVariant days; // invalid: never set
        QStringList kept;
        // One comic unless a case says otherwise; the last case passes an empty list to get a
        // collection without items.
        QStringList titles = {u"One"_s};
    } cases[] = {
        {"7 days", 7, {u"six"_s, u"fresh"_s}},
        {"never set: the registered default (30)",
         {},
         {u"eight"_s, u"seven"_s, u"six"_s, u"fresh"_s}},
        {"text typed in the number field",
         u"abc"_s,
         {u"eight"_s, u"seven"_s, u"six"_s, u"fresh"_s}},
        {"0 keeps everything", 0, {u"forty"_s, u"eight"_s, u"seven"_s, u"six"_s, u"fresh"_s}},
        {"below 0 keeps everything",
         -2,
         {u"forty"_s, u"eight"_s, u"seven"_s, u"six"_s, u"fresh"_s}},
        {"a copy of an empty collection keeps everything",
         7,
         {u"forty"_s, u"eight"_s, u"seven"_s, u"six"_s, u"fresh"_s},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentHarness h;
        // An invalid QVariant leaves the setting untouched, so the registered default is what the
        // pass reads.
        if (c.days.isValid())
            h.defaults.setValue(u"kPreferencesBackupDays"_s, c.days);
        const QString path = h.makePackage(c.titles);
        QDir().mkpath(h.backupFolder());
        // All ages are counted from this moment. With the clock at 12 December 10:00, the copy
        // called seven dates from 5 December 23:59, which is 6 days, 10 hours and 1 minute earlier
        // but still seven dates back.
        const QDateTime now = h.clock;
        std::vector<BackupRecord> records{
            recordAged(h, u"forty"_s, now.addDays(-40)),
            recordAged(h, u"eight"_s, now.addDays(-8)),
            // Seven calendar days, though less than seven times 24 hours.
            recordAged(h, u"seven"_s, QDateTime(now.date().addDays(-7), QTime(23, 59))),
            recordAged(h, u"six"_s, now.addDays(-6)),
        };
        auto document = h.open(path);
        writeIndex(h.indexPath(), u"Comics"_s, guidOf(path), records);
        // Put back to the moment the records were aged from, so the ages come out exact whatever
        // the opening did to the clock.
        h.clock = now;
        const Backups::PassResult result = document->runBackupPass();
        ASSERT_TRUE(result.copied) << result.problem.toStdString();
        // The new copy is the last record. Its real name comes from the clock, so it is replaced
        // by the word the table uses.
        QStringList kept = fileNames(result.records);
        kept.last() = u"fresh"_s;
        EXPECT_EQ(kept, c.kept);
        // Files are checked against the records: a record dropped while its file stays, or a file
        // deleted while its record stays, fails here.
        for (const QString& name : {u"forty"_s, u"eight"_s, u"seven"_s, u"six"_s})
            EXPECT_EQ(QFileInfo::exists(h.backupFolder() + u"/"_s + name), kept.contains(name))
                << name.toStdString();
    }
}

TEST(Backups, AFailedCopyIsNotRecordedAndPrunesNothing)
{
    // Works on Backups directly, without a document, so that the copying step can be replaced by
    // one that fails.
    DocumentHarness h;
    QDir().mkpath(h.backupFolder());
    // At 100 days the old copy is far past the 7 days in the settings below, so a pass that pruned
    // in spite of the failure would remove it.
    const std::vector<BackupRecord> records{recordAged(h, u"old"_s, h.clock.addDays(-100))};
    writeIndex(h.indexPath(), u"Comics"_s, u"g"_s, records);
    BackupPassSettings settings{h.indexPath(), h.backupFolder(), 7,      u"Comics"_s,
                                u"g"_s,        u"1.0"_s,         h.clock};
    // The callback stands in for the copying: it reports failure by returning false and puts the
    // reason in the string it is given. The pass hands that reason back with "Error: " in front.
    const auto result = h.backups.runPass(settings,
                                          [](const QString&, QString* problem) {
                                              *problem = u"disk full"_s;
                                              return false;
                                          },
                                          {});
    EXPECT_FALSE(result.copied);
    EXPECT_EQ(result.problem, u"Error: disk full"_s);
    // The old copy must survive in three places: the returned records, the folder, and the index
    // read again from disk.
    EXPECT_EQ(fileNames(result.records), QStringList{u"old"_s});
    EXPECT_TRUE(QFileInfo::exists(h.backupFolder() + u"/old"_s));
    EXPECT_EQ(fileNames(BackupIndex::read(h.indexPath(), h.clock).databases().front().backups),
              QStringList{u"old"_s});
}

TEST(Backups, ARecordWhoseCopyIsGoneDisappears)
{
    DocumentHarness h;
    const QString path = h.makePackage();
    auto document = h.open(path);
    QDir().mkpath(h.backupFolder());
    // Both records carry the present time, so age cannot be what removes one of them; only the
    // missing file can.
    writeIndex(h.indexPath(), u"Comics"_s, guidOf(path),
               {recordAged(h, u"kept"_s, h.clock), recordAged(h, u"deleted by hand"_s, h.clock)});
    QFile::remove(h.backupFolder() + u"/deleted by hand"_s);
    const auto result = document->runBackupPass();
    // Surviving records keep their place and the new copy is added at the end.
    EXPECT_EQ(fileNames(result.records), (QStringList{u"kept"_s, u"Comics_12-12-2026-10_00_00"_s}));
}

// Records keep the folder they were made in: a pass with another folder prunes them there and
// never deletes a same-named file in its own folder.
TEST(Backups, EachRecordKeepsItsFolder)
{
    DocumentHarness h;
    // With 5 days to keep, the copy aged 10 days below is due for removal.
    h.defaults.setValue(u"kPreferencesBackupDays"_s, 5);
    const QString path = h.makePackage({u"A"_s});
    auto document = h.open(path);
    QDir().mkpath(h.backupFolder());
    writeIndex(h.indexPath(), u"Comics"_s, guidOf(path),
               {recordAged(h, u"old"_s, h.clock.addDays(-10))});
    const QString elsewhere = test::freshFolder(u"elsewhere"_s);
    // A file of the same name in the new folder. Deleting by name in the current folder, instead
    // of in the record's own, would hit this one.
    ASSERT_TRUE(test::writeBytes(elsewhere + u"/old"_s, "unrelated"));
    // Changed after the opening, so the pass has to use the folder set at the time it runs.
    document->preferences().setPreference(elsewhere, u"kPreferencesBackupFolder"_s);

    const auto result = document->runBackupPass();
    ASSERT_TRUE(result.copied);
    EXPECT_TRUE(result.copyPath.startsWith(elsewhere));
    EXPECT_FALSE(QFileInfo::exists(h.backupFolder() + u"/old"_s));
    EXPECT_EQ(test::fileBytes(elsewhere + u"/old"_s), "unrelated");
    // Only the new copy is left, and its record names the new folder; the old record went together
    // with its file in the old folder.
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records.front().folder, elsewhere);
}

TEST(Backups, DatabasesOfTheSameNameKeepApart)
{
    DocumentHarness h;
    const QString first = h.makePackage({u"A"_s});
    const QString second = h.makePackage({u"B"_s, u"C"_s});
    for (const QString& path : {first, second}) {
        auto document = h.open(path);
        document->runBackupPass();
        // Copy names carry the time to the second and both databases share a name and a folder.
        // Without this step the second copy would get the same file name as the first.
        h.clock = h.clock.addSecs(1);
    }
    const BackupIndex index = BackupIndex::read(h.indexPath(), h.clock);
    // The names are equal, so only the GUIDs can keep the two entries apart.
    ASSERT_EQ(index.databases().size(), 2u);
    auto document = h.open(first);
    const auto entries = document->backupMenuEntries();
    ASSERT_EQ(entries.size(), 1u);
    // The first database holds one comic and the second two, so a count of 1 shows that the menu
    // lists the right database's copy.
    EXPECT_EQ(entries.front().record.itemCount, u"1"_s);
}

TEST(Backups, AnUnreadableIndexIsKeptAsideAndANewOneStarted)
{
    DocumentHarness h;
    // XML that breaks off with its elements still open, so it cannot be parsed.
    ASSERT_TRUE(test::writeBytes(h.indexPath(), "<backups><database name=\"Comics\"><backup>"));
    const QString path = h.makePackage();
    auto document = h.open(path);
    const auto result = document->runBackupPass();
    EXPECT_TRUE(result.copied);
    EXPECT_EQ(result.records.size(), 1u);
    // Only the start of the name is checked, and then the bytes: the damaged file has to be kept
    // exactly as it was found.
    const QStringList aside = test::entriesStartingWith(h.support, u"backups.xml.corrupt-"_s);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(test::fileBytes(h.support + u"/"_s + aside.first()),
              "<backups><database name=\"Comics\"><backup>");
    EXPECT_EQ(BackupIndex::read(h.indexPath(), h.clock).databases().size(), 1u);
}

// Old releases kept copies inside the package; only files named like such a copy move, never
// the store or its journal files.
TEST(Backups, MovingOldCopiesLeavesTheStoreAndItsJournalsAlone)
{
    DocumentHarness h;
    const QString package = test::freshFolder(u"old-package"_s);
    // The last name is the hard one: it begins exactly like an old copy, and only the -journal at
    // its end keeps it from being moved.
    const QStringList stays{u"Comic_data"_s,
                            u"Comic_data-wal"_s,
                            u"Comic_data-shm"_s,
                            u"Comic_data-journal"_s,
                            u"preferences.plist"_s,
                            u"notes"_s,
                            u"Comics_01-02-2020-10_00_00-journal"_s};
    // Each file contains its own name, so a file moved away, overwritten or swapped with another
    // shows up in the comparison below.
    for (const QString& name : stays)
        ASSERT_TRUE(test::writeBytes(package + u"/"_s + name, name.toUtf8()));
    ASSERT_TRUE(test::writeBytes(package + u"/Comics_01-02-2020-10_00_00"_s, "old copy"));

    // The returned list has the names as they were in the package. In the backup folder each copy
    // gets old_, the database name and an underscore in front, so Comics_01-02-2020-10_00_00
    // becomes old_Comics_Comics_01-02-2020-10_00_00.
    EXPECT_EQ(Backups::moveOldBackups(package, h.backupFolder(), u"Comics"_s),
              QStringList{u"Comics_01-02-2020-10_00_00"_s});
    for (const QString& name : stays)
        EXPECT_EQ(test::fileBytes(package + u"/"_s + name), name.toUtf8()) << name.toStdString();
    EXPECT_EQ(test::fileBytes(h.backupFolder() + u"/old_Comics_Comics_01-02-2020-10_00_00"_s),
              "old copy");
}

TEST(Backups, OpeningMovesOldCopiesOnce)
{
    DocumentHarness h;
    h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, true);
    const QString path = h.makePackage();
    ASSERT_TRUE(test::writeBytes(path + u"/Comics_01-02-2020-10_00_00"_s, "old"));
    h.open(path)->close();
    EXPECT_TRUE(QFileInfo::exists(h.backupFolder() + u"/old_Comics_Comics_01-02-2020-10_00_00"_s));
    // Named just like the first copy but put in after the first opening; it stays in the package
    // because the move is not repeated.
    ASSERT_TRUE(test::writeBytes(path + u"/Comics_02-02-2020-10_00_00"_s, "later"));
    h.open(path)->close();
    EXPECT_TRUE(QFileInfo::exists(path + u"/Comics_02-02-2020-10_00_00"_s));
}

// A store that needs an update is copied as it is before any step runs, with automatic backups
// on (the pass's copy) or off (a copy of its own).
TEST(Backups, TheStoreIsCopiedBeforeAnyMigrationStep)
{
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic backups" : "no automatic backups");
        DocumentHarness h;
        h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, automatic);
        const QString path = h.makePackage({u"A"_s, u"B"_s});
        const model::Schema& schema = documentSchemaMapping().schema();
        const QString table = documentSchemaMapping().forEntity(u"Comic"_s)->table;
        model::Migrations migrations = documentMigrations(schema);
        // An extra step, one version above the latest, that empties the comic table. Because it
        // destroys data, a copy made after it would hold no rows, which makes the order of copy
        // and step visible.
        migrations.add(migrations.latestVersion() + 1, [table](model::SqliteDatabase& db) {
            db.exec(QStringLiteral("DELETE FROM \"%1\"").arg(table).toUtf8().constData());
        });

        auto document = h.newDocument();
        PackageError error;
        ASSERT_TRUE(document->readFromURL(path, migrations, &error)) << error.detail.toStdString();
        // Shows that the added step really ran; otherwise the row count of the copy below would
        // prove nothing.
        EXPECT_TRUE(DocumentHarness::titles(*document->context()).isEmpty());
        // Neither the start-up step nor the scheduler has run here. Unlike the ordinary copy at
        // opening, this one cannot wait for them, since the migration happens while the package is
        // being read.
        const auto result = document->waitForBackupPass();
        ASSERT_TRUE(result && result->copied);
        // One record in both cases: with automatic backups on, the pass's copy serves for the
        // migration too and no second one is made.
        EXPECT_EQ(BackupIndex::read(h.indexPath(), h.clock).databases().front().backups.size(), 1u);
        model::SqliteDatabase copy(result->copyPath, model::SqliteDatabase::Mode::Inspect);
        // latestVersion() already counts the added step, so one less is the version the store had
        // before it.
        EXPECT_EQ(copy.scalar("PRAGMA user_version"), migrations.latestVersion() - 1);
        EXPECT_EQ(
            copy.scalar(
                QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table).toUtf8().constData()),
            2);
    }
}

// Restoring: the present state is kept as a fresh copy, the chosen one is renamed, put in as the
// store of the closed database, and the database opens again as it was, without a new pass.
TEST(Backups, RestoreGivesBackTheCollectionAsItWas)
{
    DocumentHarness h;
    h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, true);
    const QString path = h.makePackage({u"A"_s, u"B"_s}, u"My Comics"_s);
    auto document = h.open(path);
    ASSERT_TRUE(document->waitForBackupPass()->copied);
    // Added and saved after the first copy was made, so the restore has to lose it and the fresh
    // copy has to contain it.
    DocumentHarness::addComic(*document->context(), u"C"_s);
    PackageError error;
    ASSERT_TRUE(document->save(&error));

    const auto entries = document->backupMenuEntries();
    ASSERT_EQ(entries.size(), 1u);
    // Needs the open document: it makes the fresh copy of the present state and renames the chosen
    // one to its menu title with -RESTORED at the end. The returned path is the one to restore
    // from after close().
    const QString restored = document->prepareRestore(entries.front());
    EXPECT_EQ(QFileInfo(restored).fileName(), u"My Comics_12-12-2026-10_00_00 2 Comics-RESTORED"_s);
    document->close();
    QString problem;
    ASSERT_TRUE(CBDocument::restoreStoreFromBackup(path, restored, &problem))
        << problem.toStdString();
    // Journal files left from the replaced store would belong to a different database, and SQLite
    // could apply them to the restored one at the next opening.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(path + u"/Comic_data"_s + QLatin1String(suffix)));

    auto reopened = h.open(path);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(DocumentHarness::titles(*reopened->context()), (QStringList{u"A"_s, u"B"_s}));
    // The opening consumes the mark left by the restore: it skips this one pass and removes
    // kPreferenceJustRestored, so later openings are not affected.
    EXPECT_FALSE(reopened->waitForBackupPass()) << "no pass right after a restore";
    EXPECT_FALSE(reopened->documentPreferences().value(u"kPreferenceJustRestored"_s).isValid());

    // Every copy is sound; the state before the restore is among them.
    const std::vector<BackupRecord> records =
        BackupIndex::read(h.indexPath(), h.clock).databases().front().backups;
    ASSERT_EQ(records.size(), 2u);
    // The renamed copy keeps its place in the index under its new name. After it comes the copy
    // made by prepareRestore, with three items: A, B and C.
    EXPECT_EQ(records[0].filename, QFileInfo(restored).fileName());
    EXPECT_EQ(records[1].itemCount, u"3"_s);
    for (const BackupRecord& record : records)
        EXPECT_EQ(StoreCopy::integrityCheck(record.folder + u"/"_s + record.filename), u"ok"_s);
}

// A kill after the chosen copy was renamed but before the index learnt its new name: the index
// follows the file, which is neither lost from the menu nor pruned as gone.
TEST(Backups, AKilledRestoreKeepsTheChosenCopyListed)
{
    DocumentHarness h;
    const QString path = h.makePackage({u"A"_s});
    QDir().mkpath(h.backupFolder());
    writeIndex(h.indexPath(), u"Comics"_s, guidOf(path),
               {recordAged(h, u"Comics_01-12-2026-09_00_00"_s, h.clock.addDays(-1))});
    // The 3 in the new name agrees with the item count that recordAged puts in the record.
    const QString renamed = u"Comics_01-12-2026-09_00_00 3 Comics-RESTORED"_s;
    // Only the file is renamed while the index still has the old name, just as a kill between the
    // two steps leaves them.
    ASSERT_TRUE(QFile::rename(h.backupFolder() + u"/Comics_01-12-2026-09_00_00"_s,
                              h.backupFolder() + u"/"_s + renamed));

    auto document = h.open(path);
    ASSERT_TRUE(document);
    // The menu has to show the new name before any pass has run; the pass below then has to keep
    // the record and write the new name to the index.
    const auto entries = document->backupMenuEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().record.filename, renamed);
    const Backups::PassResult result = document->runBackupPass();
    ASSERT_TRUE(result.copied) << result.problem.toStdString();
    EXPECT_EQ(fileNames(result.records), (QStringList{renamed, u"Comics_12-12-2026-10_00_00"_s}));
    EXPECT_EQ(fileNames(BackupIndex::read(h.indexPath(), h.clock).databases().front().backups),
              fileNames(result.records));
}

TEST(Backups, ARestoreFromAnUnusableCopyLeavesTheStoreAlone)
{
    DocumentHarness h;
    const QString path = h.makePackage({u"A"_s});
    const QByteArray before = test::fileBytes(path + u"/Comic_data"_s);
    const QString garbage = test::freshFolder(u"garbage"_s) + u"/copy"_s;
    // 8192 bytes of x lack the header every SQLite database file starts with, so this cannot be
    // opened as a store.
    ASSERT_TRUE(test::writeBytes(garbage, QByteArray(8192, 'x')));
    QString problem;
    EXPECT_FALSE(CBDocument::restoreStoreFromBackup(path, garbage, &problem));
    EXPECT_FALSE(problem.isEmpty());
    // Compared byte for byte, then opened again: a refused restore may not have touched the store
    // at all.
    EXPECT_EQ(test::fileBytes(path + u"/Comic_data"_s), before);
    EXPECT_EQ(DocumentHarness::titles(*h.open(path)->context()), QStringList{u"A"_s});
}

TEST(Backups, DaysBetweenCountsCalendarDays)
{
    // One minute before midnight, so a minute decides the date: 60 seconds later it is 2 March and
    // the result is 1, while 60 seconds earlier it is 23:58 on the same date and the result is 0.
    const QDateTime late(QDate(2026, 3, 1), QTime(23, 59));
    EXPECT_EQ(Backups::daysBetween(late, late.addSecs(60)), 1);
    EXPECT_EQ(Backups::daysBetween(late, late.addSecs(-60)), 0);
    EXPECT_EQ(Backups::daysBetween(late, late.addDays(7)), 7);
}
