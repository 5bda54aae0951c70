#pragma once

#include "document/SearchQueue.h"
#include "online/CBSearchResult.h"

#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace cv
{

class CBSearch;
class CBSearchComic;
class LinkTarget;

// The link window without its widgets: a queue of match queries, one per unlinked item or
// paperback section, run one at a time against the online database; the matches of each with
// at most one checked (the radio rule, the "None" row checking none); Link writing the checked
// match's online id into the item; in link-and-update mode the match's details taken into the
// item afterwards, fetched one query at a time. When nothing is left to link or update the
// controller asks to close with OK.
//
// Rows that only carry a message (a failed query) have a hidden checkbox and no online id: they
// are never checked by the controller and never linked. Main thread only.
class LinkController : public QObject, public CBSearchResultOwner
{
    Q_OBJECT
public:
    // One query of the queue with what it found; `hasList` tells "searched, no list" apart
    // from an empty list.
    struct Entry {
        document::QueuedSearch target;
        std::unique_ptr<CBSearchComic> search;
        CBSearchResult::Children results;
        bool hasList = false;
        // Why the last search of the entry failed; empty after one that was answered.
        QString failure;
    };

    // Buttons as the window shows them.
    struct Buttons {
        bool search = false;
        bool skip = false;
        bool link = false;
        bool linkAll = false;
        bool stop = false;
        bool searchAllIsStop = false;
    };

    // Everything given must outlive the controller.
    LinkController(const SearchResultServices& services, LinkTarget& target,
                   QObject* parent = nullptr);
    ~LinkController() override;

    // --- Filling and opening ------------------------------------------------------------------
    void addToSearchQueue(const document::QueuedSearch& target);
    void addToSearchQueue(const document::QueuedSearch& target,
                          std::unique_ptr<CBSearchComic> search);
    void setShouldLinkAndUpdate(bool linkAndUpdate) { m_linkAndUpdate = linkAndUpdate; }
    bool shouldLinkAndUpdate() const { return m_linkAndUpdate; }
    // Selects the query at `index` (clamped) and starts it when it never ran; with nothing left
    // to do the controller asks to close.
    void autoSelectSearch(int index = 0);

    // --- Queue --------------------------------------------------------------------------------
    int queueCount() const { return static_cast<int>(m_queue.size()); }
    const Entry& entryAt(int row) const { return *m_queue.at(static_cast<size_t>(row)); }
    int selectedRow() const;
    const Entry* selectedEntry() const { return m_selected; }
    // The queue rows the user has selected; the first one also becomes the shown query.
    void setSelectedRows(const QList<int>& rows);
    QList<int> selectedRows() const;
    QString statusColumnText(int row) const;
    int pendingUpdateCount() const { return static_cast<int>(m_pendingUpdates.size()); }

    // --- Runs and steps -------------------------------------------------------------------------
    void searchSelected();
    // Also the Stop of a running run: the run ends after the query in flight.
    void searchAll();
    void stop();
    void skipSelected();
    void linkSelected();
    void linkAll();
    void removeSelected();
    void resetSelected();
    void cancel();

    // --- Criteria -----------------------------------------------------------------------------
    // The shown query's series title and issue number, remembered for updateCriteria().
    bool beginCriteria(QString* seriesTitle, QString* issueNumber);
    // Takes changed texts into the shown query, which is then to be searched again; answers
    // whether anything changed.
    bool updateCriteria(const QString& seriesTitle, const QString& issueNumber);

    // --- Results of the shown query (row 0 is the "None" row) -----------------------------------
    int resultRowCount() const;
    CBSearchResult* resultAtRow(int row) const;
    QString noneRowText() const;
    bool noneRowChecked() const;
    bool noneRowCheckable() const;
    bool isRowCheckable(int row) const;
    // The radio rule: a result row becomes the one checked result, row 0 checks none.
    void checkRow(int row);
    // A click in the result table: checks the row like checkRow() and shows it.
    void selectResultRow(int row);
    // A double click: checks the row and fetches its details for the preview.
    void resultDoubleClicked(int row);
    CBSearchResult* selectedResult() const { return m_selectedResult; }
    // Fetches the details of the selected result for its preview.
    void fetchSelectedResultDetails();

    // --- Status -------------------------------------------------------------------------------
    QString statusValue() const { return m_statusValue; }
    // Progress of an item taking its match's covers, shown in the status line.
    void setOneItemValue(const QString& text) { setStatus(text, true); }
    bool isSpinning() const { return m_isSpinning; }
    bool isSearching() const { return m_isSearching; }
    bool isRunning() const { return m_searching; }
    // A match query or a detail query is in flight, a run goes on, or an item is still taking
    // a match's details with their covers.
    bool isBusy() const
    {
        return m_queueQueryInFlight || m_detailSearch || m_searching || m_applying > 0;
    }
    Buttons buttons() const;
    bool isSearchLinkable(const Entry& entry) const;

    static QString failureText(int returnCode);

signals:
    // The queue, a status or the shown results changed: the window redraws its tables.
    void changed();
    // The local or the result preview is to be shown again.
    void localPreviewChanged();
    void resultPreviewChanged();
    // Nothing is left to link or update (true), or the user cancelled (false).
    void closeRequested(bool committed);

private:
    using EntryPtr = std::unique_ptr<Entry>;

    Entry* entryFor(const CBSearch* search) const;
    std::unique_ptr<CBSearchResult> messageEntry(int returnCode) const;
    int indexOf(const Entry* entry) const;
    void loadSelectedResults();
    void startSearchFor(Entry* entry);
    void searchNextUnsearched();
    void searchDidStartSearching(CBSearch* search, const QString& description);
    void queueSearchDidFinish(CBSearch* search, int returnCode);
    // Shows a failed search of the entry: its message row, its failure and the status line.
    void failEntry(Entry& entry, int returnCode, const QString& failure);
    void takeReply(Entry& entry, int returnCode);
    void afterFinish();
    void linkSearches();
    bool linkEntry(Entry& entry);
    void updateLinkedEntry(EntryPtr entry, CBSearchResult& result);
    void searchNextUnsearchedForUpdate();
    void startUpdateFetch(Entry& entry, CBSearchResult& result);
    void detailSearchDidFinish(CBSearch* search, int returnCode);
    void previewDetailsFinished(int returnCode, const QString& reply);
    void updateDetailsFinished(int returnCode, const QString& reply);
    void applyDetails(const Entry& entry, CBSearchResult& details, std::function<void()> then);
    void continueUpdates();
    void startDetailSearch(CBSearchResult& result);
    // Makes `search` the one detail query, for the update after a link (`forUpdate`) or for the
    // preview.
    void runDetailSearch(std::unique_ptr<CBSearch> search, CBSearchResult& result, bool forUpdate);
    void dropDetailSearch();
    void uncheckAll();
    void forgetResults(Entry& entry);
    void retire(Entry* entry);
    CBSearchResult* linkableResult(const Entry& entry) const;
    void setStatus(const QString& text, bool spinning = false);
    void closeWhenDone();
    std::vector<Entry*> entriesOfSelectedRows() const;
    std::vector<EntryPtr> takeEntries(const std::vector<Entry*>& entries);

    const SearchResultServices& m_services;
    LinkTarget& m_target;
    std::vector<EntryPtr> m_queue;
    std::vector<Entry*> m_runList;
    // Linked queries waiting for their details; the first one's fetch is the one in flight.
    std::deque<EntryPtr> m_pendingUpdates;
    Entry* m_selected = nullptr;
    CBSearchResult* m_selectedResult = nullptr;
    QList<const Entry*> m_selectedRows;
    std::unique_ptr<CBSearch> m_detailSearch;
    CBSearchResult* m_detailResult = nullptr;
    bool m_detailForUpdate = false;
    // Queries, entries and result lists let go of while the window is open. Kept to its end: a
    // query may be let go inside its own end notice, and a result may be the one a fetch fills.
    std::vector<std::unique_ptr<CBSearch>> m_finished;
    std::vector<EntryPtr> m_retired;
    std::vector<CBSearchResult::Children> m_retiredResults;
    QString m_criteriaSeriesTitle;
    QString m_criteriaIssueNumber;
    QString m_statusValue;
    bool m_isSpinning = false;
    bool m_isSearching = false;
    bool m_searching = false;
    bool m_shouldStop = false;
    bool m_linkAndUpdate = false;
    bool m_windowJustOpened = true;
    CBSearch* m_queueQueryInFlight = nullptr;
    bool m_closed = false;
    // Items taking a match's details whose covers are still being fetched.
    int m_applying = 0;
};

} // namespace cv
