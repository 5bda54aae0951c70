/*
 * Runs one camera session at a time and a repeating snapshot timer for the webcam window.
 * selectDevice() stops and drops the old session, creates and starts the new one, then sets the
 * timer and signals the change. Closing the window cancels the timer and stops the session but
 * keeps the session object until another selection or destruction. infoText() reads that session
 * to describe the camera.
 */
#include "scanners/WebcamController.h"

#include <QtDebug>

namespace cv::scanners
{

WebcamController::WebcamController(CaptureDevices& devices, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_devices(devices)
    , m_scheduler(scheduler)
{
}

WebcamController::~WebcamController()
{
    // The timer goes first because its task captures this object.
    m_snapTimer.cancel();
    quitVideoSession();
}

void WebcamController::selectDevice(int index)
{
    // Stopping comes before the index check, so choosing no camera also ends the one that runs.
    quitVideoSession();
    if (index < 0 || index >= m_devices.deviceNames().size()) {
        m_session.reset();
        m_selected = -1;
        emit sessionChanged();
        return;
    }
    // Set before the camera is opened, so that after a failure infoText() can still name the
    // camera that did not open.
    m_selected = index;
    // The old session goes before the camera is opened again.
    m_session.reset();
    m_session = m_devices.createSession(index);
    if (!m_session) {
        emit sessionChanged();
        return;
    }
    QString problem;
    // A refused format or input is only logged; the outputs are still added and the session
    // started.
    if (!m_session->selectLastFormat(&problem))
        qWarning().noquote() << problem;
    if (!m_session->addInput(&problem))
        qWarning().noquote() << problem;
    m_session->addVideoDataOutput();
    m_session->addStillImageOutput();
    m_session->start();
    updateTimer();
    emit sessionChanged();
}

void WebcamController::quitVideoSession()
{
    if (!m_session)
        return;
    // The session is stopped but not destroyed, so session() still returns it afterwards.
    m_session->stop();
    m_session->removeAllOutputs();
}

void WebcamController::redButtonClicked()
{
    m_snapTimer.cancel();
    quitVideoSession();
    emit closed();
}

void WebcamController::updateTimer()
{
    // The rate is read here, and only selectDevice() calls this, so a new setScanRate() value
    // takes effect at the next successful selection.
    m_snapTimer =
        m_scheduler.repeating(std::chrono::milliseconds(m_scanRate), [this] { takeSnap(); });
}

QString WebcamController::infoText() const
{
    const QStringList names = devicesNames();
    if (!m_session)
        return names.isEmpty()
                   ? QStringLiteral("No camera found.\n\nAttach a camera, then open this window "
                                    "again.")
                   : QStringLiteral("No camera found: \"%1\" could not be opened.\n\nWebcams: "
                                    "%2")
                         .arg(names.value(m_selected), names.join(QStringLiteral(", ")));
    // value() gives an empty name when the device list has become shorter than the selected index,
    // where at() would fail.
    const QString selected = m_selected >= 0 ? names.value(m_selected) : QString();
    // A camera that has not said its format yet answers no size and no rate.
    const QSize size = m_session->videoSize();
    const double rate = m_session->maxFrameRate();
    const QString unknown = QStringLiteral("unknown");
    // One arg() call with all the texts replaces the markers in a single pass, so a camera name
    // containing "%2" is not filled in again. A camera of 640 by 480 at 30 frames reads "640 x
    // 480" and "30.000000".
    return QStringLiteral("Webcams: \n %1 \n Selected Webcam: %2 \n\n Video size: %3 \n FPS: %4 "
                          "\n\n Scanned Barcode: %5\n Attempts: %6 \n Scan Beam draw: %7 \n Avg "
                          "scantime: %8 \n\n Callback: %9 \n Reader initialized:%10 \n")
        .arg(names.join(QStringLiteral(", ")), selected,
             size.width() > 0 && size.height() > 0
                 ? QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())
                 : unknown,
             rate > 0 ? QString::asprintf("%f", rate) : unknown, QStringLiteral("Scanned Barcode"),
             QStringLiteral("Attempts"), QStringLiteral("Scan Bean draw"),
             QStringLiteral("Avg scantime"), QStringLiteral("Callback"),
             QStringLiteral("Reader initialized"));
}

} // namespace cv::scanners

#include "moc_WebcamController.cpp"
