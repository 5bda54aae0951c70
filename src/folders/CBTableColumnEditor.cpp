/*
 * Edits a list of column sets in memory and writes it to the preferences only when the window is
 * applied or committed. windowDidLoad() fills the list and finds the stored choice; after that the
 * selection is an index into the list, and the field operations work on the set it points to.
 * Methods that change the list keep that index valid and emit signals for the views to follow.
 * Subclasses redirect loading and storing through the kind and the preference key.
 */
#include "folders/CBTableColumnEditor.h"

#include "folders/ArchiveCoding.h"
#include "folders/PreferenceStore.h"
#include "folders/SetPreferenceKeys.h"

#include <algorithm>

namespace cv
{

CBTableColumnEditor::CBTableColumnEditor(PreferenceStore& document,
                                         const CBApplicationDelegate* registry, QObject* parent)
    : QObject(parent)
    , m_document(document)
    , m_registry(registry)
{
}

// Loading and storing both ask this method, so an override has to give the same key each time or
// the edited sets end up elsewhere.
QString CBTableColumnEditor::columnSetsPrefKey() const
{
    return QString(SetPreferenceKeys::kColumnsSet);
}

void CBTableColumnEditor::windowDidLoad()
{
    m_columnSets =
        CBTableColumnSet::setsUnderKey(columnSetsPrefKey(), m_kind, m_document, m_registry);
    if (m_columnSets.isEmpty()) {
        // This set exists only in memory until storeSets() writes it, so opening the window and
        // leaving it changes no preference.
        CBTableColumnSet standIn = CBTableColumnSet::newColumnSet(m_kind);
        standIn.setColumnSetType(m_tableViewType);
        standIn.setColumnSetName(QStringLiteral("Default"));
        standIn.buildColumns();
        m_columnSets.append(standIn);
    }
    const QString current =
        m_document.applicationPreferenceForKey(m_currentSetPreferencePrefix).toString();
    const auto found =
        std::find_if(m_columnSets.cbegin(), m_columnSets.cend(),
                     [&](const CBTableColumnSet& set) { return set.UUID() == current; });
    // An empty stored identity matches no set, and one whose set is gone leaves nothing selected.
    m_selectedSet =
        current.isEmpty() || found == m_columnSets.cend() ? -1 : int(found - m_columnSets.cbegin());
    emit setsChanged();
    emit selectedSetChanged();
    emit removeButtonEnabledChanged(removeButtonEnabled());
}

void CBTableColumnEditor::selectSet(int index)
{
    // -1 is allowed and clears the selection. An unchanged index emits nothing, so code that puts
    // another set at the same index has to reset the selection first, as removeColumnSet() does.
    if (index < -1 || index >= m_columnSets.size() || index == m_selectedSet)
        return;
    m_selectedSet = index;
    emit selectedSetChanged();
    emit fieldsChanged();
}

// The pointer leads into m_columnSets and is good only until that list is next changed; fetch it
// again rather than keep it.
CBTableColumnSet* CBTableColumnEditor::selectedSet()
{
    return m_selectedSet < 0 ? nullptr : &m_columnSets[m_selectedSet];
}

bool CBTableColumnEditor::renameSet(int index, const QString& name)
{
    if (index < 0 || index >= m_columnSets.size())
        return false;
    m_columnSets[index].setColumnSetName(name);
    emit setsChanged();
    return true;
}

bool CBTableColumnEditor::setShowsStatusIndicator(bool show)
{
    CBTableColumnSet* set = selectedSet();
    if (!set)
        return false;
    set->setShouldShowStatusIndicator(show);
    return true;
}

void CBTableColumnEditor::appendAndSelect(const CBTableColumnSet& set)
{
    m_columnSets.append(set);
    // Listeners hear of the longer list before its last index becomes the selection, so they can
    // already show that row.
    emit setsChanged();
    emit removeButtonEnabledChanged(removeButtonEnabled());
    selectSet(int(m_columnSets.size()) - 1);
}

void CBTableColumnEditor::addColumnSet()
{
    CBTableColumnSet set = CBTableColumnSet::newColumnSet(m_kind);
    set.setColumnSetType(m_tableViewType);
    set.setColumnSetName(QStringLiteral("New field set"));
    appendAndSelect(set);
}

bool CBTableColumnEditor::duplicateColumnSet()
{
    const CBTableColumnSet* set = selectedSet();
    if (!set)
        return false;
    // copy() finishes a separate set before the list grows, so the pointer is not used after the
    // append may have moved the elements.
    appendAndSelect(set->copy());
    return true;
}

bool CBTableColumnEditor::removeColumnSet()
{
    if (m_selectedSet < 0 || !removeButtonEnabled())
        return false;
    const int removed = m_selectedSet;
    m_columnSets.removeAt(removed);
    // Reset directly, so that listeners to setsChanged() do not read an index past the end and
    // selectSet() does not take the next set for the old one. Removing index 2 of three sets
    // selects min(2, 1) = 1; removing index 0 selects the set that moved up to 0.
    m_selectedSet = -1;
    emit setsChanged();
    emit removeButtonEnabledChanged(removeButtonEnabled());
    selectSet(std::min(removed, int(m_columnSets.size()) - 1));
    return true;
}

QList<CBTableColumn> CBTableColumnEditor::selectedFields() const
{
    return m_selectedSet < 0 ? QList<CBTableColumn>() : m_columnSets.at(m_selectedSet).columns();
}

QString CBTableColumnEditor::fieldText(const CBTableColumn& field) const
{
    const QString header = field.displayName(m_registry);
    return header.isEmpty() ? field.columnKey() : header;
}

bool CBTableColumnEditor::reorderSelectedFields(const QList<int>& draggedRows, int row)
{
    CBTableColumnSet* set = selectedSet();
    if (!set || draggedRows.isEmpty())
        return false;
    QList<CBTableColumn> columns = set->columns();
    const int source = draggedRows.constLast();
    if (source < 0 || source >= columns.size())
        return false;
    // `row` is a gap between columns, counted before the move, so gaps below the source shift up
    // by one once it is taken out. Source 1 dropped at gap 4 goes to 3, while source 3 dropped at
    // gap 1 goes to 1. Dropping a column at the gap just above or below itself changes nothing.
    row = std::clamp(row, 0, int(columns.size()));
    const int target = source < row ? row - 1 : row;
    if (target == source)
        return false;
    columns.move(source, target);
    set->setColumns(columns);
    emit fieldsChanged();
    return true;
}

QString CBTableColumnEditor::pasteboardTypeForTable(int tableTag) const
{
    return QStringLiteral("%1-drag&move-%2").arg(m_documentLocation).arg(tableTag);
}

void CBTableColumnEditor::storeSets()
{
    // Built from nothing and stored over the old dictionary, which is how sets removed in the
    // editor vanish from the preferences.
    QVariantMap sets;
    for (const CBTableColumnSet& set : std::as_const(m_columnSets)) {
        // A set that cannot be archived is left out rather than lose every other set.
        if (const auto data = ArchiveCoding::toStoredData(set.encodeWithCoder()))
            sets.insert(set.UUID(), *data);
    }
    m_document.setApplicationPreference(sets, columnSetsPrefKey());
    // Without a selection, or without a key to store it under, the earlier stored choice is left
    // alone.
    if (m_selectedSet >= 0 && !m_currentSetPreferencePrefix.isEmpty())
        m_document.setApplicationPreference(m_columnSets.at(m_selectedSet).UUID(),
                                            m_currentSetPreferencePrefix);
}

CBTableColumnEditor::Ending CBTableColumnEditor::applyFieldSelection()
{
    storeSets();
    return Ending::Close;
}

CBTableColumnEditor::Ending CBTableColumnEditor::commitWindow()
{
    storeSets();
    return Ending::Commit;
}

} // namespace cv

#include "moc_CBTableColumnEditor.cpp"
