#pragma once

namespace cv::model
{

class NotificationCenter;

// The items one edit of many turns from clean to changed since the last sync, told to the sync
// status in one "CBDetermingSyncStatus" counting them all when the edit's saving is done: a
// notice for each item would wake the status line 100,000 times for one OK. Tells nothing when
// no item turned.
class SyncStatusNotice
{
public:
    explicit SyncStatusNotice(NotificationCenter* center)
        : m_center(center)
    {
    }
    ~SyncStatusNotice();
    SyncStatusNotice(const SyncStatusNotice&) = delete;
    SyncStatusNotice& operator=(const SyncStatusNotice&) = delete;

    void itemTurnedChanged() { ++m_items; }

private:
    NotificationCenter* m_center;
    int m_items = 0;
};

} // namespace cv::model
