// avahi's main loop on Qt's without a daemon: a watch that fires, and the watches and time-outs
// avahi frees, inside their own callbacks or with no later turn of the event loop (its client
// going away as the program ends). The poll deletes each of them; LeakSanitizer finds none.

#include "platform/avahi/QtAvahiPoll.h"

#include <avahi-common/watch.h>

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{

struct Seen {
    const AvahiPoll* api = nullptr;
    int watchCalls = 0;
    int timeoutCalls = 0;
};

// Frees its own watch, as avahi does when a connection ends.
void freeOnRead(AvahiWatch* watch, int, AvahiWatchEvent, void* data)
{
    auto* seen = static_cast<Seen*>(data);
    ++seen->watchCalls;
    seen->api->watch_free(watch);
}

void countTimeout(AvahiTimeout*, void* data)
{
    ++static_cast<Seen*>(data)->timeoutCalls;
}

} // namespace

TEST(QtAvahiPollTest, FreedWatchesAndTimeoutsGoWithOrWithoutALaterTurn)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Seen seen;
    {
        cv::platform::QtAvahiPoll poll;
        seen.api = poll.poll();
        const AvahiPoll* api = seen.api;
        api->watch_new(api, fds[0], AVAHI_WATCH_IN, &freeOnRead, &seen);
        ASSERT_EQ(write(fds[1], "x", 1), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.watchCalls == 1; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(seen.watchCalls, 1) << "a freed watch is called no more";

        // Freed while the loop is not turning any more.
        AvahiWatch* idle = api->watch_new(api, fds[0], AVAHI_WATCH_IN, &freeOnRead, &seen);
        AvahiTimeout* timeout = api->timeout_new(api, nullptr, &countTimeout, &seen);
        api->watch_free(idle);
        api->timeout_free(timeout);
    }
    // No later turn of the loop comes here, as none comes once the program's loop has ended.
    EXPECT_EQ(seen.watchCalls, 1);
    EXPECT_EQ(seen.timeoutCalls, 0);
    close(fds[0]);
    close(fds[1]);
}
