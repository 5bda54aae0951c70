#pragma once

#include "online/CBSearchResultDelegates.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace cv
{

class Alerts;
class CBAddTarget;
class CBSearch;
class CBSearchResult;

namespace model
{
class NotificationCenter;
}

// The add pipeline of an add window: the results queued for adding go through it one at a time.
// Each gets its details fetched unless it has them, its images downloaded to temporary files,
// and is then added by the document; an unexpanded series row fetches its issues and queues
// them instead. At the end of a run the document saves and "CBAddScreenFinishedAdding" is posted
// once.
//
// A series row whose issues are already loaded hands them over without a query. A result whose
// details or issues cannot be fetched (time-out, server error, a reply that is not XML, a list
// without issues) is skipped with a status line and the run goes on, so it can never stall. A
// connection failure ends the run at once: the query shows its one alert, and no later result
// tries again.
// After cancel() nothing more is added, also when images of the current result still arrive,
// and every temporary image file of the run is removed.
//
// Main thread only; each step is queued, so it runs after the notice that caused it.
class CBAddController : public QObject,
                        public CBSearchResultProgressDelegate,
                        public CBSearchResultSearchDelegate
{
    Q_OBJECT
    Q_PROPERTY(float oneItemProgress READ oneItemProgress NOTIFY progressChanged)
    Q_PROPERTY(float allItemsProgress READ allItemsProgress NOTIFY progressChanged)
    Q_PROPERTY(QString oneItemValue READ oneItemValue NOTIFY progressChanged)
    Q_PROPERTY(QString allItemsValue READ allItemsValue NOTIFY progressChanged)
public:
    static constexpr char kFinishedAddingNotification[] = "CBAddScreenFinishedAdding";

    // The target and the alerts must outlive the controller; the notification center may be
    // null.
    CBAddController(CBAddTarget& target, Alerts& alerts,
                    model::NotificationCenter* notifications = nullptr, QObject* parent = nullptr);
    ~CBAddController() override;

    // Queues a result not yet queued in this run; the result must stay alive until it is added
    // (a result destroyed meanwhile is skipped).
    void addToQueue(CBSearchResult& result) override;
    // Starts a run over the queue; with an empty queue tells the user there is nothing to add.
    void startAdding();
    // Takes the next queued result; false when the queue is empty.
    bool addNext() override;
    void cancel();

    bool isRunning() const { return m_running; }
    int queueLength() const { return static_cast<int>(m_queue.size()); }
    int totalAdds() const { return m_totalAdds; }
    int itemProcessed() const { return m_itemProcessed; }
    int addedCount() const { return m_addedCount; }
    // Results of the last run left out because their fetch failed or found nothing to add, and
    // why the last of them was.
    int skippedCount() const { return m_skippedCount; }
    QString lastSkipReason() const { return m_lastSkipReason; }
    // Why the last run stopped before its end (the server could not be reached); empty when it
    // ran to its end or the user cancelled it.
    QString stopReason() const { return m_stopReason; }
    // The run's outcome in one line for the status line: how many were added, left out, and
    // why it stopped.
    QString summaryText() const;
    // The comics of the run that ends now became the sections of one new paperback: the
    // collection gained that one comic, and the summary says so.
    void noteMergedIntoPaperback(int comics);

    float oneItemProgress() const { return m_oneItemProgress; }
    float allItemsProgress() const { return m_allItemsProgress; }
    QString oneItemValue() const { return m_oneItemValue; }
    QString allItemsValue() const { return m_allItemsValue; }

    bool doNotOpenEditScreen() const { return m_doNotOpenEditScreen; }
    void setDoNotOpenEditScreen(bool value) { m_doNotOpenEditScreen = value; }
    bool doNotCloseScreen() const { return m_doNotCloseScreen; }
    void setDoNotCloseScreen(bool value) { m_doNotCloseScreen = value; }

    // Progress-delegate side of the image chain.
    void didFinishDownloading(CBSearchResult& result) override;
    void setOneItemValue(const QString& value) override;
    void setOneItemProgress(float progress) override;

signals:
    void progressChanged();
    // The progress sheet opens and ends with the run.
    void runDidStart();
    void runDidEnd();
    // A result the run added, and one it skipped with the reason shown in the status line.
    void resultAdded(cv::CBSearchResult* result);
    void resultSkipped(cv::CBSearchResult* result, const QString& reason);
    void addScreenFinishedAdding();

private:
    void queueAddCurrentResult();
    void addCurrentResult();
    void onFetchFinished(CBSearchResult* result, int returnCode);
    void stopAfterFailure(CBSearch* search);
    void stopAfterCoverFailure(CBSearchResult& result);
    void skipCurrent(const QString& reason);
    void finishRun();
    void setAllItemsValue(const QString& value);
    void forgetCurrent();

    CBAddTarget& m_target;
    Alerts& m_alerts;
    model::NotificationCenter* m_notifications;
    QList<QPointer<CBSearchResult>> m_queue;
    QPointer<CBSearchResult> m_currentResult;
    QString m_oneItemValue;
    QString m_allItemsValue;
    float m_oneItemProgress = 0;
    float m_allItemsProgress = 0;
    int m_totalAdds = 0;
    int m_itemProcessed = 0;
    int m_addedCount = 0;
    int m_skippedCount = 0;
    QString m_lastSkipReason;
    int m_declinedCount = 0;
    // Comics of the last run merged into one paperback; 0 when the run kept them single.
    int m_mergedCount = 0;
    QString m_lastDeclineReason;
    QString m_stopReason;
    bool m_shouldStop = false;
    bool m_running = false;
    bool m_doNotOpenEditScreen = false;
    bool m_doNotCloseScreen = false;
};

} // namespace cv
