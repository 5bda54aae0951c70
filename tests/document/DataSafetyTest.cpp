// The ways a collector's data could be lost, one row each, on real packages: refused stores and
// their backups, full disks, copied packages, Save As, read-only stores, orphans of a kill,
// unpaired surrogates, two copies of the program, section credits. Every row checks that the
// data is still there afterwards.

#include "DocumentHarness.h"
#include "FullDisk.h"

#include "CommandFixture.h"
#include "CommandWindowFakes.h"
#include "document/BackupIndex.h"
#include "document/PreferenceKeys.h"
#include "document/SaveAsCommand.h"
#include "document/UserDefaults.h"
#include "foundation/PropertyList.h"
#include "foundation/XmlDocument.h"
#include "model/entities/CBComicStory.h"
#include "model/store/SqliteDatabase.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/ui/ScriptedAlerts.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;
using test::DocumentHarness;
using test::FullDisk;

namespace
{

QVariantMap syncPreferencesOf(const QString& package)
{
    const auto stored = PropertyList::read(package + u"/preferences.plist"_s);
    return stored ? stored->toMap() : QVariantMap();
}

QString syncGuidOf(const QString& package)
{
    return syncPreferencesOf(package).value(u"kSyncPersistDBGUID"_s).toString();
}

QStringList backupFiles(const DocumentHarness& h)
{
    return QDir(h.backupFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList recordNames(const std::vector<BackupMenuEntry>& entries)
{
    QStringList names;
    for (const BackupMenuEntry& entry : entries)
        names << entry.record.filename;
    return names;
}

// Opens with a backup pass and waits for it; the document stays open.
std::unique_ptr<CBComicDocument> openWithPass(DocumentHarness& h, const QString& path)
{
    auto document = h.open(path);
    if (document)
        document->waitForBackupPass();
    return document;
}

// Copies a package as a file manager does, every file and folder of it.
bool copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(entry.filePath()));
        if (entry.isDir() ? !QDir().mkpath(target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

// 1. A store that is refused gets no backup pass: its copy is not recorded and the good copies
//    older than the days to keep stay, with their files.
TEST(DataSafety, RefusedStoreKeepsEveryBackup)
{
    const struct {
        const char* name;
        const char* sql; // null: a file of zero bytes; else an SQLite file made by it
    } cases[] = {{"zero bytes", nullptr},
                 {"another SQLite file", "CREATE TABLE recipes (name TEXT)"},
                 // What SQLite makes of a file it is asked to open where there was none.
                 {"an SQLite file without tables", "CREATE TABLE t (x); DROP TABLE t"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentHarness h;
        h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, true);
        h.defaults.setValue(u"kPreferencesBackupDays"_s, 7);
        const QString path = h.makePackage({u"Kept"_s});
        openWithPass(h, path)->close();
        const QStringList before = backupFiles(h);
        ASSERT_EQ(before.size(), 1);
        const QByteArray index = test::fileBytes(h.indexPath());

        h.clock = h.clock.addDays(30);
        const QString store = path + u"/Comic_data"_s;
        QFile::remove(store);
        QFile::remove(store + u"-wal"_s);
        QFile::remove(store + u"-shm"_s);
        if (!c.sql) {
            ASSERT_TRUE(test::writeBytes(store, QByteArray()));
        } else {
            model::SqliteDatabase other(store, model::SqliteDatabase::Mode::ReadWriteCreate);
            other.exec(c.sql);
        }
        auto document = h.newDocument();
        PackageError error;
        EXPECT_FALSE(document->readFromURL(path, &error));
        EXPECT_EQ(error.suggestion, u"Restore the database from a backup."_s);
        document->close();
        EXPECT_EQ(backupFiles(h), before);
        EXPECT_EQ(test::fileBytes(h.indexPath()), index);
    }
}

// 2. A full disk: the preferences, the user settings and the backup index keep their last good
//    content, and the failed write is reported.
TEST(DataSafety, FullDiskKeepsEverySettingsFile)
{
    FullDisk disk(2 * 1024 * 1024);
    DocumentHarness h;
    const QString path = disk.folder() + u"/Full.vdxp"_s;
    {
        auto document = h.newDocument();
        PackageError error;
        ASSERT_TRUE(document->createNew(path, &error)) << error.detail.toStdString();
        document->close();
    }
    const QString guid = syncGuidOf(path);
    ASSERT_FALSE(guid.isEmpty());
    UserDefaults settings(disk.folder() + u"/UserDefaults.plist"_s);
    ASSERT_TRUE(settings.setValue(u"kFirst"_s, u"kept"_s));
    BackupIndex index;
    index.database(u"Comics"_s, u"g"_s).backups.push_back({u"Comics_1"_s, {}, {}, u"3"_s, {}});
    const QString indexPath = disk.folder() + u"/backups.xml"_s;
    ASSERT_TRUE(index.write(indexPath));

    auto document = h.open(path);
    ASSERT_NE(document, nullptr);
    disk.fill();
    document->preferences().setPreference(u"more"_s.repeated(2000), u"kNotes"_s);
    PackageError error;
    EXPECT_FALSE(document->save(&error));
    EXPECT_FALSE(error.message.isEmpty());
    EXPECT_FALSE(settings.setValue(u"kSecond"_s, u"more"_s.repeated(2000)));
    index.database(u"Comics"_s, u"g"_s).backups.push_back({u"Comics_2"_s, {}, {}, u"4"_s, {}});
    EXPECT_FALSE(index.write(indexPath));

    EXPECT_EQ(syncGuidOf(path), guid);
    const auto stored = PropertyList::read(disk.folder() + u"/UserDefaults.plist"_s);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->toMap().value(u"kFirst"_s).toString(), u"kept"_s);
    const BackupIndex read = BackupIndex::read(indexPath, h.clock);
    ASSERT_EQ(read.databases().size(), 1u);
    EXPECT_EQ(read.databases().front().backups.size(), 1u);
    disk.release();
    document->close();
    EXPECT_EQ(syncGuidOf(path), guid);
}

// 3. A package copied in the file manager keeps the sync identity; its backups are its own and
//    its pass never prunes or lists the original's copies (nor the other way round).
TEST(DataSafety, ACopiedPackageKeepsItsBackupsApart)
{
    DocumentHarness h;
    h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, true);
    h.defaults.setValue(u"kPreferencesBackupDays"_s, 7);
    const QString original = h.makePackage({u"One"_s});
    openWithPass(h, original)->close();
    const QStringList originalCopies = backupFiles(h);
    ASSERT_EQ(originalCopies.size(), 1);

    const QString copy = test::freshFolder(u"copy"_s) + u"/Comics.vdxp"_s;
    ASSERT_TRUE(copyFolder(original, copy));
    ASSERT_EQ(syncGuidOf(copy), syncGuidOf(original));
    h.clock = h.clock.addDays(10); // the original's copy is old enough for the copy's pass
    auto copied = openWithPass(h, copy);
    ASSERT_NE(copied, nullptr);
    for (const QString& name : originalCopies)
        EXPECT_TRUE(backupFiles(h).contains(name)) << name.toStdString();
    const QStringList copyRecords = recordNames(copied->backupMenuEntries());
    ASSERT_EQ(copyRecords.size(), 1);
    EXPECT_FALSE(originalCopies.contains(copyRecords.front()));
    copied->close();

    // The original's menu lists its own copy only (no pass this time, which would prune it).
    h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, false);
    auto reopened = h.open(original);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(recordNames(reopened->backupMenuEntries()), originalCopies);
    reopened->close();
}

// 3b. A copy of a package whose original has since moved takes over the original's records but
//     never prunes the copies the original made.
TEST(DataSafety, ACopyNeverPrunesItsMovedOriginalsBackups)
{
    DocumentHarness h;
    h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, true);
    h.defaults.setValue(u"kPreferencesBackupDays"_s, 7);
    const QString original = h.makePackage({u"One"_s});
    openWithPass(h, original)->close();
    const QStringList originalCopies = backupFiles(h);
    ASSERT_EQ(originalCopies.size(), 1);

