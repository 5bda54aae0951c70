#pragma once

#include "online/CBAddTarget.h"

namespace cv::test
{

// An add target that takes every result and keeps none: for tests of the window's own behaviour.
class NullAddTarget : public CBAddTarget
{
public:
    bool addRootItemWithResultMain(CBSearchResult&) override { return true; }
};

} // namespace cv::test
