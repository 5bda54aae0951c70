/*
 * Runs real timers on a served event loop to check that single shots fire once, repeating tasks
 * run until cancelled, and a destroyed handle stops its task.
 */
#include "foundation/QtScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace cv
{
namespace
{

// Serves events until `done` holds or two seconds pass.
template <class Pred>
bool waitFor(Pred done)
{
    QElapsedTimer clock;
    clock.start();
    // Each pass waits at most 20 ms, so the time limit is checked even when no events arrive.
    while (!done() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

TEST(QtSchedulerTest, SingleShotRunsOnceAndRepeatingUntilCancelled)
{
    QtScheduler scheduler;
    int once = 0;
    int repeated = 0;
    auto single = scheduler.singleShot(5ms, [&] { ++once; });
    // Declared before it is assigned, because the task refers to its own handle.
    ScheduledTask repeat;
    repeat = scheduler.repeating(5ms, [&] {
        if (++repeated == 3)
            repeat.cancel(); // a task may cancel itself while it runs
    });
    ASSERT_TRUE(waitFor([&] { return once == 1 && repeated == 3; }));
    EXPECT_FALSE(single.isPending());
    EXPECT_FALSE(repeat.isPending());

    // Nothing more arrives.
    auto marker = scheduler.singleShot(30ms, [] {});
    // The 30 ms marker leaves room for several 5 ms periods, so a surplus run would be counted.
    waitFor([&] { return !marker.isPending(); });
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);
}

TEST(QtSchedulerTest, DroppedHandleCancelsTheTask)
{
    QtScheduler scheduler;
    bool ran = false;
    {
        // The handle dies at the closing brace, before any events are served.
        auto dropped = scheduler.singleShot(1ms, [&] { ran = true; });
    }
    auto marker = scheduler.singleShot(20ms, [] {});
    waitFor([&] { return !marker.isPending(); });
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace cv
