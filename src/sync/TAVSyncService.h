#pragma once

#include "sync/SyncRunControl.h"
#include "sync/TAVSyncTransport.h"
#include "sync/TAVSyncValues.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace cv::sync
{

class TAVSyncServiceDelegate;

// One incremental synchronisation with the cloud: pull the server's changes since the stored
// update count in chunks, push every changed item (and, where useful, its cover), send the
// deletions in blocks, and pull once more when another client raised the count meanwhile.
//
// start() and cancel() are called on the main thread. The run works on a thread of its own with
// its own network access; it calls the delegate on the main thread and waits for each answer, so
// the main thread must never wait for the run. A request in flight is never aborted: it ends by
// its reply or its time-out.
class TAVSyncService : public QObject, public SyncRunControl
{
    Q_OBJECT
public:
    explicit TAVSyncService(QObject* parent = nullptr);
    // Stops a run still going (silently) and waits for it; the delegate hears nothing more.
    ~TAVSyncService() override;

    void setDelegate(TAVSyncServiceDelegate* delegate) { m_delegate = delegate; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    void start(const TAVSyncParameters& parameters);
    void cancel(bool silent);
    bool isRunning() const { return m_isRunning; }
    bool isCanceled() const { return m_isCanceled; }
    int updateCount() const { return m_updateCount; }
    int progress() const { return m_progress; }
    int maxProgress() const { return m_maxProgress; }
    std::optional<TAVSyncStateData> lastSyncStateData() const { return m_lastSyncStateData; }

    // The delegate failed to keep a change it was handed (a failed save): the run ends in error
    // with this message. Called on the main thread from inside a delegate call.
    void failRun(const QString& message) override;

    using StateCompletion =
        std::function<void(const std::optional<TAVSyncStateData>&, const TAVSyncResponse&)>;
    // "getsyncstate" after the parameters' update count. Synchronous: the request and the
    // completion run on the calling thread. Asynchronous: the request runs on a thread made for
    // this call and the completion on the thread of `context`, which owns the query: its
    // destruction waits for the request and the completion no longer runs. Asynchronous needs a
    // context; without one the query runs synchronously.
    static void
    getSyncStateForParameters(const TAVSyncParameters& parameters, bool synchronous,
                              const StateCompletion& completion,
                              std::chrono::milliseconds timeout = TAVSyncTransport::kDefaultTimeout,
                              QObject* context = nullptr);

signals:
    // The run is over and isRunning() false; on the main thread, after the delegate's report.
    void runEnded();

private:
    void run(TAVSyncParameters parameters);
    void getChanges(TAVSyncTransport& transport, const TAVSyncParameters& parameters);
    // After a chunk: continue from its last record when it brought less than it announced.
    void resumeAfterShortChunk(int asked, std::optional<int> lastReceived, int chunkHighUSN);
    void push(TAVSyncTransport& transport, const TAVSyncParameters& parameters);
    void pushItem(TAVSyncTransport& transport, const TAVSyncParameters& parameters,
                  const QString& guid);
    void sendDeletes(TAVSyncTransport& transport, const TAVSyncParameters& parameters);
    // Records a request's outcome; the first error of the run is the one reported.
    void setResponse(const TAVSyncResponse& response);
    bool inError() const { return m_lastSyncResponse.isError; }
    bool stopped() const { return m_isCanceled || inError(); }
    void noteMismatch(int expected, int actual);
    void reportProgress();

    // Runs `work` on the main thread and waits for it; nothing once the engine is going away.
    void onMainThread(const std::function<void(TAVSyncServiceDelegate&)>& work);

    TAVSyncServiceDelegate* m_delegate = nullptr;
    std::chrono::milliseconds m_timeout = TAVSyncTransport::kDefaultTimeout;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_isRunning = false;
    std::atomic<bool> m_isCanceled = false;
    std::atomic<bool> m_isSilent = false;
    std::atomic<bool> m_detached = false;
    int m_updateCount = 0;
    std::atomic<int> m_progress = 0;
    std::atomic<int> m_maxProgress = 0;
    // Where the run pulls again once it is over; none while nobody else changed the collection.
    std::optional<int> m_resumeUSN;
    TAVSyncResponse m_lastSyncResponse;
    std::optional<TAVSyncResponse> m_firstError;
    std::optional<TAVSyncStateData> m_lastSyncStateData;
};

} // namespace cv::sync
