// The comic query's own rules: creation by parameter names, the barcode reset, exact matches and
// the queue reset.

#include "OnlineFixture.h"

#include "online/CBSearchComic.h"
#include "online/OnlineTexts.h"

namespace cv::test
{
namespace
{

using ComicQueryTest = OnlineFixture;

TEST_F(ComicQueryTest, NewSearchSetsNamedFields)
{
    // The fields are named by text, and the query puts each value in the field of that name; the
    // description then shows them as pairs.
    auto search = CBSearchComic::newSearchWithType(environment, ComicQueryMatch,
                                                   {{"seriesTitle", "Night Owl"},
                                                    {"seriesID", "100"},
                                                    {"issueTitle", "Dawn"},
                                                    {"barcode", "42"}});
    EXPECT_EQ(search->queryType(), ComicQueryMatch);
    EXPECT_EQ(search->searchStatus(), QString::fromLatin1(OnlineTexts::kNotSearched));
    EXPECT_EQ(
        search->description(),
        QStringLiteral("seriesTitle: Night Owl, seriesID: 100, issueTitle: Dawn, barcode: 42"));
    EXPECT_EQ(search->protocolVersion(), 130);
    // A match query gets its details through an issue list query.
    EXPECT_EQ(search->detailsQueryType(), ComicQueryIssueList);
}

TEST_F(ComicQueryTest, UnknownParameterIsAProgrammingError)
{
    // The misspelling is deliberate. An unknown name throws, because a query that silently ignored
    // it would be sent without its title.
    EXPECT_THROW(CBSearchComic::newSearchWithType(environment, 0, {{"seriesTitel", "x"}}),
                 std::invalid_argument);
}

TEST_F(ComicQueryTest, ChangingTheBarcodeOfASearchedQueryResetsIt)
{
    auto search =
        CBSearchComic::newSearchWithType(environment, ComicQuerySeriesSearch,
                                         {{"barcode", "76194130012300111"}, {"language", "en"}});
    // Runs a real search first, so that the query has a searched state to lose.
    ASSERT_EQ(run(*search), SearchDone);
    // The status and the added mark are set by hand, which gives the reset below something to
    // clear.
    search->setSearchStatus(QStringLiteral("1 result"));
    search->setIsAdded(true);
    ASSERT_TRUE(search->isSearched());

    // Storing back the text it holds is no change.
    search->setBarcode(search->barcode());
    EXPECT_TRUE(search->isSearched());

    // One digit differs from the old code, and that is enough: the result, the exact match, the
    // added mark and the status all belonged to the old barcode.
    search->setBarcode(QStringLiteral("76194130012300211"));
    EXPECT_FALSE(search->isSearched());
    EXPECT_FALSE(search->isExactMatch());
    EXPECT_FALSE(search->isAdded());
    EXPECT_EQ(search->searchStatus(), QString::fromLatin1(OnlineTexts::kNotSearched));
}

TEST_F(ComicQueryTest, BarcodeRestoredWhileDecodingResetsNothing)
{
    auto search = CBSearchComic::newSearchWithType(environment, ComicQuerySeriesSearch, {});
    // While the query counts as not yet decoded, setting a barcode is restoring and not editing.
    // Otherwise a stored status would be lost whenever the barcode was read after it.
    search->setIsDecoded(false);
    search->setSearchStatus(QStringLiteral("1 result"));
    search->setBarcode(QStringLiteral("76194130012300111"));
    EXPECT_EQ(search->searchStatus(), QStringLiteral("1 result"));
    // From here on a new barcode counts as a change again, and the status goes back to not
    // searched.
    search->setIsDecoded(true);
    search->setBarcode(QStringLiteral("76194130012300211"));
    EXPECT_EQ(search->searchStatus(), QString::fromLatin1(OnlineTexts::kNotSearched));
}

// Two questions are kept apart: whether the reply was exact, which its `details` script decides,
// and whether the result counts as an exact match, which it does not for a search by title.
TEST_F(ComicQueryTest, ExactSeriesReplyOfATitleSearchIsNoResultExactMatch)
{
    server.setReply(QStringLiteral("/searchseries.php"),
                    QStringLiteral("<seriesinfo><serieslist><series><script>details</script>"
                                   "<id>100</id></series></serieslist></seriesinfo>"));
    auto search = CBSearchComic::newSearchWithType(environment, ComicQuerySeriesSearch,
                                                   {{"seriesTitle", "Night Owl"}});
    ASSERT_EQ(run(*search), SearchDone);
    EXPECT_TRUE(search->isExactMatch());
    EXPECT_FALSE(search->isResultExactMatch());
}

TEST_F(ComicQueryTest, QueueResetReturnsToSeriesSearch)
{
    auto search = CBSearchComic::newSearchWithType(environment, ComicQueryMatch, {});
    search->setSearchStatus(QStringLiteral("No Results"));
    // The status text "No Results" is what lets the query be reported as missing.
    EXPECT_TRUE(search->canSubmitMissing());
    // Puts back the query type as well as the status, so the next pass starts with a series search
    // again.
    search->resetQueueSearch();
    EXPECT_EQ(search->queryType(), ComicQuerySeriesSearch);
    EXPECT_EQ(search->searchStatus(), QString::fromLatin1(OnlineTexts::kNotSearched));
    EXPECT_FALSE(search->canSubmitMissing());
    // The same words in lower case do not bring the report back.
    search->setSearchStatus(QStringLiteral("no results"));
    EXPECT_FALSE(search->canSubmitMissing());
}

TEST_F(ComicQueryTest, DatesFollowTheClock)
{
    auto search = CBSearchComic::newSearchWithType(environment, ComicQueryDailyUpdates, {});
    // The date comes from the fixture's clock and not from the system, so the expected text stays
    // fixed.
    EXPECT_EQ(search->todayDate(), QStringLiteral("2026-03-09"));
    // With no check stored there is no date at all, rather than some default one.
    EXPECT_FALSE(search->dailyUpdateLastCheck().has_value());
    // Only the day is kept: 23:00 on 28 February gives 2026-02-28.
    settings.dailyUpdateLastCheckValue = QDateTime(QDate(2026, 2, 28), QTime(23, 0));
    EXPECT_EQ(search->dailyUpdateLastCheck(), QStringLiteral("2026-02-28"));
    // A stored check in the future counts as now: the date is yesterday.
    settings.dailyUpdateLastCheckValue = QDateTime(QDate(2027, 1, 1), QTime(0, 0));
    EXPECT_EQ(search->dailyUpdateLastCheck(), QStringLiteral("2026-03-09"));
}

} // namespace
} // namespace cv::test
