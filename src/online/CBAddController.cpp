#include "online/CBAddController.h"

#include "foundation/Alerts.h"
#include "foundation/CBDebugger.h"
#include "model/core/NotificationCenter.h"
#include "online/CBAddTarget.h"
#include "online/CBSearch.h"
#include "online/CBSearchComic.h"
#include "online/CBSearchResult.h"
#include "online/ConnectionAlert.h"
#include "online/OnlineEnvironment.h"
#include "online/OnlineTexts.h"

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{

const QString kIdle = u"Idle"_s;

QString detailsFailureText(int returnCode)
{
    switch (returnCode) {
    case SearchFailed:
        return u"Request failed (No internet connection?)"_s;
    case SearchTimedOut:
        return u"Request timed out"_s;
    case SearchServerError:
        return u"Request failed (Server error)"_s;
    case SearchCancelled:
        return u"Request cancelled"_s;
    default:
        return u"The details could not be read"_s;
    }
}

bool isIssueListType(int queryType)
{
    return queryType == ComicQueryIssueList || queryType == ComicQuerySeriesUpdates;
}

} // namespace

CBAddController::CBAddController(CBAddTarget& target, Alerts& alerts,
                                 model::NotificationCenter* notifications, QObject* parent)
    : QObject(parent)
    , m_target(target)
    , m_alerts(alerts)
    , m_notifications(notifications)
    , m_oneItemValue(kIdle)
    , m_allItemsValue(kIdle)
{
}

CBAddController::~CBAddController()
{
    if (CBSearchResult* result = m_currentResult) {
        result->stopCovers();
        result->setProgressDelegate(nullptr);
        result->setSearchDelegate(nullptr);
    }
}

void CBAddController::addToQueue(CBSearchResult& result)
{
    if (result.didAdd())
        return;
    ++m_totalAdds;
    m_queue.append(&result);
    result.setDidAdd(true);
}

void CBAddController::startAdding()
{
    if (m_running)
        return;
    if (m_queue.isEmpty()) {
        AlertQuestion question;
        question.style = AlertStyle::Warning;
        question.message = u"Please select new comics to add."_s;
        question.informativeText = u"There are no new comics to add."_s;
        question.buttons = {u"OK"_s};
        m_alerts.ask(question);
        return;
    }
    m_oneItemValue = kIdle;
    m_allItemsValue = kIdle;
    m_oneItemProgress = 0;
    m_allItemsProgress = 0;
    m_shouldStop = false;
    m_running = true;
    m_itemProcessed = 0;
    m_addedCount = 0;
    m_skippedCount = 0;
    m_declinedCount = 0;
    m_mergedCount = 0;
    m_stopReason.clear();
    m_totalAdds = static_cast<int>(m_queue.size());
    emit progressChanged();
    emit runDidStart();
    if (!addNext())
        finishRun();
}

bool CBAddController::addNext()
{
    while (!m_queue.isEmpty()) {
        CBSearchResult* next = m_queue.takeFirst();
        if (!next) {
            // Destroyed while queued (its tab was cleared): nothing to add.
            ++m_itemProcessed;
            continue;
        }
        forgetCurrent();
        m_currentResult = next;
        queueAddCurrentResult();
        return true;
    }
    return false;
}

void CBAddController::queueAddCurrentResult()
{
    QMetaObject::invokeMethod(this, &CBAddController::addCurrentResult, Qt::QueuedConnection);
}

void CBAddController::forgetCurrent()
{
    if (CBSearchResult* previous = m_currentResult) {
        previous->disconnect(this);
        if (CBSearch* search = previous->theSearch())
            search->disconnect(this);
        previous->setProgressDelegate(nullptr);
        previous->setSearchDelegate(nullptr);
    }
    m_currentResult = nullptr;
}

void CBAddController::addCurrentResult()
{
    if (m_shouldStop)
        return;
    CBSearchResult* result = m_currentResult;
    if (!result) {
        CV_DEBUG(u"Result is NIL!!!!"_s);
        ++m_itemProcessed;
        if (!addNext())
            finishRun();
        return;
    }
    setAllItemsValue(result->description().isNull() ? u"Adding item"_s
                                                    : u"Adding %1"_s.arg(result->addDescription()));
    result->setProgressDelegate(this);
    result->setSearchDelegate(this);
    connect(result, &CBSearchResult::fetchDidFinish, this, &CBAddController::onFetchFinished,
            Qt::UniqueConnection);

    if (result->holdsIssues()) {
        // A series whose issues are already here becomes no item and needs no query: its issues
        // join the queue at once.
        ++m_itemProcessed;
        result->queueIssues(*this);
        if (!addNext())
            finishRun();
        return;
    }
    if (result->fetchResultWithDelegates()) {
        CBSearch* search = result->theSearch();
        // The server cannot be reached: the query says so once, and the run ends before the
        // next result would say it again.
        connect(search, &CBSearch::connectionDidFail, this, &CBAddController::stopAfterFailure,
                Qt::UniqueConnection);
        if (isIssueListType(search->queryType())) {
            // The series row itself becomes no item; its issues are queued when they arrive.
            ++m_itemProcessed;
            return;
        }
        setOneItemValue(u"Downloading details..."_s);
        setOneItemProgress(0);
        connect(search, &CBSearch::searchDidUpdate, this,
                [this](CBSearch*, float progress) { setOneItemProgress(progress); });
        return;
    }
    if (!result->fetchCovers())
        skipCurrent(u"The details could not be read"_s);
}

