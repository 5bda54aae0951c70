/*
 * Converts between row numbers and selection ranges in both directions: selectionOfRows() cleans a
 * list of rows and folds neighbours into ranges, and rowsOf() unfolds the ranges of one level
 * again.
 */
#include "mainwindow/list/RowRuns.h"

#include <algorithm>

namespace cv::mainwindow
{

QItemSelection selectionOfRows(const QAbstractItemModel& model, QList<int> rows,
                               const QModelIndex& parent, int firstColumn, int lastColumn)
{
    const int count = model.rowCount(parent);
    rows.removeIf([count](int row) { return row < 0 || row >= count; });
    // The run search below compares each row with the one before plus one, so the rows must be
    // ascending and unique. Rows 7, 3, 4, 4, 5 become 3, 4, 5, 7 and give the ranges 3 to 5 and 7
    // to 7.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (lastColumn < 0)
        lastColumn = std::max(model.columnCount(parent) - 1, firstColumn);
    QItemSelection selection;
    for (qsizetype begin = 0; begin < rows.size();) {
        qsizetype end = begin;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1)
            ++end;
        const QModelIndex top = model.index(rows[begin], firstColumn, parent);
        const QModelIndex bottom = model.index(rows[end], lastColumn, parent);
        if (top.isValid() && bottom.isValid())
            selection.append(QItemSelectionRange(top, bottom));
        begin = end + 1;
    }
    return selection;
}

QList<int> rowsOf(const QItemSelection& selection, const QModelIndex& parent)
{
    QList<int> rows;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != parent)
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    // Ranges can cover the same rows in different columns, so a row may have been collected twice.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace cv::mainwindow
