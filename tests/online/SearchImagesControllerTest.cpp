// The cover image search window without widgets, against the fake server: keywords and search
// text, the keywords a search sends, results and thumbnails, pictures that fail, crop and use.

#include "OnlineFixture.h"

#include "foundation/XmlDocument.h"
#include "online/CBImageSearch.h"
#include "online/SearchImagesController.h"

#include <QImageReader>
#include <QTest>

namespace cv::test
{
namespace
{

// Drives the search controller through its public calls and checks both its state and the requests
// the fake server has recorded. A test sets up the server's reply or fault first, then builds a
// controller, hands it keywords or parameters, calls load and starts a search. Replies arrive
// through the event loop, so the helpers below wait on isSearching and pictureState before
// anything is compared. The server belongs to the fixture and keeps its replies and requests while
// several controllers come and go within one test.
const QString kSearchPath = QStringLiteral("/findcover_v2.php");
const QString kNotifyPath = QStringLiteral("/find-cover-notify.php");

class SearchImagesControllerTest : public OnlineFixture
{
protected:
    // The base set-up runs first, then the host setting is pointed at the fake server. A
    // controller created before this would have no reason to reach that server.
    void SetUp() override
    {
        OnlineFixture::SetUp();
        settings.xmlHostValue = server.baseUrl();
    }

    // Keeps the server's order of arrival, so first() and last() on the result mean the oldest and
    // newest request to that path. The list is empty when nothing was asked for, which callers
    // must rule out before they call first().
    QList<FakeOnlineRequest> requestsTo(const QString& path) const
    {
        QList<FakeOnlineRequest> found;
        for (const FakeOnlineRequest& request : server.requests()) {
            if (request.path == path)
                found.append(request);
        }
        return found;
    }

    // The keywords of the last search request, as "type:value".
    QStringList sentKeywords() const
    {
        // The two marker texts below keep a missing or unreadable request apart from a search that
        // was sent without keywords, which gives an empty list.
        const QList<FakeOnlineRequest> searches = requestsTo(kSearchPath);
        if (searches.isEmpty())
            return {QStringLiteral("<no request>")};
        const XmlParseResult parsed = XmlDocument::parse(searches.last().joinedText.toUtf8());
        if (!parsed.ok())
            return {QStringLiteral("<not XML>")};
        QStringList keywords;
        for (const XmlNode& node :
             parsed.document->root().select(QStringLiteral("data/keywords/keyword")))
            keywords.append(node.attribute("type") + QLatin1Char(':') + node.text());
        return keywords;
    }

    // Call this when no search is running: search() during a search stops it, and the wait would
    // then end at once. True means that the search ended in time, not that it succeeded; a garbage
    // reply also gives true.
    static bool searchToEnd(SearchImagesController& controller)
    {
        controller.search();
        return QTest::qWaitFor([&] { return !controller.isSearching(); }, 10000);
    }

    // A failed picture ends the wait too, so callers still have to look at the state. If the
    // controller is not loading when this is called, it returns true at once.
    static bool waitForPicture(SearchImagesController& controller)
    {
        return QTest::qWaitFor(
            [&] {
                return controller.pictureState() != SearchImagesController::PictureState::Loading;
            },
            10000);
    }

