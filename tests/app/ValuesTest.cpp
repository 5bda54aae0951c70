/*
 * Checks small value code: version strings split and compared, year, month and day lists, row
 * heights worked out from a line height, and launch arguments sorted into switches and package
 * paths. The tests share no fixture or state, so they can run in any order. Inputs are mostly
 * literals; the relative package path is resolved against the current directory.
 */
#include "app/lifecycle/AppVersion.h"
#include "app/lifecycle/CommandLine.h"
#include "app/lifecycle/DateLists.h"
#include "app/lifecycle/RowHeights.h"

#include <QDir>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

TEST(AppVersionTest, PartsReadAsIntegersAndMissingOnesAsZero)
{
    const AppVersion twoParts(QStringLiteral("4.5"));
    EXPECT_EQ(twoParts.majorNumber(), 4);
    EXPECT_EQ(twoParts.minorNumber(), 5);
    EXPECT_EQ(twoParts.buildNumber(), 0);
    EXPECT_EQ(twoParts.svnNumber(), 0);
    // The text form is padded to three parts, while the map below holds just the parts that were
    // given.
    EXPECT_EQ(twoParts.appVersion(), QStringLiteral("4.5.0"));
    EXPECT_EQ(twoParts.getVersionNumbers(), (QVariantMap{{QStringLiteral("majorNumber"), 4},
                                                         {QStringLiteral("minorNumber"), 5}}));

    // Leading digits count, so "12b" gives 12 and "beta" gives 0; an unreadable part still holds
    // its place, which keeps 7 as the build.
    const AppVersion odd(QStringLiteral("12b.beta.7.1"));
    EXPECT_EQ(odd.majorNumber(), 12);
    EXPECT_EQ(odd.minorNumber(), 0);
    EXPECT_EQ(odd.buildNumber(), 7);
    EXPECT_EQ(odd.svnNumber(), 1);
    EXPECT_TRUE(AppVersion(QString()).getVersionNumbers().isEmpty());
    EXPECT_EQ(AppVersion::current().getVersionString(), AppVersion::current().getVersionString());
}

TEST(AppVersionTest, AnOlderVersionIsLowerInTheFirstPartThatDiffers)
{
    const AppVersion app(QStringLiteral("4.5.3"));
    struct Case {
        const char* other;
        bool older;
    };
    // True means the other version is below 4.5.3. For "4.4.9" the minor part decides, 4 against
    // 5, and the higher 9 no longer matters.
    const Case cases[] = {
        {"", true},      {"4.5.3", false}, {"4.5.2", true}, {"5.0.0", false},
        {"4.4.9", true}, {"3.9", true},    {"4.6", false},  {"4.5.3.9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app.isOldVersion(QString::fromLatin1(c.other)), c.older) << c.other;
}

TEST(DateListsTest, YearsRunFromThreeAheadToNinetyNineBack)
{
    const QStringList years = DateLists::arrayOfYears(QDate(2026, 6, 1));
    // Stops the test on a wrong size, since first() and last() need a list that isn't empty. The
    // count is 3 years ahead, the current one and 99 back.
    ASSERT_EQ(years.size(), 103);
    EXPECT_EQ(years.first(), QStringLiteral("2029"));
    EXPECT_EQ(years.last(), QStringLiteral("1927"));
    EXPECT_EQ(DateLists::arrayOfMonths().size(), 12);
    EXPECT_EQ(DateLists::arrayOfDays().first(), QStringLiteral("1"));
    EXPECT_EQ(DateLists::arrayOfDays().last(), QStringLiteral("31"));
}

TEST(RowHeightsTest, ListRowsFollowTheFontAndFolderRowsAreAtLeastTwenty)
{
    // Both heights are the line height plus 2, but folder rows stop at 20: 14 gives 16 and 20, 22
    // gives 24 for both.
    EXPECT_DOUBLE_EQ(RowHeights::forLineHeight(14).tableRowHeight, 16);
    EXPECT_DOUBLE_EQ(RowHeights::forLineHeight(14).sourceListRowHeight, 20);
    EXPECT_DOUBLE_EQ(RowHeights::forLineHeight(22).tableRowHeight, 24);
    EXPECT_DOUBLE_EQ(RowHeights::forLineHeight(22).sourceListRowHeight, 24);
}

TEST(CommandLineTest, TheDebugSwitchAndPackagePathsAreTakenApart)
{
    const LaunchOptions options = parseLaunchOptions(
        {QStringLiteral("--debug-log"), QStringLiteral("/data/My Comics.vdxp"),
         QStringLiteral("file:///data/Other%20One.vdxp"), QStringLiteral("relative.vdxp")});
    EXPECT_TRUE(options.debugLog);
    EXPECT_FALSE(options.exitAfterFirstPaint);
    EXPECT_TRUE(options.problem.isEmpty());
    EXPECT_EQ(
        options.packagePaths,
        (QStringList{QStringLiteral("/data/My Comics.vdxp"), QStringLiteral("/data/Other One.vdxp"),
                     QDir::current().absoluteFilePath(QStringLiteral("relative.vdxp"))}));

    // After "--" the debug switch is taken as a path, hence one package and no debug log; the
    // unknown switch sets the problem without ending the parse.
    const LaunchOptions odd = parseLaunchOptions(
        {QStringLiteral("--bogus"), QStringLiteral("--"), QStringLiteral("--debug-log")});
    EXPECT_FALSE(odd.debugLog);
    EXPECT_FALSE(odd.problem.isEmpty());
    EXPECT_EQ(odd.packagePaths.size(), 1);

    const LaunchOptions timing =
        parseLaunchOptions({QStringLiteral("--exit-after-first-paint"), QStringLiteral("a.vdxp")});
    EXPECT_TRUE(timing.exitAfterFirstPaint);
    EXPECT_TRUE(timing.problem.isEmpty());
    EXPECT_EQ(timing.packagePaths.size(), 1);
}

} // namespace
} // namespace cv::app
