#pragma once

#include <cstddef>
#include <optional>

namespace cv::test
{

// The heap blocks the calling thread has asked malloc for so far, for tests that bound how many
// blocks an operation makes per row. Nothing where a sanitizer owns malloc: such a build cannot
// count, and its tests skip the bound.
std::optional<std::size_t> heapBlocksMadeByThisThread();

} // namespace cv::test
