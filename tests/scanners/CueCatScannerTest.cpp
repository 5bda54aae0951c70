// The CueCat: decoding the reader's output, taking a scan's keystrokes out of the event stream,
// and following the USB bus.

#include "model/core/NotificationCenter.h"
#include "scanners/CBCueCatScanner.h"
#include "scanners/ScannerNames.h"
#include "scanners/UsbPresenceSource.h"
#include "support/scanners/CueCatEncoder.h"
#include "support/ui/ManualScheduler.h"

#include <gtest/gtest.h>

namespace cv::scanners
{
namespace
{

using namespace Qt::StringLiterals;

using Kind = ScannerKey::Kind;

class FakePresence final : public UsbPresenceSource
{
public:
    int count = 0;
    int presentCount() const override { return count; }
    void plug(int delta)
    {
        // The count has to change before the signal goes out, because a listener that asks for the
        // count in response must see the new value.
        count += delta;
        emit presenceChanged();
    }
};

class CueCatTest : public ::testing::Test
{
protected:
    model::NotificationCenter notifications;
    test::ManualScheduler scheduler;
    QList<QStringList> delivered;
    int beeps = 0;
    // Declared last on purpose: it takes the notification centre and the scheduler, and its
    // callbacks write to the list and the counter above. Members are built in order and destroyed
    // in reverse, so the scanner goes first.
    CBCueCatScanner scanner{notifications, scheduler,
                            [this](const QStringList& codes) { delivered.append(codes); },
                            [this] { ++beeps; }};

