// Replies parsed into the result tree: row titles and details, exact and list replies, check
// states, the fetches a row makes, and a failed issue list retried.

#include "ResultFixture.h"

#include "document/UserDefaults.h"
#include "online/CBSearchComic.h"
#include "online/CBSearchResultComic.h"
#include "online/ComicReplyParser.h"
#include "online/CoverDownloadQueue.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace cv
{
namespace
{

using test::ResultFixture;

class ResultTreeTest : public ResultFixture
{
protected:
    // Calls the parser directly on the text, so tests that only parse never need a reply from the
    // server. The caller owns the returned rows.
    CBSearchResult::Children parse(const QString& xml, int type)
    {
        return ComicReplyParser::searchResultsFromXML(services, xml, type, nullptr);
    }
    // An empty list still gives a well-formed reply with an empty issuelist element, which
    // SeriesRepliesGiveRowsPlaceholdersAndMessages relies on.
    static QString issueList(const QStringList& issues)
    {
        return u"<data><serieslist><series><issuelist>%1</issuelist></series></serieslist></data>"_s
            .arg(issues.join(QString()));
    }
};

TEST_F(ResultTreeTest, IssueRowsTakeTitlesIdsAndCoverSummariesFromTheirElements)
{
    struct Case {
        QString elements;
        QString title;
        QString covers;
    };
    // The title is "#", number and extension, then a space and the edition: 12, A and Variant give
    // "#12A Variant". An edition alone stands without the "#", and with neither number nor edition
    // just "#" is left. The cover flags are read without regard to case, and front and back
    // together become "Both".
    const QList<Case> cases = {
        {u"<issuenr>12</issuenr><issueext>A</issueext><issueedition>Variant</issueedition>"_s,
         u"#12A Variant"_s, u"None"_s},
        {u"<issueedition>Variant</issueedition><issuefront>YES</issuefront>"_s, u"Variant"_s,
         u"Front"_s},
        {u"<issuenr>3</issuenr><issueback>yes</issueback><issuefront>yes</issuefront>"_s, u"#3"_s,
         u"Both"_s},
        {u"<previewart>yes</previewart>"_s, u"#"_s, u"Preview"_s},
        {u"<seriestitle>x</seriestitle><issueback>Yes</issueback>"_s, u"#"_s, u"Back"_s},
    };
    for (const Case& c : cases) {
        // The id joins two ids: 123|4567 gives series 123 and issue 4567, and the latter is also
        // the tavID. The credit count of 2 becomes "Yes", and the absent character count becomes
        // "No".
        const auto rows = parse(issueList({u"<issue><id>123|4567</id>"_s + c.elements +
                                           u"<nrcredits>2</nrcredits></issue>"_s}),
                                ComicQueryIssueList);
        ASSERT_EQ(rows.size(), 1u) << c.elements.toStdString();
        const CBSearchResult& row = *rows.front();
        EXPECT_EQ(row.description(), c.title) << c.elements.toStdString();
        EXPECT_EQ(row.detail(u"covers"_s), c.covers) << c.elements.toStdString();
        EXPECT_EQ(row.detail(u"seriesID"_s), u"123"_s);
        EXPECT_EQ(row.detail(u"issueID"_s), u"4567"_s);
        EXPECT_EQ(row.tavID(), u"4567"_s);
        EXPECT_EQ(row.detail(u"hasCredits"_s), u"Yes"_s);
        EXPECT_EQ(row.detail(u"hasCharacters"_s), u"No"_s);
        EXPECT_TRUE(row.isLeaf());
    }
}

TEST_F(ResultTreeTest, SeriesRepliesGiveRowsPlaceholdersAndMessages)
{
    // A list: one row per match, unexpanded rows with a placeholder, titled by series title.
    const auto list = parse(u"<data><match><series_id>100</series_id><title>Night Owl</title>"
                            "</match><match><series_id>200</series_id><title>Harbor</title>"
                            "<issuelist><issue><id>200|1</id><issuenr>1</issuenr></issue>"
                            "</issuelist></match></data>"_s,
                            ComicQuerySeriesSearch);
    // What sets the rows apart is the issuelist element: without one a row gets a placeholder and
    // counts as not loaded, with one it is loaded and has real children.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->description(), u"Night Owl"_s);
    EXPECT_EQ(list[0]->tavID(), u"100"_s);
    ASSERT_NE(list[0]->loadingChild(), nullptr);
    EXPECT_EQ(list[0]->loadingChild()->description(), u"Loading..."_s);
    EXPECT_FALSE(list[0]->isLoaded());
    EXPECT_TRUE(list[1]->isLoaded());
    EXPECT_EQ(list[1]->loadingChild(), nullptr);
    EXPECT_EQ(list[1]->children().size(), 1u);

    // A readable series reply without matches gives one message row, which hides its check box
    // because there is nothing to add.
    const auto none = parse(u"<data></data>"_s, ComicQuerySeriesSearch);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0]->description(), u"No match found"_s);
    EXPECT_TRUE(none[0]->shouldHideCheckBox());

    // Unreadable XML gives no row at all, not even the message. An empty issue list gives none
    // either, unlike an empty series search.
    EXPECT_TRUE(parse(u"<data><match>"_s, ComicQuerySeriesSearch).empty());
    EXPECT_TRUE(parse(issueList({}), ComicQueryIssueList).empty());
}