    const QString copy = test::freshFolder(u"copy"_s) + u"/Comics.vdxp"_s;
    ASSERT_TRUE(copyFolder(original, copy));
    ASSERT_TRUE(QDir().rename(original, original + u".moved"_s));
    h.clock = h.clock.addDays(10); // the original's copy is old enough for the copy's pass
    auto copied = openWithPass(h, copy);
    ASSERT_NE(copied, nullptr);
    for (const QString& name : originalCopies)
        EXPECT_TRUE(backupFiles(h).contains(name)) << name.toStdString();
    copied->close();
}

// 3c. A write-ahead journal left by a kill goes into its own store; put beside another copy of
//     the collection (one taken by hand before the killed session) it is set aside, and that
//     copy opens as it was. A clean close leaves no journal at all.
TEST(DataSafety, AJournalGoesOnlyIntoTheStoreItWasWrittenFor)
{
    const struct {
        const char* name;
        bool earlierCopyPutBack;
        QStringList titles;
        int keptAside;
    } cases[] = {{"the store the journal was written for", false, {u"Before"_s, u"During"_s}, 0},
                 {"an earlier copy put over the store", true, {u"Before"_s}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentHarness h;
        const QString path = h.makePackage({u"Before"_s});
        const QString store = path + u"/Comic_data"_s;
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            EXPECT_FALSE(QFileInfo::exists(store + QLatin1String(suffix))) << suffix;
        }
        const QByteArray earlier = test::fileBytes(store);

        auto document = h.open(path);
        ASSERT_NE(document, nullptr);
        DocumentHarness::addComic(*document->context(), u"During"_s);
        PackageError error;
        ASSERT_TRUE(document->save(&error)) << error.detail.toStdString();
        // The files as a kill leaves them: the saved item still in the journal.
        const QString killed = test::freshFolder(u"killed"_s) + u"/Comics.vdxp"_s;
        ASSERT_TRUE(copyFolder(path, killed));
        document->close();
        ASSERT_GT(QFileInfo(killed + u"/Comic_data-wal"_s).size(), 0);
        if (c.earlierCopyPutBack) {
            ASSERT_TRUE(test::writeBytes(killed + u"/Comic_data"_s, earlier));
        }

        auto reopened = h.open(killed);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(DocumentHarness::titles(*reopened->context()), c.titles);
        EXPECT_EQ(QDir(killed).entryList({u"Comic_data-wal.foreign-*"_s}, QDir::Files).size(),
                  c.keptAside);
        reopened->close();
    }
}

