#pragma once

namespace cv::model
{

class Store;

// The saves under way on a store, on whatever threads they run. A save holds a scope from its
// first hook to its commit; the store's worker starts no step of its own while one is held, so
// that the save finds the lock free rather than waiting out a step that began while its hooks
// ran (and the sleep of SQLite's busy handler after it).
namespace SavesUnderWay
{

class Scope
{
public:
    explicit Scope(const Store& store);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const Store& m_store;
};

// Whether a save of `store` holds a scope now, beyond the `besides` scopes the caller holds
// itself; any thread.
bool any(const Store& store, int besides = 0);

} // namespace SavesUnderWay
} // namespace cv::model
