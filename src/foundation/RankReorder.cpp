/*
 * Works out row moves as plain index arithmetic, touching no model. A one-step move yields two
 * rank assignments, while a drop first builds the new row order and then inverts it into a rank
 * for each original row.
 */
#include "foundation/RankReorder.h"

#include <algorithm>

namespace cv::RankReorder
{

std::optional<RankSwap> moveItem(qsizetype rowCount, qsizetype row, Direction direction,
                                 int minimalRank)
{
    if (rowCount < 2 || row < 0 || row >= rowCount)
        return std::nullopt;
    // With minimalRank 1, moving row 1 up gives row 1 rank 1 and row 0 rank 2.
    const int rank = static_cast<int>(row) + minimalRank;
    if (direction == Direction::Up) {
        if (row == 0)
            return std::nullopt;
        return RankSwap{{row, rank - 1}, {row - 1, rank}};
    }
    if (row >= rowCount - 1)
        return std::nullopt;
    return RankSwap{{row, rank + 1}, {row + 1, rank}};
}

QList<qsizetype> reorderedRows(qsizetype rowCount, const QList<qsizetype>& draggedRows,
                               qsizetype dropRow)
{
    // One flag per row makes duplicates in draggedRows harmless and yields the dragged rows in
    // ascending order, whatever order they came in.
    QList<bool> dragged(std::max<qsizetype>(rowCount, 0), false);
    for (const qsizetype row : draggedRows) {
        if (row >= 0 && row < rowCount)
            dragged[row] = true;
    }
    // For five rows, dragging 0 and 3 to drop row 2 gives the order 1, 0, 3, 2, 4.
    dropRow = std::clamp<qsizetype>(dropRow, 0, std::max<qsizetype>(rowCount, 0));

    QList<qsizetype> order;
    order.reserve(dragged.size());
    for (qsizetype row = 0; row < dropRow; ++row) {
        if (!dragged[row])
            order.append(row);
    }
    for (qsizetype row = 0; row < dragged.size(); ++row) {
        if (dragged[row])
            order.append(row);
    }
    for (qsizetype row = dropRow; row < dragged.size(); ++row) {
        if (!dragged[row])
            order.append(row);
    }
    return order;
}

QList<int> reorderedRanks(qsizetype rowCount, const QList<qsizetype>& draggedRows,
                          qsizetype dropRow, int startRank)
{
    const QList<qsizetype> order = reorderedRows(rowCount, draggedRows, dropRow);
    QList<int> ranks(order.size(), 0);
    int rank = startRank;
    // Order 1, 0, 3, 2, 4 with startRank 1 gives ranks 2, 1, 4, 3, 5.
    for (const qsizetype row : order)
        ranks[row] = rank++;
    return ranks;
}

QString rankText(int rank)
{
    return QString::asprintf("%02i", rank);
}

} // namespace cv::RankReorder
