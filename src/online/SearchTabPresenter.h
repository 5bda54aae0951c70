#pragma once

#include "online/CBSearchComic.h"
#include "online/CBSearchResult.h"
#include "online/QueueModel.h"
#include "online/ResultTreeModel.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <unordered_map>

namespace cv
{

// One tab of the add window without its widgets: a queue of comic queries served one at a time
// in queue order, the result rows of each served query, the query whose rows are shown, the
// selected row and the hand-over of checked rows to the add pipeline. The tab owns the rows of
// its queries and is their owner for redraws. Subclasses say how a row counts in the status text
// and what happens once a reply is shown.
//
// Main thread only.
class SearchTabPresenter : public QObject, public CBSearchResultOwner
{
    Q_OBJECT

public:
    // `tabClassName` names the tab's cached queue file.
    SearchTabPresenter(QString tabClassName, const SearchResultServices& services,
                       QObject* parent = nullptr);
    ~SearchTabPresenter() override;

    QString tabClassName() const { return m_tabClassName; }
    QueueModel& queue() { return m_queue; }
    ResultTreeModel& results() { return m_results; }

    // --- Queue -------------------------------------------------------------------------------
    // Appends a query, not started; answers its row.
    int enqueue(std::unique_ptr<CBSearchComic> search);
    // Starts a pass over every query of the queue not searched yet, one at a time, in order.
    void searchAll();
    // Searches one queued query now (a double click); a searched one shows its rows again.
    void searchRow(int row);
    // Stops the running query and the pass.
    void cancel();
    // A pass over the given queue rows only, in queue order; rows already searched are skipped.
    void searchSelected(const QList<int>& rows);
    // Takes the given queries out of the queue (a running one is cancelled first), with their
    // rows.
    void removeSearches(const QList<int>& rows);
    // The given queries become "Not Searched" without rows; added ones then leave the queue.
    void resetSearches(const QList<int>& rows);
    bool isSearching() const { return m_running != nullptr; }
    // The query asked now; null between queries.
    CBSearchComic* runningQuery() const { return m_running; }
    bool isPassRunning() const { return m_passRunning; }

    // --- Shown rows --------------------------------------------------------------------------
    // Shows the rows of a queued query; a query searched before the queue was stored has its
    // reply read again, without a request.
    void showQuery(int row);
    CBSearchComic* shownQuery() const { return m_shown; }
    const CBSearchResult::Children& shownResults() const;
    CBSearchResult* selectedResult() const { return m_selected; }
    void setSelectedResult(CBSearchResult* result);
    // Expanding a row whose children are not loaded fetches them.
    virtual void expand(CBSearchResult& result);
    // The outline opened the row again after its rows were redrawn: its issues are fetched only
    // when it has none, whatever the tab does for a user's own opening.
    void reopen(CBSearchResult& result) { SearchTabPresenter::expand(result); }
    // Fetches an issue's details for the preview, unless it has them or is fetching them.
    static void fetchDetails(CBSearchResult& issue);

    // --- Show-all row ------------------------------------------------------------------------
    // The last child of a series row whose reply listed only some of its issues; a double click
    // on it fetches every issue of the series in place of those.
    static constexpr char kShowAllText[] = "Double click to show all issues";
    static bool isShowAllRow(const CBSearchResult& row);
    // Fetches all issues of the show-all row's series; false for any other row. The row itself
    // is gone afterwards.
    bool showAllIssues(CBSearchResult& row);

    // --- Adding ------------------------------------------------------------------------------
    // Hands the checked rows to the pipeline: checked top-level rows whole, else their checked
    // children; with none checked, the selected row when it has a check box. Answers how many.
    int addChecked(CBSearchResultSearchDelegate& pipeline) const;
    // As addChecked() over the rows of every searched query of the queue.
    int addCheckedOfAllQueries(CBSearchResultSearchDelegate& pipeline) const;
    // An issue row the selection may add: one with a check box and no children of its own.
    static bool canAddBySelection(const CBSearchResult* row);
    // Hands the selected row over; 0 when nothing addable is selected.
    int addSelected(CBSearchResultSearchDelegate& pipeline) const;
    // Checked issues in the shown rows (what the paperback button needs two of).
    int checkedCount() const;
    // After an add run: queries whose rows were all added leave the queue, with their rows.
    virtual void removeAddedSearches();
    // Shows the issues the user's in-database filter keeps (read from the user defaults).
    void applyInDatabaseFilter();

