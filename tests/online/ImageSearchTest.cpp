// The cover image search through the real transport: the request document as the fake server
// decodes it, the notification, reply parsing and the result codes.

#include "OnlineFixture.h"

#include "foundation/XmlDocument.h"
#include "online/CBImageSearch.h"
#include "online/CBSearchResultImage.h"

#include <QTest>

namespace cv::test
{
namespace
{

// Sends image searches and notifications to the loopback server and compares the text it decodes
// with a document put together from kHeader, a body and kFooter, where %1 in kHeader is the
// action. The XML host setting is pointed at the server before each test, and both kinds of
// request depend on it. Further tests turn reply XML into CBSearchResultImage lists and check
// which result code each fault leads to.
const QString kHeader = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pelmora><meta><appversion>4.2.17</appversion>"
    "<application>Comic</application><platform>M</platform><action>%1</action></meta><data>");
const QString kFooter = QStringLiteral("</data></pelmora>");

class ImageSearchTest : public OnlineFixture
{
protected:
    // The fixture's own SetUp runs first, and the server's address is read after it. The host
    // value ends in a slash, as the requests expected below start right after it.
    void SetUp() override
    {
        OnlineFixture::SetUp();
        settings.xmlHostValue = server.baseUrl() + QStringLiteral("/");
    }

    // The requests that reached a path.
    QList<FakeOnlineRequest> requestsTo(const QString& path) const
    {
        // The list is built anew at each call, so a caller that polls sees requests that have come
        // in since.
        QList<FakeOnlineRequest> found;
        for (const FakeOnlineRequest& request : server.requests()) {
            if (request.path == path)
                found.append(request);
        }
        return found;
    }

