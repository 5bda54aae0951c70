/*
 * Exercises the keyed metadata tables of CBApplicationDelegate through its public calls. Each test
 * builds its own delegate; the lookup tests hand it a small array of rows and read them back by
 * key, so registration has to come before the lookups that rely on it. A lookup that finds nothing
 * answers with a null row, whereas a hook left to subclasses throws AbstractMethodError. The
 * shared-instance pointer is the one piece of state here that is not held in a local delegate, and
 * the last test expects it to be cleared when the delegate is destroyed.
 */
#include "registry/AbstractMethodError.h"
#include "registry/CBApplicationDelegate.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cv;
using namespace Qt::StringLiterals;

namespace
{

// The first field is Genre in each row built here, even the one keyed Tag, so a lookup that
// compared the wrong field would return a row where the tests expect a miss.
CBProxyMetadata proxy(const QString& key, const QString& className)
{
    return {u"Genre"_s, key, u"DisplayName"_s, className, u"genresProxy"_s};
}

} // namespace

TEST(RegistryTables, SecondRowWithTheSameKeyWins)
{
    CBApplicationDelegate delegate;
    const CBProxyMetadata rows[] = {proxy(u"Genre"_s, u"First"_s), proxy(u"Tag"_s, u"Other"_s),
                                    proxy(u"Genre"_s, u"Second"_s)};
    delegate.initProxyMetadataCount(rows);
    EXPECT_EQ(delegate.proxyMetadataForKey(u"Genre"_s).proxyClassName, u"Second"_s);
    // Three rows went in under two distinct keys, so the count is 2: the replaced Genre row must
    // not be counted twice.
    EXPECT_EQ(delegate.proxyDictionaryCapacity(), 2);
}

TEST(RegistryTables, ASecondRegistrationReplacesTheTable)
{
    CBApplicationDelegate delegate;
    const CBProxyMetadata first[] = {proxy(u"Genre"_s, u"A"_s)};
    const CBProxyMetadata second[] = {proxy(u"Tag"_s, u"B"_s)};
    delegate.initProxyMetadataCount(first);
    // The second array never mentions Genre, yet that key must be gone afterwards. Merging into
    // the old table instead of replacing it would leave row A reachable.
    delegate.initProxyMetadataCount(second);
    EXPECT_TRUE(CBProxyMetadataIsNull(delegate.proxyMetadataForKey(u"Genre"_s)));
    EXPECT_EQ(delegate.proxyMetadataForKey(u"Tag"_s).proxyClassName, u"B"_s);
}

TEST(RegistryTables, MissesAndNilKeysGiveTheNullRow)
{
    CBApplicationDelegate delegate;
    const CBUpdateFilesColumnMetadata columns[] = {{u"itemTitle"_s, u"Comic"_s, 200, 0}};
    delegate.initUpdateFilesColumnMetadataCount(columns);
    EXPECT_EQ(delegate.updateFilesColumnMetadataForKey(u"itemTitle"_s).width, 200);
    const CBUpdateFilesColumnMetadata missing = delegate.updateFilesColumnMetadataForKey(u"x"_s);
    EXPECT_TRUE(CBUpdateFilesColumnMetadataIsNull(missing));
    // The null row carries -1, so a caller can tell a miss from a column whose index is 0.
    EXPECT_EQ(missing.index, -1);
    EXPECT_EQ(delegate.updateFilesColumnMetadataForKey(QString()).index, -1);
    // No proxy rows were registered on this delegate, so this covers a lookup in a table that was
    // never filled.
    EXPECT_TRUE(CBProxyMetadataIsNull(delegate.proxyMetadataForKey(u"Genre"_s)));
}

TEST(RegistryTables, TransientLookupNeedsClassAndKey)
{
    CBApplicationDelegate delegate;
    const CBTransientMetadata rows[] = {
        {u"CBComic"_s, u"seriesString"_s, u"Series"_s, u"CBSeries"_s, u"Series"_s, 0, {}},
        {u"CBComicStory"_s,
         u"colorString"_s,
         u"Color"_s,
         u"CBLookupItemComic"_s,
         u"Color"_s,
         0,
         {}},
        {u"CBComic"_s, u"colorString"_s, u"Color"_s, u"CBLookupItemComic"_s, u"Color"_s, 0, {}},
    };
    delegate.initTransientMetadataCount(rows);
    EXPECT_EQ(delegate.transientMetadataForObject(u"CBComic"_s, u"seriesString"_s).entityName,
              u"Series"_s);
    // Two rows share the key colorString and the CBComicStory one comes first. Matching on the key
    // alone would return that row, and className shows which of the two answered.
    EXPECT_EQ(delegate.transientMetadataForObject(u"CBComic"_s, u"colorString"_s).className,
              u"CBComic"_s);
    // The class and the key both occur in the table, but not in the same row, so the pair is a
    // miss.
    EXPECT_TRUE(CBTransientMetadataIsNull(
        delegate.transientMetadataForObject(u"CBComicStory"_s, u"seriesString"_s)));
    // CBSeries appears only as a later field of the first row, not as its class, so it must not
    // match.
    EXPECT_TRUE(CBTransientMetadataIsNull(
        delegate.transientMetadataForObject(u"CBSeries"_s, u"seriesString"_s)));
}

