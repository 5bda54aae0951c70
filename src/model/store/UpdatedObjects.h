#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <ranges>
#include <span>
#include <vector>

namespace cv::model
{

class Object;

// A context's changed stored objects, each with the bits of the properties it changed (by
// property index), in the order they first changed, and by entity: a fetch of one entity looks at
// that entity's changed objects only, and a fetch narrowed in SQL at those whose own row changed.
//
// An edit of every comic marks 100,000 of them, and a save walks them several times: they lie
// side by side in one list, rather than each in a node (and its bits in a block) of a hash table
// and twice more in sets by entity. Each object keeps its place in the list, so finding it takes
// no lookup in a table of them all, whose scattered buckets a large edit missed in the processor's
// caches for every change.
class UpdatedObjects
{
public:
    // Marks `propertyIndex` changed on `object`; `rowEdit`: the change is one of the object's own
    // row (a column, not only a list's members).
    void mark(Object& object, int propertyIndex, bool rowEdit);
    // Takes the bit of `propertyIndex` off; answers whether the object then has none left (and
    // is no longer tracked).
    bool unmark(Object& object, int propertyIndex);
    // False when the object was not tracked.
    bool forget(Object& object);
    void clear();

    bool contains(const Object& object) const { return find(object) != kNone; }
    bool isChanged(const Object& object, int propertyIndex) const;
    // The object's bits, by property index (trailing words may be empty); none when untracked.
    std::span<const std::uint64_t> changed(const Object& object) const;

    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    // The objects, in the order they first changed while none was forgotten.
    auto objects() const
    {
        return m_entries | std::views::transform([](const Entry& e) { return e.object; });
    }
    // The objects of one entity; with `rowEditedOnly`, those whose own row changed.
    const std::vector<Object*>& ofEntity(const QString& entity, bool rowEditedOnly) const;
    // The entities some changed object belongs to.
    auto entities() const
    {
        return m_groups | std::views::filter([](const Group& g) { return !g.objects.empty(); }) |
               std::views::transform([](const Group& g) -> const QString& { return g.entity; });
    }

private:
    static constexpr std::uint32_t kNone = ~std::uint32_t{0};
    static constexpr std::size_t kInlineWords = 2;

    struct Entry {
        Object* object = nullptr;
        std::uint32_t group = 0;
        std::uint32_t inGroup = 0;         // in the group's objects
        std::uint32_t inRowEdited = kNone; // in the group's rowEdited
        // Classes have fewer than 128 properties: their bits live here, no block of their own.
        std::array<std::uint64_t, kInlineWords> bits{};
        std::vector<std::uint64_t> wide; // every word, for a class with more properties
        std::span<const std::uint64_t> words() const
        {
            return wide.empty() ? std::span<const std::uint64_t>(bits)
                                : std::span<const std::uint64_t>(wide);
        }
        std::span<std::uint64_t> words()
        {
            return wide.empty() ? std::span<std::uint64_t>(bits) : std::span<std::uint64_t>(wide);
        }
    };
    struct Group {
        QString entity;
        std::vector<Object*> objects;
        std::vector<Object*> rowEdited;
    };

    // The object's place in m_entries, or kNone. The place the object keeps is checked: one it
    // kept from an earlier save, or from before it was forgotten, may name another's entry.
    std::uint32_t find(const Object& object) const;
    std::uint32_t groupOf(const QString& entity);
    // Takes the object at `at` out of `list`, moving the last one into its place.
    void takeFromGroup(std::vector<Object*>& list, std::uint32_t at, bool rowEdited);

    std::vector<Entry> m_entries;
    std::vector<Group> m_groups; // few: the entities
    std::uint32_t m_lastGroup = 0;
};

} // namespace cv::model
