/*
 * Answers the online code's questions about hosts, account and limits straight from the user's
 * defaults, caching only the application version. Hosts and maker site go through text(), which
 * trims them, and the two specialised hosts fall back to the query host when left blank.
 */
#include "app/wiring/UserOnlineSettings.h"

#include "document/UserDefaults.h"

namespace cv::app
{

UserOnlineSettings::UserOnlineSettings(const document::UserDefaults& defaults,
                                       QString applicationVersion)
    : m_defaults(defaults)
    , m_applicationVersion(std::move(applicationVersion))
{
}

QString UserOnlineSettings::text(const char* key) const
{
    // A host typed with a stray space or line end still names the host.
    return m_defaults.stringValue(QString::fromLatin1(key)).trimmed();
}

QString UserOnlineSettings::queryHost() const
{
    return text(OnlineSettingsKeys::kQueryHost);
}

QString UserOnlineSettings::xmlHost() const
{
    // The cover search lives beside the queries unless the user names a host of its own.
    const QString host = text(OnlineSettingsKeys::kXMLHost);
    // Trimming comes first, so a host of only spaces counts as blank and falls back too.
    return host.isEmpty() ? queryHost() : host;
}

QString UserOnlineSettings::webHost() const
{
    // Submissions and uploads too.
    const QString host = text(OnlineSettingsKeys::kWebHost);
    return host.isEmpty() ? queryHost() : host;
}

QString UserOnlineSettings::makerSite() const
{
    return text(OnlineSettingsKeys::kMakerSite);
}

OnlineAccount UserOnlineSettings::account() const
{
    // Name and token are passed on exactly as stored, without the trimming that hosts get.
    return {m_defaults.stringValue(QString::fromLatin1(OnlineSettingsKeys::kAccountName)),
            m_defaults.stringValue(QString::fromLatin1(OnlineSettingsKeys::kAccountToken)),
            m_defaults.boolValue(QString::fromLatin1(OnlineSettingsKeys::kAccountFlag))};
}

std::optional<QDateTime> UserOnlineSettings::dailyUpdateLastCheck() const
{
    const QDateTime date =
        m_defaults.value(QString::fromLatin1(OnlineSettingsKeys::kDailyUpdateLastCheck))
            .toDateTime();
    // A missing or unreadable date becomes no value, so callers need not test validity.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

TransportLimits UserOnlineSettings::limits() const
{
    TransportLimits limits;
    bool ok = false;
    const double seconds =
        m_defaults.value(QString::fromLatin1(OnlineSettingsKeys::kTimeOut)).toDouble(&ok);
    // Text that is no number, zero, negatives and more than an hour keep the default time-out; 2.5
    // becomes 2500 milliseconds.
    if (ok && seconds > 0 && seconds <= 3600)
        limits.timeout = std::chrono::milliseconds(qRound64(seconds * 1000));
    return limits;
}

} // namespace cv::app
