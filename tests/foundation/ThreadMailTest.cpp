#include "foundation/ThreadMail.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace cv
{
namespace
{

// Serves the main thread's events until `done` holds or two seconds pass.
template <class Pred>
bool serveUntil(Pred done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// From a worker to the main thread, queued and waiting: the work runs on the receiver's thread,
// and a waiting send returns only after it ran.
TEST(ThreadMailTest, WorkRunsOnTheReceiversThread)
{
    for (const ThreadMailMode mode : {ThreadMailMode::Queued, ThreadMailMode::Waiting}) {
        QObject receiver;
        std::atomic<QThread*> ranOn = nullptr;
        std::atomic<bool> ranBeforeReturn = false;
        std::atomic<bool> finished = false;
        // A thread the sanitizer sees joined, so the next case may reuse what this one used.
        std::thread worker([&] {
            sendToThreadOf(
                &receiver, [&] { ranOn = QThread::currentThread(); }, mode);
            ranBeforeReturn = ranOn.load() != nullptr;
            finished = true;
        });
        const bool ended = serveUntil([&] { return finished.load() && ranOn.load(); });
        worker.join();
        ASSERT_TRUE(ended);
        EXPECT_EQ(ranOn.load(), QThread::currentThread());
        if (mode == ThreadMailMode::Waiting) {
            EXPECT_TRUE(ranBeforeReturn.load());
        }
    }
}

TEST(ThreadMailTest, AWaitingSendOnTheReceiversOwnThreadRunsAtOnce)
{
    QObject receiver;
    bool ran = false;
    sendToThreadOf(
        &receiver, [&] { ran = true; }, ThreadMailMode::Waiting);
    EXPECT_TRUE(ran);
}

TEST(ThreadMailTest, NothingRunsForAReceiverGoneBeforeDelivery)
{
    auto receiver = std::make_unique<QObject>();
    bool ran = false;
    sendToThreadOf(receiver.get(), [&] { ran = true; });
    receiver.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace cv
