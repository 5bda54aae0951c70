#pragma once

#include "scanners/UsbPresenceSource.h"

#include <QString>

#include <memory>

class QSocketNotifier;

struct udev;
struct udev_monitor;

namespace cv::platform
{

// Counts the attached USB devices of one vendor and product with libudev, and follows the bus
// through a udev monitor served by the main event loop: every USB add or remove is answered by a
// recount, so two readers with one unplugged still count one.
class UdevPresenceSource final : public scanners::UsbPresenceSource
{
    Q_OBJECT
public:
    UdevPresenceSource(int vendorId, int productId, QObject* parent = nullptr);
    ~UdevPresenceSource() override;

    int presentCount() const override { return m_count; }
    // Whether the monitor is listening (false without udev, as in some containers).
    bool isMonitoring() const { return m_monitor != nullptr; }

    // The event nodes ("/dev/input/eventN") of the attached devices' key inputs.
    QStringList inputNodes() const;

private:
    int count() const;
    void deviceEvent();

    QString m_vendor;
    QString m_product;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_count = 0;
};

} // namespace cv::platform
