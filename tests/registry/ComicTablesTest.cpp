/*
 * Checks the lookup tables of the comic product through a delegate, the way the rest of the
 * program reaches them. The comic:: functions supply the raw rows; the delegate is initialised and
 * woken first, and each test then asks it for rows by key, for listings or for product constants.
 * The first tests compare whole tables with the supplied rows and their counts, and the later ones
 * follow references between tables, such as role to folder to pick list. A lookup that finds
 * nothing gives a null row, a null text, "Unknown" or an empty optional, so misses are tested as
 * closely as hits.
 */
#include "registry/CBComicApplicationDelegate.h"
#include "registry/ComicRows.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace cv;
using namespace Qt::StringLiterals;

namespace
{

// A comic delegate whose field-names file lives in a folder of its own, so that no test sees
// another test's renames.
class ComicDelegate : public CBComicApplicationDelegate
{
public:
    // Both steps are needed before a lookup: field names stay empty until awakeFromNib() has run.
    ComicDelegate()
    {
        // These calls belong in the constructor body. By then m_folder exists and virtual calls
        // reach this class, so supportFolder() gives the temporary folder; from a base class
        // constructor the override would not be used.
        init();
        awakeFromNib();
    }

protected:
    QString supportFolder() const override { return m_folder.path(); }

private:
    // QTemporaryDir deletes the folder with its contents when the delegate is destroyed, so
    // nothing is left behind for a later run.
    QTemporaryDir m_folder;
};

// GoogleTest creates a new fixture object for each test, so each one starts with a newly built
// delegate.
class ComicTables : public testing::Test
{
protected:
    ComicDelegate delegate;
};

// Every row the product supplies must be reachable under its key; a repeated key would silently
// drop a row and shrink the table.
template <class Row, class Lookup>
void expectAllRegistered(const std::vector<Row>& rows, std::size_t expected, Lookup lookup)
{
    // The count is checked apart from the loop, because the loop alone would also pass on an empty
    // vector. Adding or removing a product row means changing the expected number here and, where
    // the table has one, in the listing test.
    EXPECT_EQ(rows.size(), expected);
    // The whole row is compared, not just its key. If two different rows shared a key, the lookup
    // could return only one of them and the comparison would fail for the other.
    for (const Row& row : rows)
        EXPECT_EQ(lookup(row), row);
}

} // namespace

// Each lambda picks the member that serves as the key of its table. That member differs from table
// to table, so a new table needs its own pairing of row member and lookup.
TEST_F(ComicTables, EveryRowIsRegisteredUnderItsOwnKey)
{
    const auto& d = delegate;
    expectAllRegistered(comic::fieldNameRows(), 100,
                        [&](const auto& r) { return d.fieldNameMetadataForKey(r.fieldID); });
    // Pick lists are keyed by the display name, so "Printed By" finds a row where the entity name
    // "PrintedBy" does not.
    expectAllRegistered(comic::editLookupRows(), 23, [&](const auto& r) {
        return d.editLookupItemMetadataForKey(r.displayName);
    });
    expectAllRegistered(comic::proxyRows(), 4,
                        [&](const auto& r) { return d.proxyMetadataForKey(r.proxyKey); });
    expectAllRegistered(comic::folderRows(), 52,
                        [&](const auto& r) { return d.folderMetadataForKey(r.displayName); });
    expectAllRegistered(comic::tableColumnRows(), 99,
                        [&](const auto& r) { return d.tableColumnMetadataForKey(r.columnKey); });
    expectAllRegistered(comic::xmlParsingRows(), 110,
                        [&](const auto& r) { return d.xmlParsingMetadataForKey(r.key); });
    expectAllRegistered(comic::lookupExportRows(), 15, [&](const auto& r) {
        return d.lookupExportMetadataForIdentifier(r.identifier);
    });
    expectAllRegistered(comic::collectibleExportRows(), 35, [&](const auto& r) {
        return d.collectibleExportMetadataForKey(r.keyPath);
    });
    expectAllRegistered(comic::syncItemRows(), 5,
                        [&](const auto& r) { return d.syncItemMetadataForKey(r.title); });
    expectAllRegistered(comic::xmlImportImageRows(), 4,
                        [&](const auto& r) { return d.xmlImportImageMetadataForKey(r.name); });
    expectAllRegistered(comic::fieldDefaultRows(), 16,
                        [&](const auto& r) { return d.fieldDefaultMetadataForKey(r.defaultsKey); });
    expectAllRegistered(comic::updateFilesRows(), 5,
                        [&](const auto& r) { return d.updateFilesMetadataForKey(r.key); });
    expectAllRegistered(comic::updateFilesColumnRows(), 5, [&](const auto& r) {
        return d.updateFilesColumnMetadataForKey(r.columnKey);
    });
    // Transient rows need two parts to be found, the class name and the key within that class.
    expectAllRegistered(comic::transientRows(), 23, [&](const auto& r) {
        return d.transientMetadataForObject(r.className, r.transientKey);
    });
}

