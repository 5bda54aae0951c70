#pragma once

#include "online/OnlineEnvironment.h"
#include "online/OnlineSettings.h"

namespace cv::document
{
class UserDefaults;
}

namespace cv::app
{

// The online database's settings as the user keeps them: the hosts, the account and the last
// daily-updates check are read from the user's settings each time a query asks, so a change in
// the preferences (or in the settings file) reaches the next query; the version is the running
// application's.
class UserOnlineSettings final : public OnlineSettings
{
public:
    // `defaults` must outlive the settings; `applicationVersion` is "major.minor.build".
    UserOnlineSettings(const document::UserDefaults& defaults, QString applicationVersion);

    QString queryHost() const override;
    QString xmlHost() const override;
    QString webHost() const override;
    QString makerSite() const override;
    OnlineAccount account() const override;
    QString applicationVersion() const override { return m_applicationVersion; }
    std::optional<QDateTime> dailyUpdateLastCheck() const override;

    // The bounds of every request, with the time-out the user set (a slow line may need more).
    TransportLimits limits() const;

private:
    QString text(const char* key) const;

    const document::UserDefaults& m_defaults;
    const QString m_applicationVersion;
};

} // namespace cv::app
