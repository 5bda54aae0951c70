// Opening, loading and closing a database document without its windows.

#include "DocumentHarness.h"

#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/DocumentSchema.h"
#include "document/PreferenceKeys.h"
#include "foundation/PropertyList.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/UserDefinedFields.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/Store.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;
using test::DocumentHarness;

namespace
{

// Reads the file on disk, not the document's own copy, so the tests see what was really written.
// When nothing can be read the map is empty, and a lookup in it gives an invalid value.
QVariantMap storedPreferences(const QString& package)
{
    const auto stored = PropertyList::read(package + u"/preferences.plist"_s);
    return stored ? stored->toMap() : QVariantMap();
}

// Replaces the whole file: keys not in values are gone afterwards. A failed write marks the test
// as failed but leaves only this helper, so the caller runs on.
void writePreferences(const QString& package, const QVariantMap& values)
{
    ASSERT_TRUE(PropertyList::write(package + u"/preferences.plist"_s, values));
}

// Returns the series numbers in the order of their display names, because the fetch asks for no
// order. The names are compared as text, so S1 to S9 sort as expected, while S10 would come before
// S2.
std::vector<qint64> seriesNumbers(model::Context& context)
{
    model::FetchRequest request;
    request.entityName = u"Series"_s;
    std::vector<std::pair<QString, qint64>> named;
    for (model::Object* object : context.fetch(request).objects)
        named.emplace_back(object->valueForKey(u"DisplayName").toString(),
                           object->valueForKey(u"UniqueID").toInt());
    std::sort(named.begin(), named.end());
    std::vector<qint64> numbers;
    for (const auto& [name, number] : named)
        numbers.push_back(number);
    return numbers;
}

} // namespace

// Both files are removed so that the refusal can be told apart from a partial open: an open that
// got as far as the preferences would have written them anew.
TEST(CBDocument, RefusesAPackageWithoutItsStoreAndLeavesItAsItWas)
{
    DocumentHarness h;
    const QString path = h.makePackage();
    QFile::remove(path + u"/Comic_data"_s);
    QFile::remove(path + u"/preferences.plist"_s);

    auto document = h.newDocument();
    PackageError error;
    EXPECT_FALSE(document->readFromURL(path, &error));
    EXPECT_TRUE(error.message.contains(u"Comic_data"_s)) << error.message.toStdString();
    EXPECT_FALSE(error.suggestion.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path + u"/preferences.plist"_s));
    // A refused read must leave no half-built context behind.
    EXPECT_EQ(document->context(), nullptr);
}

TEST(CBDocument, ADamagedStoreIsRefusedAfterTheItemsReadBesideItsCheck)
{
    DocumentHarness h;
    QStringList titles;
    // Many long titles make the store span enough pages for the damage below to reach its tables.
    for (int i = 0; i < 200; ++i)
        titles << u"Comic number %1 with a title long enough to fill pages"_s.arg(i);
    const QString path = h.makePackage(titles);
    {
        // A first, clean open proves that the items can be read before the damage. The document
        // goes at the end of the block, before the file is rewritten beneath it.
        auto document = h.open(path);
        ASSERT_TRUE(document);
        EXPECT_EQ(DocumentHarness::titles(*document->context()).size(), titles.size());
    }
    const QString store = path + u"/Comic_data"_s;
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // More than 32768 bytes means that the loop below damages at least seven blocks.
    ASSERT_GT(bytes.size(), 8 * 4096);
    // Starts at 4096 so that the first block, with the SQLite file header, stays whole and the
    // file still looks like a database. In each later block the first 64 bytes are overwritten,
    // such as 4096 to 4159 and then 8192 to 8255.
    for (qsizetype page = 4096; page + 64 < bytes.size(); page += 4096)
        bytes.replace(page, 64, QByteArray(64, char(0x5a)));
    file.seek(0);
    file.write(bytes);
    file.close();
    // Taken after the good open, which may itself have written preferences, so that the comparison
    // at the end covers the refused open alone.
    const QVariantMap preferences = storedPreferences(path);

    auto document = h.newDocument();
    PackageError error;
    EXPECT_FALSE(document->readFromURL(path, &error));
    EXPECT_TRUE(error.message.contains(u"cannot be opened"_s)) << error.message.toStdString();
    EXPECT_TRUE(error.detail.contains(u"damaged"_s)) << error.detail.toStdString();
    EXPECT_EQ(document->context(), nullptr);
    QFile after(store);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The refused store must stay byte for byte as it was found, with no attempt at repair.
    EXPECT_EQ(after.readAll(), bytes);
    EXPECT_EQ(storedPreferences(path), preferences);
}

