#pragma once

#include <QList>
#include <QStringView>

namespace cv::model
{

class Object;

// The ordered lists of an item or section (credits, characters, web and local links) keep their
// order in each member's `Rank`, 1 for the first; the store keeps the lists sorted by it.
namespace RankedLists
{

// The rank a reader gives a member it appends: the list's size before the addition + 1.
qint64 nextRank(const Object& owner, QStringView relationship);
// Appends `member` to the owner's list with the next rank.
void append(Object& owner, QStringView relationship, Object& member);
// Moves the dragged rows (positions in the list's current order) to `dropRow` and renumbers the
// whole list from `startRank` in its new order, through the change funnel (undoable).
void moveRows(Object& owner, QStringView relationship, const QList<qsizetype>& draggedRows,
              qsizetype dropRow, int startRank = 1);

} // namespace RankedLists

} // namespace cv::model
