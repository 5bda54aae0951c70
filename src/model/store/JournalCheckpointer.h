#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace cv::model
{

class SqliteDatabase;
class Store;

// Folds the store's write-ahead journal back into its file on a thread of its own, with a
// connection of its own, each time it is woken. A commit would otherwise do so itself whenever
// the journal grew long: after a long import's every batch, holding up the next one, and after
// the document's saves of thousands of comics, copying every page they wrote and waiting for the
// disk while the user waits for the window. From here the checkpoint runs while the import loads
// its next batch or the window shows the saved comics. A checkpoint only copies pages committed
// already, so the store reads the same whenever it runs, and a kill during one loses nothing:
// the journal still holds every page, and the next open folds it in again.
class JournalCheckpointer
{
public:
    // `checkpoint` runs each checkpoint through the thread's connection (SqliteError is taken as
    // "left to the next one"); without, a passive checkpoint. Throws (SqliteError) when no
    // connection can be opened: the saving connection then goes on checkpointing as before.
    explicit JournalCheckpointer(const Store& store,
                                 std::function<void(SqliteDatabase&)> checkpoint = {});
    // Runs a checkpoint asked for and not begun yet, then ends: what the last batch wrote goes
    // into the file before the import reports its end, unless a reader still reads an older state
    // of the store (SQLite's own checkpoint at commit could not copy it either). The store's own
    // ends before its last checkpoint at close, which that one would refuse.
    ~JournalCheckpointer();
    JournalCheckpointer(const JournalCheckpointer&) = delete;
    JournalCheckpointer& operator=(const JournalCheckpointer&) = delete;

    // Asks for a checkpoint of what was committed until now; thread-safe.
    void wake();

private:
    void run();

    std::unique_ptr<SqliteDatabase> m_db; // used by the thread only, once it started
    std::function<void(SqliteDatabase&)> m_checkpoint;
    std::mutex m_mutex;
    std::condition_variable m_woken;
    // Set and taken under m_mutex, so that no wake-up goes unseen between the test and the wait;
    // atomic as well, since they are all the two threads share: no read of them can race with
    // a write, whichever locks a race detector manages to follow.
    std::atomic<bool> m_pending{false};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread; // last: started once the members above are set
};

} // namespace cv::model
