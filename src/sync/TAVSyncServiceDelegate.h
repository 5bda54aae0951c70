#pragma once

#include "sync/SyncRunControl.h"
#include "sync/TAVSyncValues.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace cv::sync
{

// What the engine reads of a local item. Handed out by the delegate and read only on the main
// thread; the engine's thread only passes it back.
class TAVSyncableItem
{
public:
    virtual ~TAVSyncableItem() = default;
    virtual QString getGUID() const = 0;
    virtual bool getIsDirty() const = 0;
    virtual QString getCloudV2XML() const = 0;
    virtual QString getCoverPath() const = 0;
    virtual QByteArray getCoverData() const = 0;
};

// The engine's one partner: the sync window. Every call arrives on the main thread, the engine's
// thread waiting for it, except the progress reports, which it does not wait for. The run is
// handed over as what it lets its partner do, so that this side never names the engine.
class TAVSyncServiceDelegate
{
public:
    virtual ~TAVSyncServiceDelegate() = default;

    virtual void syncServiceWillSync(SyncRunControl& run) = 0;
    virtual void syncServiceDidSync(SyncRunControl& run) = 0;
    virtual void syncServiceDidCancel(SyncRunControl& run) = 0;
    virtual void syncServiceDidUpdateProgress(const QString& message, int progress, int max) = 0;
    virtual void syncServiceDidEncounterError(SyncRunControl& run,
                                              const TAVSyncResponse& response) = 0;

    virtual QStringList getDirtyGUIDs() = 0;
    virtual QStringList getDeletedGUIDs() = 0;
    virtual std::shared_ptr<TAVSyncableItem> getSyncableItemForGUID(const QString& guid) = 0;

    virtual void deleteWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta& meta) = 0;
    virtual void addWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta& meta) = 0;
    virtual void updateWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta& meta) = 0;
    virtual void conflictWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta& meta) = 0;

    virtual void serverDidUpdateSyncableItem(TAVSyncableItem& item, const TAVSyncMeta& meta) = 0;
    virtual void serverDidDeleteItemWithGUID(const QString& guid, const TAVSyncMeta& meta) = 0;
    virtual void serverDidReceiveCoverForSyncableItem(TAVSyncableItem& item,
                                                      const TAVSyncMeta& meta) = 0;
    virtual void didReceiveErrorWhileUploadingCoverForItem(TAVSyncableItem& item,
                                                           const TAVSyncMeta& meta,
                                                           const QString& message) = 0;
    virtual bool shouldUploadCoverForSyncableItem(TAVSyncableItem& item,
                                                  const TAVSyncCoverInfo& coverInfo) = 0;
};

} // namespace cv::sync
