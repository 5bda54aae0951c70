/*
 * Reduces a drag's cell indexes to distinct rows, using a linear search for each valid index.
 */
#include "foundation/DraggedIndexes.h"

namespace cv
{

QList<int> draggedRowsOf(const QModelIndexList& indexes)
{
    QList<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    }
    return rows;
}

} // namespace cv
