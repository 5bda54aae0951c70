/*
 * Queues cover files for deletion and compares their paths in one cleaned form, so two spellings
 * such as /a/./b.png and /a//b.png count as one file. Paths may be queued and withdrawn until
 * commit takes the whole list and deletes from it.
 */
#include "model/entities/PendingCoverRemovals.h"

#include "model/entities/CoverPaths.h"

#include <QDir>

#include <algorithm>

namespace cv::model
{

namespace
{

QString normalized(const QString& path)
{
    return QDir::cleanPath(CoverPaths::expandTilde(path));
}

} // namespace

void PendingCoverRemovals::schedule(const CoverRemoval& removal)
{
    if (!contains(removal.path))
        m_removals.push_back(removal);
}

void PendingCoverRemovals::cancel(const QString& path)
{
    const QString key = normalized(path);
    std::erase_if(m_removals, [&](const CoverRemoval& r) { return normalized(r.path) == key; });
}

bool PendingCoverRemovals::contains(const QString& path) const
{
    const QString key = normalized(path);
    return std::any_of(m_removals.begin(), m_removals.end(),
                       [&](const CoverRemoval& r) { return normalized(r.path) == key; });
}

QStringList PendingCoverRemovals::commit(const StillNamed& stillNamed)
{
    // Taken out first: a callback that schedules more work cannot disturb this pass.
    const std::vector<CoverRemoval> removals = std::exchange(m_removals, {});
    QStringList removed;
    for (const CoverRemoval& removal : removals) {
        // Without a callback no file is held back. A file skipped here has also left the queue, so
        // a later commit does not try it again.
        if (stillNamed && stillNamed(removal))
            continue;
        if (CoverFiles::removeFile(removal))
            removed.append(removal.path);
    }
    return removed;
}

} // namespace cv::model
