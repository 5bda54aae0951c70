#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace cv::model
{
class SqliteDatabase;
class Store;
} // namespace cv::model

namespace cv::exchange
{

// Folds the store's write-ahead journal back into its file on a thread of its own, with a
// connection of its own, each time it is woken. A long import's commits would otherwise do so
// themselves whenever the journal grew long, that is after every batch, holding up the next one;
// from here the checkpoint runs while the next batch is loaded. A checkpoint only copies pages
// committed already, so the store reads the same whenever it runs.
class JournalCheckpointer
{
public:
    // Throws (SqliteError) when no connection can be opened: the saving connection then goes on
    // checkpointing as before.
    explicit JournalCheckpointer(const model::Store& store);
    // Runs a checkpoint asked for and not begun yet, then ends: what the last batch wrote goes
    // into the file before the import reports its end, unless a reader still reads an older state
    // of the store (SQLite's own checkpoint at commit could not copy it either).
    ~JournalCheckpointer();
    JournalCheckpointer(const JournalCheckpointer&) = delete;
    JournalCheckpointer& operator=(const JournalCheckpointer&) = delete;

    // Asks for a checkpoint of what was committed until now; thread-safe.
    void wake();

private:
    void run();

    std::unique_ptr<model::SqliteDatabase> m_db; // used by the thread only, once it started
    std::mutex m_mutex;
    std::condition_variable m_woken;
    bool m_pending = false;
    bool m_stopping = false;
    std::thread m_thread; // last: started once the members above are set
};

} // namespace cv::exchange
