#pragma once

#include <QString>

#include <functional>

namespace cv
{

class CBSearch;

// Takes the details a finished update query brought into the item it was made for, under the
// user's update settings, covers included. The update run waits for `done` before it starts the
// next query; covers are fetched without blocking, so the event loop keeps running meanwhile.
class UpdateApplier
{
public:
    using Done = std::function<void(bool itemChanged)>;

    virtual ~UpdateApplier() = default;

    // The list title of the query's item; empty when the query has none.
    virtual QString itemTitle(const CBSearch& search) const = 0;
    // Applies the query's details to its item and calls `done` once, now or later, with whether
    // the item changed. The query stays alive until then.
    virtual void applyDetails(CBSearch& search, Done done) = 0;
};

} // namespace cv
