/*
 * Serves comic queries one at a time and keeps the rows of each reply, keyed by the query's
 * address. A pass goes from serveNext() to start(), and the query's end notice brings it back
 * through onSearchFinished() and takeReply(), which stores and shows the rows before the next
 * query is chosen. The outline model and the selection hold plain pointers into the stored rows,
 * so both are detached before rows are erased. Taking a query out of the queue drops its rows
 * through the queue model's removal signals. The hand-over methods walk the same stored rows to
 * feed the add pipeline.
 */
#include "online/SearchTabPresenter.h"

#include "online/InDatabaseFilter.h"

#include "foundation/CBDebugger.h"
#include "online/CBSearchComic.h"
#include "online/CBSearchResultComic.h"
#include "online/ComicReplyParser.h"
#include "online/OnlineTexts.h"

#include <algorithm>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{

// Lets shownResults() return a reference even when no query is shown or the shown one has no rows.
const CBSearchResult::Children kNoRows;

} // namespace

// The services are kept by reference, so they must outlive the tab.
SearchTabPresenter::SearchTabPresenter(QString tabClassName, const SearchResultServices& services,
                                       QObject* parent)
    : QObject(parent)
    , m_tabClassName(std::move(tabClassName))
    , m_services(services)
    , m_results({u"seriesIssue"_s, u"publisherName"_s, u"releaseDate"_s},
                {tr("Title"), tr("Publisher"), tr("Release Date")})
{
    // A query that leaves the queue takes its rows with it; the outline must let go first.
    connect(&m_queue, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row) {
                    const CBSearchComic* search = m_queue.searchAt(row);
                    // The null test matters: with nothing shown, a row without a query would
                    // otherwise compare equal to the null shown pointer. The result is kept in a
                    // flag because the row can no longer be looked up once it is removed.
                    m_shownLeaving |= search && search == m_shown.data();
                    forgetRows(search);
                }
            });
    // However the shown query left, the status line and the buttons follow its rows.
    connect(&m_queue, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!std::exchange(m_shownLeaving, false))
            return;
        m_shown.clear();
        emit shownRowsChanged();
    });
}

SearchTabPresenter::~SearchTabPresenter()
{
    // The model points at a list inside m_rows, so it lets go before that map is emptied.
    m_results.setResults(nullptr);
    // The rows point back at this tab; they go before the queue's queries do.
    m_rows.clear();
}

int SearchTabPresenter::enqueue(std::unique_ptr<CBSearchComic> search)
{
    return m_queue.append(std::move(search));
}

void SearchTabPresenter::searchAll()
{
    if (m_passRunning)
        return;
    // If a single query started by searchRow() is still running, serveNext() returns at once. The
    // pass then goes on from that query's end notice, because onSearchFinished() finds this flag
    // set.
    m_passRunning = true;
    m_passOnly.clear();
    m_passNoResults = 0;
    m_lastNoResult.clear();
    serveNext();
}

void SearchTabPresenter::searchSelected(const QList<int>& rows)
{
    if (m_passRunning || rows.isEmpty())
        return;
    m_passOnly.clear();
    for (int row : rows) {
        if (CBSearchComic* search = m_queue.searchAt(row))
            m_passOnly.append(search);
    }
    // An empty list means the whole queue to serveNext(), so a selection without a valid row must
    // stop here or it would search everything.
    if (m_passOnly.isEmpty())
        return;
    m_passRunning = true;
    m_passNoResults = 0;
    m_lastNoResult.clear();
    serveNext();
}

void SearchTabPresenter::removeSearches(const QList<int>& rows)
{
    QList<int> sorted = rows;
    // Rows are taken from the highest down, so that removing one does not shift the rows still to
    // be handled. For rows 1 and 3, row 3 goes first and row 1 keeps its number.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (int row : sorted) {
        CBSearchComic* search = m_queue.searchAt(row);
        if (!search)
            continue;
        const bool running = search == m_running.data();
        if (running)
            cancel();
        forgetRows(search);
        if (m_shown == search)
            m_shown.clear();
        m_queue.take(row);
        if (running) {
            // Its end notice goes with it.
            m_running.clear();
            emit searchingChanged(false);
            emit passEnded();
        }
    }
    emit shownRowsChanged();
}

