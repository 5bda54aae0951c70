#pragma once

namespace cv::model
{

class NotificationCenter;
class ObjectContext;

// The items one command on many turns from clean to changed since the last sync, told to the
// sync status in one "CBDetermingSyncStatus" counting them all when the command is done with
// them: a notice for each item would wake the status line 100,000 times for one OK. Posted in
// the environment of the items' context; nothing when no item turned.
class SyncStatusNotice
{
public:
    explicit SyncStatusNotice(const ObjectContext* context);
    ~SyncStatusNotice();
    SyncStatusNotice(const SyncStatusNotice&) = delete;
    SyncStatusNotice& operator=(const SyncStatusNotice&) = delete;

    void itemTurnedChanged() { ++m_items; }
    // The items went back to as they were (the command's changes were rolled back).
    void forget() { m_items = 0; }

private:
    NotificationCenter* m_center = nullptr;
    int m_items = 0;
};

} // namespace cv::model
