// Image downloads: only http and https addresses, the size cap, generated file names, no files
// left behind, and a chain that keeps one request in flight.

#include "OnlineFixture.h"

#include "online/CBImageDownload.h"
#include "online/CoverDownloadQueue.h"

#include <QFileInfo>
#include <QImage>
#include <QTest>

namespace cv::test
{
namespace
{

// Downloads single images, then queues of them, from the loopback server and checks both what is
// reported and which files are left in the temporary folder. The download helper turns the
// asynchronous didFinish signal into an Outcome, which the tests of addresses, caps, faults and
// redirects read; the queue tests listen to the queue's own signals. Limits and faults sit in the
// shared environment and server, so each test sets them before the download they concern.
class ImageDownloadTest : public OnlineFixture
{
protected:
    // The error starts as None, so a download that never signalled would look like a success;
    // reported tells the two apart and is checked first where that matters.
    struct Outcome {
        QString path;
        ImageDownloadError error = ImageDownloadError::None;
        bool reported = false;
    };

    // Runs one download to its end inside a nested event loop and fails the test if the signal
    // comes a second time.
    Outcome download(const QString& address)
    {
        CBImageDownload download(environment);
        QSignalSpy finished(&download, &CBImageDownload::didFinish);
        download.start(address);
        Outcome outcome;
        // wait counts only signals that arrive while it runs, so didFinish has to come on a later
        // turn of the event loop, even for an address that is refused without a request. On a
        // timeout the spy is empty and first() must not be called, hence the check of reported.
        outcome.reported = finished.wait(10000);
        if (outcome.reported) {
            outcome.path = finished.first().at(0).toString();
            outcome.error = finished.first().at(1).value<ImageDownloadError>();
        }
        EXPECT_FALSE(finished.wait(50)) << "reported twice";
        return outcome;
    }

