#pragma once

#include "model/store/Migration.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace cv::model
{

class SqliteDatabase;
class Store;

// Does the work saves left for later (Migrations::SaveUpkeep) on a thread of its own, through a
// connection of its own, one bounded step per transaction, so the saves of the contexts go on
// meanwhile. A step that is writing when a save announces itself gives way at once, its
// transaction rolled back, and is taken up again once the saves are quiet. It starts once the saves have been quiet a moment, so that the window's refresh
// after a large save has the processor. The thread starts at the first wake and stops between
// two steps when the object goes; whatever is left then is taken up after the next open.
class BackgroundUpkeep
{
public:
    BackgroundUpkeep(Store& store, std::vector<Migrations::SaveUpkeep> upkeep);
    // Waits for the step under way, if any: nothing is written after this returns.
    ~BackgroundUpkeep();
    BackgroundUpkeep(const BackgroundUpkeep&) = delete;
    BackgroundUpkeep& operator=(const BackgroundUpkeep&) = delete;

    // Asks for the work left to be done; any thread. A save that leaves work calls it before it
    // commits: the worker's first step waits for that commit on the store's lock.
    void wake();
    // Whether a step holds the store's write lock now; any thread. A save of the user's waits
    // for it as for a save of another context, instead of failing as if another program held it.
    bool stepUnderWay() const { return m_stepping.load(std::memory_order_acquire); }

private:
    void run(const std::stop_token& stop);
    void catchUp(SqliteDatabase& db, const std::stop_token& stop);
    // One bounded piece of `upkeep` in a write transaction of its own; it writes nothing when it
    // gives way to a save, or to the store closing.
    void step(SqliteDatabase& db, const Migrations::SaveUpkeep& upkeep,
              const std::stop_token& stop);
    // SQLite's progress handler on the worker's connection: nonzero stops the statement.
    static int giveWay(void* self);
    // Waits for a wake, then as awaitQuiet; false when the store closes.
    bool settle(const std::stop_token& stop);
    // Waits kPause, then as awaitQuiet; false when the store closes meanwhile.
    bool pause(const std::stop_token& stop);
    // Waits until no wake came for kSettle; false when the store closes meanwhile.
    bool awaitQuiet(std::unique_lock<std::mutex>& lock, const std::stop_token& stop);
    // Waits while a save of the store is under way (SavesUnderWay), and as awaitQuiet; false
    // when the store closes.
    bool yieldToSaves(const std::stop_token& stop);

    static constexpr std::chrono::milliseconds kSettle{1500};
    static constexpr std::chrono::milliseconds kPause{120};
    static constexpr std::chrono::milliseconds kYieldPoll{5};
    // Virtual machine instructions between two looks at the saves: well under a millisecond.
    static constexpr int kGiveWayOps = 1000;

    Store& m_store;
    const std::vector<Migrations::SaveUpkeep> m_upkeep;
    std::mutex m_mutex;
    std::condition_variable_any m_woken;
    bool m_wanted = false;
    std::chrono::steady_clock::time_point m_lastWake;
    std::atomic<bool> m_stepping{false};
    // Worker thread only: the stop of the step whose piece of work is running, or null while
    // none is (its commit is never stopped half-way).
    const std::stop_token* m_givingWayTo = nullptr;
    // Last: stopped and joined before the members above go.
    std::jthread m_thread;
};

} // namespace cv::model