    // An empty address still makes an image entry, so the number of results equals the number of
    // addresses. The reply has to be in place before the search that should receive it.
    void replyWithPictures(const QStringList& fullAddresses)
    {
        QString xml = QStringLiteral("<data><images>");
        // The addresses are escaped because they become XML text, where a bare "&" in a query part
        // would make the whole reply unreadable.
        for (const QString& address : fullAddresses)
            xml += QStringLiteral("<image><description>d</description><thumb>{{base}}/images/t.png"
                                  "</thumb><url>%1</url></image>")
                       .arg(address.toHtmlEscaped());
        server.setReply(kSearchPath, xml + QStringLiteral("</images></data>"));
    }
};

// One action of the user in the search window, so that a table row can replay a sequence of them.
struct Step {
    enum Kind { Check, Uncheck, Type };
    // The default text lets the check box steps be written with two values. Inside the parentheses
    // of the initializers the names mean the parameters, not the members.
    Step(Kind kind, int tag, QString text = {})
        : kind(kind)
        , tag(tag)
        , text(std::move(text))
    {
    }
    Kind kind;
    // In the cases here this is the keyword's position in the list, from 0: with series, issue and
    // title, tag 1 is the issue. Type steps pass 0, which is not read.
    int tag;
    // For a Type step this is the whole new content of the search field, not an addition to it.
    QString text;
};

struct KeywordCase {
    const char* name;
    QList<CBImageKeyword> keywords;
    QList<Step> steps;
    QString searchText;  // after the steps
    QStringList sent;    // keywords of the search that follows, twice in a row
    // -1 leaves the number unchecked. 0 is a real expectation, used by the case without keywords.
    int checkBoxes = -1; // when checked
};

// Runs each row on a controller of its own, so no check box or typed text carries over. The sent
// keywords follow the order of the keyword list, not of the text: "owl night" is sent as
// series:night, then title:owl.
TEST_F(SearchImagesControllerTest, KeywordsAndSearchText)
{
    const QString series = QStringLiteral("series");
    const QString issue = QStringLiteral("issue");
    const QString title = QStringLiteral("title");
    // The default text is built from trimmed, lower-case values with a space after each one:
    // "Night Owl", " 1 " and "1998" give "night owl 1 1998 ". When sending, known values are
    // matched without regard to case and what remains becomes a string keyword: "Night Owl
    // Variant" gives series:night owl and string:variant. A value found only inside a longer word
    // does not use that word up, so "owls" gives both series:owl and string:owls.
    const QList<KeywordCase> cases{
        {"all checked by default, none typed",
         {{series, QStringLiteral("Night Owl")},
          {issue, QStringLiteral(" 1 ")},
          {QStringLiteral("publicationyear"), QStringLiteral("1998")}},
         {},
         QStringLiteral("night owl 1 1998 "),
         {QStringLiteral("series:night owl"), QStringLiteral("issue:1"),
          QStringLiteral("publicationyear:1998")}},
        {"a typed word is a string keyword, in every search",
         {{series, QStringLiteral("Night Owl")}},
         {{Step::Type, 0, QStringLiteral("Night Owl Variant")}},
         QStringLiteral("Night Owl Variant"),
         {QStringLiteral("series:night owl"), QStringLiteral("string:variant")}},
        {"turned off leaves the text with its spaces",
         {{series, QStringLiteral("Night Owl")},
          {issue, QStringLiteral("1")},
          {title, QStringLiteral("Dark Dawn")}},
         {{Step::Uncheck, 1}},
         QStringLiteral("night owl dark dawn"),
         {QStringLiteral("series:night owl"), QStringLiteral("title:dark dawn")}},
        {"turned on again goes in front",
         {{series, QStringLiteral("Night Owl")},
          {issue, QStringLiteral("1")},
          {title, QStringLiteral("Dark Dawn")}},
         {{Step::Uncheck, 1}, {Step::Check, 1}},
         QStringLiteral("1 night owl dark dawn"),
         {QStringLiteral("series:night owl"), QStringLiteral("issue:1"),
          QStringLiteral("title:dark dawn")}},
        {"turned on again when the text holds it between spaces: no duplicate",
         {{series, QStringLiteral("Night Owl")},
          {issue, QStringLiteral("1")},
          {title, QStringLiteral("Dark Dawn")}},
         {{Step::Uncheck, 1},
          {Step::Type, 0, QStringLiteral("night owl 1 dark dawn")},
          {Step::Check, 1}},
         QStringLiteral("night owl 1 dark dawn"),
         {QStringLiteral("series:night owl"), QStringLiteral("issue:1"),
          QStringLiteral("title:dark dawn")}},
        {"a word typed at the start is not doubled when its box is turned on",
         {{series, QStringLiteral("Night")}, {title, QStringLiteral("Owl"), false}},
         {{Step::Type, 0, QStringLiteral("owl night")}, {Step::Check, 1}},
         QStringLiteral("owl night"),
         {QStringLiteral("series:night"), QStringLiteral("title:owl")}},
        {"a keyword off at first keeps its type once turned on",
         {{series, QStringLiteral("Night Owl")}, {title, QStringLiteral("Dark Dawn"), false}},
         {{Step::Check, 1}},
         QStringLiteral("dark dawn night owl"),
         {QStringLiteral("series:night owl"), QStringLiteral("title:dark dawn")}},
        {"a value inside a longer word is sent with its type, the word as a string",
         {{series, QStringLiteral("Owl")}},
         {{Step::Type, 0, QStringLiteral("owls")}},
         QStringLiteral("owls"),
         {QStringLiteral("series:owl"), QStringLiteral("string:owls")}},
        {"entries without type or value get no checkbox and are not sent",
         {{series, QStringLiteral("Night Owl")},
          {QString(), QStringLiteral("typeless")},
          {issue, QString()}},
         {},
         QStringLiteral("night owl "),
         {QStringLiteral("series:night owl")},
         1},
        {"no keywords: typed words are not sent",
         {},
         {{Step::Type, 0, QStringLiteral("owl")}},
         QStringLiteral("owl"),
         {},
         0},
        {"an empty search text sends no keywords",
         {{series, QStringLiteral("Night Owl")}},
         {{Step::Type, 0, QString()}},
         QString(),
         {}},
    };
    for (const KeywordCase& c : cases) {
        SearchImagesController controller(environment);
        controller.setKeywords(c.keywords);
        // load(false) leaves the search unstarted, so the steps act on the initial text and the
        // first request is the one made by searchToEnd.
        controller.load(false);
        if (c.checkBoxes >= 0) {
            EXPECT_EQ(controller.checkBoxStates().size(), c.checkBoxes) << c.name;
        }
        for (const Step& step : c.steps) {
            if (step.kind == Step::Type)
                controller.setSearchText(step.text);
            else
                controller.checkClicked(step.tag, step.kind == Step::Check);
        }
        EXPECT_EQ(controller.searchText(), c.searchText) << c.name;
        // The second search shows that sending does not alter the keywords: a typed word must come
        // out as a string keyword again and not be lost or doubled.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(searchToEnd(controller)) << c.name;
            EXPECT_EQ(sentKeywords(), c.sent) << c.name << " search " << round + 1;
        }
    }
}

// No reply is set here, so the three results come from what the fake server answers by itself.
TEST_F(SearchImagesControllerTest, ResultsThumbnailsAndThePictureArrive)
{
    SearchImagesController controller(environment);
    controller.setKeywords({{QStringLiteral("series"), QStringLiteral("Night Owl")}});
    controller.setImageParams({{QStringLiteral("tavcomicid"), QStringLiteral("5001")}});
    // The spy has to exist before load(true), which starts the search at once; signals sent
    // earlier would not be counted.
    QSignalSpy thumbnails(&controller, &SearchImagesController::thumbnailLoaded);
    controller.load(true);
    EXPECT_EQ(controller.searchButtonTitle(), QStringLiteral("Stop Search"));
    // searchToEnd cannot be used here, because its call of search() would stop the search that
    // load(true) has started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isSearching(); }, 10000));
    EXPECT_EQ(controller.searchButtonTitle(), QStringLiteral("Search"));
    ASSERT_EQ(controller.currentResults().size(), 3);
    EXPECT_TRUE(controller.bottomLabel().isEmpty());
    // The image parameters follow maxresults directly, with the parameter name as the element and
    // its value in CDATA.
    EXPECT_TRUE(requestsTo(kSearchPath)
                    .first()
                    .joinedText.contains(QStringLiteral(
                        "<maxresults>40</maxresults><tavcomicid><![CDATA[5001]]></tavcomicid>")));

    // Nothing has been selected by the test: the first result becomes current by itself, and its
    // full picture starts to load.
    EXPECT_EQ(controller.currentIndex(), 0);
    ASSERT_TRUE(waitForPicture(controller));
    EXPECT_EQ(controller.pictureState(), SearchImagesController::PictureState::Loaded);
    EXPECT_EQ(controller.picture().size(), QSize(48, 72));
    EXPECT_TRUE(controller.canUseImage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails.size() == 3; }, 10000));
    EXPECT_EQ(controller.thumbnail(2).size(), QSize(48, 72));
    // Downloaded files are read and removed; nothing is left behind.
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
}