// Each row writes its preferences into a fresh package and reads it once. The result is checked
// both on the document and in the file, where the current versions must be recorded whatever was
// stored before.
TEST(CBDocument, OpeningRecordsVersionsSyncIdentityAndDeletedItems)
{
    DocumentHarness h;
    const struct {
        const char* name;
        QVariantMap stored;
        bool migrates;
        bool keepsGuid;
    } cases[] = {
        {"no recorded version, no identity", {}, true, false},
        {"same version, own identity",
         {{u"kPreferencesDatabaseVersion"_s, BundleInfo::databaseVersionText()},
          {u"kSyncPersistDBGUID"_s, u"0123456789abcdef0123456789abcdef"_s},
          {u"kPreferencesDeletedGUIDs"_s, QVariantList{u"gone-1"_s, u"gone-2"_s}}},
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = h.makePackage();
        writePreferences(path, c.stored);
        auto document = h.newDocument();
        PackageError error;
        ASSERT_TRUE(document->readFromURL(path, &error)) << error.detail.toStdString();
        // The answer reflects the version found at the start of the read. It stays true in the
        // first row even though the file already names the current version by now.
        EXPECT_EQ(document->shouldMigrate(), c.migrates);

        const QVariantMap after = storedPreferences(path);
        EXPECT_EQ(after.value(u"kPreferencesDatabaseVersion"_s).toString(),
                  BundleInfo::databaseVersionText());
        EXPECT_EQ(after.value(u"kPreferencesApplicationVersion"_s).toString(),
                  BundleInfo::bundleVersion());
        // Neither row stores this key, so the -1 has to be filled in by the open.
        EXPECT_EQ(after.value(u"kSyncPersistLastUpdateCount"_s).toInt(), -1);
        const QString guid = after.value(u"kSyncPersistDBGUID"_s).toString();
        // An existing identity is kept as it is; without one, the open makes a new one of 32
        // lower-case hexadecimal digits.
        if (c.keepsGuid)
            EXPECT_EQ(guid, c.stored.value(u"kSyncPersistDBGUID"_s).toString());
        else
            EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(guid).hasMatch())
                << guid.toStdString();
        // Empty in the first row, which checks that a missing key means no deleted items.
        const QStringList deleted = c.stored.value(u"kPreferencesDeletedGUIDs"_s).toStringList();
        EXPECT_EQ(document->deletedCollectibles(), deleted);
        document->close();
    }
}

