#include "model/store/BackgroundUpkeep.h"

#include "model/store/SavesUnderWay.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteError.h"
#include "model/store/SqliteTransaction.h"
#include "model/store/Store.h"

#include <QScopeGuard>
#include <QtGlobal>

#include <sqlite3.h>

#include <exception>
#include <memory>
#include <optional>

namespace cv::model
{

BackgroundUpkeep::BackgroundUpkeep(Store& store, std::vector<Migrations::SaveUpkeep> upkeep)
    : m_store(store)
    , m_upkeep(std::move(upkeep))
{
}

BackgroundUpkeep::~BackgroundUpkeep()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

void BackgroundUpkeep::wake()
{
    const std::lock_guard lock(m_mutex);
    m_wanted = true;
    m_lastWake = std::chrono::steady_clock::now();
    if (!m_thread.joinable())
        m_thread = std::jthread([this](const std::stop_token& stop) { run(stop); });
    m_woken.notify_one();
}

void BackgroundUpkeep::run(const std::stop_token& stop)
{
    // Opened on this thread: SQLite connections are not shared between threads.
    std::unique_ptr<SqliteDatabase> db;
    for (;;) {
        if (!settle(stop))
            return;
        try {
            if (!db) {
                db = m_store.openConnection();
                sqlite3_progress_handler(db->handle(), kGiveWayOps, &BackgroundUpkeep::giveWay,
                                         this);
            }
            catchUp(*db, stop);
        } catch (const std::exception& failure) {
            // The notes of the work stay in the store: the next save that leaves work, or the
            // next open, takes them up again.
            qWarning("Store upkeep stopped: %s", failure.what());
        }
    }
}

bool BackgroundUpkeep::settle(const std::stop_token& stop)
{
    std::unique_lock lock(m_mutex);
    if (!m_woken.wait(lock, stop, [this] { return m_wanted; }))
        return false;
    m_wanted = false;
    return awaitQuiet(lock, stop);
}

bool BackgroundUpkeep::pause(const std::stop_token& stop)
{
    // A save that found the store locked by a step retries after a sleep of at most 100 ms
    // (SQLite's busy handler): the lock stays free longer than that, or the worker's steps
    // could follow each other so closely that the save never gets in before its timeout.
    std::unique_lock lock(m_mutex);
    m_woken.wait_for(lock, stop, kPause, [] { return false; });
    return awaitQuiet(lock, stop);
}

bool BackgroundUpkeep::awaitQuiet(std::unique_lock<std::mutex>& lock, const std::stop_token& stop)
{
    // A save that leaves work is followed by the window's refresh: the steps' writes and their
    // share of the processor wait until such saves have been quiet a while. Searches compare the
    // noted items as stored meanwhile, so they find the saved values.
    while (!stop.stop_requested()) {
        const auto quietAt = m_lastWake + kSettle;
        if (std::chrono::steady_clock::now() >= quietAt)
            return true;
        m_woken.wait_until(lock, stop, quietAt, [] { return false; });
    }
    return false;
}

bool BackgroundUpkeep::yieldToSaves(const std::stop_token& stop)
{
    // A context's save is building its rows: the step waits for it to commit instead of taking
    // the lock the save is about to ask for.
    // A large save that ended meanwhile woke the worker before it let go: the quiet it asks for
    // starts again.
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!awaitQuiet(lock, stop))
            return false;
        if (!SavesUnderWay::any(m_store))
            return true;
        m_woken.wait_for(lock, stop, kYieldPoll, [] { return false; });
    }
}

void BackgroundUpkeep::catchUp(SqliteDatabase& db, const std::stop_token& stop)
{
    // Like a save: nothing is written to a store whose pages are still being checked.
    m_store.confirmWritable();
    // A save wakes the worker before it commits: once its lock is free here, what it left is
    // there to see.
    SqliteTransaction(db).commit();
    for (const Migrations::SaveUpkeep& upkeep : m_upkeep) {
        while (!stop.stop_requested() && upkeep.workLeft(db)) {
            if (!yieldToSaves(stop))
                return;
            // A step that gave way starts again whole once the save is done.
            step(db, upkeep, stop);
            if (!pause(stop))
                return;
        }
    }
}

void BackgroundUpkeep::step(SqliteDatabase& db, const Migrations::SaveUpkeep& upkeep,
                            const std::stop_token& stop)
{
    std::optional<SqliteTransaction> transaction(std::in_place, db);
    // From the lock taken until it is let go, committed or rolled back.
    m_stepping.store(true, std::memory_order_release);
    const auto stepped = qScopeGuard([&] {
        m_givingWayTo = nullptr;
        transaction.reset();
        m_stepping.store(false, std::memory_order_release);
    });
    m_givingWayTo = &stop;
    try {
        upkeep.laterStep(db);
    } catch (const SqliteError& failure) {
        // Stopped by giveWay: SQLite rolled the step back, the rollback below finds it done.
        if (failure.primaryCode() != SQLITE_INTERRUPT)
            throw;
        return;
    }
    // The commit ends what was begun: stopped half-way, all of the step would be lost.
    m_givingWayTo = nullptr;
    transaction->commit();
}

int BackgroundUpkeep::giveWay(void* self)
{
    // A save waits for the write lock as long as the step holds it, and the step of a large
    // backlog took longer than the save's own writes: it goes without the step instead.
    const auto& upkeep = *static_cast<const BackgroundUpkeep*>(self);
    const std::stop_token* stop = upkeep.m_givingWayTo;
    return stop && (stop->stop_requested() || SavesUnderWay::any(upkeep.m_store)) ? 1 : 0;
}

} // namespace cv::model
