/*
 * Holds the editing state of a dialog that picks the fields of column, sort or folder presets. The
 * presets are loaded into m_fieldSets, and the current one is edited as a working copy in
 * m_selectedFields, while m_availableFields lists what the registry still offers.
 * storeSelectedSet() puts the working copy back into its preset and showSet() replaces it, so the
 * first has to run before the second wherever edits should survive. commit() writes the presets to
 * the preferences. Folder presets are converted to column sets on loading and back on saving, so
 * one editing path serves all three types.
 */
#include "folders/CBFieldSelection.h"

#include "folders/ArchiveCoding.h"
#include "folders/FolderGroupSetStore.h"
#include "folders/PreferenceStore.h"
#include "foundation/CBDebugger.h"
#include "foundation/CBString.h"
#include "registry/CBApplicationDelegate.h"

#include <algorithm>
#include <cmath>

namespace cv
{

namespace
{

// fieldText() looks for this text in a key, and sortText() in the resulting text, to recognise a
// user-defined field.
const QLatin1StringView kUserDefinedMark{"UDFxUDFx"};

// The preference keys and dialog texts of one set type. textsFor() uses the type as an index into
// its table, so the rows have to stay in the order of the type values.
struct TypeTexts {
    const char* setKey;
    const char* currentKey;
    const char* presetsLabel;
    const char* title;
    int helpTag;
};

const TypeTexts& textsFor(int type)
{
    static const TypeTexts texts[] = {
        {"kPreferencesColumnsSet", "kPreferencesCurrentColumnSet",
         "Saved Column Presets:", "Select Column Fields", 57},
        {"kPreferencesSortFieldSet", "kPreferencesCurrentSortFieldSet",
         "Saved Sort Presets:", "Select Sort Fields", 56},
        {"kPreferencesFolderGroupSets", "kPreferencesCurrentFolderSet",
         "Saved Folder Presets:", "Select Folder Fields", 58},
    };
    return texts[std::clamp(type, 0, 2)];
}

QString withPrefix(const QString& prefix, const QString& text)
{
    return prefix.isEmpty() ? text : prefix + text;
}

} // namespace

CBFieldSelection::CBFieldSelection(int type, const QString& prefPostFix, PreferenceStore& document,
                                   const CBApplicationDelegate* registry, QObject* parent)
    : QObject(parent)
    , m_document(document)
    , m_registry(registry)
    , m_fieldSetType(std::clamp(type, 0, 2))
{
    if (m_fieldSetType != type)
        CV_DEBUG(QStringLiteral("Field-set dialog: unknown type %1 shows column sets").arg(type));
    const TypeTexts& texts = textsFor(m_fieldSetType);
    const QString setKey = QString::fromLatin1(texts.setKey);
    const QString currentKey = QString::fromLatin1(texts.currentKey);
    // The postfix separates the presets of different tables: sort sets with postfix "2" live under
    // "kPreferencesSortFieldSet_2", their selection under "kPreferencesCurrentSortFieldSet_2", and
    // the table type becomes 2. A postfix that is not a number gives table type 0.
    if (!prefPostFix.isEmpty()) {
        m_fieldSetPrefKey = QStringLiteral("%1_%2").arg(setKey, prefPostFix);
        m_selectedSetPrefKey = QStringLiteral("%1_%2").arg(currentKey, prefPostFix);
        if (m_fieldSetType != FolderSets)
            m_tableViewType = prefPostFix.toInt();
    } else if (m_fieldSetType == FolderSets) {
        // Without a postfix the folder sets use the bare key for the sets but "_0" for the
        // selection, unlike the other types, which use "_1" for both. Stored presets are found
        // only under exactly these keys.
        m_fieldSetPrefKey = setKey;
        m_selectedSetPrefKey = currentKey + QStringLiteral("_0");
    } else {
        m_fieldSetPrefKey = setKey + QStringLiteral("_1");
        m_selectedSetPrefKey = currentKey + QStringLiteral("_1");
    }

    // The keys have to be complete before loading, and loading has to come before the lookup,
    // which returns an index into the sorted list. When no stored selection matches, the first set
    // is shown.
    loadFieldSets();
    int initial = getStoredSelectedSetIdx();
    if (initial < 0 && !m_fieldSets.isEmpty())
        initial = 0;
    showSet(initial);
}

// --- texts ----------------------------------------------------------------------------------

QString CBFieldSelection::presetsLabel() const
{
    return QString::fromLatin1(textsFor(m_fieldSetType).presetsLabel);
}

int CBFieldSelection::helpTag() const
{
    return textsFor(m_fieldSetType).helpTag;
}

QString CBFieldSelection::windowTitle() const
{
    const QString base = QString::fromLatin1(textsFor(m_fieldSetType).title);
    // An index of -1 means that no set is shown, and the title then stands alone; otherwise it
    // reads like "Select Sort Fields - Default".
    if (m_currentSetIdx < 0)
        return base;
    return QStringLiteral("%1 - %2").arg(base, m_fieldSets.at(m_currentSetIdx).columnSetName());
}

QString CBFieldSelection::selectedFieldsLabel() const
{
    return m_currentSetIdx < 0 ? QString() : m_fieldSets.at(m_currentSetIdx).columnSetName();
}

// --- loading and saving -----------------------------------------------------------------------

CBTableColumnSet::Kind CBFieldSelection::setKind() const
{
    // Folder sets count as columns here, since only their field keys matter while they are edited.
    return m_fieldSetType == SortFieldSets ? CBTableColumnSet::Kind::SortFields
                                           : CBTableColumnSet::Kind::Columns;
}

void CBFieldSelection::loadFieldSets()
{
    if (m_fieldSetType == FolderSets)
        loadFieldSetsFromGroupSets();
    else
        m_fieldSets =
            CBTableColumnSet::setsUnderKey(m_fieldSetPrefKey, setKind(), m_document, m_registry);
    // With nothing saved yet the chosen fields still need a set to live in, or OK would have
    // nothing to store: a default one, written only when the user presses OK.
    if (m_fieldSets.isEmpty()) {
        CBTableColumnSet standIn = CBTableColumnSet::newColumnSet(setKind());
        standIn.setColumnSetType(m_tableViewType);
        standIn.setColumnSetName(QStringLiteral("Default"));
        m_fieldSets.append(standIn);
    }
    sortFieldSets();
}

void CBFieldSelection::loadFieldSetsFromGroupSets()
{
    // Read only: the stored sets are rewritten on OK alone, so levels whose fields are not known
    // at this moment (user-defined fields not loaded yet) survive a cancelled dialog.
    const QList<CBFolderGroupSet> groupSets =
        FolderGroupSetStore::folderGroupSetsUnderKey(m_document, m_registry, m_fieldSetPrefKey);
    for (const CBFolderGroupSet& groupSet : groupSets) {
        CBTableColumnSet set = CBTableColumnSet::newColumnSet(setKind());
        set.setColumnSetType(m_tableViewType);
        set.setColumnSetName(groupSet.folderSetName());
        // Keeping the UUID lets the stored selection find this set again and lets a save write it
        // back under the same identity.
        set.setUUID(groupSet.UUID());
        QList<CBTableColumn> columns;
        for (const CBFolderGroup& group : groupSet.selectedFolders())
            columns.append(CBTableColumn::tableColumnWithKey(group.folderKey(), true, true));
        set.setColumns(columns);
        m_fieldSets.append(set);
    }
}

void CBFieldSelection::sortFieldSets()
{
    // Names that differ only in case keep their loaded order. Sorting happens only on loading;
    // sets added, copied or renamed later stay where they are, so m_currentSetIdx keeps pointing
    // at the right one.
    std::stable_sort(m_fieldSets.begin(), m_fieldSets.end(),
                     [](const CBTableColumnSet& a, const CBTableColumnSet& b) {
                         return a.columnSetName().compare(b.columnSetName(), Qt::CaseInsensitive) <
                                0;
                     });
}

int CBFieldSelection::getStoredSelectedSetIdx() const
{
    // The selection is stored as a UUID, not as an index, so a changed order of the sets does not
    // affect it. An empty or unknown UUID gives -1.
    const QString current = m_document.applicationPreferenceForKey(m_selectedSetPrefKey).toString();
    if (current.isEmpty())
        return -1;
    const auto found =
        std::find_if(m_fieldSets.cbegin(), m_fieldSets.cend(),
                     [&](const CBTableColumnSet& set) { return set.UUID() == current; });
    return found == m_fieldSets.cend() ? -1 : int(found - m_fieldSets.cbegin());
}

bool CBFieldSelection::commit()
{
    // Both save methods read m_fieldSets, so the working copy has to go back there first or the
    // latest edits would be left out.
    storeSelectedSet();
    const bool saved = m_fieldSetType == FolderSets ? saveFieldSetsToGroupSets() : saveColumnSets();
    if (!saved)
        return false;
    // The selection is written only after the sets were saved, so a failed save does not leave it
    // naming a set that was never stored.
    if (m_currentSetIdx >= 0)
        m_document.setApplicationPreference(m_fieldSets.at(m_currentSetIdx).UUID(),
                                            m_selectedSetPrefKey);
    return true;
}

bool CBFieldSelection::saveColumnSets()
{
    // Archive everything before writing, so a set that cannot be archived leaves the stored
    // dictionary whole instead of half replaced.
    QVariantMap sets;
    for (const CBTableColumnSet& set : std::as_const(m_fieldSets)) {
        const auto data = ArchiveCoding::toStoredData(set.encodeWithCoder());
        if (!data)
            return false;
        sets.insert(set.UUID(), *data);
    }
    // The whole dictionary is replaced, which is how removed sets disappear from the preferences.
    m_document.setApplicationPreference(sets, m_fieldSetPrefKey);
    return true;
}

bool CBFieldSelection::saveFieldSetsToGroupSets()
{
    QList<CBFolderGroupSet> groupSets;
    // The reverse of loadFieldSetsFromGroupSets(): the name, the UUID and the field keys in their
    // order carry over, while widths and sort directions do not.
    for (const CBTableColumnSet& set : std::as_const(m_fieldSets)) {
        CBFolderGroupSet groupSet;
        groupSet.setFolderSetName(set.columnSetName());
        groupSet.setUUID(set.UUID());
        QList<CBFolderGroup> groups;
        for (const CBTableColumn& column : set.columns())
            groups.append(CBFolderGroup::folderGroupWithKey(column.columnKey(), m_registry));
        groupSet.setSelectedFolders(groups);
        groupSets.append(groupSet);
    }
    return FolderGroupSetStore::setFolderGroupSetsUnderKey(m_document, groupSets,
                                                           m_fieldSetPrefKey);
}

// --- presets ----------------------------------------------------------------------------------

QString CBFieldSelection::fieldSetName(int index) const
{
    if (index < 0 || index >= m_fieldSets.size())
        return {};
    return m_fieldSets.at(index).columnSetName();
}

void CBFieldSelection::selectFieldSet(int index)
{
    // Choosing the current set again is ignored, so the working copy is not reloaded and no
    // signals go out.
    if (index < 0 || index >= m_fieldSets.size() || index == m_currentSetIdx)
        return;
    // Saves the edits of the set being left, since showSet() overwrites m_selectedFields.
    storeSelectedSet();
    showSet(index);
}

// Loads a set into the working copy without saving the previous one; callers that want to keep
// edits call storeSelectedSet() first. An index outside the list selects nothing and empties the
// chosen fields.
void CBFieldSelection::showSet(int index)
{
    m_currentSetIdx = index;
    m_selectedFields.clear();
    if (index >= 0 && index < m_fieldSets.size())
        m_selectedFields = m_fieldSets.at(index).columns();
    else
        m_currentSetIdx = -1;
    // Runs after m_selectedFields is filled because it leaves out the fields already chosen. The
    // signals come last, so listeners find both lists in step.
    showAvailableFields();
    emit fieldSetsChanged();
    emit fieldsChanged();
}

void CBFieldSelection::storeSelectedSet()
{
    if (m_currentSetIdx < 0)
        return;
    QList<CBTableColumn> columns;
    columns.reserve(m_selectedFields.size());
    // Each column is taken by value, so the working copy keeps its own width and check state: a
    // width of 80.7 is stored as 80 in the set only.
    for (CBTableColumn column : std::as_const(m_selectedFields)) {
        column.setIsChecked(true);
        // Widths are kept in whole points.
        column.setWidth(std::trunc(column.width()));
        columns.append(column);
    }
    m_fieldSets[m_currentSetIdx].setColumns(columns);
}

void CBFieldSelection::addFieldSet()
{
    CBTableColumnSet set = CBTableColumnSet::newColumnSet(setKind());
    set.setColumnSetType(m_tableViewType);
    set.setColumnSetName(QStringLiteral("New field set"));
    // Appending leaves the earlier indexes unchanged, so selectFieldSet() can still store the
    // edits of the set that was current until now.
    m_fieldSets.append(set);
    selectFieldSet(int(m_fieldSets.size()) - 1);
}

bool CBFieldSelection::copyFieldSet()
{
    if (m_currentSetIdx < 0)
        return false;
    m_fieldSets.append(m_fieldSets.at(m_currentSetIdx).copy());
    selectFieldSet(int(m_fieldSets.size()) - 1);
    return true;
}

bool CBFieldSelection::removeFieldSet()
{
    if (m_currentSetIdx < 0)
        return false;
    const int removed = m_currentSetIdx;
    m_fieldSets.removeAt(removed);
    // The removed set's chosen list goes with it.
    m_currentSetIdx = -1;
    // The neighbour above takes over: removing set 3 shows set 2, and removing set 0 shows the one
    // that moved up into its place. With no set left, nothing is shown. showSet() is called
    // directly because there is no working copy to keep.
    showSet(m_fieldSets.isEmpty() ? -1 : std::max(removed - 1, 0));
    return true;
}

bool CBFieldSelection::renameFieldSet(const QString& name)
{
    if (m_currentSetIdx < 0)
        return false;
    // Sets are told apart by UUID, so a name may occur twice.
    m_fieldSets[m_currentSetIdx].setColumnSetName(name);
    emit fieldSetsChanged();
    return true;
}

// --- the tables -------------------------------------------------------------------------------

QStringList CBFieldSelection::selectedFields() const
{
    QStringList keys;
    for (const CBTableColumn& column : m_selectedFields)
        keys.append(column.columnKey());
    return keys;
}

int CBFieldSelection::rowCount(Table table) const
{
    return int(table == Table::Available ? m_availableFields.size() : m_selectedFields.size());
}

QString CBFieldSelection::fieldAt(Table table, int row) const
{
    if (row < 0 || row >= rowCount(table))
        return {};
    return table == Table::Available ? m_availableFields.at(row)
                                     : m_selectedFields.at(row).columnKey();
}

QString CBFieldSelection::fieldText(const QString& key) const
{
    if (!m_registry)
        return key;
    const QString label = m_registry->fieldNameMetadataForColumnKey(key).fieldName;
    // The first text found wins: the label with its prefix, then the column header for a
    // user-defined field, then the key itself. The prefix is joined without a space, so it has to
    // bring its own separator.
    if (!label.isEmpty())
        return withPrefix(m_registry->tableColumnMetadataForKey(key).prefix, label);
    if (key.contains(kUserDefinedMark)) {
        const QString header = m_registry->tableColumnMetadataForKey(key).columnHeader;
        if (!header.isEmpty())
            return header;
    }
    return key;
}

QString CBFieldSelection::sortText(const QString& key) const
{
    QString text = fieldText(key);
    if (m_registry && text.contains(kUserDefinedMark)) {
        // A user-defined field without a header sorts by its name; album fields carry a prefix
        // of their own before the field's key.
        QString metaKey = text;
        // Drops the 5 letters of the prefix: "AlbumUDFxUDFx1" is looked up as "UDFxUDFx1". When no
        // name is found, the unshortened text is the one sorted by.
        if (metaKey.startsWith(QLatin1StringView("Album")))
            metaKey.remove(0, 5);
        const QString name = m_registry->folderMetadataForKey(metaKey).displayName;
        if (!name.isEmpty())
            text = name;
    }
    return text;
}

// Rebuilds the list from the registry instead of patching it, so a field that is no longer chosen
// comes back by itself. Without a registry the list is empty.
void CBFieldSelection::showAvailableFields()
{
    QStringList keys;
    if (m_registry) {
        keys = m_fieldSetType == FolderSets
                   ? m_registry->availableFolders()
                   : m_registry->availableColumnsForTableType(m_tableViewType);
    }
    const QStringList chosen = selectedFields();
    keys.removeIf([&](const QString& key) { return chosen.contains(key); });
    keys.removeDuplicates();

    QList<std::pair<QString, QString>> rows;
    rows.reserve(keys.size());
    // The sort text is worked out once per key and kept beside it, because it takes several
    // registry lookups and the comparison runs far more often.
    for (const QString& key : std::as_const(keys))
        rows.append({sortText(key), key});
    // Keys with equal sort texts keep the order in which the registry gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return CBString::alphaNumericCompare(a.first, b.first) < 0;
    });
    m_availableFields.clear();
    for (const auto& row : std::as_const(rows))
        m_availableFields.append(row.second);
}

