/*
 * Turns the input of the attached barcode readers and the phone link into lists of codes for
 * whichever sink is set. CueCat keys arrive by two routes, from the readers opened on the device
 * nodes or from the application's events through filterEvent, and both end in the same CueCat
 * object. The CueCat, the Opticon and the phone's notifications all finish in deliver. Readers are
 * rebuilt whenever USB presence changes, while the Opticon and the phone link wait for
 * didFinishLaunching.
 */
#include "app/lifecycle/AppScanners.h"

#include "document/UserDefaults.h"
#include "model/core/NotificationCenter.h"
#include "scanners/ScannerNames.h"
#include "scanners/widgets/ScannersDialog.h"

#include <QApplication>
#include <QKeyEvent>

namespace cv::app
{

namespace
{

// A key press reaches the application twice (its window, then the focused widget); only the
// first delivery counts.
bool firstDelivery(const QObject* receiver, const QEvent* event)
{
    // A key from the desktop stays spontaneous when its window passes it on to the focused widget,
    // so that second delivery fails both tests. A key sent straight to a widget by code is not
    // spontaneous and still counts.
    return receiver && (receiver->isWindowType() || !event->spontaneous());
}

// The event as the CueCat sees it; nothing for the events that have no part in a scan (paints,
// timers and the like).
std::optional<scanners::ScannerKey> scannerKey(QObject* receiver, QEvent* event)
{
    using Kind = scanners::ScannerKey::Kind;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!firstDelivery(receiver, event))
            return std::nullopt;
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Press and release of a modifier give the same kind, with no code or text.
        if (key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control ||
            key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta)
            return scanners::ScannerKey{Kind::ModifiersChanged, 0, {}};
        // Other keys keep code 0 and are told apart by their text alone.
        int code = 0;
        if (key->key() == Qt::Key_F10)
            code = scanners::ScannerKey::kF10;
        else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            code = scanners::ScannerKey::kReturn;
        return scanners::ScannerKey{event->type() == QEvent::KeyPress ? Kind::KeyDown : Kind::KeyUp,
                                    code, key->text()};
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // Mouse and wheel events count at the window only, so one click is not reported again for
        // each widget it reaches.
        if (!receiver || !receiver->isWindowType())
            return std::nullopt;
        return scanners::ScannerKey{Kind::Other, 0, {}};
    default:
        return std::nullopt;
    }
}

} // namespace

// Members are built in the header's order, not this list's: the driver must stay declared before
// the Opticon, which asks whether it is loaded.
AppScanners::AppScanners(document::UserDefaults& defaults, model::NotificationCenter& notifications)
    : m_defaults(defaults)
    , m_notifications(notifications)
    , m_cueCat(
          notifications, m_scheduler, [this](const QStringList& codes) { deliver(codes); },
          [] { QApplication::beep(); })
    , m_usb(scanners::CBCueCatScanner::kVendorId, scanners::CBCueCatScanner::kProductId)
    , m_opticon(notifications, m_driver.isLoaded() ? &m_driver : nullptr,
                [this](const QStringList& codes) { deliver(codes); })
    , m_manager(notifications, m_cueCat, m_opticon)
    , m_phoneSettings(scanners::CBSettingsManager::settingsFilePath())
    , m_phoneLink(notifications, m_phoneSettings, m_scheduler)
{
    m_cueCat.setPresenceSource(&m_usb);
    QObject::connect(&m_usb, &scanners::UsbPresenceSource::presenceChanged, &m_usb,
                     [this] { refreshKeyReaders(); });
    // CueCats plugged in before the start get their readers here, without waiting for a presence
    // change.
    refreshKeyReaders();
    m_manager.setDialogFactory([](scanners::CBScannerManager& manager) {
        return std::make_unique<scanners::ScannersDialog>(manager);
    });
    // The main window hands each scan of the phone to the document.
    m_messageObserver = m_notifications.addObserver(
        QString::fromLatin1(scanners::kSkarpScannerMessage), [this](const model::Notification& n) {
            deliver({n.userInfo.value(QString::fromLatin1(scanners::kObjectKey)).toString()});
        });
}

AppScanners::~AppScanners()
{
    // The readers call into the CueCat, so they go first. The presence source is declared after
    // the CueCat and thus destroyed before it, so the CueCat must let go of it here.
    m_keyReaders.clear();
    m_cueCat.setPresenceSource(nullptr);
}

void AppScanners::refreshKeyReaders()
{
    // Old readers close before the nodes are opened again, so a device that stayed attached is not
    // held twice. A node that does not open is skipped.
    m_keyReaders.clear();
    for (const QString& node : m_usb.inputNodes()) {
        if (auto reader = platform::EvdevKeyReader::openDevice(
                node, true, [this](const scanners::ScannerKey& key) { m_cueCat.handleEvent(key); }))
            m_keyReaders.push_back(std::move(reader));
    }
}

void AppScanners::didFinishLaunching()
{
    m_manager.initializeScanners();
    if (m_defaults.intValue(QString::fromLatin1(scanners::kSkarpScannerOnStart)) == 1)
        connectPhoneLink();
}

void AppScanners::connectPhoneLink()
{
    // The server is read afresh on each connect, and must be set before the connection starts.
    applyServerSettings();
    m_phoneLink.connectXMPP();
}

void AppScanners::applyServerSettings()
{
    scanners::XmppServer server;
    server.domain = m_defaults.stringValue(QLatin1String(kSkarpServer)).trimmed();
    server.host = m_defaults.stringValue(QLatin1String(kSkarpServerAddress)).trimmed();
    server.caFile = m_defaults.stringValue(QLatin1String(kSkarpServerCertificate)).trimmed();
    m_phoneLink.setServer(server);
}

bool AppScanners::filterEvent(QObject* receiver, QEvent* event)
{
    if (!event)
        return false;
    const std::optional<scanners::ScannerKey> key = scannerKey(receiver, event);
    return key && m_cueCat.handleEvent(*key);
}

QString AppScanners::scannerStatusTitle()
{
    const int status = m_phoneLink.currentStatus();
    if (status == scanners::CBXMPP::kPhoneOnline)
        return QStringLiteral("Scanner: TAV Skarp active");
    if (m_manager.scannerType() != scanners::kNoScanner)
        return QStringLiteral("Scanner: %1 active").arg(m_manager.scannerName());
    return QStringLiteral("Scanner: none active");
}

void AppScanners::deliver(const QStringList& barcodes)
{
    // Codes scanned while no sink is set are dropped, not kept for the next window.
    if (m_sink && !barcodes.isEmpty())
        m_sink(barcodes);
}

} // namespace cv::app
