/*
 * Runs the thread check on the test's own thread, where it must pass, and on a worker, where it
 * must throw.
 */
#include "foundation/MainThread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

TEST(MainThread, AssertThrowsOnlyOffTheMainThread)
{
    EXPECT_NO_THROW(cv::assertIsMainThread());

    std::string reason;
    bool thrown = false;
    std::thread worker([&] {
        try {
            cv::assertIsMainThread();
        } catch (const cv::IsNotMainThread& error) {
            thrown = true;
            reason = error.what();
        }
    });
    // Joining first makes the worker's writes to both locals visible here.
    worker.join();
    EXPECT_TRUE(thrown);
    EXPECT_EQ(reason, "Needs to be run in the main thread!");
    EXPECT_STREQ(cv::IsNotMainThread::name(), "IsNotMainThread");
}