// These numbers repeat the row counts of the test above, but take them from the delegate's
// listings. A row that can be looked up but is missing from its listing would be noticed only
// here.
TEST_F(ComicTables, ListingsCoverWholeTables)
{
    EXPECT_EQ(delegate.fieldNameMetadata()->size(), 100u);
    EXPECT_EQ(delegate.availableFolders().size(), 52);
    EXPECT_EQ(delegate.availableFolderMetaKeys().size(), 52);
    EXPECT_EQ(delegate.editLookupItems().size(), 23);
    EXPECT_EQ(delegate.proxyDictionaryCapacity(), 4);
    EXPECT_EQ(delegate.collectibleExportMetadata().size(), 35u);
    EXPECT_EQ(delegate.xmlImportImageTypes().size(), 4);
    EXPECT_EQ(delegate.fieldDefaultMetadata().size(), 16);
    EXPECT_EQ(delegate.updateFilesMetadataKeys().size(), 5);
    EXPECT_EQ(delegate.updateFilesColumnMetadata().size(), 5);
}

TEST_F(ComicTables, ProductConstants)
{
    EXPECT_EQ(delegate.applicationName(), u"Comic"_s);
    EXPECT_EQ(delegate.applicationLongName(), u"Comic Vardex"_s);
    EXPECT_EQ(delegate.keyPathForCollectible(), u"Comic"_s);
    EXPECT_EQ(delegate.keyPathForCollectibles(), u"Comics"_s);
    EXPECT_EQ(delegate.baseXMLTag(), u"comic"_s);
    EXPECT_EQ(delegate.collectiblesName(), u"Comics"_s);
    EXPECT_EQ(delegate.collectibleEntityName(), u"Comic"_s);
    // This number selects a parsing key list: ParsingKeyListsPerQueryType passes it to
    // xmlParsingForType() and expects 34 keys.
    EXPECT_EQ(delegate.queryTypeForNimboraXML(), 27);
    // Only the end of the path is fixed, since the folder in front of it is a temporary one with a
    // different name on each run.
    EXPECT_TRUE(delegate.fieldNamesFilePath().endsWith(u"/comic_fieldnames.tav"_s));
}

