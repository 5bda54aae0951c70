#include "model/store/PendingJoins.h"

#include <algorithm>
#include <utility>

namespace cv::model
{

void PendingJoins::clear()
{
    m_entries.clear();
    m_positions.clear();
    m_newest.clear();
    m_live = 0;
}

void PendingJoins::set(const Key& key, bool added)
{
    // Room first: a place made in the table below always gets its entry.
    if (m_entries.size() == m_entries.capacity())
        m_entries.reserve(std::max<std::size_t>(16, 2 * m_entries.size()));
    // One lookup finds a pending change or makes its place: linking each of 100,000 items asks
    // the table once, not once to miss and again to add.
    const qsizetype pending = m_positions.size();
    std::size_t& place = m_positions[key];
    if (m_positions.size() == pending) {
        m_entries[place].added = added;
        return;
    }
    const std::size_t position = m_entries.size();
    place = position;
    const auto chain = [&](const Object* object) -> std::size_t {
        const qsizetype chained = m_newest.size();
        std::size_t& head = m_newest[object];
        const std::size_t next = m_newest.size() == chained ? head : kNone;
        head = position;
        return next;
    };
    const std::size_t nextOfOwner = chain(key.owner);
    // A link of an object to itself is in its chain once.
    const std::size_t nextOfMember = key.member == key.owner ? kNone : chain(key.member);
    m_entries.push_back({key, added, true, nextOfOwner, nextOfMember});
    ++m_live;
}

void PendingJoins::eraseAt(std::size_t position)
{
    Entry& entry = m_entries[position];
    if (!entry.live)
        return;
    entry.live = false;
    m_positions.remove(entry.key);
    --m_live;
}

void PendingJoins::eraseInvolving(const Object* object)
{
    if (!m_newest.contains(object))
        return;
    forEachOf(object, [&](std::size_t position) { eraseAt(position); });
    m_newest.remove(object);
    compactIfSparse();
}

void PendingJoins::eraseBetween(const Object* a, const Object* b)
{
    if (!m_newest.contains(a))
        return;
    forEachOf(a, [&](std::size_t position) {
        if (m_entries[position].live && joins(m_entries[position].key, a, b))
            eraseAt(position);
    });
    compactIfSparse();
}

bool PendingJoins::hasLink(const QString& table, const Object* a, const Object* b) const
{
    bool found = false;
    forEachOf(a, [&](std::size_t position) {
        const Entry& entry = m_entries[position];
        found = found || (entry.live && joins(entry.key, a, b) && entry.key.join->joinTable == table);
    });
    return found;
}

void PendingJoins::compactIfSparse()
{
    const std::size_t erased = m_entries.size() - m_live;
    if (erased < 1024 || erased < 2 * m_live)
        return;
    std::vector<Entry> live;
    live.reserve(m_live);
    for (Entry& entry : m_entries)
        if (entry.live)
            live.push_back(std::move(entry));
    clear();
    for (const Entry& entry : live)
        set(entry.key, entry.added);
}

} // namespace cv::model
