/*
 * Shows a tree of search results to Qt views without owning or copying it: each index carries a
 * pointer to its result, and row numbers are worked out from the tree on demand through
 * rowsBelow(). Only the order of the top rows is kept here; children stay in the order of the tree
 * and pass the in-database filter. Code that changes the tree must call resultChanged() or
 * treeChanged() afterwards. rowCount() records which children it reported, and resultChanged()
 * compares against that record to choose between a full reset and a plain repaint.
 */
#include "online/ResultTreeModel.h"

#include "ui/SearchOutlineRoles.h"

#include <QCollator>
#include <QColor>

#include <algorithm>

namespace cv
{

ResultTreeModel::ResultTreeModel(QStringList columnKeys, QStringList headers, QObject* parent)
    : QAbstractItemModel(parent)
    , m_columnKeys(std::move(columnKeys))
    , m_headers(std::move(headers))
{
}

void ResultTreeModel::setResults(const CBSearchResult::Children* results)
{
    beginResetModel();
    // The list is borrowed and must stay alive until another one is set; null gives an empty
    // model. The sort column is dropped, so new results first appear in their own order.
    m_results = results;
    m_sortColumn = -1;
    refreshTopRows();
    endResetModel();
}

void ResultTreeModel::refreshTopRows()
{
    // Every caller resets the model, after which views count again.
    m_countedRows.clear();
    m_topRows.clear();
    if (m_results) {
        for (const auto& result : *m_results)
            m_topRows.push_back(result.get());
    }
    // A negative column means unsorted: the rows stay in the order of the result list.
    if (m_sortColumn < 0)
        return;
    QCollator collator;
    // Numbers inside a text compare by value, so "Issue 9" comes before "Issue 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The rows were just rebuilt from the result list, so rows with equal text keep that list's
    // order and not the order of an earlier sort.
    std::stable_sort(
        m_topRows.begin(), m_topRows.end(), [&](const CBSearchResult* a, const CBSearchResult* b) {
            const int order =
                collator.compare(sortText(*a, m_sortColumn), sortText(*b, m_sortColumn));
            // Both directions use a strict comparison, so equal texts answer false either way.
            // Negating the ascending test for descending order would break the ordering
            // std::stable_sort requires.
            return m_sortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
        });
}

QString ResultTreeModel::sortText(const CBSearchResult& result, int column) const
{
    const QString key = m_columnKeys.value(column);
    // The same choice as in data(), so the rows are sorted by the text the user sees.
    return key == QLatin1String("title") ? result.description() : result.detail(key);
}

void ResultTreeModel::sort(int column, Qt::SortOrder order)
{
    // Also turns away -1, so such a call leaves the present order as it is.
    if (column < 0 || column >= columnCount())
        return;
    beginResetModel();
    m_sortColumn = column;
    m_sortOrder = order;
    refreshTopRows();
    endResetModel();
}

void ResultTreeModel::resultChanged(const CBSearchResult& result)
{
    const QModelIndex at = indexOf(&result);
    if (!at.isValid() && result.parentResult()) {
        // A row that is not shown yet (a new placeholder or child list): the tree moved.
        beginResetModel();
        refreshTopRows();
        endResetModel();
        return;
    }
    // Children are compared by identity with what a view was told, so a placeholder replaced by
    // one issue counts as a change; rows no view has counted yet need no reset.
    const auto counted = m_countedRows.constFind(&result);
    if (counted != m_countedRows.cend() && *counted != shownChildren(result)) {
        beginResetModel();
        refreshTopRows();
        endResetModel();
        return;
    }
    // A check state moves up and down the tree, so every row may have changed with it.
    emitSubtreeChanged({});
}

void ResultTreeModel::treeChanged()
{
    // Rows may have come or gone, so views must drop the indexes they hold, whose pointers could
    // refer to removed results.
    beginResetModel();
    refreshTopRows();
    endResetModel();
}

QModelIndex ResultTreeModel::indexOf(const CBSearchResult* result) const
{
    // Null yields the invalid index, which Qt reads as the root; parent() relies on this for top
    // rows, whose parent result is null.
    if (!result)
        return {};
    const int row = rowOf(result);
    if (row < 0)
        return {};
    return createIndex(row, 0, const_cast<CBSearchResult*>(result));
}

CBSearchResult* ResultTreeModel::resultAt(const QModelIndex& index)
{
    return index.isValid() ? static_cast<CBSearchResult*>(index.internalPointer()) : nullptr;
}

std::vector<CBSearchResult*> ResultTreeModel::shownChildren(const CBSearchResult& result)
{
    std::vector<CBSearchResult*> rows;
    // A result that announces children but has none loaded shows its placeholder as the only row,
    // or nothing when there is no placeholder.
    if (result.hasChildren() && result.children().empty()) {
        if (result.loadingChild())
            rows.push_back(result.loadingChild());
        return rows;
    }
    for (const auto& child : result.children())
        rows.push_back(child.get());
    return rows;
}

QVariant ResultTreeModel::badgeValue(const CBSearchResult& result)
{
    // Counted from the loaded children themselves, so the badge does not shrink when the filter
    // hides some. Twelve issues and a show-all row give 12.
    if (!result.children().empty()) {
        // The show-all row is a command, not an issue.
        const auto issues = std::count_if(
            result.children().begin(), result.children().end(),
            [](const auto& child) { return child->detail(QStringLiteral("clickRow")).isEmpty(); });
        return static_cast<int>(issues);
    }
    // Before the children are loaded, the count stated in the row's own details is used. Without
    // either, the empty value means no badge.
    if (result.hasChildren() && result.hasDetail(QStringLiteral("resultCount")))
        return result.detail(QStringLiteral("resultCount")).toInt();
    return {};
}

std::vector<CBSearchResult*> ResultTreeModel::rowsBelow(const CBSearchResult* parent) const
{
    // index(), rowCount() and rowOf() all take their rows from here, which keeps their numbering
    // in step. Top rows are returned unfiltered.
    if (!parent)
        return m_topRows;
    std::vector<CBSearchResult*> rows = shownChildren(*parent);
    // The placeholder of a series still loading is not an issue to filter.
    if (!parent->children().empty())
        std::erase_if(rows, [this](const CBSearchResult* child) {
            return !InDatabaseFilter::keeps(*child, m_filter);
        });
    return rows;
}

void ResultTreeModel::setInDatabaseFilter(InDatabaseFilter::Mode mode)
{
    if (mode == m_filter)
        return;
    beginResetModel();
    m_filter = mode;
    // The recorded children were picked by the old filter. The top rows need no rebuild, as the
    // filter applies only to loaded children.
    m_countedRows.clear();
    endResetModel();
}

int ResultTreeModel::rowOf(const CBSearchResult* result) const
{
    // Searches the siblings one by one. The result must not be null; -1 means that it is hidden by
    // the filter or not in the tree.
    const std::vector<CBSearchResult*> siblings = rowsBelow(result->parentResult());
    for (size_t row = 0; row < siblings.size(); ++row) {
        if (siblings[row] == result)
            return static_cast<int>(row);
    }
    return -1;
}

QModelIndex ResultTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= columnCount() || row < 0)
        return {};
    // An invalid parent gives a null result, which rowsBelow() answers with the top rows.
    const std::vector<CBSearchResult*> rows = rowsBelow(resultAt(parent));
    if (row >= static_cast<int>(rows.size()))
        return {};
    return createIndex(row, column, rows[static_cast<size_t>(row)]);
}