// The reply is well formed but has no image, which is a valid answer and not a failure. It
// therefore gets a message of its own.
TEST_F(SearchImagesControllerTest, ReplyWithoutPicturesSaysSo)
{
    server.setReply(kSearchPath, QStringLiteral("<data><images/></data>"));
    SearchImagesController controller(environment);
    controller.load(false);
    ASSERT_TRUE(searchToEnd(controller));
    EXPECT_TRUE(controller.currentResults().isEmpty());
    EXPECT_EQ(controller.bottomLabel(), QStringLiteral("No images found"));
    EXPECT_FALSE(controller.canUseImage());
}

// Covers the two ways a later search can end without results, a broken reply and a stop by the
// user. Both must leave the three results of the first search in place.
TEST_F(SearchImagesControllerTest, FailedOrStoppedSearchKeepsTheResults)
{
    SearchImagesController controller(environment);
    controller.load(false);
    ASSERT_TRUE(searchToEnd(controller));
    ASSERT_EQ(controller.currentResults().size(), 3);

    // The last value limits the rule to one request, so the search further down is not hit by it
    // as well.
    server.addFault({FakeFault::Garbage, 0, kSearchPath, 1});
    ASSERT_TRUE(searchToEnd(controller));
    EXPECT_EQ(controller.currentResults().size(), 3);

    // Pressing the button during a search stops it.
    server.addFault({FakeFault::None, 3000, kSearchPath, 1});
    controller.search();
    // This has to hold before the second call, because search() on an idle controller would start
    // a search instead of stopping one.
    ASSERT_TRUE(controller.isSearching());
    controller.search();
    // The wait of one second is shorter than the reply's delay of three, so the search can end in
    // time only through the stop, not through the reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isSearching(); }, 1000));
    EXPECT_EQ(controller.searchButtonTitle(), QStringLiteral("Search"));
    EXPECT_EQ(controller.currentResults().size(), 3);
}

