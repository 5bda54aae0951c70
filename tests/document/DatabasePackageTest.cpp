/*
 * Checks how a package folder on disk is named, created, read back and saved. Create and read each
 * take a schema, preferences and a user seed and hand back an open store, while save writes the
 * preferences and sees to the image folder. The preferences object carries settings between these
 * calls, and a PackageError explains a refusal. Besides the answer of a call, the tests look at
 * the folder itself, since a refused call must leave the user's files as they were.
 */
#include "DocumentTestSupport.h"

#include "document/BundleInfo.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/PreferenceKeys.h"
#include "foundation/PropertyList.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/Store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;

namespace
{

// Works out a path only; nothing is made at it. Each test decides what stands there before create
// or read runs, and the "no package" case relies on the path being vacant.
QString newPackagePath(const QString& label)
{
    return DatabasePackage::withExtension(test::freshFolder(label) + u"/My Comics"_s);
}

// Hidden entries are listed too, so a stray dot file would show up. Sorting by name lets two
// listings be compared as a whole, and a path that does not exist gives an empty list.
QStringList packageEntries(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(DatabasePackage, LayoutNames)
{
    // The path is given with a slash at its end. path() answers without it, and the paths of the
    // parts must not contain a double slash.
    const DatabasePackage package(u"/data/Collection.vdxp/"_s);
    EXPECT_EQ(package.path(), u"/data/Collection.vdxp"_s);
    EXPECT_EQ(package.storeFileName(), u"Comic_data"_s);
    EXPECT_EQ(package.storePath(), u"/data/Collection.vdxp/Comic_data"_s);
    EXPECT_EQ(package.preferencesPath(), u"/data/Collection.vdxp/preferences.plist"_s);
    EXPECT_EQ(package.imagesPath(), u"/data/Collection.vdxp/Images"_s);
    // The name without its extension, then " - ", then the full folder name.
    EXPECT_EQ(package.theCollectionString(), u"Collection - Collection.vdxp"_s);
    EXPECT_EQ(DatabasePackage::withExtension(u"/a/X"_s), u"/a/X.vdxp"_s);
    // An extension already present is not added twice, so applying withExtension again is
    // harmless.
    EXPECT_EQ(DatabasePackage::withExtension(u"/a/X.vdxp"_s), u"/a/X.vdxp"_s);
}

TEST(DatabasePackage, CreateDirectory)
{
    const QString base = test::freshFolder(u"dirs"_s);
    ASSERT_TRUE(test::writeBytes(base + u"/file"_s, "x"));
    struct Row {
        QString path;
        bool made;
    };
    // The order of the rows matters: the first a/b/c makes all three levels and the second finds
    // them there. The root answers false although it exists, so the answer is more than a test for
    // existence. The last two rows run into the plain file, once at the path itself and once as a
    // parent.
    const Row rows[] = {
        {QString(), false},         {u"/"_s, false},
        {base + u"/a/b/c"_s, true}, {base + u"/a/b/c"_s, true}, // existing is fine
        {base + u"/file"_s, false}, {base + u"/file/below"_s, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DatabasePackage::createDirectory(row.path), row.made) << row.path.toStdString();
}

TEST(DatabasePackage, NewPackageOpensAgainWithItsContents)
{
    const QString path = newPackagePath(u"new"_s);
    const DatabasePackage package(path);
    const model::Schema schema = test::noteSchema();
    {
        // These live only inside this block. The store is destroyed at its end, so the listing
        // below shows what a closed package leaves, and the later read starts from the disk with
        // empty preferences.
        DocumentPreferences prefs;
        PackageError error;
        std::unique_ptr<model::Store> store =
            package.create(schema, prefs, BundleInfo::userSeed(), &error);
        ASSERT_TRUE(store) << error.message.toStdString() << error.detail.toStdString();
        store->mainConnection().exec("INSERT INTO note (title) VALUES ('Watchmen #1')");
        // Set under its literal key but looked up below through kDatabaseGUID, which ties the
        // constant to the name used in the file. The value is 2 x 16 = 32 characters long.
        prefs.setValue(u"kSyncPersistDBGUID"_s, u"ab"_s.repeated(16));
        ASSERT_TRUE(package.save(prefs, &error));
    }
    // SQLite names its side files after the database with a dash, such as Comic_data-journal or
    // Comic_data-wal. None of the package's own names has a dash, so this filter finds just those.
    EXPECT_EQ(packageEntries(path).filter(u"-"_s).size(), 0) << "no journal left behind";
    EXPECT_TRUE(packageEntries(path).contains(u"Comic_data"_s));
    EXPECT_TRUE(packageEntries(path).contains(u"preferences.plist"_s));
    EXPECT_TRUE(QFileInfo(package.imagesPath()).isDir());

    DocumentPreferences prefs;
    PackageError error;
    std::unique_ptr<model::Store> store =
        package.read(schema, prefs, BundleInfo::userSeed(), &error);
    ASSERT_TRUE(store) << error.message.toStdString();
    EXPECT_EQ(prefs.origin(), DocumentPreferences::Origin::Read);
    EXPECT_EQ(store->mainConnection().scalar("SELECT count(*) FROM note"), 1);
    struct Row {
        const char* key;
        QVariant expected;
    };
    // Only the GUID was set by this test; the other three values have to be supplied by the
    // package code.
    const Row rows[] = {
        {DocumentKeys::kApplicationVersion, BundleInfo::bundleVersion()},
        {DocumentKeys::kDatabaseVersion, BundleInfo::databaseVersionText()},
        {DocumentKeys::kDatabaseGUID, u"ab"_s.repeated(16)},
        {DocumentKeys::kAutoIncrementIndexNumber, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(prefs.value(QString::fromLatin1(row.key)), row.expected) << row.key;
}

TEST(DatabasePackage, CreateNeverReplacesWhatIsThere)
{
    const model::Schema schema = test::noteSchema();
    struct Row {
        const char* name;
        bool file;       // a plain file at the path
        bool folderItem; // a folder holding something
        bool created;
    };
    // What decides is whether something would be lost: a file or a filled folder is refused, while
    // an empty folder is taken over.
    const Row rows[] = {
        {"plain file", true, false, false},
        {"folder with contents", false, true, false},
        {"empty folder", false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The label is the same for each row, so freshFolder must not hand back the previous row's
        // package: the plain file of the first row would make mkpath fail in the second.
        const QString path = newPackagePath(u"exists"_s);
        if (row.file) {
            ASSERT_TRUE(test::writeBytes(path, "mine"));
        } else {
            ASSERT_TRUE(QDir().mkpath(path));
        }
        if (row.folderItem) {
            ASSERT_TRUE(test::writeBytes(path + u"/notes.txt"_s, "mine"));
        }

        DocumentPreferences prefs;
        PackageError error;
        // The store is a temporary, closed again as soon as it has been turned into a bool.
        const bool created =
            bool(DatabasePackage(path).create(schema, prefs, BundleInfo::userSeed(), &error));
        EXPECT_EQ(created, row.created);
        if (!row.created) {
            EXPECT_TRUE(error.message.contains(u"already exists"_s)) << error.message.toStdString();
            EXPECT_EQ(test::fileBytes(row.file ? path : path + u"/notes.txt"_s), "mine");
            // For the filled folder this shows that the refusal came before a store was put beside
            // the notes.
            EXPECT_FALSE(QFileInfo::exists(path + u"/Comic_data"_s));
        }
    }
}

TEST(DatabasePackage, RefusedPackagesAreLeftUntouched)
{
    const model::Schema schema = test::noteSchema();
    struct Row {
        const char* name;
        bool folder;
        QByteArray store; // empty: no store file
        QString messageNames;
    };
    // Each row gets one stage further than the one before: no folder, a folder without a store,
    // and a store file that SQLite cannot use. The message has to tell these apart.
    const Row rows[] = {
        {"no package", false, {}, u"is not a database"_s},
        {"package without its store", true, {}, u"\"Comic_data\" is missing"_s},
        {"store that is no database", true, "not sqlite at all, just some text that is long",
         u"cannot be opened"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = newPackagePath(u"refused"_s);
        if (row.folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        }
        if (!row.store.isEmpty()) {
            ASSERT_TRUE(test::writeBytes(path + u"/Comic_data"_s, row.store));
        }
        // Taken before the read. In the second row the list is empty, so a store created merely by
        // opening it, as SQLite does by default, would be noticed.
        const QStringList before = packageEntries(path);

        DocumentPreferences prefs;
        PackageError error;
        EXPECT_FALSE(DatabasePackage(path).read(schema, prefs, BundleInfo::userSeed(), &error));
        EXPECT_TRUE(error.message.contains(row.messageNames)) << error.message.toStdString();
        EXPECT_FALSE(error.suggestion.isEmpty());
        // A refused read leaves the caller's preferences unfilled, without even seeded values.
        EXPECT_FALSE(prefs.hasDictionary());
        EXPECT_EQ(packageEntries(path), before);
        if (!row.store.isEmpty()) {
            EXPECT_EQ(test::fileBytes(path + u"/Comic_data"_s), row.store);
        }
    }
}

TEST(DatabasePackage, UnreadablePreferencesAreKeptAsideAndReseeded)
{
    const model::Schema schema = test::noteSchema();
    const QString path = newPackagePath(u"corrupt"_s);
    const DatabasePackage package(path);
    {
        DocumentPreferences prefs;
        // A null error is accepted when the caller wants no details. The returned store is gone at
        // the end of the statement, so the package is closed when its preferences are damaged
        // below.
        ASSERT_TRUE(package.create(schema, prefs, BundleInfo::userSeed(), nullptr));
    }
    // The tags are never closed, so parsing fails while the store beside the file stays good.
    ASSERT_TRUE(test::writeBytes(package.preferencesPath(), "<plist><dict><key>"));

    DocumentPreferences prefs;
    PackageError error;
    ASSERT_TRUE(package.read(schema, prefs, BundleInfo::userSeed(), &error));
    EXPECT_EQ(prefs.origin(), DocumentPreferences::Origin::Recovered);
    // Only the start of the name is fixed, so the file is searched for by its prefix.
    const QStringList aside = test::entriesStartingWith(path, u"preferences.plist.corrupt-"_s);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(test::fileBytes(path + u"/"_s + aside.first()), "<plist><dict><key>");
    // Nothing here calls save, so the read itself must have written the seeded values to disk, not
    // just kept them in memory.
    const QVariantMap written = PropertyList::read(package.preferencesPath())->toMap();
    EXPECT_EQ(written.value(u"kPreferencesApplicationVersion"_s).toString(),
              BundleInfo::bundleVersion());
    EXPECT_TRUE(written.value(u"kPreferencesAutoIncrementIndexNumber"_s).toBool());
}

TEST(DatabasePackage, SaveMakesTheImagesFolderAgain)
{
    const QString path = newPackagePath(u"save"_s);
    const DatabasePackage package(path);
    DocumentPreferences prefs;
    std::unique_ptr<model::Store> store =
        package.create(test::noteSchema(), prefs, BundleInfo::userSeed(), nullptr);
    ASSERT_TRUE(store);
    ASSERT_TRUE(QDir(package.imagesPath()).removeRecursively());
    // A changed value shows that save writes the preferences as well as making the folder.
    prefs.setValue(u"kPreferencesIndexNumber"_s, 42);

    PackageError error;
    ASSERT_TRUE(package.save(prefs, &error)) << error.message.toStdString();
    EXPECT_TRUE(QFileInfo(package.imagesPath()).isDir());
    EXPECT_EQ(
        PropertyList::read(package.preferencesPath())->toMap().value(u"kPreferencesIndexNumber"_s),
        QVariant(42));

    // A file in the way of the folder is not removed; the failure is reported.
    ASSERT_TRUE(QDir(package.imagesPath()).removeRecursively());
    ASSERT_TRUE(test::writeBytes(package.imagesPath(), "cover"));
    EXPECT_FALSE(package.save(prefs, &error));
    EXPECT_TRUE(error.message.contains(u"image folder"_s)) << error.message.toStdString();
    EXPECT_EQ(test::fileBytes(package.imagesPath()), "cover");
}
