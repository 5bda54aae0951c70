/*
 * Manages sets of columns or sort fields and their storage in a document's preferences. All sets
 * of one kind live in a single dictionary, keyed by UUID, whose values are archives turned into
 * stored data. Reading goes from that dictionary through decodeStored() to initWithCoder(), which
 * leaves out columns the registry does not know; saving encodes the set and puts it back into the
 * dictionary. The kind is not part of the archive, so the caller has to supply it and it decides
 * which dictionary is used. The remaining methods look up, resize, reorder and remove columns by
 * key.
 */
#include "folders/CBTableColumnSet.h"

#include "folders/ArchiveCoding.h"
#include "folders/PreferenceStore.h"
#include "folders/SetPreferenceKeys.h"
#include "foundation/CBDebugger.h"
#include "foundation/CBString.h"
#include "registry/CBApplicationDelegate.h"

#include <algorithm>
#include <limits>

namespace cv
{

namespace
{

const QLatin1StringView kColumnSetName{"columnSetName"};
const QLatin1StringView kColumnSetUUID{"UUID"};
const QLatin1StringView kShouldShowStatusIndicator{"shouldShowStatusIndicator"};
const QLatin1StringView kColumns{"columns"};
const QLatin1StringView kColumnSetType{"columnSetType"};

using Kind = CBTableColumnSet::Kind;

QString setsKey(Kind kind)
{
    return kind == Kind::Columns ? QString(SetPreferenceKeys::kColumnsSet)
                                 : QString(SetPreferenceKeys::kSortFieldSet);
}

QString kindName(Kind kind)
{
    return kind == Kind::Columns ? QStringLiteral("column set") : QStringLiteral("sort-field set");
}

// The stored dictionary under `key`; empty, with a debug line, when what is stored is not one.
QVariantMap storedSets(const PreferenceStore& document, Kind kind, const QString& key)
{
    const QVariant stored = document.applicationPreferenceForKey(key);
    // A preference that was never set is the normal first-run case and passes without a debug
    // line.
    if (!stored.isValid())
        return {};
    if (stored.typeId() != QMetaType::QVariantMap) {
        CV_DEBUG(QStringLiteral("Stored %1s ignored: \"%2\" is not a dictionary")
                     .arg(kindName(kind), key));
        return {};
    }
    return stored.toMap();
}

QVariantMap storedSets(const PreferenceStore& document, Kind kind)
{
    return storedSets(document, kind, setsKey(kind));
}

// Unpacks one dictionary entry in two steps, stored data to archive root and root to set, and
// gives nothing if either fails. The kind and UUID passed along only label the entry for
// rootOfStoredData().
std::optional<CBTableColumnSet> decodeStored(const QVariant& entry, const QString& uuid, Kind kind,
                                             const CBApplicationDelegate* registry)
{
    const auto root =
        ArchiveCoding::rootOfStoredData(entry, QStringLiteral("%1 %2").arg(kindName(kind), uuid));
    if (!root)
        return std::nullopt;
    auto set = CBTableColumnSet::initWithCoder(*root, kind, registry);
    // The entry's key is the set's identity when its archive lost it.
    if (set && set->UUID().isEmpty())
        set->setUUID(uuid);
    return set;
}

std::optional<CBTableColumnSet> storedSet(const PreferenceStore& document, Kind kind,
                                          const CBApplicationDelegate* registry,
                                          const QString& uuid)
{
    // An empty UUID means no choice was made, so it is turned away before it could match an entry
    // stored under an empty key.
    if (uuid.isEmpty())
        return std::nullopt;
    const QVariantMap sets = storedSets(document, kind);
    const auto entry = sets.constFind(uuid);
    if (entry == sets.constEnd())
        return std::nullopt;
    return decodeStored(*entry, uuid, kind, registry);
}

// The first column with the key in `columns`, const or not; nullptr when there is none.
template <class Columns>
auto findColumn(Columns& columns, const QString& columnKey) -> decltype(&*columns.begin())
{
    // The return type follows the list: a const list gives a const pointer, so one template serves
    // both versions of tableColumnForKey().
    const auto found = std::find_if(columns.begin(), columns.end(), [&](const CBTableColumn& c) {
        return c.columnKey() == columnKey;
    });
    return found == columns.end() ? nullptr : &*found;
}

// Without a registry no column is known, and a decoded set comes out without columns.
bool knowsColumn(const CBApplicationDelegate* registry, const QString& columnKey)
{
    return registry && !CBTableColumnMetadataIsNull(registry->tableColumnMetadataForKey(columnKey));
}

} // namespace

CBTableColumnSet::CBTableColumnSet(Kind kind)
    : m_kind(kind)
{
}

// The way to make a set with an identity of its own. initWithCoder() uses the plain constructor
// instead, so that a UUID missing from the archive stays empty and decodeStored() can put the
// entry's key in its place.
CBTableColumnSet CBTableColumnSet::newColumnSet(Kind kind)
{
    CBTableColumnSet set(kind);
    set.m_UUID = CBString::UUID();
    return set;
}

std::optional<CBTableColumnSet>
CBTableColumnSet::columnSetInDocument(const PreferenceStore& document,
                                      const CBApplicationDelegate* registry, const QString& uuid)
{
    return storedSet(document, Kind::Columns, registry, uuid);
}

// Tries the requested set, then the current set, then a new "Default" one. Only flag 0 goes beyond
// the first step; with another flag a missing set gives nothing. The document is not const because
// the last step writes to it.
std::optional<CBTableColumnSet>
CBTableColumnSet::sortFieldSetForType(int flag, PreferenceStore& document,
                                      const CBApplicationDelegate* registry, const QString& uuid)
{
    if (auto set = storedSet(document, Kind::SortFields, registry, uuid))
        return set;
    if (flag != 0)
        return std::nullopt;

    // The stand-in is stored and made current once; later calls with the same stale UUID find
    // it as the current set instead of making, and switching to, a new one each time.
    const QString current =
        document.applicationPreferenceForKey(QString(SetPreferenceKeys::kCurrentSortFieldSet))
            .toString();
    // If the current set is the requested one, its lookup has just failed and need not be
    // repeated.
    if (current != uuid) {
        if (auto set = storedSet(document, Kind::SortFields, registry, current))
            return set;
    }
    // For example, "A" is requested and the current set "B" is missing too: this call stores a new
    // set "C" and makes it current. The next request for "A" misses again but now finds "C" as the
    // current set and returns it.
    CBTableColumnSet standIn = newColumnSet(Kind::SortFields);
    standIn.m_columnSetName = QStringLiteral("Default");
    // The new set becomes current only once it is stored, so the preference does not name a set
    // that cannot be found. If saving fails, the caller still gets the set, for use in memory.
    if (standIn.saveSetInDocument(document)) {
        document.setApplicationPreference(standIn.m_UUID,
                                          QString(SetPreferenceKeys::kCurrentSortFieldSet));
    }
    return standIn;
}

QList<CBTableColumnSet> CBTableColumnSet::setsInDocument(Kind kind, const PreferenceStore& document,
                                                         const CBApplicationDelegate* registry)
{
    return setsUnderKey(setsKey(kind), kind, document, registry);
}

QList<CBTableColumnSet> CBTableColumnSet::setsUnderKey(const QString& key, Kind kind,
                                                       const PreferenceStore& document,
                                                       const CBApplicationDelegate* registry)
{
    QList<CBTableColumnSet> sets;
    const QVariantMap stored = storedSets(document, kind, key);
    // A QVariantMap is ordered by key, so the sets arrive in UUID order, which says nothing about
    // their names or age; a caller that wants another order has to sort. An entry that cannot be
    // decoded is skipped and the rest still load.
    for (auto entry = stored.constBegin(); entry != stored.constEnd(); ++entry) {
        if (auto set = decodeStored(entry.value(), entry.key(), kind, registry))
            sets.append(std::move(*set));
    }
    return sets;
}

bool CBTableColumnSet::saveSetInDocument(PreferenceStore& document) const
{
    // Encoded before the preferences are touched, so a failure leaves them as they were.
    const auto data = ArchiveCoding::toStoredData(encodeWithCoder());
    if (!data)
        return false;
    // The preferences hold all sets of the kind as one value, so the whole dictionary is read,
    // changed and written back. An entry with the same UUID is replaced. A stored value that is
    // not a dictionary reads as empty and is overwritten by one holding just this set.
    QVariantMap sets = storedSets(document, m_kind);
    sets.insert(m_UUID, *data);
    document.setApplicationPreference(sets, setsKey(m_kind));
    return true;
}

CBTableColumnSet CBTableColumnSet::copy() const
{
    CBTableColumnSet duplicate = newColumnSet(m_kind);
    duplicate.m_columnSetType = m_columnSetType;
    duplicate.m_columnSetName = QStringLiteral("%1 copy").arg(m_columnSetName);
    // CBTableColumn::copy() leaves the width behind, so the columns of the duplicate have none
    // stored.
    for (const CBTableColumn& column : m_columns)
        duplicate.m_columns.append(column.copy());
    return duplicate;
}

void CBTableColumnSet::updateColumnsSizeWithTableView(const QList<TableViewColumn>& tableColumns)
{
    // Matches by column key: table columns that are not in the set are passed over, and columns of
    // the set that the table does not show keep their width.
    for (const TableViewColumn& tableColumn : tableColumns) {
        if (CBTableColumn* column = tableColumnForKey(tableColumn.identifier))
            column->setWidth(float(tableColumn.width));
    }
}

// Puts the columns named in `columnKeys` first, in that order, and the others behind them in their
// old order. Columns A, B, C, D with the keys C, X, A become C, A, B, D; X matches nothing and is
// ignored.
void CBTableColumnSet::updateOrderWithArray(const QStringList& columnKeys)
{
    QList<CBTableColumn> remaining = m_columns;
    QList<CBTableColumn> ordered;
    ordered.reserve(remaining.size());
    for (const QString& key : columnKeys) {
        const auto found =
            std::find_if(remaining.begin(), remaining.end(),
                         [&](const CBTableColumn& c) { return c.columnKey() == key; });
        // A matched column leaves `remaining`, so a key listed twice does not double its column,
        // and no column is lost or added.
        if (found != remaining.end()) {
            ordered.append(*found);
            remaining.erase(found);
        }
    }
    ordered.append(remaining);
    m_columns = std::move(ordered);
}

// The pointer leads into the set's own list and must not be kept across a call that reorders, adds
// or removes columns.
CBTableColumn* CBTableColumnSet::tableColumnForKey(const QString& columnKey)
{
    return findColumn(m_columns, columnKey);
}

const CBTableColumn* CBTableColumnSet::tableColumnForKey(const QString& columnKey) const
{
    return findColumn(m_columns, columnKey);
}

void CBTableColumnSet::removeColumnForKey(const QString& columnKey)
{
    // Removes every column with the key, whereas tableColumnForKey() finds just the first.
    m_columns.removeIf([&](const CBTableColumn& c) { return c.columnKey() == columnKey; });
}

QString CBTableColumnSet::description() const
{
    QStringList columns;
    for (const CBTableColumn& column : m_columns)
        columns.append(column.description());
    return QStringLiteral("CBTableColumnSet - %1\n%2").arg(m_columnSetName, columns.join(u'\n'));
}

QVariantMap CBTableColumnSet::encodeWithCoder() const
{
    QVariantMap archive = ArchiveCoding::objectOfClass(kClassName);
    // An unnamed set has no name in its archive, as a nil object is not archived.
    if (!m_columnSetName.isNull())
        archive.insert(QString(kColumnSetName), m_columnSetName);
    // Only a null UUID is left out; an empty one is written. Either way decodeStored() replaces it
    // with the dictionary key when the set is read.
    if (!m_UUID.isNull())
        archive.insert(QString(kColumnSetUUID), m_UUID);
    archive.insert(QString(kShouldShowStatusIndicator), m_shouldShowStatusIndicator);
    QVariantList columns;
    columns.reserve(m_columns.size());
    for (const CBTableColumn& column : m_columns)
        columns.append(column.encodeWithCoder());
    archive.insert(QString(kColumns), columns);
    // Widened to 64 bits, the width in which initWithCoder() reads the type back.
    archive.insert(QString(kColumnSetType), qint64(m_columnSetType));
    return archive;
}

std::optional<CBTableColumnSet>
CBTableColumnSet::initWithCoder(const QVariant& archived, Kind kind,
                                const CBApplicationDelegate* registry)
{
    const auto reader = ArchiveCoding::ObjectReader::open(archived, kClassName);
    if (!reader)
        return std::nullopt;
    CBTableColumnSet set(kind);
    set.m_columnSetName = reader->string(kColumnSetName).value_or(QString());
    set.m_UUID = reader->string(kColumnSetUUID).value_or(QString());
    for (const QVariant& entry : reader->array(kColumns).value_or(QVariantList())) {
        // Columns of deleted user-defined fields and retired fields end here, silently.
        auto column = CBTableColumn::initWithCoder(entry);
        // Surviving columns are appended in archive order, so leaving some out does not disturb
        // the order of the others.
        if (column && knowsColumn(registry, column->columnKey()))
            set.m_columns.append(std::move(*column));
    }
    set.m_shouldShowStatusIndicator = reader->boolean(kShouldShowStatusIndicator).value_or(false);
    const qint64 type = reader->integer(kColumnSetType).value_or(0);
    // Checked before narrowing, since a type such as 5000000000 does not fit in an int and would
    // turn into another number. The set then keeps its initial type and is still returned.
    if (type >= std::numeric_limits<int>::min() && type <= std::numeric_limits<int>::max())
        set.m_columnSetType = int(type);
    else
        CV_DEBUG(QStringLiteral("Archived CBTableColumnSet: type %1 dropped").arg(type));
    // Set even when no column survived, so an empty list from an archive counts as built too.
    set.m_columnsBuilt = true;
    return set;
}

} // namespace cv
