#pragma once

#include <QString>

namespace cv::sync
{

// What a run of the cloud sync lets the partner it calls do to it: end it in error when the
// partner could not keep a change it was handed. Through this the partner reaches the run it
// serves without knowing the engine that runs it.
class SyncRunControl
{
public:
    virtual ~SyncRunControl() = default;

    // The run ends in error with this message; called on the main thread from inside a call
    // the run made.
    virtual void failRun(const QString& message) = 0;

protected:
    SyncRunControl() = default;
    SyncRunControl(const SyncRunControl&) = default;
    SyncRunControl& operator=(const SyncRunControl&) = default;
};

} // namespace cv::sync
