// What reaches the server: the common items, each type's own items and endpoint, escaping,
// joining and the scrambled "q" value, read back by the fake server as the protocol says.

#include "OnlineFixture.h"

#include "online/CBSearchComic.h"
#include "online/CBURLConnection.h"
#include "support/online/FakeOnlineProtocol.h"

#include <QRegularExpression>

namespace cv::test
{
namespace
{

class QueryEncodingTest : public OnlineFixture
{
protected:
    // Runs one query to its end and hands back the single request it caused. The checks are EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value; with an
    // empty log, value(0) gives a default request and the test fails without reading out of range.
    FakeOnlineRequest sendAndLog(int queryType, const QVariantMap& parameters)
    {
        auto search = CBSearchComic::newSearchWithType(environment, queryType, parameters);
        EXPECT_EQ(run(*search), SearchDone);
        EXPECT_EQ(server.requests().size(), 1);
        return server.requests().value(0);
    }
};

// One query and what the server should read from it. An empty lastDailyCheck means that no daily
// check was ever made, and typeItems holds just the items that follow the common ones.
struct EncodingCase {
    const char* name;
    int queryType;
    QVariantMap parameters;
    std::optional<QDateTime> lastDailyCheck;
    QString path;
    QStringList typeItems;
};

// gtest finds this overload by its name and argument type and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

class QueryTypeEncodingTest : public QueryEncodingTest,
                              public ::testing::WithParamInterface<EncodingCase>
{
};

TEST_P(QueryTypeEncodingTest, ServerReadsCommonItemsThenTypeItems)
{
    const EncodingCase& c = GetParam();
    // Set before the search is created, because the daily-updates query takes its date from this
    // setting and not from the parameters.
    settings.dailyUpdateLastCheckValue = c.lastDailyCheck;

    const FakeOnlineRequest request = sendAndLog(c.queryType, c.parameters);

    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, c.path);
    ASSERT_TRUE(request.decoded()) << request.qValue.toStdString();
    // Compares the whole list, so a missing, extra or swapped item fails as well as a wrong value.
    EXPECT_EQ(request.items, commonItems() + c.typeItems);
    // The scrambled text goes out as Base64, unescaped.
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/=]+$"));
    EXPECT_TRUE(base64.match(QString::fromLatin1(request.qValue)).hasMatch())
        << request.target.toStdString();
}

// Shared by the three detail queries that ask for one issue; they differ in type but send the same
// three items to the same endpoint.
const QVariantMap kIssue{{"seriesID", "100"}, {"comicID", "5001"}, {"language", "en"}};
const QVariantMap kMatch{{"seriesTitle", "Night Owl"},
                         {"issueTitle", "Into the Dark"},
                         {"issueNumber", "2"},
                         {"issueExtension", "A"},
                         {"language", "en"}};
// The leading empty item is part of the match query: no value in kMatch fills it, yet it must hold
// its place before the series title.
const QStringList kMatchItems{"", "Night Owl", "Into the Dark", "2", "A", "en"};
// With the clock fixed at noon on 10 March 2026, this check is older than yesterday, so its own
// day, 2026-03-07, is sent.
const QDateTime kThreeDaysAgo = QDateTime(QDate(2026, 3, 7), QTime(9, 30));
// This check was made today, so the query falls back to the day before the fixed clock,
// 2026-03-09, and not to the 10th.
const QDateTime kHourAgo = QDateTime(QDate(2026, 3, 10), QTime(11, 0));

