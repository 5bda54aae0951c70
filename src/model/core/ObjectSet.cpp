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
    return new (memory) Block{0, capacity, 0, 0, nullptr};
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
    const auto members = std::uint32_t(other.size());
    m_block = allocate(members);
    std::copy(other.begin(), other.end(), m_block->items());
    m_block->size = members;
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
        return m_block->index->contains(object);
    return std::find(begin(), end(), object) != end();
}

bool ObjectSet::insert(Object* object)
{
    if (!object || contains(object))
        return false;
    // A member taken out and put back goes last: its old slot goes first.
    if (m_block && m_block->taken > 0)
        dropTaken(*m_block);
    if (!m_block || m_block->front + m_block->size == m_block->capacity) {
        const std::uint32_t capacity = m_block ? m_block->capacity : 0;
        // Free slots before the members are used again once they are as many as the members:
        // each member moves at most once for every member taken out before it.
        const bool compact = m_block && m_block->front > 0 && m_block->front >= m_block->size;
        if (!compact && capacity > std::numeric_limits<std::uint32_t>::max() / 2)
            throw std::length_error("ObjectSet is full");
        growTo(compact ? capacity : std::max<std::uint32_t>(1, capacity * 2));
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
    const std::uint32_t size = m_block->size;
    if (m_block->index && items[0] != object && items[size - 1] != object) {
        m_block->index->remove(object);
        if (++m_block->taken == size)
            clear();
        return true;
    }
    const std::uint32_t at = positionOf(object);
    if (at < size - 1 - at) {
        std::copy_backward(items, items + at, items + at + 1);
        ++m_block->front;
    } else {
        std::copy(items + at + 1, items + size, items + at);
    }
    --m_block->size;
    if (m_block->index)
        m_block->index->remove(object);
    if (m_block->size == m_block->taken)
        clear();
    return true;
}

Object* const* ObjectSet::settled() const
{
    // Reading drops the slots of members taken out: the set's value is unchanged, only where
    // its members lie.
    if (m_block->taken > 0)
        dropTaken(*m_block);
    return m_block->items();
}

void ObjectSet::dropTaken(Block& block)
{
    // Only indexed sets hold such slots, and the index holds exactly the members.
    Object** items = block.items();
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < block.size; ++i) {
        if (block.index->contains(items[i]))
            items[kept++] = items[i];
    }
    block.size = kept;
    block.taken = 0;
}

std::uint32_t ObjectSet::positionOf(const Object* object) const
{
    // From both ends at once: a member near either end is found after a few steps.
    Object* const* items = m_block->items();
    std::uint32_t low = 0;
    std::uint32_t high = m_block->size - 1;
    while (items[low] != object && items[high] != object) {
        ++low;
        --high;
    }
    return items[low] == object ? low : high;
}

void ObjectSet::clear()
{
    release(std::exchange(m_block, nullptr));
}

void ObjectSet::reserve(qsizetype count)
{
    if (count > qsizetype(std::numeric_limits<std::uint32_t>::max()))
        throw std::length_error("ObjectSet is full");
    if (count > (m_block ? qsizetype(m_block->capacity - m_block->front) : 0))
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