// 4 and 8. Save As onto a disk that fills during the store copy: reported with the step's own
//          reason, nothing partial stays, the open database is untouched.
TEST(DataSafety, SaveAsOntoAFullDiskReportsAndLeavesNothing)
{
    FullDisk disk(256 * 1024);
    test::CommandFixture fixture;
    for (int i = 0; i < 400; ++i)
        fixture.addComic(u"Comic %1 "_s.arg(i) + u"x"_s.repeated(2000));
    PackageError error;
    ASSERT_TRUE(fixture.saveDocument(&error));
    test::FakeSavePanel panel;
    test::FakeDocumentOpening opening;
    test::ScriptedAlerts alerts{0};
    SaveAsCommand command(fixture, panel, opening, alerts);
    disk.fill(64 * 1024); // room for the preferences, not for the store

    const QString target = disk.folder() + u"/Copy.vdxp"_s;
    EXPECT_FALSE(command.saveAs(target));
    ASSERT_EQ(alerts.asked().size(), 1);
    const QString shown = alerts.asked().front().message + alerts.asked().front().informativeText;
    EXPECT_FALSE(shown.contains(u"not an error"_s)) << shown.toStdString();
    EXPECT_TRUE(opening.opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(disk.folder())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .filter(u"partial"_s),
              QStringList());
    disk.release();
    fixture.reopen();
    EXPECT_EQ(fixture.allItems().size(), 400u);
}

// 8. A backup pass whose folder is full reports the copy's own reason.
TEST(DataSafety, ABackupOntoAFullDiskSaysWhy)
{
    FullDisk disk(256 * 1024);
    DocumentHarness h;
    QStringList titles;
    for (int i = 0; i < 300; ++i)
        titles << u"Comic %1 "_s.arg(i) + u"y"_s.repeated(2000);
    const QString path = h.makePackage(titles);
    h.defaults.setValue(u"kPreferencesBackupFolder"_s, disk.folder() + u"/Backup"_s);
    auto document = h.open(path);
    ASSERT_NE(document, nullptr);
    disk.fill();
    const Backups::PassResult result = document->runBackupPass();
    EXPECT_FALSE(result.copied);
    EXPECT_FALSE(result.problem.contains(u"not an error"_s)) << result.problem.toStdString();
    if (disk.isMounted()) {
        EXPECT_TRUE(result.problem.contains(u"full"_s)) << result.problem.toStdString();
    }
    disk.release();
    EXPECT_EQ(DocumentHarness::titles(*document->context()).size(), 300);
    document->close();
}

