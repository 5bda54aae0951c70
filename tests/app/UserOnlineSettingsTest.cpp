// The online settings as the program reads them from the user's settings file: hosts as typed,
// the cover search and submissions beside the queries unless set apart, the account, and the
// date of the last daily-updates check.

#include "app/wiring/UserOnlineSettings.h"
#include "AppTestSupport.h"
#include "document/UserDefaults.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace cv::app
{
namespace
{

using Keys = std::initializer_list<std::pair<const char*, QVariant>>;

struct HostCase {
    const char* name;
    Keys stored;
    QString query, xml, web;
};

TEST(UserOnlineSettingsTest, HostsAreReadFromTheSettingsFileAtEachQuery)
{
    const QString local = u"http://127.0.0.1:8080"_s;
    const HostCase cases[] = {
        {"nothing set", {}, {}, {}, {}},
        {"query host only", {{OnlineSettingsKeys::kQueryHost, local}}, local, local, local},
        {"typed with spaces",
         {{OnlineSettingsKeys::kQueryHost, u"  "_s + local + u"\n"_s}},
         local,
         local,
         local},
        {"hosts of their own",
         {{OnlineSettingsKeys::kQueryHost, local},
          {OnlineSettingsKeys::kXMLHost, u"http://covers.test"_s},
          {OnlineSettingsKeys::kWebHost, u"http://web.test"_s}},
         local,
         u"http://covers.test"_s,
         u"http://web.test"_s},
    };
    for (const HostCase& c : cases) {
        test::FreshHome home;
        {
            document::UserDefaults file(document::UserDefaults::standardFilePath());
            for (const auto& [key, value] : c.stored)
                ASSERT_TRUE(file.setValue(QLatin1String(key), value));
        }
        document::UserDefaults defaults(document::UserDefaults::standardFilePath());
        const UserOnlineSettings settings(defaults, u"4.2.17"_s);
        EXPECT_EQ(settings.queryHost(), c.query) << c.name;
        EXPECT_EQ(settings.xmlHost(), c.xml) << c.name;
        EXPECT_EQ(settings.webHost(), c.web) << c.name;
        EXPECT_EQ(settings.applicationVersion(), u"4.2.17"_s);
        // A change made while the program runs reaches the next query.
        defaults.setValue(QLatin1String(OnlineSettingsKeys::kQueryHost), u"http://other.test"_s);
        EXPECT_EQ(settings.queryHost(), u"http://other.test"_s) << c.name;
    }
}

TEST(UserOnlineSettingsTest, AccountAndLastDailyCheck)
{
    document::UserDefaults defaults{QString()};
    const UserOnlineSettings settings(defaults, u"1.0.0"_s);
    EXPECT_FALSE(settings.dailyUpdateLastCheck());
    EXPECT_TRUE(settings.account().name.isEmpty());
    EXPECT_FALSE(settings.account().flag);

    const QDateTime checked(QDate(2026, 3, 1), QTime(9, 30));
    defaults.setValue(QLatin1String(OnlineSettingsKeys::kDailyUpdateLastCheck), checked);
    defaults.setValue(QLatin1String(OnlineSettingsKeys::kAccountName), u"reader"_s);
    defaults.setValue(QLatin1String(OnlineSettingsKeys::kAccountFlag), true);
    EXPECT_EQ(settings.dailyUpdateLastCheck(), checked);
    EXPECT_EQ(settings.account().name, u"reader"_s);
    EXPECT_TRUE(settings.account().flag);

    // Something that is not a date counts as no check.
    defaults.setValue(QLatin1String(OnlineSettingsKeys::kDailyUpdateLastCheck), u"soon"_s);
    EXPECT_FALSE(settings.dailyUpdateLastCheck());
}

} // namespace
} // namespace cv::app
