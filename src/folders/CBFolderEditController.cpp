/*
 * Edits an in-memory list of folder sets around one selection index, where -1 means that no set is
 * selected. The constructor fills the list from the preference store, and windowDidLoad then
 * ensures there is at least one set and selects the first. The free fields are not stored: they
 * are recomputed from the registry's keys minus the selected set's levels, so moving a field
 * changes only the levels. Views follow the edits through signals, and okButtonClicked hands the
 * whole list to the store before the host acts on it.
 */
#include "folders/CBFolderEditController.h"

#include "folders/FolderGroupSetStore.h"
#include "folders/SetEditorHosts.h"
#include "folders/SetPreferenceKeys.h"
#include "foundation/CBDebugger.h"
#include "foundation/CBString.h"
#include "registry/CBApplicationDelegate.h"

#include <algorithm>

namespace cv
{

CBFolderEditController::CBFolderEditController(PreferenceStore& document,
                                               const CBApplicationDelegate* registry, int treeType,
                                               FolderPanelHost* host, QObject* parent)
    : QObject(parent)
    , m_document(document)
    , m_registry(registry)
    , m_host(host)
    , m_folderSetsKey(SetPreferenceKeys::folderGroupSetsKey(treeType))
{
    m_groupSets = FolderGroupSetStore::folderGroupSetsUnderKey(document, registry, m_folderSetsKey);
}

void CBFolderEditController::windowDidLoad()
{
    if (m_groupSets.isEmpty()) {
        CV_DEBUG(QStringLiteral("No groupsets, adding a new one."));
        m_groupSets.append(CBFolderGroupSet());
    }
    // Set directly rather than through selectSet, which emits nothing when the index is unchanged;
    // a view needs the full round of signals on loading.
    m_selectedSet = 0;
    emit setsChanged();
    emit selectedSetChanged();
    emit fieldsChanged();
    emit removeButtonEnabledChanged(removeButtonEnabled());
}

// Points into the list itself, so edits through it change the stored set; don't keep it across
// adding, duplicating or removing sets.
CBFolderGroupSet* CBFolderEditController::selectedSet()
{
    return m_selectedSet < 0 ? nullptr : &m_groupSets[m_selectedSet];
}

const CBFolderGroupSet* CBFolderEditController::selectedSet() const
{
    return m_selectedSet < 0 ? nullptr : &m_groupSets.at(m_selectedSet);
}

// Accepts -1 to clear the selection; an out-of-range or already selected index is ignored without
// signals.
void CBFolderEditController::selectSet(int index)
{
    if (index < -1 || index >= m_groupSets.size() || index == m_selectedSet)
        return;
    m_selectedSet = index;
    emit selectedSetChanged();
    emit fieldsChanged();
}

bool CBFolderEditController::renameSet(int index, const QString& name)
{
    if (index < 0 || index >= m_groupSets.size())
        return false;
    m_groupSets[index].setFolderSetName(name);
    emit setsChanged();
    return true;
}

void CBFolderEditController::addSet()
{
    m_groupSets.append(CBFolderGroupSet());
    emit setsChanged();
    emit removeButtonEnabledChanged(removeButtonEnabled());
    selectSet(int(m_groupSets.size()) - 1);
}

void CBFolderEditController::duplicateSets(QList<int> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    // An index given twice yields one copy.
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    // From the last to the first, so the earlier insertions do not shift the later indexes.
    bool changed = false;
    for (auto it = indexes.crbegin(); it != indexes.crend(); ++it) {
        if (*it < 0 || *it >= m_groupSets.size())
            continue;
        m_groupSets.insert(*it + 1, CBFolderGroupSet::initWithFolderGroupSet(m_groupSets.at(*it)));
        // Keeps the selection on the same set: with sets A, B, C, C selected and indexes 0 and 2,
        // copying C leaves the index at 2, then copying A moves it to 3.
        if (m_selectedSet > *it)
            ++m_selectedSet;
        changed = true;
    }
    if (!changed)
        return;
    emit setsChanged();
    emit selectedSetChanged();
    emit removeButtonEnabledChanged(removeButtonEnabled());
}

bool CBFolderEditController::removeSet()
{
    if (m_selectedSet < 0 || !removeButtonEnabled())
        return false;
    const int removed = m_selectedSet;
    m_groupSets.removeAt(removed);
    // Cleared so that selectSet sees a change even when the next set slides into the same index.
    // Removing index 0 of three selects 0 again; removing index 2 selects 1.
    m_selectedSet = -1;
    emit setsChanged();
    emit removeButtonEnabledChanged(removeButtonEnabled());
    selectSet(std::min(removed, int(m_groupSets.size()) - 1));
    return true;
}

QStringList CBFolderEditController::availableFields() const
{
    QStringList keys = m_registry ? m_registry->availableFolders() : QStringList();
    if (const CBFolderGroupSet* set = selectedSet()) {
        const QStringList chosen = set->folderStructure();
        keys.removeIf([&](const QString& key) { return chosen.contains(key); });
    } else {
        return {};
    }
    std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        return CBString::alphaNumericCompare(a, b) < 0;
    });
    return keys;
}

QList<CBFolderGroup> CBFolderEditController::selectedFields() const
{
    const CBFolderGroupSet* set = selectedSet();
    return set ? set->selectedFolders() : QList<CBFolderGroup>();
}

int CBFolderEditController::rowCount(Table table) const
{
    return int(table == Table::Available ? availableFields().size() : selectedFields().size());
}

bool CBFolderEditController::moveField(Table source, Table destination, int sourceRow, int row)
{
    CBFolderGroupSet* set = selectedSet();
    if (!set || sourceRow < 0 || sourceRow >= rowCount(source))
        return false;
    QList<CBFolderGroup>& levels = set->selectedFolders();
    if (source == Table::Available && destination == Table::Available)
        return false; // the free fields keep their order by name
    if (destination == Table::Available) {
        // The drop row is ignored, as the field returns to its sorted place among the free ones.
        levels.removeAt(sourceRow);
    } else {
        CBFolderGroup group;
        int target = row;
        if (source == Table::Selected) {
            group = levels.takeAt(sourceRow);
            // Taking the field out shifts the later levels up by one: dragging row 0 above row 3
            // of A, B, C, D inserts at 2 and gives B, C, A, D.
            if (target > sourceRow)
                --target;
        } else {
            // The row refers to the sorted free list, which must be read before the insertion
            // removes this key from it. A group without a key is refused with the levels
            // untouched.
            group = CBFolderGroup::folderGroupWithKey(availableFields().at(sourceRow), m_registry);
            if (group.folderKey().isEmpty())
                return false;
        }
        if (target < 0 || target > levels.size())
            target = int(levels.size());
        levels.insert(target, group);
    }
    emit fieldsChanged();
    return true;
}

QString CBFolderEditController::pasteboardTypeForTable(int tableTag) const
{
    return QStringLiteral("%1-drag&move-%2").arg(m_documentLocation).arg(tableTag);
}

bool CBFolderEditController::okButtonClicked()
{
    // Storing comes first, so a failure leaves the host uncalled and the edits still in memory.
    if (!FolderGroupSetStore::setFolderGroupSetsUnderKey(m_document, m_groupSets, m_folderSetsKey))
        return false;
    if (m_host) {
        m_host->saveDocument();
        if (const CBFolderGroupSet* set = selectedSet())
            m_host->changeFolderGrouping(set->UUID());
    }
    return true;
}

void CBFolderEditController::windowWillClose()
{
    if (m_host)
        m_host->updateCustomFoldersMenu();
}

} // namespace cv

#include "moc_CBFolderEditController.cpp"
