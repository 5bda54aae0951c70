#pragma once

#include "mainwindow/list/ListExpansionMemory.h"
#include "model/core/Value.h"

#include <QStringList>

#include <variant>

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

    model::ObjectList selectedItems() const;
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

private:
    int rowByTitle(const model::Reflectable* object) const;

    ItemListModel& m_model;
    QItemSelectionModel& m_selection;
    ListExpansionMemory m_expansion;
};

} // namespace cv::mainwindow
