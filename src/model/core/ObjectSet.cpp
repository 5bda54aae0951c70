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

// Moves the slots of `items` whose object is in `index` (the members) to the front, in order,
// and answers how many they are. Only indexed sets hold slots of members taken out, and the
// index holds exactly the members, and `entering` (when not null), which has no slot yet: a
// slot of it is one it left.
std::uint32_t keepMembers(Object** items, std::uint32_t size, const QSet<const Object*>& index,
                          const Object* entering)
{
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < size; ++i) {
        if (items[i] != entering && index.contains(items[i]))
            items[kept++] = items[i];
    }
    return kept;
}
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
    if (!object)
        return false;
    // A large set asks its index once, to enter the object or find it there already: a value
    // given to 100,000 comics is not looked up once to ask and again to add.
    Index* const index = m_block ? m_block->index : nullptr;
    if (index) {
        const qsizetype members = index->size();
        index->insert(object);
        if (index->size() == members)
            return false;
    } else if (contains(object)) {
        return false;
    }
    try {
        // A member taken out and put back goes last: its old slot goes first (the object is
        // in the index already, but in no slot of its own yet).
        if (m_block && m_block->taken > 0) {
            m_block->size = keepMembers(m_block->items(), m_block->size, *index, object);
            m_block->taken = 0;
        }
        if (!m_block || m_block->front + m_block->size == m_block->capacity) {
            const std::uint32_t capacity = m_block ? m_block->capacity : 0;
            // Free slots before the members are used again once they are as many as the
            // members: each member moves at most once for every member taken out before it.
            const bool compact = m_block && m_block->front > 0 && m_block->front >= m_block->size;
            if (!compact && capacity > std::numeric_limits<std::uint32_t>::max() / 2)
                throw std::length_error("ObjectSet is full");
            growTo(compact ? capacity : std::max<std::uint32_t>(1, capacity * 2));
        }
    } catch (...) {
        // Should there be no room, the members are as they were.
        if (index)
            index->remove(object);
        throw;
    }
    m_block->items()[m_block->size++] = object;
    buildIndexIfLarge();
    return true;
}

bool ObjectSet::remove(const Object* object)
{
    if (!m_block)
        return false;
    Object** items = m_block->items();
    const std::uint32_t size = m_block->size;
    std::uint32_t at = 0;
    if (m_block->index) {
        // Out of the index in the one lookup that tells it was a member.
        if (!m_block->index->remove(object))
            return false;
        if (items[0] != object && items[size - 1] != object) {
            if (++m_block->taken == size)
                clear();
            return true;
        }
        at = positionOf(object);
    } else {
        at = std::uint32_t(std::find(items, items + size, object) - items);
        if (at == size)
            return false;
    }
    if (at < size - 1 - at) {
        std::copy_backward(items, items + at, items + at + 1);
        ++m_block->front;
    } else {
        std::copy(items + at + 1, items + size, items + at);
    }
    --m_block->size;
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
    block.size = keepMembers(block.items(), block.size, *block.index, nullptr);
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
