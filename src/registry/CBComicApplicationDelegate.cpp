/*
 * Supplies the comic catalogue's answers to the calls declared by the shared delegate. The init
 * methods take rows from the cv::comic functions and pass them to the matching init…Count call;
 * the other methods return constants or translate between role ids, role keys and display names.
 * Role translation goes through kRoleKeys in both directions, and display names then come from the
 * field name lookup. The class adds no state of its own: rows are requested again on each init
 * call, while the built-in column list is built once and reused.
 */
#include "registry/CBComicApplicationDelegate.h"

#include "registry/ComicRows.h"

#include <array>

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{

// Metadata keys of the creator roles, indexed by role id - 1. Credits store the id; the online
// database and item XML name the role by this key.
const std::array<QString, 23> kRoleKeys{
    u"dfWriter"_s,         u"dfArtist"_s,       u"dfPenciler"_s,   u"dfInker"_s,
    u"dfColorist"_s,       u"dfLetterer"_s,     u"dfPlotter"_s,    u"dfScripter"_s,
    u"dfLayouts"_s,        u"dfPainter"_s,      u"dfSeparator"_s,  u"dfCoverArtist"_s,
    u"dfCoverPenciler"_s,  u"dfCoverPainter"_s, u"dfCoverInker"_s, u"dfCoverColorist"_s,
    u"dfCoverSeparator"_s, u"dfTranslator"_s,   u"dfEditor"_s,     u"dfEditorInChief"_s,
    u"dfUserRole1"_s,      u"dfUserRole2"_s,    u"dfUserRole3"_s,
};

// Must stay the one-based position of dfCoverArtist in kRoleKeys: index 11, so id 12. Credits
// store these ids and the creator folder predicates spell them out as numbers, so a new role can
// go at the end of the array but existing entries cannot move.
constexpr int kCoverArtistRoleID = 12;

} // namespace

QString CBComicApplicationDelegate::keyPathForCollectible() const
{
    return u"Comic"_s;
}

QString CBComicApplicationDelegate::keyPathForCollectibles() const
{
    return u"Comics"_s;
}

QString CBComicApplicationDelegate::baseXMLTag() const
{
    return u"comic"_s;
}

QString CBComicApplicationDelegate::collectiblesName() const
{
    return u"Comics"_s;
}

QString CBComicApplicationDelegate::collectibleEntityName() const
{
    return u"Comic"_s;
}

int CBComicApplicationDelegate::queryTypeForNimboraXML() const
{
    return 27;
}

void CBComicApplicationDelegate::initTransientMetadata()
{
    initTransientMetadataCount(comic::transientRows());
}

void CBComicApplicationDelegate::initProxyMetadata()
{
    initProxyMetadataCount(comic::proxyRows());
}

void CBComicApplicationDelegate::initFolderMetadata()
{
    initFolderMetadataCount(comic::folderRows());
}

void CBComicApplicationDelegate::initTableColumnMetadata()
{
    initTableColumnMetadataCount(comic::tableColumnRows());
}

void CBComicApplicationDelegate::initXMLParsingMetadata()
{
    initXMLParsingMetadataCount(comic::xmlParsingRows());
}

void CBComicApplicationDelegate::initLookupExportMetadata()
{
    initLookupExportMetadataCount(comic::lookupExportRows());
}

void CBComicApplicationDelegate::initCollectibleExportMetadata()
{
    initCollectibleExportMetadataCount(comic::collectibleExportRows());
}

void CBComicApplicationDelegate::initSyncItemMetadata()
{
    initSyncItemMetadataCount(comic::syncItemRows());
}

void CBComicApplicationDelegate::initXMLImportImageMetadata()
{
    initXMLImportImageMetadataCount(comic::xmlImportImageRows());
}

void CBComicApplicationDelegate::initEditLookupMetadata()
{
    initEditLookupMetadataCount(comic::editLookupRows());
}

void CBComicApplicationDelegate::initFieldDefaultMetadata()
{
    initFieldDefaultMetadataCount(comic::fieldDefaultRows());
}

void CBComicApplicationDelegate::initUpdateFilesMetadata()
{
    initUpdateFilesMetadataCount(comic::updateFilesRows());
}

void CBComicApplicationDelegate::initUpdateFilesColumnMetadata()
{
    initUpdateFilesColumnMetadataCount(comic::updateFilesColumnRows());
}

