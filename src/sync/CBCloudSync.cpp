/*
 * Decides whether the open database may be synced with the cloud account, then drives the sync
 * engine and reports to the window through signals. awakeFromNib() schedules
 * synchronizeWithCloud(), which fetches the cloud's state; runChecks() and checkState() compare it
 * with the stored counts and identities, and endOfChecks() enables the sync button. syncChanges()
 * then starts the engine, which calls back through the syncService methods. After an error the
 * engine is replaced and the checks start over.
 */
#include "sync/CBCloudSync.h"

#include "document/CBDocument.h"
#include "document/DeletedItemsRecord.h"
#include "document/DocumentMaintenance.h"
#include "foundation/Alerts.h"
#include "foundation/CBDebugger.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "sync/CBAccountManager.h"
#include "sync/FirstReconciliation.h"
#include "sync/TAVSyncService.h"

#include <QTimer>

namespace cv::sync
{

using namespace Qt::StringLiterals;

namespace
{

const QString kSyncWindowTitle = u"Sync with TAV Cloud"_s;

QString lower(const QString& text)
{
    return text.toLower();
}

} // namespace

CBCloudSync::CBCloudSync(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // The default saver asks the document for its context at each save instead of keeping a
    // pointer, and reports failure when there is none.
    if (!m_services.saveContext)
        m_services.saveContext = [this](QString* error) {
            model::Context* context = m_services.document.context();
            return context && context->save(error);
        };
    initialize();
}

CBCloudSync::~CBCloudSync()
{
    // The engine is a child object, but QObject would delete it only after this class's members
    // are gone. Deleting it first means it can no longer call its delegate while the last changes
    // are flushed.
    delete m_mySyncService.data();
    flushChanges();
}

// --- Persisted state ----------------------------------------------------------------------------

QVariant CBCloudSync::preference(const char* key) const
{
    return m_services.document.preferences().preferenceForKey(QLatin1String(key));
}

void CBCloudSync::setPreference(const QVariant& value, const char* key)
{
    m_services.document.preferences().setPreference(value, QLatin1String(key));
}

QVariant CBCloudSync::applicationPreference(const char* key) const
{
    return m_services.document.preferences().applicationPreferenceForKey(QLatin1String(key));
}

void CBCloudSync::setApplicationPreference(const QVariant& value, const char* key)
{
    m_services.document.preferences().setApplicationPreference(value, QLatin1String(key));
}

document::DeletedItemsRecord CBCloudSync::deletedItems() const
{
    // Built anew over the document's preferences at each call, which is why callers can work on a
    // temporary, as in deletedItems().clear().
    return document::DeletedItemsRecord(m_services.document.documentPreferences());
}

// --- Window life ---------------------------------------------------------------------------------

void CBCloudSync::initialize()
{
    auto* engine = new TAVSyncService(this);
    engine->setDelegate(this);
    engine->setTimeout(m_services.timeout);
    connect(engine, &TAVSyncService::runEnded, this, &CBCloudSync::buttonsChanged);
    m_mySyncService = engine;
    m_numLocalChanges = m_numLocalDeletes = m_numCloudChanges = m_numCloudDeletes = 0;
    m_deletedGUIDs.clear();
}

void CBCloudSync::resetSync()
{
    // State of the abandoned run is dropped so that the next one does not inherit it. The message
    // log and the error list are kept.
    m_saveFailed = false;
    m_pendingUSN.reset();
    m_unsaved = 0;
    // The engine may still be inside the call that led here: it goes once that call returns.
    if (m_mySyncService) {
        // Without this the old engine could still report to this object until its deferred
        // deletion.
        m_mySyncService->setDelegate(nullptr);
        m_mySyncService->deleteLater();
    }
    m_mySyncService = nullptr;
    initialize();
    m_progressValue = m_progressValueSub = 0;
    setStatus(QString(), QString());
    emit countersChanged();
}

void CBCloudSync::awakeFromNib()
{
    CV_DEBUG(u"CBCloudSync awakeFromNib"_s);
    m_shouldClose = false;
    m_progressValue = m_progressValueSub = 0;
    m_lastError = 0;
    m_lastUpdateCount = preference(kLastUpdateCountKey).toInt();
    // A missing count would read as 0. The value -1 keeps "no count stored" apart from a stored 0,
    // and checkState() treats the two differently.
    if (!preference(kLastUpdateCountKey).isValid())
        m_lastUpdateCount = -1;
    updateChangeCounters();
    QTimer::singleShot(0, this, &CBCloudSync::synchronizeWithCloud);
}

TAVSyncService* CBCloudSync::engine() const
{
    return m_mySyncService;
}

SyncRunControl* CBCloudSync::runControl() const
{
    return m_mySyncService.data();
}

bool CBCloudSync::isRunning() const
{
    return m_mySyncService && m_mySyncService->isRunning();
}

void CBCloudSync::closeButtonClicked()
{
    m_shouldClose = true;
    emit closeRequested();
}

QString CBCloudSync::loggedInUser() const
{
    return m_services.account.signedIn() ? m_services.account.tavuserName() : QString();
}

void CBCloudSync::goToCloudCollection()
{
    const QString user = m_services.account.tavuserName();
    if (!user.isEmpty() && m_services.openCollection)
        m_services.openCollection(user);
}

TAVSyncParameters CBCloudSync::getSyncParameters() const
{
    // Version parts that are missing or not numeric become 0: "23.1" gives 23, 1 and 0.
    const QStringList parts = m_services.applicationVersion.split(u'.');
    const auto part = [&parts](int i) { return parts.value(i).toInt(); };
    const QVariant stored = preference(kLastUpdateCountKey);
    return TAVSyncParameters::syncParametersWithURL(
        m_services.syncURL ? m_services.syncURL() : QUrl(), m_services.account.tavuserName(),
        m_services.account.tavpassword(), applicationPreference(kLastSyncTimeKey).toDateTime(),
        stored.isValid() ? stored.toInt() : -1, u"comic"_s, u"comiclist"_s, u"comicinfo"_s,
        TAVSyncParameters::appVersionElement(part(0), part(1), part(2)),
        preference(kLastClearCountKey).toInt(), 1);
}

// --- Messages and buttons
// -------------------------------------------------------------------------

QString CBCloudSync::counterText(int count)
{
    return count >= 0 ? QString::number(count) : u"0"_s;
}

void CBCloudSync::updateChangeCounters()
{
    emit countersChanged();
}

// One button both starts and cancels. The checks show it as cancel but disabled, a run as cancel
// and enabled; endOfChecks() turns it back to sync, enabled only if there is something to do.
void CBCloudSync::updateSyncButton(bool cancel, bool enabled)
{
    m_syncButtonCancel = cancel;
    m_syncButtonEnabled = enabled;
    emit buttonsChanged();
}

void CBCloudSync::addGUIMessage(const QString& message)
{
    if (message.isEmpty())
        return;
    // Newest message on top: "A" followed by "B" gives "B", then "A" on the next line.
    m_messages = m_messages.isEmpty() ? message : u"%1\n%2\n"_s.arg(message, m_messages);
    emit messagesChanged();
}

void CBCloudSync::setStatus(const QString& main, const QString& sub)
{
    m_progressMessage = main;
    m_progressMessageSub = sub;
    emit progressChanged();
}

void CBCloudSync::popupErrorMessage(const QString& message, bool reset)
{
    // An empty text skips the reset too, so callers that need the restart must pass some message.
    if (message.isEmpty())
        return;
    addGUIMessage(message);
    m_services.alerts.ask(
        {AlertStyle::Warning, u"Sync Error"_s, u"Sync Error"_s, message, {u"OK"_s}, 0, 0});
    if (!reset)
        return;
    m_closeButtonEnabled = true;
    updateSyncButton(false, false);
    // With entries in the error list the restart waits: the list is shown, and errorListClosed()
    // resets and checks again. Otherwise both happen right here.
    if (!m_errorList.isEmpty()) {
        showErrorList();
        return;
    }
    resetSync();
    synchronizeWithCloud();
}

void CBCloudSync::showErrorList()
{
    if (!m_errorList.isEmpty())
        emit errorListShown(m_errorList);
}

void CBCloudSync::errorListClosed()
{
    resetSync();
    synchronizeWithCloud();
}

// --- Open-time checks --------------------------------------------------------------------------

void CBCloudSync::synchronizeWithCloud()
{
    setStatus(QString(), QString());
    updateSyncButton(true, false);
    m_deletedGUIDs.clear();
    TAVSyncService::getSyncStateForParameters(
        getSyncParameters(), true,
        [this](const std::optional<TAVSyncStateData>& state, const TAVSyncResponse& response) {
            runChecks(state, response);
        },
        m_services.timeout);
}

void CBCloudSync::runChecks(const std::optional<TAVSyncStateData>& state,
                            const TAVSyncResponse& response)
{
    if (response.isError || !state) {
        // The server could not be asked, but what waits here is known: the window says so
        // rather than "no changes".
        countLocalChanges();
        m_services.alerts.ask({AlertStyle::Warning,
                               u"Sync State Failed"_s,
                               u"Sync State Failed"_s,
                               response.responseMessage,
                               {u"OK"_s},
                               0,
                               0});
        endOfChecks();
        return;
    }
    // On false, checkState() has either set m_shouldClose or handed over to firstReconciliation(),
    // so the normal ending with its button and messages must not follow.
    if (checkState(*state))
        endOfChecks();
}

// Compares the cloud's state with what this database remembers, in a fixed order: right database,
// collection not cleared meanwhile, right account, then whether a first sync is due. True means
// that the counters are set and endOfChecks() may follow.
bool CBCloudSync::checkState(const TAVSyncStateData& s)
{
    m_lastSyncStateData = s;
    const QVariant storedCount = preference(kLastUpdateCountKey);
    const int u = storedCount.isValid() ? storedCount.toInt() : -1;
    const int n = itemCount();
    const int c = preference(kLastClearCountKey).toInt();
    const QString id = preference(kLastSyncedUserIDKey).toString();
    const QString g = preference(kDBGUIDKey).toString();
    const QString l = applicationPreference(kLastSyncDBGUIDKey).toString();

    // Stops when the cloud holds data, this database has a sync count or items, and the last
    // synced database was another one. An empty database without a count passes, so it can be
    // filled from the cloud. Only `l` is lowered, so the stored GUID must be in lower case for the
    // two to match.
    if (s.updateCount > 0 && (u > 0 || n > 0) && !l.isEmpty() && lower(l) != g) {
        const QString message = u"This database is different from the one in TAV Cloud. Open "
                                u"the correct database before syncing."_s;
        addGUIMessage(message);
        if (m_services.urlMessage)
            m_services.urlMessage(
                message,
                u"/comic/manual/mac/topic/error-different-database-than-the-one-in-tav-cloud"_s,
                MessageButtons::OnlyOK);
        m_shouldClose = true;
        return false;
    }
    // A higher clear count in the cloud, say 3 against a stored 2, means the collection was
    // cleared since. Without a way to ask, the answer counts as no.
    if (u > 0 && s.clearCount > c) {
        const int answer =
            m_services.urlMessage
                ? m_services.urlMessage(u"You cleared your collection in TAV Cloud. You can "
                                        u"upload this database or start with a new one. Upload "
                                        u"this database?"_s,
                                        u"/comic/manual/mac/topic/"
                                        u"error-cleared-collection-in-tav-cloud"_s,
                                        MessageButtons::YesNo)
                : kNo;
        if (answer != kYes) {
            m_shouldClose = true;
            return false;
        }
        // Uploading starts from 0, not from a missing count, so no first reconciliation follows.
        // All items become changes to send, and pending deletions are dropped because the cleared
        // collection no longer holds those items. The account is recorded here too, as the account
        // test below is skipped on this path.
        setPreference(0, kLastUpdateCountKey);
        setPreference(s.userIDString, kLastSyncedUserIDKey);
        markAllDirty();
        deletedItems().clear();
    } else if (!id.isEmpty() && lower(id) != lower(s.userIDString)) {
        updateSyncButton(false, false);
        if (m_services.urlMessage)
            m_services.urlMessage(u"This database was synced with a different TAV Account. "
                                  u"Login with the correct account before syncing."_s,
                                  u"/comic/manual/mac/topic/"
                                  u"error-database-synced-with-different-tav-account"_s,
                                  MessageButtons::OnlyOK);
        m_shouldClose = true;
        return false;
    }
    // Held in memory until syncServiceWillSync() stores them, so a check without a run does not
    // mark this database as the last one synced.
    m_mDBGUID = g;
    m_mLastSyncUserID = s.userIDString;
    m_mClearCount = s.clearCount;
    m_mSyncTime = s.time;
    // Read again because the cleared-collection branch may just have set it to 0.
    const int stored =
        preference(kLastUpdateCountKey).isValid() ? preference(kLastUpdateCountKey).toInt() : -1;
    if (stored <= 0) {
        if (n > 0 && s.updateCount == 0)
            markAllDirty();
        // No count is stored yet. With 12 items here and 30 in the cloud the two sides must be
        // reconciled; with items on one side at most, 0 is stored and the ordinary sync carries
        // them over.
        if (stored == -1) {
            if (n > 0 && s.total > 0) {
                firstReconciliation(s);
                return false;
            }
            setPreference(0, kLastUpdateCountKey);
        }
    }
    // Counted after any markAllDirty(), so items marked just now are included.
    countLocalChanges();
    m_numCloudChanges = s.updates;
    m_numCloudDeletes = s.deletes;
    return true;
}

void CBCloudSync::endOfChecks()
{
    m_lastUpdateCount =
        preference(kLastUpdateCountKey).isValid() ? preference(kLastUpdateCountKey).toInt() : -1;
    // Without an earlier sync there is nothing here that the cloud's deletions could apply to.
    // Local counts 3 and 1 with cloud counts 5 and 4 then sum to 9 instead of 13, and a sum of 0
    // leaves the button off.
    if (m_lastUpdateCount <= 0)
        m_numCloudDeletes = 0;
    updateChangeCounters();
    const int sum = m_numLocalChanges + m_numLocalDeletes + m_numCloudChanges + m_numCloudDeletes;
    updateSyncButton(false, sum > 0);
    addGUIMessage(sum != 0 ? u"Click \"Sync Changes\" to start processing the changes."_s
                           : u"There are no changes to be synchronized with TAV Cloud."_s);
    setStatus(u"Done"_s, u"Done"_s);
}

void CBCloudSync::firstReconciliation(const TAVSyncStateData& state)
{
    const bool synced = m_services.firstReconciliation && m_services.firstReconciliation->run();
    if (!synced) {
        // The window stays, its sync button off: only a successful reconciliation may go on.
        updateSyncButton(false, false);
        addGUIMessage(u"The first synchronization with TAV Cloud did not finish."_s);
        return;
    }
    // Stored before the state is asked again, because getSyncParameters() reads this count for the
    // request.
    setPreference(state.updateCount, kLastUpdateCountKey);
    deletedItems().clear();
    m_shouldClose = true;
    TAVSyncService::getSyncStateForParameters(
        getSyncParameters(), true,
        [this](const std::optional<TAVSyncStateData>& fresh, const TAVSyncResponse&) {
            m_mClearCount = fresh ? fresh->clearCount : 0;
            m_lastUpdateCount = fresh ? fresh->updateCount : 0;
        },
        m_services.timeout);
    // Relies on the callback having run before the call above returned. Without an answer both
    // counts are 0, which still differs from a missing count, so the reconciliation is not
    // repeated at the next check.
    setPreference(m_lastUpdateCount, kLastUpdateCountKey);
    setApplicationPreference(preference(kDBGUIDKey), kLastSyncDBGUIDKey);
    setPreference(m_lastSyncStateData ? m_lastSyncStateData->userIDString : QString(),
                  kLastSyncedUserIDKey);
    setPreference(m_mClearCount, kLastClearCountKey);
    updateSyncButton(false, false);
    emit closeRequested();
}

void CBCloudSync::markAllDirty()
{
    for (model::CBCollectible* item : allItems())
        item->setDirty(true);
    saveMainContext("Save threadedContexterror: %1");
}

// --- The run
// --------------------------------------------------------------------------------------

void CBCloudSync::syncChanges()
{
    CV_DEBUG(u"CBCloudSync syncChanges"_s);
    // The same button cancels while a run is active. The close button is freed at once, without
    // waiting for syncServiceDidCancel().
    if (isRunning()) {
        m_mySyncService->cancel(false);
        m_closeButtonEnabled = true;
        emit buttonsChanged();
        return;
    }
    // Cleared per run, so that a list shown at the end holds no entries from an earlier one.
    m_errorList.clear();
    setStatus(u"Syncing changes with TAV Cloud"_s, m_progressMessageSub);
    updateSyncButton(true, true);
    m_mySyncService->start(getSyncParameters());
}

void CBCloudSync::syncServiceWillSync(SyncRunControl&)
{
    m_closeButtonEnabled = false;
    updateSyncButton(true, true);
    m_progressValue = 0;
    m_progressValueSub = 0;
    m_totalChangesDone = 0;
    setStatus(u"Syncing changes with TAV Cloud"_s, QString());
    // Recorded as the run begins, so a cancelled or failed run leaves them stored as well. The
    // engine's parameters were built in syncChanges() before this, so the new time and clear count
    // do not alter the current run.
    setApplicationPreference(m_mDBGUID, kLastSyncDBGUIDKey);
    setPreference(m_mLastSyncUserID, kLastSyncedUserIDKey);
    setPreference(m_mClearCount, kLastClearCountKey);
    setApplicationPreference(m_mSyncTime.isValid() ? QVariant(m_mSyncTime) : QVariant(),
                             kLastSyncTimeKey);
}

void CBCloudSync::syncServiceDidUpdateProgress(const QString& message, int progress, int max)
{
    // 30 of 120 gives 0.25. A zero maximum leaves the bar where it was, and an empty message keeps
    // the previous text.
    if (max > 0)
        m_progressValue = double(progress) / double(max);
    if (!message.isEmpty())
        m_progressMessage = message;
    emit progressChanged();
}

void CBCloudSync::syncServiceDidSync(SyncRunControl&)
{
    // Acknowledged deletions leave the record before anything can fail below, so they are not sent
    // again after an error.
    forgetAcknowledgedDeletions();
    if (!flushChanges()) {
        // The engine waits for this call: the error sheet and the fresh check follow.
        QTimer::singleShot(0, this, [this] { popupErrorMessage(m_errorList.last(), true); });
        return;
    }
    setPreference(m_lastSyncStateData ? m_lastSyncStateData->userIDString : QString(),
                  kLastSyncedUserIDKey);
    setPreference(1, kLastDataSetVersionKey);
    m_services.document.documentPreferences().savePreferencesToFile();
    m_progressValue = 1;
    m_progressValueSub = 0;
    setStatus(u"Done"_s, u"Done"_s);
    updateChangeCounters();
    m_closeButtonEnabled = true;
    updateSyncButton(false, false);
    // Single errors do not undo the run, but they replace the success message. Closing the list
    // starts a fresh check.
    if (!m_errorList.isEmpty()) {
        showErrorList();
        return;
    }
    addGUIMessage(u"%1 changes have been synchronized with TAV Cloud"_s.arg(m_totalChangesDone));
    const QVariant show = applicationPreference(kShowViewCollectionKey);
    // Ticking "don't show again" stores false, so later runs end with the plain notice below
    // instead of the question.
    if (show.isValid() && show.toBool() && m_services.viewCollectionQuestion) {
        bool dontShowAgain = false;
        const bool confirmed = m_services.viewCollectionQuestion(
            u"Synchronize with TAV Cloud"_s,
            u"Finished syncing changes. Would you like to view your collection in TAV Cloud?"_s,
            dontShowAgain);
        setApplicationPreference(!dontShowAgain, kShowViewCollectionKey);
        if (confirmed)
            goToCloudCollection();
        return;
    }
    m_services.alerts.ask({AlertStyle::Information,
                           kSyncWindowTitle,
                           kSyncWindowTitle,
                           u"Finished syncing changes"_s,
                           {u"OK"_s},
                           0,
                           0});
}

// Shared by the successful, cancelled and failed endings, since a run that stops halfway may
// already have deleted items in the cloud. Emptying the list afterwards keeps the next run from
// starting with old entries.
void CBCloudSync::forgetAcknowledgedDeletions()
{
    // Only what the cloud acknowledged leaves the list: removals made meanwhile stay pending.
    deletedItems().forgetSent(m_deletedGUIDs);
    m_deletedGUIDs.clear();
}

void CBCloudSync::syncServiceDidCancel(SyncRunControl&)
{
    flushChanges();
    forgetAcknowledgedDeletions();
    // A recorded error keeps its own status text instead of being covered by "Stopped".
    if (!m_lastError) {
        setStatus(u"Stopped"_s, u"Stopped"_s);
        addGUIMessage(u"Stopped"_s);
    }
    m_closeButtonEnabled = true;
    updateSyncButton(false, false);
}

void CBCloudSync::syncServiceDidEncounterError(SyncRunControl&, const TAVSyncResponse& response)
{
    flushChanges();
    forgetAcknowledgedDeletions();
    // The engine waits for this call: the error sheet and the fresh check follow once it returns.
    const QString message =
        response.responseMessage.isEmpty() ? u"Server error"_s : response.responseMessage;
    QTimer::singleShot(0, this, [this, message] { popupErrorMessage(message, true); });
}

// --- Status of the main window -------------------------------------------------------------------

void CBCloudSync::determineLocalSyncStatus()
{
    countLocalChanges();
}

void CBCloudSync::countLocalChanges()
{
    model::Context* context = m_services.document.context();
    // Without an open context the counters keep their last values.
    if (!context)
        return;
    m_numLocalChanges = document::DocumentMaintenance(*context).dirtyCollectiblesCount();
    m_numLocalDeletes = deletedItems().count();
}

void CBCloudSync::setNumLocalChanges(int count)
{
    m_numLocalChanges = count;
}

// The quiet counterpart of checkState(): the same three comparisons, but no questions and no
// stored changes. `done` is called also when the server fails or a comparison does not hold.
void CBCloudSync::determineCloudSyncStatus(std::function<void()> done)
{
    // One cloud change is the assumed answer until the server says otherwise. It stays at 1, with
    // the other counters at 0, if no sync is on record, the request fails, or database, collection
    // or account do not match.
    m_numCloudChanges = 1;
    m_numLocalChanges = m_numLocalDeletes = m_numCloudDeletes = 0;
    const QVariant stored = preference(kLastUpdateCountKey);
    if (!stored.isValid() || stored.toInt() < 1) {
        if (done)
            done();
        return;
    }
    const TAVSyncParameters parameters = getSyncParameters();
    TAVSyncService::getSyncStateForParameters(
        parameters, false,
        [this, done](const std::optional<TAVSyncStateData>& state,
                     const TAVSyncResponse& response) {
            if (!response.isError && state) {
                const TAVSyncStateData& s = *state;
                m_lastSyncStateData = s;
                const int u = preference(kLastUpdateCountKey).toInt();
                const int n = itemCount();
                const int c = preference(kLastClearCountKey).toInt();
                const QString id = preference(kLastSyncedUserIDKey).toString();
                const QString g = preference(kDBGUIDKey).toString();
                const QString l = applicationPreference(kLastSyncDBGUIDKey).toString();
                // Each of the three is the negation of a stop condition in checkState(), so a
                // change to one belongs in the other too. With a stored clear count of 2 and 3 in
                // the cloud, sameCollection is false.
                const bool sameDatabase =
                    s.updateCount <= 0 || (u <= 0 && n <= 0) || l.isEmpty() || lower(l) == g;
                const bool sameCollection = u <= 0 || c >= s.clearCount;
                const bool sameAccount = id.isEmpty() || lower(id) == lower(s.userIDString);
                if (sameDatabase && sameCollection && sameAccount) {
                    m_mDBGUID = g;
                    m_mLastSyncUserID = s.userIDString;
                    m_mClearCount = s.clearCount;
                    m_mSyncTime = s.time;
                    determineLocalSyncStatus();
                    m_numCloudChanges = s.updates;
                    m_numCloudDeletes = s.deletes;
                }
            }
            if (done)
                done();
        },
        m_services.timeout, this);
}

} // namespace cv::sync

#include "moc_CBCloudSync.cpp"
