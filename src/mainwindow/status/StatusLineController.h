#pragma once

#include "foundation/Scheduler.h"
#include "mainwindow/status/SyncCounter.h"
#include "model/core/ObserverHandle.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace cv::document
{
class PreferenceStores;
}

namespace cv::model
{
class NotificationCenter;
}

namespace cv::mainwindow
{

class StatusLineSource;

// The document window's status line and the small state around it: the item counts, whether
// changes wait to be synced with TAV Cloud, the quick search that filters the folder tree after a
// pause in typing, the collection-status filter and the loading spinner shared by slow
// operations. Main thread only; the views render its state and forward the user's input.
class StatusLineController : public QObject
{
    Q_OBJECT
public:
    // The pause after the last keystroke before the quick search runs.
    static constexpr std::chrono::milliseconds kQuickSearchDelay{1000};

    static constexpr char kChangesWaitingToolTip[] = "Changes are waiting to sync with TAV Cloud";
    static constexpr char kNoChangesToolTip[] = "There are no changes to sync with TAV Cloud";
    static constexpr char kNoAccountToolTip[] =
        "No TAV Cloud account is set up: this collection is not synced";
    static constexpr char kChangesWaitingImage[] = "cloud-sync-toolbar-zonder-pijlen-32";
    static constexpr char kNoChangesImage[] = "nimbora";

    // Every reference must outlive the controller. The sync counter is made on the first status
    // request; it observes "CBDetermingSyncStatus" on `notifications` from the start.
    StatusLineController(StatusLineSource& source, document::PreferenceStores& preferences,
                         Scheduler& scheduler, model::NotificationCenter& notifications,
                         SyncCounterFactory makeSyncCounter, QObject* parent = nullptr);
    ~StatusLineController() override;

    // "Total: 3 Comics      Selected: 1 of 3"; empty until the first update.
    QString statusText() const { return m_statusText; }
    // Rewrites the status line; the window calls it when the item or folder selection changed.
    void updateBottomTextField();

    // What the sync item tells: changes wait only for a user with a cloud account.
    enum class SyncStatus { NoChanges, ChangesWaiting, NoAccount };
    SyncStatus syncStatus() const { return m_syncStatus; }
    bool syncStatusChangesWaiting() const { return m_syncStatus == SyncStatus::ChangesWaiting; }
    QString syncStatusToolTip() const;
    QString syncStatusImage() const;
    // Asks the sync side for the cloud's state once a database has finished opening; the
    // answer comes back as "CBDetermingSyncStatus".
    void updateSyncStatus();
    // Replaces how the sync counter is made (the cloud sync supplies it once the window is
    // bound); the counter made so far goes.
    void setSyncCounterFactory(SyncCounterFactory factory)
    {
        m_makeSyncCounter = std::move(factory);
        m_syncCounter.reset();
    }
    // The "CBDetermingSyncStatus" handler: `object` 0 or less, missing or not a number is
    // `changes` more local changes (its "count", one without); a positive number recounts the
    // local side.
    void returnSyncStatus(const QVariant& object, int changes = 1);

    QString currentSearchString() const { return m_currentSearchString; }
    // The search field's text: a different text replaces the pending search with one that runs
    // after the pause; the same text leaves the pending search alone.
    void setCurrentSearchString(const QString& text);
    bool isQuickSearchPending() const { return m_searchTimer.isPending(); }

    int collectionStatusGroup() const { return m_collectionStatusGroup; }
    // A different value is stored, announced and rebuilds the folder tree; the current value
    // does nothing.
    void setCollectionStatusGroup(int group);
    // Takes the filter stored for the attached document.
    void restoreCollectionStatusGroup();

    // Each start is matched by one stop; the spinner shows while any user runs. An extra stop
    // is harmless.
    void startLoadingSpinner();
    void stopLoadingSpinner();
    bool isSpinnerVisible() const { return m_spinnerStarted > 0; }

signals:
    void statusTextChanged(const QString& text);
    void syncStatusChanged();
    void currentSearchStringChanged(const QString& text);
    // The menu ticks the item with this tag.
    void collectionStatusGroupChanged(int group);
    void spinnerVisibleChanged(bool visible);

private:
    void performQuickSearch(const QString& text);
    SyncCounter& syncCounter();

    StatusLineSource& m_source;
    document::PreferenceStores& m_preferences;
    Scheduler& m_scheduler;
    SyncCounterFactory m_makeSyncCounter;
    std::unique_ptr<SyncCounter> m_syncCounter;
    model::ObserverHandle m_syncObserver;

    QString m_statusText;
    SyncStatus m_syncStatus = SyncStatus::NoChanges;
    QString m_currentSearchString;
    ScheduledTask m_searchTimer;
    int m_collectionStatusGroup = 0;
    int m_spinnerStarted = 0;
};

// One user of the loading spinner for the length of a scope, so that an early return or an
// exception cannot leave it spinning.
class LoadingSpinnerUse
{
public:
    explicit LoadingSpinnerUse(StatusLineController& controller)
        : m_controller(controller)
    {
        m_controller.startLoadingSpinner();
    }
    ~LoadingSpinnerUse() { m_controller.stopLoadingSpinner(); }
    LoadingSpinnerUse(const LoadingSpinnerUse&) = delete;
    LoadingSpinnerUse& operator=(const LoadingSpinnerUse&) = delete;

private:
    StatusLineController& m_controller;
};

} // namespace cv::mainwindow
