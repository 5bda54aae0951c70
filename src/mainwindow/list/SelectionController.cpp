#include "mainwindow/list/SelectionController.h"

#include "folders/CBFolder.h"
#include "mainwindow/list/ItemListModel.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace cv::mainwindow
{

namespace
{

constexpr int kOpensChildFolder = 2;

QString titleOf(const model::Reflectable* object)
{
    if (const auto* folder = dynamic_cast<const CBFolder*>(object))
        return folder->folderDisplayName();
    return object ? object->valueForKey(u"Title").toString() : QString();
}

} // namespace

SelectionController::SelectionController(ItemListModel& model, QItemSelectionModel& selection)
    : m_model(model)
    , m_selection(selection)
{
}

model::ObjectList SelectionController::selectedItems() const
{
    QModelIndexList rows = m_selection.selectedRows();
    std::sort(rows.begin(), rows.end());
    model::ObjectList items;
    items.reserve(rows.size());
    for (const QModelIndex& index : std::as_const(rows))
        items.push_back(m_model.objectAt(index));
    return items;
}

model::ObjectList SelectionController::allMainItems() const
{
    return m_model.rows();
}

int SelectionController::rowByTitle(const model::Reflectable* object) const
{
    const QString title = titleOf(object);
    const bool folder = dynamic_cast<const CBFolder*>(object) != nullptr;
    const model::ObjectList& rows = m_model.rows();
    for (int row = 0; row < rows.size(); ++row) {
        const bool rowIsFolder = dynamic_cast<const CBFolder*>(rows.at(row)) != nullptr;
        if (rowIsFolder == folder && titleOf(rows.at(row)) == title)
            return row;
    }
    return -1;
}

void SelectionController::setSelectedObjects(const model::ObjectList& objects, bool byTitle)
{
    QItemSelection selection;
    int first = -1;
    for (const model::Reflectable* object : objects) {
        int row = m_model.rowOf(object);
        // A rebuilt tree has new folder objects: they are found by their names.
        if (row < 0 && byTitle)
            row = rowByTitle(object);
        if (row < 0)
            continue;
        if (first < 0)
            first = row;
        selection.select(m_model.index(row, 0), m_model.index(row, 0));
    }
    m_selection.select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (first >= 0)
        m_selection.setCurrentIndex(m_model.index(first, 0), QItemSelectionModel::NoUpdate);
}

void SelectionController::selectItemByIdx(int row)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    m_selection.setCurrentIndex(m_model.index(row, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void SelectionController::selectItem(const model::Reflectable* object)
{
    selectItemByIdx(object ? m_model.rowOf(object) : 0);
}

void SelectionController::selectAll()
{
    QModelIndex node = m_selection.currentIndex().siblingAtColumn(0);
    if (!m_selection.isSelected(node)) {
        const QModelIndexList rows = m_selection.selectedRows();
        node = rows.isEmpty() ? QModelIndex() : rows.first();
    }
    if (node.isValid() && !ItemListModel::folderOf(m_model.objectAt(node)))
        node = node.parent();
    if (node.isValid() && m_model.rowCount(node) > 0) {
        const QItemSelection children(
            m_model.index(0, 0, node),
            m_model.index(m_model.rowCount(node) - 1, m_model.columnCount() - 1, node));
        m_selection.select(children,
                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    if (m_model.rowCount() == 0)
        return;
    const QItemSelection all(m_model.index(0, 0),
                             m_model.index(m_model.rowCount() - 1, m_model.columnCount() - 1));
    m_selection.select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

SelectionController::Snapshot SelectionController::snapshot() const
{
    Snapshot snapshot;
    for (model::Reflectable* object : selectedItems()) {
        if (const auto* folder = dynamic_cast<const CBFolder*>(object))
            snapshot.folderTitles.push_back(folder->folderDisplayName());
        else
            snapshot.items.push_back(object);
    }
    return snapshot;
}

void SelectionController::restore(const Snapshot& snapshot)
{
    QItemSelection selection;
    int first = -1;
    const auto add = [&](int row) {
        if (row < 0)
            return;
        if (first < 0)
            first = row;
        selection.select(m_model.index(row, 0), m_model.index(row, 0));
    };
    for (const model::Reflectable* item : snapshot.items)
        add(m_model.rowOf(item));
    if (!snapshot.folderTitles.isEmpty()) {
        const model::ObjectList& rows = m_model.rows();
        for (int row = 0; row < rows.size(); ++row) {
            const auto* folder = dynamic_cast<const CBFolder*>(rows.at(row));
            if (folder && snapshot.folderTitles.contains(folder->folderDisplayName()))
                add(row);
        }
    }
    m_selection.select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (first >= 0)
        m_selection.setCurrentIndex(m_model.index(first, 0), QItemSelectionModel::NoUpdate);
}

SelectionController::ClickAction SelectionController::clickReport(int row, const CBFolder* current,
                                                                  int whenDoubleClick,
                                                                  bool editingListMode) const
{
    if (row < 0 || row >= m_model.rowCount())
        return NoAction{};
    const model::ObjectList selected = selectedItems();
    const model::Reflectable* object = selected.isEmpty() ? nullptr : selected.last();
    if (!object)
        return NoAction{};
    if (const auto* folder = dynamic_cast<const CBFolder*>(object))
        return SelectFolder{folder};
    if (whenDoubleClick == kOpensChildFolder) {
        if (!current || size_t(row) >= current->childFolders().size())
            return NoAction{};
        return SelectFolder{current->childFolders()[size_t(row)].get()};
    }
    if (editingListMode)
        return NoAction{};
    return EditSelection{};
}

} // namespace cv::mainwindow
