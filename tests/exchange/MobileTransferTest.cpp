// The line protocol to the mobile app, through a real socket against the loopback fake.

#include "document/DocumentTestSupport.h"
#include "support/mobile/FakeMobileApp.h"

#include "exchange/MobileTransfer.h"
#include "foundation/MD5.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <thread>

using namespace cv;
using namespace cv::exchange;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Script = cv::test::FakeMobileApp::Script;

namespace
{

// Writes random bytes in blocks of 64 KiB and cuts the last one to fit. For 1234 bytes the loop
// runs once and writes 1234 of the 65536; for 0 it does not run and leaves an empty file. The
// block size must stay a multiple of 4, because it is filled as 32-bit words.
QString archiveOf(qint64 size)
{
    const QString path = test::freshFolder(u"archive"_s) + u"/synch.zip"_s;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()),
                                              block.size() / 4);
        file.write(block.left(std::min<qint64>(block.size(), size - written)));
    }
    return path;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The flag and the report counter are atomic because a second thread uses them during an upload.
// The progress list and the message are not, so read them only after uploadData has returned.
struct Listener : CBMobileDeviceUploadDelegate {
    std::atomic<bool> cancel = false;
    std::vector<float> progress;
    std::atomic<size_t> reports = 0;
    QString message;
    bool shouldCancel() const override { return cancel; }
    void setProgress(float percent, const QString& text) override
    {
        progress.push_back(percent);
        message = text;
        ++reports;
    }
};

// The waits for a greeting and a verdict are short so that the silent apps below fail quickly. The
// stalled-write limit is much longer, as the cancel test needs an upload to sit blocked for a
// while without timing out.
MobileTransferTimeouts shortTimeouts()
{
    MobileTransferTimeouts timeouts;
    timeouts.connect = 2s;
    timeouts.greeting = 300ms;
    timeouts.verdict = 400ms;
    timeouts.stalledWrite = 2s;
    return timeouts;
}

} // namespace

