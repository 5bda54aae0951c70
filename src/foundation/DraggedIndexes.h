#pragma once

#include <QList>
#include <QModelIndexList>

namespace cv
{

// The rows of the dragged `indexes` of a list or table, each once, in the order first met;
// invalid indexes are left out.
QList<int> draggedRowsOf(const QModelIndexList& indexes);

} // namespace cv
