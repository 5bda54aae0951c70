#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace cv
{

// Keys under which the user's settings keep the online database's addresses and account. The
// addresses are empty until the user sets them; a search then ends as a connection failure.
namespace OnlineSettingsKeys
{
inline constexpr char kQueryHost[] = "kPreferencesOnlineQueryHost";
inline constexpr char kXMLHost[] = "kPreferencesOnlineXMLHost";
inline constexpr char kWebHost[] = "kPreferencesOnlineWebHost";
inline constexpr char kMakerSite[] = "kPreferencesMakerSite";
inline constexpr char kAccountName[] = "kPreferencesOnlineAccountName";
inline constexpr char kAccountToken[] = "kPreferencesOnlineAccountToken";
inline constexpr char kAccountFlag[] = "kPreferencesOnlineAccountFlag";
// Seconds a request may take before it ends as timed out; 30 when missing or not above 0.
inline constexpr char kTimeOut[] = "kPreferencesOnlineTimeOut";
// Written by the daily-updates tab after a check.
inline constexpr char kDailyUpdateLastCheck[] = "kDailyUpdateLastCheck";
} // namespace OnlineSettingsKeys

// The account items sent with every request. The token is never written to the debug log.
struct OnlineAccount {
    QString name;
    QString token;
    bool flag = false;
};

// What the online client reads of the settings. Implementations must answer from any thread,
// since the synchronous search of the cloud sync runs off the main thread.
class OnlineSettings
{
public:
    virtual ~OnlineSettings() = default;

    // Base addresses ("http://host[:port][/prefix]"); empty when not set.
    virtual QString queryHost() const = 0;
    virtual QString xmlHost() const = 0;
    virtual QString webHost() const = 0;
    virtual QString makerSite() const = 0;

    virtual OnlineAccount account() const = 0;

    // "major.minor.build"; missing parts count as 0.
    virtual QString applicationVersion() const = 0;

    // The last daily-updates check, when one was stored.
    virtual std::optional<QDateTime> dailyUpdateLastCheck() const = 0;
};

// Settings held as plain values: the standalone tools and the tests use it, and the application
// fills one from the user defaults. Not meant to change while queries read it.
class FixedOnlineSettings : public OnlineSettings
{
public:
    QString queryHostValue;
    QString xmlHostValue;
    QString webHostValue;
    QString makerSiteValue;
    OnlineAccount accountValue;
    QString applicationVersionValue;
    std::optional<QDateTime> dailyUpdateLastCheckValue;

    QString queryHost() const override { return queryHostValue; }
    QString xmlHost() const override { return xmlHostValue; }
    QString webHost() const override { return webHostValue; }
    QString makerSite() const override { return makerSiteValue; }
    OnlineAccount account() const override { return accountValue; }
    QString applicationVersion() const override { return applicationVersionValue; }
    std::optional<QDateTime> dailyUpdateLastCheck() const override
    {
        return dailyUpdateLastCheckValue;
    }
};

} // namespace cv