TEST_F(ResultTreeTest, AnExactReplyHoldsItsSortedIssuesWithTheBarcodeMatchChecked)
{
    // Both places are filled by one arg() call with two values. %1 stands twice and is replaced in
    // both, so the id and the number agree.
    const QString issue = u"<issue><id>100|%1</id><issuenr>%1</issuenr>%2</issue>"_s;
    // The issues are given in the order 10, 2, 1, and only number 2 carries the barcode match. The
    // adjacent literals are joined before arg() is applied, so its %1 is the one in the issuelist.
    const QString xml =
        u"<seriesinfo><serieslist><series><script>details</script><id>100</id>"
        "<title>Night Owl</title><issuelist>%1</issuelist></series></serieslist>"
        "</seriesinfo>"_s.arg(issue.arg(u"10"_s, QString()) +
                              issue.arg(u"2"_s, u"<barcodematch>TRUE</barcodematch>"_s) +
                              issue.arg(u"1"_s, QString()));
    const auto rows = parse(xml, ComicQuerySeriesSearch);
    ASSERT_EQ(rows.size(), 1u);
    const CBSearchResult& series = *rows.front();
    ASSERT_EQ(series.children().size(), 3u);
    QStringList titles;
    for (const auto& child : series.children())
        titles << child->description();
    // The order is numeric; sorted as text, #10 would come before #2.
    EXPECT_EQ(titles, (QStringList{u"#1"_s, u"#2"_s, u"#10"_s}));
    // Index 1 is issue #2 after sorting. One checked child out of three leaves the series Mixed.
    EXPECT_EQ(series.resultAtIndex(1)->isChecked(), CBSearchResult::Checked);
    EXPECT_EQ(series.isChecked(), CBSearchResult::Mixed);
    EXPECT_EQ(series.detail(u"issueCount"_s), u"3"_s);
    // An index past the end gives null, and so does asking an issue row, which has no children.
    EXPECT_EQ(series.resultAtIndex(5), nullptr);
    EXPECT_EQ(series.resultAtIndex(0)->resultAtIndex(0), nullptr);
}

TEST_F(ResultTreeTest, CheckStatesGoDownAndClimbUp)
{
    auto rows = parse(u"<data><match><series_id>1</series_id><title>S</title><issuelist>"
                      "<issue><id>1|1</id></issue><issue><id>1|2</id></issue>"
                      "<issue><id>1|3</id></issue></issuelist></match></data>"_s,
                      ComicQuerySeriesSearch);
    CBSearchResult& series = *rows.front();
    // The parent follows its children: one of three checked makes it Mixed, all three make it
    // Checked.
    series.resultAtIndex(0)->setIsChecked(CBSearchResult::Checked);
    EXPECT_EQ(series.isChecked(), CBSearchResult::Mixed);
    series.resultAtIndex(1)->setIsChecked(CBSearchResult::Checked);
    series.resultAtIndex(2)->setIsChecked(CBSearchResult::Checked);
    EXPECT_EQ(series.isChecked(), CBSearchResult::Checked);
    series.setIsChecked(CBSearchResult::Unchecked);
    for (const auto& child : series.children())
        EXPECT_EQ(child->isChecked(), CBSearchResult::Unchecked);
    // Mixed is not handed down. The children keep the Unchecked state they got from the call
    // before.
    series.setIsChecked(CBSearchResult::Mixed);
    for (const auto& child : series.children())
        EXPECT_EQ(child->isChecked(), CBSearchResult::Unchecked);
}

TEST_F(ResultTreeTest, EachRowKindFetchesItsOwnQuery)
{
    struct Case {
        int rowType;
        int expected; // -1: none
    };
    for (const Case& c :
         {Case{ComicQuerySeriesSearch, ComicQueryIssueList},
          Case{ComicQueryDailyUpdates, ComicQuerySeriesUpdates},
          Case{ComicQueryIssueList, ComicQueryDetailsForAdd},
          Case{ComicQueryMatch, ComicQueryMatchDetails}, Case{ComicQueryNewReleases, -1}}) {
        // The row gets every id and the date whatever its type, so the query type alone decides
        // which search is built.
        CBSearchResultComic row(services);
        row.setDetail(u"seriesID"_s, u"100"_s);
        row.setDetail(u"issueID"_s, u"5001"_s);
        row.setDetail(u"dateString"_s, u"2026-03-01"_s);
        row.setQueryType(c.rowType);
        const auto search = row.fetchResultSearch();
        // A row type without a query of its own gives a null search, and there is nothing further
        // to inspect.
        if (c.expected < 0) {
            EXPECT_EQ(search, nullptr) << c.rowType;
            continue;
        }
        ASSERT_NE(search, nullptr) << c.rowType;
        EXPECT_EQ(search->queryType(), c.expected);
        // A cast to a reference throws when the type is wrong, so a search of another class fails
        // the test here.
        const auto& comic = dynamic_cast<const CBSearchComic&>(*search);
        EXPECT_EQ(comic.seriesID(), u"100"_s);
        // Only the queries for a single issue are checked for the issue id; the list queries need
        // just the series id, or the date for updates.
        if (c.expected == ComicQueryDetailsForAdd || c.expected == ComicQueryMatchDetails) {
            EXPECT_EQ(comic.comicID(), u"5001"_s);
        }
        if (c.expected == ComicQuerySeriesUpdates) {
            EXPECT_EQ(comic.dateString(), u"2026-03-01"_s);
        }
    }
}

