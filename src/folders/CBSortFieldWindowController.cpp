/*
 * Adapts the column-set editor to sort-field sets. The constructor changes the kind and
 * columnSetsPrefKey() the storage key, so the inherited loading and storing work on the other
 * collection of sets. With a main list attached, both ways of ending the window also renumber its
 * items, but they store and number in opposite order.
 */
#include "folders/CBSortFieldWindowController.h"

#include "folders/SetEditorHosts.h"
#include "folders/SetPreferenceKeys.h"
#include "foundation/CBDebugger.h"

#include <algorithm>

namespace cv
{

CBSortFieldWindowController::CBSortFieldWindowController(PreferenceStore& document,
                                                         const CBApplicationDelegate* registry,
                                                         QObject* parent)
    : CBTableColumnEditor(document, registry, parent)
{
    // Has to happen before windowDidLoad(), which decodes the stored sets, or makes the first one,
    // with this kind.
    setKind(CBTableColumnSet::Kind::SortFields);
}

QString CBSortFieldWindowController::windowTitle() const
{
    return orderIndexes() ? QStringLiteral("Sort Field Selection for Index Sequence")
                          : QStringLiteral("Sort Field Selection");
}

QString CBSortFieldWindowController::columnSetsPrefKey() const
{
    return QString(SetPreferenceKeys::kSortFieldSet);
}

void CBSortFieldWindowController::windowDidLoad()
{
    CBTableColumnEditor::windowDidLoad();
    QList<CBTableColumnSet>& sets = editableSets();
    // Sorting shifts the indexes, so the selection is remembered by UUID.
    const QString selected =
        selectedSetIndex() < 0 ? QString() : sets.at(selectedSetIndex()).UUID();
    // Stable, so sets of the same name keep their loaded order. The comparison is case-sensitive:
    // "Zoo" sorts before "album".
    std::stable_sort(sets.begin(), sets.end(),
                     [](const CBTableColumnSet& a, const CBTableColumnSet& b) {
                         return a.columnSetName() < b.columnSetName();
                     });
    // The selection follows its set to its sorted place.
    selectSet(-1);
    // With the selection cleared first, selectSet() also announces a set that lands on its old
    // index, which it would otherwise pass over as unchanged. If no UUID matches, nothing stays
    // selected.
    for (int i = 0; i < sets.size(); ++i) {
        if (!selected.isEmpty() && sets.at(i).UUID() == selected)
            selectSet(i);
    }
    emit setsChanged();
}

bool CBSortFieldWindowController::setAscendingAt(int row, bool ascending)
{
    CBTableColumnSet* set = selectedSet();
    if (!set || row < 0 || row >= set->columns().size())
        return false;
    QList<CBTableColumn> columns = set->columns();
    columns[row].setAscending(ascending);
    set->setColumns(columns);
    emit fieldsChanged();
    return true;
}

CBTableColumnEditor::Ending CBSortFieldWindowController::applyFieldSelection()
{
    // Stored first, so that the chosen set is in the preferences when the list is told that its
    // sort field changed.
    storeSets();
    if (m_mainList) {
        m_mainList->setCurrentIndexNumber(1);
        m_mainList->sortFieldDidChange();
        m_mainList->renumberTopLevelItems(true);
        if (!m_mainList->saveContext())
            CV_DEBUG(QStringLiteral("Index numbers given out but the database was not saved"));
    }
    return Ending::Close;
}

CBTableColumnEditor::Ending CBSortFieldWindowController::commitWindow()
{
    if (m_mainList) {
        m_mainList->setCurrentIndexNumber(1);
        m_mainList->renumberTopLevelItems(false);
        // A failed save is only logged; the sets are still stored and the window still ends.
        if (!m_mainList->saveContext())
            CV_DEBUG(QStringLiteral("Index numbers given out but the database was not saved"));
    }
    return CBTableColumnEditor::commitWindow();
}

} // namespace cv

#include "moc_CBSortFieldWindowController.cpp"
