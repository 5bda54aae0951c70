#pragma once

#include "foundation/Scheduler.h"
#include "scanners/CaptureSession.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace cv::scanners
{

// The webcam window without its widgets: it starts the chosen camera (the previous session
// stopped first), runs the snapshot timer, describes the camera for the advanced panel and stops
// everything when the window closes. It reads no barcodes: frames are dropped and the snapshot
// does nothing.
class WebcamController final : public QObject
{
    Q_OBJECT
public:
    // Both must outlive the controller.
    WebcamController(CaptureDevices& devices, Scheduler& scheduler, QObject* parent = nullptr);
    ~WebcamController() override;

    QStringList devicesNames() const { return m_devices.deviceNames(); }
    // Starts camera `index`; a negative or unknown index (no camera) starts nothing.
    void selectDevice(int index);
    // Stops the session and removes its outputs.
    void quitVideoSession();
    // The window's close button.
    void redButtonClicked();

    CaptureSession* session() const { return m_session.get(); }
    int selectedDevice() const { return m_selected; }
    int scanRate() const { return m_scanRate; }
    void setScanRate(int milliseconds) { m_scanRate = milliseconds; }
    int scanReset() const { return m_scanReset; }
    void setScanReset(int milliseconds) { m_scanReset = milliseconds; }
    bool isSnapTimerRunning() const { return m_snapTimer.isPending(); }
    // The advanced panel's description of the chosen camera.
    QString infoText() const;

signals:
    // A new session runs (or none does): the previews follow it.
    void sessionChanged();
    void closed();

private:
    void updateTimer();
    void takeSnap() {}

    CaptureDevices& m_devices;
    Scheduler& m_scheduler;
    std::unique_ptr<CaptureSession> m_session;
    int m_selected = -1;
    int m_scanRate = 150;
    int m_scanReset = 1500;
    ScheduledTask m_snapTimer;
};

} // namespace cv::scanners
