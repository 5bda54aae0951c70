#pragma once

#include <QObject>

namespace cv::scanners
{

// Watches the USB bus for one kind of device and counts the attached ones. The product watches
// with libudev (platform/udev); tests plug and unplug by hand.
class UsbPresenceSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // How many matching devices are attached now.
    virtual int presentCount() const = 0;

signals:
    // A matching device arrived or left; presentCount() tells the new state.
    void presenceChanged();
};

} // namespace cv::scanners
