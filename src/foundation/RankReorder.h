#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace cv::RankReorder
{

// Ordered lists (credits, characters, links, stories) keep their order in a rank per element.
// These are the pure rules of moving and dropping rows; the model applies the ranks.

struct RankAssignment {
    qsizetype row = 0;
    int rank = 0;

    friend bool operator==(const RankAssignment&, const RankAssignment&) = default;
};

// Moving one row swaps it with a neighbour.
struct RankSwap {
    RankAssignment moved;
    RankAssignment neighbour;

    friend bool operator==(const RankSwap&, const RankSwap&) = default;
};

enum class Direction { Up, Down };

// The ranks that move `row` one place up or down, ranks being row + minimalRank. Nothing for
// fewer than two rows, a row out of range, or a move past either end.
std::optional<RankSwap> moveItem(qsizetype rowCount, qsizetype row, Direction direction,
                                 int minimalRank = 0);

// The original rows in their order after dropping `draggedRows` at `dropRow`: the undragged rows
// before the drop row, the dragged rows in ascending order, then the other undragged rows.
// Rows out of range are ignored; the drop row is clamped to the list.
QList<qsizetype> reorderedRows(qsizetype rowCount, const QList<qsizetype>& draggedRows,
                               qsizetype dropRow);

// The new rank of every original row (indexed by original row) after such a drop, numbered from
// startRank in the new order.
QList<int> reorderedRanks(qsizetype rowCount, const QList<qsizetype>& draggedRows,
                          qsizetype dropRow, int startRank = 0);

// A rank in its stored text form: at least two digits ("07").
QString rankText(int rank);

// Drops rows of a plain list: writes each element's rank text through setRank(element, text) and
// leaves the list in rank order. The order follows the ranks' numeric values, so rank 100 comes
// after rank 99.
template <class T, class SetRank>
void reorderItemsInMutableArray(QList<T>& items, const QList<qsizetype>& draggedRows,
                                qsizetype dropRow, int startRank, SetRank setRank)
{
    const QList<qsizetype> order = reorderedRows(items.size(), draggedRows, dropRow);
    QList<T> reordered;
    reordered.reserve(items.size());
    int rank = startRank;
    for (const qsizetype row : order) {
        reordered.append(std::move(items[row]));
        setRank(reordered.last(), rankText(rank++));
    }
    items = std::move(reordered);
}

} // namespace cv::RankReorder
