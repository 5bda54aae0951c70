#include "foundation/ThreadMail.h"

#include "foundation/ThreadHandoff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace cv
{
namespace
{

// What the sending and the receiving thread share: the work, and whether it has run.
struct Envelope {
    std::mutex mutex;
    std::condition_variable delivered;
    std::function<void()> work;
    bool done = false;
};

// Lives on the receiver's thread only to be woken there once. Qt's wake-up is invisible to the
// thread sanitizer, so the letter is marked as handed over once it is complete.
class Letter final : public QObject
{
public:
    Letter(QObject* receiver, std::shared_ptr<Envelope> envelope)
        : m_receiver(receiver)
        , m_envelope(std::move(envelope))
    {
    }

    static constexpr QEvent::Type kDeliver = QEvent::User;

protected:
    // Reached straight from Qt's event dispatch, which reads nothing of ours before it.
    void customEvent(QEvent* event) override
    {
        CV_HANDOFF_RECEIVE(this);
        if (event->type() == kDeliver)
            deliver();
    }

private:
    void deliver()
    {
        std::function<void()> work;
        {
            const std::lock_guard lock(m_envelope->mutex);
            work = std::move(m_envelope->work);
        }
        if (m_receiver && work)
            work();
        {
            const std::lock_guard lock(m_envelope->mutex);
            m_envelope->done = true;
        }
        m_envelope->delivered.notify_all();
        deleteLater();
    }

    QPointer<QObject> m_receiver;
    std::shared_ptr<Envelope> m_envelope;
};

} // namespace

void sendToThreadOf(QObject* receiver, std::function<void()> work, ThreadMailMode mode)
{
    if (!receiver || !work)
        return;
    QThread* target = receiver->thread();
    if (mode == ThreadMailMode::Waiting && target == QThread::currentThread()) {
        work();
        return;
    }
    auto envelope = std::make_shared<Envelope>();
    {
        const std::lock_guard lock(envelope->mutex);
        envelope->work = std::move(work);
    }
    auto* letter = new Letter(receiver, envelope);
    letter->moveToThread(target);
    auto* wakeUp = new QEvent(Letter::kDeliver);
    // Everything of the letter is written: the receiving thread starts reading it from here.
    CV_HANDOFF_SEND(letter);
    QCoreApplication::postEvent(letter, wakeUp);
    if (mode == ThreadMailMode::Queued)
        return;
    std::unique_lock lock(envelope->mutex);
    envelope->delivered.wait(lock, [&envelope] { return envelope->done; });
}

} // namespace cv
