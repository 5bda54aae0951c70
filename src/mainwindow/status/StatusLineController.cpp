#include "mainwindow/status/StatusLineController.h"

#include "document/PreferenceStores.h"
#include "mainwindow/menus/CollectionStatusMenu.h"
#include "mainwindow/status/StatusLineKeys.h"
#include "mainwindow/status/StatusLineSource.h"
#include "model/core/NotificationCenter.h"

namespace cv::mainwindow
{

namespace
{

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// A recount only for a positive number; anything else, text included, is one more change.
bool asksForRecount(const QVariant& object)
{
    bool isNumber = false;
    const qlonglong value = object.toLongLong(&isNumber);
    return isNumber && value > 0;
}

} // namespace

StatusLineController::StatusLineController(StatusLineSource& source,
                                           document::PreferenceStores& preferences,
                                           Scheduler& scheduler,
                                           model::NotificationCenter& notifications,
                                           SyncCounterFactory makeSyncCounter, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_preferences(preferences)
    , m_scheduler(scheduler)
    , m_makeSyncCounter(std::move(makeSyncCounter))
{
    m_syncObserver = notifications.addObserver(
        key(StatusLineKeys::kDetermineSyncStatus), [this](const model::Notification& n) {
            returnSyncStatus(n.userInfo.value(QStringLiteral("object")),
                             n.userInfo.value(QStringLiteral("count"), 1).toInt());
        });
}

StatusLineController::~StatusLineController() = default;

void StatusLineController::updateBottomTextField()
{
    // One multi-argument arg(), so that a marker inside the noun is never filled in turn.
    QString text = QStringLiteral("Total: %1 %2      Selected: %3 of %4")
                       .arg(QString::number(m_source.totalItemCount()), m_source.collectiblesNoun(),
                            QString::number(m_source.selectedItemCount()),
                            QString::number(m_source.shownItemCount()));
    // The totals count only what the collection-status filter lets through: the line says so,
    // or an empty list would look like an empty collection.
    const QString filter = collectionStatusFilterTitle(m_collectionStatusGroup);
    if (!filter.isEmpty())
        text += QStringLiteral("      Showing only: %1").arg(filter);
    if (text == m_statusText)
        return;
    m_statusText = text;
    emit statusTextChanged(m_statusText);
}

QString StatusLineController::syncStatusToolTip() const
{
    switch (m_syncStatus) {
    case SyncStatus::ChangesWaiting:
        return QString::fromLatin1(kChangesWaitingToolTip);
    case SyncStatus::NoAccount:
        return QString::fromLatin1(kNoAccountToolTip);
    case SyncStatus::NoChanges:
        break;
    }
    return QString::fromLatin1(kNoChangesToolTip);
}

QString StatusLineController::syncStatusImage() const
{
    return QString::fromLatin1(syncStatusChangesWaiting() ? kChangesWaitingImage : kNoChangesImage);
}

SyncCounter& StatusLineController::syncCounter()
{
    if (!m_syncCounter)
        m_syncCounter = m_makeSyncCounter();
    return *m_syncCounter;
}

void StatusLineController::updateSyncStatus()
{
    syncCounter().determineCloudSyncStatus();
}

void StatusLineController::returnSyncStatus(const QVariant& object, int changes)
{
    SyncCounter& counter = syncCounter();
    if (asksForRecount(object))
        counter.determineLocalSyncStatus();
    else
        counter.setNumLocalChanges(counter.pending().localChanges + changes);
    // A collection that was never linked to an account counts every change and the cloud's
    // unknown side as waiting; a user without an account is told how to get one instead.
    m_syncStatus = !counter.hasAccount()           ? SyncStatus::NoAccount
                   : counter.pending().total() > 0 ? SyncStatus::ChangesWaiting
                                                   : SyncStatus::NoChanges;
    emit syncStatusChanged();
}

void StatusLineController::setCurrentSearchString(const QString& text)
{
    // Equal texts count as the same: the field reports its text again on focus changes, which
    // must not push the search back.
    if (text == m_currentSearchString)
        return;
    m_currentSearchString = text;
    // Replacing the handle cancels the search the previous keystroke asked for.
    m_searchTimer =
        m_scheduler.singleShot(kQuickSearchDelay, [this, text] { performQuickSearch(text); });
    emit currentSearchStringChanged(m_currentSearchString);
}

void StatusLineController::performQuickSearch(const QString& text)
{
    const QString searchKey = key(StatusLineKeys::kSearchString);
    m_preferences.setApplicationPreference(text.isEmpty() ? QVariant() : QVariant(text), searchKey);
    m_source.reloadOutlineView();
}

void StatusLineController::setCollectionStatusGroup(int group)
{
    if (group == m_collectionStatusGroup)
        return;
    m_collectionStatusGroup = group;
    m_preferences.setApplicationPreference(group, key(StatusLineKeys::kCollectionStatusGroup));
    emit collectionStatusGroupChanged(group);
    m_source.reloadOutlineView();
}

void StatusLineController::restoreCollectionStatusGroup()
{
    const QVariant stored =
        m_preferences.applicationPreferenceForKey(key(StatusLineKeys::kCollectionStatusGroup));
    setCollectionStatusGroup(stored.toInt());
}

void StatusLineController::startLoadingSpinner()
{
    if (m_spinnerStarted++ == 0)
        emit spinnerVisibleChanged(true);
}

void StatusLineController::stopLoadingSpinner()
{
    if (m_spinnerStarted <= 0)
        return;
    if (--m_spinnerStarted == 0)
        emit spinnerVisibleChanged(false);
}

} // namespace cv::mainwindow

#include "moc_StatusLineController.cpp"