TEST(MobileTransferTest, HeaderLineHasTrailingSpaceAndSixtyFourBitSize)
{
    EXPECT_EQ(MobileTransfer::headerLine(1234, u"0123456789abcdef0123456789abcdef"_s),
              QByteArray("file 1234 0123456789abcdef0123456789abcdef \n"));
    // This size does not fit in 32 bits, whose largest unsigned value is 4294967295, so a narrowed
    // size would show here.
    EXPECT_EQ(MobileTransfer::headerLine(5'000'000'000LL, u"d41d8cd98f00b204e9800998ecf8427e"_s),
              QByteArray("file 5000000000 d41d8cd98f00b204e9800998ecf8427e \n"));
}

TEST(MobileTransferTest, SendsHeaderAndExactBodyAndClosesAfterOk)
{
    test::FakeMobileApp app;
    const QString archive = archiveOf(1234);
    MobileTransfer transfer(shortTimeouts());
    ASSERT_TRUE(transfer.connect(app.address(), app.port())) << transfer.error().toStdString();
    Listener listener;
    EXPECT_EQ(transfer.uploadData(archive, &listener), MobileTransfer::Outcome::Succeeded)
        << transfer.error().toStdString();
    // The digest in the header is compared with one computed from the file on disk, and the app's
    // own check of the body must agree.
    const auto received = app.received();
    EXPECT_EQ(received.header, "file 1234 " + MD5DigestHex(contents(archive)).toLatin1() + " \n");
    EXPECT_EQ(received.body, contents(archive));
    EXPECT_TRUE(received.md5Matched);
    EXPECT_EQ(listener.message, u"Sending collection"_s);
    ASSERT_FALSE(listener.progress.empty());
    EXPECT_FLOAT_EQ(listener.progress.back(), 100.0f);
    // The reply is kept as received, with its leading space and newline.
    EXPECT_EQ(transfer.lastReply(), QByteArray(" ok\n"));
    EXPECT_FALSE(transfer.isConnected());
    EXPECT_TRUE(app.waitForClientClose());
}

TEST(MobileTransferTest, AnEmptyArchiveSendsOnlyTheHeader)
{
    test::FakeMobileApp app;
    MobileTransfer transfer(shortTimeouts());
    ASSERT_TRUE(transfer.connect(app.address(), app.port()));
    // An upload without a delegate is allowed. The digest expected below is the MD5 of zero bytes.
    EXPECT_EQ(transfer.uploadData(archiveOf(0), nullptr), MobileTransfer::Outcome::Succeeded);
    EXPECT_EQ(app.received().header, QByteArray("file 0 d41d8cd98f00b204e9800998ecf8427e \n"));
    EXPECT_TRUE(app.received().body.isEmpty());
}

TEST(MobileTransferTest, VerdictsAndMisbehavingApps)
{
    struct Case {
        const char* name;
        Script script;
        bool connects;
        MobileTransfer::Outcome outcome;
        const char* errorPart;
    };
    // The verdict may arrive in pieces, but it is case-sensitive: an upper-case OK counts as a
    // refusal. An app that sends no greeting already fails in connect(), so only that case has
    // connects set to false.
    const Case cases[] = {
        {"verdict in two writes", Script::VerdictInTwoWrites, true,
         MobileTransfer::Outcome::Succeeded, ""},
        {"upper-case OK", Script::UpperCaseOk, true, MobileTransfer::Outcome::Failed,
         "did not accept"},
        {"no greeting", Script::NoGreeting, false, MobileTransfer::Outcome::Failed,
         "no greeting in time"},
        {"no verdict", Script::NoVerdict, true, MobileTransfer::Outcome::Failed,
         "no verdict in time"},
        {"closed mid-body", Script::CloseMidBody, true, MobileTransfer::Outcome::Failed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeMobileApp app(c.script);
        MobileTransfer transfer(shortTimeouts());
        QElapsedTimer clock;
        clock.start();
        const bool connected = transfer.connect(app.address(), app.port());
        ASSERT_EQ(connected, c.connects);
        // Stays Failed when connect() did not succeed, which is the outcome the no-greeting case
        // expects.
        MobileTransfer::Outcome outcome = MobileTransfer::Outcome::Failed;
        // The case that closes mid-body gets 8 MiB instead of 5000 bytes, as a small body could
        // fit into the socket buffers before the close is noticed.
        if (connected)
            outcome = transfer.uploadData(
                archiveOf(c.script == Script::CloseMidBody ? 8 << 20 : 5000), nullptr);
        EXPECT_EQ(outcome, c.outcome);
        // Bounds connection and upload together, so an app that misbehaves cannot hold the caller
        // for long.
        EXPECT_LT(clock.elapsed(), 5000);
        if (outcome != MobileTransfer::Outcome::Succeeded) {
            EXPECT_FALSE(transfer.error().isEmpty());
        }
        EXPECT_TRUE(transfer.error().contains(QString::fromLatin1(c.errorPart)))
            << transfer.error().toStdString();
        EXPECT_FALSE(transfer.isConnected());
    }
}

TEST(MobileTransferTest, ANothingListeningPortFailsToConnectWithAMessage)
{
    // The port comes from an app that is destroyed at the end of the inner block, so it is a valid
    // number with no listener behind it any more.
    quint16 port = 0;
    {
        test::FakeMobileApp app;
        port = app.port();
    }
    MobileTransfer transfer(shortTimeouts());
    EXPECT_FALSE(transfer.connect(QHostAddress::LocalHost, port));
    EXPECT_TRUE(transfer.error().contains(u"Could not connect"_s));
}

TEST(MobileTransferTest, CancelWhileTheAppTakesNothingEndsAtTheNextCheck)
{
    test::FakeMobileApp app(Script::SlowReader);
    MobileTransfer transfer(shortTimeouts());
    ASSERT_TRUE(transfer.connect(app.address(), app.port()));
    // 64 MiB is meant to exceed what the buffers on both sides can take, so the write really
    // blocks.
    const QString archive = archiveOf(64 << 20);
    Listener listener;
    std::atomic<qint64> cancelledAt = -1;
    QElapsedTimer clock;
    clock.start();
    // Once progress has stalled (the app's and the system's buffers are full), cancel.
    std::thread canceller([&] {
        // Starts at 0 while at least one report has been made, so the first sample resets the
        // quiet count.
        size_t seen = 0;
        while (listener.reports == 0)
            std::this_thread::sleep_for(10ms);
        // Waits for five samples in a row without a new report, about 250 ms of silence; a single
        // report starts the count again. This has to stay well under the 2 s stalled-write limit,
        // or the upload would fail before it is cancelled.
        for (int quiet = 0; quiet < 5;) {
            std::this_thread::sleep_for(50ms);
            const size_t now = listener.reports;
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
        // Taken before the flag is set, so the upload cannot appear to end before its
        // cancellation.
        cancelledAt = clock.elapsed();
        listener.cancel = true;
    });
    const auto outcome = transfer.uploadData(archive, &listener);
    const qint64 endedAt = clock.elapsed();
    canceller.join();
    app.release();
    EXPECT_EQ(outcome, MobileTransfer::Outcome::Cancelled) << transfer.error().toStdString();
    ASSERT_FALSE(listener.progress.empty());
    EXPECT_LT(listener.progress.back(), 100.0f);
    // The upload has 150 ms to notice the flag, though the socket accepts no data that would
    // otherwise wake it.
    EXPECT_LE(endedAt - cancelledAt, 150);
    EXPECT_FALSE(transfer.isConnected());
}

TEST(MobileTransferTest, ACancelIsSeenWhileWaitingForTheGreetingOrTheVerdict)
{
    for (const Script script : {Script::NoGreeting, Script::NoVerdict}) {
        SCOPED_TRACE(int(script));
        test::FakeMobileApp app(script);
        // With 30 s of patience, only the cancel at 300 ms can end the wait within the 1500 ms
        // allowed below.
        MobileTransferTimeouts patient;
        patient.greeting = 30s;
        patient.verdict = 30s;
        MobileTransfer transfer(patient);
        Listener listener;
        std::thread canceller([&] {
            std::this_thread::sleep_for(300ms);
            listener.cancel = true;
        });
        QElapsedTimer clock;
        clock.start();
        if (script == Script::NoGreeting) {
            EXPECT_FALSE(transfer.connect(app.address(), app.port(), &listener));
            // connect() returns only true or false, so wasCancelled() is what tells a cancel from
            // a failure.
            EXPECT_TRUE(transfer.wasCancelled());
        } else {
            ASSERT_TRUE(transfer.connect(app.address(), app.port(), &listener));
            EXPECT_EQ(transfer.uploadData(archiveOf(100), &listener),
                      MobileTransfer::Outcome::Cancelled);
        }
        canceller.join();
        EXPECT_LT(clock.elapsed(), 1500);
        EXPECT_FALSE(transfer.isConnected());
    }
}
