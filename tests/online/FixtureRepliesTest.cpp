// The fake server's fixtures reach the client whole: each request is routed to its reply, which
// unscrambles into well-formed XML with image addresses pointing back at the server.

#include "OnlineFixture.h"

#include "online/CBSearchComic.h"

#include <QXmlStreamReader>

namespace cv::test
{
namespace
{

// Runs one query for each table row against the loopback fake server and checks that the reply,
// once the search object has decoded it, is well-formed XML with the text expected of it. A row's
// query type and parameters go through newSearchWithType, and run waits for the result code before
// resultXML is read. A last test outside the table checks that an image address starts with the
// server's own base address.
struct FixtureCase {
    const char* name;
    int queryType;
    QVariantMap parameters;
    const char* expectedText;
};

// GoogleTest finds this by argument lookup and prints a failing row by its name instead of its raw
// bytes.
void PrintTo(const FixtureCase& c, std::ostream* os)
{
    *os << c.name;
}

class FixtureRepliesTest : public OnlineFixture, public ::testing::WithParamInterface<FixtureCase>
{
};

TEST_P(FixtureRepliesTest, ReplyIsWellFormedXml)
{
    const FixtureCase& c = GetParam();
    auto search = CBSearchComic::newSearchWithType(environment, c.queryType, c.parameters);
    ASSERT_EQ(run(*search), SearchDone);
    const QString xml = search->resultXML();
    EXPECT_TRUE(xml.contains(QString::fromUtf8(c.expectedText))) << xml.toStdString();
    // A placeholder still in the text would mean that the server had not put its own address into
    // the fixture.
    EXPECT_FALSE(xml.contains(QStringLiteral("{{base}}")));
    QXmlStreamReader reader(xml);
    // atEnd also turns true at a parse error, so the loop ends on broken XML too; only hasError
    // afterwards tells the two apart.
    while (!reader.atEnd())
        reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}

// The row names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureRepliesTest,
    ::testing::Values(
        FixtureCase{"SeriesList", 0, {{"seriesTitle", "Night"}}, "<series_id>200</series_id>"},
        FixtureCase{"NoSuchSeries", 0, {{"seriesTitle", "No Such Series"}}, "<data/>"},
        FixtureCase{"ExactBarcode", 0, {{"barcode", "76194130012300211"}}, "<id>100|5002</id>"},
        FixtureCase{"UnknownBarcode", 0, {{"barcode", "123"}}, "<match>"},
        FixtureCase{"IssueList", 4, {{"seriesID", "100"}}, "<id>100|5003</id>"},
        FixtureCase{"IssueListWithEdition", 4, {{"seriesID", "200"}}, "<issueedition>Variant"},
        FixtureCase{"Details",
                    5,
                    {{"seriesID", "100"}, {"comicID", "5003"}},
                    "/images/5003-back.png</coverback>"},
        FixtureCase{"Match", 7, {{"seriesTitle", "Night Owl"}}, "<matchissuenr>2</matchissuenr>"},
        FixtureCase{"NewReleases", 3, {}, "<id>100|5003</id>"},
        FixtureCase{"DailyUpdates", 2, {}, "<changedate>"},
        FixtureCase{"SeriesUpdates", 9, {{"seriesID", "200"}}, "<id>200|6001</id>"},
        FixtureCase{"MissingBarcode", 13, {{"barcode", "123"}}, "<result>ok</result>"}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) { return info.param.name; });

using FixtureImagesTest = OnlineFixture;

TEST_F(FixtureImagesTest, DetailsPointImagesAtTheServer)
{
    auto search = CBSearchComic::newSearchWithType(environment, 5, {{"comicID", "5001"}});
    ASSERT_EQ(run(*search), SearchDone);
    EXPECT_TRUE(
        search->resultXML().contains(server.baseUrl() + QStringLiteral("/images/5001-front.png")));
}

} // namespace
} // namespace cv::test
