// The bytes of the cloud requests and the reading of the replies.

#include "sync/TAVSyncMessages.h"
#include "QStringPrinting.h"
#include "support/cloud/FakeCloudServer.h"
#include "sync/TAVSyncTransport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace cv::sync
{
namespace
{

using namespace Qt::StringLiterals;

// The values shared with the golden files, so changing one here means changing those files too.
// The ampersand in the name shows escaping, and the empty password gives a well-known digest. The
// default address is for tests that send nothing; the others pass the fake server's address.
TAVSyncParameters goldenParameters(const QString& url = u"http://127.0.0.1:1/sync/comics"_s)
{
    TAVSyncParameters p;
    p.syncURL = QUrl(url);
    p.username = u"a&b"_s;
    p.password = QString();
    p.lastUpdateCount = 41;
    // Yields an appversion element of its own, which the request puts inside another of the same
    // name.
    p.appVersion = TAVSyncParameters::appVersionElement(4, 2, 1);
    p.dataSetVersion = 1;
    return p;
}

QString golden(const QString& name)
{
    QFile file(QStringLiteral(CV_TEST_DATA_DIR "/golden/") + name);
    // A missing file fails the test here and then reads as empty text, so the comparison fails as
    // well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Each request as the fake cloud received and unscrambled it.
TEST(TAVSyncMessagesTest, RequestDocumentsMatchTheirGoldenFilesOnTheWire)
{
    test::FakeCloudServer server;
    ASSERT_TRUE(server.listen());
    const TAVSyncParameters p = goldenParameters(server.syncUrl());
    // Already escaped XML, unlike the user name, which is given raw and escaped when the request
    // is written.
    const QString record = u"<comic><hash>H1</hash><title>X &amp; Y</title></comic>"_s;
    TAVSyncTransport transport;
    // The order of these five calls fixes the order of the received requests, and so of the file
    // names below. The upload is the fourth, index 3.
    transport.getResultXMLForQuery(TAVSyncMessages::getSyncStateRequest(p), p);
    transport.getResultXMLForQuery(TAVSyncMessages::getSyncChunkRequest(p, 41, 100), p);
    transport.getResultXMLForQuery(TAVSyncMessages::updateRequest(p, record), p);
    transport.uploadCover(TAVSyncMessages::uploadCoverRequest(p, u"H1"_s), p, u"/covers/scan.JPG"_s,
                          QByteArray("\xff\xd8jpeg", 6));
    transport.getResultXMLForQuery(TAVSyncMessages::deleteRequest(p, {u"H1"_s, u"H2"_s, u"H3"_s}),
                                   p);

    const QList<test::FakeCloudRequest> requests = server.requests();
    // ASSERT rather than EXPECT, because the loop would index past the end of a shorter list.
    ASSERT_EQ(requests.size(), 5);
    const QStringList files{u"getsyncstate.xml"_s, u"getsyncchunk.xml"_s, u"update.xml"_s,
                            u"uploadcover.xml"_s, u"delete.xml"_s};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(files.at(i).toStdString());
        // Trimming lets the golden file end with a newline that the request does not have.
        EXPECT_EQ(requests.at(i).document, golden(files.at(i)).trimmed());
        // The cover upload is a multipart body; the other four are form posts with the document in
        // the field q.
        if (i != 3) {
            EXPECT_EQ(requests.at(i).contentType, "application/x-www-form-urlencoded");
            EXPECT_TRUE(requests.at(i).body.startsWith("q="));
        }
    }
    // The digest of the empty password, the escaped name and the version in two elements.
    EXPECT_TRUE(requests.at(0).document.contains(
        u"<password>d41d8cd98f00b204e9800998ecf8427e</password>"_s));
    EXPECT_TRUE(requests.at(0).document.contains(u"<name>a&amp;b</name>"_s));
    EXPECT_TRUE(requests.at(0).document.contains(
        u"<appversion><appversion>4.2.1</appversion></appversion>"_s));
    // "scan.JPG" goes as a JPEG.
    EXPECT_EQ(requests.at(3).coverType, "image/jpeg");
    // Only the last part of the path is sent, and its case is kept: "/covers/scan.JPG" becomes
    // "scan.JPG".
    EXPECT_EQ(requests.at(3).coverFileName, u"scan.JPG"_s);
    // Six bytes: FF, D8 and the four letters. They must arrive unchanged, although the first two
    // are not valid UTF-8 text.
    EXPECT_EQ(requests.at(3).coverBytes, QByteArray("\xff\xd8jpeg", 6));
}

TEST(TAVSyncMessagesTest, MultipartBodyMatchesItsGoldenFile)
{
    // The text is passed in as if already scrambled, so this checks the framing alone. The
    // boundary is a constant, which is what allows a comparison byte for byte with a file.
    const QByteArray body = TAVSyncMessages::multipartBody(u"SCRAMBLED"_s, u"/a/b/front.png"_s,
                                                           u"image/png"_s, QByteArray("PNGDATA"));
    QFile file(QStringLiteral(CV_TEST_DATA_DIR "/golden/multipart.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(body, file.readAll());
    EXPECT_EQ(TAVSyncMessages::multipartBoundary(), "---------------------------7cf29e12c04");
}

TEST(TAVSyncMessagesTest, CoverTypesAreTakenWhateverTheirCase)
{
    // An empty type means the ending is not recognised, as with .tiff or a path with no name at
    // all. uploadCover() refuses such a file, as the next test shows.
    const struct {
        const char* path;
        const char* type;
    } cases[] = {{"scan.JPG", "image/jpeg"}, {"a.jpeg", "image/jpeg"}, {"a.Gif", "image/gif"},
                 {"a.PNG", "image/png"},     {"a.tiff", ""},           {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TAVSyncMessages::coverMimeType(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.type))
            << c.path;
}

TEST(TAVSyncMessagesTest, AnUnknownCoverTypeIsNotSent)
{
    test::FakeCloudServer server;
    ASSERT_TRUE(server.listen());
    const TAVSyncParameters p = goldenParameters(server.syncUrl());
    TAVSyncTransport transport;
    // The refusal comes back as an ordinary error reply made locally, so callers handle it like
    // one from the server. The server's empty request list proves that nothing went out.
    const TAVSyncReply reply = transport.uploadCover(TAVSyncMessages::uploadCoverRequest(p, u"H"_s),
                                                     p, u"a.tiff"_s, QByteArray("x"));
    EXPECT_TRUE(reply.response.isError);
    EXPECT_EQ(reply.response.responseCode, 123);
    EXPECT_EQ(reply.response.responseMessage, u"Invalid mime type for current image"_s);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(TAVSyncMessagesTest, SplittingBlocks)
{
    const QStringList seven{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s};
    // Seven items in blocks of three give 3, 3 and 1; the last block holds the remainder and the
    // order is kept.
    const auto blocks = TAVSyncMessages::splitArray(seven, 3);
    // The indexing below needs three blocks, so a wrong count has to end the test here.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].size(), 3);
    EXPECT_EQ(blocks[1].size(), 3);
    EXPECT_EQ(blocks[2], QStringList{u"7"_s});
    // A block size below 1 sends everything at once rather than looping.
    for (int size : {0, -5}) {
        const auto one = TAVSyncMessages::splitArray(seven, size);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0], seven);
    }
    // No items give no blocks, rather than one empty block, so a loop over the result does
    // nothing.
    EXPECT_TRUE(TAVSyncMessages::splitArray({}, 3).empty());
}

TEST(TAVSyncMessagesTest, ServerDates)
{
    // Correct in form but not a real day: 2024 is a leap year, so February ends on the 29th, which
    // is accepted below.
    EXPECT_FALSE(TAVSyncMessages::formatServerDate(u"2024-02-30 10:00:00"_s).isValid());
    EXPECT_FALSE(TAVSyncMessages::formatServerDate(QString()).isValid());
    EXPECT_FALSE(TAVSyncMessages::formatServerDate(u"yesterday"_s).isValid());
    const QDateTime date = TAVSyncMessages::formatServerDate(u"2024-02-29 10:11:12"_s);
    ASSERT_TRUE(date.isValid());
    EXPECT_EQ(date.date(), QDate(2024, 2, 29));
    EXPECT_EQ(date.time(), QTime(10, 11, 12));
}

TEST(TAVSyncMessagesTest, ReadingResponses)
{
    // The name of the root element does not matter, as the second case shows with x. Without a
    // response element the reply counts as an error with code 1, whether the text is well-formed
    // XML, not XML at all or empty. A caller therefore never takes an unreadable reply for
    // success.
    const struct {
        const char* text;
        bool isError;
        int code;
        const char* message;
    } cases[] = {
        {"<pelmora><response><message>OK</message><code>0</code><iserror>0</iserror></response>"
         "</pelmora>",
         false, 0, "OK"},
        {"<x><response><message>Bad</message><code>7</code><iserror>1</iserror></response></x>",
         true, 7, "Bad"},
        {"<pelmora><meta/></pelmora>", true, 1, "Invalid XML received"},
        {"not xml", true, 1, "Invalid XML received"},
        {"", true, 1, "Invalid XML received"},
    };
    for (const auto& c : cases) {
        const TAVSyncResponse r = TAVSyncMessages::parseResponse(QString::fromUtf8(c.text));
        EXPECT_EQ(r.isError, c.isError) << c.text;
        EXPECT_EQ(r.responseCode, c.code) << c.text;
        EXPECT_EQ(r.responseMessage, QString::fromUtf8(c.message)) << c.text;
    }
}

TEST(TAVSyncMessagesTest, ReadingStateAndMeta)
{
    // One reply serves both readers: syncStateDataWithXML() takes the counters and sizes,
    // parseMeta() the user, action and highest number of the chunk. The time is an impossible date
    // on purpose.
    const QString reply =
        u"<pelmora><meta><time>2024-02-30 10:00:00</time><updatecount>12</updatecount>"
        u"<iscleared>1</iscleared><total>5</total><updates>3</updates><deletes>2</deletes>"
        u"<user><id>77</id><name>n</name></user><clearcount>4</clearcount>"
        u"<sizechunk>100</sizechunk><sizedeletes>50</sizedeletes><chunkhighusn>9</chunkhighusn>"
        u"<action>getsyncchunk</action></meta></pelmora>"_s;
    const TAVSyncStateData state = TAVSyncMessages::syncStateDataWithXML(reply);
    // A bad date spoils only the time; the fields after it are still read.
    EXPECT_FALSE(state.time.isValid());
    EXPECT_EQ(state.updateCount, 12);
    EXPECT_TRUE(state.isCleared);
    EXPECT_EQ(state.total, 5);
    EXPECT_EQ(state.updates, 3);
    EXPECT_EQ(state.deletes, 2);
    EXPECT_EQ(state.userIDString, u"77"_s);
    EXPECT_EQ(state.clearCount, 4);
    EXPECT_EQ(state.downChunkSize, 100);
    // The reply has no element for this size, so it stays 0, while sizechunk and sizedeletes fill
    // the sizes on either side of it.
    EXPECT_EQ(state.upChangeChunkSize, 0);
    EXPECT_EQ(state.upDeleteChunkSize, 50);
    const TAVSyncMeta meta = TAVSyncMessages::parseMeta(reply);
    EXPECT_EQ(meta.userID, u"77"_s);
    EXPECT_EQ(meta.userName, u"n"_s);
    EXPECT_EQ(meta.action, u"getsyncchunk"_s);
    EXPECT_EQ(meta.chunkHighUSN(), 9);
    // With no chunkhighusn in the reply this member tests false, in contrast to the 9 read above.
    EXPECT_FALSE(TAVSyncMessages::parseMeta(u"<p><meta/></p>"_s).chunkHighUSNValue);
    EXPECT_FALSE(state.description().contains(u"password"_s, Qt::CaseInsensitive));
}

TEST(TAVSyncMessagesTest, ReadingChunkItems)
{
    // The text breaks off inside the third comic, as a reply cut short would.
    const QString reply =
        u"<pelmora><meta/><data><comicinfo><comiclist>"
        u"<comic><hash>A</hash><usn>3</usn><deleted>0</deleted><title>t</title></comic>"
        u"<comic><hash>B</hash><usn>4</usn><deleted>1</deleted></comic>"
        u"<comic><hash>C</hash><usn>5</usn>"_s;
    const std::vector<TAVSyncItem> items = TAVSyncMessages::chunkItems(reply, u"comic"_s);
    // A and B are complete and are kept; C has no closing tag and is left out, without costing the
    // two before it.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].guid, u"A"_s);
    EXPECT_EQ(items[0].usn, 3);
    EXPECT_FALSE(items[0].isDeleted);
    // Each item carries its own piece of the reply, with the enclosing tags, so it can be parsed
    // alone later.
    EXPECT_TRUE(items[0].xml.startsWith(u"<comic>"_s));
    EXPECT_TRUE(items[0].xml.endsWith(u"</comic>"_s));
    EXPECT_EQ(items[1].guid, u"B"_s);
    // A deleted comic is still returned as an item, marked by its flag, so the caller can tell a
    // deletion from a change.
    EXPECT_TRUE(items[1].isDeleted);
    EXPECT_TRUE(TAVSyncMessages::chunkItems(u"<p><meta/></p>"_s, u"comic"_s).empty());
}

TEST(TAVSyncMessagesTest, ReadingCoverFacts)
{
    const TAVSyncParameters p = goldenParameters();
    // The default cover's address is followed directly by its closing tag, so no white space gets
    // into the value.
    const QString reply =
        u"<pelmora><data><comicinfo><comiclist><comic><coverfront>http://x/c.jpg</coverfront>"
        u"<coverfrontfilesize>1234</coverfrontfilesize><coverfrontdefault>http://x/d.jpg"
        u"</coverfrontdefault></comic></comiclist></comicinfo></data></pelmora>"_s;
    const TAVSyncCoverInfo info = TAVSyncMessages::syncCoverInfo(reply, p);
    EXPECT_EQ(info.coverFront, u"http://x/c.jpg"_s);
    EXPECT_EQ(info.coverFrontFileSize, 1234);
    EXPECT_EQ(info.coverFrontDefault, u"http://x/d.jpg"_s);
    // A reply without a comic is not an error here: the address is empty and the size 0.
    const TAVSyncCoverInfo none = TAVSyncMessages::syncCoverInfo(u"<p/>"_s, p);
    EXPECT_TRUE(none.coverFront.isEmpty());
    EXPECT_EQ(none.coverFrontFileSize, 0);
}

TEST(TAVSyncMessagesTest, CoverAddressesAreWebAddressesOnly)
{
    // Only http and https are taken, in upper or lower case. Anything else, including a bare path
    // or the text "0", gives an empty address, which callers can test for.
    const struct {
        const char* text;
        bool taken;
    } cases[] = {{"http://host/c.jpg", true},
                 {"https://host/c.jpg", true},
                 {"HTTP://host/c.jpg", true},
                 {"0", false},
                 {"", false},
                 {"file:///etc/passwd", false},
                 {"/etc/passwd", false},
                 {"ftp://host/c.jpg", false}};
    for (const auto& c : cases)
        EXPECT_EQ(!TAVSyncMessages::coverAddress(QString::fromUtf8(c.text)).isEmpty(), c.taken)
            << c.text;
}

TEST(TAVSyncMessagesTest, ParametersNeverDescribeThePassword)
{
    TAVSyncParameters p = goldenParameters();
    // The shared parameters have an empty password, and contains() is true for an empty string, so
    // the check needs a real word to look for.
    p.password = u"secret-word"_s;
    EXPECT_FALSE(p.description().contains(u"secret-word"_s));
    EXPECT_TRUE(p.description().startsWith(u"Sync Parameters:\n----------------\nURL: "_s));
}

} // namespace
} // namespace cv::sync
