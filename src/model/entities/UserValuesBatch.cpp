#include "model/entities/UserValuesBatch.h"

#include "model/entities/CBItem.h"
#include "model/entities/ItemUserDefinedValues.h"

namespace cv::model
{

UserValuesBatch::~UserValuesBatch()
{
    for (CBItem* item : m_held) {
        if (item)
            item->userDefinedValues().releaseStore();
    }
}

void UserValuesBatch::hold(CBItem* item)
{
    if (!item || item->userDefinedValues().heldThrough(&m_memo))
        return;
    item->userDefinedValues().holdStore(&m_memo);
    m_held.push_back(item);
}

qsizetype UserValuesBatch::placeOf(const CBItem& item)
{
    if (m_next < m_held.size() && m_held[m_next] == &item)
        return qsizetype(m_next);
    if (!m_indexed) {
        m_indexed = true;
        m_places.reserve(qsizetype(m_held.size()));
        for (std::size_t place = 0; place < m_held.size(); ++place) {
            if (m_held[place])
                m_places.insert(m_held[place], qsizetype(place));
        }
    }
    const auto found = m_places.constFind(&item);
    return found == m_places.constEnd() ? -1 : *found;
}

void UserValuesBatch::done(CBItem& item)
{
    const qsizetype place = placeOf(item);
    if (place < 0)
        return;
    m_held[std::size_t(place)] = nullptr;
    m_next = std::size_t(place) + 1;
    if (m_indexed)
        m_places.remove(&item);
    item.userDefinedValues().releaseStore();
}

} // namespace cv::model
