#include "model/core/ObjectSet.h"

#include "model/core/Object.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

namespace cv::model
{
namespace
{
// Below this size a linear scan beats hashing.
constexpr std::uint32_t kIndexThreshold = 24;
} // namespace

ObjectSet::Block* ObjectSet::allocate(std::uint32_t capacity)
{
    void* memory = ::operator new(sizeof(Block) + std::size_t(capacity) * sizeof(Object*));
    return new (memory) Block{0, capacity, nullptr};
}

void ObjectSet::release(Block* block) noexcept
{
    if (!block)
        return;
    delete block->index;
    block->~Block();
    ::operator delete(block);
}

ObjectSet::ObjectSet(std::initializer_list<Object*> objects)
{
    reserve(qsizetype(objects.size()));
    for (Object* o : objects)
        insert(o);
}

ObjectSet::ObjectSet(const ObjectSet& other)
{
    if (other.isEmpty())
        return;
    m_block = allocate(other.m_block->size);
    std::copy(other.begin(), other.end(), m_block->items());
    m_block->size = other.m_block->size;
    buildIndexIfLarge();
}

ObjectSet& ObjectSet::operator=(const ObjectSet& other)
{
    if (this != &other) {
        ObjectSet copy(other);
        std::swap(m_block, copy.m_block);
    }
    return *this;
}

ObjectSet& ObjectSet::operator=(ObjectSet&& other) noexcept
{
    if (this != &other)
        release(std::exchange(m_block, std::exchange(other.m_block, nullptr)));
    return *this;
}

ObjectSet::~ObjectSet()
{
    release(m_block);
}

bool ObjectSet::contains(const Object* object) const
{
    if (!m_block)
        return false;
    if (m_block->index)
        return m_block->index->count(object) != 0;
    return std::find(begin(), end(), object) != end();
}

bool ObjectSet::insert(Object* object)
{
    if (!object || contains(object))
        return false;
    if (!m_block || m_block->size == m_block->capacity) {
        const std::uint32_t capacity = m_block ? m_block->capacity : 0;
        if (capacity > std::numeric_limits<std::uint32_t>::max() / 2)
            throw std::length_error("ObjectSet is full");
        growTo(std::max<std::uint32_t>(1, capacity * 2));
    }
    // The index first: should it throw, the members are as they were.
    if (m_block->index)
        m_block->index->insert(object);
    m_block->items()[m_block->size++] = object;
    buildIndexIfLarge();
    return true;
}

bool ObjectSet::remove(const Object* object)
{
    if (!contains(object))
        return false;
    Object** items = m_block->items();
    Object** const last = items + m_block->size;
    Object** const found = std::find(items, last, object);
    std::copy(found + 1, last, found);
    --m_block->size;
    if (m_block->index)
        m_block->index->erase(object);
    if (m_block->size == 0)
        clear();
    return true;
}

void ObjectSet::clear()
{
    release(std::exchange(m_block, nullptr));
}

void ObjectSet::reserve(qsizetype count)
{
    if (count > qsizetype(std::numeric_limits<std::uint32_t>::max()))
        throw std::length_error("ObjectSet is full");
    if (count > (m_block ? qsizetype(m_block->capacity) : 0))
        growTo(std::uint32_t(count));
}

void ObjectSet::growTo(std::uint32_t capacity)
{
    Block* grown = allocate(capacity);
    if (m_block) {
        std::copy(begin(), end(), grown->items());
        grown->size = m_block->size;
        grown->index = std::exchange(m_block->index, nullptr);
    }
    release(std::exchange(m_block, grown));
}

ObjectList ObjectSet::toList() const
{
    ObjectList list;
    list.reserve(size());
    for (Object* o : *this)
        list.append(o);
    return list;
}

bool operator==(const ObjectSet& a, const ObjectSet& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

void ObjectSet::buildIndexIfLarge()
{
    if (!m_block || m_block->index || m_block->size < kIndexThreshold)
        return;
    m_block->index = new Index(begin(), end());
}

} // namespace cv::model