// The daily-updates case without a stored check sends "200" and nothing more: the absent date ends
// the list, so the language after it is dropped too. New releases do not depend on that setting
// and send yesterday's date even though no check is stored. The lambda at the end turns the case
// name into the test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    AllQueryTypes, QueryTypeEncodingTest,
    ::testing::Values(
        EncodingCase{"BarcodeSeriesSearch",
                     ComicQuerySeriesSearch,
                     {{"barcode", "76194130012300111"}, {"language", "en"}},
                     {},
                     "/searchseries.php",
                     {"", "en", "", "76194130012300111"}},
        EncodingCase{"TitleSeriesSearch",
                     ComicQuerySeriesSearch,
                     {{"seriesTitle", "Night Owl"}, {"language", "en"}},
                     {},
                     "/searchseries.php",
                     {"Night Owl", "en", "", ""}},
        EncodingCase{"DailyUpdatesSinceOldCheck",
                     ComicQueryDailyUpdates,
                     {{"language", "en"}},
                     kThreeDaysAgo,
                     "/dailyupdates.php",
                     {"", "2026-03-07", "en", ""}},
        EncodingCase{"DailyUpdatesAtMostYesterday",
                     ComicQueryDailyUpdates,
                     {{"language", "en"}},
                     kHourAgo,
                     "/dailyupdates.php",
                     {"", "2026-03-09", "en", ""}},
        EncodingCase{"DailyUpdatesNeverCheckedStopsAfterSeriesID",
                     ComicQueryDailyUpdates,
                     {{"seriesID", "200"}, {"language", "en"}},
                     {},
                     "/dailyupdates.php",
                     {"200"}},
        EncodingCase{"NewReleasesAskSinceYesterday",
                     ComicQueryNewReleases,
                     {{"language", "en"}},
                     {},
                     "/newreleases.php",
                     {"", "2026-03-09", "en", ""}},
        EncodingCase{"IssueList",
                     ComicQueryIssueList,
                     {{"seriesID", "100"}, {"language", "en"}},
                     {},
                     "/details.php",
                     {"100", "", "en"}},
        EncodingCase{"DetailsForAdd",
                     ComicQueryDetailsForAdd,
                     kIssue,
                     {},
                     "/details.php",
                     {"100", "5001", "en"}},
        EncodingCase{"DetailsForUpdate",
                     ComicQueryDetailsForUpdate,
                     kIssue,
                     {},
                     "/details.php",
                     {"100", "5001", "en"}},
        EncodingCase{"Match", ComicQueryMatch, kMatch, {}, "/searchmatch.php", kMatchItems},
        EncodingCase{"MatchDetails",
                     ComicQueryMatchDetails,
                     kIssue,
                     {},
                     "/details.php",
                     {"100", "5001", "en"}},
        EncodingCase{
            "SeriesUpdates",
            ComicQuerySeriesUpdates,
            {{"seriesID", "200"}, {"dateString", "2021-07-14 08:30:00"}, {"language", "en"}},
            {},
            "/updatesdetails.php",
            {"200", "2021-07-14 08:30:00", "", "en"}},
        EncodingCase{
            "MatchAgain", ComicQueryMatchAgain, kMatch, {}, "/searchmatch.php", kMatchItems},
        EncodingCase{
            "MissingBarcode",
            ComicQueryMissingBarcode,
            {{"seriesTitle", "Night Owl"}, {"issueNumber", "4"}, {"barcode", "7619413001230"}},
            {},
            "/missing.php",
            {"Night Owl", "4", "", "7619413001230"}}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

TEST_F(QueryEncodingTest, EmptyItemsKeepTheirPlaceBetweenSingleSpaces)
{
    const FakeOnlineRequest request =
        sendAndLog(ComicQuerySeriesSearch, {{"barcode", "76194130012300111"}, {"language", "en"}});
    // The type items are "", "en", "" and the barcode. Joined by single spaces, each empty item
    // shows up as two spaces in a row, one before "en" and one after it; collapsing them would
    // shift the later items to the wrong positions.
    EXPECT_TRUE(request.joinedText.endsWith(QStringLiteral(" 17 M  en  76194130012300111")))
        << request.joinedText.toStdString();
}

// The text is UTF-8 and the expected escaped form is plain ASCII, which is why the test reads one
// with fromUtf8 and the other with fromLatin1.
struct EscapeCase {
    const char* text;
    const char* escaped;
};

class ItemEscapingTest : public QueryEncodingTest, public ::testing::WithParamInterface<EscapeCase>
{
};

// Each title travels escaped inside the scrambled text and comes back whole at the server.
TEST_P(ItemEscapingTest, ItemIsPercentEscapedAndDecodesBack)
{
    const EscapeCase& c = GetParam();
    const QString title = QString::fromUtf8(c.text);
    const FakeOnlineRequest request =
        sendAndLog(ComicQuerySeriesSearch, {{"seriesTitle", title}, {"language", "en"}});
    ASSERT_TRUE(request.decoded());
    // The eight common items fill positions 0 to 7, so the title is at 8. Splitting on spaces is
    // sound only because a space inside an item has become %20.
    EXPECT_EQ(request.joinedText.split(QLatin1Char(' ')).value(8), QString::fromLatin1(c.escaped));
    EXPECT_EQ(request.items.value(8), title);
    // Eight common items and four of the series search make 12; a title whose space went out
    // unescaped would raise the count.
    EXPECT_EQ(request.items.size(), 12);
}

// Non-ASCII letters are escaped byte by byte from UTF-8: "Ü" gives two escapes, %C3%9C, and the
// dash three, %E2%80%93. A percent sign must become %25, or the server would take it for the start
// of an escape. Characters such as '&', '+', '/' and '=' stay as they are, since the scrambling
// that follows hides them from the address.
INSTANTIATE_TEST_SUITE_P(
    Texts, ItemEscapingTest,
    ::testing::Values(EscapeCase{"Night Owl", "Night%20Owl"},
                      EscapeCase{"Spider & Man: 100%", "Spider%20&%20Man:%20100%25"},
                      EscapeCase{"\"Quoted\" <b>#1</b>", "%22Quoted%22%20%3Cb%3E%231%3C/b%3E"},
                      EscapeCase{"Ünïcode – ok", "%C3%9Cn%C3%AFcode%20%E2%80%93%20ok"},
                      EscapeCase{"a+b/c=d?e;f@g$h,i", "a+b/c=d?e;f@g$h,i"},
                      EscapeCase{"-_.!~*'()", "-_.!~*'()"}, EscapeCase{"tab\there", "tab%09here"}));

// The transport sends an address as given: '+', '/' and '=' in the query reach the server as
// they are, not as %2B, %2F or %3D.
TEST_F(QueryEncodingTest, TransportSendsBase64QueryUnescaped)
{
    const QByteArray target = "/searchseries.php?q=AB+CD/EF==";
    // Goes straight to the connection, without a search, so the query text is exactly the one
    // given here. Constructing the connection is all it takes to send the request; the spy can
    // still be attached afterwards because the end notice arrives while wait() runs the event
    // loop.
    CBURLConnection connection(network, QUrl(server.baseUrl() + QString::fromLatin1(target)),
                               CBURLConnection::Limits{});
    QSignalSpy finished(&connection, &CBURLConnection::didFinishLoadingData);
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().target, target);
    EXPECT_EQ(server.requests().first().qValue, "AB+CD/EF==");
}