void CBAddController::onFetchFinished(CBSearchResult* result, int returnCode)
{
    // A series that handed its issues over has already moved the run on.
    if (m_shouldStop || result != m_currentResult)
        return;
    const CBSearch* search = result->theSearch();
    if (search && isIssueListType(search->queryType())) {
        // Still the current result: none of its issues took the run on (the fetch failed, found
        // none, or found only issues already queued), so the run goes on from here.
        --m_itemProcessed; // counted when it started; skipCurrent() counts it again
        if (returnCode != SearchDone)
            skipCurrent(detailsFailureText(returnCode));
        else
            skipCurrent(result->children().empty() ? u"No issues found"_s
                                                   : u"No new issues to add"_s);
        return;
    }
    if (returnCode != SearchDone || result->detailXML().isEmpty() || !result->fetchCovers())
        skipCurrent(detailsFailureText(returnCode));
}

void CBAddController::didFinishDownloading(CBSearchResult& result)
{
    if (m_shouldStop || &result != m_currentResult.data()) {
        // A chain that ends after a cancel adds nothing; its files must not linger.
        result.removeLocalCovers();
        return;
    }
    if (result.coverConnectionFailed()) {
        // The image host could not be reached: the comic is not added without its covers, and
        // the run ends with one alert rather than meeting the same failure for every comic left.
        stopAfterCoverFailure(result);
        return;
    }
    ++m_itemProcessed;
    m_allItemsProgress = m_totalAdds > 0
                             ? static_cast<float>(m_itemProcessed) / static_cast<float>(m_totalAdds)
                             : 1.0f;
    emit progressChanged();
    const bool added = m_target.addRootItemWithResultMain(result);
    result.removeLocalCovers();
    if (added) {
        ++m_addedCount;
        emit resultAdded(&result);
    } else {
        const QString message = m_target.lastStatusMessage();
        if (!message.isEmpty()) {
            setOneItemValue(message);
            // The run's summary says why when nothing else happened.
            ++m_declinedCount;
            m_lastDeclineReason = message;
        }
        emit resultSkipped(&result, message);
    }
    if (!addNext())
        finishRun();
}

void CBAddController::skipCurrent(const QString& reason)
{
    CBSearchResult* result = m_currentResult;
    ++m_itemProcessed;
    m_allItemsProgress = m_totalAdds > 0
                             ? static_cast<float>(m_itemProcessed) / static_cast<float>(m_totalAdds)
                             : 1.0f;
    setOneItemValue(reason);
    ++m_skippedCount;
    m_lastSkipReason = reason;
    if (result) {
        result->removeLocalCovers();
        result->setDidAdd(false);
        emit resultSkipped(result, reason);
    }
    if (!addNext())
        finishRun();
}

void CBAddController::finishRun()
{
    CV_DEBUG(u"All Done!"_s);
    forgetCurrent();
    m_totalAdds = 0;
    m_running = false;
    m_target.performOperationsAfterAdd();
    m_target.finishAdding();
    emit runDidEnd();
    if (m_notifications)
        m_notifications->post(QString::fromLatin1(kFinishedAddingNotification));
    emit addScreenFinishedAdding();
}

void CBAddController::stopAfterFailure(CBSearch* search)
{
    if (!m_running || m_shouldStop)
        return;
    m_stopReason = search && !search->failureText().isEmpty()
                       ? search->failureText()
                       : u"The online database could not be reached."_s;
    setOneItemValue(m_stopReason);
    cancel();
}

void CBAddController::stopAfterCoverFailure(CBSearchResult& result)
{
    m_stopReason = u"A cover could not be downloaded."_s;
    setOneItemValue(m_stopReason);
    result.removeLocalCovers();
    cancel();
    showConnectionAlert(result.services().environment, m_stopReason);
}

void CBAddController::cancel()
{
    if (!m_running)
        return;
    m_shouldStop = true;
    CV_DEBUG(u"Stopping!!!"_s);
    m_totalAdds = 0;
    for (const QPointer<CBSearchResult>& queued : std::as_const(m_queue)) {
        if (queued)
            queued->setDidAdd(false);
    }
    m_queue.clear();
    if (CBSearchResult* result = m_currentResult) {
        result->stopCovers();
        if (CBSearch* search = result->theSearch())
            search->cancelSearching();
        result->removeLocalCovers();
        // Not added: the user may queue it again.
        result->setDidAdd(false);
    }
    forgetCurrent();
    m_running = false;
    // What was added before the cancel is kept and saved.
    m_target.finishAdding();
    emit runDidEnd();
}

QString CBAddController::summaryText() const
{
    // Only declined comics (a duplicate the user did not want again): the reason is the whole
    // story ("Already in Collection"), not "0 comics added".
    if (m_addedCount == 0 && m_skippedCount == 0 && m_declinedCount > 0 && m_stopReason.isEmpty())
        return m_lastDeclineReason;
    QString text = m_mergedCount > 0   ? u"1 paperback added (%1 issues)"_s.arg(m_mergedCount)
                   : m_addedCount == 1 ? u"1 comic added"_s
                                       : u"%1 comics added"_s.arg(m_addedCount);
    if (m_skippedCount > 0)
        text += u", %1 left out (%2)"_s.arg(m_skippedCount).arg(m_lastSkipReason);
    if (!m_stopReason.isEmpty())
        text += u"; adding stopped: %1"_s.arg(m_stopReason);
    return text;
}

void CBAddController::noteMergedIntoPaperback(int comics)
{
    m_mergedCount = comics;
}

void CBAddController::setOneItemValue(const QString& value)
{
    m_oneItemValue = value;
    emit progressChanged();
}

void CBAddController::setOneItemProgress(float progress)
{
    m_oneItemProgress = progress;
    emit progressChanged();
}

void CBAddController::setAllItemsValue(const QString& value)
{
    m_allItemsValue = value;
    emit progressChanged();
}

} // namespace cv

#include "moc_CBAddController.cpp"
