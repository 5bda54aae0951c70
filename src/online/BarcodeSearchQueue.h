#pragma once

#include "online/CBSearchResult.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

namespace cv
{

class CBAddController;
class CBSearchComic;

// The barcode tab's queue without its widgets: each scanned code becomes one series query,
// and the queries are served one at a time in arrival order (never two in flight). Each reply
// is parsed into result rows that the queue keeps; the checked issues (an exact reply's issue
// marked as the barcode's match) are what an add takes. Codes that arrive while the queue or an
// add is busy join the end of the queue.
class BarcodeSearchQueue : public QObject
{
    Q_OBJECT
public:
    // The services (and the owner, when one is given) must outlive the queue.
    explicit BarcodeSearchQueue(const SearchResultServices& services,
                                CBSearchResultOwner* owner = nullptr, QObject* parent = nullptr);
    ~BarcodeSearchQueue() override;

    // One query per code, spaces removed; empty codes are dropped.
    void receiveBarcodes(const QStringList& barcodes);

    bool isSearching() const { return m_running != nullptr; }
    int waitingCount() const { return static_cast<int>(m_waiting.size()); }
    // Every query served so far, in order, with the rows of its reply.
    struct Entry {
        std::unique_ptr<CBSearchComic> search;
        int returnCode = -1;
        CBSearchResult::Children results;
    };
    const std::vector<Entry>& finished() const { return m_finished; }

    // Queues the checked issues of the served queries to the pipeline; answers how many.
    int queueCheckedResults(CBAddController& controller);
    // Forgets the served queries and their rows; rows still queued for adding must be gone from
    // the pipeline first (its queue holds guarded pointers, so they are skipped).
    void clearFinished();

signals:
    void searchDidFinish(cv::CBSearchComic* search, int returnCode);
    // The last waiting query has been served.
    void queueDidEmpty();

private:
    void serveNext();
    void onFinished(int returnCode);

    const SearchResultServices& m_services;
    CBSearchResultOwner* m_owner;
    std::deque<std::unique_ptr<CBSearchComic>> m_waiting;
    std::unique_ptr<CBSearchComic> m_running;
    std::vector<Entry> m_finished;
};

} // namespace cv
