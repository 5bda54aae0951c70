/*
 * Checks, against real folders on disk, how the settings file of a package is read, seeded,
 * merged, set aside when unreadable and written again. The tests prepare a folder, call
 * readOrCreate on it and compare the dictionary held in memory with what PropertyList reads back
 * from the file. The seed and the existing settings share keys with different values, so a merge
 * that overwrites shows at once. The last test works through a whole open document instead,
 * because it is about when a database save touches the file.
 */
#include "DocumentHarness.h"
#include "DocumentTestSupport.h"

#include "document/DocumentPreferences.h"
#include "document/PreferenceKeys.h"
#include "foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimeZone>

#include <functional>
#include <optional>

#include <sys/stat.h>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;

namespace
{

using Origin = DocumentPreferences::Origin;

// Two of these keys also occur in kExisting with other values (the index number is 1 here and 57
// there), while the auto-increment key occurs only here. One seed can therefore show both that
// held values survive and that absent ones are filled in.
const QVariantMap kSeed{{u"kPreferencesAutoIncrementIndexNumber"_s, true},
                        {u"kPreferencesIndexNumber"_s, 1},
                        {u"kPreferencesDeletedGUIDs"_s, QVariantList{}}};

QString prefsFile(const QString& package)
{
    return package + u"/preferences.plist"_s;
}

// What an existing, synced database keeps in its preferences.
const QVariantMap kExisting{{u"kSyncPersistDBGUID"_s, u"0123456789abcdef0123456789abcdef"_s},
                            {u"kPreferencesDeletedGUIDs"_s, QVariantList{u"A-1"_s, u"B-2"_s}},
                            {u"kPreferencesIndexNumber"_s, 57},
                            {u"kSyncPersistLastUpdateCount"_s, 12}};

} // namespace

TEST(DocumentPreferences, ReadsOrSeedsThePackagesFile)
{
    // The time is passed in so that the name of a file set aside can be foretold: 12 December
    // 2026, 08:30:05 UTC becomes the suffix 20261212-083005.
    const QDateTime now(QDate(2026, 12, 12), QTime(8, 30, 5), QTimeZone::utc());
    // The length has to be given because the first byte is zero: without it QByteArray would stop
    // there and be empty. The 20 bytes are the 19 characters written here and the zero that ends
    // the literal.
    const QByteArray garbage("\x00\x01 this is no plist", 20);
    // Well-formed as a property list, but its root is an array. Settings need a dictionary at the
    // root, so this row must end in the same recovery as unparsable bytes.
    const QByteArray arrayRoot("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");
    struct Row {
        const char* name;
        std::optional<QByteArray> file; // nothing: no file at all
        Origin origin;
        QVariantMap expected;
    };
    QVariantMap seeded = kSeed;
    // The version is not part of the seed; it comes from the third argument of readOrCreate. It is
    // expected only where the file was made anew, so the "readable" row compares with kExisting
    // alone.
    seeded.insert(u"kPreferencesApplicationVersion"_s, u"9.8.7"_s);
    const Row rows[] = {
        {"no file", std::nullopt, Origin::Seeded, seeded},
        {"readable", *PropertyList::toXml(kExisting), Origin::Read, kExisting},
        {"garbage", garbage, Origin::Recovered, seeded},
        {"not a dictionary", arrayRoot, Origin::Recovered, seeded},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString package = test::freshFolder(u"prefs"_s);
        if (row.file) {
            ASSERT_TRUE(test::writeBytes(prefsFile(package), *row.file));
        }

        DocumentPreferences prefs;
        EXPECT_EQ(prefs.readOrCreate(package, kSeed, u"9.8.7"_s, now), row.origin);
        EXPECT_EQ(prefs.dictionary(), row.expected);
        // A seed is on disk at once; a file that was read is left as it was.
        EXPECT_EQ(PropertyList::read(prefsFile(package))->toMap(), row.expected);

        const QStringList aside =
            test::entriesStartingWith(package, u"preferences.plist.corrupt-"_s);
        // Only recovery leaves a second file behind. It must hold the original bytes unchanged,
        // since the seed has by then taken the place of preferences.plist and this copy is all
        // that is left of the old content.
        if (row.origin == Origin::Recovered) {
            ASSERT_EQ(aside, QStringList{u"preferences.plist.corrupt-20261212-083005"_s});
            EXPECT_EQ(prefs.keptAsidePath(), package + u"/"_s + aside.first());
            EXPECT_EQ(test::fileBytes(prefs.keptAsidePath()), *row.file);
            EXPECT_FALSE(prefs.problem().isEmpty());
        } else {
            EXPECT_TRUE(aside.isEmpty());
        }
    }
}