QModelIndex ResultTreeModel::parent(const QModelIndex& child) const
{
    const CBSearchResult* result = resultAt(child);
    return result ? indexOf(result->parentResult()) : QModelIndex();
}

int ResultTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only the first column carries children; other columns would otherwise
    // repeat the subtree.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const CBSearchResult* below = resultAt(parent);
    std::vector<CBSearchResult*> rows = rowsBelow(below);
    // Taken before the list is moved into the record below, which leaves it without its rows.
    const int count = static_cast<int>(rows.size());
    if (below)
        m_countedRows.insert(below, std::move(rows));
    return count;
}

int ResultTreeModel::columnCount(const QModelIndex&) const
{
    return static_cast<int>(m_columnKeys.size());
}

bool ResultTreeModel::hasChildren(const QModelIndex& parent) const
{
    const CBSearchResult* result = resultAt(parent);
    if (!result)
        return !m_topRows.empty();
    if (parent.column() != 0)
        return false;
    // A loaded series has children exactly when the filter keeps one of them.
    if (!result->children().empty())
        return !rowsBelow(result).empty();
    // A series not loaded yet answers from its own flag, so a view can offer to expand it before
    // any child exists.
    return result->hasChildren();
}

QVariant ResultTreeModel::data(const QModelIndex& index, int role) const
{
    const CBSearchResult* result = resultAt(index);
    if (!result)
        return {};
    // Hands out the bare pointer to the result, which is valid only as long as the tree keeps that
    // result.
    if (role == ResultRole)
        return QVariant::fromValue(static_cast<void*>(const_cast<CBSearchResult*>(result)));
    const bool titleColumn = index.column() == 0;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QString key = m_columnKeys.value(index.column());
        return key == QLatin1String("title") ? result->description() : result->detail(key);
    }
    case Qt::CheckStateRole:
        // An empty value, unlike Unchecked, makes the view draw no box at all.
        if (!titleColumn || result->shouldHideCheckBox() || result->isLoadingCell())
            return {};
        switch (result->isChecked()) {
        case CBSearchResult::Checked:
            return Qt::Checked;
        case CBSearchResult::Mixed:
            return Qt::PartiallyChecked;
        case CBSearchResult::Unchecked:
            return Qt::Unchecked;
        }
        return {};
    case Qt::ForegroundRole:
        // Rows the collection holds are written in blue.
        if (result->existsInDatabase())
            return QColor(Qt::blue);
        return {};
    case BadgeRole:
        return titleColumn ? badgeValue(*result) : QVariant();
    case RetryStateRole:
        if (!titleColumn)
            return {};
        // Tested before the return code, so a row that is loading reports Running even if it still
        // carries an error code.
        if (result->isLoadingCell())
            return static_cast<int>(RetryState::Running);
        if (result->returnCode() != 0)
            return static_cast<int>(RetryState::Idle);
        return static_cast<int>(RetryState::NoResult);
    default:
        return {};
    }
}

