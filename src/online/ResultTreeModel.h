#pragma once

#include "online/CBSearchResult.h"
#include "online/InDatabaseFilter.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QStringList>

namespace cv
{

// The result outline of a search tab as an item model: the tab's top-level rows with their
// children below them. A row whose children are still being fetched shows its "Loading..."
// placeholder as its one child. The first column carries the row's tri-state check box, hidden
// where the row hides it; the other columns are result details by key.
//
// The rows belong to the tab. It calls setResults() whenever it replaces them and
// resultChanged() when a row has changed; a row whose children changed resets the model, so the
// view must not keep indexes across that (the add window restores expansion by identifier).
class ResultTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The CBSearchResult* of a row, in every column.
    static constexpr int ResultRole = Qt::UserRole + 1;

    // `columnKeys`: the detail key of each column; the first is the title column.
    explicit ResultTreeModel(QStringList columnKeys, QStringList headers,
                             QObject* parent = nullptr);

    // The rows to show; null shows none. The list must stay alive until it is replaced.
    void setResults(const CBSearchResult::Children* results);
    // A row redraws; a change in its children re-reads the tree.
    void resultChanged(const CBSearchResult& result);
    // Rows below a shown row were replaced: the whole tree is read again, in its sort order.
    void treeChanged();
    // Which loaded issues show below their series; the tree is read again.
    void setInDatabaseFilter(InDatabaseFilter::Mode mode);

    QModelIndex indexOf(const CBSearchResult* result) const;
    static CBSearchResult* resultAt(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Orders the top-level rows by a column's text, numbers in natural order; children keep the
    // reply's order. A new list of rows shows in its own order again.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The rows below a node as shown: its placeholder while its children load, else its children.
    static std::vector<CBSearchResult*> shownChildren(const CBSearchResult& result);
    // The number in a parent row's badge: its children, or the reply's "resultCount" before they
    // are loaded; none for a row without children.
    static QVariant badgeValue(const CBSearchResult& result);

signals:
    // A check box was changed through the model.
    void checkStateChanged(cv::CBSearchResult* result);

private:
    std::vector<CBSearchResult*> rowsBelow(const CBSearchResult* parent) const;
    int rowOf(const CBSearchResult* result) const;
    void emitSubtreeChanged(const QModelIndex& parent);
    void refreshTopRows();
    QString sortText(const CBSearchResult& result, int column) const;

    QStringList m_columnKeys;
    QStringList m_headers;
    const CBSearchResult::Children* m_results = nullptr;
    // The top-level rows as shown; sorted when a column was clicked.
    std::vector<CBSearchResult*> m_topRows;
    // The children each parent row had when a view last counted them: what the view holds.
    mutable QHash<const CBSearchResult*, std::vector<CBSearchResult*>> m_countedRows;
    int m_sortColumn = -1;
    InDatabaseFilter::Mode m_filter = InDatabaseFilter::All;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace cv
