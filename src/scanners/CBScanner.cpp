/*
 * Stores whether the device is attached and posts a notification with the scanner type on each
 * change.
 */
#include "scanners/CBScanner.h"

#include "model/core/NotificationCenter.h"
#include "scanners/ScannerNames.h"

namespace cv::scanners
{

void CBScanner::setConnected(bool connected)
{
    if (connected == m_connected)
        return;
    // Set before posting, so observers calling isConnected() see the new value.
    m_connected = connected;
    m_notifications.post(QString::fromLatin1(connected ? kCBScannerDidConnectNotification
                                                       : kCBScannerDidDisconnectNotification),
                         this, {{QString::fromLatin1(kScannerTypeKey), scannerType()}});
}

} // namespace cv::scanners