    // Waits until a request reached the path or the time is up.
    bool waitForRequestTo(const QString& path, int ms = 5000) const
    {
        return QTest::qWaitFor([&] { return !requestsTo(path).isEmpty(); }, ms);
    }
};

TEST_F(ImageSearchTest, RequestDocumentAsTheServerDecodesIt)
{
    const std::unique_ptr<CBImageSearch> search = CBImageSearch::newSearch(environment);
    EXPECT_EQ(search->searchStatus(), QStringLiteral("Not Searched"));
    // A null string and an empty one differ here: the null series id is left out, while the empty
    // barcode is sent as an element with an empty CDATA section.
    search->setImageParams({
        {QStringLiteral("tavcomicid"), QStringLiteral("5001")},
        {QStringLiteral("tavseriesid"), QString()}, // no value: left out
        {QString(), QStringLiteral("orphan")},      // no name: left out
        {QStringLiteral("barcode"), QStringLiteral("")},
        {QStringLiteral("seriestitle"), QStringLiteral("Tom & Jerry <1> ]]> end")},
    });
    // The false in the last entry does not change how the keyword is written: it has the same form
    // as the first.
    search->setKeywords({
        {QStringLiteral("series"), QStringLiteral("Night Owl")},
        {QStringLiteral("issue"), QString()}, // no value: left out
        {QString(), QStringLiteral("typeless")},
        {QStringLiteral("string"), QStringLiteral("variant"), false},
    });

    ASSERT_EQ(run(*search), SearchDone);
    const QList<FakeOnlineRequest> requests = requestsTo(QStringLiteral("/findcover_v2.php"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().method, QByteArray("GET"));
    ASSERT_TRUE(requests.first().decoded());
    // A CDATA section ends at the first ]]>, so a value holding those characters is split after
    // the brackets: ]] stays in the first section, which is then closed, and > opens the next.
    // Written whole, the value would end its section early and the rest would be read as markup.
    EXPECT_EQ(requests.first().joinedText,
              kHeader.arg(QStringLiteral("searchimages")) +
                  QStringLiteral("<maxresults>40</maxresults>"
                                 "<tavcomicid><![CDATA[5001]]></tavcomicid>"
                                 "<barcode><![CDATA[]]></barcode>"
                                 "<seriestitle><![CDATA[Tom & Jerry <1> ]]]]><![CDATA[> end]]>"
                                 "</seriestitle>"
                                 "<keywords>"
                                 "<keyword type=\"series\"><![CDATA[Night Owl]]></keyword>"
                                 "<keyword type=\"string\"><![CDATA[variant]]></keyword>"
                                 "</keywords>") +
                  kFooter);
    // Whatever the values held, the server reads one well-formed document.
    const XmlParseResult parsed = XmlDocument::parse(requests.first().joinedText.toUtf8());
    ASSERT_TRUE(parsed.ok());
    // The parser joins the two sections again, so the server gets the title exactly as it was set.
    EXPECT_EQ(parsed.document->root().evaluateString(QStringLiteral("data/seriestitle")),
              QStringLiteral("Tom & Jerry <1> ]]> end"));
}

TEST_F(ImageSearchTest, MaximumCountComesFirstAlsoWithoutParameters)
{
    const std::unique_ptr<CBImageSearch> search = CBImageSearch::newSearch(environment);
    ASSERT_EQ(run(*search), SearchDone);
    const QList<FakeOnlineRequest> requests = requestsTo(QStringLiteral("/findcover_v2.php"));
    ASSERT_EQ(requests.size(), 1);
    // The keywords element is written even when it is empty, and the count of 40 is sent without
    // being asked for.
    EXPECT_EQ(requests.first().joinedText,
              kHeader.arg(QStringLiteral("searchimages")) +
                  QStringLiteral("<maxresults>40</maxresults><keywords></keywords>") + kFooter);
}

TEST_F(ImageSearchTest, NotificationValuesAreEntityEscaped)
{
    auto search = CBImageSearch::newSearch(environment);
    // Here too a null value is left out, but values are escaped with entities instead of being
    // wrapped in CDATA.
    search->setNotificationParams({
        {QStringLiteral("tavcomicid"), QStringLiteral("5001")},
        {QStringLiteral("title"), QStringLiteral("Tom & Jerry <1>")},
        {QStringLiteral("barcode"), QString()}, // no value: left out
        {QStringLiteral("imageurl"), QStringLiteral("http://img.example.org/a.jpg?x=1&y=2")},
        {QStringLiteral("croparea"), QStringLiteral("0 0 0 0")},
    });
    // The request is only started here; no result code comes back to the caller.
    search->notifyServer();
    // Nobody waits for the answer: the notification runs on when its query is gone.
    search.reset();
    ASSERT_TRUE(waitForRequestTo(QStringLiteral("/find-cover-notify.php")));
    const FakeOnlineRequest request = requestsTo(QStringLiteral("/find-cover-notify.php")).first();
    EXPECT_EQ(request.method, QByteArray("GET"));
    // The question mark is sent as &#63; and the ampersand as &amp;. Ampersands have to be escaped
    // first, or the one in &#63; would be escaped again to &amp;#63;. The empty keywords element
    // is in its short form here, unlike in a search.
    EXPECT_EQ(request.joinedText,
              kHeader.arg(QStringLiteral("imagelink")) +
                  QStringLiteral("<keywords/><tavcomicid>5001</tavcomicid>"
                                 "<title>Tom &amp; Jerry &lt;1&gt;</title>"
                                 "<imageurl>http://img.example.org/a.jpg&#63;x=1&amp;y=2</imageurl>"
                                 "<croparea>0 0 0 0</croparea>") +
                  kFooter);
    // Waiting for the answer keeps the test from ending while the request is still under way.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.answeredCount() == 1; }, 5000));
}

TEST_F(ImageSearchTest, NoNotificationWithoutParametersOrHost)
{
    const std::unique_ptr<CBImageSearch> search = CBImageSearch::newSearch(environment);
    // The two conditions are tried one by one: first a host without parameters, then parameters
    // without a host.
    search->notifyServer();
    settings.xmlHostValue.clear();
    search->setNotificationParams({{QStringLiteral("tavcomicid"), QStringLiteral("5001")}});
    search->notifyServer();
    // That nothing is sent can only be seen by giving a stray request time to arrive.
    QTest::qWait(200);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ImageSearchTest, RepliesBecomePictures)
{
    const std::unique_ptr<CBImageSearch> search = CBImageSearch::newSearch(environment);
    ASSERT_EQ(run(*search), SearchDone);
    const QList<CBSearchResultImage> results =
        CBSearchResultImage::searchResultsFromXML(search->resultXML());
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results.at(1).description(), QStringLiteral("Variant cover"));
    EXPECT_EQ(results.at(1).thumbURL(),
              server.baseUrl() + QStringLiteral("/images/cover-b-thumb.png"));
    EXPECT_EQ(results.at(1).fullURL(), server.baseUrl() + QStringLiteral("/images/cover-b.png"));
    // The thumbnail's address doubles as the picture's identity.
    EXPECT_EQ(results.at(1).imageUID(), results.at(1).thumbURL());
    EXPECT_EQ(QSize(results.at(1).width(), results.at(1).height()), QSize(48, 72));
}

TEST_F(ImageSearchTest, ReplyShapes)
{
    struct Case {
        const char* name;
        QString xml;
        int count;
        QSize firstSize;
    };
    // A missing width reads as 0, and of two widths in one image the later counts. The images
    // element has to be a child of the root, so a document whose root is images gives no results.
    // Broken or empty text gives an empty list and not an error.
    const QList<Case> cases{
        {"size missing",
         QStringLiteral("<r><images><image><url>http://a/b.jpg</url>"
                        "<height>5</height></image></images></r>"),
         1, QSize(0, 5)},
        {"last child wins",
         QStringLiteral("<r><images><image><width>1</width><width>2</width>"
                        "<height>3</height></image></images></r>"),
         1, QSize(2, 3)},
        {"no images", QStringLiteral("<r><images/></r>"), 0, {}},
        {"images not below the root", QStringLiteral("<images><image/></images>"), 0, {}},
        {"not XML", QStringLiteral("<r><images>"), 0, {}},
        {"empty", QString(), 0, {}},
    };
    for (const Case& c : cases) {
        const QList<CBSearchResultImage> results = CBSearchResultImage::searchResultsFromXML(c.xml);
        EXPECT_EQ(results.size(), c.count) << c.name;
        // first() must not be called on an empty list, and four of the cases expect one.
        if (!results.isEmpty()) {
            EXPECT_EQ(QSize(results.first().width(), results.first().height()), c.firstSize)
                << c.name;
        }
    }
}

TEST_F(ImageSearchTest, FailuresReportTheirCodes)
{
    struct Case {
        const char* name;
        FakeFaultRule rule;
        int code;
    };
    // Short enough for the case that holds its answer back for 2000 ms to run out.
    setTimeoutMs(300);
    const QString path = QStringLiteral("/findcover_v2.php");
    // Each rule is bound to the path of the search. A dropped connection and an empty body share
    // the code SearchFailed, and the count of alerts after the loop tells them apart.
    const QList<Case> cases{
        {"timed out", {FakeFault::None, 2000, path}, SearchTimedOut},
        {"dropped", {FakeFault::Drop, 0, path}, SearchFailed},
        {"empty body", {FakeFault::EmptyBody, 0, path}, SearchFailed},
        {"garbage", {FakeFault::Garbage, 0, path}, SearchServerError},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CBImageSearch> search = CBImageSearch::newSearch(environment);
        server.addFault(c.rule);
        EXPECT_EQ(run(*search), c.code) << c.name;
        EXPECT_TRUE(search->resultXML().isEmpty()) << c.name;
        // Without this the rule would still be in force for the next case, next to its own.
        server.clearFaults();
    }
    // Only the refused connection asks the user to check the connection.
    EXPECT_EQ(alerts.shown.size(), 1);
}

TEST_F(ImageSearchTest, WithoutXmlHostNothingIsSent)
{
    // SetUp has filled in the host, so it is emptied again before the search is made; the search
    // then fails without touching the network.
    settings.xmlHostValue.clear();
    const std::unique_ptr<CBImageSearch> search = CBImageSearch::newSearch(environment);
    EXPECT_EQ(run(*search), SearchFailed);
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace cv::test
