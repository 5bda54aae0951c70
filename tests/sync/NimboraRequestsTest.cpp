// The older sync's requests byte for byte, the cover upload's multipart body, the image types,
// and how replies and transport failures are classified against the loopback service.

#include "OlderSyncFixture.h"

#include "support/oldersync/FakeOlderSyncServer.h"
#include "support/online/FakeOnlineProtocol.h"
#include "sync/CBNimboraSyncItem.h"
#include "sync/NimboraRequests.h"
#include "sync/NimboraTransport.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>

using namespace cv;
using namespace cv::sync;
using namespace cv::test;

namespace
{

// Holds values that must change on their way into a request: "4.2" is sent as "4.2.0", the
// ampersand in the user name is escaped and the password goes as a digest.
NimboraRequestMeta meta()
{
    NimboraRequestMeta m;
    m.appVersion = u"4.2"_s;
    m.userName = u"kim & co"_s;
    m.password = u"secret"_s;
    return m;
}

// The start of a request up to the end of its meta element, with %1 for the action. Tests append
// the data element and the closing tag, so a change in this part shows up in one place.
const QString kEnvelope =
    u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<pelmora><meta><appname>Comic</appname>"
    u"<appversion>4.2.0</appversion><platform>M</platform><user><name>kim &amp; co</name>"
    u"<password>5ebe2294ecd0e0f08eab7690d2a6ee69</password></user><action>%1</action></meta>"_s;

TEST(NimboraRequests, FetchDocumentAndBody)
{
    const QString document = NimboraRequests::requestDocument(
        QString::fromLatin1(NimboraRequests::kFetchUp), NimboraRequests::emptyData(), meta());
    EXPECT_EQ(document, kEnvelope.arg(u"fetchup"_s) + u"<data></data></pelmora>"_s);
    // The body is the text "&q=" followed by the encoded document. The check skips those three
    // characters and decodes the rest with the test protocol's own function, which must give the
    // document back unchanged.
    const QByteArray body = NimboraRequests::requestBody(document);
    ASSERT_TRUE(body.startsWith("&q="));
    EXPECT_EQ(FakeOnlineProtocol::decodeQueryText(body.mid(3)), document);
}

// An action without a comic behind it: no object id and an empty node. That is enough here because
// the writer below asks for nothing but the hash.
NimboraAction action(int type, const QString& hash, bool ticked = true)
{
    auto a = std::make_shared<CBNimboraSyncItem>(std::nullopt, type, kNimboraUp, XmlNode(), hash,
                                                 ticked);
    return a;
}

TEST(NimboraRequests, UpdateDocumentAlwaysHoldsItsThreeLists)
{
    // Stands in for the code that writes a comic's full record. Its title element makes visible
    // which lists use it: updates and inserts do, while a deletion is written with its hash alone.
    const auto writer = [](const CBNimboraSyncItemBase& a, QString& xml) {
        xml += u"<comic><hash>"_s + a.nimboraHash() + u"</hash><title>t</title></comic>"_s;
        return true;
    };
    // With no actions at all the three lists are still sent, empty and in the order updates,
    // inserts, deletes.
    EXPECT_EQ(NimboraRequests::updateData({}, writer, meta()),
              u"<data><updates><comicinfo><comiclist></comiclist></comicinfo></updates>"
              u"<inserts><comicinfo><comiclist></comiclist></comicinfo></inserts>"
              u"<deletes><comicinfo><comiclist></comiclist></comicinfo></deletes></data>"_s);

    // Three of the six reach the document: r1, a1 and u1. The removal without a hash names nothing
    // to delete, r2 is not ticked, and c1 is a cover upload, which does not belong to this
    // request. Removals come first here but last in the document.
    const NimboraActions actions{
        action(kNimboraRemove, u"r1"_s),        action(kNimboraRemove, QString()),
        action(kNimboraRemove, u"r2"_s, false), action(kNimboraAdd, u"a1"_s),
        action(kNimboraUpdate, u"u1"_s),        action(kNimboraUploadCover, u"c1"_s)};
    QStringList progress;
    const QString data = NimboraRequests::updateData(
        actions, writer, meta(),
        [&progress](const QString& message, double) { progress.append(message); });
    EXPECT_EQ(data, u"<data><updates><comicinfo><comiclist><comic><hash>u1</hash><title>t</title>"
                    u"</comic></comiclist></comicinfo></updates><inserts><comicinfo><comiclist>"
                    u"<comic><hash>a1</hash><title>t</title></comic></comiclist></comicinfo>"
                    u"</inserts><deletes><comicinfo><comiclist><comic><hash>r1</hash></comic>"
                    u"</comiclist></comicinfo></deletes></data>"_s);
    // The total in the message is 5 while three entries are written, so it must not be taken for
    // the number of comics in the document.
    EXPECT_EQ(progress.value(0), u"Generating XML 1 of 5 items"_s);
}

TEST(NimboraRequests, CoverUploadBody)
{
    // Without a hash there is no comic to attach the cover to, and the result is an empty text
    // instead of a document with an empty hash.
    EXPECT_TRUE(NimboraRequests::uploadCoverData(QString(), meta()).isEmpty());
    EXPECT_EQ(NimboraRequests::uploadCoverData(u"h1"_s, meta()),
              u"<data><comicinfo><comiclist><comic><hash>h1</hash></comic></comiclist>"
              u"</comicinfo></data>"_s);
    // The image bytes and the already encoded query are passed in as they are; this step just
    // frames them. Short texts in their place keep the expected body readable.
    const NimboraRequests::Multipart part =
        NimboraRequests::multipartBody(u"SCRAMBLED"_s, u"scan.JPG"_s, u"image/jpeg"_s, "IMG");
    EXPECT_EQ(part.contentType,
              "multipart/form-data; boundary=---------------------------7cf29e12c04");
    // The comparison is byte for byte. Each separator is the boundary from the content type with
    // two more dashes in front, and the closing one has two more behind. Lines end in a single
    // line feed, and the size limit comes before the query and the picture.
    EXPECT_EQ(part.body,
              "-----------------------------7cf29e12c04\n"
              "Content-Disposition: form-data; name=\"MAX_FILE_SIZE\"\n\n500000\n"
              "-----------------------------7cf29e12c04\n"
              "Content-Disposition: form-data; name=\"q\"\n\nSCRAMBLED\n"
              "-----------------------------7cf29e12c04\n"
              "Content-Disposition: form-data; name=\"picturefile\"; filename=\"scan.JPG\"\n"
              "Content-Type: image/jpeg\n\n"
              "IMG\n-----------------------------7cf29e12c04--\n");
}

TEST(NimboraRequests, ImageTypesByPath)
{
    // The type comes from the path, whatever its letter case. It need not be the last extension:
    // "cover.png.bak" still counts as PNG. An unknown extension and a missing one both give no
    // type.
    const struct {
        const char* path;
        const char* type; // nullptr: none
    } cases[] = {
        {"/covers/scan.JPG", "image/jpeg"},
        {"a.jpeg", "image/jpeg"},
        {"cover.png.bak", "image/png"},
        {"x.GIF", "image/gif"},
        {"x.tiff", nullptr},
        {"noextension", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto type = NimboraRequests::getImageMimeTypeForPath(QString::fromLatin1(c.path));
        EXPECT_EQ(type.has_value(), c.type != nullptr);
        // The line above already reports a mismatch. This guard keeps a failing case from reading
        // an empty optional or a null pointer.
        if (type && c.type) {
            EXPECT_EQ(*type, QString::fromLatin1(c.type));
        }
    }
}

TEST(NimboraReplies, ReadInTheOrderFailuresAreTold)
{
    // Encodes a reply the way the service does, so that these cases get past the decoding and test
    // what comes after it.
    const auto scrambled = [](const char* xml) {
        return FakeOnlineProtocol::scrambledReply(QString::fromUtf8(xml));
    };
    // The checks run from the outside in: no bytes is a transport error, bytes that cannot be
    // decoded or parsed are invalid XML, and XML without a response counts as refused. A missing
    // iserror element means success. The message is filled only where the response holds one.
    const struct {
        const char* name;
        QByteArray body;
        NimboraOutcome outcome;
        const char* message;
    } cases[] = {
        {"empty", QByteArray(), NimboraOutcome::TransportError, ""},
        {"not scrambled", "#!!# garbage", NimboraOutcome::InvalidXml, ""},
        {"not XML", scrambled("this < is not"), NimboraOutcome::InvalidXml, ""},
        {"no response", scrambled("<pelmora><data/></pelmora>"), NimboraOutcome::Refused, ""},
        {"refused",
         scrambled("<pelmora><response><message>Bad login</message><iserror>1</iserror>"
                   "</response></pelmora>"),
         NimboraOutcome::Refused, "Bad login"},
        {"good",
         scrambled("<pelmora><response><message>OK</message><iserror>0</iserror></response>"
                   "</pelmora>"),
         NimboraOutcome::Ok, "OK"},
        {"good without iserror",
         scrambled("<pelmora><response><message>OK</message></response></pelmora>"),
         NimboraOutcome::Ok, "OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NimboraReply reply = NimboraReply::read(c.body);
        EXPECT_EQ(reply.outcome, c.outcome);
        EXPECT_EQ(reply.message, QString::fromUtf8(c.message));
    }
}

// One exchange through the real transport.
NimboraReply exchange(const QUrl& url, int timeoutMs = 10'000)
{
    // Declared before the request that uses it, so it is destroyed after the request.
    QNetworkAccessManager network;
    const QString document = NimboraRequests::requestDocument(
        QString::fromLatin1(NimboraRequests::kFetchDown), NimboraRequests::emptyData(), meta());
    NimboraRequest request(network, url, NimboraRequests::requestBody(document), {}, timeoutMs);
    // The spy can be attached only once the request exists. The request must therefore report its
    // end later, from the event loop, even when the address is unusable; a signal sent from its
    // constructor would be missed.
    QSignalSpy finished(&request, &NimboraRequest::didFinish);
    // Twice the default time-out of the request, so a silent server is reported by the request
    // itself before this wait gives up.
    EXPECT_TRUE(finished.wait(20'000));
    // Taking the first element of an empty list is not allowed, so a request that did not finish
    // returns a default reply after the failed expectation.
    if (finished.isEmpty())
        return {};
    return finished.first().first().value<NimboraExchange>().reply();
}

TEST(NimboraTransport, TheServicePathIsAddedOnlyWhenTheAddressLacksIt)
{
    // A typed address may already hold the service path, in any letter case, and may end in a
    // slash or have spaces around it. The path must not be added twice. A scheme other than http
    // or https gives an empty address.
    const struct {
        const char* typed;
        const char* endpoint; // empty: no usable address
    } cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/sync/comics"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/sync/comics"},
        {"http://127.0.0.1:8080/sync/comics", "http://127.0.0.1:8080/sync/comics"},
        {"http://127.0.0.1:8080/sync/comics/", "http://127.0.0.1:8080/sync/comics"},
        {" https://cloud.example.invalid/tav/SYNC/comics ",
         "https://cloud.example.invalid/tav/SYNC/comics"},
        {"https://cloud.example.invalid/tav", "https://cloud.example.invalid/tav/sync/comics"},
        {"ftp://cloud.example.invalid", ""},
        {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QUrl endpoint = NimboraEndpoint::onHost(QString::fromLatin1(c.typed));
        EXPECT_EQ(endpoint.toString(), QString::fromLatin1(c.endpoint));
    }
}

TEST(NimboraTransport, FailuresAgainstTheLoopbackService)
{
    // The spy stores the signal's argument as a QVariant, which needs the type to be registered
    // before the first exchange.
    qRegisterMetaType<NimboraExchange>();
    FakeOlderSyncServer server;
    ASSERT_TRUE(server.listen());
    const QUrl endpoint = NimboraEndpoint::onHost(server.baseUrl());
    EXPECT_EQ(endpoint.path(), u"/sync/comics"_s);

    EXPECT_EQ(exchange(endpoint).outcome, NimboraOutcome::Ok);
    // One successful exchange must cause exactly one request, which is then looked at as the
    // server decoded it: the user name arrives with its plain ampersand again.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().action, u"fetchdown"_s);
    EXPECT_EQ(server.requests().first().userName, u"kim & co"_s);

    // The last number says how many requests the fault applies to: one here, while the -1 further
    // down keeps it in force until the faults are cleared. Each following exchange thus meets just
    // the fault added for it.
    server.addFault({OlderSyncFault::IsError, {}, u"Account blocked"_s, 0, 1});
    const NimboraReply refused = exchange(endpoint);
    EXPECT_EQ(refused.outcome, NimboraOutcome::Refused);
    EXPECT_EQ(refused.message, u"Account blocked"_s);
    server.addFault({OlderSyncFault::Garbage, {}, {}, 0, 1});
    EXPECT_EQ(exchange(endpoint).outcome, NimboraOutcome::InvalidXml);
    server.addFault({OlderSyncFault::NotXml, {}, {}, 0, 1});
    EXPECT_EQ(exchange(endpoint).outcome, NimboraOutcome::InvalidXml);
    // Qt sends a request once more when the connection closes before any answer.
    server.addFault({OlderSyncFault::Drop, {}, {}, 0, -1});
    // A fault for a single request would not do: the repeated request would get a good answer and
    // the exchange would succeed.
    EXPECT_EQ(exchange(endpoint).outcome, NimboraOutcome::TransportError);
    server.clearFaults();
    // An answer later than the time-out (shortened here) is a failure of the exchange.
    server.addFault({OlderSyncFault::None, {}, {}, 3'000, 1});
    // The answer is held back for 3000 ms and the request gives up after 300, so the time-out
    // comes long before the reply.
    EXPECT_EQ(exchange(endpoint, 300).outcome, NimboraOutcome::TransportError);

    // Nobody listening, and no address at all: the connection error.
    QTcpServer closed;
    // Lets the system pick a free port and then gives it up, so that a connection to it is
    // refused. The port number has to be read before closing, because afterwards it is gone.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString unused = u"http://127.0.0.1:%1"_s.arg(closed.serverPort());
    closed.close();
    EXPECT_EQ(exchange(NimboraEndpoint::onHost(unused)).outcome, NimboraOutcome::ConnectionError);
    // An empty text gives no usable address, and the request still has to finish and report it,
    // with the same outcome as a refused connection.
    EXPECT_EQ(exchange(NimboraEndpoint::onHost(QString())).outcome,
              NimboraOutcome::ConnectionError);
    EXPECT_FALSE(NimboraEndpoint::onHost(u"file:///etc"_s).isValid());
}

} // namespace