void SearchTabPresenter::resetSearches(const QList<int>& rows)
{
    for (int row : rows) {
        CBSearchComic* search = m_queue.searchAt(row);
        // The running query is left alone, as its reply is still to come. No row leaves the queue
        // inside this loop, so the given row numbers stay valid throughout.
        if (!search || search == m_running.data())
            continue;
        forgetRows(search);
        search->resetQueueSearch();
        m_queue.setSearchStatus(search, search->searchStatus());
    }
    // The queries just reset have no rows by now and are passed over here. Those that can leave
    // are other queries with added rows.
    removeAddedSearches();
    emit shownRowsChanged();
}

void SearchTabPresenter::searchRow(int row)
{
    CBSearchComic* search = m_queue.searchAt(row);
    if (!search || isSearching())
        return;
    if (search->isSearched()) {
        showQuery(row);
        return;
    }
    // No pass is running in the usual case, so the end of this one query is announced with
    // passEnded as well.
    start(*search);
}

void SearchTabPresenter::cancel()
{
    // The pass is switched off before the query is cancelled, so that an end notice arriving
    // during the call cannot start the next query. m_running stays set, which lets that notice
    // through to show the cancelled row and emit passEnded.
    m_passRunning = false;
    m_passOnly.clear();
    if (m_running)
        m_running->cancelSearching();
}

void SearchTabPresenter::stopPass()
{
    // Nothing is emitted here: the running query's end notice finds the pass off and emits
    // passEnded itself. That path goes round endPass(), so no missing result is offered for
    // reporting.
    m_passRunning = false;
    m_passOnly.clear();
}

void SearchTabPresenter::abandonSearch()
{
    m_passRunning = false;
    m_passOnly.clear();
    CBSearchComic* running = m_running;
    if (!running)
        return;
    // Cleared before the cancel, unlike in cancel(), so that onSearchFinished() drops the end
    // notice and the shown rows stay. The two signals that notice would have led to are therefore
    // emitted here.
    m_running.clear();
    running->cancelSearching();
    emit searchingChanged(false);
    emit passEnded();
}

void SearchTabPresenter::searchOutsideQueue(std::unique_ptr<CBSearchComic> search)
{
    abandonSearch();
    // The rows are keyed by the query's address and must go while the old query still exists. A
    // later query placed at the same address would otherwise find them as its own.
    if (m_outside)
        forgetRows(m_outside.get());
    m_outside = std::move(search);
    start(*m_outside);
}

void SearchTabPresenter::serveNext()
{
    if (!m_passRunning || isSearching())
        return;
    // The scan begins at the first row each time, so queries appended during a pass over the whole
    // queue are served too. It relies on a finished query answering isSearched(), or the same one
    // would be started again.
    for (int row = 0; row < m_queue.count(); ++row) {
        CBSearchComic* search = m_queue.searchAt(row);
        // Entries of deleted queries turn null but stay in the list, so a pass over selected rows
        // does not widen to the whole queue when its queries are removed.
        const bool inPass = m_passOnly.isEmpty() || m_passOnly.contains(search);
        if (inPass && !search->isSearched()) {
            start(*search);
            return;
        }
    }
    m_passOnly.clear();
    endPass();
}

void SearchTabPresenter::start(CBSearchComic& search)
{
    // Set before the search starts, because onSearchFinished() ignores notices from any query but
    // this one. The unique connections below keep a query that is reset and started again from
    // reporting twice.
    m_running = &search;
    connect(&search, &CBSearch::searchDidFinish, this, &SearchTabPresenter::onSearchFinished,
            Qt::UniqueConnection);
    // When the server cannot be reached, the pass ends with this query: the one alert says so,
    // rather than one more for every query left in the queue.
    connect(&search, &CBSearch::connectionDidFail, this, &SearchTabPresenter::stopPass,
            Qt::UniqueConnection);
    emit searchingChanged(true);
    search.startSearching();
}

void SearchTabPresenter::onSearchFinished(CBSearch* finished, int returnCode)
{
    auto* search = qobject_cast<CBSearchComic*>(finished);
    if (!search || search != m_running)
        return; // a late notice of an older query changes no rows
    // Cleared first because serveNext() does nothing while a query counts as running.
    m_running.clear();
    takeReply(*search, returnCode);
    emit searchingChanged(false);
    // A cancelled query ends the pass even when the cancel did not come through cancel().
    if (returnCode == SearchCancelled)
        m_passRunning = false;
    if (m_passRunning)
        serveNext();
    else
        emit passEnded();
}

