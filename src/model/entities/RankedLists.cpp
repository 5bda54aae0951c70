/*
 * Numbers the members of an owner's ordered list through their Rank. The relationship is looked up
 * by name first, and a name that is not a to-many property leaves append and moveRows without
 * effect.
 */
#include "model/entities/RankedLists.h"

#include "foundation/RankReorder.h"
#include "model/core/ClassInfo.h"
#include "model/core/Object.h"
#include "model/core/Value.h"

namespace cv::model::RankedLists
{

namespace
{

const PropertyInfo* listOf(const Object& owner, QStringView relationship)
{
    const PropertyInfo* property = owner.propertyNamed(relationship);
    return property && property->kind == PropertyKind::ToMany ? property : nullptr;
}

} // namespace

qint64 nextRank(const Object& owner, QStringView relationship)
{
    const PropertyInfo* list = listOf(owner, relationship);
    // A list of three gives 4; an unknown relationship gives 1.
    return list ? qint64(owner.toMany(*list).size()) + 1 : 1;
}

void append(Object& owner, QStringView relationship, Object& member)
{
    const PropertyInfo* list = listOf(owner, relationship);
    if (!list)
        return;
    // The rank is set before the member joins, while the list's size does not yet count it.
    member.setValueForKey(u"Rank", nextRank(owner, relationship));
    owner.addToMany(*list, &member);
}

void moveRows(Object& owner, QStringView relationship, const QList<qsizetype>& draggedRows,
              qsizetype dropRow, int startRank)
{
    const PropertyInfo* list = listOf(owner, relationship);
    if (!list)
        return;
    // A copy: renumbering re-sorts the list while it is written.
    const std::vector<Object*> members = owner.toMany(*list).items();
    const QList<int> ranks =
        RankReorder::reorderedRanks(qsizetype(members.size()), draggedRows, dropRow, startRank);
    // Entry i of the ranks belongs to the member that stood at row i before the move.
    for (qsizetype row = 0; row < ranks.size(); ++row)
        members[std::size_t(row)]->setValueForKey(u"Rank", ranks[row]);
}

} // namespace cv::model::RankedLists
