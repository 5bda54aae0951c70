#pragma once

#include <QString>

namespace cv::model
{
class NotificationCenter;
}

namespace cv::scanners
{

// A hardware barcode reader: it only knows whether its device is attached and announces every
// change of that on the notification center, which the scanner manager follows.
class CBScanner
{
public:
    explicit CBScanner(model::NotificationCenter& notifications)
        : m_notifications(notifications)
    {
    }
    virtual ~CBScanner() = default;
    CBScanner(const CBScanner&) = delete;
    CBScanner& operator=(const CBScanner&) = delete;

    virtual int scannerType() const = 0;

    bool isConnected() const { return m_connected; }
    // Posts the connect or disconnect notification, synchronously, when the value changes.
    void setConnected(bool connected);

protected:
    model::NotificationCenter& notifications() const { return m_notifications; }

private:
    model::NotificationCenter& m_notifications;
    bool m_connected = false;
};

} // namespace cv::scanners
