#pragma once

#include "sync/TAVSyncServiceDelegate.h"
#include "sync/TAVSyncValues.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace cv
{
class Alerts;
}

namespace cv::model
{
class CBCollectible;
class Context;
} // namespace cv::model

namespace cv::document
{
class CBDocument;
class DeletedItemsRecord;
} // namespace cv::document

namespace cv::sync
{

class CBAccountManager;
class FirstReconciliation;
class NimboraRefresher;
class TAVSyncService;

// The cloud sync of the open database: the checks made when the sync window opens, the four
// counters, the run of the engine (whose only delegate this is) and the per-database sync state.
// It also applies the server's changes to the local store and acknowledges what the server
// accepted. The window ("CloudSync") renders this state and forwards its two buttons; a second,
// windowless instance counts for the main window's sync status. Everything runs on the main
// thread.
class CBCloudSync : public QObject, public TAVSyncServiceDelegate
{
    Q_OBJECT
public:
    enum class MessageButtons { OnlyOK, YesNo };
    enum MessageAnswer { kOK = 0, kCancel = 1, kYes = 2, kNo = 3 };

    struct Services {
        document::CBDocument& document;
        CBAccountManager& account;
        Alerts& alerts;
        // The sync endpoint as the user's settings hold it now; empty when none is set.
        std::function<QUrl()> syncURL;
        // "major.minor.build" of the running application.
        QString applicationVersion;
        // Runs the older whole-collection sync for a first reconciliation; none: it fails.
        FirstReconciliation* firstReconciliation = nullptr;
        // The message window with a "More info" link to the help page at `helpPath`; answers a
        // MessageAnswer.
        std::function<int(const QString& message, const QString& helpPath, MessageButtons)>
            urlMessage;
        // Asks "view your collection in TAV Cloud?" with a "Don't show this message again" box;
        // true when confirmed; `dontShowAgain` reports the box.
        std::function<bool(const QString& title, const QString& message, bool& dontShowAgain)>
            viewCollectionQuestion;
        // Opens the user's collection page of the cloud service.
        std::function<void(const QString& userName)> openCollection;
        // Fetches a cover's bytes; empty when nothing came.
        std::function<QByteArray(const QUrl& address)> fetchCover;
        // Saves the main context; tests inject failures here.
        std::function<bool(QString* error)> saveContext;
        // Refreshes a comic the cloud added from the online database when it is linked to it;
        // none: added comics keep what the cloud sent.
        NimboraRefresher* refresher = nullptr;
        std::chrono::milliseconds timeout{10000};
    };

    explicit CBCloudSync(Services services, QObject* parent = nullptr);
    ~CBCloudSync() override;

    // --- The window --------------------------------------------------------------------------
    // Opening: reads the stored count, shows the counters and queues the checks.
    void awakeFromNib();
    // Asks the server for its state (waiting for it) and runs the open-time checks.
    void synchronizeWithCloud();
    // The sync button: starts a run, or cancels the running one.
    void syncChanges();
    void closeButtonClicked();
    bool windowShouldClose() const { return !isRunning(); }
    bool isRunning() const;
    void goToCloudCollection();
    QString loggedInUser() const;

    // --- What the window shows -----------------------------------------------------------------
    int numLocalChanges() const { return m_numLocalChanges; }
    int numLocalDeletes() const { return m_numLocalDeletes; }
    int numCloudChanges() const { return m_numCloudChanges; }
    int numCloudDeletes() const { return m_numCloudDeletes; }
    // The counter as shown: negative counts show as "0".
    static QString counterText(int count);
    double progressValue() const { return m_progressValue; }
    double progressValueSub() const { return m_progressValueSub; }
    QString progressMessage() const { return m_progressMessage; }
    QString progressMessageSub() const { return m_progressMessageSub; }
    QString messages() const { return m_messages; }
    QString syncButtonTitle() const
    {
        return m_syncButtonCancel ? QStringLiteral("Cancel") : QStringLiteral("Sync Changes");
    }
    bool syncButtonEnabled() const { return m_syncButtonEnabled; }
    bool closeButtonEnabled() const { return m_closeButtonEnabled; }
    bool shouldClose() const { return m_shouldClose; }
    QStringList errorList() const { return m_errorList; }
    int lastUpdateCount() const { return m_lastUpdateCount; }
    std::optional<TAVSyncStateData> lastSyncStateData() const { return m_lastSyncStateData; }

    // --- The windowless status ----------------------------------------------------------------
    void determineLocalSyncStatus();
    // Asks the server without waiting; `done` follows on the main thread (the status line then
    // reads the counters).
    void determineCloudSyncStatus(std::function<void()> done);
    void setNumLocalChanges(int count);

