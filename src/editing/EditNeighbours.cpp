#include "editing/EditNeighbours.h"

#include <QSet>

namespace cv
{

EditNeighbours::EditNeighbours(const QList<model::CBCollectible*>& items,
                               model::CBCollectible* current)
{
    // By a set: a search of the list per item would cost the square of a list of every comic.
    QSet<const model::CBCollectible*> seen;
    for (model::CBCollectible* item : items) {
        if (item && !seen.contains(item)) {
            seen.insert(item);
            m_items.append(item);
        }
    }
    m_current = current ? m_items.indexOf(current) : -1;
}

bool EditNeighbours::canMove(int step) const
{
    if (m_current < 0 || step == 0)
        return false;
    const qsizetype target = m_current + step;
    return target >= 0 && target < m_items.size();
}

model::CBCollectible* EditNeighbours::move(int step)
{
    if (!canMove(step))
        return nullptr;
    m_current += step;
    return m_items.at(m_current);
}

} // namespace cv
