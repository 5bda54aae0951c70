#include "model/core/NotificationCenter.h"
#include "support/model/NotificationRecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace cv::model;
using cv::model::test::NotificationRecorder;

TEST(NotificationCenter, DeliversOnTheMainThreadAtOnceOrQueued)
{
    NotificationCenter center;
    NotificationRecorder recorder(center, QStringLiteral("CBDetermingSyncStatus"));
    NotificationRecorder other(center, QStringLiteral("Other"));

    center.post(QStringLiteral("CBDetermingSyncStatus"), nullptr, {{QStringLiteral("n"), 1}});
    ASSERT_EQ(recorder.received.size(), 1U); // same thread: synchronous
    EXPECT_EQ(recorder.received[0].userInfo.value(QStringLiteral("n")).toInt(), 1);

    std::thread worker([&] { center.post(QStringLiteral("CBDetermingSyncStatus")); });
    worker.join();
    EXPECT_EQ(recorder.received.size(), 1U); // queued, not yet delivered
    QElapsedTimer timer;
    timer.start();
    while (recorder.received.size() < 2 && timer.elapsed() < 5000)
        QCoreApplication::processEvents();
    ASSERT_EQ(recorder.received.size(), 2U);
    EXPECT_EQ(recorder.threads[1], QCoreApplication::instance()->thread());
    EXPECT_TRUE(other.received.empty());
}

// A worker that posts the same notice per item under a hold wakes the main thread once per
// flush; distinct notices each arrive, in their order; the end of the hold sends what is left.
TEST(NotificationCenter, AHoldSendsEachDistinctNoticeOncePerFlush)
{
    NotificationCenter center;
    NotificationRecorder status(center, QStringLiteral("CBDetermingSyncStatus"));
    NotificationRecorder other(center, QStringLiteral("Other"));
    std::thread worker([&] {
        NotificationCenter::Hold hold(center);
        for (int i = 0; i < 500; ++i)
            center.post(QStringLiteral("CBDetermingSyncStatus"), nullptr,
                        {{QStringLiteral("object"), 0}});
        center.post(QStringLiteral("Other"), nullptr, {{QStringLiteral("n"), 1}});
        center.post(QStringLiteral("Other"), nullptr, {{QStringLiteral("n"), 2}});
        hold.flush();
        for (int i = 0; i < 500; ++i)
            center.post(QStringLiteral("CBDetermingSyncStatus"), nullptr,
                        {{QStringLiteral("object"), 0}});
    });
    worker.join();
    QElapsedTimer timer;
    timer.start();
    while (status.received.size() < 2 && timer.elapsed() < 5000)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(status.received.size(), 2U);
    ASSERT_EQ(other.received.size(), 2U);
    EXPECT_EQ(other.received[0].userInfo.value(QStringLiteral("n")).toInt(), 1);
    EXPECT_EQ(other.received[1].userInfo.value(QStringLiteral("n")).toInt(), 2);
    // On the main thread a hold changes nothing: posts are delivered at once.
    NotificationCenter::Hold mainHold(center);
    center.post(QStringLiteral("Other"));
    EXPECT_EQ(other.received.size(), 3U);
}

TEST(NotificationCenter, SenderFilterAndRemovalDuringDelivery)
{
    NotificationCenter center;
    int a = 0;
    int b = 0;
    int mine = 0;
    const int sender = 0;
    ObserverHandle second;
    const ObserverHandle first = center.addObserver(QStringLiteral("N"), [&](const Notification&) {
        ++a;
        second.reset(); // removed by an earlier observer: not called
    });
    second = center.addObserver(QStringLiteral("N"), [&](const Notification&) { ++b; });
    const ObserverHandle third = center.addObserver(
        QStringLiteral("N"), [&](const Notification&) { ++mine; }, &sender);
    center.post(QStringLiteral("N"));
    center.post(QStringLiteral("N"), &sender);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(mine, 1);
}

TEST(NotificationCenter, AnEndedRegistrationIsNeverCalled)
{
    NotificationCenter center;
    int kept = 0;
    int dropped = 0;
    const ObserverHandle keep =
        center.addObserver(QStringLiteral("N"), [&](const Notification&) { ++kept; });
    {
        const ObserverHandle gone =
            center.addObserver(QStringLiteral("N"), [&](const Notification&) { ++dropped; });
        center.post(QStringLiteral("N"));
    }
    center.post(QStringLiteral("N"));
    // Queued from another thread while registered, delivered after the registration ended.
    auto late = std::make_unique<ObserverHandle>(
        center.addObserver(QStringLiteral("N"), [&](const Notification&) { ++dropped; }));
    std::thread worker([&] { center.post(QStringLiteral("N")); });
    worker.join();
    late.reset();
    QElapsedTimer timer;
    timer.start();
    while (kept < 3 && timer.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_EQ(kept, 3);
    EXPECT_EQ(dropped, 1); // only the first post, while it was registered
}

TEST(NotificationCenter, AHandleMayOutliveTheCenter)
{
    auto center = std::make_unique<NotificationCenter>();
    ObserverHandle outliving = center->addObserver(QStringLiteral("N"), [](const Notification&) {});
    EXPECT_TRUE(outliving.isActive());
    center.reset();
    EXPECT_FALSE(outliving.isActive());
    outliving.reset(); // harmless: the center is gone
}

// A reset on one thread waits for the observer's call in progress on another: once reset() has
// returned, the observer's owner may go.
TEST(ObserverList, ResetWaitsForACallInProgressOnAnotherThread)
{
    using Entry = std::function<void()>;
    const auto list = cv::model::ObserverList<Entry>::create();
    std::atomic<bool> inside{false};
    std::atomic<bool> entered{false};
    cv::model::ObserverHandle handle = list->add([&] {
        inside = true;
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        inside = false;
    });
    std::thread poster([&] { list->forEach([](const Entry& call) { call(); }); });
    while (!entered)
        std::this_thread::yield();
    handle.reset();
    EXPECT_FALSE(inside) << "the observer still ran after its handle was reset";
    poster.join();

    // An observer may end its own registration while it runs.
    cv::model::ObserverHandle self;
    self = list->add([&] { self.reset(); });
    list->forEach([](const Entry& call) { call(); });
    EXPECT_FALSE(self.isActive());
}
