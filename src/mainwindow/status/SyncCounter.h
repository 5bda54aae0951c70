#pragma once

#include <functional>
#include <memory>

namespace cv::mainwindow
{

// The window-less side of the cloud sync that counts what waits to be synced. The sync engine
// supplies the real one; the status line creates it on its first status request, through a
// SyncCounterFactory, and keeps it until the window goes.
class SyncCounter
{
public:
    struct Pending {
        int localChanges = 0;
        int localDeletes = 0;
        int cloudChanges = 0;
        int cloudDeletes = 0;

        int total() const { return localChanges + localDeletes + cloudChanges + cloudDeletes; }
    };

    virtual ~SyncCounter() = default;

    virtual Pending pending() const = 0;
    // Whether the user has a cloud account to sync with: without one nothing is waiting for a
    // sync, whatever the counts say.
    virtual bool hasAccount() const = 0;
    virtual void setNumLocalChanges(int count) = 0;
    // Counts the document's changed and removed items again.
    virtual void determineLocalSyncStatus() = 0;
    // Asks the cloud side; the answer arrives later as "CBDetermingSyncStatus" with 1.
    virtual void determineCloudSyncStatus() = 0;
};

using SyncCounterFactory = std::function<std::unique_ptr<SyncCounter>()>;

} // namespace cv::mainwindow
