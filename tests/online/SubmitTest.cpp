// Submissions and cover uploads through the real transport, as the fake server decodes them: the
// request text, the multipart body byte for byte, the replies that count as failures, Cancel
// between items and the closing report.

#include "OnlineFixture.h"

#include "online/SubmitController.h"
#include "support/http/ReservedPort.h"

#include <QImage>
#include <QTest>

namespace cv::test
{
namespace
{

// Sends items through the submit controller and checks the result in three places: the requests
// the fake server recorded, the controller's lists of ids and failures, and the alert and report
// page the user would see. An item's XML goes out first; the number in the reply becomes the id
// under which its covers are uploaded. A run ends with the finished signal and one closing alert,
// so tests go through runToEnd before they compare. The server, settings and recorded alerts
// belong to the fixture, and tests that run several controllers reset them between runs.
const QString kSubmitPath = QStringLiteral("/xml/comics/submit.php");
const QString kUploadPath = QStringLiteral("/xml/comics/uploadfile.php");

// Console lines written while it lives.
class CapturedConsole
{
public:
    // A Qt message handler is a plain function pointer, so the lambda cannot capture anything and
    // has to write to the static list. The list is cleared here because it outlives the object;
    // two objects alive at once would disturb each other.
    CapturedConsole()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                               const QString& text) { s_lines.append(text); });
    }
    // Puts the previous handler back, also when a failed ASSERT leaves the test early.
    ~CapturedConsole() { qInstallMessageHandler(m_previous); }
    static QStringList lines() { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

class SubmitTest : public OnlineFixture
{
protected:
    // Submissions and uploads use the web host, so this is the setting that leads them to the fake
    // server once the base set-up has run.
    void SetUp() override
    {
        OnlineFixture::SetUp();
        settings.webHostValue = server.baseUrl();
    }

    // The format is given apart from the name, and the caller has to make the two agree.
    // EXPECT_TRUE is used because an ASSERT cannot stand in a function that returns a value.
    QString writeImage(const QString& name, const QSize& size, const char* format) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = temporaryDir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    // The title goes into the XML without escaping, so it must not contain "&" or "<". It is also
    // the name under which the closing report lists the item. An empty path means no cover on that
    // side.
    static SubmitItem item(const QString& title, const QString& front = {},
                           const QString& back = {})
    {
        return {title, QStringLiteral("<comic><title>%1</title></comic>").arg(title), front, back};
    }

    // Runs the controller to its end; false when it did not finish in time.
    static bool runToEnd(SubmitController& controller, int waitMs = 15000)
    {
        // The spy comes before the start. wait() sees only what is sent after it begins, so even a
        // run that fails without sending anything has to finish through the event loop.
        QSignalSpy finished(&controller, &SubmitController::finished);
        controller.submitCollectibles();
        return finished.wait(waitMs);
    }

    // The requests stay in the order of arrival, so for an item with two covers the front is at 0
    // and the back at 1.
    QList<FakeOnlineRequest> requestsTo(const QString& path) const
    {
        QList<FakeOnlineRequest> found;
        for (const FakeOnlineRequest& request : server.requests()) {
            if (request.path == path)
                found.append(request);
        }
        return found;
    }

    // Builds the body by hand so that it can be compared byte for byte. The lines end in "\n"
    // alone, not "\r\n". The parts are, from 0, the size limit, the submission id, the image count
    // and the picture, which are the indexes the tests use on formParts.
    static QByteArray expectedUploadBody(const QByteArray& id, int imageCount,
                                         const QByteArray& fileName, const QByteArray& jpeg)
    {
        // This has to be the same text as in the Content-Type header. In the body "--" goes in
        // front of it, and the last one has "--" after it as well.
        const QByteArray b = "---------------------------7cf29e12c04";
        return "--" + b + "\nContent-Disposition: form-data; name=\"MAX_FILE_SIZE\"\n\n300000\n--" +
               b + "\nContent-Disposition: form-data; name=\"submissionid\"\n\n" + id + "\n--" + b +
               "\nContent-Disposition: form-data; name=\"imagecount\"\n\n" +
               QByteArray::number(imageCount) + "\n--" + b +
               "\nContent-Disposition: form-data; name=\"picturefile\"; filename=\"" + fileName +
               "\"\nContent-Type: image/jpeg\n\n" + jpeg + "\n\n--" + b + "--\n";
    }
};

TEST_F(SubmitTest, SubmissionAndUploadsAsTheServerDecodesThem)
{
    SubmitController controller(environment);
    // One cover is wider than tall, the other taller than wide, and both exceed 750 pixels on
    // their longer side, so both have to be scaled down before they are sent.
    controller.setCollectibles({item(QStringLiteral("Night Owl 1"),
                                     writeImage(QStringLiteral("front.png"), {1500, 1000}, "PNG"),
                                     writeImage(QStringLiteral("back.jpg"), {600, 800}, "JPEG"))});
    ASSERT_TRUE(runToEnd(controller));
    const QString guid = controller.getGroupID();
    ASSERT_FALSE(guid.isEmpty());

    const QList<FakeOnlineRequest> submits = requestsTo(kSubmitPath);
    ASSERT_EQ(submits.size(), 1);
    const FakeOnlineRequest& submit = submits.first();
    EXPECT_EQ(submit.method, QByteArray("POST"));
    EXPECT_EQ(submit.contentType, QByteArray("application/x-www-form-urlencoded"));
    // The text is a list of fields separated by spaces, so the spaces inside the XML are sent as
    // %20. Two spaces in a row and the one at the end stand for empty fields.
    EXPECT_EQ(submit.submissionText,
              QStringLiteral("120 4 2 17 M "
                             "<?xml%20version=\"1.0\"%20encoding=\"utf-8\"%20?>\n"
                             "<comicinfo><comiclist><comic><title>Night%20Owl%201</title></comic>"
                             "</comiclist></comicinfo>  English ") +
                  guid + QLatin1Char(' '));
    // The server splits the text at spaces: the XML is one field, its spaces restored.
    EXPECT_EQ(submit.items.value(5).left(20), QStringLiteral("<?xml version=\"1.0\" "));
    // The XML is field 5. After it come an empty field, the language, the group id and the empty
    // field made by the closing space.
    EXPECT_EQ(submit.items.mid(6), QStringList({{}, QStringLiteral("English"), guid, {}}));

    const QList<FakeOnlineRequest> uploads = requestsTo(kUploadPath);
    ASSERT_EQ(uploads.size(), 2);
    const QByteArray id = controller.submissionIDs().value(0).toUtf8();
    EXPECT_EQ(id, QByteArray("7001"));
    const struct {
        QByteArray fileName;
        QSize size;
    } expected[] = {{"front.png", {750, 500}}, {"back.jpg", {562, 750}}};
    // The index serves twice: it picks the upload and is also the expected image count, 0 for the
    // front and 1 for the back.
    for (int i = 0; i < 2; ++i) {
        const FakeOnlineRequest& upload = uploads.at(i);
        EXPECT_EQ(
            upload.contentType,
            QByteArray("multipart/form-data; boundary=---------------------------7cf29e12c04"));
        ASSERT_EQ(upload.formParts.size(), 4) << i;
        const QByteArray jpeg = upload.formParts.at(3).data;
        // The picture bytes are taken from the upload itself, so this comparison pins down
        // everything around them. The picture is checked separately by decoding it: front.png
        // keeps its name but is sent as a JPEG.
        EXPECT_EQ(upload.body, expectedUploadBody(id, i, expected[i].fileName, jpeg)) << i;
        EXPECT_EQ(upload.formParts.at(3).contentType, QByteArray("image/jpeg"));
        const QImage sent = QImage::fromData(jpeg, "JPEG");
        EXPECT_EQ(sent.size(), expected[i].size) << i;
    }

    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.first().message, QStringLiteral("Items Submitted"));
    EXPECT_EQ(alerts.shown.first().informativeText,
              QStringLiteral("1 item submitted successfully."));
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(opener.opened().first().toString(),
              server.baseUrl() + QStringLiteral("/comics/report?comic=&guid=") + guid);
}