void SearchTabPresenter::takeReply(CBSearchComic& search, int returnCode)
{
    if (returnCode != SearchDone) {
        failReply(search, returnCode, failureStatus(search, returnCode));
        return;
    }
    const std::optional<int> count = parseReply(search);
    if (!count) {
        // An answer that is not a search reply is a failure the user must see, not a search
        // that goes on processing.
        failReply(search, SearchServerError, u"Search failed: the reply could not be read"_s);
        return;
    }
    const QString status = QueueModel::resultStatusText(*count, search.errorMessage());
    search.setSearchStatus(status);
    m_queue.setSearchStatus(&search, status);
    // A reply can have rows and still count zero, since rows without a check box are not counted.
    // Searches outside a pass are left out of the tally that endPass() reads.
    if (*count == 0 && m_passRunning) {
        ++m_passNoResults;
        m_lastNoResult = &search;
    }
    // parseReply() has just made this the shown query, so these are its own rows, after keepsRow()
    // has dropped some. A single remaining row is opened at once, and expand() fetches its
    // children if they are missing.
    const CBSearchResult::Children& rows = shownResults();
    if (rows.size() == 1) {
        emit expansionRequested(rows.front().get());
        expand(*rows.front());
    }
    didShowReply(search);
}

void SearchTabPresenter::failReply(CBSearchComic& search, int returnCode, const QString& status)
{
    didFailReply(search, returnCode);
    // Written after the virtual hook, so this text stands whatever an override of didFailReply()
    // sets.
    search.setSearchStatus(status);
    m_queue.setSearchStatus(&search, status);
}

QString SearchTabPresenter::failureStatus(const CBSearch& search, int returnCode)
{
    // A cancel keeps its fixed text even if the query also holds a failure text.
    if (returnCode == SearchCancelled || search.failureText().isEmpty())
        return errorText(returnCode);
    return u"Search failed: %1"_s.arg(search.failureText());
}

void SearchTabPresenter::didFailReply(CBSearchComic& search, int returnCode)
{
    auto row = std::make_unique<CBSearchResultComic>(m_services);
    row->setDetail(u"seriesIssue"_s, errorText(returnCode));
    row->setReturnCode(returnCode);
    // The hidden check box keeps the error row out of the counts and the hand-over, and makes
    // fetchDetails() skip it. Being marked loaded, it is not fetched by expand() either.
    row->setShouldHideCheckBox(true);
    row->setIsLoaded(true);
    row->setRetrieved(true);
    row->setOwner(this);
    CBSearchResult::Children rows;
    rows.push_back(std::move(row));
    showRows(search, std::move(rows));
}

void SearchTabPresenter::applyInDatabaseFilter()
{
    // The filter acts on the model alone. The stored rows stay complete, which is why handOver()
    // applies the filter again for itself.
    m_results.setInDatabaseFilter(InDatabaseFilter::mode(m_services.defaults));
    emit shownRowsChanged();
}

void SearchTabPresenter::showRows(CBSearchComic& search, CBSearchResult::Children rows)
{
    m_results.setInDatabaseFilter(InDatabaseFilter::mode(m_services.defaults));
    // Detaches the model from this query's former rows before they are replaced. The rows of other
    // queries are kept, so showQuery() can return to them without parsing.
    forgetRows(&search);
    m_rows[&search] = std::move(rows);
    m_shown = &search;
    m_selected = nullptr;
    // The pointer into the map stays valid when other queries are added, because an unordered_map
    // does not move its elements when it grows. It ends when this entry is erased, which
    // forgetRows() guards.
    m_results.setResults(&m_rows[&search]);
    emit shownRowsChanged();
}

std::optional<int> SearchTabPresenter::parseReply(CBSearchComic& search)
{
    CBSearchResult::Children rows = ComicReplyParser::searchResultsFromXML(
        m_services, search.resultXML(), search.queryType(), this);
    // Returns before anything is stored, so rows the query already had are untouched by an
    // unreadable reply.
    if (rows.empty()) {
        CV_DEBUG(u"*** Failed *** parsing XML response"_s);
        return std::nullopt;
    }
    int count = 0;
    for (const auto& row : rows) {
        // Added before the owner is set and the row is counted, so an override of resultCount()
        // that counts children meets the show-all row among them.
        if (addsShowAllRows())
            addShowAllRow(*row);
        row->setOwnerForAll(this);
        if (!row->shouldHideCheckBox())
            count += resultCount(*row);
    }
    // Runs after the count. Of five rows with check boxes, two of them dropped here, the default
    // count is still 5 while three rows are shown.
    std::erase_if(rows, [this](const auto& row) { return !keepsRow(*row); });
    showRows(search, std::move(rows));
    return count;
}