TEST(DocumentPreferences, SecondCorruptFileInTheSameSecondGetsItsOwnName)
{
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    const QString package = test::freshFolder(u"twice"_s);
    // Both rounds use the same folder and the same time. The first round ends with "first" set
    // aside and a seed in its place; the second overwrites that seed with "second", whose aside
    // name is then already taken. It has to get the suffix -2 instead of replacing the earlier
    // copy.
    for (const QByteArray& content : {QByteArray("first"), QByteArray("second")}) {
        ASSERT_TRUE(test::writeBytes(prefsFile(package), content));
        DocumentPreferences prefs;
        EXPECT_EQ(prefs.readOrCreate(package, kSeed, u"1"_s, now), Origin::Recovered);
    }
    const QString base = package + u"/preferences.plist.corrupt-20260102-030405"_s;
    EXPECT_EQ(test::fileBytes(base), QByteArray("first"));
    EXPECT_EQ(test::fileBytes(base + u"-2"_s), QByteArray("second"));
}

TEST(DocumentPreferences, SeedFillsMissingKeysOnly)
{
    const QString package = test::freshFolder(u"merge"_s);
    ASSERT_TRUE(PropertyList::write(prefsFile(package), kExisting));
    DocumentPreferences prefs;
    ASSERT_EQ(prefs.readOrCreate(package, kSeed, u"1"_s), Origin::Read);

    // Both ways of seeding an opened database keep what it holds.
    for (const bool throughRead : {false, true}) {
        SCOPED_TRACE(throughRead ? "readOrCreate without a path" : "addMissing");
        // With an empty path readOrCreate has no file to turn to and must work on the dictionary
        // already held, as addMissing does.
        if (throughRead)
            prefs.readOrCreate(QString(), kSeed, u"1"_s);
        else
            prefs.addMissing(kSeed);
        struct Row {
            QString key;
            QVariant expected;
        };
        // The first four values come from the file and must win over the seed, so the index number
        // stays 57 and does not fall back to 1. The last key is absent from the file and takes the
        // seed's value.
        const Row rows[] = {
            {u"kSyncPersistDBGUID"_s, kExisting.value(u"kSyncPersistDBGUID"_s)},
            {u"kPreferencesDeletedGUIDs"_s, kExisting.value(u"kPreferencesDeletedGUIDs"_s)},
            {u"kPreferencesIndexNumber"_s, 57},
            {u"kSyncPersistLastUpdateCount"_s, 12},
            {u"kPreferencesAutoIncrementIndexNumber"_s, true},
        };
        for (const Row& row : rows)
            EXPECT_EQ(prefs.value(row.key), row.expected) << row.key.toStdString();
    }
    ASSERT_TRUE(prefs.savePreferencesToFile());
    EXPECT_EQ(PropertyList::read(prefsFile(package))->toMap().value(u"kSyncPersistDBGUID"_s),
              kExisting.value(u"kSyncPersistDBGUID"_s));
}

