// Adding found issues to the collection: the duplicate test, a failed load that leaves nothing,
// the collection status setting and the save of a long run.

#include "model/entities/EntityStoreFixture.h"

#include "document/OnlineItemAdder.h"
#include "model/entities/CBComic.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/online/RecordingAlerts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace cv::document
{
namespace
{

constexpr int kImport = 12; // every row applies, whatever the settings

// Series, title, format and edition are the same for each issue; only the id and the number vary.
// The details hash stays empty, so a test that needs details sets them itself. Passing both
// strings to one arg() call fills the two places in a single pass, so a "%2" inside the id would
// not be replaced.
OnlineResult issue(const QString& id, const QString& number = u"12"_s)
{
    OnlineResult result;
    result.onlineId = id;
    result.queryType = kImport;
    result.detailXML = uR"(<comicinfo><comiclist><comic><bpcomicid>%1</bpcomicid>
        <mainsection><title>Owl</title><series><displayname>Night Owl</displayname></series>
        </mainsection><issuenr>%2</issuenr><format><displayname>Comic</displayname></format>
        <edition><displayname>First</displayname></edition></comic></comiclist></comicinfo>)"_s.arg(
        id, number);
    return result;
}

// Members are built in the order they are declared. The adder takes the context, metadata and
// alerts in its constructor, so it has to stay last.
class OnlineItemAdderTest : public ::testing::Test
{
protected:
    OnlineItemAdderTest()
        : adder(fixture.main(), metadata, alerts)
    {
        metadata.init();
    }
    size_t comicCount()
    {
        model::FetchRequest request;
        request.entityName = u"Comic"_s;
        return fixture.main().fetch(request).objects.size();
    }

    test::EntityStoreFixture fixture;
    CBComicApplicationDelegate metadata;
    test::RecordingAlerts alerts;
    OnlineItemAdder adder;
};

TEST_F(OnlineItemAdderTest, TheSameIssueIsFoundByEveryDetailTheResultHas)
{
    ASSERT_EQ(adder.addRootItemWithResult(issue(u"9"_s)), OnlineItemAdder::Outcome::Added);
    struct Case {
        const char* name;
        QHash<QString, QString> details;
        QString id;
        bool equivalent;
    };
    // Only details the result carries are compared, so a missing edition or format does not
    // prevent a match. "12a" matches the stored 12 and quotes around the edition are ignored, but
    // the series is case-sensitive: "night owl" is not "Night Owl". A different id fails even with
    // no details at all.
    const QList<Case> cases = {
        {"every detail",
         {{u"seriesTitle"_s, u"Night Owl"_s},
          {u"issueNumber"_s, u"12"_s},
          {u"issueFormat"_s, u"Comic"_s},
          {u"issueEdition"_s, u"First"_s}},
         u"9"_s,
         true},
        {"no edition or format", {{u"seriesTitle"_s, u"Night Owl"_s}}, u"9"_s, true},
        {"letters after the number", {{u"issueNumber"_s, u"12a"_s}}, u"9"_s, true},
        {"quoted edition", {{u"issueEdition"_s, u"\"First\""_s}}, u"9"_s, true},
        {"other number", {{u"issueNumber"_s, u"13"_s}}, u"9"_s, false},
        {"other series", {{u"seriesTitle"_s, u"night owl"_s}}, u"9"_s, false},
        {"other id", {}, u"10"_s, false},
    };
    for (const Case& c : cases) {
        OnlineResult result = issue(c.id);
        result.details = c.details;
        EXPECT_EQ(adder.equivalentInDatabase(result), c.equivalent) << c.name;
    }
    EXPECT_TRUE(adder.resultExistsInDatabase(u"9"_s));
    EXPECT_FALSE(adder.resultExistsInDatabase(u"10"_s));
    EXPECT_FALSE(adder.resultExistsInDatabase(QString()));
}

TEST_F(OnlineItemAdderTest, DetailsThatDoNotLoadLeaveNoComic)
{
    // Two kinds of failure are tried: XML that breaks off, and well-formed XML with another root
    // element. Neither may leave a comic or an entry to select.
    OnlineResult broken = issue(u"9"_s);
    broken.detailXML = u"<comicinfo><comiclist>"_s;
    EXPECT_EQ(adder.addRootItemWithResult(broken), OnlineItemAdder::Outcome::NotLoaded);
    broken.detailXML = u"<error>busy</error>"_s;
    EXPECT_EQ(adder.addRootItemWithResult(broken), OnlineItemAdder::Outcome::NotLoaded);
    EXPECT_EQ(comicCount(), 0u);
    EXPECT_TRUE(adder.takeLastCollectiblesToSelect().empty());
}

TEST_F(OnlineItemAdderTest, TheAddToSettingMakesNewComicsWanted)
{
    // The setting is in place before the add, and its value 1 is expected as the new comic's
    // CollectionStatus.
    fixture.environment.defaults.insert(u"kSearchPreferencesAddTo"_s, 1);
    ASSERT_EQ(adder.addRootItemWithResult(issue(u"9"_s)), OnlineItemAdder::Outcome::Added);
    const auto added = adder.takeLastCollectiblesToSelect();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added.front()->valueForKey(u"CollectionStatus").toInt(), 1);
}

// The context is saved on the 300th add of a run, not before; the rest at the end.
TEST_F(OnlineItemAdderTest, ALongRunSavesEvery300AddsAndAtItsEnd)
{
    // Starting at 1 and stopping below the interval gives 299 adds, one short of a save. Each has
    // its own id and number.
    for (int i = 1; i < OnlineItemAdder::kSaveInterval; ++i)
        ASSERT_EQ(adder.addRootItemWithResult(issue(QString::number(i), QString::number(i))),
                  OnlineItemAdder::Outcome::Added);
    EXPECT_TRUE(fixture.main().hasChanges());
    ASSERT_EQ(adder.addRootItemWithResult(issue(u"300"_s, u"300"_s)),
              OnlineItemAdder::Outcome::Added);
    EXPECT_FALSE(fixture.main().hasChanges());
    // The save sets the counter back to 0, so issue 301 is the first add of a new run and stays
    // unsaved until finishAdding.
    EXPECT_EQ(adder.addCount(), 0);
    ASSERT_EQ(adder.addRootItemWithResult(issue(u"301"_s, u"301"_s)),
              OnlineItemAdder::Outcome::Added);
    EXPECT_TRUE(fixture.main().hasChanges());
    EXPECT_TRUE(adder.finishAdding());
    EXPECT_FALSE(fixture.main().hasChanges());
    // Reopening makes the count come from the store: 300 comics from the interval save and one
    // from finishAdding.
    fixture.reopen();
    EXPECT_EQ(comicCount(), 301u);
}

} // namespace
} // namespace cv::document