// The queued replies are used up one per submission, in order: A, B, C and D get the four bad ones
// and E gets " 5555 \r\n". The item without data sends nothing and so takes no reply, although it
// stands before E.
TEST_F(SubmitTest, RepliesThatAreNoSubmissionIdCountAsFailures)
{
    for (const QByteArray& reply : {QByteArray("ERROR"), QByteArray("error\n"), QByteArray(""),
                                    QByteArray("12 34"), QByteArray(" 5555 \r\n")})
        server.queuePlainReply(kSubmitPath, reply);
    const QString front = writeImage(QStringLiteral("cover.jpg"), {100, 150}, "JPEG");
    SubmitItem unencodable = item(QStringLiteral("No data"), front);
    unencodable.submissionXML.clear();
    SubmitController controller(environment);
    controller.setCollectibles({item(QStringLiteral("A"), front), item(QStringLiteral("B"), front),
                                item(QStringLiteral("C"), front), item(QStringLiteral("D"), front),
                                unencodable, item(QStringLiteral("E"), front)});
    ASSERT_TRUE(runToEnd(controller));

    // Nothing is sent for the item without data, so no empty "q=" reaches the server.
    const QList<FakeOnlineRequest> submits = requestsTo(kSubmitPath);
    ASSERT_EQ(submits.size(), 5);
    for (const FakeOnlineRequest& submit : submits)
        EXPECT_FALSE(submit.submissionText.isEmpty());
    EXPECT_EQ(controller.submissionIDs(), QStringList{QStringLiteral("5555")});
    const QList<FakeOnlineRequest> uploads = requestsTo(kUploadPath);
    // All six items have a cover, but just E received an id, so one upload is expected and it
    // carries the trimmed number.
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().formParts.value(1).data, QByteArray("5555"));

    ASSERT_EQ(alerts.shown.size(), 1);
    const AlertQuestion& alert = alerts.shown.first();
    EXPECT_EQ(alert.message, QStringLiteral("Some Items Not Submitted"));
    EXPECT_FALSE(alert.informativeText.contains(QStringLiteral("successfully")));
    // After the summary line the failures follow in the order of the items. The counts add up to
    // the whole list: 1 submitted and 5 failed make 6.
    EXPECT_EQ(alert.informativeText.split(QLatin1Char('\n')),
              QStringList({QStringLiteral("1 of 6 items submitted; 5 failed."),
                           QStringLiteral("A: the online database refused it."),
                           QStringLiteral("B: the online database refused it."),
                           QStringLiteral("C: the online database sent an empty answer."),
                           QStringLiteral("D: the online database sent an unexpected answer."),
                           QStringLiteral("No data: its data could not be prepared, so it was "
                                          "not sent.")}));
}