bool ResultTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    CBSearchResult* result = resultAt(index);
    // Going through flags() limits changes to the first column and to rows that show a box.
    if (!result || role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    // A click on a mixed box checks it, as a click on an unchecked one does.
    const auto state = static_cast<Qt::CheckState>(value.toInt());
    result->setIsChecked(state == Qt::Unchecked ? CBSearchResult::Unchecked
                                                : CBSearchResult::Checked);
    emitSubtreeChanged({});
    // Sent last, when the tree already holds the new state and the views have been told to
    // repaint.
    emit checkStateChanged(result);
    return true;
}

Qt::ItemFlags ResultTreeModel::flags(const QModelIndex& index) const
{
    const CBSearchResult* result = resultAt(index);
    if (!result)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // These conditions match those of the check state in data(), so a box is drawn exactly where
    // it can be clicked.
    if (index.column() == 0 && !result->shouldHideCheckBox() && !result->isLoadingCell())
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant ResultTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // A section beyond the list gives an empty text.
    return m_headers.value(section);
}

void ResultTreeModel::emitSubtreeChanged(const QModelIndex& parent)
{
    const int rows = rowCount(parent);
    if (rows == 0)
        return;
    // One signal can cover only rows with the same parent, hence one per level and the recursion
    // below. Three series with two issues each give four signals: one for the series and one for
    // each pair of issues. Rows without children send none.
    emit dataChanged(index(0, 0, parent), index(rows - 1, columnCount() - 1, parent));
    for (int row = 0; row < rows; ++row)
        emitSubtreeChanged(index(row, 0, parent));
}

} // namespace cv

#include "moc_ResultTreeModel.cpp"
