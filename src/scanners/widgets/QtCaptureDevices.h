#pragma once

#include "scanners/CaptureSession.h"

namespace cv::scanners
{

// The cameras Qt Multimedia finds, each session a QMediaCaptureSession with the camera as its
// input, a video sink for the frames (the previews show them) and an image capture for stills.
class QtCaptureDevices final : public CaptureDevices
{
public:
    QStringList deviceNames() const override;
    std::unique_ptr<CaptureSession> createSession(int deviceIndex) override;
};

} // namespace cv::scanners
