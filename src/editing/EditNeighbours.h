#pragma once

#include <QList>

namespace cv
{

namespace model
{
class CBCollectible;
}

// The items an edit window of one item steps through with Previous and Next: the items of the
// list the edit was opened from, in the order the list shows them, and the one edited now.
// An item that is not in the list has no neighbours.
class EditNeighbours
{
public:
    EditNeighbours() = default;
    // `items` in the list's order; duplicates count once, at their first place.
    EditNeighbours(const QList<model::CBCollectible*>& items, model::CBCollectible* current);

    bool canMove(int step) const;
    // Makes the item `step` places away current and answers it; nullptr (and no move) when the
    // list has no such item.
    model::CBCollectible* move(int step);

    model::CBCollectible* current() const { return m_items.value(m_current, nullptr); }

private:
    QList<model::CBCollectible*> m_items;
    qsizetype m_current = -1;
};

} // namespace cv
