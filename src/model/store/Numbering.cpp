#include "model/store/Numbering.h"

namespace cv::model
{

qint64 Numbering::next(const QString& entity, const HighestReader& readHighest)
{
    // Recursive: creating a user-defined field numbers its values under the same lock.
    std::lock_guard lock(m_mutex);
    auto it = m_last.find(entity);
    if (it == m_last.end())
        it = m_last.insert(entity, readHighest(entity));
    return ++*it;
}

QHash<QString, qint64> Numbering::snapshot() const
{
    // A deep copy made under the lock: a plain copy would share the table with next(), whose
    // unlocked check of the share count does not order the caller's reads before its writes.
    std::lock_guard lock(m_mutex);
    QHash<QString, qint64> copy;
    copy.reserve(m_last.size());
    for (auto it = m_last.cbegin(); it != m_last.cend(); ++it)
        copy.insert(it.key(), it.value());
    return copy;
}

} // namespace cv::model
