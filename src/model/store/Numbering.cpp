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
    std::lock_guard lock(m_mutex);
    return m_last;
}

} // namespace cv::model
