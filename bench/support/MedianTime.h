#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace cv::bench
{

// The median wall time of `work` in milliseconds over `runs` timed runs, each after `prepare`
// (untimed); one more run before them warms the caches and is not counted.
inline double medianMs(int runs, const std::function<void()>& prepare,
                       const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run <= runs; ++run) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        if (run > 0)
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace cv::bench
