// The Opticon batch scanner through a fake driver: the stored records as barcodes, the add-on
// cuts, failures that keep the records, and events after stop.

#include "model/core/NotificationCenter.h"
#include "scanners/CBOpticonScanner.h"
#include "support/scanners/FakeOpnDriver.h"

#include <gtest/gtest.h>

namespace cv::scanners
{
namespace
{

using namespace Qt::StringLiterals;

using Driver = test::FakeOpnDriver;

class OpticonTest : public ::testing::Test
{
protected:
    model::NotificationCenter notifications;
    Driver driver;
    QList<QStringList> delivered;
    CBOpticonScanner scanner{notifications, &driver,
                             [this](const QStringList& codes) { delivered.append(codes); }};

    void SetUp() override { scanner.start(); }
};

TEST_F(OpticonTest, RecordsBecomeBarcodesWithTheirCuts)
{
    struct Case {
        quint8 symbology;
        const char* text;
        bool timeStamps;
        const char* expected;
    };
    const Case cases[] = {
        {8, "012345678905", true, "012345678905"},             // UPC-A, length byte 17
        {8, "012345678905", false, "012345678905"},            // UPC-A, length byte 13
        {139, "978000000000212345", true, "9780000000002"},    // EAN-13 + 5
        {75, "978000000000212", true, "9780000000002"},        // EAN-13 + 2
        {136, "01234567890512345", true, "01234567890512345"}, // UPC-A + 5 keeps its add-on
        {73, "0123456512", true, "01234565"},                  // UPC-E + 2
        {137, "0123456512345", false, "01234565"},             // UPC-E + 5
        {3, "CODE128", true, "CODE128"},
    };
    for (const Case& c : cases) {
        driver.timeStamps = c.timeStamps;
        driver.records = {{c.symbology, QByteArray(c.text)}};
        delivered.clear();
        EXPECT_EQ(driver.raise(Driver::kData), 0);
        ASSERT_EQ(delivered.size(), 1) << c.text;
        EXPECT_EQ(delivered.first(), QStringList{QString::fromLatin1(c.expected)}) << c.text;
        EXPECT_TRUE(driver.records.isEmpty());
    }
}

TEST_F(OpticonTest, ThreeStoredScansArriveAsOneListInOrder)
{
    driver.records = {{11, "9780000000002"}, {8, "012345678905"}, {1, "ABC"}};
    driver.raise(Driver::kData);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.first(), (QStringList{u"9780000000002"_s, u"012345678905"_s, u"ABC"_s}));
    EXPECT_EQ(driver.clears, 1);
}

TEST_F(OpticonTest, AFailedReadDeliversNothingAndKeepsTheRecords)
{
    for (int i = 0; i < 5; ++i)
        driver.records.append({11, "9780000000002"});
    driver.failBarcodeAt = 4;
    driver.raise(Driver::kData);
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_EQ(driver.records.size(), 5);
    EXPECT_EQ(driver.clears, 0);

    driver.failBarcodeAt = -1;
    driver.asciiMode = false;
    driver.raise(Driver::kData);
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_EQ(driver.records.size(), 5);
}

// The device keeps what it could not clear and says so at each poll: each scan still arrives
// once, and a later scan of the same code is a new scan.
TEST_F(OpticonTest, RecordsAFailedClearLeftArriveOnce)
{
    driver.failClear = true;
    driver.records = {{11, "9780000000002"}};
    driver.raise(Driver::kData);
    driver.raise(Driver::kData);
    driver.records.append({8, "012345678905"});
    driver.raise(Driver::kData);
    driver.failClear = false;
    driver.raise(Driver::kData);
    EXPECT_TRUE(driver.records.isEmpty());
    driver.records = {{11, "9780000000002"}};
    driver.raise(Driver::kData);
    EXPECT_EQ(delivered, (QList<QStringList>{
                             {u"9780000000002"_s}, {u"012345678905"_s}, {u"9780000000002"_s}}));
}

// A clear that keeps failing is logged once per run of failures, not at every poll.
TEST_F(OpticonTest, AClearThatKeepsFailingIsLoggedOncePerRun)
{
    static int logged = 0;
    logged = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            logged += text.contains(u"clearDataCmd() failed"_s) ? 1 : 0;
        });
    for (const bool fails : {true, true, true, false, true, true}) {
        if (driver.records.isEmpty())
            driver.records = {{11, "9780000000002"}};
        driver.failClear = fails;
        driver.raise(Driver::kData);
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(logged, 2);
}

TEST_F(OpticonTest, RecordsTooShortForTheirCutAreSkipped)
{
    driver.records = {{8, "1", -2},    // length byte 4 with time stamps: below the fixed part
                      {73, "12", 0},   // a +2 add-on with nothing before it
                      {137, "123", 0}, // a +5 add-on shorter than the cut
                      {11, "9780000000002"}};
    driver.raise(Driver::kData);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.first(), QStringList{u"9780000000002"_s});
}

TEST_F(OpticonTest, InsertAndRemoveFollowTheDeviceAndStopEndsEvents)
{
    EXPECT_TRUE(scanner.isConnected());
    driver.raise(Driver::kRemove);
    EXPECT_FALSE(scanner.isConnected());
    driver.raise(Driver::kInsert);
    EXPECT_TRUE(scanner.isConnected());
    EXPECT_EQ(driver.raise(99), OpnDriver::kEventNotHandled);
    EXPECT_EQ(driver.raise(Driver::kData, 1234), OpnDriver::kEventNotHandled);

    scanner.stop();
    EXPECT_EQ(driver.handlesLive, 0);
    driver.records = {{11, "9780000000002"}};
    EXPECT_NE(scanner.handleDriverEvent(Driver::kClass, Driver::kData),
              OpnDriver::kEventNotHandled);
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_EQ(driver.records.size(), 1);
}

TEST_F(OpticonTest, AFailedStartLeavesItStopped)
{
    scanner.stop();
    driver.failPolling = true;
    scanner.start();
    EXPECT_FALSE(scanner.isRunning());
    EXPECT_EQ(driver.handlesLive, 0);
    driver.failPolling = false;
    driver.failInstall = true;
    scanner.start();
    EXPECT_FALSE(scanner.isRunning());
}

} // namespace
} // namespace cv::scanners
