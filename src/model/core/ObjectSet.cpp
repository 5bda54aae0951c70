#include "model/core/ObjectSet.h"

#include "model/core/Object.h"

#include <algorithm>

namespace cv::model
{
namespace
{
// Below this size a linear scan beats hashing.
constexpr size_t kIndexThreshold = 24;
} // namespace

ObjectSet::ObjectSet(std::initializer_list<Object*> objects)
{
    for (Object* o : objects)
        insert(o);
}

ObjectSet::ObjectSet(const ObjectSet& other)
    : m_items(other.m_items)
{
    buildIndexIfLarge();
}

ObjectSet& ObjectSet::operator=(const ObjectSet& other)
{
    if (this != &other) {
        m_items = other.m_items;
        m_index.reset();
        buildIndexIfLarge();
    }
    return *this;
}

ObjectSet::~ObjectSet() = default;

bool ObjectSet::contains(const Object* object) const
{
    if (m_index)
        return m_index->count(object) != 0;
    return std::find(m_items.begin(), m_items.end(), object) != m_items.end();
}

bool ObjectSet::insert(Object* object)
{
    if (!object || contains(object))
        return false;
    m_items.push_back(object);
    if (m_index)
        m_index->insert(object);
    else
        buildIndexIfLarge();
    return true;
}

bool ObjectSet::remove(const Object* object)
{
    if (!contains(object))
        return false;
    m_items.erase(std::find(m_items.begin(), m_items.end(), object));
    if (m_index)
        m_index->erase(object);
    return true;
}

void ObjectSet::clear()
{
    m_items.clear();
    m_index.reset();
}

ObjectList ObjectSet::toList() const
{
    ObjectList list;
    list.reserve(size());
    for (Object* o : m_items)
        list.append(o);
    return list;
}

bool operator==(const ObjectSet& a, const ObjectSet& b)
{
    return a.m_items == b.m_items;
}

void ObjectSet::buildIndexIfLarge()
{
    if (m_index || m_items.size() < kIndexThreshold)
        return;
    m_index = std::make_unique<std::unordered_set<const Object*>>(m_items.begin(), m_items.end());
}

} // namespace cv::model