std::optional<bool> CBFieldSelection::ascendingAt(int row) const
{
    if (m_fieldSetType != SortFieldSets || row < 0 || row >= m_selectedFields.size())
        return std::nullopt;
    return m_selectedFields.at(row).ascending();
}

bool CBFieldSelection::setAscendingAt(int row, bool ascending)
{
    // This tests whether there is a value, not what it is: a descending row holds false and still
    // passes. Nothing comes back for another set type or a row out of range, so the index below is
    // valid.
    if (!ascendingAt(row))
        return false;
    m_selectedFields[row].setAscending(ascending);
    emit fieldsChanged();
    return true;
}

bool CBFieldSelection::acceptsDrop(Table source, Table destination)
{
    // Only a drop from the available fields onto themselves is refused, as that list has a fixed
    // order.
    return destination == Table::Selected || source == Table::Selected;
}

std::optional<CBFieldSelection::Move> CBFieldSelection::moveField(Table source, Table destination,
                                                                  int sourceRow, int destinationRow)
{
    // Nothing has been changed yet at this point, so a bad source row leaves both lists as they
    // were. Past it, the field is taken out before it is inserted, and the later index arithmetic
    // counts on that order.
    if (sourceRow < 0 || sourceRow >= rowCount(source))
        return std::nullopt;
    const bool sameTable = source == destination;

    CBTableColumn column;
    if (source == Table::Selected) {
        column = m_selectedFields.takeAt(sourceRow);
    } else {
        // A field newly chosen sorts ascending and has no width yet.
        column = CBTableColumn::tableColumnWithKey(m_availableFields.takeAt(sourceRow), true, true);
    }
    const QString key = column.columnKey();

    int target = destinationRow;
    // Taking the field out moves the rows below it up by one. With A B C D, dropping A before row
    // 3 becomes target 2 and gives B C A D; moving a field upwards needs no correction.
    if (target >= 0 && sameTable && sourceRow < target)
        --target;
    if (destination == Table::Selected) {
        // A negative row means the end of the list, and so does one beyond it.
        if (target < 0 || target > m_selectedFields.size())
            target = int(m_selectedFields.size());
        m_selectedFields.insert(target, column);
    } else {
        // The available fields keep their order by field text wherever the field was dropped.
        m_availableFields.append(key);
        // The rebuild decides where the field ends up, and whether it appears: a key the registry
        // does not offer is left out, and its destination row is then -1.
        showAvailableFields();
    }

    Move move{destination, -1, source, -1};
    // The row is looked up by key because sorting may have put the field elsewhere than it was
    // dropped.
    move.destinationRow = destination == Table::Selected ? int(selectedFields().indexOf(key))
                                                         : int(m_availableFields.indexOf(key));
    // Gives the source table a row to select next, the one above the field that left: taking row 3
    // gives 2, taking row 0 gives 0, and an emptied table gives -1. Within one table it stays -1,
    // as the moved row is the one of interest.
    if (!sameTable) {
        const int above = std::max(sourceRow - 1, 0);
        move.sourceRow = above < rowCount(source) ? above : -1;
    }
    emit fieldsChanged();
    return move;
}

std::optional<CBFieldSelection::Move> CBFieldSelection::moveSelectedField(Table from,
                                                                          int selectedRow)
{
    const Table to = from == Table::Selected ? Table::Available : Table::Selected;
    // The -1 puts a newly chosen field at the end; for the available list the row makes no
    // difference.
    return moveField(from, to, selectedRow, -1);
}

} // namespace cv

#include "moc_CBFieldSelection.cpp"
