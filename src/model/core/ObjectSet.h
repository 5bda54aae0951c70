#pragma once

#include "model/core/ValueFwd.h"

#include <QSet>
#include <QtGlobal>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace cv::model
{

class Object;

// The value of a to-many relationship: distinct members (set semantics) in insertion order.
// Membership tests stay O(1) for large relationships (a series with thousands of issues).
//
// A loaded comic carries about a dozen relationships, nearly all of them empty: an empty set is
// one null pointer, and the members, their count and the index of a large set live together in
// one block allocated on the first insert.
class ObjectSet
{
public:
    using const_iterator = Object* const*;

    ObjectSet() = default;
    ObjectSet(std::initializer_list<Object*> objects);
    ObjectSet(const ObjectSet& other);
    ObjectSet& operator=(const ObjectSet& other);
    ObjectSet(ObjectSet&& other) noexcept
        : m_block(std::exchange(other.m_block, nullptr))
    {
    }
    ObjectSet& operator=(ObjectSet&& other) noexcept;
    ~ObjectSet();

    bool contains(const Object* object) const;
    // False when the object is null or already a member.
    bool insert(Object* object);
    bool remove(const Object* object);
    // Gives the memory back: a cleared set is as small as a new one.
    void clear();
    // Room for `count` members in all, so a loader filling a known number allocates once.
    void reserve(qsizetype count);

    qsizetype size() const { return m_block ? qsizetype(m_block->size - m_block->taken) : 0; }
    bool isEmpty() const { return size() == 0; }
    const_iterator begin() const { return m_block ? settled() : nullptr; }
    const_iterator end() const { return begin() + size(); }
    Object* at(qsizetype i) const { return begin()[i]; }
    // A copy of the members in order: safe to keep while the set changes.
    std::vector<Object*> items() const { return {begin(), end()}; }

    ObjectList toList() const;

    friend bool operator==(const ObjectSet& a, const ObjectSet& b);

private:
    // Open addressing: an insert into a large set (a value used by every comic) takes a heap
    // block only when the table grows, not one per member.
    using Index = QSet<const Object*>;
    // Followed in the same allocation by `capacity` slots; the members fill `size` of them from
    // slot `front` on. Taking out a member moves the shorter part of the list beside it, so the
    // free slots gather at either end: emptying a list from its start costs no more than from
    // its end.
    //
    // A large set (one with an index) leaves a member taken out from within the list in its
    // slot, out of the index only: `taken` such slots, dropped together when the list is next
    // read or joined. Emptying a value used by 100,000 comics in an order other than its own
    // would otherwise look for and move half the list for each comic.
    struct Block {
        std::uint32_t size;
        std::uint32_t capacity;
        std::uint32_t front;
        std::uint32_t taken;
        // Built only once the set is large enough for linear search to hurt.
        Index* index;
        Object** storage() { return reinterpret_cast<Object**>(this + 1); }
        Object** items() { return storage() + front; }
        Object* const* items() const { return reinterpret_cast<Object* const*>(this + 1) + front; }
    };
    static_assert(sizeof(Block) % alignof(Object*) == 0);

    static Block* allocate(std::uint32_t capacity);
    static void release(Block* block) noexcept;
    // Moves the members into a block of `capacity` slots, from its first slot on.
    void growTo(std::uint32_t capacity);
    // Where `object`, a member, stands among the members.
    std::uint32_t positionOf(const Object* object) const;
    // The members, without the slots of members taken out.
    Object* const* settled() const;
    static void dropTaken(Block& block);
    void buildIndexIfLarge();

    Block* m_block = nullptr;
};

} // namespace cv::model
