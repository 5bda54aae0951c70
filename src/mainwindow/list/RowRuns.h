#pragma once

#include <QItemSelection>
#include <QList>

namespace cv::mainwindow
{

// A selection of rows of one level as a selection model holds it cheaply: one range per run of
// neighbouring rows. A selection model's every step costs its ranges, so a range per row makes
// selecting 100,000 rows, and every question asked of them later, a matter of minutes.
//
// `rows` may come in any order and repeat; rows outside the model are left out. Each range spans
// the columns `firstColumn` to `lastColumn` (negative: the model's last column).
QItemSelection selectionOfRows(const QAbstractItemModel& model, QList<int> rows,
                               const QModelIndex& parent = {}, int firstColumn = 0,
                               int lastColumn = 0);

// The rows a selection holds at `parent`'s level, ascending and once each, read from its ranges.
QList<int> rowsOf(const QItemSelection& selection, const QModelIndex& parent = {});

} // namespace cv::mainwindow
