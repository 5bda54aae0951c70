/*
 * Tracks changed objects in one dense list, `m_entries`, with each object remembering its own
 * index there and each entry remembering its positions in its entity's lists. `mark` adds an entry
 * on the first change and sets a bit for the property; `unmark` clears the bit and hands over to
 * `forget` when none is left. Removal fills the hole with the last element, so the positions kept
 * for that element must be corrected in the same step.
 */
#include "model/store/UpdatedObjects.h"

#include "model/core/Object.h"

#include <algorithm>
#include <utility>

namespace cv::model
{

namespace
{

constexpr int kBitsPerWord = 64;

} // namespace

// Groups are removed only by `clear`, so an entry's `group` index stays valid while the entry
// lives, and an emptied group is used again when its entity comes back.
std::uint32_t UpdatedObjects::groupOf(const QString& entity)
{
    // The objects of a save come in runs of one entity: the last one asked is the likely one.
    if (m_lastGroup < m_groups.size() && m_groups[m_lastGroup].entity == entity)
        return m_lastGroup;
    for (std::uint32_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i].entity == entity)
            return m_lastGroup = i;
    }
    m_groups.push_back({entity, {}, {}});
    return m_lastGroup = std::uint32_t(m_groups.size() - 1);
}

std::uint32_t UpdatedObjects::find(const Object& object) const
{
    const std::uint32_t at = object.changedPlace();
    // The bound comes first: after `clear` a kept place can lie past the end of the list.
    return at < m_entries.size() && m_entries[at].object == &object ? at : kNone;
}

void UpdatedObjects::mark(Object& object, int propertyIndex, bool rowEdit)
{
    std::uint32_t at = find(object);
    if (at == kNone) {
        at = std::uint32_t(m_entries.size());
        object.setChangedPlace(at);
        Entry entry;
        entry.object = &object;
        entry.group = groupOf(object.objectID().entity);
        std::vector<Object*>& members = m_groups[entry.group].objects;
        entry.inGroup = std::uint32_t(members.size());
        members.push_back(&object);
        m_entries.push_back(std::move(entry));
    }
    // Taken only now, because the `push_back` above can move the entries and would leave an
    // earlier reference dangling.
    Entry& entry = m_entries[at];
    if (rowEdit && entry.inRowEdited == kNone) {
        std::vector<Object*>& edited = m_groups[entry.group].rowEdited;
        entry.inRowEdited = std::uint32_t(edited.size());
        edited.push_back(&object);
    }
    // Property 70 is bit 6 of word 1 and fits the inline words; property 130 is bit 2 of word 2,
    // so the entry goes over to a vector of three words with the first two copied. The index must
    // not be negative.
    const std::size_t word = std::size_t(propertyIndex / kBitsPerWord);
    if (word >= entry.words().size()) {
        std::vector<std::uint64_t> wide(word + 1, 0);
        std::ranges::copy(entry.words(), wide.begin());
        entry.wide = std::move(wide);
    }
    entry.words()[word] |= std::uint64_t(1) << (propertyIndex % kBitsPerWord);
}

bool UpdatedObjects::isChanged(const Object& object, int propertyIndex) const
{
    const std::span<const std::uint64_t> bits = changed(object);
    const std::size_t word = std::size_t(propertyIndex / kBitsPerWord);
    return word < bits.size() && (bits[word] >> (propertyIndex % kBitsPerWord)) & 1u;
}

// The span points into the entry itself, so it holds only until the next call that adds, removes
// or widens entries.
std::span<const std::uint64_t> UpdatedObjects::changed(const Object& object) const
{
    const std::uint32_t at = find(object);
    if (at == kNone)
        return {};
    return m_entries[at].words();
}

bool UpdatedObjects::unmark(Object& object, int propertyIndex)
{
    const std::uint32_t at = find(object);
    if (at == kNone)
        return false;
    const std::span<std::uint64_t> bits = m_entries[at].words();
    const std::size_t word = std::size_t(propertyIndex / kBitsPerWord);
    if (word < bits.size())
        bits[word] &= ~(std::uint64_t(1) << (propertyIndex % kBitsPerWord));
    // While a bit remains the object stays in both of its group's lists, `rowEdited` included.
    if (std::ranges::any_of(bits, [](std::uint64_t w) { return w != 0; }))
        return false;
    forget(object);
    return true;
}

// Finds the moved object's entry by its kept place, so `forget` must call this before it
// rearranges `m_entries`. Taking position 0 from {A, B, C} leaves {C, B} and sets C's position to
// 0; taking the last one needs no correction.
void UpdatedObjects::takeFromGroup(std::vector<Object*>& list, std::uint32_t at, bool rowEdited)
{
    Object* moved = list.back();
    list[at] = moved;
    list.pop_back();
    if (at < list.size()) {
        Entry& entry = m_entries[find(*moved)];
        (rowEdited ? entry.inRowEdited : entry.inGroup) = at;
    }
}

bool UpdatedObjects::forget(Object& object)
{
    const std::uint32_t at = find(object);
    if (at == kNone)
        return false;
    {
        const Entry& entry = m_entries[at];
        Group& group = m_groups[entry.group];
        takeFromGroup(group.objects, entry.inGroup, false);
        if (m_entries[at].inRowEdited != kNone)
            takeFromGroup(group.rowEdited, m_entries[at].inRowEdited, true);
    }
    // The last entry needs no move. The forgotten object keeps its old place, which `find` rejects
    // because the pointer there differs.
    if (at + 1 != m_entries.size()) {
        m_entries[at] = std::move(m_entries.back());
        m_entries[at].object->setChangedPlace(at);
    }
    m_entries.pop_back();
    return true;
}

void UpdatedObjects::clear()
{
    // Dropped whole: a save of every comic gives back a few large blocks, not one per comic.
    m_entries = {};
    m_groups.clear();
    m_lastGroup = 0;
}

// Gives the live list, not a copy: marking or forgetting objects while walking it can invalidate
// the iteration. The empty list is static so that the reference outlives the call.
const std::vector<Object*>& UpdatedObjects::ofEntity(const QString& entity,
                                                     bool rowEditedOnly) const
{
    static const std::vector<Object*> none;
    for (const Group& group : m_groups) {
        if (group.entity == entity)
            return rowEditedOnly ? group.rowEdited : group.objects;
    }
    return none;
}

} // namespace cv::model
