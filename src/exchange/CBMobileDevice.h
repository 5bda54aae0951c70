#pragma once

#include "exchange/MobileServiceDiscovery.h"

#include <optional>

namespace cv::exchange
{

// One mobile app announced on the network: its service name, TXT record and resolved address;
// what the export window shows for it, whether it is the right kind of app, and the cover
// resolution it wants.
class CBMobileDevice
{
public:
    // The TXT "type" of the app this product talks to.
    static constexpr char kTxtRecordTypeString[] = "comic";

    explicit CBMobileDevice(QString name)
        : m_name(std::move(name))
    {
    }

    // The shown name of a TXT "device" value ("ipad" → "iPad"; unknown → "Unknown device").
    static QString deviceDisplayName(const QString& device);

    QString name() const { return m_name; }
    // Empty before the service is resolved.
    QString hostName() const { return m_hostName; }
    QHostAddress address() const { return m_address; }
    quint16 port() const { return m_port; }
    bool isResolved() const { return m_port != 0 && !m_address.isNull(); }
    void setResolved(const QString& hostName, const QHostAddress& address, quint16 port);

    const std::optional<TxtRecord>& txtRecord() const { return m_txtRecord; }
    void setTxtRecord(TxtRecord txt) { m_txtRecord = std::move(txt); }

    // "Getting information..." until the TXT record arrives; "TXT Record error" without a
    // "device" key; otherwise "<name> on <device>: <short host name>".
    QString displayName() const;
    // The TXT "type" value; a null text without record or key.
    QString type() const;
    // Whether the app is of the kind `typeString` names ("comic").
    bool isValid(const QString& typeString) const;
    // 1 (low) for the small-screen devices, 0 (high) for all others and when unknown.
    int imageResolution() const;
    // The key of the device's export record: "EXPORT_<host name>".
    QString idString() const;

private:
    QString m_name;
    QString m_hostName;
    QHostAddress m_address;
    quint16 m_port = 0;
    std::optional<TxtRecord> m_txtRecord;
};

} // namespace cv::exchange
