#pragma once

#include "model/store/SqliteDatabase.h"
#include "model/store/StoreValues.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace cv::model
{

class Store;

// One statement of a save's row updates with its parameters, read from the objects beforehand:
// it runs where it is made or on the thread that writes a large save's rows (WriteAhead), which
// touches no object.
struct RowWrite {
    QString sql;
    KeptValues parameters; // bound in order, from the first
    // Rows given values of their own: the store hears of each row's new values of `columns`
    // before they change. `parameters` holds each row's id, then its values, `perRow` in all.
    QString table;
    QStringList columns;
    std::vector<qint64> rows;
    std::size_t perRow = 0;

    // Forgets the statement, keeping the room its values took for the next one.
    void clear();
    void run(SqliteDatabase& db, const Store& store) const;
};

// Where a save sends its row writes: run at once, or handed to WriteAhead.
class RowWriteSink
{
public:
    virtual ~RowWriteSink() = default;
    // An empty write to fill, holding the room of one written before.
    virtual RowWrite take() = 0;
    virtual void send(RowWrite write) = 0;
};

// Runs each write as it is sent.
class WriteHere final : public RowWriteSink
{
public:
    WriteHere(SqliteDatabase& db, const Store& store)
        : m_db(db)
        , m_store(store)
    {
    }
    RowWrite take() override;
    void send(RowWrite write) override;

private:
    SqliteDatabase& m_db;
    const Store& m_store;
    // One buffer for every write: a save over every comic writes hundreds of lists of rows,
    // each megabytes of texts, and a buffer of its own for each drew fresh pages from the system.
    RowWrite m_spare;
};

// A thread of its own that runs the writes of a save over many objects while the saving thread
// goes on with the hooks of the next objects: SQLite's writing of the rows and the building of
// their values take turns no longer. The saving thread's own uses of the connection meanwhile
// (a hook reading a text) wait until the writes sent before are done. A failed write stops the
// ones after it; the failure is thrown by the next send() or by finish().
class WriteAhead final : public RowWriteSink, private ConnectionTurns
{
public:
    WriteAhead(SqliteDatabase& db, const Store& store);
    // Waits for the write under way. Those still waiting are dropped: a save that gives up
    // before finish() rolls its transaction back.
    ~WriteAhead() override;
    WriteAhead(const WriteAhead&) = delete;
    WriteAhead& operator=(const WriteAhead&) = delete;

    RowWrite take() override;
    // Waits while several writes are waiting already: their values stay few.
    void send(RowWrite write) override;
    // Returns once every write sent ran; throws the failure of one.
    void finish();

private:
    void awaitTurn() const override;
    void writeAll();
    void throwFailure();

    SqliteDatabase& m_db;
    const Store& m_store;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<RowWrite> m_waiting;
    std::vector<RowWrite> m_spares;
    // Writes were sent that have not all run: the connection is the thread's. Changed under
    // the lock, read without it by awaitTurn().
    std::atomic<bool> m_busy{false};
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace cv::model