TEST_F(QueryEncodingTest, QueryTextIsTheAddressTheServerReceives)
{
    auto search = CBSearchComic::newSearchWithType(environment, ComicQueryIssueList,
                                                   {{"seriesID", "100"}, {"language", "en"}});
    // Builds the address without starting the search, so the text is checked here without any
    // request.
    const QString address = search->makeQueryForType(ComicQueryIssueList);
    ASSERT_TRUE(address.startsWith(server.baseUrl() + QStringLiteral("/details.php?q=")));
    // Takes everything after the first "?q=", including any '=' padding at the end of the Base64
    // text.
    const QString qValue = address.section(QStringLiteral("?q="), 1);
    EXPECT_EQ(
        FakeOnlineProtocol::splitItems(FakeOnlineProtocol::decodeQueryText(qValue.toLatin1())),
        (commonItems() + QStringList{"100", "", "en"}));
}

TEST_F(QueryEncodingTest, MissingItemEndsTheListWhileEmptyTextIsSent)
{
    // A null QString counts as an empty item, while nullopt ends the list. So "a" and the empty
    // text are joined to "a" plus one space, and "never" is left out although it has a value.
    const QString missingAfterTwo = CBSearch::mangleQueryArray(
        {QStringLiteral("a"), QString(), std::nullopt, QStringLiteral("never")});
    EXPECT_EQ(FakeOnlineProtocol::decodeQueryText(missingAfterTwo.toLatin1()),
              QStringLiteral("a "));
}

TEST_F(QueryEncodingTest, HostSettingMayCarryAPathPrefix)
{
    // The prefix ends in a slash and the endpoint path begins with one; the request must contain
    // just one between them.
    settings.queryHostValue = server.baseUrl() + QStringLiteral("/ostrel/");
    auto search = CBSearchComic::newSearchWithType(environment, ComicQueryNewReleases, {});
    // The result code is ignored, because the requested path is all that matters here.
    run(*search);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, QStringLiteral("/ostrel/newreleases.php"));
}

TEST_F(QueryEncodingTest, TypesWithoutEndpointHaveNoAddress)
{
    auto search = CBSearchComic::newSearchWithType(environment, ComicQuerySeriesSearch, {});
    // The type passed to makeQueryForType() decides the endpoint, not the type the search was
    // created with, so one search object serves for all these numbers.
    for (int type : {1, 11, 12, 14, 27, -1})
        EXPECT_TRUE(search->makeQueryForType(type).isEmpty()) << type;
    // Even a type that has an endpoint gets no address when the host setting is empty or, as
    // below, a file address. The setting is read on every call, so the same search notices the
    // change.
    settings.queryHostValue.clear();
    EXPECT_TRUE(search->makeQueryForType(ComicQuerySeriesSearch).isEmpty());
    settings.queryHostValue = QStringLiteral("file:///tmp");
    EXPECT_TRUE(search->makeQueryForType(ComicQuerySeriesSearch).isEmpty());
}

TEST_F(QueryEncodingTest, VersionNumbersDefaultToZero)
{
    using V = std::array<int, 3>;
    EXPECT_EQ(CBSearch::versionNumbers(QStringLiteral("4.2.17")), (V{4, 2, 17}));
    EXPECT_EQ(CBSearch::versionNumbers(QStringLiteral("4.2")), (V{4, 2, 0}));
    EXPECT_EQ(CBSearch::versionNumbers(QString()), (V{0, 0, 0}));
    // The unreadable "x" counts as 0 without moving the parts after it, and the fourth part is
    // ignored, which gives 5, 0, 1.
    EXPECT_EQ(CBSearch::versionNumbers(QStringLiteral("5.x.1.9")), (V{5, 0, 1}));
}

} // namespace
} // namespace cv::test