    // Types a scan as the reader does; answers how many of its keys were swallowed.
    int type(const QString& text, bool end = true)
    {
        // F10 is the key that opens a capture; without it the characters that follow are ordinary
        // typing.
        int swallowed = scanner.handleEvent({Kind::KeyDown, ScannerKey::kF10, {}}) ? 1 : 0;
        swallowed += scanner.handleEvent({Kind::KeyUp, ScannerKey::kF10, {}}) ? 1 : 0;
        for (const QChar c : text) {
            swallowed += scanner.handleEvent({Kind::KeyDown, 0, QString(c)}) ? 1 : 0;
            swallowed += scanner.handleEvent({Kind::KeyUp, 0, QString(c)}) ? 1 : 0;
        }
        // Passing false leaves the scan open, as if the closing Return never came. Return is sent
        // as a key press only, so it adds at most one to the total.
        if (end)
            swallowed += scanner.handleEvent({Kind::KeyDown, ScannerKey::kReturn, {}}) ? 1 : 0;
        return swallowed;
    }
};

TEST_F(CueCatTest, DecodesEverySymbologyAsTheTableSays)
{
    struct Case {
        const char* type;
        const char* code;
        const char* expected;
    };
    // Twelve digits get an EAN-13 check digit: for 978000000000 the weighted sum is 9 + 21 + 8 =
    // 38, so 2 is appended. Thirteen digits stay as they are. The 18-digit IB5 code keeps its
    // first 13 digits and loses the five-digit supplement, while the short 97800 is passed
    // through.
    const Case cases[] = {
        {"E13", "000000000001", "0000000000017"},
        {"E13", "9780000000002", "9780000000002"},
        {"IBN", "978000000000", "9780000000002"},
        {"IB5", "978000000000290000", "9780000000002"},
        {"IB5", "97800", "97800"},
        {"UPA", "012345678905", "012345678905"},
        {"ITF", "1234", "1234"},
        {"C39", "ABC-1", "ABC-1"},
        {"QRX", "xyz", "xyz"}, // unknown: delivered unchanged, with a console line
    };
    scanner.setConnected(true);
    for (const Case& c : cases) {
        // Drops the previous case, so that each scan is decoded from its own keys alone.
        scanner.reset();
        scanner.handleEvent({Kind::KeyDown, ScannerKey::kF10, {}});
        for (const QChar ch : test::cueCatScan(u"000123"_s, QString::fromLatin1(c.type),
                                               QString::fromLatin1(c.code)))
            scanner.handleEvent({Kind::KeyDown, 0, QString(ch)});
        // No Return was sent, so the captured text is decoded directly here instead of being
        // delivered through the callback.
        const std::optional<QString> barcode = scanner.extractBarcode();
        ASSERT_TRUE(barcode) << c.type << " " << c.code;
        EXPECT_EQ(*barcode, QString::fromLatin1(c.expected)) << c.type << " " << c.code;
        EXPECT_EQ(scanner.serial(), u"000123"_s);
    }
}

TEST_F(CueCatTest, UndecodableScansBeepAndDeliverNothing)
{
    const QString good = test::cueCatScan(u"1"_s, u"E13"_s, u"9780000000002"_s);
    // A good scan splits at its dots into five parts, the first and last of them empty. The first
    // case has one part too many and the last, with only two fields, one too few.
    const QString cases[] = {
        good + u"xx."_s,                                // six parts
        u".."_s + test::cueCatPart(u"E13"_s) + u".."_s, // an empty part
        u".abc.!!!!.@@@@."_s,                           // not Base64
        u"."_s + test::cueCatPart(u"1"_s) + u"."_s + test::cueCatPart(u"E13"_s) + u"."_s,
    };
    scanner.setConnected(true);
    for (const QString& text : cases) {
        type(text);
    }
    EXPECT_TRUE(delivered.isEmpty());
    // One beep for each of the four bad scans.
    EXPECT_EQ(beeps, 4);
    EXPECT_FALSE(CBCueCatScanner::extractString(u".a.b."_s, 0));
}

TEST_F(CueCatTest, AScanIsSwallowedAndDeliveredOnce)
{
    scanner.setConnected(true);
    const QString scan = test::cueCatScan(u"1"_s, u"E13"_s, u"000000000001"_s);
    const int swallowed = type(scan);
    // Two events for F10, two for each character and one for Return: every event of the scan must
    // be swallowed, or stray keys would reach the focused control.
    EXPECT_EQ(swallowed, 2 + 2 * scan.size() + 1);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.first(), QStringList{u"0000000000017"_s});
    EXPECT_FALSE(scanner.isScanning());
    // After the scan, keys are the user's again.
    EXPECT_FALSE(scanner.handleEvent({Kind::KeyDown, ScannerKey::kReturn, {}}));
    EXPECT_FALSE(scanner.handleEvent({Kind::KeyUp, 0, u"a"_s}));
}

TEST_F(CueCatTest, AScanSlowerThanTwoSecondsIsDropped)
{
    scanner.setConnected(true);
    type(test::cueCatScan(u"1"_s, u"E13"_s, u"000000000001"_s), false);
    // The manual scheduler moves the clock by hand, so the timeout is reached without waiting.
    scheduler.advance(std::chrono::milliseconds(2000));
    EXPECT_FALSE(scanner.isScanning());
    // The late Return belongs to the user again and must not deliver the half-finished scan.
    EXPECT_FALSE(scanner.handleEvent({Kind::KeyDown, ScannerKey::kReturn, {}}));
    EXPECT_TRUE(delivered.isEmpty());
}

TEST_F(CueCatTest, AMouseEventEndsTheCapture)
{
    scanner.setConnected(true);
    scanner.handleEvent({Kind::KeyDown, ScannerKey::kF10, {}});
    EXPECT_TRUE(scanner.handleEvent({Kind::KeyDown, 0, u"x"_s}));
    // The event that ends the capture is itself passed on, not swallowed, and so are the keys
    // after it.
    EXPECT_FALSE(scanner.handleEvent({Kind::Other, 0, {}}));
    EXPECT_FALSE(scanner.handleEvent({Kind::KeyDown, 0, u"y"_s}));
    EXPECT_FALSE(scanner.handleEvent({Kind::KeyDown, ScannerKey::kReturn, {}}));
    EXPECT_TRUE(delivered.isEmpty());
}

TEST_F(CueCatTest, WithoutACueCatF10IsAnOrdinaryKey)
{
    // Nothing has set the scanner connected in this test, so F10 does not open a capture.
    EXPECT_FALSE(scanner.handleEvent({Kind::KeyDown, ScannerKey::kF10, {}}));
    EXPECT_FALSE(scanner.handleEvent({Kind::KeyDown, 0, u"a"_s}));
    EXPECT_FALSE(scanner.isScanning());
}

TEST_F(CueCatTest, PresenceFollowsTheBusAndPostsOncePerChange)
{
    int connects = 0;
    int disconnects = 0;
    const model::ObserverHandle a =
        notifications.addObserver(QString::fromLatin1(kCBScannerDidConnectNotification),
                                  [&](const model::Notification&) { ++connects; });
    const model::ObserverHandle b =
        notifications.addObserver(QString::fromLatin1(kCBScannerDidDisconnectNotification),
                                  [&](const model::Notification&) { ++disconnects; });
    FakePresence bus;
    scanner.setPresenceSource(&bus);
    EXPECT_FALSE(scanner.isConnected());
    // The count goes 1, 2, 1 and finally 0. Only leaving zero and returning to it post a
    // notification, hence one connect and one disconnect for four bus changes.
    bus.plug(1);
    bus.plug(1); // a second reader
    bus.plug(-1);
    EXPECT_TRUE(scanner.isConnected());
    bus.plug(-1);
    EXPECT_FALSE(scanner.isConnected());
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(disconnects, 1);
    // The bus is a local and is destroyed before the fixture's scanner, so it is detached first.
    scanner.setPresenceSource(nullptr);
}

} // namespace
} // namespace cv::scanners