// 5. A read-only store is refused with nothing written into its package, so that once the user
//    allows writing it opens.
TEST(DataSafety, ARefusedReadOnlyStoreGetsNoJournals)
{
    DocumentHarness h;
    h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, true);
    const QString path = h.makePackage({u"Mine"_s});
    const QString store = path + u"/Comic_data"_s;
    QFile::remove(store + u"-wal"_s);
    QFile::remove(store + u"-shm"_s);
    // Root may write any file: the open is tried as a user the file's mode holds back.
    for (QString folder = QFileInfo(path).path(); folder.size() > 1;
         folder = QFileInfo(folder).path())
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    for (const QString& folder : {path, h.support, h.documents})
        ::chmod(QFile::encodeName(folder).constData(), 0777);
    ::chmod(QFile::encodeName(store).constData(), 0444);
    const QStringList before = QDir(path).entryList(QDir::AllEntries | QDir::Hidden);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        auto document = h.newDocument();
        PackageError error;
        const bool opened = document->readFromURL(path, &error);
        document->close();
        _exit(opened ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the read-only store was not refused";
    EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::Hidden), before);

    ::chmod(QFile::encodeName(store).constData(), 0644);
    auto document = h.open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(DocumentHarness::titles(*document->context()), QStringList{u"Mine"_s});
    document->close();
}

namespace
{
// What a kill leaves, removed by the next open whatever the backup setting, and by a Save As.
void removesOrphansOfAKill(bool automaticBackups)
{
    DocumentHarness h;
    h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, automaticBackups);
    const QString path = h.makePackage({u"Here"_s});
    QDir().mkpath(h.backupFolder());
    const QString backupLeft = h.backupFolder() + u"/Comics_01-12-2026-09_00_00.partial"_s;
    const QString otherDatabase = h.backupFolder() + u"/Other_01-12-2026-09_00_00.partial"_s;
    for (const QString& file :
         {backupLeft, backupLeft + u"-journal"_s, otherDatabase, path + u"/Comic_data.restoring"_s,
          path + u"/Comic_data.restoring.partial"_s,
          path + u"/Comic_data.restoring.partial-journal"_s})
        ASSERT_TRUE(test::writeBytes(file, "left by a kill"));
    const QString saveAsLeft =
        QFileInfo(path).path() + u"/.Copy.vdxp.partial-0a1b2c3d-0000-4000-8000-00000000abcd"_s;
    QDir().mkpath(saveAsLeft + u"/Images"_s);
    ASSERT_TRUE(test::writeBytes(saveAsLeft + u"/Images/cover.jpg"_s, "cover"));

    auto document = openWithPass(h, path);
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(QFileInfo::exists(backupLeft));
    EXPECT_FALSE(QFileInfo::exists(backupLeft + u"-journal"_s));
    EXPECT_TRUE(QFileInfo::exists(otherDatabase)) << "another database's copy is not ours";
    EXPECT_EQ(QDir(path).entryList({u"*.restoring*"_s}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_FALSE(QFileInfo::exists(saveAsLeft));
    document->close();

    // A Save As into the folder removes one left meanwhile.
    QDir().mkpath(saveAsLeft + u"/Images"_s);
    test::CommandFixture fixture;
    test::FakeSavePanel panel;
    test::FakeDocumentOpening opening;
    test::ScriptedAlerts alerts;
    SaveAsCommand command(fixture, panel, opening, alerts);
    PackageError error;
    ASSERT_TRUE(command.copyPackage(QFileInfo(path).path() + u"/Second.vdxp"_s, &error))
        << error.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(saveAsLeft));
}
} // namespace

