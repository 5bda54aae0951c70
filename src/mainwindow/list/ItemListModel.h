#pragma once

#include "mainwindow/SortPlans.h"
#include "mainwindow/list/ListColumns.h"
#include "model/core/ValueFwd.h"
#include "model/entities/ValueTransformers.h"

#include <QAbstractItemModel>
#include <QHash>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace cv
{
class CBFolder;
}

namespace cv::mainwindow
{

// The item list's rows: the items (or, in the two-panel layouts, folders) of the selected folder
// under the columns of the current column set. Rows are plain pointers in display order; a row's
// cell texts are computed through the columns' compiled key paths the first time a view asks
// for that row and kept until the rows change, so showing a folder of 100,000 items costs the
// rows on screen, not the folder. Sorting reads each sort key once per row and orders with the
// SortEngine; a re-sort keeps the view's selection on the same objects.
//
// Folder rows (the two-panel layouts) open as a tree: below a folder are its sub-folders, or its
// items when it has none, in the list's sort order. A folder's rows are made the first time a
// view asks for them, and their texts, like the top rows', when they are shown.
class ItemListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit ItemListModel(QObject* parent = nullptr);
    ~ItemListModel() override;

    void setColumns(std::vector<ListColumn> columns);
    const std::vector<ListColumn>& columns() const { return m_columns; }
    int columnOfKey(const QString& key) const;

    // New rows, put in the current sort order.
    void setRows(model::ObjectList rows);
    // The rows in display order.
    const model::ObjectList& rows() const { return m_rows; }
    model::Reflectable* objectAt(int row) const;
    // The object of a row at any depth; null for an invalid index.
    model::Reflectable* objectAt(const QModelIndex& index) const;
    // The folder a row stands for; null for item rows.
    static const CBFolder* folderOf(const model::Reflectable* object);
    // The row of an object; -1 when it has none.
    int rowOf(const model::Reflectable* object) const;
    // How many rows below `parent` (the top rows for an invalid index) stand for folders: a
    // level all of items, or all of folders, answers questions about its rows without them.
    int folderRowCount(const QModelIndex& parent = {}) const;

    // Sorts the rows by the fields, first field first; no fields keeps the rows' order.
    void setSort(std::vector<SortField> fields);
    const std::vector<SortField>& sort() const { return m_sort; }

    // Rows in the order of the sort fields, for views that show them without this model (the
    // cover views of a two-panel layout).
    static model::ObjectList sorted(const model::ObjectList& rows,
                                    const std::vector<SortField>& fields);

    void setTransformerSettings(const model::TransformerSettings& settings);

    // While the list is edited in place the item cells of these columns (by position) open
    // editors; new columns start with none.
    void setEditableColumns(std::vector<bool> editable) { m_editableColumns = std::move(editable); }
    // The row's item was changed elsewhere: its texts are read again.
    void rowObjectChanged(const QModelIndex& index);
    // Objects changed: their sort keys may have too, so no kept order is used again.
    void forgetKeptOrder() { m_keptOrder.reset(); }
    // Objects changed, but nothing the sort reads: the next rows set that hold the very objects
    // the kept order was made of, in the same order, take it (the list read again after a save
    // holds a new list of the same items).
    void keepOrderForSameObjects();

    // How many rows had their sort keys read to be ordered since the model was made.
    qsizetype sortedRowCount() const { return m_sortedRows; }

    // How many rows had their texts computed since the rows were last set.
    qsizetype computedRowCount() const { return m_computedRows; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The rating column takes a new rating; the other cells are edited elsewhere.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The user changed the item of `row` in the list (its rating): the document saves it.
    void itemEdited(int row);

private:
    // What a row shows, per column: the text (or an icon name), and the main cell's icons.
    struct RowCells {
        std::vector<QVariant> display;
        std::vector<QVariant> decoration;
        QVariant statusIcon;
    };
    // A row's cells once computed, one pointer per row: so a level of 100,000 rows that shows a few
    // dozen costs a few hundred kilobytes of empty slots, not the size of all their cells.
    using CellSlots = std::vector<std::unique_ptr<RowCells>>;

    // The rows below a folder row, made when first asked for.
    struct Branch {
        const CBFolder* folder = nullptr;
        // The branch the folder's row is in; null for the top rows.
        const Branch* parent = nullptr;
        model::ObjectList rows;
        int folderRows = 0;
        CellSlots cache;
        QHash<const model::Reflectable*, int> rowOf;
    };

    // A branch's rows or the top rows, with their caches.
    struct Level {
        model::ObjectList* rows;
        CellSlots* cache;
    };

    const Branch* branchOf(const QModelIndex& index) const;
    // The folder a row shows; null for an item row.
    const CBFolder* folderAt(const QModelIndex& index) const;
    const Branch* branchBelow(const CBFolder& folder, const Branch* parent) const;
    Level levelOf(const Branch* branch) const;
    int rowIn(const Branch* branch, const model::Reflectable* object) const;
    const RowCells& cells(const QModelIndex& index) const;
    RowCells computeCells(const model::Reflectable& object) const;
    QVariant cellText(const ListColumn& column, const model::Value& value) const;
    // The rows' positions in the order of the sort fields.
    std::vector<qsizetype> sortedOrder() const;
    static std::vector<qsizetype> sortedOrder(const model::ObjectList& rows,
                                              const std::vector<SortField>& fields,
                                              const std::vector<model::KeyPath>& paths,
                                              const model::KeyPath& uniqueIdPath);
    void resort();
    // `rows` in the sort order: the kept order when they are the very rows it was made of.
    model::ObjectList sortedRows(const model::ObjectList& rows);
    void sortBranch(Branch& branch) const;
    void resortBranch(Branch& branch) const;
    // Texts are computed again when next shown; rows and branches stay.
    void resetTexts();
    void dropCache();

    std::vector<ListColumn> m_columns;
    model::ObjectList m_rows;
    int m_folderRows = 0;
    std::vector<SortField> m_sort;
    std::vector<model::KeyPath> m_sortPaths;
    // The largest row list sorted since the sort or the objects last changed, and its order:
    // showing those rows again (the whole collection once a search is cleared, the top folder
    // after a sub-folder) sorts no row. The list is compared by its shared data, which holding
    // it keeps alive and unchanged.
    struct KeptOrder {
        model::ObjectList from;
        model::ObjectList sorted;
        // Whether another list of the same objects may take it, once.
        bool forSameObjects = false;
    };
    std::optional<KeptOrder> m_keptOrder;
    model::TransformerSettings m_settings;
    model::KeyPath m_statusPath;
    // Ties order by UniqueID; compiled once, as the sort reads it from every row.
    model::KeyPath m_uniqueIdPath;
    const model::ValueTransformer* m_statusIcon = nullptr;
    std::vector<bool> m_editableColumns;
    mutable CellSlots m_cache;
    mutable qsizetype m_computedRows = 0;
    mutable qsizetype m_sortedRows = 0;
    mutable QHash<const model::Reflectable*, int> m_rowOf;
    mutable std::unordered_map<const CBFolder*, std::unique_ptr<Branch>> m_branches;
};

} // namespace cv::mainwindow
