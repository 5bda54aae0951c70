#include "model/store/RowWrites.h"

#include "model/store/Migration.h"
#include "model/store/SqliteStatement.h"
#include "model/store/Store.h"

#include <utility>

namespace cv::model
{

namespace
{

// Writes wait at most this many at a time: each holds the texts of a few hundred rows.
constexpr std::size_t kWaitingAtMost = 4;

// Set on the thread that writes ahead: its own uses of the connection never wait for it.
thread_local bool t_writingAhead = false;

} // namespace

void RowWrite::clear()
{
    sql.clear();
    parameters.clear();
    table.clear();
    columns.clear();
    rows.clear();
    perRow = 0;
}

void RowWrite::run(SqliteDatabase& db, const Store& store) const
{
    if (!rows.empty()) {
        store.beforeRewrites(
            db, {table, columns, rows,
                 [this](SqliteStatement& statement, int index, std::size_t row, qsizetype column) {
                     parameters.bind(statement, index, row * perRow + 1 + std::size_t(column));
                 }});
    }
    StatementUse statement = db.cached(sql);
    for (std::size_t i = 0; i < parameters.size(); ++i)
        parameters.bind(*statement, int(i + 1), i);
    statement->run();
}

RowWrite WriteHere::take()
{
    RowWrite write = std::move(m_spare);
    write.clear();
    return write;
}

void WriteHere::send(RowWrite write)
{
    write.run(m_db, m_store);
    m_spare = std::move(write);
}

WriteAhead::WriteAhead(SqliteDatabase& db, const Store& store)
    : m_db(db)
    , m_store(store)
{
    // Before the thread starts: from here on the saving thread takes turns with it.
    m_db.setTurns(this);
    m_thread = std::thread([this] { writeAll(); });
}

WriteAhead::~WriteAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
    m_db.setTurns(nullptr);
}

RowWrite WriteAhead::take()
{
    const std::lock_guard lock(m_mutex);
    if (m_spares.empty())
        return RowWrite();
    RowWrite write = std::move(m_spares.back());
    m_spares.pop_back();
    return write;
}

void WriteAhead::send(RowWrite write)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_failure || m_waiting.size() < kWaitingAtMost; });
    throwFailure();
    m_waiting.push_back(std::move(write));
    m_busy.store(true, std::memory_order_relaxed);
    m_changed.notify_all();
}

void WriteAhead::finish()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy.load(std::memory_order_relaxed); });
    throwFailure();
}

void WriteAhead::awaitTurn() const
{
    // Read without the lock first: a hook's read of many rows asks at each of its steps and
    // values, while the thread is mostly done with what it was given.
    if (t_writingAhead || !m_busy.load(std::memory_order_acquire))
        return;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy.load(std::memory_order_relaxed); });
}

void WriteAhead::throwFailure()
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void WriteAhead::writeAll()
{
    t_writingAhead = true;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        // Writes left waiting when the save gives up are of a transaction it rolls back.
        if (m_stopping)
            break;
        RowWrite write = std::move(m_waiting.front());
        m_waiting.pop_front();
        lock.unlock();
        std::exception_ptr failure;
        try {
            write.run(m_db, m_store);
        } catch (...) {
            failure = std::current_exception();
        }
        write.clear();
        lock.lock();
        m_spares.push_back(std::move(write));
        if (failure) {
            m_failure = failure;
            m_waiting.clear();
        }
        // Released: the connection's state this thread left is seen by the one that reads the
        // flag next.
        if (m_waiting.empty())
            m_busy.store(false, std::memory_order_release);
        m_changed.notify_all();
        if (m_failure)
            break;
    }
    m_waiting.clear();
    m_busy.store(false, std::memory_order_release);
    m_changed.notify_all();
}

} // namespace cv::model