TEST(RegistryTables, AddedColumnReplacesItsKeyAndNullIsIgnored)
{
    CBApplicationDelegate delegate;
    CBTableColumnMetadata age;
    age.columnKey = u"Age"_s;
    age.columnHeader = u"Age"_s;
    delegate.initTableColumnMetadataCount(std::span(&age, 1));
    // The same local row is changed and sent again under its old key Age, so the lookup below can
    // only see Years if the addition replaced the first registration.
    age.columnHeader = u"Years"_s;
    delegate.addColumnMetaData(age);
    delegate.addColumnMetaData(CBTableColumnMetadataNull);
    EXPECT_EQ(delegate.tableColumnMetadataForKey(u"Age"_s).columnHeader, u"Years"_s);
}

// A product that forgets a hook must fail loudly, naming the operation, rather than run with an
// empty table.
TEST(RegistryTables, BaseClassHooksAreAbstract)
{
    CBApplicationDelegate delegate;
    // Each name is the operation text expected inside the error, with a colon where the operation
    // takes an argument. A new hook needs both its name and a call here. The lambdas hold the
    // delegate by reference, so it has to outlive the list.
    const std::vector<std::pair<const char*, std::function<void()>>> calls{
        {"initTransientMetadata", [&] { delegate.initTransientMetadata(); }},
        {"initProxyMetadata", [&] { delegate.initProxyMetadata(); }},
        {"initFolderMetadata", [&] { delegate.initFolderMetadata(); }},
        {"initTableColumnMetadata", [&] { delegate.initTableColumnMetadata(); }},
        {"initXMLParsingMetadata", [&] { delegate.initXMLParsingMetadata(); }},
        {"initLookupExportMetadata", [&] { delegate.initLookupExportMetadata(); }},
        {"initCollectibleExportMetadata", [&] { delegate.initCollectibleExportMetadata(); }},
        {"initSyncItemMetadata", [&] { delegate.initSyncItemMetadata(); }},
        {"initXMLImportImageMetadata", [&] { delegate.initXMLImportImageMetadata(); }},
        {"initEditLookupMetadata", [&] { delegate.initEditLookupMetadata(); }},
        {"initFieldDefaultMetadata", [&] { delegate.initFieldDefaultMetadata(); }},
        {"initFieldNameMetadata", [&] { delegate.initFieldNameMetadata(); }},
        {"lookupExportIdentifiers", [&] { delegate.lookupExportIdentifiers(); }},
        {"syncItemColumnTitles", [&] { delegate.syncItemColumnTitles(); }},
        {"roleIDForRole:", [&] { delegate.roleIDForRole(u"dfWriter"_s); }},
        {"roleForRoleID:", [&] { delegate.roleForRoleID(1); }},
        {"folderCategories", [&] { delegate.folderCategories(); }},
        {"availableColumnsForTableType:", [&] { delegate.availableColumnsForTableType(1); }},
        {"editLookupItemPanelKeyPathForEditorType:",
         [&] { delegate.editLookupItemPanelKeyPathForEditorType(1); }},
        {"xmlParsingForType:", [&] { delegate.xmlParsingForType(5); }},
        {"baseXMLTag", [&] { delegate.baseXMLTag(); }},
        {"queryTypeForNimboraXML", [&] { delegate.queryTypeForNimboraXML(); }},
    };
    for (const auto& [name, call] : calls) {
        // The hooks all share the same assertions, so the trace is what tells which one failed.
        SCOPED_TRACE(name);
        try {
            call();
            // Reached only when the hook returned normally. The failure is not fatal, so the
            // remaining hooks are still tried.
            ADD_FAILURE() << "no exception";
        } catch (const AbstractMethodError& error) {
            EXPECT_EQ(AbstractMethodError::name(), u"AbstractMethod"_s);
            EXPECT_EQ(error.reason(),
                      u"!!!!!!!!!!!!!!!!!!!! CBApplicationDelegate::%1 is an abstract method"_s.arg(
                          QLatin1StringView(name)));
        }
    }
}

TEST(RegistryTables, BaseClassHasNoLinkedFilesAndNoExistenceKeys)
{
    CBApplicationDelegate delegate;
    // Unlike the hooks in the test above, these two have a usable default: the base class accepts
    // the calls and both tables stay empty.
    EXPECT_NO_THROW(delegate.initUpdateFilesMetadata());
    EXPECT_NO_THROW(delegate.initUpdateFilesColumnMetadata());
    EXPECT_TRUE(delegate.updateFilesMetadataKeys().isEmpty());
    EXPECT_TRUE(delegate.updateFilesColumnMetadata().isEmpty());
    EXPECT_FALSE(delegate.existKeysForType(32).has_value());
}

TEST(RegistryTables, LocalLinkTypes)
{
    CBApplicationDelegate delegate;
    EXPECT_EQ(delegate.localLinkTypeForID(0), u"Other"_s);
    EXPECT_EQ(delegate.localLinkTypeForID(1), u"Interior Art"_s);
    EXPECT_EQ(delegate.localLinkTypeForID(2), u"Movie"_s);
    // The valid numbers run from 0 to 2. One step beyond either end gives a null string rather
    // than falling back to Other.
    EXPECT_TRUE(delegate.localLinkTypeForID(3).isNull());
    EXPECT_TRUE(delegate.localLinkTypeForID(-1).isNull());
}

TEST(RegistryTables, SharedInstanceIsTheInstalledOne)
{
    // This holds only if no earlier test in the same process left an instance installed.
    EXPECT_EQ(CBApplicationDelegate::shared(), nullptr);
    {
        CBApplicationDelegate delegate;
        // The delegate is a local that dies at the end of this block, so the shared pointer refers
        // to it without keeping it alive.
        CBApplicationDelegate::setShared(&delegate);
        EXPECT_EQ(CBApplicationDelegate::shared(), &delegate);
    }
    // A destroyed delegate must not stay reachable.
    EXPECT_EQ(CBApplicationDelegate::shared(), nullptr);
}