// Each row breaks the connection in a different way and must end in its own failure kind. The run
// still has to finish and show its alert.
TEST_F(SubmitTest, TransportFailuresCountAsFailures)
{
    // Has to live as long as the loop, because the first row reads the port through a reference
    // when it is arranged.
    const ReservedPort closed;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        SubmitController::Failure failure;
    };
    const QList<Case> cases{
        {"refused connection",
         [&] {
             settings.webHostValue = QStringLiteral("http://127.0.0.1:%1").arg(closed.port());
         },
         SubmitController::Failure::ConnectionFailed},
        {"no address", [&] { settings.webHostValue.clear(); },
         SubmitController::Failure::NoAddress},
        {"timed out",
         [&] {
             server.addFault({FakeFault::None, 3000, kSubmitPath});
         },
         SubmitController::Failure::TimedOut},
        {"server error",
         [&] {
             server.addFault({FakeFault::Http500, 0, kSubmitPath});
         },
         SubmitController::Failure::HttpError},
    };
    for (const Case& c : cases) {
        // Undoes what the row before has changed, and so comes before arrange(). The fault rules
        // here have no limit on their number and would otherwise hit the later rows too.
        settings.webHostValue = server.baseUrl();
        server.clearFaults();
        alerts.shown.clear();
        c.arrange();
        SubmitController controller(environment);
        // Only the case that waits for the time-out has a short one: a slowed process (a
        // sanitizer, a loaded machine) must not turn the other replies into time-outs.
        const bool waitsForTimeout = c.failure == SubmitController::Failure::TimedOut;
        controller.setSubmissionTimeout(std::chrono::milliseconds(waitsForTimeout ? 300 : 10000));
        controller.setCollectibles({item(QStringLiteral("Lost"))});
        ASSERT_TRUE(runToEnd(controller)) << c.name;
        ASSERT_EQ(controller.failedItems().size(), 1) << c.name;
        EXPECT_EQ(controller.failedItems().first().failure, c.failure) << c.name;
        ASSERT_EQ(alerts.shown.size(), 1) << c.name;
        EXPECT_EQ(alerts.shown.first().message, QStringLiteral("Items Not Submitted")) << c.name;
    }
    // Checked after the loop and not cleared within it, so this covers all four rows: with nothing
    // submitted no report page is opened.
    EXPECT_TRUE(opener.opened().isEmpty());
    EXPECT_TRUE(requestsTo(kUploadPath).isEmpty());
}

