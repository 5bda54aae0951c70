#pragma once

#include "foundation/QtScheduler.h"
#include "model/core/ObserverHandle.h"
#include "platform/udev/EvdevKeyReader.h"
#include "platform/udev/UdevPresenceSource.h"
#include "scanners/CBCueCatScanner.h"
#include "scanners/CBOpticonScanner.h"
#include "scanners/CBScannerManager.h"
#include "scanners/CBSettingsManager.h"
#include "scanners/CBXMPP.h"
#include "scanners/DlopenOpnDriver.h"
#include "scanners/widgets/QtCaptureDevices.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QObject;

namespace cv::document
{
class UserDefaults;
}

namespace cv::app
{

// The application's barcode readers and phone link, one of each for the whole run: the CueCat
// (its keys taken from the application's event dispatch), the Opticon behind its maker's driver,
// the scanner manager with its dialog, and the phone link client with its settings file. What
// they scan goes to the open document window's barcode intake.
class AppScanners
{
public:
    // The phone link's server, in the user defaults: the account domain, and optionally the
    // address to connect to and the certificate to trust.
    static constexpr char kSkarpServer[] = "kSkarpServer";
    static constexpr char kSkarpServerAddress[] = "kSkarpServerAddress";
    static constexpr char kSkarpServerCertificate[] = "kSkarpServerCertificate";

    using BarcodeSink = std::function<void(const QStringList&)>;

    // Both must outlive this.
    AppScanners(document::UserDefaults& defaults, model::NotificationCenter& notifications);
    ~AppScanners();

    // Where scanned codes go now (the open window's intake); empty while no database is open.
    void setBarcodeSink(BarcodeSink sink) { m_sink = std::move(sink); }

    // When launch completes: the Opticon starts, and the phone link connects when the user chose
    // so in the preferences.
    void didFinishLaunching();
    // Gives the phone link the server the user set.
    void applyServerSettings();
    // Connects the phone link with the server the user set.
    void connectPhoneLink();

    // The application's look at each event: true when it belonged to a CueCat scan.
    bool filterEvent(QObject* receiver, QEvent* event);

    scanners::CBScannerManager& manager() { return m_manager; }
    scanners::CBXMPP& phoneLink() { return m_phoneLink; }
    scanners::CBSettingsManager& phoneSettings() { return m_phoneSettings; }
    scanners::CBCueCatScanner& cueCat() { return m_cueCat; }
    // The cameras of the webcam window; tests give their own.
    scanners::CaptureDevices& cameras() { return m_cameras ? *m_cameras : m_qtCameras; }
    void setCameras(scanners::CaptureDevices* cameras) { m_cameras = cameras; }
    Scheduler& scheduler() { return m_scheduler; }

    // "Scanner: TAV Skarp active", "Scanner: <name> active" or "Scanner: none active".
    QString scannerStatusTitle();

private:
    void deliver(const QStringList& barcodes);
    // Reads the attached CueCats' own input devices where the user may, taking their keys from
    // the desktop; where not, their keys come through the application's event dispatch.
    void refreshKeyReaders();

    document::UserDefaults& m_defaults;
    model::NotificationCenter& m_notifications;
    QtScheduler m_scheduler;
    BarcodeSink m_sink;
    scanners::DlopenOpnDriver m_driver;
    scanners::CBCueCatScanner m_cueCat;
    platform::UdevPresenceSource m_usb;
    std::vector<std::unique_ptr<platform::EvdevKeyReader>> m_keyReaders;
    scanners::CBOpticonScanner m_opticon;
    scanners::CBScannerManager m_manager;
    scanners::CBSettingsManager m_phoneSettings;
    scanners::CBXMPP m_phoneLink;
    scanners::QtCaptureDevices m_qtCameras;
    scanners::CaptureDevices* m_cameras = nullptr;
    model::ObserverHandle m_messageObserver;
};

} // namespace cv::app
