/*
 * Offers the cameras of Qt Multimedia as capture sessions. deviceNames() lists them and
 * createSession() turns a position in that list into a QtCaptureSession, which owns the camera,
 * the sink and the image capture and plugs them into one QMediaCaptureSession. The caller
 * assembles the session step by step: format, input, outputs, then start.
 */
#include "scanners/widgets/QtCaptureDevices.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

namespace cv::scanners
{

namespace
{

class QtCaptureSession final : public CaptureSession
{
public:
    explicit QtCaptureSession(const QCameraDevice& device)
        : m_device(device)
        , m_camera(device)
    {
    }
    // Stops the camera and unplugs everything before the members are destroyed, so the capture
    // session does not refer to parts that are going away.
    ~QtCaptureSession() override
    {
        m_camera.stop();
        removeAllOutputs();
        m_session.setCamera(nullptr);
    }

    // Takes the last entry of the device's own list. `problem` may be null; it is written only on
    // failure.
    bool selectLastFormat(QString* problem) override
    {
        const QList<QCameraFormat> formats = m_device.videoFormats();
        if (formats.isEmpty()) {
            if (problem)
                *problem = QStringLiteral("The camera lists no video format.");
            return false;
        }
        m_camera.setCameraFormat(formats.last());
        return true;
    }
    bool addInput(QString* problem) override
    {
        // The error is read after attaching, so that a fault raised by attaching is reported as
        // well.
        m_session.setCamera(&m_camera);
        if (m_camera.error() != QCamera::NoError) {
            if (problem)
                *problem = m_camera.errorString();
            return false;
        }
        return true;
    }
    void addVideoDataOutput() override { m_session.setVideoSink(&m_sink); }
    void addStillImageOutput() override { m_session.setImageCapture(&m_still); }
    void start() override { m_camera.start(); }
    void stop() override { m_camera.stop(); }
    // Detaches the outputs without destroying them: both are members, so they can be added again
    // later.
    void removeAllOutputs() override
    {
        m_session.setVideoSink(nullptr);
        m_session.setImageCapture(nullptr);
    }
    bool isRunning() const override { return m_camera.isActive(); }
    int inputCount() const override { return m_session.camera() ? 1 : 0; }
    int outputCount() const override
    {
        // Counts what is attached now: 2 after both add calls, 0 after removeAllOutputs().
        return (m_session.videoSink() ? 1 : 0) + (m_session.imageCapture() ? 1 : 0);
    }
    QSize videoSize() const override { return m_camera.cameraFormat().resolution(); }
    double maxFrameRate() const override
    {
        const QList<QCameraFormat> formats = m_device.videoFormats();
        return formats.isEmpty() ? 0.0 : formats.first().maxFrameRate();
    }
    // The sink belongs to the session, so the pointer is valid no longer than the session. The
    // cast lets a const session hand out an object whose signals can be connected.
    QObject* previewSource() const override { return const_cast<QVideoSink*>(&m_sink); }

private:
    QCameraDevice m_device;
    QCamera m_camera;
    QVideoSink m_sink;
    QImageCapture m_still;
    mutable QMediaCaptureSession m_session; // its getters are not const
};

} // namespace

QStringList QtCaptureDevices::deviceNames() const
{
    QStringList names;
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        names.append(device.description());
    return names;
}

// The list is read afresh, so the index counts in the cameras present now. With two cameras, 0 and
// 1 give a session, while -1 and 2 give null.
std::unique_ptr<CaptureSession> QtCaptureDevices::createSession(int deviceIndex)
{
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (deviceIndex < 0 || deviceIndex >= devices.size())
        return nullptr;
    return std::make_unique<QtCaptureSession>(devices.at(deviceIndex));
}

} // namespace cv::scanners
