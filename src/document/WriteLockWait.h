#pragma once

#include <chrono>

namespace cv::model
{
class Store;
}

namespace cv::document
{

// Waits for the store's write lock before a save on the main thread, with the event loop turning
// (timers and painting, no user input) instead of the window standing still in SQLite's own busy
// wait. Another program's lock is waited for `budget`; a save of this program on another thread
// (an import's batch) or a step of the store's worker is waited for until it commits, up to
// `ownBudget`. True once the lock was
// free (the save then takes it), false when it stayed taken. Away from the main thread it answers
// true at once and the save's own busy wait applies. The caller holds a SavesUnderWay::Scope
// for its save meanwhile: a step of the store's worker gives way to it.
bool waitForWriteLock(model::Store& store, std::chrono::milliseconds budget,
                      std::chrono::milliseconds ownBudget);

} // namespace cv::document
