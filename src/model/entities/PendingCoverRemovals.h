#pragma once

#include "model/entities/CoverFiles.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace cv::model
{

// Cover files waiting to be removed until the change that dropped them is saved. A deleted item,
// or an undone new cover, queues its file here; the owner of the context commits the list after
// the store saved successfully, and discards it when the save fails or the changes are rolled
// back, so undo can put everything back until then. Belongs to one context and its thread.
class PendingCoverRemovals
{
public:
    // Whether a saved item, section or value still names the file; such a file is kept.
    using StillNamed = std::function<bool(const CoverRemoval&)>;

    // Queues a removal; a file already queued is queued once.
    void schedule(const CoverRemoval& removal);

    // The file at `path` is in use again (undo of a deletion, redo of a write): it stays.
    void cancel(const QString& path);

    bool contains(const QString& path) const;
    bool isEmpty() const { return m_removals.empty(); }

    // The save failed or was rolled back: nothing is removed.
    void discard() { m_removals.clear(); }

    // After a successful save: removes every queued file that nobody names any more and that is
    // still a regular file inside its image folder. Answers the removed paths; the queue is empty
    // afterwards.
    QStringList commit(const StillNamed& stillNamed);

private:
    std::vector<CoverRemoval> m_removals;
};

} // namespace cv::model