TEST_F(ComicTables, SmallTables)
{
    // Transient lookups match on class and key together; the two pairs after this one have no row
    // and must give the null row.
    const auto credit =
        delegate.transientMetadataForObject(u"CBCreator"_s, u"creditPersonString"_s);
    EXPECT_EQ(credit.valueKey, u"saveCreditString"_s);
    EXPECT_TRUE(CBTransientMetadataIsNull(
        delegate.transientMetadataForObject(u"CBComic"_s, u"titleString"_s)));
    EXPECT_TRUE(CBTransientMetadataIsNull(
        delegate.transientMetadataForObject(u"CBLoan"_s, u"seriesString"_s)));

    // The proxy key leads to the class name of the proxy. A text that is not a proxy key, such as
    // "genresProxy", gives the null row.
    EXPECT_EQ(delegate.proxyMetadataForKey(u"GenreMultipleEdit"_s).proxyClassName,
              u"CBComicProxyGenreMultipleEdit"_s);
    EXPECT_TRUE(CBProxyMetadataIsNull(delegate.proxyMetadataForKey(u"genresProxy"_s)));

    // These defaults hold plain values, so their rows name no lookup entity.
    const QStringList plainDefaults{u"kFieldDefaultReadTimes"_s, u"kFieldDefaultRating"_s,
                                    u"kFieldDefaultReadIt"_s, u"kFieldDefaultCollectionStatus"_s};
    for (const QString& key : delegate.fieldDefaultMetadata()) {
        SCOPED_TRACE(key.toStdString());
        // Comparing two booleans tests both directions: a key in plainDefaults must have a null
        // lookupEntity, and any other key must have one. A new default with a plain value
        // therefore has to be added to the list above.
        EXPECT_EQ(delegate.fieldDefaultMetadataForKey(key).lookupEntity.isNull(),
                  plainDefaults.contains(key));
    }

    EXPECT_EQ(delegate.xmlImportImageMetadataForKey(u"Backdrop"_s).imageType, 5);
    EXPECT_TRUE(
        CBXMLImportImageMetadataIsNull(delegate.xmlImportImageMetadataForKey(u"Thumbnail"_s)));
    // A miss is recognisable by its index of -1, the index of the null row. An index of 0 would
    // look like a real position.
    EXPECT_EQ(delegate.updateFilesColumnMetadataForKey(u"typeString"_s).index, 1);
    EXPECT_EQ(delegate.updateFilesColumnMetadataForKey(u"Type"_s).index, -1);
    EXPECT_EQ(delegate.updateFilesMetadataForKey(u"localLink"_s).entityName, u"LocalLink"_s);

    // The date rows must exist and yet have a null exportSelector, so a missing selector must not
    // be taken for a missing row.
    for (const QString& keyPath :
         {u"xmlPublicationDate"_s, u"xmlReadingDate"_s, u"xmlPurchaseDate"_s}) {
        const auto row = delegate.collectibleExportMetadataForKey(keyPath);
        EXPECT_FALSE(CBCollectibleExportMetadataIsNull(row));
        EXPECT_TRUE(row.exportSelector.isNull());
    }
    // Every pick list the mobile export walks must have its row.
    for (const QString& identifier : delegate.lookupExportIdentifiers())
        EXPECT_FALSE(
            CBLookupExportMetadataIsNull(delegate.lookupExportMetadataForIdentifier(identifier)));
    EXPECT_TRUE(delegate.lookupExportInCollectiblesMetadataIdentifiers().isEmpty());
    for (const QString& title : delegate.syncItemColumnTitles())
        EXPECT_FALSE(CBSyncItemMetadataIsNull(delegate.syncItemMetadataForKey(title)));
    // The sync table has five rows but only these four titles are display columns. The list
    // comparison fixes their order as well.
    EXPECT_EQ(delegate.syncItemDisplayColumnTitles(),
              (QStringList{u"Series"_s, u"Issue"_s, u"Year"_s, u"Publisher"_s}));
}