// Cancelling takes effect between items. The item on its way is completed together with its cover,
// and the next one is not begun.
TEST_F(SubmitTest, CancelStopsAfterTheItemInProgress)
{
    const QString front = writeImage(QStringLiteral("cover.png"), {40, 60}, "PNG");
    SubmitController controller(environment);
    controller.setCollectibles({item(QStringLiteral("One"), front),
                                item(QStringLiteral("Two"), front),
                                item(QStringLiteral("Three"), front)});
    // The user presses Cancel while the first submission is on its way.
    QObject::connect(&server, &FakeOnlineServer::requestReceived, &controller,
                     [&](const FakeOnlineRequest&) { controller.progressCancelClicked(); });
    QList<QString> messages;
    QObject::connect(&controller, &SubmitController::progressChanged, &controller,
                     [&] { messages.append(controller.progressMessage()); });
    ASSERT_TRUE(runToEnd(controller));

    EXPECT_EQ(requestsTo(kSubmitPath).size(), 1);
    // The item in progress was finished: its cover went up.
    EXPECT_EQ(requestsTo(kUploadPath).size(), 1);
    // Just the first two messages are compared.
    EXPECT_EQ(messages.mid(0, 2),
              QStringList({QStringLiteral("Start submitting"), QStringLiteral("Submitting: One")}));
    ASSERT_EQ(alerts.shown.size(), 1);
    // The two items that were not begun are not counted as failures, so the report still speaks of
    // success.
    EXPECT_EQ(alerts.shown.first().informativeText,
              QStringLiteral("1 item submitted successfully."));
}

// A cover that cannot be used is left out without holding up its item: the cases are an
// unsupported format, a missing file and a .jpg file that holds text.
TEST_F(SubmitTest, OnlySupportedExistingCoversAreUploaded)
{
    SubmitController controller(environment);
    // The last path comes from a lambda called on the spot. Its QFile is closed when the lambda
    // returns, so the text is on disk before the controller looks at it.
    controller.setCollectibles(
        {item(QStringLiteral("Odd front"), writeImage(QStringLiteral("front.bmp"), {30, 30}, "BMP"),
              writeImage(QStringLiteral("back.png"), {30, 30}, "PNG")),
         item(QStringLiteral("Missing"), temporaryDir.filePath(QStringLiteral("gone.jpg"))),
         item(QStringLiteral("Not a picture"), [&] {
             const QString path = temporaryDir.filePath(QStringLiteral("text.jpg"));
             QFile file(path);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("not a picture");
             return path;
         }())});
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_EQ(requestsTo(kSubmitPath).size(), 3);
    const QList<FakeOnlineRequest> uploads = requestsTo(kUploadPath);
    ASSERT_EQ(uploads.size(), 1);
    // The back cover keeps the number 1 although no front was sent; the number names the side and
    // does not count the uploads.
    EXPECT_EQ(uploads.first().formParts.value(2).data, QByteArray("1"));
    EXPECT_EQ(uploads.first().formParts.value(3).fileName, QStringLiteral("back.png"));
    // Covers that were skipped do not show up in the report, unlike uploads that were tried and
    // failed.
    EXPECT_EQ(alerts.shown.first().informativeText,
              QStringLiteral("3 items submitted successfully."));
}

// An id consists of digits only, is not zero and stays within a limited length: "000" is refused,
// and so is the number with 21 digits, which no 64-bit integer can hold.
TEST_F(SubmitTest, OnlyANumberIsASubmissionId)
{
    // Replies a service in trouble gives: none may carry covers under it.
    const struct {
        QByteArray reply;
        bool isID;
    } cases[] = {{"7002", true},
                 {" 7003\r\n", true},
                 {"ok", false},
                 {"OK", false},
                 {"QUJDREVGR0hJSktMTU5PUA==", false},
                 {"0", false},
                 {"000", false},
                 {"7002a", false},
                 {"-7", false},
                 {"123456789012345678901", false}};
    for (const auto& c : cases) {
        // The reply is trimmed before the check, which is why " 7003\r\n" passes. The check itself
        // sees the text without the spaces and line end.
        EXPECT_EQ(SubmitController::isSubmissionID(QString::fromUtf8(c.reply).trimmed()), c.isID)
            << c.reply.constData();
    }

    // Through the transport: "ok" and a blob count as failures and upload nothing.
    const QString front = writeImage(QStringLiteral("cover.jpg"), {60, 90}, "JPEG");
    server.queuePlainReply(kSubmitPath, "ok");
    server.queuePlainReply(kSubmitPath, "QUJDREVGR0hJSktMTU5PUA==\n");
    SubmitController controller(environment);
    controller.setCollectibles(
        {item(QStringLiteral("A"), front), item(QStringLiteral("B"), front)});
    ASSERT_TRUE(runToEnd(controller));
    EXPECT_TRUE(controller.submissionIDs().isEmpty());
    EXPECT_TRUE(requestsTo(kUploadPath).isEmpty());
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.first().message, QStringLiteral("Items Not Submitted"));
}

