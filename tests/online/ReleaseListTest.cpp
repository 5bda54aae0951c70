// The new-releases and daily-updates tabs against the loopback database: at most one check in
// two days, and only a reply that arrived and parsed counts as a check.

#include "ResultFixture.h"

#include "document/UserDefaults.h"
#include "online/CBSearchComic.h"
#include "online/CBSearchResultComic.h"
#include "online/PullListPresenter.h"
#include "online/ReleaseListPresenter.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace cv
{
namespace
{

class ReleaseListTest : public test::ResultFixture
{
protected:
    std::unique_ptr<ReleaseListPresenter> make(ReleaseListPresenter::Kind kind)
    {
        return std::make_unique<ReleaseListPresenter>(kind, services, defaults);
    }
    // Refreshes and waits for the query's end; false when no query started.
    static bool refreshAndWait(ReleaseListPresenter& list)
    {
        QSignalSpy ended(&list, &SearchTabPresenter::passEnded);
        if (!list.refresh())
            return false;
        return ended.wait(10000);
    }
    int requestsTo(const QString& path) const
    {
        int count = 0;
        for (const test::FakeOnlineRequest& request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
};

TEST_F(ReleaseListTest, ACheckIsDueAfterTwoWholeDaysOrWhenTheDateLiesAhead)
{
    const QDateTime now = fixedNow();
    struct Case {
        const char* name;
        std::optional<QDateTime> last;
        bool due;
    };
    const Case cases[] = {
        {"never checked", std::nullopt, true},
        {"1 d 23 h ago", now.addSecs(-(47 * 3600)), false},
        {"exactly 2 d ago", now.addDays(-2), true},
        {"an hour ahead", now.addSecs(3600), true},
        {"a week ahead", now.addDays(7), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReleaseListPresenter::isCheckDue(c.last, now), c.due) << c.name;
}

TEST_F(ReleaseListTest, NewReleasesAreStoredWithTheirDateAndAFailureKeepsBoth)
{
    auto list = make(ReleaseListPresenter::Kind::NewReleases);
    list->setSelectedFilter(ReleaseListPresenter::AllReleases);
    ASSERT_TRUE(refreshAndWait(*list));
    EXPECT_EQ(requestsTo(u"/newreleases.php"_s), 1);
    EXPECT_EQ(list->shownResults().size(), 2u);
    EXPECT_EQ(list->queue().searchAt(0)->searchStatus(), u"3 Results"_s);
    const QVariantMap stored = defaults.value(u"kNewReleasesLastResults"_s).toMap();
    EXPECT_EQ(stored.value(u"$class"_s).toString(), u"CBSearchResultList"_s);
    EXPECT_EQ(defaults.value(u"kNewReleasesLastCheck"_s).toDateTime(), fixedNow());

    // Within two days nothing is asked; a new tab shows the stored list at once.
    EXPECT_FALSE(list->refresh());
    auto reopened = make(ReleaseListPresenter::Kind::NewReleases);
    reopened->setSelectedFilter(ReleaseListPresenter::AllReleases);
    EXPECT_FALSE(reopened->refresh());
    EXPECT_EQ(reopened->shownResults().size(), 2u);
    EXPECT_EQ(requestsTo(u"/newreleases.php"_s), 1);

    // Three days on the server fails: the old list and date stay, so the next opening asks again.
    const QDateTime earlier = fixedNow().addDays(-3);
    defaults.setValue(u"kNewReleasesLastCheck"_s, earlier);
    server.addFault({test::FakeFault::Drop});
    auto failing = make(ReleaseListPresenter::Kind::NewReleases);
    failing->setSelectedFilter(ReleaseListPresenter::AllReleases);
    ASSERT_TRUE(refreshAndWait(*failing));
    EXPECT_EQ(failing->shownResults().size(), 2u);
    // The status ends the search and says what failed.
    const QString status = failing->queue().searchAt(0)->searchStatus();
    EXPECT_TRUE(status.startsWith(u"Search failed: 127.0.0.1:"_s)) << status.toStdString();
    EXPECT_TRUE(status.contains(u"could not be reached"_s)) << status.toStdString();
    EXPECT_EQ(defaults.value(u"kNewReleasesLastCheck"_s).toDateTime(), earlier);
    EXPECT_EQ(defaults.value(u"kNewReleasesLastResults"_s).toMap(), stored);
    server.clearFaults();
    EXPECT_TRUE(refreshAndWait(*failing));
}

TEST_F(ReleaseListTest, DailyUpdatesAskSinceTheStoredDateAndCountEveryChangedIssue)
{
    settings.dailyUpdateLastCheckValue = fixedNow().addDays(-3);
    defaults.setValue(u"kDailyUpdateLastCheck"_s, fixedNow().addDays(-3));
    server.setReply(u"/dailyupdates.php"_s,
                    u"<data><match><series_id>100</series_id><title>Night Owl</title>"
                    "<issue_count>3</issue_count></match><match><series_id>200</series_id>"
                    "<title>Harbor Lights</title><issue_count>2</issue_count></match></data>"_s);
    auto list = make(ReleaseListPresenter::Kind::DailyUpdates);
    list->setOwnedSeriesFilter(
        [](const CBSearchResult& row) { return row.detail(u"seriesID"_s) == u"100"_s; });
    ASSERT_TRUE(refreshAndWait(*list));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().items.value(9),
              fixedNow().addDays(-3).toLocalTime().toString(u"yyyy-MM-dd"_s));
    ASSERT_EQ(list->shownResults().size(), 1u); // only the owned series
    EXPECT_EQ(list->shownResults().front()->detail(u"seriesID"_s), u"100"_s);
    EXPECT_EQ(list->queue().searchAt(0)->searchStatus(), u"5 Results"_s);
    EXPECT_EQ(defaults.value(u"kDailyUpdateLastCheck"_s).toDateTime(), fixedNow());

    // A reply that does not unscramble is no check: the date stays for the next attempt.
    defaults.setValue(u"kDailyUpdateLastCheck"_s, fixedNow().addDays(-3));
    server.addFault({test::FakeFault::Garbage});
    auto failing = make(ReleaseListPresenter::Kind::DailyUpdates);
    ASSERT_TRUE(refreshAndWait(*failing));
    EXPECT_EQ(defaults.value(u"kDailyUpdateLastCheck"_s).toDateTime(), fixedNow().addDays(-3));
}

TEST_F(ReleaseListTest, ThePullListKeepsASeriesOnceAndAsksAgainOnEveryExpansion)
{
    PullListPresenter pullList(services, defaults);
    CBSearchResultComic series(services);
    series.setDetail(u"seriesID"_s, u"100"_s);
    series.setDetail(u"seriesIssue"_s, u"Night Owl"_s);
    EXPECT_TRUE(pullList.addSeries(series));
    EXPECT_FALSE(pullList.addSeries(series));
    EXPECT_EQ(pullList.seriesIDs(), QStringList{u"100"_s});
    const QVariantMap entry =
        defaults.value(u"kSearchPreferencesFavorites"_s).toList().value(0).toMap();
    EXPECT_EQ(entry.value(u"$class"_s).toString(), u"CBSearchResultComic"_s);

    ASSERT_EQ(pullList.shownResults().size(), 1u);
    CBSearchResult& row = *pullList.shownResults().front();
    EXPECT_EQ(row.detail(u"seriesID"_s), u"100"_s);
    for (int look = 1; look <= 2; ++look) {
        pullList.expand(row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(u"/details.php"_s) == look; }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return row.children().size() == 3; }, 10000));
    }
    EXPECT_TRUE(pullList.removeSeries(u"100"_s));
    EXPECT_TRUE(pullList.seriesIDs().isEmpty());
}

// Daily updates keep the series the collection holds by online id: a series of the same title
// with another id is not the user's, and a renamed one still is.
// New releases show the pull list's series first; the user may show the collection's series or
// all of them. The stored answer is shown again through the chosen filter, without a request.
TEST_F(ReleaseListTest, NewReleasesShowThePullListsTheCollectionsOrAllSeries)
{
    auto fetching = make(ReleaseListPresenter::Kind::NewReleases);
    ASSERT_TRUE(refreshAndWait(*fetching)); // stores series 100 and 200
    defaults.setValue(QLatin1String(PullListPresenter::kFavoritesKey),
                      QVariantList{QVariantMap{{u"$class"_s, u"CBSearchResultComic"_s},
                                               {u"seriesID"_s, u"200"_s},
                                               {u"title"_s, u"Harbor Lights"_s}}});
    struct Case {
        int filter;
        QSet<qint64> owned;
        QStringList shown;
    };
    const QList<Case> cases{
        {ReleaseListPresenter::PullListReleases, {}, {u"200"_s}},
        {ReleaseListPresenter::CollectionReleases, {100}, {u"100"_s}},
        {ReleaseListPresenter::CollectionReleases, {}, {}},
        {ReleaseListPresenter::AllReleases, {}, {u"100"_s, u"200"_s}},
    };
    const int requests = requestsTo(u"/newreleases.php"_s);
    for (const Case& c : cases) {
        auto list = make(ReleaseListPresenter::Kind::NewReleases);
        EXPECT_EQ(list->selectedFilter(), ReleaseListPresenter::PullListReleases);
        list->setOwnedSeriesIDs(c.owned);
        list->refresh();
        list->setSelectedFilter(c.filter);
        QStringList shown;
        for (const auto& row : list->shownResults())
            shown << row->detail(u"seriesID"_s);
        EXPECT_EQ(shown, c.shown) << c.filter;
    }
    EXPECT_EQ(requestsTo(u"/newreleases.php"_s), requests);
}

TEST_F(ReleaseListTest, DailyUpdatesMatchOwnedSeriesByOnlineId)
{
    defaults.setValue(u"kDailyUpdateLastCheck"_s, fixedNow().addDays(-3));
    server.setReply(u"/dailyupdates.php"_s,
                    u"<data><match><series_id>100</series_id><title>Night Owl</title>"
                    "<issue_count>3</issue_count></match><match><series_id>300</series_id>"
                    "<title>Night Owl</title><issue_count>1</issue_count></match>"
                    "<match><series_id>200</series_id><title>Harbour Lights (2021)</title>"
                    "<issue_count>2</issue_count></match></data>"_s);
    auto list = make(ReleaseListPresenter::Kind::DailyUpdates);
    list->setOwnedSeriesIDs({100, 200});
    ASSERT_TRUE(refreshAndWait(*list));
    QStringList shown;
    for (const auto& row : list->shownResults())
        shown << row->detail(u"seriesID"_s);
    EXPECT_EQ(shown, (QStringList{u"100"_s, u"200"_s}));
}

} // namespace
} // namespace cv
