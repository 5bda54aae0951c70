#pragma once

#include "model/store/SchemaMapping.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <vector>

namespace cv::model
{

class Object;

// The many-to-many links a context has changed since its last save, one entry per join row. Every
// step costs time in proportion to the entries it touches, never to all of them: a bulk edit or
// the undo of a bulk delete, which add or remove a link per object, stay linear.
class PendingJoins
{
public:
    struct Key {
        // The relationship on the owner's side, its join table and columns with it: one pointer
        // to hash and compare, where the join table's name would be hashed for each link.
        const EntityMapping::ToMany* join;
        Object* owner;
        Object* member;
        friend bool operator==(const Key&, const Key&) = default;
    };

    bool empty() const { return m_live == 0; }
    void clear();

    // The row of `key` is to be added (true) or removed (false): the last word counts.
    void set(const Key& key, bool added);
    // Forgets every change to a link of `object`.
    void eraseInvolving(const Object* object);
    // Forgets the changes to links between `a` and `b`, either way round.
    void eraseBetween(const Object* a, const Object* b);
    // Whether a change to a link between `a` and `b` in `table` is pending.
    bool hasLink(const QString& table, const Object* a, const Object* b) const;

    // Calls `visit(key, added)` for each pending change, in the order they were first made.
    template <class Visit>
    void forEach(Visit&& visit) const
    {
        for (const Entry& entry : m_entries)
            if (entry.live)
                visit(entry.key, entry.added);
    }

private:
    static constexpr std::size_t kNone = std::size_t(-1);
    struct Entry {
        Key key;
        bool added;
        bool live;
        // The entry made before this one that involves the same owner, and the same member:
        // each object's entries form a chain from its newest one on (erased ones included).
        std::size_t nextOfOwner;
        std::size_t nextOfMember;
    };
    friend std::size_t qHash(const Key& key, std::size_t seed) noexcept
    {
        return qHashMulti(seed, key.join, key.owner, key.member);
    }

    static bool joins(const Key& key, const Object* a, const Object* b)
    {
        return (key.owner == a && key.member == b) || (key.owner == b && key.member == a);
    }
    // Calls `visit(position)` for each entry of `object`'s chain.
    template <class Visit>
    void forEachOf(const Object* object, Visit&& visit) const
    {
        const auto head = m_newest.constFind(object);
        if (head == m_newest.constEnd())
            return;
        for (std::size_t at = *head; at != kNone;) {
            const Entry& entry = m_entries[at];
            visit(at);
            at = entry.key.owner == object ? entry.nextOfOwner : entry.nextOfMember;
        }
    }
    void eraseAt(std::size_t position);
    // Drops the entries that were erased once they outnumber the live ones.
    void compactIfSparse();

    // Open addressing throughout: noting the link of each of 100,000 items takes a heap block
    // only when a table grows, not a node (and a list) per link.
    std::vector<Entry> m_entries;
    QHash<Key, std::size_t> m_positions;
    // Each object's newest entry, the head of its chain.
    QHash<const Object*, std::size_t> m_newest;
    std::size_t m_live = 0;
};

} // namespace cv::model