void CBComicApplicationDelegate::initFieldNameMetadata()
{
    initFieldNameMetadataCount(comic::fieldNameRows());
}

QStringList CBComicApplicationDelegate::lookupExportIdentifiers() const
{
    // These are entity names, as in the entityName of the pick lists, not display names or
    // metadata keys: "StoryArc" rather than "Story Arc" or "dfStoryArc".
    return {u"CharacterPerson"_s, u"CreditPerson"_s, u"Format"_s, u"Edition"_s,   u"Location"_s,
            u"Series"_s,          u"Publisher"_s,    u"Tag"_s,    u"Condition"_s, u"Imprint"_s,
            u"StoryArc"_s,        u"Crossover"_s,    u"Age"_s,    u"Owner"_s,     u"Store"_s};
}

QStringList CBComicApplicationDelegate::lookupExportInCollectiblesMetadataIdentifiers() const
{
    return {};
}

QStringList CBComicApplicationDelegate::syncItemColumnTitles() const
{
    return {u"ID"_s, u"Series"_s, u"Issue"_s, u"Year"_s, u"Publisher"_s};
}

QStringList CBComicApplicationDelegate::syncItemDisplayColumnTitles() const
{
    // Same order as syncItemColumnTitles without the leading ID, so a display index is one lower
    // than the full one: Series is 0 here and 1 there.
    return {u"Series"_s, u"Issue"_s, u"Year"_s, u"Publisher"_s};
}

QString CBComicApplicationDelegate::roleIdentifierForRoleID(int roleID) const
{
    // Ids start at 1, so both 0 and 24 fall outside the 23 keys. The check also keeps the
    // subtraction below from wrapping to a huge index when cast to size_t.
    if (roleID < 1 || roleID > static_cast<int>(kRoleKeys.size()))
        return u"Unknown"_s;
    return kRoleKeys[static_cast<std::size_t>(roleID - 1)];
}

QString CBComicApplicationDelegate::roleForRoleID(int roleID) const
{
    // An id out of range is looked up under the key "Unknown".
    const QString name = fieldNameMetadataForMetaDataKey(roleIdentifierForRoleID(roleID)).fieldName;
    // A null name means there is nothing to show for the key. An empty but non-null name passes
    // through unchanged.
    return name.isNull() ? u"Unknown"_s : name;
}

std::optional<int> CBComicApplicationDelegate::roleIDForRole(const QString& role) const
{
    // Both sides are lowered, so "DFWRITER" and "dfWriter" each give 1. The argument is the role
    // key, not the display name: "Writer" matches nothing.
    const QString key = role.toLower();
    for (std::size_t i = 0; i < kRoleKeys.size(); ++i) {
        if (key == kRoleKeys[i].toLower())
            return static_cast<int>(i) + 1;
    }
    // Older replies name the cover artist by this key.
    if (key == u"dfcoverdesigner"_s)
        return kCoverArtistRoleID;
    return std::nullopt;
}

QStringList CBComicApplicationDelegate::folderCategories() const
{
    return {u"Main"_s, u"Personal"_s, u"Creators"_s, u"User Defined"_s};
}

QStringList CBComicApplicationDelegate::lookupCategories() const
{
    return folderCategories();
}

QString CBComicApplicationDelegate::defaultStatisticsFolderKey() const
{
    return u"Series"_s;
}

QStringList CBComicApplicationDelegate::availableColumnsForTableType(int tableType) const
{
    // Built on the first call and shared by later calls for any table type; tableType matters only
    // to withUserDefinedColumns.
    static const QStringList builtIn = comic::offeredColumnKeys();
    return withUserDefinedColumns(builtIn, tableType);
}

QString CBComicApplicationDelegate::editLookupItemPanelKeyPathForEditorType(int editorType) const
{
    // The case numbers are the editorType values used by the rows in editLookupRows; a new type
    // there needs a case here. No row uses 6, which yields a null string like any other unlisted
    // value.
    switch (editorType) {
    case 1:
        return u"lookupPanel"_s;
    case 2:
        return u"comicSeriesPanel"_s;
    case 3:
        return u"lookupURLPanel"_s;
    case 4:
        return u"loanerPanel"_s;
    case 5:
        return u"personsPanel"_s;
    case 7:
        return u"characterPanel"_s;
    default:
        return {};
    }
}

std::optional<QStringList> CBComicApplicationDelegate::xmlParsingForType(int queryType) const
{
    return comic::xmlParsingKeysForType(queryType);
}

} // namespace cv
