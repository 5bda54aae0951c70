#include "model/store/PendingJoins.h"

namespace cv::model
{

void PendingJoins::clear()
{
    m_entries.clear();
    m_positions.clear();
    m_byObject.clear();
    m_live = 0;
}

void PendingJoins::set(const Key& key, bool added)
{
    if (const auto it = m_positions.find(key); it != m_positions.end()) {
        m_entries[it->second].added = added;
        return;
    }
    const std::size_t position = m_entries.size();
    m_entries.push_back({key, added, true});
    m_positions.emplace(key, position);
    m_byObject[key.owner].push_back(position);
    m_byObject[key.member].push_back(position);
    ++m_live;
}

void PendingJoins::eraseAt(std::size_t position)
{
    Entry& entry = m_entries[position];
    if (!entry.live)
        return;
    entry.live = false;
    m_positions.erase(entry.key);
    --m_live;
}

void PendingJoins::eraseInvolving(const Object* object)
{
    const auto it = m_byObject.find(object);
    if (it == m_byObject.end())
        return;
    for (const std::size_t position : it->second)
        eraseAt(position);
    m_byObject.erase(it);
    compactIfSparse();
}

void PendingJoins::eraseBetween(const Object* a, const Object* b)
{
    const auto it = m_byObject.find(a);
    if (it == m_byObject.end())
        return;
    for (const std::size_t position : it->second) {
        if (m_entries[position].live && joins(m_entries[position].key, a, b))
            eraseAt(position);
    }
    compactIfSparse();
}

bool PendingJoins::hasLink(const QString& table, const Object* a, const Object* b) const
{
    const auto it = m_byObject.find(a);
    if (it == m_byObject.end())
        return false;
    for (const std::size_t position : it->second) {
        const Entry& entry = m_entries[position];
        if (entry.live && entry.key.table == table && joins(entry.key, a, b))
            return true;
    }
    return false;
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
