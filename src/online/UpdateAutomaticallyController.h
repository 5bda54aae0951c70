#pragma once

#include <QObject>
#include <QString>

#include "foundation/Scheduler.h"

#include <deque>
#include <memory>
#include <vector>

namespace cv
{

class CBSearch;
class UpdateApplier;

// The automatic update without its window: runs the queued detail queries one after another,
// has each finished one applied to its item, counts the items that changed and keeps the lines
// and bars the progress window shows. A failed query ends the run at once; the items not yet
// queried keep their values. Cancel ends the run after the query in flight, which is still
// applied.
//
// When the run is over, ended() asks the opener to save the database, reload its list and show
// the report (reportTitle(), reportMessage()); once the user answered it, the opener calls
// reportAnswered() and closes the window.
class UpdateAutomaticallyController : public QObject
{
    Q_OBJECT
public:
    // Both must outlive the controller.
    UpdateAutomaticallyController(Scheduler& scheduler, UpdateApplier& applier,
                                  QObject* parent = nullptr);
    ~UpdateAutomaticallyController() override;

    // Queues a detail query (made by its item) before the run starts.
    void addToSearchQueue(std::unique_ptr<CBSearch> search);
    void startSearching();
    // Stops the run after the query in flight.
    void cancel();
    void reportAnswered();

    bool isRunning() const { return m_running; }
    int totalSearches() const { return m_totalSearches; }
    int itemsProcessed() const { return m_itemsProcessed; }
    int itemsUpdated() const { return m_itemsUpdated; }
    int queuedCount() const { return static_cast<int>(m_searches.size()); }

    QString statusValue() const { return m_statusValue; }
    bool showStatus() const { return m_showStatus; }
    bool showIndicator() const { return m_showIndicator; }
    bool isSpinning() const { return m_isSpinning; }
    QString oneItemValue() const { return m_oneItemValue; }
    float oneItemProgress() const { return m_oneItemProgress; }
    QString allItemsValue() const { return m_allItemsValue; }
    float allItemsProgress() const { return m_allItemsProgress; }

    // The cover downloads of an item report through these while it is applied.
    void setOneItemValue(const QString& text);
    void setOneItemProgress(float progress);
    void setStatusMessage(const QString& text);

    QString reportTitle() const;
    QString reportMessage() const;

signals:
    // A line, a bar or the status changed.
    void changed();
    // The run is over: save, reload, then show the report.
    void ended();
    // The report was answered: the window closes; refreshDetails says whether items changed.
    void closeRequested(bool refreshDetails);

private:
    using SearchPtr = std::unique_ptr<CBSearch>;

    bool searchNext();
    void searchDidStartSearching(CBSearch* search, const QString& description);
    void searchDidFinish(CBSearch* search, int returnCode);
    void detailsApplied(bool itemChanged);
    void saveAndClose();

    Scheduler& m_scheduler;
    UpdateApplier& m_applier;
    std::deque<SearchPtr> m_searches;
    SearchPtr m_currentSearch;
    // Queries that have run; kept to the end, since one may be let go inside its own end notice.
    std::vector<SearchPtr> m_finished;
    ScheduledTask m_emptyRunEnd;
    int m_totalSearches = 0;
    int m_itemsProcessed = 0;
    int m_itemsUpdated = 0;
    bool m_shouldStop = false;
    bool m_running = false;
    bool m_applying = false;
    QString m_statusValue;
    bool m_showStatus = false;
    bool m_showIndicator = false;
    bool m_isSpinning = false;
    QString m_oneItemValue;
    // Why the run stopped, for its report; empty while no query failed.
    QString m_stopReason;
    float m_oneItemProgress = 0;
    QString m_allItemsValue;
    float m_allItemsProgress = 0;
};

} // namespace cv