// Each address fails for a different reason: a missing page, bytes that are no picture, a file
// address and an empty one.
TEST_F(SearchImagesControllerTest, PictureThatDidNotLoadCannotBeUsed)
{
    const QStringList addresses{
        server.baseUrl() + QStringLiteral("/missing.png"), // 404
        server.baseUrl() + QStringLiteral("/bytes/100"),   // not a picture
        QStringLiteral("file://") + temporaryDir.filePath(QStringLiteral("local.png")),
        QString(),
    };
    // A real picture is saved at the file address, so that entry must fail because of the kind of
    // address and not because the file is missing.
    QImage(10, 10, QImage::Format_RGB32).save(temporaryDir.filePath(QStringLiteral("local.png")));
    replyWithPictures(addresses);
    SearchImagesController controller(environment);
    // Without parameters no notification is sent at all, and the check for one at the end would
    // prove nothing.
    controller.setNotificationParams({{QStringLiteral("tavcomicid"), QStringLiteral("5001")}});
    QSignalSpy closing(&controller, &SearchImagesController::closeRequested);
    controller.load(false);
    ASSERT_TRUE(searchToEnd(controller));
    ASSERT_EQ(controller.currentResults().size(), addresses.size());
    for (int i = 0; i < addresses.size(); ++i) {
        controller.selectResult(i);
        ASSERT_TRUE(waitForPicture(controller)) << i;
        EXPECT_EQ(controller.pictureState(), SearchImagesController::PictureState::Failed) << i;
        EXPECT_FALSE(controller.canUseImage()) << i;
        // Called although canUseImage() is false, to show that useImage() does its own check. The
        // area below lies within a picture of ordinary size, so the refusal comes from the failed
        // state.
        controller.useImage();
        EXPECT_FALSE(controller.cropImage(QRect(0, 0, 5, 5))) << i;
    }
    EXPECT_TRUE(closing.isEmpty());
    EXPECT_TRUE(controller.filePath().isEmpty());
    EXPECT_TRUE(requestsTo(kNotifyPath).isEmpty());
    // The local file was never asked for over the network either.
    for (const FakeOnlineRequest& request : server.requests())
        EXPECT_FALSE(request.path.contains(QStringLiteral("local")));
}