TEST_F(ComicTables, CreatorRoles)
{
    // An empty optional stands for "no such role", so no number has to be set aside for it.
    struct Case {
        QString role;
        std::optional<int> id;
    };
    // The cases show that the whole key is matched without regard to case and without trimming:
    // "DFWRITER" gives 1, while " dfwriter" with its leading space gives nothing. The name
    // "Writer" is not a key either. Cover artist and cover designer are two keys for the same id,
    // 12.
    const Case cases[] = {
        {u"dfWriter"_s, 1},
        {u"DFWRITER"_s, 1},
        {u"dFwRiTeR"_s, 1},
        {u"dfPenciler"_s, 3},
        {u"dfCoverArtist"_s, 12},
        {u"dfcoverdesigner"_s, 12},
        {u"DfCoverDesigner"_s, 12},
        {u"dfUserRole3"_s, 23},
        {u"Writer"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u" dfwriter"_s, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(delegate.roleIDForRole(c.role), c.id) << c.role.toStdString();

    EXPECT_EQ(delegate.roleIdentifierForRoleID(3), u"dfPenciler"_s);
    EXPECT_EQ(delegate.roleForRoleID(3), u"Penciller"_s);
    // Valid ids run from 1 to 23, so 0 and 24 are the nearest values outside the range.
    for (int outside : {0, -1, 24})
        EXPECT_EQ(delegate.roleIdentifierForRoleID(outside), u"Unknown"_s);
    EXPECT_EQ(delegate.roleForRoleID(24), u"Unknown"_s);

    // Every role round-trips through its key and has a field-name row.
    const QStringList roles = delegate.AllRoles();
    // This has to be an ASSERT, because first() and last() must not be called on an empty list.
    ASSERT_EQ(roles.size(), 23);
    EXPECT_EQ(roles.first(), u"Writer"_s);
    EXPECT_EQ(roles.last(), u"User Role 3"_s);
    for (int id = 1; id <= 23; ++id) {
        // The trip goes from id to key and back. For id 12, which two keys share, whichever key is
        // returned must still lead back to 12.
        EXPECT_EQ(delegate.roleIDForRole(delegate.roleIdentifierForRoleID(id)), id);
        // Field names of roles are stored under 400 plus the role id: role 1 is field "401" and
        // role 23 is field "423". Renumbering either side breaks the link between them.
        EXPECT_EQ(delegate.fieldNameMetadataForKey(QString::number(400 + id)).metadataKey,
                  delegate.roleIdentifierForRoleID(id));
    }
}

TEST_F(ComicTables, Folders)
{
    EXPECT_EQ(delegate.folderMetadataForKey(u"Series First Letter"_s).firstLetterObject,
              u"CBFirstLetter"_s);
    // Unlike role keys, folder keys are case-sensitive: "Series" is a folder and "series" is not.
    EXPECT_TRUE(CBFolderMetadataIsNull(delegate.folderMetadataForKey(u"series"_s)));
    // The metadata key and the display name can be spelled differently, here "dfPenciler" and
    // "Penciller", so one cannot be derived from the other.
    EXPECT_EQ(delegate.folderMetadataForMetaKey(u"dfPenciler"_s).displayName, u"Penciller"_s);
    EXPECT_EQ(delegate.folderMetadataForMetaKey(u"dfGenre"_s).displayName, u"Genre"_s);
    EXPECT_TRUE(CBFolderMetadataIsNull(delegate.folderMetadataForMetaKey(u"Genre"_s)));
    EXPECT_EQ(delegate.folderMetadataForKey(u"Rating"_s).valueTransformerClass,
              u"CBRatingStringTranformer"_s);
    // The filter carries the role id as text. The 1 must stay equal to the id that roleIDForRole()
    // gives for "dfWriter", or the folder would filter on another role.
    EXPECT_EQ(delegate.folderMetadataForKey(u"Writer"_s).preFilter, u"ANY Creator.RoleID == 1"_s);
    EXPECT_EQ(delegate.folderMetadataForKey(u"User Role 3"_s).dropSelector, u"updateUserRole3:"_s);

    const QStringList folders = delegate.availableFolders();
    EXPECT_EQ(folders.mid(0, 6), (QStringList{u"Age"_s, u"Artist"_s, u"Character"_s, u"Color"_s,
                                              u"Colorist"_s, u"Condition"_s}));
    // The six names above fix only the start of the list; this checks the order of all 52. QString
    // compares by character code, so capitals sort before small letters.
    EXPECT_TRUE(std::is_sorted(folders.begin(), folders.end()));

    EXPECT_EQ(delegate.folderCategories(),
              (QStringList{u"Main"_s, u"Personal"_s, u"Creators"_s, u"User Defined"_s}));
    // A folder can have a category that the listing leaves out, so code that walks
    // folderCategories() does not reach every folder.
    EXPECT_FALSE(delegate.folderCategories().contains(
        delegate.folderMetadataForKey(u"Loaned To"_s).categoryName));
    EXPECT_EQ(delegate.lookupCategories(), delegate.folderCategories());
    EXPECT_EQ(delegate.defaultStatisticsFolderKey(), u"Series"_s);
}

// Editing a folder's value opens the pick list named by the folder's edit key (or its metadata
// key); for every creator role that must be the list of credited persons.
TEST_F(ComicTables, CreatorFoldersOpenTheCreditedPersons)
{
    // Each step feeds the next: role id to metadata key, key to folder, the folder's editLookupKey
    // to the pick list.
    for (int id = 1; id <= 23; ++id) {
        const CBFolderMetadata folder =
            delegate.folderMetadataForMetaKey(delegate.roleIdentifierForRoleID(id));
        // Stop at a missing folder, since the null row has no edit key to follow and the checks
        // below would only repeat the failure.
        ASSERT_FALSE(CBFolderMetadataIsNull(folder)) << id;
        const CBEditLookupMetadata list =
            delegate.editLookupItemMetadataForMetadataKey(folder.editLookupKey);
        EXPECT_EQ(list.displayName, u"Creator"_s) << id;
        EXPECT_EQ(list.metadataKey, u"dfCredits"_s) << id;
    }
}

TEST_F(ComicTables, ListColumns)
{
    const auto rating = delegate.tableColumnMetadataForKey(u"Rating"_s);
    EXPECT_EQ(rating.columnCellClassname, u"CBLevelIndicatorCell"_s);
    // Equal minimum and maximum widths keep the column at exactly 130, so the two values have to
    // change together.
    EXPECT_EQ(rating.minWidth, 130);
    EXPECT_EQ(rating.maxWidth, 130);
    EXPECT_TRUE(CBTableColumnMetadataIsNull(delegate.tableColumnMetadataForKey(u"rating"_s)));
    const auto readIt = delegate.tableColumnMetadataForKey(u"ReadIt"_s);
    EXPECT_EQ(readIt.columnCellClassname, u"NSImageCell"_s);
    EXPECT_EQ(readIt.textTransformer, u"CBNumberBoolTransformer"_s);
    EXPECT_EQ(delegate.tableColumnMetadataForKey(u"LoanTitle"_s).minWidth, 60);
    EXPECT_EQ(delegate.tableColumnMetadataForKey(u"Age"_s).minWidth, 10);

    // Here the lookup runs backwards, from the sort path to the column. The path can cross
    // relations, as in "LastLoan.Loaner.Email", and need not resemble the column key.
    EXPECT_EQ(delegate.tableColumnMetadataForSortKey(u"Series.sortString"_s).columnKey,
              u"Series"_s);
    EXPECT_EQ(delegate.tableColumnMetadataForSortKey(u"LastLoan.Loaner.Email"_s).columnKey,
              u"LoanEmail"_s);
    // Two columns share this sort key, so the lookup may return either one. Callers cannot rely on
    // which of them they get.
    const QString sharedSort = delegate.tableColumnMetadataForSortKey(u"theSortTitle"_s).columnKey;
    EXPECT_TRUE(sharedSort == u"Title"_s || sharedSort == u"TitleSort"_s);
    EXPECT_TRUE(CBTableColumnMetadataIsNull(
        delegate.tableColumnMetadataForSortKey(u"UDFxUDFx9xUDFxsortString"_s)));

    const QStringList items = delegate.availableColumnsForTableType(1);
    // Table types 1 and 9 offer the same columns in the same order.
    EXPECT_EQ(items, delegate.availableColumnsForTableType(9));
    // The list is shorter than the column table with its 99 rows, because some keys, such as the
    // four below, are not offered to the user. The ASSERT also guards first() and last().
    ASSERT_EQ(items.size(), 95);
    EXPECT_EQ(items.first(), u"Age"_s);
    EXPECT_EQ(items.last(), u"Writer"_s);
    for (const QString& hidden :
         {u"NimboraHash"_s, u"FolderDisplayName"_s, u"FolderCount"_s, u"StartPage"_s})
        EXPECT_FALSE(items.contains(hidden));
    // An offered column without a row would come back as the null row, with no title or width to
    // show.
    for (const QString& key : items)
        EXPECT_FALSE(CBTableColumnMetadataIsNull(delegate.tableColumnMetadataForKey(key)))
            << key.toStdString();
}

TEST_F(ComicTables, PickListEditing)
{
    // This lookup accepts the metadata key "dfCredits" as well as the display name "Creator"; a
    // text that is neither, such as "Crew", gives the null row.
    EXPECT_EQ(delegate.editLookupItemMetadataForMetadataKey(u"dfCredits"_s).displayName,
              u"Creator"_s);
    EXPECT_EQ(delegate.editLookupItemMetadataForMetadataKey(u"Creator"_s).displayName,
              u"Creator"_s);
    EXPECT_TRUE(
        CBEditLookupMetadataIsNull(delegate.editLookupItemMetadataForMetadataKey(u"Crew"_s)));
    EXPECT_EQ(delegate.editLookupItemMetadataForKey(u"Printed By"_s).entityName, u"PrintedBy"_s);
    EXPECT_TRUE(CBEditLookupMetadataIsNull(delegate.editLookupItemMetadataForKey(u"PrintedBy"_s)));

    EXPECT_EQ(delegate.editLookupItemPanelKeyPathForEditorType(5), u"personsPanel"_s);
    EXPECT_EQ(delegate.editLookupItemPanelKeyPathForEditorType(7), u"characterPanel"_s);
    // Type 6 lies between two types that have a panel, so a range check on the type would be
    // wrong. Types without a panel give a null text.
    for (int none : {6, 0, 8})
        EXPECT_TRUE(delegate.editLookupItemPanelKeyPathForEditorType(none).isNull()) << none;

    // These are the display names of all 23 pick lists in sorted order, so a renamed or added list
    // changes this expectation.
    EXPECT_EQ(delegate.editableLookupItems(),
              (QStringList{u"Age"_s,        u"Character"_s, u"Color"_s,     u"Condition"_s,
                           u"Country"_s,    u"Creator"_s,   u"Crossover"_s, u"Edition"_s,
                           u"Format"_s,     u"Frequency"_s, u"Genre"_s,     u"Imprint"_s,
                           u"Language"_s,   u"Loaned To"_s, u"Location"_s,  u"Owner"_s,
                           u"Printed By"_s, u"Publisher"_s, u"Series"_s,    u"Series Group"_s,
                           u"Store"_s,      u"Story Arc"_s, u"Tags"_s}));
    EXPECT_TRUE(delegate.udfEditLookupItems().isEmpty());

    const auto creator = delegate.editLookupItemMetadataForKey(u"Creator"_s);
    EXPECT_EQ(creator.duplicateKeyPath, u"Creator"_s);
    EXPECT_EQ(creator.itemKeyPaths, (QStringList{u"BaseBookCollectible"_s, u"Story"_s}));
    EXPECT_EQ(creator.mergeSortDescriptor, u"RoleID"_s);
    const auto series = delegate.editLookupItemMetadataForKey(u"Series"_s);
    EXPECT_EQ(series.setMergeSelectors,
              (QStringList{u"addBaseBookCollectibles:"_s, u"addStories:"_s}));
    EXPECT_TRUE(
        delegate.editLookupItemMetadataForKey(u"Loaned To"_s).getCollectibleKeyPath.isEmpty());

    // Every merge reads and adds in pairs; merged frequencies keep all their series.
    for (const QString& name : delegate.editLookupItems()) {
        const auto row = delegate.editLookupItemMetadataForKey(name);
        // Reading key paths and adding selectors belong together by position, so an extra entry on
        // either side would have no partner.
        EXPECT_EQ(row.getMergeKeyPaths.size(), row.setMergeSelectors.size()) << name.toStdString();
    }
    EXPECT_EQ(delegate.editLookupItemMetadataForKey(u"Frequency"_s).setMergeSelectors,
              QStringList{u"addSeries:"_s});
}

TEST_F(ComicTables, ParsingKeyListsPerQueryType)
{
    // Each pair is a query type and the number of keys in its list. Types are not consecutive, and
    // several share a size: 5, 6 and 27 each have 34 keys.
    const std::pair<int, qsizetype> sizes[] = {{0, 9},  {1, 5},   {4, 17},  {5, 34}, {6, 34},
                                               {7, 10}, {12, 69}, {27, 34}, {32, 7}, {34, 6}};
    for (const auto& [type, size] : sizes) {
        const auto keys = delegate.xmlParsingForType(type);
        // The optional is dereferenced right after this, which is undefined when it is empty, so a
        // failure must end the test.
        ASSERT_TRUE(keys.has_value()) << type;
        EXPECT_EQ(keys->size(), size) << type;
        // A listed key without a row would be skipped while loading, losing the field.
        for (const QString& key : *keys)
            EXPECT_FALSE(CBXMLParsingMetadataIsNull(delegate.xmlParsingMetadataForKey(key)))
                << type << " " << key.toStdString();
    }
    EXPECT_EQ(delegate.xmlParsingForType(5), delegate.xmlParsingForType(6));
    // An unsupported type gives an empty optional rather than an empty list, so callers can tell
    // the two apart.
    for (int none : {2, 3, 8, 9, 10, 11, 13, 99, -1})
        EXPECT_FALSE(delegate.xmlParsingForType(none).has_value()) << none;
    EXPECT_EQ(delegate.xmlParsingForType(delegate.queryTypeForNimboraXML())->size(), 34);
}

TEST_F(ComicTables, ParsingKeyListsAreFreshPerCall)
{
    // The test changes its own copy in two ways, by removing one key and overwriting another, then
    // asks again. If the delegate handed out shared data, the second list would have 68 keys and
    // begin with "changed".
    QStringList first = *delegate.xmlParsingForType(12);
    first.removeAll(u"addCoverFront"_s);
    first[0] = u"changed"_s;
    const QStringList second = *delegate.xmlParsingForType(12);
    // The import's keys, with the paperback flag the item XML writes.
    EXPECT_EQ(second.size(), 69);
    EXPECT_EQ(second.first(), u"addAge"_s);
    EXPECT_TRUE(second.contains(u"addCoverFront"_s));
}

TEST_F(ComicTables, ParsingRows)
{
    const auto sortName = delegate.xmlParsingMetadataForKey(u"addSortName"_s);
    EXPECT_EQ(sortName.xpath, u"sortname"_s);
    // Parsing keys are case-sensitive, so the spelling in the key lists must match the row
    // exactly.
    EXPECT_TRUE(CBXMLParsingMetadataIsNull(delegate.xmlParsingMetadataForKey(u"addsortname"_s)));
    const auto genres = delegate.xmlParsingMetadataForKey(u"addGenres"_s);
    // Genres can occur more than once in an item, so the row is marked multiple and names a
    // selector that parses them.
    EXPECT_EQ(genres.multiple, 1);
    EXPECT_EQ(genres.parseSelector, u"parseGenres:"_s);
    const auto notes = delegate.xmlParsingMetadataForKey(u"addNotes"_s);
    EXPECT_EQ(notes.alwaysOverwrite, 1);
    EXPECT_EQ(notes.getter, u"Notes"_s);
    EXPECT_EQ(delegate.xmlParsingMetadataForKey(u"searchSeriesID"_s).resultKey, u"seriesID"_s);
    // Type 32 has a list of parsing keys but no list of exist keys, so the two must be asked for
    // separately.
    EXPECT_FALSE(delegate.existKeysForType(32).has_value());

    // The loader raises on a setter row it cannot compare against; no row may have that shape.
    for (const CBXMLParsingMetadata& row : comic::xmlParsingRows()) {
        // Only rows with a setter and no parseSelector need a getter. A row such as "addGenres",
        // which has its own parse selector, is exempt.
        if (!row.setter.isNull() && row.parseSelector.isNull()) {
            EXPECT_FALSE(row.getter.isNull()) << row.key.toStdString();
        }
    }
}