TEST_F(ResultTreeTest, AFailedIssueListIsRetriedFromItsPlaceholder)
{
    auto rows = parse(u"<data><match><series_id>100</series_id><title>Night Owl</title></match>"
                      "</data>"_s,
                      ComicQuerySeriesSearch);
    auto& series = dynamic_cast<CBSearchResultComic&>(*rows.front());
    // Checked before any issue exists, so that the last loop can show issues loaded later taking
    // over the state of their series.
    series.setIsChecked(CBSearchResult::Checked);
    server.addFault({test::FakeFault::Drop});
    QSignalSpy finished(&series, &CBSearchResult::fetchDidFinish);
    series.fetchResult();
    ASSERT_TRUE(finished.wait(10000));
    // The pointer is used again after the retry has succeeded, so the placeholder has to stay
    // alive when the real children arrive.
    CBSearchResult* placeholder = series.loadingChild();
    EXPECT_TRUE(placeholder->loadingFailed());
    EXPECT_EQ(placeholder->description(), u"Request failed (No internet connection?)"_s);
    EXPECT_TRUE(series.children().empty());

    // The retry runs the same query again; the series node hears its end.
    server.clearFaults();
    // The fault must be gone before this call, or the retry would be dropped as well. The
    // placeholder text changes within the call, before the event loop turns.
    series.retrySearch();
    EXPECT_EQ(placeholder->description(), u"Retrying..."_s);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(placeholder->loadingFailed());
    // This stops the test if the issues are not there, since the next line uses the first one
    // without a null check.
    ASSERT_EQ(series.children().size(), 3u);
    EXPECT_EQ(series.resultAtIndex(0)->description(), u"#1"_s);
    for (const auto& child : series.children())
        EXPECT_EQ(child->isChecked(), CBSearchResult::Checked);
}

TEST_F(ResultTreeTest, CoversOfAnAddFollowTheSettingsAndOnlyWebAddresses)
{
    // The back cover and the preview art are the same in each reply, and only the front address
    // and the wraparound element vary. The preview art never yields a job, not even when the front
    // address is refused.
    const auto reply = [](const QString& front, const QString& wraparound) {
        return u"<comicinfo><comiclist><comic><coverfront>%1</coverfront>"
               "<coverback>http://h/b.png</coverback><previewart>http://h/p.png</previewart>"
               "%2</comic></comiclist></comicinfo>"_s.arg(front, wraparound);
    };
    struct Case {
        QString front;
        QString wraparound;
        int backSetting;
        QList<int> expected;
    };
    // Type 1 is the front cover and type 2 the back. With a back setting of 1 the back is taken,
    // with 0 it is not. With 2 the wraparound element decides: YES or no element gives {1, 2},
    // while "no" gives {1}. A front address that is not http or https is left out.
    const QList<Case> cases = {
        {u"http://h/f.png"_s, {}, 1, {1, 2}},
        {u"https://h/f.png"_s, u"<wraparoundcover>YES</wraparoundcover>"_s, 2, {1, 2}},
        {u"http://h/f.png"_s, u"<wraparoundcover>no</wraparoundcover>"_s, 2, {1}},
        {u"http://h/f.png"_s, {}, 2, {1, 2}},
        // The user said never: no back cover, also without a wraparound element.
        {u"http://h/f.png"_s, {}, 0, {1}},
        {u"file:///etc/passwd"_s, {}, 0, {}},
        {u"ftp://h/f.png"_s, {}, 0, {}},
        {u"/home/me/f.png"_s, {}, 0, {}},
    };
    for (const Case& c : cases) {
        // Set anew in each round, so no case inherits the setting of the one before.
        defaults.setValue(u"kSearchPreferencesDownloadBackCover"_s, c.backSetting);
        QList<int> types;
        for (const CoverDownloadJob& job :
             CBSearchResultComic::coversToAdd(reply(c.front, c.wraparound), defaults))
            types << job.coverType;
        EXPECT_EQ(types, c.expected) << c.front.toStdString() << " " << c.backSetting;
    }
    // A reply that cannot be parsed yields no downloads.
    EXPECT_TRUE(CBSearchResultComic::coversToAdd(u"<comicinfo"_s, defaults).isEmpty());
}

} // namespace
} // namespace cv