TEST(DocumentPreferences, RereadingWritesTheHeldDictionaryFirst)
{
    const QString first = test::freshFolder(u"first"_s);
    const QString second = test::freshFolder(u"second"_s);
    DocumentPreferences prefs;
    prefs.readOrCreate(first, kSeed, u"1"_s);
    prefs.setValue(u"Unsaved"_s, 5);

    // Moving to another package replaces the dictionary, so the unsaved value 5 must first reach
    // the file of the package it belongs to. It must not be carried over into the second one.
    prefs.readOrCreate(second, kSeed, u"1"_s);
    EXPECT_EQ(PropertyList::read(prefsFile(first))->toMap().value(u"Unsaved"_s), QVariant(5));
    EXPECT_FALSE(prefs.value(u"Unsaved"_s).isValid());
    EXPECT_EQ(prefs.filePath(), prefsFile(second));

    prefs.setValue(u"Later"_s, 6);
    // Dropping follows the same rule: what is held is written to the current file before the
    // dictionary goes.
    prefs.drop();
    EXPECT_FALSE(prefs.hasDictionary());
    EXPECT_EQ(PropertyList::read(prefsFile(second))->toMap().value(u"Later"_s), QVariant(6));
}

TEST(DocumentPreferences, FailedWriteIsReportedAndKeepsTheDictionary)
{
    const QString package = test::freshFolder(u"gone"_s);
    DocumentPreferences prefs;
    prefs.readOrCreate(package, kSeed, u"1"_s);
    // The package vanished (a removed disk): the write fails, the values stay for the next try.
    QDir(package).removeRecursively();

    prefs.setValue(u"Kept"_s, 1);
    EXPECT_FALSE(prefs.savePreferencesToFile());
    EXPECT_EQ(prefs.value(u"Kept"_s), QVariant(1));
    // The value is not set again before the second try: the retry must write it from the
    // dictionary that outlived the failed one. The folder has to exist first, as saving reports
    // false while it is gone.
    ASSERT_TRUE(QDir().mkpath(package));
    EXPECT_TRUE(prefs.savePreferencesToFile());
    EXPECT_EQ(PropertyList::read(prefsFile(package))->toMap().value(u"Kept"_s), QVariant(1));
}

// Every save of the database asks for its settings file, and writing it (synced to disk while the
// user waits for the window) cost a save of many comics up to a tenth of a second: it is written
// when it would say something else, or is missing, and left as it is otherwise.
TEST(DocumentPreferences, ASaveWritesTheSettingsFileOnlyWhenItWouldChange)
{
    test::DocumentHarness h;
    const QString path = h.makePackage({u"Before"_s});
    auto document = h.open(path);
    ASSERT_NE(document, nullptr);
    const QString file = prefsFile(path);
    // The file is replaced whole when written: a write gives it another inode.
    const auto inode = [&file] {
        struct stat info {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const auto save = [&document] {
        PackageError error;
        EXPECT_TRUE(document->save(&error)) << error.detail.toStdString();
    };
    save(); // what opening set is written by now

    const struct {
        const char* name;
        std::function<void()> before;
        std::optional<bool> written; // none: a removed file's inode may be given out again
    } cases[] = {
        {"a comic added", [&] { test::DocumentHarness::addComic(*document->context(), u"New"_s); },
         false},
        {"nothing changed", [] {}, false},
        {"a setting changed",
         [&] { document->preferences().setPreference(42, u"kPreferencesIndexNumber"_s); }, true},
        {"the file removed by hand", [&] { QFile::remove(file); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the case's own step, because one of them removes the file. Zero stands for
        // a file that is missing, so the assertion also makes sure each case starts with one on
        // disk.
        const ino_t was = inode();
        ASSERT_NE(was, ino_t(0));
        c.before();
        save();
        if (c.written) {
            EXPECT_EQ(inode() != was, *c.written);
        }
        // Checked for all the cases, also where no write is expected: leaving the file alone is
        // right only if it already says what the dictionary says.
        const auto held = PropertyList::read(file);
        ASSERT_TRUE(held.has_value());
        EXPECT_EQ(held->toMap(), document->documentPreferences().dictionary());
    }
}
