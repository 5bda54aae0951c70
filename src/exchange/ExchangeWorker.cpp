/*
 * Runs one job at a time on its own thread and brings its results back to the owner's thread.
 * start() gives each job a new CancelRelay and a background context; post() collects calls under a
 * lock for runPosted(); and the end of the thread, noticed by signal or by wait(), leads to
 * threadEnded(), which runs the remaining calls and then emits done(). A null m_thread means that
 * no job is running, which makes a late signal harmless.
 */
#include "exchange/ExchangeWorker.h"

#include "foundation/ThreadHandoff.h"
#include "model/store/Context.h"

#include <QThread>

namespace cv::exchange
{

void CancelRelay::cancel()
{
    const std::lock_guard lock(m_mutex);
    m_cancelled = true;
    // Called with the lock held, so setStop() cannot withdraw the function while it runs. The
    // function must not call back into this relay, as the mutex is not recursive.
    if (m_stop)
        m_stop();
}

bool CancelRelay::cancelled() const
{
    const std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void CancelRelay::setStop(std::function<void()> stop)
{
    const std::lock_guard lock(m_mutex);
    m_stop = std::move(stop);
    if (m_cancelled && m_stop)
        m_stop();
}

ExchangeWorker::ExchangeWorker(model::Context& main, QObject* parent)
    : QObject(parent)
    , m_store(main.store())
    , m_mapping(main.mapping())
    , m_environment(main.environment())
{
}

ExchangeWorker::~ExchangeWorker()
{
    stop();
}

void ExchangeWorker::stop()
{
    if (!m_thread)
        return;
    m_cancel->cancel();
    m_thread->wait();
    CV_HANDOFF_RECEIVE(m_cancel.get());
    m_thread.reset();
    // Drops what the job posted; a runPosted() already queued then finds an empty list.
    const std::lock_guard lock(m_postedMutex);
    m_posted.clear();
}

void ExchangeWorker::post(std::function<void()> call)
{
    bool first = false;
    {
        const std::lock_guard lock(m_postedMutex);
        // Only the call that finds the list empty queues an event: three posts before it runs need
        // one wake-up.
        first = m_posted.empty();
        m_posted.push_back(std::move(call));
    }
    // One wake-up runs everything posted until it runs.
    if (first)
        QMetaObject::invokeMethod(this, "runPosted", Qt::QueuedConnection);
}

void ExchangeWorker::runPosted()
{
    std::vector<std::function<void()>> calls;
    {
        const std::lock_guard lock(m_postedMutex);
        // Swapped out and run without the lock, so a call may itself post again without a
        // deadlock.
        calls.swap(m_posted);
    }
    for (const std::function<void()>& call : calls)
        call();
}

bool ExchangeWorker::start(Job job)
{
    if (m_thread)
        return false;
    m_cancel = std::make_shared<CancelRelay>();
    m_thread.reset(QThread::create([job = std::move(job), cancel = m_cancel, &store = m_store,
                                    &mapping = m_mapping, environment = m_environment] {
        {
            // The inner scope destroys the context on this thread before the hand-off and before
            // the thread finishes.
            model::Context background(store, mapping, model::Context::Role::Background);
            background.setEnvironment(environment);
            job(background, *cancel);
            cancel->setStop({});
        }
        // What the job left (its outcome) is read on the owner's thread once this one ended.
        CV_HANDOFF_SEND(cancel.get());
    }));
    m_thread->setObjectName(QStringLiteral("exchange"));
    // The thread's finished signal comes from the worker thread: queued to this one.
    connect(m_thread.get(), &QThread::finished, this, &ExchangeWorker::threadEnded,
            Qt::QueuedConnection);
    m_thread->start();
    return true;
}

void ExchangeWorker::cancel()
{
    if (m_cancel)
        m_cancel->cancel();
}

void ExchangeWorker::wait()
{
    if (!m_thread)
        return;
    m_thread->wait();
    // Called directly, so done() is emitted before wait() returns, without needing the event loop.
    threadEnded();
}

void ExchangeWorker::threadEnded()
{
    // A wait() may have reported the job already.
    if (!m_thread)
        return;
    // finished is emitted shortly before the thread has really ended, and destroying a QThread
    // that still runs aborts the program.
    m_thread->wait();
    CV_HANDOFF_RECEIVE(m_cancel.get());
    // Reset before done(), so isRunning() is already false for listeners and they may start the
    // next job.
    m_thread.reset();
    runPosted();
    emit done();
}

} // namespace cv::exchange

#include "moc_ExchangeWorker.cpp"
