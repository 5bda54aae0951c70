#include "model/store/JournalCheckpointer.h"

#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteError.h"
#include "model/store/Store.h"

#include <utility>

namespace cv::model
{

JournalCheckpointer::JournalCheckpointer(const Store& store,
                                         std::function<void(SqliteDatabase&)> checkpoint)
    : m_db(store.openConnection())
    , m_checkpoint(std::move(checkpoint))
    , m_thread([this] { run(); })
{
}

JournalCheckpointer::~JournalCheckpointer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_woken.notify_all();
    m_thread.join();
}

void JournalCheckpointer::wake()
{
    {
        const std::lock_guard lock(m_mutex);
        m_pending = true;
    }
    m_woken.notify_all();
}

void JournalCheckpointer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_woken.wait(lock, [this] { return m_pending.load() || m_stopping.load(); });
        if (!m_pending.exchange(false))
            return;
        lock.unlock();
        try {
            // Passive: it neither waits for nor holds up the readers and the writer; what it
            // cannot copy yet waits for the next one.
            if (m_checkpoint)
                m_checkpoint(*m_db);
            else
                m_db->exec("PRAGMA wal_checkpoint(PASSIVE)");
        } catch (const SqliteError&) {
            // Left to the next checkpoint, or to the store's own when it closes.
        }
        lock.lock();
    }
}

} // namespace cv::model