    // Reads the present limits, changes one and writes them all back, so that the other limits
    // keep their values.
    void setImageCap(qint64 bytes)
    {
        TransportLimits limits = environment.limits();
        limits.maxImageBytes = bytes;
        environment.setLimits(limits);
    }
};

TEST_F(ImageDownloadTest, ImageLandsInAGeneratedTemporaryFile)
{
    const Outcome outcome = download(server.baseUrl() + QStringLiteral("/images/5001-front.png"));
    ASSERT_TRUE(outcome.reported);
    ASSERT_EQ(outcome.error, ImageDownloadError::None);
    const QFileInfo file(outcome.path);
    EXPECT_EQ(file.absolutePath(), QFileInfo(temporaryDir.path()).absoluteFilePath());
    // The name must not come from the address: the 5001 of 5001-front.png is gone and only the
    // suffix is kept.
    EXPECT_FALSE(file.fileName().contains(QStringLiteral("5001")));
    EXPECT_EQ(file.suffix(), QStringLiteral("png"));
    // Decoding the file shows that the whole picture arrived, not just that a file exists.
    EXPECT_EQ(QImage(outcome.path).size(), QSize(48, 72));
}

class RefusedAddressTest : public ImageDownloadTest,
                           public ::testing::WithParamInterface<const char*>
{
};

TEST_P(RefusedAddressTest, NothingIsRequestedAndNoFileMade)
{
    QString address = QString::fromUtf8(GetParam());
    // With the real port filled in, an ftp or schemeless address points at the running server, so
    // a request sent by mistake would show up in requests().
    address.replace(QStringLiteral("{{port}}"), QString::number(server.port()));
    const Outcome outcome = download(address);
    ASSERT_TRUE(outcome.reported);
    EXPECT_EQ(outcome.error, ImageDownloadError::RefusedAddress);
    EXPECT_TRUE(outcome.path.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
}

// The rows cover a scheme in capitals, schemes that are not for the web, an empty address, a
// relative path, a host and port without a scheme, and an http address without a host.
INSTANTIATE_TEST_SUITE_P(Schemes, RefusedAddressTest,
                         ::testing::Values("file:///etc/passwd", "FILE:///etc/hostname",
                                           "ftp://127.0.0.1:{{port}}/images/a.png",
                                           "data:image/png;base64,iVBORw0KGgo=",
                                           "javascript:alert(1)", "", "/images/relative.png",
                                           "127.0.0.1:{{port}}/images/a.png", "http:///nohost"));

// One download that must fail: the path asked for, the image cap in bytes that holds for it, and
// the error expected.
struct FailureCase {
    const char* name;
    const char* path;
    qint64 cap;
    ImageDownloadError error;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedDownloadTest : public ImageDownloadTest,
                           public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(FailedDownloadTest, FailureLeavesNoFile)
{
    const FailureCase& c = GetParam();
    setImageCap(c.cap);
    const Outcome outcome = download(server.baseUrl() + QString::fromLatin1(c.path));
    ASSERT_TRUE(outcome.reported);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_TRUE(outcome.path.isEmpty());
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
}

// The two rows over the cap fail at different points. For /bytes/5000 the announced length already
// exceeds 1000, while the nolength reply announces none, so the bytes have to be counted as they
// arrive. An empty body is an error of its own and not an image of size 0.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedDownloadTest,
    ::testing::Values(
        FailureCase{"AnnouncedOverCap", "/bytes/5000", 1000, ImageDownloadError::TooLarge},
        FailureCase{"StreamedOverCap", "/bytes/300000/nolength", 1000,
                    ImageDownloadError::TooLarge},
        FailureCase{"NotFound", "/nothing-here.png", 1000, ImageDownloadError::HttpError},
        FailureCase{"Empty", "/bytes/0", 1000, ImageDownloadError::EmptyReply}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The cap is inclusive: a body of exactly 1000 bytes passes a cap of 1000, whether its length is
// announced or only counted.
TEST_F(ImageDownloadTest, ImageAtTheCapIsTaken)
{
    setImageCap(1000);
    for (const char* path : {"/bytes/1000", "/bytes/1000/nolength"}) {
        const Outcome outcome = download(server.baseUrl() + QString::fromLatin1(path));
        ASSERT_EQ(outcome.error, ImageDownloadError::None) << path;
        EXPECT_EQ(QFileInfo(outcome.path).size(), 1000) << path;
    }
}

TEST_F(ImageDownloadTest, ServerErrorStatusIsAFailedImage)
{
    server.addFault({FakeFault::Http500, 0, {}, 1});
    EXPECT_EQ(download(server.baseUrl() + QStringLiteral("/images/a.png")).error,
              ImageDownloadError::HttpError);
    server.addFault({FakeFault::None, 2000});
    // The answer is held back for 2000 ms, so a 200 ms limit makes the client give up first. It is
    // set only now, so that the first download is judged by its status alone.
    setTimeoutMs(200);
    EXPECT_EQ(download(server.baseUrl() + QStringLiteral("/images/a.png")).error,
              ImageDownloadError::TimedOut);
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
}

// A reply's address may redirect, but only to another web address.
TEST_F(ImageDownloadTest, RedirectsStayOnTheWeb)
{
    const QString redirect = server.baseUrl() + QStringLiteral("/redirect?to=");
    // Percent-encoding hides the colons, slashes and other special characters of the target, so
    // that it travels as one query value.
    const QByteArray image = QUrl::toPercentEncoding(server.baseUrl() + "/images/moved.png");
    const Outcome moved = download(redirect + QString::fromLatin1(image));
    EXPECT_EQ(moved.error, ImageDownloadError::None);
    EXPECT_FALSE(moved.path.isEmpty());

    // The first address is a web address and passes the check made at the start, so a bad target
    // shows up as HttpError and not as RefusedAddress.
    for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/a.png"}) {
        const Outcome refused =
            download(redirect + QString::fromLatin1(QUrl::toPercentEncoding(target)));
        EXPECT_EQ(refused.error, ImageDownloadError::HttpError) << target;
        EXPECT_TRUE(refused.path.isEmpty()) << target;
    }
    // The one file is the moved image; neither refused redirect left anything behind.
    EXPECT_EQ(filesInTemporaryFolder().size(), 1);
}

// Adds a record of a finished image for the queue tests; an empty path in it marks a failed one.
class CoverQueueTest : public ImageDownloadTest
{
protected:
    struct Finished {
        int coverType;
        QString path;
    };
};

TEST_F(CoverQueueTest, ImagesComeOneAtATimeAndFailuresAreSkipped)
{
    // Each answer is held back for 40 ms, so that requests sent side by side would overlap at the
    // server and raise maxInFlight above 1.
    server.addFault({FakeFault::None, 40});
    const QString base = server.baseUrl();
    CoverDownloadQueue queue(environment);
    QList<int> started;
    QList<Finished> finished;
    int ends = 0;
    QObject::connect(&queue, &CoverDownloadQueue::imageDidStart,
                     [&](int type) { started.append(type); });
    QObject::connect(&queue, &CoverDownloadQueue::imageDidFinish,
                     [&](int type, const QString& path, ImageDownloadError) {
                         finished.append({type, path});
                     });
    QObject::connect(&queue, &CoverDownloadQueue::didFinishDownloading, [&] { ++ends; });

    // Five jobs give five starts and five finishes, but only four requests, since the file address
    // is refused without one, and three files, since back.png is not found either. The two jobs of
    // type 3 are run separately: the refusal of the first does not drop the second.
    queue.start({{1, base + QStringLiteral("/images/front.png")},
                 {2, base + QStringLiteral("/missing/back.png")},
                 {3, QStringLiteral("file:///etc/passwd")},
                 {3, base + QStringLiteral("/images/preview.png")},
                 {8, base + QStringLiteral("/images/backdrop.png")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, 20000));
    // The queue gets another 100 ms to show that the end is not signalled twice.
    EXPECT_FALSE(QTest::qWaitFor([&] { return ends > 1; }, 100));

    EXPECT_EQ(started, (QList<int>{1, 2, 3, 3, 8}));
    ASSERT_EQ(finished.size(), 5);
    EXPECT_FALSE(finished[0].path.isEmpty());
    EXPECT_TRUE(finished[1].path.isEmpty());
    EXPECT_TRUE(finished[2].path.isEmpty());
    EXPECT_FALSE(finished[3].path.isEmpty());
    EXPECT_FALSE(finished[4].path.isEmpty());
    EXPECT_EQ(filesInTemporaryFolder().size(), 3);
    ASSERT_EQ(server.requests().size(), 4);
    EXPECT_EQ(server.requests()[0].path, QStringLiteral("/images/front.png"));
    // The backdrop is the fifth job but the fourth request, at index 3, because the refused
    // address never reached the server.
    EXPECT_EQ(server.requests()[3].path, QStringLiteral("/images/backdrop.png"));
    EXPECT_EQ(server.maxInFlight(), 1);
    EXPECT_FALSE(queue.isRunning());
}

TEST_F(CoverQueueTest, EmptyRunEndsOnceOnALaterTurn)
{
    CoverDownloadQueue queue(environment);
    QSignalSpy ended(&queue, &CoverDownloadQueue::didFinishDownloading);
    queue.start({});
    // Nothing is signalled inside start, so a caller may finish its own setup after the call even
    // when there is nothing to fetch.
    EXPECT_EQ(ended.size(), 0);
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_FALSE(ended.wait(50));
}

TEST_F(CoverQueueTest, StoppedRunReportsNothingAndLeavesNoFile)
{
    // The 300 ms delay leaves a gap between the arrival of the request and its answer in which
    // stop can act.
    server.addFault({FakeFault::None, 300});
    CoverDownloadQueue queue(environment);
    QSignalSpy finished(&queue, &CoverDownloadQueue::imageDidFinish);
    QSignalSpy ended(&queue, &CoverDownloadQueue::didFinishDownloading);
    QSignalSpy received(&server, &FakeOnlineServer::requestReceived);
    queue.start({{1, server.baseUrl() + QStringLiteral("/images/front.png")},
                 {2, server.baseUrl() + QStringLiteral("/images/back.png")}});
    // Stopping before the request had arrived would test a queue that had not sent anything yet.
    ASSERT_TRUE(received.wait(10000));
    queue.stop();
    // The server answers even though the client has gone. Only after that answer can the test tell
    // that a late reply is neither reported nor written to a file, and that the second image is
    // not asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.answeredCount() == 1; }, 5000));
    EXPECT_FALSE(ended.wait(500));
    EXPECT_EQ(finished.size(), 0);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
}

// The numbers are the cover types of the jobs; a type without a text of its own, such as 6, gives
// an empty string.
TEST_F(CoverQueueTest, StatusTexts)
{
    EXPECT_EQ(CoverDownloadQueue::statusText(1), QStringLiteral("Downloading front cover..."));
    EXPECT_EQ(CoverDownloadQueue::statusText(2), QStringLiteral("Downloading back cover..."));
    EXPECT_EQ(CoverDownloadQueue::statusText(3), QStringLiteral("Downloading preview art..."));
    EXPECT_EQ(CoverDownloadQueue::statusText(8), QStringLiteral("Downloading backdrop..."));
    EXPECT_TRUE(CoverDownloadQueue::statusText(6).isEmpty());
}

} // namespace
} // namespace cv::test