void SearchTabPresenter::endPass()
{
    m_passRunning = false;
    // One query that found nothing is worth a report; several point at the connection or the
    // codes, so none is offered. The query may be searched again, its status stays in sight.
    if (m_passNoResults == 1 && m_lastNoResult && offersMissingReport()) {
        // Read before the reset, which gives the query a new status; the old text is then put back
        // in the queue alone. The query no longer counts as searched, so a later pass asks it
        // again.
        const QString status = m_lastNoResult->searchStatus();
        m_lastNoResult->resetQueueSearch();
        m_queue.setSearchStatus(m_lastNoResult, status);
        emit missingResultReportOffered(m_lastNoResult);
    }
    m_passNoResults = 0;
    m_lastNoResult.clear();
    emit passEnded();
}

void SearchTabPresenter::showQuery(int row)
{
    CBSearchComic* search = m_queue.searchAt(row);
    if (!search)
        return;
    // A restored query has its reply but no rows until it is first shown. Reading it here skips
    // the automatic opening and checking that takeReply() does for a fresh reply.
    if (m_rows.find(search) == m_rows.end() && search->isSearched() &&
        !search->resultXML().isEmpty())
        parseReply(*search);
    auto rows = m_rows.find(search);
    m_shown = search;
    m_selected = nullptr;
    m_results.setResults(rows == m_rows.end() ? nullptr : &rows->second);
    emit shownRowsChanged();
}

void SearchTabPresenter::showStoredReply(int row)
{
    CBSearchComic* search = m_queue.searchAt(row);
    if (!search)
        return;
    // Old rows go first, so that if the reply cannot be read, showQuery() finds none and shows an
    // empty outline. The status then counts zero results.
    forgetRows(search);
    const std::optional<int> count = parseReply(*search);
    if (!count)
        showQuery(row);
    const QString status = QueueModel::resultStatusText(count.value_or(0), search->errorMessage());
    search->setSearchStatus(status);
    m_queue.setSearchStatus(search, status);
}

const CBSearchResult::Children& SearchTabPresenter::shownResults() const
{
    if (!m_shown)
        return kNoRows;
    const auto rows = m_rows.find(m_shown.data());
    return rows == m_rows.end() ? kNoRows : rows->second;
}

void SearchTabPresenter::setSelectedResult(CBSearchResult* result)
{
    m_selected = result;
    // Passing null clears the selection without a signal, so the preview is not told.
    if (result)
        emit previewRequested(result);
}

void SearchTabPresenter::expand(CBSearchResult& result)
{
    // The row must expect children, have none yet and not be marked loaded; a series that was
    // loaded and came back empty is not asked again.
    if (result.hasChildren() && result.children().empty() && !result.isLoaded())
        result.fetchResult();
}

void SearchTabPresenter::fetchDetails(CBSearchResult& issue)
{
    if (!issue.detailXML().isEmpty() || issue.hasChildren() || issue.shouldHideCheckBox())
        return;
    if (issue.theSearch() && issue.theSearch()->isSearching())
        return;
    // An issue row counts as loaded once it has no children to fetch; its details still may be.
    issue.setIsLoaded(false);
    issue.fetchResult();
}

int SearchTabPresenter::handOver(const CBSearchResult::Children& rows,
                                 CBSearchResultSearchDelegate& pipeline) const
{
    // With the filter at All, a checked series of three issues is handed over as one row and
    // counts 1. Under another filter, if one of the three is hidden and all are checked, the two
    // visible issues are handed over singly and count 2.
    const InDatabaseFilter::Mode filter = InDatabaseFilter::mode(m_services.defaults);
    int count = 0;
    for (const auto& row : rows) {
        // A series whose issues are partly hidden goes issue by issue.
        const bool whole = row->children().empty() || filter == InDatabaseFilter::All;
        if (whole && row->isChecked() == CBSearchResult::Checked && !row->shouldHideCheckBox()) {
            pipeline.addToQueue(*row);
            ++count;
            continue;
        }
        for (const auto& child : row->children()) {
            if (!InDatabaseFilter::keeps(*child, filter))
                continue;
            if (child->isChecked() == CBSearchResult::Checked && !child->shouldHideCheckBox()) {
                pipeline.addToQueue(*child);
                ++count;
            }
        }
    }
    return count;
}