// The running-number switch missing from an existing database: the seed adds what is missing
// and replaces nothing, so the sync identity and the deleted ids survive.
TEST(CBDocument, SeedFillsMissingKeysOnly)
{
    DocumentHarness h;
    const QString path = h.makePackage();
    // The values differ from what a new database would get, so a seed that overwrote one of them
    // would show. The last key checks that entries unrelated to the others are carried along as
    // well.
    const QVariantMap own{{u"kSyncPersistDBGUID"_s, u"ffffffffffffffffffffffffffffffff"_s},
                          {u"kPreferencesDeletedGUIDs"_s, QVariantList{u"gone"_s}},
                          {u"kPreferencesIndexNumber"_s, 41},
                          {u"kSomeOtherSubsystem"_s, u"kept"_s}};
    writePreferences(path, own);
    auto document = h.open(path);
    ASSERT_TRUE(document);

    const QVariantMap after = storedPreferences(path);
    // QVariant compares numbers by value, so 41 still matches if the file gives it back as another
    // integer type.
    for (auto it = own.begin(); it != own.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_TRUE(after.value(u"kPreferencesAutoIncrementIndexNumber"_s).toBool());
    // Going through the real seed keeps this check complete when keys are added to it.
    const QVariantMap seed = BundleInfo::userSeed();
    for (auto it = seed.begin(); it != seed.end(); ++it)
        EXPECT_TRUE(after.contains(it.key())) << it.key().toStdString();
}

// Preferences that cannot be parsed do not stop the open. The file is moved aside under a new name
// with its bytes intact, and a fresh one is written in its place.
TEST(CBDocument, UnreadablePreferencesAreKeptAsideAndReseeded)
{
    DocumentHarness h;
    const QString path = h.makePackage(QStringList{u"Kept"_s});
    ASSERT_TRUE(test::writeBytes(path + u"/preferences.plist"_s, "not a property list"));
    auto document = h.open(path);
    ASSERT_TRUE(document);
    const QStringList aside = test::entriesStartingWith(path, u"preferences.plist.corrupt-"_s);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(test::fileBytes(path + u"/"_s + aside.first()), "not a property list");
    EXPECT_EQ(document->documentPreferences().origin(), DocumentPreferences::Origin::Recovered);
    // The old identity cannot be read any more, so the database must have been given a new one.
    EXPECT_FALSE(storedPreferences(path).value(u"kSyncPersistDBGUID"_s).toString().isEmpty());
    // The items live in the store, not in the preferences, and so come through untouched.
    EXPECT_EQ(DocumentHarness::titles(*document->context()), QStringList{u"Kept"_s});
}

TEST(CBDocument, DuplicateSeriesNumbersAreRenumberedAfterLoading)
{
    DocumentHarness h;
    const QString path = h.makePackage();
    {
        auto document = h.open(path);
        ASSERT_TRUE(document);
        model::Context& context = *document->context();
        // Three series share the number 2, and 5 is the highest number, from which the new ones
        // are counted on.
        const qint64 numbers[] = {1, 2, 2, 2, 5};
        for (int i = 0; i < 5; ++i) {
            auto* series = model::CBItem::newObjectWithEntityNameWithDisplayName(
                u"Series"_s, u"S%1"_s.arg(i + 1), context);
            series->setUniqueID(numbers[i]);
        }
        PackageError error;
        ASSERT_TRUE(document->save(&error)) << error.detail.toStdString();
        // Saving does not touch the duplicates; the renumbering belongs to the next load.
        EXPECT_EQ(seriesNumbers(context), (std::vector<qint64>{1, 2, 2, 2, 5}));
    }
    auto document = h.open(path);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->state(), CBDocument::State::Ready);
    // The first 2 keeps its number. The other two get the numbers after the highest one, 5 + 1 = 6
    // and then 7, while the free 3 and 4 are not used.
    EXPECT_EQ(seriesNumbers(*document->context()), (std::vector<qint64>{1, 2, 6, 7, 5}));
    document->close();
    // Saved: the next open finds them so.
    auto again = h.open(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(seriesNumbers(*again->context()), (std::vector<qint64>{1, 2, 6, 7, 5}));
}

// A database recorded with version 7 has its old user text moved into a user-defined field when it
// opens. The version is then recorded as current, so a second open must leave the old field alone.
TEST(CBDocument, OlderUserFieldsAreConvertedOnce)
{
    DocumentHarness h;
    // Has to be in place before the converting open: the new field takes its name, Shelf, from
    // this file and is looked up by that name below.
    ASSERT_TRUE(PropertyList::write(h.support + u"/comic_fieldnames.tav"_s,
                                    QVariantMap{{u"144"_s, u"Shelf"_s}}));
    const QString path = h.makePackage();
    {
        auto document = h.open(path);
        auto* comic = DocumentHarness::addComic(*document->context(), u"Old"_s);
        comic->setValueForKey(u"UserText1"_s, u"top shelf"_s);
        PackageError error;
        ASSERT_TRUE(document->save(&error));
    }
    QVariantMap prefs = storedPreferences(path);
    // The package was made with the current version, so it is set back to 7, just under the limit
    // of 8 at which conversion stops.
    prefs.insert(u"kPreferencesDatabaseVersion"_s, u"7"_s);
    writePreferences(path, prefs);

    auto document = h.open(path);
    ASSERT_TRUE(document);
    model::FetchRequest request;
    request.entityName = u"Comic"_s;
    model::Object* comic = document->context()->fetch(request).objects.at(0);
    // The text is moved, not copied: the old field ends up empty and the new one holds "top
    // shelf".
    EXPECT_TRUE(comic->valueForKey(u"UserText1").toString().isEmpty());
    const auto field = document->userDefinedFields().findUserDefinedFieldByFieldName(u"Shelf"_s);
    ASSERT_TRUE(field);
    // The value is stored on the comic under the field's meta key with a suffix for its type, here
    // a string.
    EXPECT_EQ(comic->valueForKey(field->metaKey + u"xUDFxstring"_s).toString(), u"top shelf"_s);

    // Recorded as converted: a text typed later into the old field stays where it is.
    comic->setValueForKey(u"UserText1"_s, u"typed later"_s);
    PackageError error;
    ASSERT_TRUE(document->save(&error));
    document->close();
    auto again = h.open(path);
    // Fetched anew, because the earlier comic belonged to the context of the document that was
    // closed.
    model::Object* reread = again->context()->fetch(request).objects.at(0);
    EXPECT_EQ(reread->valueForKey(u"UserText1").toString(), u"typed later"_s);
}

TEST(CBDocument, SearchTextsAreCheckedOncePerDatabase)
{
    DocumentHarness h;
    const QString path = h.makePackage(QStringList{u"One"_s});
    // A new database does not carry the mark yet, so the true value below can only come from the
    // open.
    EXPECT_FALSE(storedPreferences(path).value(u"kCheckForOldSearchStrings"_s).toBool());
    auto document = h.open(path);
    EXPECT_TRUE(storedPreferences(path).value(u"kCheckForOldSearchStrings"_s).toBool());
}

// The first open checks every comic for a search text. Reading each comic's text for that kept
// 100,000 texts in memory and took seconds: when the store holds every text, none is read; a
// comic that lacks one still gets it.
TEST(CBDocument, TheFirstOpenReadsNoSearchTextWhenNoneIsMissing)
{
    // The first row expects that no text is read at all. The other three each lack one text in a
    // different way, as an empty string, a blank or NULL, and expect it to be filled in.
    const struct {
        const char* name;
        const char* storedText; // nullptr: the second comic keeps the text it was saved with
    } cases[] = {{"every comic has its text", nullptr},
                 {"one comic's text is empty", ""},
                 {"one comic's text is a blank", " "},
                 {"one comic has no text", "NULL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentHarness h;
        const QString path = h.makePackage({u"Kept"_s, u"Blanked"_s, u"Also kept"_s});
        const model::EntityMapping& comics = *documentSchemaMapping().forEntity(u"Comic"_s);
        if (c.storedText) {
            // Writes past the model, straight into the table, to get a state that saving a comic
            // would not give. The connection closes with this block, before the document opens the
            // store.
            model::SqliteDatabase db(DatabasePackage(path).storePath(),
                                     model::SqliteDatabase::Mode::ReadWrite);
            // The word NULL becomes the bare SQL keyword, while the other texts are quoted: an
            // empty one gives '' and a blank gives ' '.
            const QString value = QString::fromLatin1(c.storedText) == u"NULL"_s
                                      ? u"NULL"_s
                                      : u"'%1'"_s.arg(QString::fromLatin1(c.storedText));
            db.exec(u"UPDATE \"%1\" SET \"SearchText\" = %2 WHERE \"Title\" = 'Blanked'"_s
                        .arg(comics.table, value)
                        .toUtf8()
                        .constData());
        }
        auto document = h.open(path);
        ASSERT_TRUE(document);
        ASSERT_EQ(document->state(), CBDocument::State::Ready);
        // Looks the column up among the lazy attributes, which are the ones that can be a fault.
        // If SearchText were no longer lazy, the pointer would stay null and the assertion would
        // stop the test.
        const model::PropertyInfo* searchText = nullptr;
        for (const auto& column : comics.lazyAttributes)
            if (column.property->name == u"SearchText")
                searchText = column.property;
        ASSERT_NE(searchText, nullptr);
        model::FetchRequest request;
        request.entityName = u"Comic"_s;
        // Checked for the first row only, since filling in a missing text may load it. A fault
        // means that the text has not been read into memory; the failure message reads the title,
        // which leaves that state alone.
        if (!c.storedText) {
            for (model::Object* comic : document->context()->fetch(request).objects) {
                EXPECT_TRUE(comic->isFault(*searchText))
                    << comic->valueForKey(u"Title").toString().toStdString();
            }
        }
        // Closed first, so that the count below sees what reached the file and not what the
        // objects hold in memory.
        document->close();
        model::SqliteDatabase db(DatabasePackage(path).storePath(),
                                 model::SqliteDatabase::Mode::ReadOnly);
        // Without coalesce a NULL text would slip through, because NULL IN (...) is neither true
        // nor false and the row would not be counted.
        model::SqliteStatement lacking = db.prepare(
            u"SELECT count(*) FROM \"%1\" WHERE coalesce(\"SearchText\", '') IN ('', ' ')"_s.arg(
                comics.table));
        ASSERT_TRUE(lacking.step());
        EXPECT_EQ(lacking.int64(0), 0);
    }
}

// Reading a large table pulls each of its pages through the connection once. Kept in the main
// connection's cache (as large as a save of thousands of items needs), they held 64 MB after
// opening 100,000 comics that nothing read again.
TEST(CBDocument, OpeningLeavesTheReadPagesOutOfTheCache)
{
    DocumentHarness h;
    QStringList titles;
    // 3000 titles of over 2000 characters come to more than 6,000,000 bytes, about twice the limit
    // checked below, so a cache that kept the pages would exceed it.
    const QString filler(2000, u'x');
    for (int i = 0; i < 3000; ++i)
        titles << u"Comic %1 %2"_s.arg(i).arg(filler);
    const QString path = h.makePackage(titles);
    auto document = h.open(path);
    ASSERT_TRUE(document);
    // Goes through all the titles before the cache is measured, so that reading them counts as
    // well.
    ASSERT_EQ(DocumentHarness::titles(*document->context()).size(), titles.size());
    model::SqliteDatabase& db = document->context()->store().mainConnection();
    int used = 0;
    int highest = 0;
    // Asks SQLite for the bytes that the page caches of this connection hold at the moment.
    ASSERT_EQ(sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0),
              SQLITE_OK);
    EXPECT_LT(used, 3 * 1024 * 1024) << "the store holds "
                                     << QFileInfo(DatabasePackage(path).storePath()).size();
    // Saves keep their large cache.
    EXPECT_EQ(db.scalar("PRAGMA cache_size"), -65536);
}

// Loading the window queues the start-up step on the scheduler. Closing before the clock moves
// must leave that step without effect: no ready call, nothing pending and no context.
TEST(CBDocument, AQueuedStartUpStepDoesNothingOnAClosingDocument)
{
    DocumentHarness h;
    const QString path = h.makePackage();
    auto document = h.newDocument();
    int ready = 0;
    document->setReadyHandler([&] { ++ready; });
    PackageError error;
    ASSERT_TRUE(document->readFromURL(path, &error));
    document->windowControllerDidLoadNib();
    EXPECT_EQ(document->state(), CBDocument::State::Starting);
    EXPECT_EQ(document->close(), CBDocument::CloseResult::Closed);
    // Time moves only here, so the queued step had no chance to run before the close.
    h.scheduler.advance(std::chrono::milliseconds(10));
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(h.scheduler.pendingCount(), 0u);
    EXPECT_EQ(document->state(), CBDocument::State::Closed);
    EXPECT_EQ(document->context(), nullptr);
}

// A close asked for inside an insertion (which may run a nested event loop) is carried out when
// the insertion ends, not by blocking on it.
TEST(CBDocument, CloseDuringAnInsertionWaitsForItsEnd)
{
    DocumentHarness h;
    const QString path = h.makePackage();
    auto document = h.open(path);
    int closed = 0;
    document->setClosedHandler([&] { ++closed; });
    {
        // While this object lives, the document counts as being in an insertion; leaving the block
        // ends it.
        CBDocument::Insertion insertion(*document);
        EXPECT_EQ(document->close(), CBDocument::CloseResult::Deferred);
        EXPECT_TRUE(document->isClosing());
        // The insertion goes on with an open store.
        DocumentHarness::addComic(*document->context(), u"Inserted"_s);
        PackageError error;
        // The deferred close must not have shut the store, or the item just added would be lost.
        EXPECT_TRUE(document->save(&error));
        // Time alone must not carry out the close while the insertion is still open.
        h.scheduler.advance(std::chrono::milliseconds(10));
        EXPECT_EQ(closed, 0);
    }
    // The end of the insertion only schedules the close. It runs when the scheduler next advances,
    // not inside the destructor.
    EXPECT_EQ(closed, 0);
    h.scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(document->state(), CBDocument::State::Closed);
    auto again = h.open(path);
    // The item added after the close was asked for has reached the store.
    EXPECT_EQ(DocumentHarness::titles(*again->context()), QStringList{u"Inserted"_s});
}

TEST(CBDocument, NewDatabaseOpensAgainWithItsPickLists)
{
    DocumentHarness h;
    const QString path = h.makePackage(QStringList{u"First"_s});
    for (const char* entry : {"Comic_data", "preferences.plist", "Images"})
        EXPECT_TRUE(QFileInfo::exists(path + u"/"_s + QLatin1String(entry))) << entry;
    auto document = h.open(path);
    ASSERT_TRUE(document);
    for (const char* entity :
         {"Genre", "Format", "Publisher", "Condition", "Frequency", "Country", "Language"}) {
        model::FetchRequest request;
        request.entityName = QString::fromLatin1(entity);
        // A new database comes with its pick lists filled, so an empty one means that they were
        // not created or did not survive the reopening.
        EXPECT_FALSE(document->context()->fetch(request).objects.empty()) << entity;
    }
    EXPECT_EQ(DocumentHarness::titles(*document->context()), QStringList{u"First"_s});
}

// The values of an older user pick list go only once they live on in a user-defined field.
TEST(CBDocument, OlderPickListValuesAreDeletedOnlyWhenCarriedOver)
{
    DocumentHarness h;
    auto document = h.open(h.makePackage());
    model::Context& context = *document->context();
    model::FetchRequest genres;
    genres.entityName = u"Genre"_s;
    const size_t count = context.fetch(genres).objects.size();
    // With no genres to start from, the checks below would hold without anything being deleted or
    // carried over.
    ASSERT_GT(count, 0u);

    // No user-defined field has this name, so the values have nowhere to live on: nothing is
    // deleted and the answer is 0.
    EXPECT_EQ(CBComicDocument::emptyLookupField(context, u"Genre"_s, u"No such field"_s, u"1"_s),
              0);
    EXPECT_EQ(context.fetch(genres).objects.size(), count);

    model::UserDefinedFields::addUserDefinedField(document->userDefinedFields(), u"UDFxUDFxold"_s,
                                                  u"Old list"_s, 1, u"1"_s, 0, context);
    // Now that a field called "Old list" exists, the genres may go, and the call returns how many
    // were deleted.
    EXPECT_EQ(CBComicDocument::emptyLookupField(context, u"Genre"_s, u"Old list"_s, u"1"_s),
              int(count));
    EXPECT_TRUE(context.fetch(genres).objects.empty());
    model::FetchRequest carried;
    carried.entityName = u"UserDefinedLookupItem"_s;
    carried.predicate = model::Predicate::equals(u"FieldMetaKey", u"UDFxUDFxold"_s);
    // As many lookup items hang on the new field as there were genres, so none was dropped on the
    // way.
    EXPECT_EQ(context.fetch(carried).objects.size(), count);
}

// A store written before items kept their search text gains the column when it opens, keeps
// its items and gets their texts from the start-up maintenance.
TEST(CBDocument, AnOlderStoreGainsTheSearchTextColumn)
{
    DocumentHarness h;
    const QString path = h.makePackage({u"Old"_s, u"Older"_s});
    const QString table = documentSchemaMapping().forEntity(u"Comic"_s)->table;
    {
        // Turns a current store into an older one: the column is dropped and the stored version
        // set back to 1. The block closes this connection before the document opens the file.
        model::SqliteDatabase db(DatabasePackage(path).storePath(),
                                 model::SqliteDatabase::Mode::ReadWrite);
        db.exec(QStringLiteral("ALTER TABLE \"%1\" DROP COLUMN \"SearchText\"")
                    .arg(table)
                    .toUtf8()
                    .constData());
        db.exec("PRAGMA user_version = 1");
    }
    auto document = h.open(path);
    ASSERT_TRUE(document);
    EXPECT_EQ(DocumentHarness::titles(*document->context()), (QStringList{u"Old"_s, u"Older"_s}));
    model::FetchRequest request;
    request.entityName = u"Comic"_s;
    // Trimmed, because a text of blanks counts as missing too.
    for (model::Object* object : document->context()->fetch(request).objects)
        EXPECT_FALSE(object->valueForKey(u"SearchText").toString().trimmed().isEmpty());
    PackageError error;
    // The altered table must also accept writes, not just reads.
    EXPECT_TRUE(document->save(&error)) << error.detail.toStdString();
}