// 6. What a kill leaves (a backup's unfinished copy with its journal, a restore's incoming copy,
//    Save As's hidden folder) is removed by the next open (with or without automatic backups)
//    or Save As.
TEST(DataSafety, OrphansOfAKillAreRemoved)
{
    for (const bool automaticBackups : {true, false}) {
        SCOPED_TRACE(automaticBackups ? "backups on" : "backups off");
        removesOrphansOfAKill(automaticBackups);
    }
}

// 7. A lone UTF-16 surrogate is stored as U+FFFD and the character after it stays.
TEST(DataSafety, ALoneSurrogateKeepsTheNextCharacter)
{
    DocumentHarness h;
    const QString path = h.makePackage();
    const QString typed = u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00) + u"c"_s;
    {
        auto document = h.open(path);
        DocumentHarness::addComic(*document->context(), typed);
        PackageError error;
        ASSERT_TRUE(document->save(&error)) << error.detail.toStdString();
        document->close();
    }
    auto document = h.open(path);
    const QString replacement(QChar(0xFFFD));
    EXPECT_EQ(DocumentHarness::titles(*document->context()),
              QStringList{u"a"_s + replacement + u"b"_s + replacement + u"c"_s});
    document->close();
}

// 9. A second open of a database that is open elsewhere is refused and writes nothing.
TEST(DataSafety, ADatabaseOpenElsewhereIsNotWritten)
{
    DocumentHarness h;
    const QString path = h.makePackage({u"First"_s});
    auto first = h.open(path);
    ASSERT_NE(first, nullptr);
    const QByteArray preferences = test::fileBytes(path + u"/preferences.plist"_s);

    // Another process holds it: the lock is the system's, not this process's bookkeeping.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        auto second = h.newDocument();
        PackageError error;
        const bool opened = second->readFromURL(path, &error);
        const QByteArray message = error.message.toUtf8();
        (void)!write(ready[1], message.constData(), size_t(message.size()));
        _exit(opened ? 1 : 0);
    }
    close(ready[1]);
    char buffer[512] = {};
    const ssize_t n = read(ready[0], buffer, sizeof buffer - 1);
    close(ready[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second copy opened the database";
    EXPECT_TRUE(
        QString::fromUtf8(buffer, int(std::max<ssize_t>(n, 0))).contains(u"open in another copy"_s))
        << buffer;
    EXPECT_EQ(test::fileBytes(path + u"/preferences.plist"_s), preferences);

    DocumentHarness::addComic(*first->context(), u"Second"_s);
    PackageError error;
    EXPECT_TRUE(first->save(&error));
    first->close();
    auto reopened = h.open(path);
    ASSERT_NE(reopened, nullptr) << "the lock goes with the close";
    EXPECT_EQ(DocumentHarness::titles(*reopened->context()),
              (QStringList{u"First"_s, u"Second"_s}));
    reopened->close();
}

// 10. Updating a section keeps every (person, role) pair: a person who writes and draws keeps
//     both credits.
TEST(DataSafety, ASectionKeepsEachPersonAndRole)
{
    DocumentHarness h;
    const QString path = h.makePackage({u"Anthology"_s});
    CBComicApplicationDelegate metadata;
    metadata.init();
    const QByteArray xml = "<section><title>Story</title><credits>"
                           "<credit><roleid>dfWriter</roleid><person><displayname>P</displayname>"
                           "</person></credit><credit><roleid>dfArtist</roleid><person>"
                           "<displayname>P</displayname></person></credit></credits></section>";
    {
        auto document = h.open(path);
        model::Context& context = *document->context();
        model::Object* comic = context.fetch({u"Comic"_s}).objects.front();
        auto* story = dynamic_cast<model::CBComicStory*>(
            model::CBItem::newObjectWithEntityName(u"ComicStory"_s, context));
        ASSERT_NE(story, nullptr);
        story->setValueForKey(u"Comic", model::Value(static_cast<model::Reflectable*>(comic)));
        const XmlDocument parsed = *XmlDocument::parse(xml).document;
        story->parseStory(parsed.root(), metadata);
        PackageError error;
        ASSERT_TRUE(document->save(&error)) << error.detail.toStdString();
        document->close();
    }
    auto document = h.open(path);
    EXPECT_EQ(document->context()->count({u"Creator"_s}), 2);
    document->close();
}