int SearchTabPresenter::addChecked(CBSearchResultSearchDelegate& pipeline) const
{
    const int count = handOver(shownResults(), pipeline);
    // The selection is a fallback, used when no checked row was handed over, so a highlighted row
    // is not added alongside checked ones.
    if (count > 0)
        return count;
    return addSelected(pipeline);
}

int SearchTabPresenter::addCheckedOfAllQueries(CBSearchResultSearchDelegate& pipeline) const
{
    int count = 0;
    for (int row = 0; row < m_queue.count(); ++row) {
        // Queries without stored rows are skipped, including restored ones not shown yet. The
        // query searched outside the queue is not reached, since the loop walks queue rows.
        const auto rows = m_rows.find(m_queue.searchAt(row));
        if (rows != m_rows.end())
            count += handOver(rows->second, pipeline);
    }
    return count;
}

int SearchTabPresenter::addSelected(CBSearchResultSearchDelegate& pipeline) const
{
    if (!canAddBySelection(m_selected))
        return 0;
    pipeline.addToQueue(*m_selected);
    return 1;
}

bool SearchTabPresenter::canAddBySelection(const CBSearchResult* row)
{
    // A parent row stands for a whole series; it is added only when checked.
    return row && !row->shouldHideCheckBox() && !row->isLoadingCell() && !row->hasChildren() &&
           row->children().empty();
}

int SearchTabPresenter::checkedCount() const
{
    int count = 0;
    const std::function<void(const CBSearchResult&)> visit = [&](const CBSearchResult& row) {
        // Rows without children are what is counted, so a series with three of its four issues
        // checked gives 3, whatever its own mark. A checked series whose issues are not loaded
        // counts as 1.
        if (row.children().empty()) {
            count += row.isChecked() == CBSearchResult::Checked && !row.shouldHideCheckBox();
            return;
        }
        for (const auto& child : row.children())
            visit(*child);
    };
    for (const auto& row : shownResults())
        visit(*row);
    return count;
}

void SearchTabPresenter::removeAddedSearches()
{
    // Goes from the last row up, because taking a query shifts the rows after it.
    for (int row = m_queue.count() - 1; row >= 0; --row) {
        const auto rows = m_rows.find(m_queue.searchAt(row));
        if (rows == m_rows.end() || rows->second.empty())
            continue;
        bool anyAdded = false;
        bool anyChecked = false;
        const std::function<void(const CBSearchResult&)> visit = [&](const CBSearchResult& r) {
            anyAdded |= r.didAdd();
            anyChecked |= r.children().empty() && r.isChecked() == CBSearchResult::Checked;
            for (const auto& child : r.children())
                visit(*child);
        };
        for (const auto& r : rows->second)
            visit(*r);
        // A query leaves once something was added and no childless row is still checked. With five
        // issues, two added and unchecked and three that were not checked at all, it leaves; one
        // issue still checked keeps it. Its rows go through the removal handler set up in the
        // constructor.
        if (anyAdded && !anyChecked)
            m_queue.take(row);
    }
}

void SearchTabPresenter::clearCheckMarks()
{
    for (const auto& [search, rows] : m_rows) {
        for (const auto& row : rows)
            row->clearSelection();
    }
    m_results.treeChanged();
    emit shownRowsChanged();
}

bool SearchTabPresenter::saveQueue(const QString& supportFolder) const
{
    // Must be built from the same parts as in restoreQueue(), or the saved queue would not be
    // found again.
    return m_queue.save(QueueModel::queueFilePath(supportFolder, m_tabClassName));
}

int SearchTabPresenter::restoreQueue(const QString& supportFolder, OnlineEnvironment& environment)
{
    return m_queue.restore(QueueModel::queueFilePath(supportFolder, m_tabClassName), environment);
}

bool SearchTabPresenter::isShowAllRow(const CBSearchResult& row)
{
    // The marker is a detail of its own, so recognising the row does not depend on its visible
    // text.
    return row.detail(u"clickRow"_s) == u"clickRow"_s;
}

