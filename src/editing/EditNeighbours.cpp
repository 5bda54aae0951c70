#include "editing/EditNeighbours.h"

namespace cv
{

EditNeighbours::EditNeighbours(const QList<model::CBCollectible*>& items,
                               model::CBCollectible* current)
{
    for (model::CBCollectible* item : items) {
        if (item && !m_items.contains(item))
            m_items.append(item);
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