// The faults and the queued reply are tied to the upload path, so the submission goes through and
// just the cover fails. Such an item counts as submitted, yet the report must not speak of
// success.
TEST_F(SubmitTest, AFailedCoverUploadIsReportedAsFailed)
{
    const struct {
        const char* name;
        FakeFaultRule fault;
        QByteArray plainReply;
        const char* reason;
    } cases[] = {
        {"server error",
         {FakeFault::Http500, 0, kUploadPath, 1},
         {},
         "the online database reported a server error"},
        // Every time: the network layer may send a dropped request once more.
        {"dropped",
         {FakeFault::Drop, 0, kUploadPath},
         {},
         "the online database could not be reached"},
        {"refused", {}, "error", "the online database refused it"},
    };
    const QString front = writeImage(QStringLiteral("front.jpg"), {60, 90}, "JPEG");
    for (const auto& c : cases) {
        server.clearFaults();
        alerts.shown.clear();
        // A row has either a fault rule or a plain reply. In the last row the request itself works
        // and the text of the answer makes it a failure.
        if (c.fault.fault != FakeFault::None)
            server.addFault(c.fault);
        if (!c.plainReply.isEmpty())
            server.queuePlainReply(kUploadPath, c.plainReply);
        SubmitController controller(environment);
        controller.setCollectibles({item(QStringLiteral("Night Owl 1"), front)});
        ASSERT_TRUE(runToEnd(controller)) << c.name;
        // The submission itself went through; its cover did not.
        EXPECT_EQ(controller.submissionIDs().size(), 1) << c.name;
        ASSERT_EQ(controller.failedUploads().size(), 1) << c.name;
        // 0 stands for the front, which the report below puts into words as "the front cover".
        EXPECT_EQ(controller.failedUploads().first().imageCount, 0) << c.name;
        ASSERT_EQ(alerts.shown.size(), 1) << c.name;
        const AlertQuestion& alert = alerts.shown.first();
        EXPECT_EQ(alert.message, QStringLiteral("Covers Not Uploaded")) << c.name;
        EXPECT_FALSE(alert.informativeText.contains(QStringLiteral("successfully"))) << c.name;
        EXPECT_EQ(alert.informativeText.split(QLatin1Char('\n')),
                  QStringList({QStringLiteral("1 item submitted; 1 of their covers could not be "
                                              "uploaded."),
                               QStringLiteral("Night Owl 1: the front cover was not uploaded, %1.")
                                   .arg(QLatin1String(c.reason))}))
            << c.name;
    }
}

// The capture has to begin before the controller runs, since lines written earlier are not
// collected.
TEST_F(SubmitTest, LogHoldsTheBodySizeNotTheBody)
{
    CapturedConsole console;
    SubmitController controller(environment);
    controller.setCollectibles({item(QStringLiteral("Quiet"))});
    ASSERT_TRUE(runToEnd(controller));
    const QList<FakeOnlineRequest> submits = requestsTo(kSubmitPath);
    ASSERT_EQ(submits.size(), 1);
    // Latin-1 turns each byte into one character, so body.size() below is the number of bytes and
    // can be compared with the logged figure.
    const QString body = QString::fromLatin1(submits.first().body);
    const QStringList lines = CapturedConsole::lines();
    // Looks for a piece of 40 characters after the leading "q=", so a log line that holds the
    // beginning of the body without its end is found too.
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [&](const QString& line) { return line.contains(body.mid(2, 40)); }));
    // This also shows that lines were captured at all; with an empty list the check above would
    // pass without proving anything.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return line.contains(QStringLiteral("(%1 bytes)").arg(body.size()));
    }));
}

// The longer side is limited to 750 and the other one follows in proportion, with fractions cut
// off: 600 * 750 / 800 = 562.5 gives 562, and 10 * 750 / 751 = 9.99 gives 9. Pictures within the
// limit keep their size and are not enlarged.
TEST_F(SubmitTest, CoverSizes)
{
    const struct {
        QSize in;
        QSize out;
    } cases[] = {{{1500, 1000}, {750, 500}},
                 {{600, 800}, {562, 750}},
                 {{750, 750}, {750, 750}},
                 {{751, 10}, {750, 9}},
                 {{20, 30}, {20, 30}}};
    for (const auto& c : cases)
        EXPECT_EQ(SubmitController::coverSize(c.in), c.out) << c.in.width() << "x" << c.in.height();
}

} // namespace
} // namespace cv::test
