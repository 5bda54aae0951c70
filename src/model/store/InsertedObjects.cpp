/*
 * Keeps a flat list and one list per entity in step: add() appends to both and remove() erases
 * from both. An object's entity must not change in between, since it is the key.
 */
#include "model/store/InsertedObjects.h"

#include "model/core/Object.h"

#include <algorithm>

namespace cv::model
{

const std::vector<Object*>& InsertedObjects::ofEntity(const QString& entity) const
{
    // Lets an entity without objects answer by reference too.
    static const std::vector<Object*> none;
    const auto found = m_byEntity.find(entity);
    return found == m_byEntity.end() ? none : found->second;
}

void InsertedObjects::add(Object* object)
{
    m_all.push_back(object);
    m_byEntity[object->objectID().entity].push_back(object);
}

void InsertedObjects::remove(Object* object)
{
    if (std::erase(m_all, object) == 0)
        return;
    const auto found = m_byEntity.find(object->objectID().entity);
    if (found == m_byEntity.end())
        return;
    std::erase(found->second, object);
    // References from ofEntity() to this list end here.
    if (found->second.empty())
        m_byEntity.erase(found);
}

void InsertedObjects::clear()
{
    m_all.clear();
    m_byEntity.clear();
}

} // namespace cv::model
