#include "online/LinkController.h"

#include "foundation/XmlDocument.h"

#include "foundation/CBDebugger.h"
#include "online/CBSearchComic.h"
#include "online/CBSearchResultComic.h"
#include "online/ComicReplyParser.h"
#include "online/LinkSearches.h"
#include "online/LinkTarget.h"
#include "online/OnlineTexts.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{

QString plural(qsizetype count)
{
    return count == 1 ? QString() : u"s"_s;
}

bool isChecked(const CBSearchResult& result)
{
    return result.isChecked() == CBSearchResult::Checked;
}

// A row the user may pick: message rows hide their checkbox.
bool isCheckable(const CBSearchResult& result)
{
    return !result.shouldHideCheckBox();
}

} // namespace

LinkController::LinkController(const SearchResultServices& services, LinkTarget& target,
                               QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_target(target)
{
}

LinkController::~LinkController()
{
    dropDetailSearch();
    for (const EntryPtr& entry : m_queue)
        entry->search->disconnect(this);
}

QString LinkController::failureText(int returnCode)
{
    switch (returnCode) {
    case SearchTimedOut:
        return u"Request timed out"_s;
    case SearchCancelled:
        return u"Search cancelled"_s;
    case SearchServerError:
        return u"Search failed (Server error)"_s;
    default:
        return u"Search failed (No internet connection?)"_s;
    }
}

// --- Filling and opening ------------------------------------------------------------------------

void LinkController::addToSearchQueue(const document::QueuedSearch& target)
{
    addToSearchQueue(target, makeLinkSearch(m_services.environment, target));
}

void LinkController::addToSearchQueue(const document::QueuedSearch& target,
                                      std::unique_ptr<CBSearchComic> search)
{
    if (!search)
        return;
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->search = std::move(search);
    connect(entry->search.get(), &CBSearch::searchDidStartSearching, this,
            &LinkController::searchDidStartSearching);
    connect(entry->search.get(), &CBSearch::searchDidFinish, this,
            &LinkController::queueSearchDidFinish);
    m_queue.push_back(std::move(entry));
    emit changed();
}

void LinkController::autoSelectSearch(int index)
{
    if (m_queue.empty()) {
        m_selected = nullptr;
        m_selectedResult = nullptr;
        m_selectedRows.clear();
        if (m_pendingUpdates.empty())
            closeWhenDone();
        emit changed();
        emit localPreviewChanged();
        emit resultPreviewChanged();
        return;
    }
    index = std::clamp(index, 0, queueCount() - 1);
    m_selected = m_queue[static_cast<size_t>(index)].get();
    m_selectedRows = {m_selected};
    loadSelectedResults();
    emit localPreviewChanged();
    startSearchFor(m_selected);
    emit changed();
}

// --- Queue
// ----------------------------------------------------------------------------------------

LinkController::Entry* LinkController::entryFor(const CBSearch* search) const
{
    for (const EntryPtr& entry : m_queue)
        if (entry->search.get() == search)
            return entry.get();
    return nullptr;
}

int LinkController::indexOf(const Entry* entry) const
{
    for (size_t i = 0; i < m_queue.size(); ++i)
        if (m_queue[i].get() == entry)
            return static_cast<int>(i);
    return -1;
}

int LinkController::selectedRow() const
{
    return indexOf(m_selected);
}

void LinkController::setSelectedRows(const QList<int>& rows)
{
    m_selectedRows.clear();
    for (int row : rows)
        if (row >= 0 && row < queueCount())
            m_selectedRows.append(m_queue[static_cast<size_t>(row)].get());
    if (m_selectedRows.isEmpty())
        return;
    m_selected = const_cast<Entry*>(m_selectedRows.first());
    loadSelectedResults();
    emit localPreviewChanged();
    emit changed();
}

QList<int> LinkController::selectedRows() const
{
    QList<int> rows;
    for (const Entry* entry : m_selectedRows)
        if (const int row = indexOf(entry); row >= 0)
            rows.append(row);
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<LinkController::Entry*> LinkController::entriesOfSelectedRows() const
{
    std::vector<Entry*> entries;
    for (int row : selectedRows())
        entries.push_back(m_queue[static_cast<size_t>(row)].get());
    return entries;
}

QString LinkController::statusColumnText(int row) const
{
    if (row < 0 || row >= queueCount())
        return {};
    const Entry& entry = entryAt(row);
    if (!entry.search->isSearched())
        return u"Not searched yet"_s;
    // A failed search found nothing: its one row is the failure message, not a match.
    if (!entry.failure.isEmpty())
        return entry.failure;
    const auto count = static_cast<qsizetype>(entry.results.size());
    if (!entry.hasList || count == 0)
        return u"0 matches"_s;
    const auto checked = std::count_if(entry.results.begin(), entry.results.end(),
                                       [](const auto& result) { return isChecked(*result); });
    if (count == 1 && checked == 1)
        return u"1 match found and auto-selected"_s;
    if (checked == 1)
        return u"%1 matches found and 1 selected"_s.arg(count);
    return u"%1 matches found and none selected"_s.arg(count);
}

// --- Results of the shown query
// -------------------------------------------------------------------

void LinkController::loadSelectedResults()
{
    m_selectedResult = nullptr;
    if (!m_selected)
        return;
    for (const auto& result : m_selected->results)
        if (isChecked(*result))
            m_selectedResult = result.get();
    if (!m_selectedResult && !m_selected->results.empty()) {
        // A row that only carries a message is never picked for the user.
        CBSearchResult* first = m_selected->results.front().get();
        if (isCheckable(*first) && !first->tavID().isEmpty()) {
            first->setIsChecked(CBSearchResult::Checked);
            m_selectedResult = first;
        }
    }
    if (m_selected->hasList) {
        if (m_windowJustOpened && m_selectedResult) {
            m_windowJustOpened = false;
            startDetailSearch(*m_selectedResult);
        }
        emit resultPreviewChanged();
    }
    emit changed();
}

int LinkController::resultRowCount() const
{
    return 1 + (m_selected ? static_cast<int>(m_selected->results.size()) : 0);
}

CBSearchResult* LinkController::resultAtRow(int row) const
{
    if (!m_selected || row < 1 || row > static_cast<int>(m_selected->results.size()))
        return nullptr;
    return m_selected->results[static_cast<size_t>(row - 1)].get();
}

QString LinkController::noneRowText() const
{
    if (!m_selected || !m_selected->search->isSearched())
        return u"Not searched yet. Select a Comic from the queue and click 'Search' to search."_s;
    if (m_selected->results.empty())
        return u"No results found. Change the search criteria and try again."_s;
    return u"None"_s;
}

bool LinkController::noneRowCheckable() const
{
    return m_selected && m_selected->search->isSearched() && !m_selected->results.empty();
}

bool LinkController::noneRowChecked() const
{
    return noneRowCheckable() &&
           std::none_of(m_selected->results.begin(), m_selected->results.end(),
                        [](const auto& result) { return isChecked(*result); });
}

bool LinkController::isRowCheckable(int row) const
{
    if (row == 0)
        return noneRowCheckable();
    const CBSearchResult* result = resultAtRow(row);
    return result && isCheckable(*result);
}

void LinkController::uncheckAll()
{
    if (!m_selected)
        return;
    for (const auto& result : m_selected->results)
        result->setIsChecked(CBSearchResult::Unchecked);
}

void LinkController::checkRow(int row)
{
    if (row == 0) {
        if (noneRowCheckable()) {
            uncheckAll();
            m_selectedResult = nullptr;
        }
    } else if (CBSearchResult* result = resultAtRow(row); result && isCheckable(*result)) {
        if (!isChecked(*result)) {
            uncheckAll();
            result->setIsChecked(CBSearchResult::Checked);
        }
        m_selectedResult = result;
    }
    emit changed();
    emit resultPreviewChanged();
}

void LinkController::selectResultRow(int row)
{
    if (row == 0) {
        checkRow(0);
        return;
    }
    CBSearchResult* result = resultAtRow(row);
    if (!result)
        return;
    if (isCheckable(*result)) {
        checkRow(row);
        return;
    }
    // A message row can be looked at, never picked.
    m_selectedResult = result;
    emit changed();
    emit resultPreviewChanged();
}

void LinkController::resultDoubleClicked(int row)
{
    selectResultRow(row);
    fetchSelectedResultDetails();
}

void LinkController::fetchSelectedResultDetails()
{
    if (m_selectedResult)
        startDetailSearch(*m_selectedResult);
}

// --- Queue queries
// ----------------------------------------------------------------------------------

void LinkController::startSearchFor(Entry* entry)
{
    // One match query at a time: a run picks up what is left when the one in flight ends.
    if (!entry || entry->search->isSearched() || m_queueQueryInFlight)
        return;
    m_queueQueryInFlight = entry->search.get();
    entry->search->startSearching();
}

void LinkController::searchSelected()
{
    m_searching = true;
    m_runList = entriesOfSelectedRows();
    searchNextUnsearched();
    emit changed();
}

void LinkController::searchAll()
{
    if (m_searching) {
        m_runList.clear();
        emit changed();
        return;
    }
    m_searching = true;
    m_runList.clear();
    for (const EntryPtr& entry : m_queue)
        m_runList.push_back(entry.get());
    searchNextUnsearched();
    emit changed();
}

void LinkController::stop()
{
    m_shouldStop = true;
    emit changed();
}

void LinkController::searchNextUnsearched()
{
    if (m_shouldStop) {
        m_shouldStop = false;
        m_searching = false;
        return;
    }
    if (m_queueQueryInFlight)
        return;
    for (Entry* entry : m_runList) {
        if (!entry->search->isSearched()) {
            startSearchFor(entry);
            return;
        }
    }
    m_searching = false;
}

void LinkController::searchDidStartSearching(CBSearch* search, const QString& description)
{
    m_isSearching = true;
    if (entryFor(search))
        setStatus(u"%1..."_s.arg(description), true);
    else
        m_isSpinning = true;
    emit changed();
}

std::unique_ptr<CBSearchResult> LinkController::messageEntry(int returnCode) const
{
    auto row = std::make_unique<CBSearchResultComic>(m_services);
    row->setReturnCode(returnCode);
    row->setIsLoadingCell(false);
    row->setShouldHideCheckBox(true);
    row->setIsLoaded(true);
    row->setRetrieved(true);
    row->setDetail(u"seriesTitle"_s, failureText(returnCode));
    return row;
}

void LinkController::failEntry(Entry& entry, int returnCode, const QString& failure)
{
    forgetResults(entry);
    entry.results.push_back(messageEntry(returnCode));
    entry.hasList = true;
    entry.failure = failure;
    entry.search->setSearchStatus(failure);
    setStatus(u"Search failed"_s);
}

void LinkController::takeReply(Entry& entry, int returnCode)
{
    CBSearchComic& search = *entry.search;
    entry.failure.clear();
    if (returnCode != SearchDone) {
        failEntry(entry, returnCode,
                  returnCode == SearchCancelled || search.failureText().isEmpty()
                      ? failureText(returnCode)
                      : u"Search failed: %1"_s.arg(search.failureText()));
        return;
    }
    CBSearchResult::Children rows = ComicReplyParser::searchResultsFromXML(
        m_services, search.resultXML(), search.queryType(), this);
    if (rows.empty() && !XmlDocument::parse(search.resultXML().toUtf8()).ok()) {
        // A reply that is not XML is a failed search, not one without matches.
        failEntry(entry, SearchServerError, u"Search failed: the reply could not be read"_s);
        return;
    }
    const auto shown =
        std::count_if(rows.begin(), rows.end(), [](const auto& row) { return isCheckable(*row); });
    if (shown == 0) {
        search.setSearchStatus(QString::fromLatin1(OnlineTexts::kNoResults));
        setStatus(QString::fromLatin1(OnlineTexts::kNoResults));
        return;
    }
    forgetResults(entry);
    entry.results = std::move(rows);
    entry.hasList = true;
    if (search.isExactMatch() && isCheckable(*entry.results.front()))
        entry.results.front()->setIsChecked(CBSearchResult::Checked);
    const auto count = static_cast<qsizetype>(entry.results.size());
    search.setSearchStatus(u"%1 result%2"_s.arg(count).arg(plural(count)));
    setStatus(u"%1 result%2 found"_s.arg(count).arg(plural(count)));
}

void LinkController::queueSearchDidFinish(CBSearch* search, int returnCode)
{
    if (search == m_queueQueryInFlight)
        m_queueQueryInFlight = nullptr;
    m_isSearching = false;
    m_isSpinning = false;
    Entry* entry = entryFor(search);
    if (!entry)
        return;
    takeReply(*entry, returnCode);
    if (entry == m_selected)
        loadSelectedResults();
    if (m_searching)
        searchNextUnsearched();
    afterFinish();
}

void LinkController::afterFinish()
{
    for (Entry* entry : entriesOfSelectedRows())
        if (std::find(m_runList.begin(), m_runList.end(), entry) == m_runList.end())
            m_runList.push_back(entry);
    emit changed();
}

// --- Detail queries -----------------------------------------------------------------------------

void LinkController::startDetailSearch(CBSearchResult& result)
{
    // The update after a link has the detail query to itself until its details are in.
    if (m_detailSearch && m_detailForUpdate)
        return;
    std::unique_ptr<CBSearch> search = result.fetchResultSearch();
    if (!search)
        return;
    runDetailSearch(std::move(search), result, false);
}

void LinkController::runDetailSearch(std::unique_ptr<CBSearch> search, CBSearchResult& result,
                                     bool forUpdate)
{
    dropDetailSearch();
    m_detailSearch = std::move(search);
    m_detailResult = &result;
    m_detailForUpdate = forUpdate;
    connect(m_detailSearch.get(), &CBSearch::searchDidStartSearching, this,
            &LinkController::searchDidStartSearching);
    connect(m_detailSearch.get(), &CBSearch::searchDidFinish, this,
            &LinkController::detailSearchDidFinish);
    setStatus(u"Retrieving details for '%1'"_s.arg(result.detail(u"description"_s)), true);
    m_detailSearch->startSearching();
    emit changed();
}

void LinkController::dropDetailSearch()
{
    if (!m_detailSearch)
        return;
    m_detailSearch->disconnect(this);
    m_detailSearch->cancelSearching();
    m_finished.push_back(std::move(m_detailSearch));
    m_detailResult = nullptr;
    m_detailForUpdate = false;
}

void LinkController::detailSearchDidFinish(CBSearch* search, int returnCode)
{
    if (search != m_detailSearch.get())
        return;
    m_isSearching = false;
    m_isSpinning = false;
    const QString reply = search->resultXML();
    const bool forUpdate = m_detailForUpdate;
    search->disconnect(this);
    m_finished.push_back(std::move(m_detailSearch));
    if (forUpdate)
        updateDetailsFinished(returnCode, reply);
    else
        previewDetailsFinished(returnCode, reply);
}

void LinkController::previewDetailsFinished(int returnCode, const QString& reply)
{
    CBSearchResult* result = std::exchange(m_detailResult, nullptr);
    if (returnCode != SearchDone || reply.isEmpty() || !result) {
        setStatus(failureText(returnCode));
        afterFinish();
        return;
    }
    result->setDetailXML(reply);
    result->setReturnCode(returnCode);
    if (CBSearchResult* placeholder = result->loadingChild())
        placeholder->setLoadingFailed(false);
    setStatus(u"Details retrieved"_s);
    if (result == m_selectedResult)
        emit resultPreviewChanged();
    afterFinish();
}

// --- Linking
// --------------------------------------------------------------------------------------

CBSearchResult* LinkController::linkableResult(const Entry& entry) const
{
    for (const auto& result : entry.results)
        if (isChecked(*result) && isCheckable(*result) && !result->tavID().isEmpty())
            return result.get();
    return nullptr;
}

bool LinkController::isSearchLinkable(const Entry& entry) const
{
    return linkableResult(entry) != nullptr;
}

void LinkController::linkSelected()
{
    m_runList = entriesOfSelectedRows();
    linkSearches();
}

void LinkController::linkAll()
{
    m_runList.clear();
    for (const EntryPtr& entry : m_queue)
        m_runList.push_back(entry.get());
    linkSearches();
}

void LinkController::linkSearches()
{
    for (;;) {
        const auto found = std::find_if(m_runList.begin(), m_runList.end(),
                                        [this](Entry* entry) { return isSearchLinkable(*entry); });
        if (found == m_runList.end()) {
            CV_DEBUG(u"no linkable searches"_s);
            break;
        }
        Entry* entry = *found;
        m_runList.erase(found);
        if (!linkEntry(*entry))
            continue;
        CBSearchResult* result = linkableResult(*entry);
        const auto position = m_queue.begin() + indexOf(entry);
        EntryPtr owned = std::move(*position);
        m_queue.erase(position);
        if (entry == m_selected) {
            m_selected = nullptr;
            m_selectedResult = nullptr;
        }
        m_selectedRows.removeAll(entry);
        if (m_linkAndUpdate)
            updateLinkedEntry(std::move(owned), *result);
        else
            m_retired.push_back(std::move(owned));
    }
    autoSelectSearch(0);
}

bool LinkController::linkEntry(Entry& entry)
{
    const CBSearchResult* result = linkableResult(entry);
    if (!result)
        return false;
    m_target.link(entry.target, result->tavID());
    return true;
}

void LinkController::updateLinkedEntry(EntryPtr entry, CBSearchResult& result)
{
    if (result.returnCode() != SearchDone) {
        m_retired.push_back(std::move(entry));
        return;
    }
    if (!entry->search->isExactMatch() && (!result.isLoaded() || result.children().empty())) {
        if (result.isLoaded()) {
            m_retired.push_back(std::move(entry));
            return;
        }
        m_pendingUpdates.push_back(std::move(entry));
        if (m_pendingUpdates.size() == 1)
            startUpdateFetch(*m_pendingUpdates.front(), result);
        return;
    }
    if (!result.children().empty())
        applyDetails(*entry, *result.children().front(), [this] {
            closeWhenDone();
            emit changed();
        });
    m_retired.push_back(std::move(entry));
}

void LinkController::applyDetails(const Entry& entry, CBSearchResult& details,
                                  std::function<void()> then)
{
    details.setQueryType(ComicQueryDetailsForUpdate);
    ++m_applying;
    // The window stays open, its buttons off, until the item has its details and covers.
    m_target.applyDetails(entry.target, details.detailXML(), ComicQueryDetailsForUpdate,
                          [self = QPointer<LinkController>(this), then = std::move(then)] {
                              if (!self)
                                  return;
                              --self->m_applying;
                              then();
                          });
}

void LinkController::startUpdateFetch(Entry& entry, CBSearchResult& result)
{
    Q_UNUSED(entry);
    std::unique_ptr<CBSearch> search = result.fetchResultSearch();
    if (!search) {
        m_retired.push_back(std::move(m_pendingUpdates.front()));
        m_pendingUpdates.pop_front();
        searchNextUnsearchedForUpdate();
        return;
    }
    runDetailSearch(std::move(search), result, true);
}

void LinkController::updateDetailsFinished(int returnCode, const QString& reply)
{
    CBSearchResult* result = std::exchange(m_detailResult, nullptr);
    m_detailForUpdate = false;
    if (m_pendingUpdates.empty() || !result)
        return;
    EntryPtr entry = std::move(m_pendingUpdates.front());
    m_pendingUpdates.pop_front();
    CBSearchResult::Children rows;
    if (returnCode == SearchDone && !reply.isEmpty())
        rows =
            ComicReplyParser::searchResultsFromXML(m_services, reply, ComicQueryMatchDetails, this);
    if (rows.empty()) {
        // The item keeps its values; the user is told why.
        setStatus(failureText(returnCode == SearchDone ? SearchServerError : returnCode));
        m_retired.push_back(std::move(entry));
        continueUpdates();
        return;
    }
    result->setChildren(std::move(rows));
    result->setIsLoaded(true);
    result->setReturnCode(SearchDone);
    if (CBSearchResult* placeholder = result->loadingChild())
        placeholder->setLoadingFailed(false);
    CBSearchResult& details = *result->children().front();
    const bool apply = !m_target.addFilesScreenIsOpen();
    const Entry& applied = *entry;
    m_retired.push_back(std::move(entry));
    if (!apply) {
        details.setQueryType(ComicQueryDetailsForUpdate);
        setStatus(u"Details retrieved"_s);
        continueUpdates();
        return;
    }
    // The next update waits for this item's covers, as a blocking download would have.
    applyDetails(applied, details, [this] {
        setStatus(u"Details retrieved"_s);
        continueUpdates();
    });
}

void LinkController::continueUpdates()
{
    if (!m_pendingUpdates.empty()) {
        searchNextUnsearchedForUpdate();
        return;
    }
    closeWhenDone();
    afterFinish();
}

void LinkController::searchNextUnsearchedForUpdate()
{
    if (m_shouldStop) {
        for (EntryPtr& entry : m_pendingUpdates)
            m_retired.push_back(std::move(entry));
        m_pendingUpdates.clear();
        m_shouldStop = false;
        closeWhenDone();
        emit changed();
        return;
    }
    while (!m_pendingUpdates.empty()) {
        Entry& entry = *m_pendingUpdates.front();
        if (CBSearchResult* result = linkableResult(entry)) {
            startUpdateFetch(entry, *result);
            return;
        }
        m_retired.push_back(std::move(m_pendingUpdates.front()));
        m_pendingUpdates.pop_front();
    }
    closeWhenDone();
}

// --- Skipping, removing, resetting
// ----------------------------------------------------------------

void LinkController::retire(Entry* entry)
{
    const int index = indexOf(entry);
    if (index < 0)
        return;
    if (m_queueQueryInFlight == entry->search.get()) {
        entry->search->disconnect(this);
        entry->search->cancelSearching();
        m_queueQueryInFlight = nullptr;
        m_isSearching = false;
        m_isSpinning = false;
    }
    std::erase(m_runList, entry);
    m_selectedRows.removeAll(entry);
    if (entry == m_selected) {
        m_selected = nullptr;
        m_selectedResult = nullptr;
    }
    m_retired.push_back(std::move(m_queue[static_cast<size_t>(index)]));
    m_queue.erase(m_queue.begin() + index);
}

void LinkController::skipSelected()
{
    Entry* entry = m_selected;
    if (!entry)
        return;
    const int index = indexOf(entry);
    retire(entry);
    if (!m_queue.empty() || !m_pendingUpdates.empty())
        autoSelectSearch(index);
    else
        closeWhenDone();
    emit changed();
}

void LinkController::forgetResults(Entry& entry)
{
    for (const auto& result : entry.results) {
        if (result.get() == m_selectedResult)
            m_selectedResult = nullptr;
        if (result.get() == m_detailResult && !m_detailForUpdate)
            dropDetailSearch();
    }
    if (!entry.results.empty())
        m_retiredResults.push_back(std::move(entry.results));
    entry.results.clear();
    entry.hasList = false;
}

void LinkController::resetSelected()
{
    for (Entry* entry : entriesOfSelectedRows()) {
        if (entry->search->isSearching())
            continue;
        forgetResults(*entry);
        entry->search->resetQueueSearch();
        // Still a match query: a series search would list series, which cannot be linked.
        entry->search->setQueryType(ComicQueryMatch);
    }
    loadSelectedResults();
    emit resultPreviewChanged();
}

void LinkController::removeSelected()
{
    for (Entry* entry : entriesOfSelectedRows()) {
        forgetResults(*entry);
        retire(entry);
    }
    m_selectedRows.clear();
    if (!m_queue.empty())
        setSelectedRows({0});
    emit changed();
    emit resultPreviewChanged();
}

void LinkController::cancel()
{
    m_shouldStop = true;
    CV_DEBUG(u"Stopping!!!"_s);
    dropDetailSearch();
    while (!m_queue.empty())
        retire(m_queue.front().get());
    for (EntryPtr& entry : m_pendingUpdates)
        m_retired.push_back(std::move(entry));
    m_pendingUpdates.clear();
    m_runList.clear();
    m_searching = false;
    if (!m_closed) {
        m_closed = true;
        emit closeRequested(false);
    }
}

// --- Criteria
// ---------------------------------------------------------------------------------------

bool LinkController::beginCriteria(QString* seriesTitle, QString* issueNumber)
{
    if (!m_selected)
        return false;
    m_criteriaSeriesTitle = m_selected->search->seriesTitle();
    m_criteriaIssueNumber = m_selected->search->issueNumber();
    *seriesTitle = m_criteriaSeriesTitle;
    *issueNumber = m_criteriaIssueNumber;
    return true;
}

bool LinkController::updateCriteria(const QString& seriesTitle, const QString& issueNumber)
{
    if (!m_selected || m_selected->search->isSearching())
        return false;
    CBSearchComic& search = *m_selected->search;
    bool changed = false;
    if (seriesTitle != m_criteriaSeriesTitle) {
        search.setSeriesTitle(seriesTitle);
        search.setSeriesID({});
        changed = true;
    }
    if (issueNumber != m_criteriaIssueNumber) {
        search.setIssueNumber(issueNumber);
        changed = true;
    }
    if (changed) {
        forgetResults(*m_selected);
        search.resetQueueSearch();
        search.setQueryType(ComicQueryMatch);
        loadSelectedResults();
        emit resultPreviewChanged();
    }
    return changed;
}

// --- Status
// ---------------------------------------------------------------------------------------

void LinkController::setStatus(const QString& text, bool spinning)
{
    m_statusValue = text;
    m_isSpinning = spinning;
    emit changed();
}

LinkController::Buttons LinkController::buttons() const
{
    Buttons buttons;
    const bool busy = m_isSearching || isBusy() || !m_pendingUpdates.empty();
    if (busy) {
        buttons.searchAllIsStop = true;
        buttons.stop = true;
        return buttons;
    }
    buttons.search = buttons.skip = m_selected != nullptr;
    buttons.link = m_selected && isSearchLinkable(*m_selected);
    buttons.linkAll = std::any_of(m_queue.begin(), m_queue.end(), [this](const EntryPtr& entry) {
        return isSearchLinkable(*entry);
    });
    return buttons;
}

void LinkController::closeWhenDone()
{
    if (m_closed || !m_queue.empty() || !m_pendingUpdates.empty() || m_applying > 0)
        return;
    m_closed = true;
    emit closeRequested(true);
}

} // namespace cv

#include "moc_LinkController.cpp"