void SearchTabPresenter::addShowAllRow(CBSearchResult& series) const
{
    const QString seriesID = series.detail(u"seriesID"_s);
    // Limited to top-level series that have an ID to fetch by. The empty test must come before the
    // look at the last child, and that look makes repeated calls harmless, as reloadItem() may
    // call this for the same series again.
    if (series.parentResult() || series.children().empty() || seriesID.isEmpty() ||
        isShowAllRow(*series.children().back()))
        return;
    auto row = std::make_unique<CBSearchResultComic>(m_services);
    row->setDetail(u"seriesIssue"_s, QString::fromLatin1(kShowAllText));
    row->setDetail(u"clickRow"_s, u"clickRow"_s);
    row->setDetail(u"seriesID"_s, seriesID);
    row->setShouldHideCheckBox(true);
    row->setIsLeaf(true);
    row->setIsLoaded(true);
    row->setQueryType(-1); // fetches nothing of its own
    row->setOwner(const_cast<SearchTabPresenter*>(this));
    series.appendChild(std::move(row));
}

bool SearchTabPresenter::showAllIssues(CBSearchResult& row)
{
    // Taken first, because the given row is itself a child of the series and goes with the others
    // below. After a true answer the caller must not use the row.
    CBSearchResult* series = row.parentResult();
    if (!isShowAllRow(row) || !series ||
        (series->theSearch() && series->theSearch()->isSearching()))
        return false;
    // The rows below the series go; nothing may keep pointing at them.
    m_selected = series;
    // The whole list comes with the issues checked so far, and no others, checked.
    series->replaceChildrenKeepingChecks();
    series->setIsLoaded(false);
    series->setHasChildren(true);
    // A series search row fetches the series' whole issue list.
    series->setQueryType(ComicQuerySeriesSearch);
    // The model drops the old children before the fetch begins, so a redraw cannot reach them.
    m_results.treeChanged();
    series->fetchResult();
    emit selectionRequested(series);
    return true;
}

void SearchTabPresenter::reloadItem(CBSearchResult& result, bool clearSelection)
{
    // The changes of a daily update list only some issues of the series.
    if (result.queryType() == ComicQuerySeriesUpdates)
        addShowAllRow(result);
    if (clearSelection && m_selected == &result)
        m_selected = nullptr;
    m_results.resultChanged(result);
}

void SearchTabPresenter::setEnableSearchButton(bool enabled)
{
    emit searchButtonEnabled(enabled);
}

void SearchTabPresenter::showPreviewForItem(CBSearchResult& result)
{
    // Details that arrive for a row the user has since left do not replace the current preview.
    if (&result == m_selected)
        emit previewRequested(&result);
}

bool SearchTabPresenter::resultExistsInDatabase(const QString& onlineId) const
{
    // With no lookup set or an empty ID, the answer is that the collection does not hold the
    // issue.
    return m_services.holdsOnlineId && !onlineId.isEmpty() && m_services.holdsOnlineId(onlineId);
}

QString SearchTabPresenter::errorText(int returnCode)
{
    switch (returnCode) {
    case SearchCancelled:
        return u"Search cancelled"_s;
    case SearchTimedOut:
        return u"Request timed out"_s;
    case SearchServerError:
        return u"Search failed (Server error)"_s;
    // Any code not listed above reads as a connection problem.
    default:
        return u"Search failed (No internet connection?)"_s;
    }
}

int SearchTabPresenter::resultCount(const CBSearchResult&) const
{
    return 1;
}

void SearchTabPresenter::didShowReply(CBSearchComic&)
{
    // A reply of one series with one issue leaves no choice: that issue is checked, selected
    // and its details fetched for the preview.
    const CBSearchResult::Children& rows = shownResults();
    // A show-all row counts as a child here, so a series with one issue and that row has two
    // children and nothing is picked automatically.
    if (rows.size() != 1 || rows.front()->children().size() != 1)
        return;
    CBSearchResult& issue = *rows.front()->children().front();
    issue.setIsChecked(CBSearchResult::Checked);
    setSelectedResult(&issue);
    emit selectionRequested(&issue);
    fetchDetails(issue);
}

void SearchTabPresenter::forgetRows(const CBSearch* search)
{
    const auto rows = m_rows.find(search);
    if (rows == m_rows.end())
        return;
    // The shown query itself stays set, so callers that want nothing shown clear it themselves.
    // Erasing comes last, once neither the model nor the selection points into the rows.
    if (m_shown == search) {
        m_results.setResults(nullptr);
        m_selected = nullptr;
    }
    m_rows.erase(rows);
}

} // namespace cv

#include "moc_SearchTabPresenter.cpp"
