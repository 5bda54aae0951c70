// The add and update settings without their sheet: how stored choices read, what the controls
// write, the person-image switches, the layouts and OK versus Cancel before an update.

#include "online/AddUpdateSettings.h"
#include "document/UserDefaults.h"
#include "support/ui/RecordingUrlOpener.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace cv::test
{
namespace
{

using PersonImages = AddUpdateSettings::PersonImages;

// Labels must match the table exactly, including case. An unknown one is recorded as a failure,
// which does not stop the test, and gives -1.
int groupIndex(const char* label)
{
    const auto& groups = AddUpdateSettings::fieldGroups();
    for (int i = 0; i < groups.size(); ++i) {
        if (groups.at(i).label == QLatin1String(label))
            return i;
    }
    ADD_FAILURE() << label;
    return -1;
}

TEST(AddUpdateSettings, EveryGroupEditsItsOwnPairOfKeys)
{
    const auto& groups = AddUpdateSettings::fieldGroups();
    ASSERT_EQ(groups.size(), 11);
    QSet<QString> keys;
    for (const auto& group : groups) {
        EXPECT_TRUE(group.addKey.startsWith(QLatin1String("kSearchPreferencesDownload")));
        EXPECT_TRUE(group.updateKey.startsWith(QLatin1String("kSearchPreferencesUpdate")));
        keys << group.addKey << group.updateKey;
    }
    // Eleven groups with two keys each make 22. The set drops duplicates, so a key shared by two
    // groups, or by both sides of one group, would lower the count.
    EXPECT_EQ(keys.size(), 22);
    EXPECT_EQ(groups.at(groupIndex("Back cover")).addKey,
              QStringLiteral("kSearchPreferencesDownloadBackCover"));
    EXPECT_EQ(groups.at(groupIndex("Series group")).updateKey,
              QStringLiteral("kSearchPreferencesUpdateSeriesGroup"));
}

// Stored values show as the add and update rules read them, so the sheet never claims a field is
// taken or kept when it is not.
TEST(AddUpdateSettings, StoredChoicesReadAsTheRulesReadThem)
{
    // The two sides treat unknown numbers differently. For adds, a value outside 0 to 2 reads as
    // 0, so 7, -1 and 3 all give 0. For updates, a number other than 0 and 1 reads as 2, so 7 and
    // -1 give 2. Text is converted first: "1" gives 1, while "junk" is no number and gives 0.
    const struct {
        const char* group;
        QVariant addStored;
        QVariant updateStored;
        int add;
        int update;
    } cases[] = {
        {"Title", QVariant(), QVariant(), 0, 0},
        {"Title", 1, 1, 1, 1},
        {"Plot", 2, 2, 2, 2},
        {"Plot", 7, 7, 0, 2},
        {"Plot", -1, -1, 0, 2},
        {"Creators", QStringLiteral("1"), QStringLiteral("junk"), 1, 0},
        {"Back cover", 2, 0, 2, 0},
        {"Back cover", 3, 1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        // Fresh defaults for each case, since several cases use the same group and would otherwise
        // see each other's stored values.
        document::UserDefaults defaults({});
        const int group = groupIndex(c.group);
        const auto& keys = AddUpdateSettings::fieldGroups().at(group);
        defaults.setValue(keys.addKey, c.addStored);
        defaults.setValue(keys.updateKey, c.updateStored);
        AddUpdateSettings settings(defaults);
        EXPECT_EQ(settings.addChoice(group), c.add);
        EXPECT_EQ(settings.updateChoice(group), c.update);
    }
}

TEST(AddUpdateSettings, ChoicesAreWrittenAtOnceAndOnlyWhenTheyChange)
{
    document::UserDefaults defaults({});
    AddUpdateSettings settings(defaults);
    const int plot = groupIndex("Plot");
    const auto& keys = AddUpdateSettings::fieldGroups().at(plot);

    settings.setAddChoice(plot, 1);
    settings.setUpdateChoice(plot, 1);
    // Read from the defaults directly, not through the settings object, to show that a choice is
    // stored without waiting for OK or close.
    EXPECT_EQ(defaults.userValue(keys.addKey), QVariant(1));
    EXPECT_EQ(defaults.userValue(keys.updateKey), QVariant(1));

    // Out-of-range values are refused; the stored choice stays.
    settings.setAddChoice(plot, 5);
    settings.setUpdateChoice(plot, -1);
    // The group index is checked as well: 99 lies beyond the 11 groups and the call is ignored.
    settings.setUpdateChoice(99, 1);
    EXPECT_EQ(defaults.userValue(keys.addKey), QVariant(1));
    EXPECT_EQ(defaults.userValue(keys.updateKey), QVariant(1));

    // Showing "Always" for a stored 9 is no reason to write 2 over it.
    defaults.setValue(keys.updateKey, 9);
    // The stored 9 already reads as 2, so choosing 2 counts as no change and the 9 stays. Choosing
    // 0 differs from what is shown and is written.
    settings.setUpdateChoice(plot, 2);
    EXPECT_EQ(defaults.userValue(keys.updateKey), QVariant(9));
    settings.setUpdateChoice(plot, 0);
    EXPECT_EQ(defaults.userValue(keys.updateKey), QVariant(0));
}

TEST(AddUpdateSettings, PersonImageChoicesFollowEitherSwitchAtOnce)
{
    document::UserDefaults defaults({});
    defaults.setValue(AddUpdateSettings::personImagesKey(PersonImages::DownloadCast), false);
    defaults.setValue(AddUpdateSettings::personImagesKey(PersonImages::DownloadCrew), true);
    // Created after the two values are stored, so it starts from them. One switch of the pair is
    // enough: cast is off and crew on, and the add side is enabled.
    AddUpdateSettings settings(defaults);
    EXPECT_TRUE(settings.isAddCastCrewImagesEnabled());
    EXPECT_FALSE(settings.isUpdateCastCrewImagesEnabled());

    QSignalSpy changed(&settings, &AddUpdateSettings::imagesEnabledChanged);
    // Turns off the last switch that was on, so the add side goes from enabled to disabled and the
    // signal comes once.
    settings.setPersonImages(PersonImages::DownloadCrew, false);
    EXPECT_FALSE(settings.isAddCastCrewImagesEnabled());
    EXPECT_EQ(changed.count(), 1);
    settings.setPersonImages(PersonImages::UpdateCast, true);
    EXPECT_TRUE(settings.isUpdateCastCrewImagesEnabled());
    EXPECT_EQ(defaults.userValue(QStringLiteral("kSearchPreferencesUpdateCast")), QVariant(true));
    EXPECT_EQ(changed.count(), 2);

    // A value changed behind the sheet's back shows once the switches are read again.
    defaults.setValue(QStringLiteral("kSearchPreferencesDownloadCast"), true);
    // Writing to the defaults directly bypasses the settings object, which keeps its earlier
    // answer until this call reads the switches again.
    settings.enableImagesDropdowns();
    EXPECT_TRUE(settings.isAddCastCrewImagesEnabled());
}

TEST(AddUpdateSettings, LayoutsHelpAndTheUpdateDecision)
{
    document::UserDefaults defaults({});
    AddUpdateSettings settings(defaults);
    EXPECT_EQ(settings.windowTitle(), QStringLiteral("Add and Update Settings"));
    QSignalSpy layout(&settings, &AddUpdateSettings::layoutChanged);
    settings.setUpdateOnlyLayout(true);
    // Setting the same layout again is no change and must not emit layoutChanged a second time.
    settings.setUpdateOnlyLayout(true);
    EXPECT_EQ(layout.count(), 1);
    EXPECT_EQ(settings.windowTitle(), QStringLiteral("Update Automatically Settings"));

    // The base address ends in a slash here, and the joined address must still have a single slash
    // before the path.
    EXPECT_EQ(AddUpdateSettings::helpAddress(QStringLiteral("http://maker.example.org/")),
              QStringLiteral("http://maker.example.org/comic/manual/add-update-auto.html"));
    RecordingUrlOpener opener;
    // An empty address and one with the file scheme open nothing; the web address below is the
    // first to reach the opener.
    settings.showHelp({}, opener);
    settings.showHelp(QStringLiteral("file:///etc"), opener);
    EXPECT_TRUE(opener.opened().isEmpty());
    settings.showHelp(QStringLiteral("https://maker.example.org"), opener);
    ASSERT_EQ(opener.opened().size(), 1);

    QSignalSpy proceed(&settings, &AddUpdateSettings::proceedWithUpdate);
    // Closing the sheet is the go-ahead: proceedWithUpdate comes within the call, so it is counted
    // without waiting.
    settings.close();
    EXPECT_EQ(proceed.count(), 1);

    // The sheet is shown only for a stored 1 or true. A 2 does not count as yes, and with nothing
    // stored the update goes ahead without the sheet.
    const struct {
        QVariant stored;
        bool show;
    } cases[] = {{QVariant(), false}, {1, true}, {0, false}, {2, false}, {true, true}};
    for (const auto& c : cases) {
        defaults.setValue(QLatin1String(AddUpdateSettings::kShowBeforeUpdateKey), c.stored);
        EXPECT_EQ(AddUpdateSettings::shouldShowBeforeUpdate(defaults), c.show)
            << c.stored.toString().toStdString();
    }
}

} // namespace
} // namespace cv::test