    // --- The engine's delegate ------------------------------------------------------------------
    void syncServiceWillSync(SyncRunControl& run) override;
    void syncServiceDidSync(SyncRunControl& run) override;
    void syncServiceDidCancel(SyncRunControl& run) override;
    void syncServiceDidUpdateProgress(const QString& message, int progress, int max) override;
    void syncServiceDidEncounterError(SyncRunControl& run,
                                      const TAVSyncResponse& response) override;
    QStringList getDirtyGUIDs() override;
    QStringList getDeletedGUIDs() override;
    std::shared_ptr<TAVSyncableItem> getSyncableItemForGUID(const QString& guid) override;
    void deleteWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta& meta) override;
    void addWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta& meta) override;
    void updateWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta& meta) override;
    void conflictWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta& meta) override;
    void serverDidUpdateSyncableItem(TAVSyncableItem& item, const TAVSyncMeta& meta) override;
    void serverDidDeleteItemWithGUID(const QString& guid, const TAVSyncMeta& meta) override;
    void serverDidReceiveCoverForSyncableItem(TAVSyncableItem& item,
                                              const TAVSyncMeta& meta) override;
    void didReceiveErrorWhileUploadingCoverForItem(TAVSyncableItem& item, const TAVSyncMeta& meta,
                                                   const QString& message) override;
    bool shouldUploadCoverForSyncableItem(TAVSyncableItem& item,
                                          const TAVSyncCoverInfo& coverInfo) override;

    TAVSyncParameters getSyncParameters() const;
    TAVSyncService* engine() const;

    // The persisted keys.
    static constexpr char kLastUpdateCountKey[] = "kSyncPersistLastUpdateCount";
    static constexpr char kDBGUIDKey[] = "kSyncPersistDBGUID";
    static constexpr char kLastSyncDBGUIDKey[] = "kLastSyncDBGUID";
    static constexpr char kLastSyncedUserIDKey[] = "kSyncPersistLastSyncedUserID";
    static constexpr char kLastClearCountKey[] = "kSyncPersistLastClearCount";
    static constexpr char kLastSyncTimeKey[] = "kSyncPersistLastSyncTime";
    static constexpr char kLastDataSetVersionKey[] = "kSyncLastDataSetVersion";
    static constexpr char kShowViewCollectionKey[] = "kPreferencesShowViewCollection";

signals:
    void countersChanged();
    void progressChanged();
    void messagesChanged();
    void buttonsChanged();
    // The errors of the last run, for the error sheet; closing it calls errorListClosed().
    void errorListShown(const QStringList& errors);
    void closeRequested();

public slots:
    void errorListClosed();

private:
    void initialize();
    void resetSync();
    void runChecks(const std::optional<TAVSyncStateData>& state, const TAVSyncResponse& response);
    // False when a check stopped the window.
    bool checkState(const TAVSyncStateData& state);
    void endOfChecks();
    void firstReconciliation(const TAVSyncStateData& state);
    void markAllDirty();
    // The local counters from the database as it is now.
    void countLocalChanges();
    void forgetAcknowledgedDeletions();
    void updateChangeCounters();
    void updateSyncButton(bool cancel, bool enabled);
    void addGUIMessage(const QString& message);
    void setStatus(const QString& main, const QString& sub);
    void popupErrorMessage(const QString& message, bool reset);
    void showErrorList();
    void savePersistentSyncDataWithSyncItem(const TAVSyncMeta& meta);
    void advance(int usn, const TAVSyncMeta& meta);
    // A change applied or acknowledged: the stored count reaches `usn` once the change is
    // saved. Saves go in batches; a batch that cannot be saved ends the run in error and no
    // later change of the run advances the stored count.
    void keep(int usn, const TAVSyncMeta& meta);
    // Saves the pending batch; false when the save failed (now or earlier in the run).
    bool flushChanges();
    bool saveMainContext(const char* failureText);
    void recordLocalFailure(const QString& message);
    // The engine's run as the changes applied here may stop it; none once the engine is gone.
    SyncRunControl* runControl() const;

    // Items by their cloud identity, built on first use and kept current by the run.
    model::CBCollectible* collectibleWithHash(const QString& hash);
    std::vector<model::CBCollectible*> allItems() const;
    int itemCount() const;
    bool loadFromSyncRecord(model::CBCollectible& item, const QString& record);
    // Runs the item's online query while the engine waits and shows how it ended.
    void updateCollectible(model::CBCollectible& item);
    bool downloadCoverForCollectible(const QString& hash, const QString& title, const QString& xml);
    static QString valuestring(const QString& name, const QString& xml);

    // The database's one list of removals the cloud has not acknowledged yet.
    document::DeletedItemsRecord deletedItems() const;
    QVariant preference(const char* key) const;
    void setPreference(const QVariant& value, const char* key);
    QVariant applicationPreference(const char* key) const;
    void setApplicationPreference(const QVariant& value, const char* key);

    Services m_services;
    QPointer<TAVSyncService> m_mySyncService;
    int m_numLocalChanges = 0;
    int m_numLocalDeletes = 0;
    int m_numCloudChanges = 0;
    int m_numCloudDeletes = 0;
    int m_totalChangesDone = 0;
    double m_progressValue = 0;
    double m_progressValueSub = 0;
    QString m_progressMessage;
    QString m_progressMessageSub;
    QString m_messages;
    bool m_syncButtonCancel = false;
    bool m_syncButtonEnabled = false;
    bool m_closeButtonEnabled = true;
    bool m_shouldClose = false;
    QStringList m_errorList;
    QStringList m_deletedGUIDs;
    std::optional<TAVSyncStateData> m_lastSyncStateData;
    QString m_mDBGUID;
    QString m_mLastSyncUserID;
    int m_mClearCount = 0;
    QDateTime m_mSyncTime;
    int m_lastError = 0;
    QString m_lastErrorMsg;
    int m_lastUpdateCount = -1;
    std::optional<QHash<QString, model::CBCollectible*>> m_byHash;
    std::optional<int> m_pendingUSN;
    TAVSyncMeta m_pendingMeta;
    int m_unsaved = 0;
    bool m_saveFailed = false;
};

} // namespace cv::sync
