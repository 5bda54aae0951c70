#pragma once

#include "mainwindow/list/ListExpansionMemory.h"
#include "model/core/ValueFwd.h"

#include <QList>
#include <QModelIndex>
#include <QStringList>

#include <functional>
#include <variant>
#include <vector>

class QItemSelection;
class QItemSelectionModel;

namespace cv
{
class CBFolder;
}

namespace cv::mainwindow
{

class ItemListModel;

// The item list's selection as the rest of the window uses it: selecting objects (after a
// rebuild by their titles, since a rebuilt tree makes new folder objects with the same names),
// selecting a row, select-all, and what a click on a row means.
class SelectionController
{
public:
    // What a click report on a row asks for.
    struct NoAction {
    };
    struct SelectFolder {
        const CBFolder* folder = nullptr;
    };
    struct EditSelection {
    };
    using ClickAction = std::variant<NoAction, SelectFolder, EditSelection>;

    // Both must outlive the controller; the selection model must be the view's, over `model`.
    SelectionController(ItemListModel& model, QItemSelectionModel& selection);

    // The selected rows' objects in display order.
    model::ObjectList selectedItems() const;
    // How many rows are selected, read from the selection's ranges: a selection of any size
    // costs its ranges, not its rows.
    qsizetype selectedCount() const;
    // How many selected rows stand for items rather than folders.
    qsizetype selectedItemRowCount() const;
    // The first and the last selected row in display order; invalid without a selection.
    QModelIndex firstSelectedRow() const;
    QModelIndex lastSelectedRow() const;
    // The object of the last selected row in display order; null without a selection.
    model::Reflectable* lastSelectedObject() const;
    // The object of the row selected most recently (the bottom row of the newest range, as a
    // click, a shift-click or a ctrl-click makes it); null without a selection.
    model::Reflectable* newestSelectedObject() const;
    // Calls `visit` with the selected rows' objects in display order (from the last when
    // `backwards`) until it answers false; only the rows visited are read.
    void visitSelected(const std::function<bool(model::Reflectable*)>& visit,
                       bool backwards = false) const;
    // The rows' objects in display order.
    model::ObjectList allMainItems() const;

    // Replaces the selection with the rows of the objects; objects without a row are left out.
    // `byTitle` matches folder rows by their title text instead of their identity.
    void setSelectedObjects(const model::ObjectList& objects, bool byTitle = false);
    // Selects the row (and makes it current); an index outside the rows does nothing.
    void selectItemByIdx(int row);
    // Null selects row 0; an object without a row leaves the selection as it is.
    void selectItem(const model::Reflectable* object);
    // Within a folder row (the selected row's, or the one it lies in) the folder's own rows;
    // elsewhere every row.
    void selectAll();

    // The selection in a form that outlives the folder tree: items as they are, folder rows by
    // their titles (a rebuilt tree has new folder objects with the same names).
    struct Snapshot {
        model::ObjectList items;
        QStringList folderTitles;
    };
    Snapshot snapshot() const;
    // Selects what the snapshot names among the current rows.
    void restore(const Snapshot& snapshot);

    // A click report for `row`. `current` is the folder selected in the folder panel and
    // `whenDoubleClick` the user's "kPreferencesWhenDoubleClickOnComic"; `editingListMode`
    // keeps edits in the list.
    ClickAction clickReport(int row, const CBFolder* current, int whenDoubleClick,
                            bool editingListMode) const;

    // The folder rows the user opened in the list, by title.
    ListExpansionMemory& expansionMemory() { return m_expansion; }
    // After a folder choice: opens the remembered folder rows again through the view.
    void expandCurrentFolders(const ListExpansionMemory::Expand& expand)
    {
        m_expansion.expandCurrentFolders(m_model, expand);
    }

    // Selected rows of one level, `first` to `last`.
    struct RowSpan {
        QModelIndex parent;
        int first = 0;
        int last = 0;
    };
    // The selection as runs of contiguous rows, by level, each level's runs in row order.
    std::vector<RowSpan> selectedSpans() const;

private:
    int rowByTitle(const model::Reflectable* object) const;
    // Selects `rows` of the top level (any order, repeats allowed) in one step, each run of
    // neighbouring rows as one range, and makes `current` the current row.
    void selectTopRows(const QList<int>& rows, int current);

    ItemListModel& m_model;
    QItemSelectionModel& m_selection;
    ListExpansionMemory m_expansion;
};

} // namespace cv::mainwindow
