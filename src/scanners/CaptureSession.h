#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QObject;

namespace cv::scanners
{

// A camera picture on its way to the webcam window: one session holds the chosen camera as its
// input and the outputs it feeds (the frames, which the window drops, and still pictures). The
// product's sessions are Qt Multimedia's; tests use a fake.
class CaptureSession
{
public:
    virtual ~CaptureSession() = default;

    // Makes the camera's last listed format the active one; false (with the reason) when the
    // camera cannot be configured.
    virtual bool selectLastFormat(QString* problem) = 0;
    virtual bool addInput(QString* problem) = 0;
    virtual void addVideoDataOutput() = 0;
    virtual void addStillImageOutput() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void removeAllOutputs() = 0;

    virtual bool isRunning() const = 0;
    virtual int inputCount() const = 0;
    virtual int outputCount() const = 0;
    virtual QSize videoSize() const = 0;
    virtual double maxFrameRate() const = 0;
    // The object a preview shows (the platform's session); may be null.
    virtual QObject* previewSource() const = 0;
};

// The cameras attached and sessions over them.
class CaptureDevices
{
public:
    virtual ~CaptureDevices() = default;
    virtual QStringList deviceNames() const = 0;
    virtual std::unique_ptr<CaptureSession> createSession(int deviceIndex) = 0;
};

} // namespace cv::scanners
