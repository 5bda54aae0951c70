/*
 * Holds the product's metadata tables and answers lookups in them, together with the fields users
 * define themselves. A product subclass overrides the hooks; init() and awakeFromNib() call them,
 * and the methods ending in Count turn the rows they are given into keyed tables. Lookups of
 * folders, columns and pick-lists try the current UserDefinedFieldSource, for keys that may name a
 * user's field, before the built-in table, and end in a null row when nothing matches. Field names
 * have a table of their own, built together with the labels saved in a file. Questions only a
 * product can answer throw AbstractMethodError.
 */
#include "registry/CBApplicationDelegate.h"

#include "foundation/AppFolders.h"
#include "foundation/CBDebugger.h"
#include "foundation/ProductNames.h"
#include "registry/AbstractMethodError.h"
#include "registry/FieldNamesFile.h"
#include "registry/MetadataLinker.h"
#include "registry/UserDefinedFieldSource.h"

#include <algorithm>

namespace cv
{

namespace
{

// Not owned: setShared() stores the pointer, and the delegate's own destructor clears it.
CBApplicationDelegate* g_shared = nullptr;

// Marks in a key that it names a user-defined field rather than a built-in one.
const QString kUserDefinedMark = QStringLiteral("UDFxUDFx");
// Ends the sort key of a user-defined column. Taking it out leaves the field's meta key, as
// tableColumnMetadataForSortKey() does.
const QString kUserDefinedSortMark = QStringLiteral("xUDFxsortString");

// Being marked as never returning, it lets the methods below that have a result end without a
// return statement. `operation` is the bare method name: "baseXMLTag" is reported as
// "CBApplicationDelegate::baseXMLTag".
[[noreturn]] void abstractMethod(const char* operation)
{
    throw AbstractMethodError(
        QStringLiteral("CBApplicationDelegate::%1").arg(QLatin1StringView(operation)));
}

// Builds a fresh table from the rows, with `keyOf` choosing the member that serves as the key.
// Callers assign the result over their old table, so registering again replaces the earlier rows
// instead of adding to them.
template <class Row, class KeyOf>
KeyedTable<Row> tableOf(std::span<const Row> rows, KeyOf keyOf)
{
    KeyedTable<Row> table(rows.size());
    for (const Row& row : rows)
        table.insert(keyOf(row), row);
    return table;
}

// A null key gives the null row without a look at the table, so a row registered under a null key
// cannot be found this way. An empty key that is not null is still looked up.
template <class Row>
Row lookup(const KeyedTable<Row>& table, const QString& key, const Row& null)
{
    return key.isNull() ? null : table.value(key, null);
}

// Sorts by UTF-16 code unit, independent of the user's locale and with case counting: "Zebra"
// comes before "apple", because Z is 90 and a is 97. The list is taken by value, so the caller's
// own stays as it was.
QStringList sortedPlain(QStringList list)
{
    std::sort(list.begin(), list.end(),
              [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return list;
}

} // namespace

// No table is filled here: a virtual hook called during construction of the base would not reach
// the product's override. The owner calls init() on the finished object.
CBApplicationDelegate::CBApplicationDelegate() = default;

// Clears the shared pointer only when it names this object, so destroying another delegate leaves
// the shared one in place.
CBApplicationDelegate::~CBApplicationDelegate()
{
    if (g_shared == this)
        g_shared = nullptr;
}

CBApplicationDelegate* CBApplicationDelegate::shared()
{
    return g_shared;
}

// Takes no ownership and does not delete the delegate set before. Null is accepted and leaves
// shared() returning null.
void CBApplicationDelegate::setShared(CBApplicationDelegate* delegate)
{
    g_shared = delegate;
}

// Runs the registration hooks once. The flag is set before the first hook, so a hook that calls
// init() again returns at once; a hook that throws ends the sequence, and a second call does not
// resume it. Of these hooks the base throws in all but the two for update files, so a product has
// to override the rest.
void CBApplicationDelegate::init()
{
    if (m_initialised)
        return;
    m_initialised = true;
    initTransientMetadata();
    initProxyMetadata();
    initFolderMetadata();
    initTableColumnMetadata();
    initXMLParsingMetadata();
    initLookupExportMetadata();
    initCollectibleExportMetadata();
    initSyncItemMetadata();
    initXMLImportImageMetadata();
    initEditLookupMetadata();
    initFieldDefaultMetadata();
    initUpdateFilesMetadata();
    initUpdateFilesColumnMetadata();
}

// Field names are registered here, apart from init() and under a flag of their own. Until this has
// run, storeFieldNameMetadata() has no names to write and returns false.
void CBApplicationDelegate::awakeFromNib()
{
    if (m_awoken)
        return;
    m_awoken = true;
    initFieldNameMetadata();
}

// --- product names and constants -------------------------------------------------------------

QString CBApplicationDelegate::applicationName() const
{
    // This name, in lower case, is also part of the field-names file's name, so changing it makes
    // fieldNamesFilePath() point to a different file.
    return ProductNames::applicationName();
}

QString CBApplicationDelegate::applicationLongName() const
{
    return ProductNames::applicationLongName();
}

QString CBApplicationDelegate::applicationSupportFolderName() const
{
    return ProductNames::applicationSupportFolderName();
}

QString CBApplicationDelegate::keyPathForCollectible() const
{
    abstractMethod("keyPathForCollectible");
}

QString CBApplicationDelegate::keyPathForCollectibles() const
{
    abstractMethod("keyPathForCollectibles");
}

QString CBApplicationDelegate::baseXMLTag() const
{
    abstractMethod("baseXMLTag");
}

QString CBApplicationDelegate::collectiblesName() const
{
    abstractMethod("collectiblesName");
}

QString CBApplicationDelegate::collectibleEntityName() const
{
    abstractMethod("collectibleEntityName");
}

int CBApplicationDelegate::queryTypeForNimboraXML() const
{
    abstractMethod("queryTypeForNimboraXML");
}

// --- product hooks ------------------------------------------------------------------------------

void CBApplicationDelegate::initTransientMetadata()
{
    // The product's rows belong in initTransientMetadataCount(); each of the hooks below has a
    // partner named in the same way.
    abstractMethod("initTransientMetadata");
}

void CBApplicationDelegate::initProxyMetadata()
{
    abstractMethod("initProxyMetadata");
}

void CBApplicationDelegate::initFolderMetadata()
{
    abstractMethod("initFolderMetadata");
}

void CBApplicationDelegate::initTableColumnMetadata()
{
    abstractMethod("initTableColumnMetadata");
}

void CBApplicationDelegate::initXMLParsingMetadata()
{
    abstractMethod("initXMLParsingMetadata");
}

void CBApplicationDelegate::initLookupExportMetadata()
{
    abstractMethod("initLookupExportMetadata");
}

void CBApplicationDelegate::initCollectibleExportMetadata()
{
    abstractMethod("initCollectibleExportMetadata");
}

void CBApplicationDelegate::initSyncItemMetadata()
{
    abstractMethod("initSyncItemMetadata");
}

void CBApplicationDelegate::initXMLImportImageMetadata()
{
    abstractMethod("initXMLImportImageMetadata");
}

void CBApplicationDelegate::initEditLookupMetadata()
{
    abstractMethod("initEditLookupMetadata");
}

void CBApplicationDelegate::initFieldDefaultMetadata()
{
    abstractMethod("initFieldDefaultMetadata");
}

// A product without linked files to relink simply has none.
void CBApplicationDelegate::initUpdateFilesMetadata()
{
}

// Unless a product overrides it, updateFilesColumnMetadata() lists nothing and a lookup by column
// key gives the null row.
void CBApplicationDelegate::initUpdateFilesColumnMetadata()
{
}

// Called from awakeFromNib(), not from init().
void CBApplicationDelegate::initFieldNameMetadata()
{
    abstractMethod("initFieldNameMetadata");
}

// --- registration -------------------------------------------------------------------------------

void CBApplicationDelegate::initTransientMetadataCount(std::span<const CBTransientMetadata> rows)
{
    // The linker, when there is one, is given the caller's rows before the table is built from
    // them. The other registration methods keep the same order.
    if (m_linker)
        m_linker->link(rows);
    // Two levels, class name and then transient key, because the same transient key may occur in
    // several classes. Rows (A, x), (A, y) and (B, x) give two inner tables, with two rows and
    // one.
    KeyedTable<KeyedTable<CBTransientMetadata>> table;
    for (const CBTransientMetadata& row : rows) {
        // The inner table is fetched as a copy, or empty for a class not met before, so it has to
        // be put back after the insert. This relies on insert() replacing the entry the class
        // already has.
        KeyedTable<CBTransientMetadata> inner = table.value(row.className, {});
        inner.insert(row.transientKey, row);
        table.insert(row.className, inner);
    }
    m_transientMetadata = std::move(table);
}

void CBApplicationDelegate::initProxyMetadataCount(std::span<const CBProxyMetadata> rows)
{
    if (m_linker)
        m_linker->link(rows);
    // proxyDictionaryCapacity() reports the size of this table.
    m_proxyMetadata = tableOf(rows, [](const CBProxyMetadata& r) { return r.proxyKey; });
}

void CBApplicationDelegate::initFolderMetadataCount(std::span<const CBFolderMetadata> rows)
{
    if (m_linker)
        m_linker->link(rows);
    // Keyed by display name, so folderMetadataForMetaKey() has to search the rows instead of using
    // the key.
    m_folderMetadata = tableOf(rows, [](const CBFolderMetadata& r) { return r.displayName; });
}

void CBApplicationDelegate::initTableColumnMetadataCount(
    std::span<const CBTableColumnMetadata> rows)
{
    if (m_linker)
        m_linker->link(rows);
    // Replaces the whole table, including columns that addColumnMetaData() put there earlier.
    m_tableColumnMetadata =
        tableOf(rows, [](const CBTableColumnMetadata& r) { return r.columnKey; });
}

// Reads the user's labels from the file on each call and hands them over together with the
// built-in rows, so a repeated registration picks up what the file holds by then.
void CBApplicationDelegate::initFieldNameMetadataCount(std::span<const CBFieldNameMetadata> rows)
{
    if (m_linker)
        m_linker->link(rows);
    // An unreadable file leaves the built-in names, as if there were none.
    m_fieldNames.build(rows, readFieldNamesFile(fieldNamesFilePath()).value_or(QVariantMap()));
}

void CBApplicationDelegate::initXMLParsingMetadataCount(std::span<const CBXMLParsingMetadata> rows)
{
    if (m_linker)
        m_linker->link(rows);
    m_xmlParsingMetadata = tableOf(rows, [](const CBXMLParsingMetadata& r) { return r.key; });
}

void CBApplicationDelegate::initFieldDefaultMetadataCount(
    std::span<const CBFieldDefaultMetadata> rows)
{
    if (m_linker)
        m_linker->link(rows);
    m_fieldDefaultMetadata =
        tableOf(rows, [](const CBFieldDefaultMetadata& r) { return r.defaultsKey; });
}

void CBApplicationDelegate::initUpdateFilesMetadataCount(
    std::span<const CBUpdateFilesMetadata> rows)
{
    if (m_linker)
        m_linker->link(rows);
    m_updateFilesMetadata = tableOf(rows, [](const CBUpdateFilesMetadata& r) { return r.key; });
}

void CBApplicationDelegate::initUpdateFilesColumnMetadataCount(
    std::span<const CBUpdateFilesColumnMetadata> rows)
{
    if (m_linker)
        m_linker->link(rows);
    m_updateFilesColumnMetadata =
        tableOf(rows, [](const CBUpdateFilesColumnMetadata& r) { return r.columnKey; });
}

void CBApplicationDelegate::initLookupExportMetadataCount(
    std::span<const CBLookupExportMetadata> rows)
{
    if (m_linker)
        m_linker->link(rows);
    // The key is the identifier that lookupExportMetadataForIdentifier() is asked for.
    m_exportMetadata = tableOf(rows, [](const CBLookupExportMetadata& r) { return r.identifier; });
}

void CBApplicationDelegate::initCollectibleExportMetadataCount(
    std::span<const CBCollectibleExportMetadata> rows)
{
    if (m_linker)
        m_linker->link(rows);
    // The key path has to be unique among the rows, since it is the only thing that tells them
    // apart in this table.
    m_collectibleExportMetadata =
        tableOf(rows, [](const CBCollectibleExportMetadata& r) { return r.keyPath; });
}

void CBApplicationDelegate::initSyncItemMetadataCount(std::span<const CBSyncItemMetadata> rows)
{
    if (m_linker)
        m_linker->link(rows);
    m_syncItemMetadata = tableOf(rows, [](const CBSyncItemMetadata& r) { return r.title; });
}

void CBApplicationDelegate::initXMLImportImageMetadataCount(
    std::span<const CBXMLImportImageMetadata> rows)
{
    if (m_linker)
        m_linker->link(rows);
    // These names are also what xmlImportImageTypes() returns as the list of types.
    m_xmlImportImagesMetadata =
        tableOf(rows, [](const CBXMLImportImageMetadata& r) { return r.name; });
}

void CBApplicationDelegate::initEditLookupMetadataCount(std::span<const CBEditLookupMetadata> rows)
{
    if (m_linker)
        m_linker->link(rows);
    CV_DEBUG(QStringLiteral("init edit lookup metadata"));
    // Keyed by display name; editLookupItemMetadataForMetadataKey() searches the rows for the
    // metadata key instead.
    m_editLookupMetadata =
        tableOf(rows, [](const CBEditLookupMetadata& r) { return r.displayName; });
}

// --- field names --------------------------------------------------------------------------------

std::shared_ptr<const FieldNameTable::Rows> CBApplicationDelegate::fieldNameMetadata() const
{
    // The caller shares ownership of the rows, so they stay alive for as long as it keeps the
    // pointer.
    return m_fieldNames.snapshot();
}

CBFieldNameMetadata CBApplicationDelegate::fieldNameMetadataForKey(const QString& fieldID) const
{
    return m_fieldNames.forKey(fieldID);
}

CBFieldNameMetadata
CBApplicationDelegate::fieldNameMetadataForFieldName(const QString& fieldName) const
{
    return m_fieldNames.forFieldName(fieldName);
}

CBFieldNameMetadata
CBApplicationDelegate::fieldNameMetadataForColumnKey(const QString& columnKey) const
{
    return m_fieldNames.forColumnKey(columnKey);
}

CBFieldNameMetadata
CBApplicationDelegate::fieldNameMetadataForMetaDataKey(const QString& metadataKey) const
{
    return m_fieldNames.forMetaDataKey(metadataKey);
}

void CBApplicationDelegate::setFieldNameMetadataForKey(const QString& fieldID,
                                                       const QString& fieldName)
{
    // An unknown field ID changes nothing and is only logged; the caller is not told. Writing the
    // new name to the file is a separate step, storeFieldNameMetadata().
    if (!m_fieldNames.rename(fieldID, fieldName)) {
        CV_DEBUG(
            QStringLiteral("Cannot set field name metadata. No field name metadata found for: %1")
                .arg(fieldID));
    }
}

QString CBApplicationDelegate::builtInFieldName(const QString& fieldID) const
{
    return m_fieldNames.builtInName(fieldID);
}

bool CBApplicationDelegate::storeFieldNameMetadata() const
{
    const QString path = fieldNamesFilePath();
    // Before the table is built there are no names to write, and an empty file would wipe the
    // user's labels.
    if (m_fieldNames.isBuilt() && writeFieldNamesFile(path, m_fieldNames.labels()))
        return true;
    // Reached when the names are not built yet as well as when the write fails, and the message is
    // the same for both.
    CV_DEBUG(QStringLiteral("Field Names file not saved: %1").arg(path));
    return false;
}

QString CBApplicationDelegate::fieldNamesFilePath() const
{
    // Without a support folder the path would name a file at the file-system root.
    const QString folder = supportFolder();
    if (folder.isEmpty())
        return {};
    // Folder "/data/x" and application name "Abc" give "/data/x/abc_fieldnames.tav". Both values
    // are filled in by one call, so a "%2" inside the folder's name is not taken for a
    // placeholder.
    return QStringLiteral("%1/%2_fieldnames.tav").arg(folder, applicationName().toLower());
}

QString CBApplicationDelegate::supportFolder() const
{
    return AppFolders::applicationSupportDirectory();
}

// --- small tables -------------------------------------------------------------------------------

CBTransientMetadata
CBApplicationDelegate::transientMetadataForObject(const QString& className,
                                                  const QString& transientKey) const
{
    // An unknown class and an unknown key within a known class both end in the null row, so the
    // caller cannot tell them apart.
    const KeyedTable<CBTransientMetadata>* inner = m_transientMetadata.find(className);
    return inner ? lookup(*inner, transientKey, CBTransientMetadataNull) : CBTransientMetadataNull;
}

CBProxyMetadata CBApplicationDelegate::proxyMetadataForKey(const QString& proxyKey) const
{
    return lookup(m_proxyMetadata, proxyKey, CBProxyMetadataNull);
}

int CBApplicationDelegate::proxyDictionaryCapacity() const
{
    return static_cast<int>(m_proxyMetadata.size());
}

CBLookupExportMetadata
CBApplicationDelegate::lookupExportMetadataForIdentifier(const QString& identifier) const
{
    return lookup(m_exportMetadata, identifier, CBLookupExportMetadataNull);
}

const KeyedTable<CBCollectibleExportMetadata>&
CBApplicationDelegate::collectibleExportMetadata() const
{
    // A reference to the member itself, not a copy: it is valid only while the delegate lives, and
    // its contents change when the rows are registered again.
    return m_collectibleExportMetadata;
}

CBCollectibleExportMetadata
CBApplicationDelegate::collectibleExportMetadataForKey(const QString& keyPath) const
{
    return lookup(m_collectibleExportMetadata, keyPath, CBCollectibleExportMetadataNull);
}

CBSyncItemMetadata CBApplicationDelegate::syncItemMetadataForKey(const QString& title) const
{
    return lookup(m_syncItemMetadata, title, CBSyncItemMetadataNull);
}

QStringList CBApplicationDelegate::xmlImportImageTypes() const
{
    return m_xmlImportImagesMetadata.keys();
}

CBXMLImportImageMetadata
CBApplicationDelegate::xmlImportImageMetadataForKey(const QString& name) const
{
    return lookup(m_xmlImportImagesMetadata, name, CBXMLImportImageMetadataNull);
}

QStringList CBApplicationDelegate::fieldDefaultMetadata() const
{
    // Returns the defaults keys, not the rows; fieldDefaultMetadataForKey() gives the row for one
    // of them.
    return m_fieldDefaultMetadata.keys();
}

CBFieldDefaultMetadata
CBApplicationDelegate::fieldDefaultMetadataForKey(const QString& defaultsKey) const
{
    return lookup(m_fieldDefaultMetadata, defaultsKey, CBFieldDefaultMetadataNull);
}

QStringList CBApplicationDelegate::updateFilesMetadataKeys() const
{
    // An empty list for a product that registers no update files.
    return m_updateFilesMetadata.keys();
}

CBUpdateFilesMetadata CBApplicationDelegate::updateFilesMetadataForKey(const QString& key) const
{
    return lookup(m_updateFilesMetadata, key, CBUpdateFilesMetadataNull);
}

QStringList CBApplicationDelegate::updateFilesColumnMetadata() const
{
    // Returns the column keys; the rows come from updateFilesColumnMetadataForKey().
    return m_updateFilesColumnMetadata.keys();
}

CBUpdateFilesColumnMetadata
CBApplicationDelegate::updateFilesColumnMetadataForKey(const QString& columnKey) const
{
    return lookup(m_updateFilesColumnMetadata, columnKey, CBUpdateFilesColumnMetadataNull);
}

QStringList CBApplicationDelegate::lookupExportIdentifiers() const
{
    abstractMethod("lookupExportIdentifiers");
}

QStringList CBApplicationDelegate::lookupExportInCollectiblesMetadataIdentifiers() const
{
    abstractMethod("lookupExportInCollectiblesMetadataIdentifiers");
}

QStringList CBApplicationDelegate::syncItemColumnTitles() const
{
    abstractMethod("syncItemColumnTitles");
}

QStringList CBApplicationDelegate::syncItemDisplayColumnTitles() const
{
    abstractMethod("syncItemDisplayColumnTitles");
}

// --- creator roles and local link types ---------------------------------------------------------

QString CBApplicationDelegate::roleIdentifierForRoleID(int) const
{
    // An override has to answer for every ID from 1 to 23, because AllRoles() asks for each of
    // them.
    abstractMethod("roleIdentifierForRoleID:");
}

QString CBApplicationDelegate::roleForRoleID(int) const
{
    abstractMethod("roleForRoleID:");
}

std::optional<int> CBApplicationDelegate::roleIDForRole(const QString&) const
{
    // The base throws here; an empty optional is left for a product to use.
    abstractMethod("roleIDForRole:");
}

QStringList CBApplicationDelegate::AllRoles() const
{
    // Role IDs start at 1 while the list starts at 0, so the role with ID n is at index n - 1. An
    // entry is appended for each ID whatever the lookup yields, which keeps the positions right
    // and the length at 23.
    constexpr int kRoleCount = 23;
    QStringList roles;
    roles.reserve(kRoleCount);
    for (int roleID = 1; roleID <= kRoleCount; ++roleID)
        roles.append(fieldNameMetadataForMetaDataKey(roleIdentifierForRoleID(roleID)).fieldName);
    return roles;
}

const QMap<int, QString>& CBApplicationDelegate::localLinkTypes() const
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid even after the delegate is gone.
    static const QMap<int, QString> types{
        {0, QStringLiteral("Other")},
        {1, QStringLiteral("Interior Art")},
        {2, QStringLiteral("Movie")},
    };
    return types;
}

QString CBApplicationDelegate::localLinkTypeForID(int typeID) const
{
    // An ID outside the table gives a null string: 1 gives "Interior Art", 3 gives null.
    return localLinkTypes().value(typeID);
}

// --- folders ------------------------------------------------------------------------------------

CBFolderMetadata CBApplicationDelegate::folderMetadataForKey(const QString& displayName) const
{
    // The local pointer keeps this source alive until the method returns, even if another is set
    // meanwhile.
    const auto userFields = userDefinedFieldSource();
    if (userFields) {
        // The name may be a meta key or the label the user gave the field; the mark decides which
        // search is used. A user-defined field is tried first, so it wins over a built-in folder
        // with the same name.
        const auto field = displayName.contains(kUserDefinedMark)
                               ? userFields->findByMetaKey(displayName)
                               : userFields->findByFieldName(displayName);
        if (field)
            return field->folder;
    }
    return lookup(m_folderMetadata, displayName, CBFolderMetadataNull);
}

CBFolderMetadata CBApplicationDelegate::folderMetadataForMetaKey(const QString& metadataKey) const
{
    const auto userFields = userDefinedFieldSource();
    // Only a marked key is looked for among the user's fields. When no field has it, the search
    // goes on in the built-in rows.
    if (userFields && metadataKey.contains(kUserDefinedMark)) {
        if (const auto field = userFields->findByMetaKey(metadataKey))
            return field->folder;
    }
    const CBFolderMetadata* row = m_folderMetadata.findIf(
        [&](const CBFolderMetadata& r) { return r.metadataKey == metadataKey; });
    return row ? *row : CBFolderMetadataNull;
}

QStringList CBApplicationDelegate::availableFolders() const
{
    const auto userFields = userDefinedFieldSource();
    QStringList names = m_folderMetadata.keys();
    if (userFields) {
        for (const UserDefinedFieldRows& field : userFields->fields()) {
            // Only list-kind fields are offered as folders; the others are left out here and in
            // availableFolderMetaKeys().
            if (field.isListKind())
                names.append(field.fieldName);
        }
    }
    // Sorted after the user's fields are added, so they appear among the built-in names and not
    // after them.
    return sortedPlain(names);
}

QStringList CBApplicationDelegate::availableFolderMetaKeys() const
{
    const auto userFields = userDefinedFieldSource();
    QStringList keys;
    m_folderMetadata.forEach(
        [&](const QString&, const CBFolderMetadata& row) { keys.append(row.metadataKey); });
    if (userFields) {
        for (const UserDefinedFieldRows& field : userFields->fields()) {
            if (field.isListKind())
                keys.append(field.metaKey);
        }
    }
    // Sorted by key, while availableFolders() sorts by name, so the same index in the two lists
    // need not mean the same folder.
    return sortedPlain(keys);
}

QStringList CBApplicationDelegate::folderCategories() const
{
    abstractMethod("folderCategories");
}

QStringList CBApplicationDelegate::lookupCategories() const
{
    abstractMethod("lookupCategories");
}

QString CBApplicationDelegate::defaultStatisticsFolderKey() const
{
    abstractMethod("defaultStatisticsFolderKey");
}

// --- list columns -------------------------------------------------------------------------------

CBTableColumnMetadata
CBApplicationDelegate::tableColumnMetadataForKey(const QString& columnKey) const
{
    const auto userFields = userDefinedFieldSource();
    // The mark avoids a search of the user's fields for ordinary columns. A marked key without a
    // field falls through to the table, where addColumnMetaData() may have put a row for it.
    if (userFields && columnKey.contains(kUserDefinedMark)) {
        if (const auto field = userFields->findByMetaKey(columnKey))
            return field->column;
    }
    return lookup(m_tableColumnMetadata, columnKey, CBTableColumnMetadataNull);
}

CBTableColumnMetadata
CBApplicationDelegate::tableColumnMetadataForSortKey(const QString& sortKeyPath) const
{
    const auto userFields = userDefinedFieldSource();
    if (userFields && sortKeyPath.contains(kUserDefinedSortMark)) {
        // The source knows fields by meta key, so the sort mark is cut out first:
        // "UDFxUDFx7xUDFxsortString" becomes "UDFxUDFx7". The removal works on a copy, because the
        // unchanged key is still needed for the search below.
        const QString metaKey = QString(sortKeyPath).remove(kUserDefinedSortMark);
        if (const auto field = userFields->findByMetaKey(metaKey))
            return field->column;
    }
    // The table is keyed by column key, so a sort key path needs a search through the rows.
    const CBTableColumnMetadata* row = m_tableColumnMetadata.findIf(
        [&](const CBTableColumnMetadata& r) { return r.columnSortKeyPath == sortKeyPath; });
    return row ? *row : CBTableColumnMetadataNull;
}

// Adds one column after registration. A null row is ignored, and the linker is not called for a
// row added this way.
void CBApplicationDelegate::addColumnMetaData(const CBTableColumnMetadata& row)
{
    if (!CBTableColumnMetadataIsNull(row))
        m_tableColumnMetadata.insert(row.columnKey, row);
}

QStringList CBApplicationDelegate::availableColumnsForTableType(int) const
{
    abstractMethod("availableColumnsForTableType:");
}

// Appends the meta keys, which tableColumnMetadataForKey() resolves, after the built-in columns
// and in the order the source lists them. The table type is not used. Without a source the list
// comes back unchanged.
QStringList CBApplicationDelegate::withUserDefinedColumns(QStringList builtIn, int) const
{
    const auto userFields = userDefinedFieldSource();
    // Every user-defined field can be a column of items and of sections alike.
    if (userFields) {
        for (const UserDefinedFieldRows& field : userFields->fields())
            builtIn.append(field.metaKey);
    }
    return builtIn;
}

// --- pick-list editing --------------------------------------------------------------------------

QStringList CBApplicationDelegate::editLookupItems() const
{
    // In the table's own key order; editableLookupItems() is the one that sorts.
    return m_editLookupMetadata.keys();
}

QStringList CBApplicationDelegate::udfEditLookupItems() const
{
    // Gives meta keys, not display names. Such a key carries the mark by which
    // editLookupItemMetadataForKey() knows to ask the source.
    const auto userFields = userDefinedFieldSource();
    QStringList keys;
    if (userFields) {
        for (const UserDefinedFieldRows& field : userFields->fields()) {
            if (field.isListKind())
                keys.append(field.metaKey);
        }
    }
    return keys;
}

QStringList CBApplicationDelegate::editableLookupItems() const
{
    const auto userFields = userDefinedFieldSource();
    // Only the built-in names are sorted. The user's pick-lists follow them in the source's order,
    // unlike in availableFolders(), which sorts everything together.
    QStringList names = sortedPlain(m_editLookupMetadata.keys());
    if (userFields) {
        for (const UserDefinedFieldRows& field : userFields->fields()) {
            // Being a list is not enough: a field whose pick-list row is null has no name to show
            // and is skipped.
            if (field.isListKind() && !CBEditLookupMetadataIsNull(field.editLookup))
                names.append(field.editLookup.displayName);
        }
    }
    return names;
}

// An empty optional means that there is no source or no such field, and the callers then go on to
// the built-in rows. A field that exists but has a null row still counts as found, and that null
// row is what they return.
std::optional<CBEditLookupMetadata>
CBApplicationDelegate::userDefinedEditLookup(const QString& metaKey) const
{
    const auto userFields = userDefinedFieldSource();
    if (!userFields)
        return std::nullopt;
    const auto field = userFields->findByMetaKey(metaKey);
    return field ? std::optional(field->editLookup) : std::nullopt;
}

CBEditLookupMetadata
CBApplicationDelegate::editLookupItemMetadataForKey(const QString& displayName) const
{
    // Unmarked names skip the source altogether, so a user-defined pick-list is found here only by
    // a key that contains the mark.
    if (displayName.contains(kUserDefinedMark)) {
        if (const auto row = userDefinedEditLookup(displayName))
            return *row;
    }
    return lookup(m_editLookupMetadata, displayName, CBEditLookupMetadataNull);
}

CBEditLookupMetadata
CBApplicationDelegate::editLookupItemMetadataForMetadataKey(const QString& metadataKey) const
{
    // Metadata keys of user-defined pick-lists may have "df" in front of the mark, which the
    // source's meta keys do not: "dfUDFxUDFx7" is looked up as "UDFxUDFx7". A marked key without
    // "df" passes this step by and is found through the fallback at the end.
    static const QString prefixedMark = QStringLiteral("df") + kUserDefinedMark;
    if (metadataKey.contains(prefixedMark)) {
        const QString metaKey = QString(metadataKey).replace(prefixedMark, kUserDefinedMark);
        if (const auto row = userDefinedEditLookup(metaKey))
            return *row;
    }
    const CBEditLookupMetadata* row =
        m_editLookupMetadata.findIf([&](const CBEditLookupMetadata& r) {
            // A row without a display name is never a match, even if its metadata key is the one
            // asked for.
            return !r.displayName.isNull() && r.metadataKey == metadataKey;
        });
    if (row)
        return *row;
    // Logged before the fallback is tried, so the message can appear even though the caller gets a
    // row in the end.
    CV_DEBUG(QStringLiteral("No edit lookup metadata found for metadata Key: %1").arg(metadataKey));
    // Callers sometimes pass a pick-list name where a metadata key belongs.
    return editLookupItemMetadataForKey(metadataKey);
}

QString CBApplicationDelegate::editLookupItemPanelKeyPathForEditorType(int) const
{
    abstractMethod("editLookupItemPanelKeyPathForEditorType:");
}

// --- online XML parsing -------------------------------------------------------------------------

CBXMLParsingMetadata CBApplicationDelegate::xmlParsingMetadataForKey(const QString& key) const
{
    return lookup(m_xmlParsingMetadata, key, CBXMLParsingMetadataNull);
}

std::optional<QStringList> CBApplicationDelegate::xmlParsingForType(int) const
{
    // The base throws here, while existKeysForType() has a default answer.
    abstractMethod("xmlParsingForType:");
}

std::optional<QStringList> CBApplicationDelegate::existKeysForType(int) const
{
    // No value at all, which a caller can tell from an empty list of keys.
    return std::nullopt;
}

void CBApplicationDelegate::setUserDefinedFieldSource(
    std::shared_ptr<const UserDefinedFieldSource> source)
{
    // Null is accepted and turns user-defined fields off, since every lookup tests the pointer
    // before using it. The mutex covers this pointer alone, not the registered tables.
    const std::lock_guard lock(m_userDefinedFieldsMutex);
    m_userDefinedFields = std::move(source);
}

std::shared_ptr<const UserDefinedFieldSource> CBApplicationDelegate::userDefinedFieldSource() const
{
    // Lookups run on any thread while the open database's fields are swapped on the main thread;
    // each lookup works on the source it took here.
    const std::lock_guard lock(m_userDefinedFieldsMutex);
    // The copy is made before the lock is released, so the caller owns a share of the source from
    // the start and a swap right afterwards cannot destroy it.
    return m_userDefinedFields;
}

} // namespace cv
