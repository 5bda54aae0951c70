// What the cover image search is told about a result row: the keywords it starts from and the ids
// it sends along.

#include "ResultFixture.h"

#include "online/CBSearchResultComic.h"
#include "online/ResultImageKeywords.h"

using namespace Qt::StringLiterals;

namespace cv
{
namespace
{

class ResultImageKeywordsTest : public test::ResultFixture
{
};

TEST_F(ResultImageKeywordsTest, AnIssueGivesSeriesNumberYearAndAnUncheckedTitle)
{
    CBSearchResultComic series(services);
    series.setDetail(u"seriesTitle"_s, u"Night Owl"_s);
    auto owned = std::make_unique<CBSearchResultComic>(services);
    CBSearchResultComic& issue = *owned;
    CBSearchResult::Children children;
    children.push_back(std::move(owned));
    series.setChildren(std::move(children));
    issue.setDetail(u"issueNumber"_s, u"7"_s);
    issue.setDetail(u"issueDate"_s, u"March 2019"_s);
    issue.setDetail(u"issueTitle"_s, u"Dawn"_s);
    issue.setDetail(u"seriesID"_s, u"100"_s);
    issue.setTavID(u"5007"_s);

    // The series title comes from the series row when the issue has none of its own.
    EXPECT_EQ(ResultImageKeywords::keywords(issue),
              (QList<CBImageKeyword>{{u"series"_s, u"Night Owl"_s},
                                     {u"issue"_s, u"7"_s},
                                     {u"publicationyear"_s, u"2019"_s},
                                     {u"title"_s, u"Dawn"_s, false}}));
    const QList<CBImageParam> params = ResultImageKeywords::params(issue);
    EXPECT_EQ(params.value(0), CBImageParam(u"tavcomicid"_s, u"5007"_s));
    EXPECT_EQ(params.value(1), CBImageParam(u"tavseriesid"_s, u"100"_s));
    // Details the row lacks are left out rather than sent empty.
    EXPECT_FALSE(params.value(2).hasNameAndValue());

    CBSearchResultComic bare(services);
    bare.setDetail(u"issueDate"_s, u"no year"_s);
    for (const CBImageKeyword& keyword : ResultImageKeywords::keywords(bare)) {
        EXPECT_FALSE(keyword.hasTypeAndValue()) << keyword.KeywordType().toStdString();
        EXPECT_NE(keyword.KeywordType(), u"publicationyear"_s);
    }
}

} // namespace
} // namespace cv
