/*
 * Keeps what is known of one announced service and derives from it the texts and choices the
 * export needs. The name, TXT record and resolved address are set separately, so the derived
 * values also have an answer while the record is absent.
 */
#include "exchange/CBMobileDevice.h"

#include "exchange/MobileExportRecords.h"
#include "foundation/CBDebugger.h"

using namespace Qt::StringLiterals;

namespace cv::exchange
{

QString CBMobileDevice::deviceDisplayName(const QString& device)
{
    static const QMap<QString, QString> names = {
        {u"iphone"_s, u"iPhone"_s},
        {u"iphone4"_s, u"iPhone 4"_s},
        {u"ipodtouch"_s, u"iPod Touch"_s},
        {u"ipodtouch4g"_s, u"iPod Touch 4G"_s},
        {u"ipad"_s, u"iPad"_s},
        {u"androidlores"_s, u"Android"_s},
        {u"androidhires"_s, u"Android"_s},
    };
    return names.value(device, u"Unknown device"_s);
}

void CBMobileDevice::setResolved(const QString& hostName, const QHostAddress& address, quint16 port)
{
    m_hostName = hostName;
    m_address = address;
    m_port = port;
}

QString CBMobileDevice::displayName() const
{
    if (m_name.isEmpty() || !m_txtRecord)
        return u"Getting information..."_s;
    if (!m_txtRecord->contains(u"device"_s))
        return u"TXT Record error"_s;
    QString host = m_hostName;
    if (host.endsWith(u'.'))
        host.chop(1);
    // Drops the last label after the closing dot is gone: "My-iPad.local." becomes
    // "My-iPad.local", then "My-iPad". A host without a dot is kept whole.
    if (const qsizetype dot = host.lastIndexOf(u'.'); dot > 0)
        host.truncate(dot);
    return m_name + u" on "_s +
           deviceDisplayName(QString::fromUtf8(m_txtRecord->value(u"device"_s))) + u": "_s + host;
}

QString CBMobileDevice::type() const
{
    if (!m_txtRecord || !m_txtRecord->contains(u"type"_s))
        return {};
    return QString::fromUtf8(m_txtRecord->value(u"type"_s));
}

bool CBMobileDevice::isValid(const QString& typeString) const
{
    const QString kind = type();
    // A null text equals an empty one in Qt, so without the null check a device lacking a type
    // would match an empty typeString.
    return !kind.isNull() && kind == typeString;
}

int CBMobileDevice::imageResolution() const
{
    if (!m_txtRecord || !m_txtRecord->contains(u"device"_s)) {
        CBDebugger::addDebug(
            u"!!! Device does not have resolution information, defaulting to high res."_s);
        return 0;
    }
    const QString device = QString::fromUtf8(m_txtRecord->value(u"device"_s));
    // Matches the raw TXT values, not the shown names: both Android values display as "Android"
    // but only "androidlores" gets low resolution.
    return device == "iphone"_L1 || device == "ipodtouch"_L1 || device == "androidlores"_L1 ? 1 : 0;
}

QString CBMobileDevice::idString() const
{
    return MobileExportRecords::idString(m_hostName);
}

} // namespace cv::exchange