TEST_F(SearchImagesControllerTest, CropThenUseWritesTheCroppedJpegAndNotifies)
{
    const QString full = server.baseUrl() + QStringLiteral("/images/big.png");
    replyWithPictures({full});
    SearchImagesController controller(environment);
    controller.setNotificationParams({{QStringLiteral("tavcomicid"), QStringLiteral("5001")}});
    QSignalSpy closing(&controller, &SearchImagesController::closeRequested);
    controller.load(false);
    ASSERT_TRUE(searchToEnd(controller));
    ASSERT_TRUE(waitForPicture(controller));

    // An area without width is refused and leaves no trace: the crop computed below starts from
    // the full picture.
    EXPECT_FALSE(controller.cropImage(QRect(3, 3, 0, 10)));
    ASSERT_TRUE(controller.cropImage(QRect(10, 20, 20, 30)));
    // A second crop works on the cropped picture; the area stays in the downloaded one's terms.
    ASSERT_TRUE(controller.cropImage(QRect(5, 5, 10, 12)));
    // The offsets add up while the size is that of the last crop: 10 + 5 = 15 and 20 + 5 = 25,
    // with 10 by 12 pixels.
    EXPECT_EQ(controller.cropRect(), QRect(15, 25, 10, 12));
    controller.useImage();

    // The close signal is already counted here without a wait, so it is sent during useImage().
    // The notification travels over the network and has to be waited for.
    EXPECT_EQ(closing.size(), 1);
    ASSERT_FALSE(controller.filePath().isEmpty());
    QImageReader written(controller.filePath());
    EXPECT_EQ(written.format(), QByteArray("jpeg"));
    EXPECT_EQ(written.size(), QSize(10, 12));
    EXPECT_EQ(controller.currentResults().first().fullFile(), controller.filePath());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsTo(kNotifyPath).isEmpty(); }, 5000));
    const QString xml = requestsTo(kNotifyPath).first().joinedText;
    // The crop area is sent as left, top, right and bottom, with the far edges just outside the
    // area: 15 + 10 = 25 and 25 + 12 = 37. QRect::right() and bottom() would give 24 and 36.
    EXPECT_TRUE(xml.contains(QStringLiteral("<keywords/><tavcomicid>5001</tavcomicid><imageurl>") +
                             full + QStringLiteral("</imageurl><croparea>15 25 25 37</croparea>")))
        << xml.toStdString();
}

// A notification needs both the switch and at least one parameter. The picture file is written in
// each of the three cases, whether the server is told or not.
TEST_F(SearchImagesControllerTest, NotificationRules)
{
    struct Case {
        const char* name;
        QList<CBImageParam> params;
        bool notify;
        QString cropArea; // empty: no notification expected
    };
    const QList<Case> cases{
        {"uncropped",
         {{QStringLiteral("title"), QStringLiteral("Night Owl")}},
         true,
         QStringLiteral("0 0 0 0")},
        {"notification switched off", {{QStringLiteral("title"), QStringLiteral("x")}}, false, {}},
        {"no parameters", {}, true, {}},
    };
    replyWithPictures({server.baseUrl() + QStringLiteral("/images/plain.png")});
    for (const Case& c : cases) {
        // Drops the requests of the row before, whose notification would otherwise be taken for
        // this row's. The reply set above stays in force.
        server.clearRequests();
        SearchImagesController controller(environment);
        controller.setNotificationParams(c.params);
        controller.setDoNotifyServer(c.notify);
        controller.load(false);
        ASSERT_TRUE(searchToEnd(controller)) << c.name;
        ASSERT_TRUE(waitForPicture(controller)) << c.name;
        controller.useImage();
        EXPECT_FALSE(controller.filePath().isEmpty()) << c.name;
        if (c.cropArea.isEmpty()) {
            // That something does not happen cannot be waited for with a condition, so the event
            // loop gets a short fixed time in which a wrongly sent request would arrive.
            QTest::qWait(150);
            EXPECT_TRUE(requestsTo(kNotifyPath).isEmpty()) << c.name;
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsTo(kNotifyPath).isEmpty(); }, 5000));
        // A picture that was not cropped is reported with four zeros, not with its full size.
        EXPECT_TRUE(
            requestsTo(kNotifyPath)
                .first()
                .joinedText.contains(QStringLiteral("<croparea>%1</croparea>").arg(c.cropArea)))
            << c.name;
    }
}

} // namespace
} // namespace cv::test
