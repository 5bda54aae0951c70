/*
 * Tracks which barcode reader is attached and words the result for the scanner dialog. A connect
 * notification carries the reader type and sets it directly, while a disconnect runs a silent
 * findScanner that asks both readers again. The type and the searching flag together decide the
 * dialog text, so both setters compare the text before and after the change and announce it when
 * it differs.
 */
#include "scanners/CBScannerManager.h"

#include "model/core/NotificationCenter.h"
#include "scanners/CBOpticonScanner.h"
#include "scanners/CBScanner.h"
#include "scanners/ScannerDialog.h"
#include "scanners/ScannerNames.h"

namespace cv::scanners
{

CBScannerManager::CBScannerManager(model::NotificationCenter& notifications,
                                   const CBScanner& cueCat, CBOpticonScanner& opticon)
    : m_notifications(notifications)
    , m_cueCat(cueCat)
    , m_opticon(opticon)
{
    m_connectObserver = m_notifications.addObserver(
        QString::fromLatin1(kCBScannerDidConnectNotification),
        [this](const model::Notification& notification) {
            setScannerType(
                notification.userInfo.value(QString::fromLatin1(kScannerTypeKey)).toInt());
        });
    m_disconnectObserver =
        m_notifications.addObserver(QString::fromLatin1(kCBScannerDidDisconnectNotification),
                                    [this](const model::Notification&) { findScanner(false); });
}

CBScannerManager::~CBScannerManager() = default;

void CBScannerManager::initializeScanners()
{
    m_opticon.start();
}

void CBScannerManager::findScanner(bool showDialog)
{
    if (m_searching)
        return;
    if (!m_dialog && m_dialogFactory)
        m_dialog = m_dialogFactory(*this);
    // Starting from none drops a reader that has gone. When the same reader is still attached,
    // listeners get scannerTypeChanged twice, first for none and then for the reader. With both
    // attached, the CueCat wins.
    setScannerType(kNoScanner);
    if (m_cueCat.isConnected())
        setScannerType(kCueCatScanner);
    else if (m_opticon.isConnected())
        setScannerType(kOpticonScanner);
    if (m_scannerType != kNoScanner)
        setSearching(false);
    if (showDialog && m_dialog && !m_dialogRunning) {
        // m_runModal is cleared early by closeScannerDialog, but m_dialogRunning holds until
        // runModal returns, so a nested call can tell that this frame still owns the dialog and
        // will not open it a second time.
        m_runModal = true;
        m_dialogRunning = true;
        m_dialog->runModal();
        m_dialogRunning = false;
        m_runModal = false;
    }
    // A look without the dialog (a reader went while it is open) leaves the open dialog to
    // show the new finding; only the look that showed it closes it.
    if (m_dialog && !m_dialogRunning)
        m_dialog->hide();
    setSearching(false);
}

void CBScannerManager::closeScannerDialog()
{
    m_runModal = false;
    if (m_dialog)
        m_dialog->closeModal();
}

void CBScannerManager::setScannerType(int type)
{
    if (type == m_scannerType)
        return;
    // The text is derived from the fields, so the old one has to be taken before the assignment.
    const QString before = scannerDialogText();
    m_scannerType = type;
    emit scannerTypeChanged();
    textMayHaveChanged(before);
}

void CBScannerManager::setSearching(bool searching)
{
    if (searching == m_searching)
        return;
    const QString before = scannerDialogText();
    m_searching = searching;
    textMayHaveChanged(before);
}

QString CBScannerManager::scannerName() const
{
    switch (m_scannerType) {
    case kCueCatScanner:
        return QStringLiteral("CueCat Scanner");
    case kOpticonScanner:
        return QStringLiteral("Opticon Scanner");
    default:
        return QStringLiteral("No Scanner");
    }
}

QString CBScannerManager::scannerDialogText() const
{
    // Searching outranks a reader already found: a type change during a search emits
    // scannerTypeChanged but leaves this text as it is.
    if (m_searching)
        return QStringLiteral("Finding scanner...");
    if (m_scannerType == kCueCatScanner || m_scannerType == kOpticonScanner)
        return QStringLiteral("Found: %1").arg(scannerName());
    return QStringLiteral("No Scanner Found");
}

void CBScannerManager::textMayHaveChanged(const QString& before)
{
    const QString now = scannerDialogText();
    if (now != before)
        emit scannerDialogTextChanged(now);
}

} // namespace cv::scanners

#include "moc_CBScannerManager.cpp"
