#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace cv::model
{
class Context;
class ModelEnvironment;
class SchemaMapping;
class Store;
} // namespace cv::model

namespace cv::exchange
{

// The way from the owner's Cancel to a job running on the worker thread: the job names what
// stops it while it can be reached; a cancel that comes before, or while nothing is named, is
// kept and passed on at once when something is.
class CancelRelay
{
public:
    // Thread-safe.
    void cancel();
    bool cancelled() const;
    // The job's own stop, called on the cancelling thread; empty when the job can no longer be
    // stopped (it is about to go).
    void setStop(std::function<void()> stop);

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    std::function<void()> m_stop;
};

// One long exchange job (an export or an import) on a thread of its own, with a background
// context of the open database made on that thread and gone before the job is reported done.
// What the job saves reaches the main context as any other context's save does. The worker is
// owned on the main thread; its destructor cancels a running job and waits for it.
class ExchangeWorker final : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<void(model::Context& background, CancelRelay& cancel)>;

    // The store, mapping and environment of `main`, read now on the main thread.
    explicit ExchangeWorker(model::Context& main, QObject* parent = nullptr);
    ~ExchangeWorker() override;

    // Runs `job` on the worker thread; false (and nothing runs) while a job is running.
    bool start(Job job);
    void cancel();
    bool isRunning() const { return m_thread != nullptr; }
    // Blocks until the running job has returned and its context is gone, then says done.
    void wait();
    // Cancels the running job and blocks until it is gone, without saying done: for an owner
    // that is going (whatever listens may be going with it).
    void stop();
    // Thread-safe: runs `call` on the owner's thread, in the order of posting, before done.
    // The calls go through a queue of our own under a lock, so every hand-over is one the
    // thread sanitizer sees.
    void post(std::function<void()> call);

signals:
    // On the owner's thread, after the job returned and its context was destroyed.
    void done();

private:
    Q_INVOKABLE void runPosted();
    void threadEnded();

    model::Store& m_store;
    const model::SchemaMapping& m_mapping;
    model::ModelEnvironment* m_environment;
    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<CancelRelay> m_cancel;
    std::mutex m_postedMutex;
    std::vector<std::function<void()>> m_posted;
};

} // namespace cv::exchange
