#pragma once

#include <algorithm>
#include <vector>

namespace cv::bench
{

// The middle of the runs of one figure, -1 when none ran: one slow run under load moves it less
// than it moves a mean.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace cv::bench