    // --- Cached queue ------------------------------------------------------------------------
    virtual bool saveQueue(const QString& supportFolder) const;
    virtual int restoreQueue(const QString& supportFolder, OnlineEnvironment& environment);

    // --- Row owner ---------------------------------------------------------------------------
    void reloadItem(CBSearchResult& result, bool clearSelection) override;
    void setEnableSearchButton(bool enabled) override;
    void showPreviewForItem(CBSearchResult& result) override;
    bool resultExistsInDatabase(const QString& onlineId) const override;

    // The error row text of a failed query.
    static QString errorText(int returnCode);
    // The status text of a failed query: what failed, as the query saw it.
    static QString failureStatus(const CBSearch& search, int returnCode);

signals:
    void shownRowsChanged();
    void selectionRequested(cv::CBSearchResult* result);
    void expansionRequested(cv::CBSearchResult* result);
    void previewRequested(cv::CBSearchResult* result);
    void searchingChanged(bool searching);
    void searchButtonEnabled(bool enabled);
    // A pass ended with exactly one query that found nothing: the user may report it.
    void missingResultReportOffered(cv::CBSearchComic* search);
    void passEnded();

protected:
    // How many results a top-level row stands for in the status text.
    virtual int resultCount(const CBSearchResult& row) const;
    // After a reply's rows are shown; the query is still the one shown.
    virtual void didShowReply(CBSearchComic& search);
    // Whether a parsed top-level row is shown; every row counts in the status text.
    virtual bool keepsRow(const CBSearchResult& /*row*/) const { return true; }
    // A query failed: by default one error row without a check box replaces the rows.
    virtual void didFailReply(CBSearchComic& search, int returnCode);
    // Whether the series rows of a reply end with the show-all row.
    virtual bool addsShowAllRows() const { return false; }
    // Appends the show-all row to a series row with children, once.
    void addShowAllRow(CBSearchResult& series) const;
    // Whether a pass with one query that found nothing offers to report it.
    virtual bool offersMissingReport() const { return true; }
    // Stops the running query at once: the pass is over, the rows shown stay, and the query's
    // late end notice changes nothing.
    void abandonSearch();
    // Searches a query at once without queueing it; it takes the place of the last such query
    // and its rows.
    void searchOutsideQueue(std::unique_ptr<CBSearchComic> search);
    // Shows a queued query whose reply was stored rather than just received: its rows are read
    // again and its status counts them as a fresh reply's would.
    void showStoredReply(int row);
    // After an add run on a tab that keeps its rows: every check mark of every query's rows is
    // cleared, and the rows are drawn again.
    void clearCheckMarks();
    // Shows `rows` as the rows of a query (which need not be queued).
    void showRows(CBSearchComic& search, CBSearchResult::Children rows);
    const SearchResultServices& services() const { return m_services; }

private:
    void serveNext();
    // The pass searches no further query once the running one has ended.
    void stopPass();
    void start(CBSearchComic& search);
    void onSearchFinished(CBSearch* search, int returnCode);
    void takeReply(CBSearchComic& search, int returnCode);
    // Shows the failure rows and ends the query's progress text with `status`.
    void failReply(CBSearchComic& search, int returnCode, const QString& status);
    // Parses the query's reply into its rows; answers the status count of all parsed rows, or
    // nothing when the reply gave no rows.
    std::optional<int> parseReply(CBSearchComic& search);
    void endPass();
    void forgetRows(const CBSearch* search);
    // Hands the checked rows over, leaving out the issues the in-database filter hides.
    int handOver(const CBSearchResult::Children& rows,
                 CBSearchResultSearchDelegate& pipeline) const;

    QString m_tabClassName;
    const SearchResultServices& m_services;
    QueueModel m_queue;
    ResultTreeModel m_results;
    // The query searched outside the queue, if any; declared before the rows, which go first.
    std::unique_ptr<CBSearchComic> m_outside;
    std::unordered_map<const CBSearch*, CBSearchResult::Children> m_rows;
    QPointer<CBSearchComic> m_running;
    QPointer<CBSearchComic> m_shown;
    // The shown query is on its way out of the queue.
    bool m_shownLeaving = false;
    CBSearchResult* m_selected = nullptr;
    bool m_passRunning = false;
    // The queries a search-selected pass serves; empty for a pass over the whole queue.
    QList<QPointer<CBSearchComic>> m_passOnly;
    int m_passNoResults = 0;
    QPointer<CBSearchComic> m_lastNoResult;
};

} // namespace cv
