/*
 * Runs the queued queries strictly one at a time. startSearching() connects their signals and
 * searchNext() starts the front one; when it finishes, searchDidFinish() hands it to the applier,
 * whose callback detailsApplied() counts the result and calls searchNext() again. The run leaves
 * this loop when the queue is empty, after a cancel or at the first failure, each time through
 * saveAndClose(). The text and progress members are changed along the way and announced with
 * changed(), so a window only has to read them again.
 */
#include "online/UpdateAutomaticallyController.h"

#include "foundation/CBDebugger.h"
#include "foundation/XmlDocument.h"
#include "online/CBSearch.h"
#include "online/OnlineTexts.h"
#include "online/UpdateApplier.h"

#include <QPointer>

namespace cv
{

namespace
{

// An empty run still ends through the report, a moment after it started, as the window opens.
constexpr std::chrono::milliseconds kEmptyRunDelay{10};

constexpr float kSearchingProgress = 0.33f;
constexpr float kDownloadingProgress = 0.66f;

// An empty text means "not a failure": searchDidFinish() goes on to apply the details for every
// code that has no case here, so a new failure code needs its own case.
QString failureText(int returnCode)
{
    switch (returnCode) {
    case SearchFailed:
        return QStringLiteral("Search failed");
    case SearchTimedOut:
        return QStringLiteral("Search timed out");
    case SearchCancelled:
        return QStringLiteral("Search cancelled");
    case SearchServerError:
        return QStringLiteral("Server error");
    default:
        return {};
    }
}

// Only exactly one goes without the "s": "0 items", "1 item", "2 items".
QString plural(int count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

} // namespace

UpdateAutomaticallyController::UpdateAutomaticallyController(Scheduler& scheduler,
                                                             UpdateApplier& applier,
                                                             QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_applier(applier)
    , m_statusValue(QStringLiteral("Idle"))
    , m_oneItemValue(QStringLiteral("Initializing"))
    , m_allItemsValue(QStringLiteral("Initializing"))
{
}

UpdateAutomaticallyController::~UpdateAutomaticallyController() = default;

void UpdateAutomaticallyController::addToSearchQueue(std::unique_ptr<CBSearch> search)
{
    // A null query is dropped before it is counted, so the total matches the queue.
    if (!search)
        return;
    m_searches.emplace_back(search.release());
    ++m_totalSearches;
}

void UpdateAutomaticallyController::startSearching()
{
    // A second start during a run would connect every queued query twice and reset the counters.
    if (m_running)
        return;
    m_running = true;
    // With nothing queued, ended() is still emitted, but only after this call has returned.
    // m_running stays true during the delay, because saveAndClose() does nothing without it.
    if (m_searches.empty()) {
        m_shouldStop = true;
        m_emptyRunEnd = m_scheduler.singleShot(kEmptyRunDelay, [this] { saveAndClose(); });
        return;
    }
    m_oneItemValue = m_allItemsValue = QStringLiteral("Searching");
    m_oneItemProgress = m_allItemsProgress = 0;
    m_shouldStop = false;
    m_itemsProcessed = m_itemsUpdated = 0;
    // Taken before searchNext() removes the first query, so the total stays the fixed divisor for
    // the whole run.
    m_totalSearches = queuedCount();
    for (const SearchPtr& search : m_searches) {
        connect(search.get(), &CBSearch::searchDidStartSearching, this,
                &UpdateAutomaticallyController::searchDidStartSearching);
        connect(search.get(), &CBSearch::searchDidFinish, this,
                &UpdateAutomaticallyController::searchDidFinish);
    }
    searchNext();
    emit changed();
}

// Returns false when no further query may start, and leaves it to the caller to end the run. The
// stop flag is tested before the queue, so after a cancel the remaining queries stay queued until
// reportAnswered() drops them.
bool UpdateAutomaticallyController::searchNext()
{
    if (m_shouldStop) {
        CV_DEBUG(QStringLiteral("Stopping!!!"));
        return false;
    }
    if (m_searches.empty())
        return false;
    // This can run inside the finished query's own signal, when the applier calls back at once.
    // The query is therefore disconnected and parked in m_finished instead of being destroyed
    // here.
    if (m_currentSearch) {
        m_currentSearch->disconnect(this);
        m_finished.push_back(std::move(m_currentSearch));
    }
    // The query must be the current one before it starts, since both handlers ignore signals from
    // any other query.
    m_currentSearch = std::move(m_searches.front());
    m_searches.pop_front();
    m_currentSearch->startSearching();
    m_oneItemValue = QStringLiteral("Searching");
    m_oneItemProgress = kSearchingProgress;
    emit changed();
    return true;
}

void UpdateAutomaticallyController::searchDidStartSearching(CBSearch* search,
                                                            const QString& description)
{
    if (search != m_currentSearch.get())
        return;
    m_showStatus = m_showIndicator = m_isSpinning = true;
    m_statusValue = QStringLiteral("%1...").arg(description);
    const QString title = m_applier.itemTitle(*search);
    m_oneItemValue = title.isEmpty() ? QStringLiteral("Downloading details")
                                     : QStringLiteral("Downloading details for: %1").arg(title);
    m_oneItemProgress = kDownloadingProgress;
    emit changed();
}

void UpdateAutomaticallyController::searchDidFinish(CBSearch* search, int returnCode)
{
    // A repeated finish notice while the details are being applied is ignored, so one query is not
    // applied twice.
    if (search != m_currentSearch.get() || m_applying)
        return;
    m_isSpinning = m_showStatus = m_showIndicator = false;
    // Details that are not an XML document change nothing, and say so: they are no item found up
    // to date.
    if (returnCode == SearchDone && !XmlDocument::parse(search->resultXML().toUtf8()).ok())
        returnCode = SearchServerError;
    const QString failure = failureText(returnCode);
    if (!failure.isEmpty()) {
        m_oneItemValue = failure;
        // A cancelled query sets no stop reason, so the report keeps its ordinary wording with the
        // count of updated items.
        if (returnCode != SearchCancelled)
            m_stopReason = search->failureText().isEmpty()
                               ? QStringLiteral("the details could not be read.")
                               : search->failureText();
        emit changed();
        saveAndClose();
        return;
    }
    m_statusValue = QStringLiteral("Updating");
    m_oneItemValue = QStringLiteral("Updating details");
    m_oneItemProgress = 1.0f;
    // Set before the call below: the applier may call back at once, and detailsApplied() ignores a
    // callback that finds the flag unset.
    m_applying = true;
    emit changed();
    // The callback may come after the controller is gone; the guarded pointer is null by then and
    // the answer is dropped.
    QPointer<UpdateAutomaticallyController> self(this);
    m_applier.applyDetails(*search, [self](bool itemChanged) {
        if (self)
            self->detailsApplied(itemChanged);
    });
}

void UpdateAutomaticallyController::detailsApplied(bool itemChanged)
{
    // Only the first callback for a query counts; a second one would advance the run twice.
    if (!m_applying)
        return;
    m_applying = false;
    if (itemChanged)
        ++m_itemsUpdated;
    ++m_itemsProcessed;
    // With 3 of 4 queries done this reads "3 Items retrieved" and the bar stands at 0.75.
    m_allItemsValue =
        QStringLiteral("%1 Item%2 retrieved").arg(m_itemsProcessed).arg(plural(m_itemsProcessed));
    // After a Cancel there is no total left to measure against.
    m_allItemsProgress =
        m_totalSearches > 0 ? static_cast<float>(m_itemsProcessed) / m_totalSearches : 1.0f;
    emit changed();
    if (!searchNext())
        saveAndClose();
}

// Only leaves marks for later: the query in flight still finishes and is applied, then
// searchNext() sees the flag and the run ends.
void UpdateAutomaticallyController::cancel()
{
    m_shouldStop = true;
    CV_DEBUG(QStringLiteral("Stopping!!!"));
    m_totalSearches = 0;
}

void UpdateAutomaticallyController::saveAndClose()
{
    // Lets ended() out once per run, whichever path gets here first.
    if (!m_running)
        return;
    m_running = false;
    emit ended();
}

// Drops the queries a cancelled or failed run never started. Those that ran stay alive in
// m_finished and m_currentSearch.
void UpdateAutomaticallyController::reportAnswered()
{
    m_totalSearches = 0;
    m_searches.clear();
    emit closeRequested(m_itemsUpdated > 0);
}

void UpdateAutomaticallyController::setOneItemValue(const QString& text)
{
    m_oneItemValue = text;
    emit changed();
}

void UpdateAutomaticallyController::setOneItemProgress(float progress)
{
    m_oneItemProgress = progress;
    emit changed();
}

// Shows the status line again, which searchDidFinish() hid before the details were applied.
void UpdateAutomaticallyController::setStatusMessage(const QString& text)
{
    m_showStatus = true;
    m_statusValue = text;
    emit changed();
}

QString UpdateAutomaticallyController::reportTitle() const
{
    if (!m_stopReason.isEmpty())
        return QStringLiteral("Update Stopped");
    return m_itemsUpdated > 0 ? QStringLiteral("Items Updated")
                              : QStringLiteral("No Items Updated");
}

// The stop reason brings its own full stop: with "the details could not be read." and 2 changed
// items the text is "The update stopped: the details could not be read. 2 items updated."
QString UpdateAutomaticallyController::reportMessage() const
{
    // A failed query is no item found up to date: the report says what failed and what changed
    // before it.
    if (!m_stopReason.isEmpty())
        return QStringLiteral("The update stopped: %1 %2 item%3 updated.")
            .arg(m_stopReason)
            .arg(m_itemsUpdated)
            .arg(plural(m_itemsUpdated));
    if (m_itemsUpdated > 0)
        return QStringLiteral("%1 item%2 updated successfully.")
            .arg(m_itemsUpdated)
            .arg(plural(m_itemsUpdated));
    return QStringLiteral("All items up to date. Nothing updated.");
}

} // namespace cv

#include "moc_UpdateAutomaticallyController.cpp"
