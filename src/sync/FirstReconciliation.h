#pragma once

namespace cv::sync {

// The first reconciliation of a database that was never synced while both it and the cloud hold
// items: the cloud sync window runs it and goes on only when it synced successfully.
class FirstReconciliation
{
public:
    virtual ~FirstReconciliation() = default;

    // Runs the older whole-collection sync modally; true when it synced successfully.
    virtual bool run() = 0;
};

} // namespace cv::sync
