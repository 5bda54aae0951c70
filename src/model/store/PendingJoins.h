#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace cv::model
{

class Object;
struct PropertyInfo;

// The many-to-many links a context has changed since its last save, one entry per join row. Every
// step costs time in proportion to the entries it touches, never to all of them: a bulk edit or
// the undo of a bulk delete, which add or remove a link per object, stay linear.
class PendingJoins
{
public:
    struct Key {
        QString table;
        Object* owner;
        Object* member;
        const PropertyInfo* property;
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
    struct Entry {
        Key key;
        bool added;
        bool live;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept
        {
            return qHashMulti(0, key.table, key.owner, key.member, key.property);
        }
    };

    static bool joins(const Key& key, const Object* a, const Object* b)
    {
        return (key.owner == a && key.member == b) || (key.owner == b && key.member == a);
    }
    void eraseAt(std::size_t position);
    // Drops the entries that were erased once they outnumber the live ones.
    void compactIfSparse();

    std::vector<Entry> m_entries;
    std::unordered_map<Key, std::size_t, KeyHash> m_positions;
    // The positions of each object's entries; some may have been erased since.
    std::unordered_map<const Object*, std::vector<std::size_t>> m_byObject;
    std::size_t m_live = 0;
};

} // namespace cv::model
