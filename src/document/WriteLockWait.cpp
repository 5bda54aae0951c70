#include "document/WriteLockWait.h"

#include "model/store/SavesUnderWay.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteError.h"
#include "model/store/Store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace cv::document
{

namespace
{

// How often the lock is tried while waiting.
constexpr std::chrono::milliseconds kPoll{25};
// SQLite's primary result code for a lock another connection holds.
constexpr int kBusy = 5;

// Takes the write lock and lets go of it at once, without any busy wait of SQLite's own.
bool writeLockFree(model::SqliteDatabase& db)
{
    // A transaction of the connection's own: the save will say what it meets.
    if (db.inTransaction())
        return true;
    const std::chrono::milliseconds timeout = db.busyTimeout();
    db.setBusyTimeout(std::chrono::milliseconds(0));
    bool free = true;
    try {
        db.exec("BEGIN IMMEDIATE");
        db.exec("ROLLBACK");
    } catch (const model::SqliteError& failure) {
        // Any other failure is the save's to meet and report.
        free = failure.primaryCode() != kBusy;
    }
    db.setBusyTimeout(timeout);
    return free;
}

bool onMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

bool waitForWriteLock(model::Store& store, std::chrono::milliseconds budget,
                      std::chrono::milliseconds ownBudget)
{
    if (!onMainThread())
        return true;
    model::SqliteDatabase& db = store.mainConnection();
    QElapsedTimer waited;
    waited.start();
    while (!writeLockFree(db)) {
        // Besides the caller's own save.
        const bool ours = model::SavesUnderWay::any(store, 1) || store.upkeepStepUnderWay();
        // A writer of ours may have let go between the try and the look: one try more.
        if (std::chrono::milliseconds(waited.elapsed()) >= (ours ? ownBudget : budget))
            return writeLockFree(db);
        QEventLoop loop;
        QTimer::singleShot(kPoll, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

} // namespace cv::document
