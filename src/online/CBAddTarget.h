#pragma once

#include <QString>

namespace cv
{

class CBSearchResult;

// The open document as the add pipeline sees it: it adds one result with its details and
// downloaded images as a new item, or declines it.
class CBAddTarget
{
public:
    virtual ~CBAddTarget() = default;

    // True when the result became a new item. A declined or failed result keeps nothing of the
    // attempt; the target takes over (or removes) the result's temporary image files either way.
    virtual bool addRootItemWithResultMain(CBSearchResult& result) = 0;
    // After every run; the comic document merges a run into a paperback when asked to.
    virtual void performOperationsAfterAdd() {}
    // The end of a run: the new items are saved.
    virtual void finishAdding() {}
    // A line for the add window's status ("Already in Collection").
    virtual QString lastStatusMessage() const { return {}; }
};

} // namespace cv
