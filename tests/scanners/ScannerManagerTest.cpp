// The scanner manager over the two readers: which one it names, the dialog it shows, and the
// notifications that move it.

#include "model/core/NotificationCenter.h"
#include "scanners/CBCueCatScanner.h"
#include "scanners/CBOpticonScanner.h"
#include "scanners/CBScannerManager.h"
#include "scanners/ScannerDialog.h"
#include "scanners/ScannerNames.h"
#include "support/scanners/FakeOpnDriver.h"
#include "support/ui/ManualScheduler.h"

#include <gtest/gtest.h>

namespace cv::scanners
{
namespace
{

// Stands in for the real dialog. runModal() returns at once, so findScanner(true) does not block,
// and it notes the text the manager holds at that moment. Both pointers are borrowed and must
// outlive the dialog.
struct RecordingDialog final : ScannerDialog {
    QStringList* shownTexts;
    CBScannerManager* manager;
    int hides = 0;
    RecordingDialog(QStringList* texts, CBScannerManager* owner)
        : shownTexts(texts)
        , manager(owner)
    {
    }
    void runModal() override { shownTexts->append(manager->scannerDialogText()); }
    void closeModal() override {}
    void hide() override { ++hides; }
};

class ScannerManagerTest : public ::testing::Test
{
protected:
    model::NotificationCenter notifications;
    test::ManualScheduler scheduler;
    test::FakeOpnDriver driver;
    // The tests here follow connections only, so both readers get an empty callback for codes.
    CBCueCatScanner cueCat{notifications, scheduler, {}};
    CBOpticonScanner opticon{notifications, &driver, {}};
    // Declared after the centre and the two readers it refers to, so it is built last of them and
    // destroyed first.
    CBScannerManager manager{notifications, cueCat, opticon};
    QStringList shown;

    void SetUp() override
    {
        // Set before a test can start the Opticon, so it begins as not plugged in. The tests then
        // set the connections by hand.
        driver.present = false;
        manager.setDialogFactory(
            [this](CBScannerManager& m) { return std::make_unique<RecordingDialog>(&shown, &m); });
    }
};

TEST_F(ScannerManagerTest, FindScannerNamesTheReaderAndShowsItWhenAsked)
{
    manager.findScanner(true);
    EXPECT_EQ(shown, QStringList{QStringLiteral("No Scanner Found")});
    EXPECT_EQ(manager.scannerName(), QStringLiteral("No Scanner"));

    cueCat.setConnected(true);
    opticon.setConnected(true);
    manager.findScanner(true);
    // With both readers connected, the lookup names the CueCat, whichever was connected last.
    EXPECT_EQ(shown.last(), QStringLiteral("Found: CueCat Scanner"));
    EXPECT_EQ(manager.scannerType(), kCueCatScanner);

    // Without a sender nothing is shown.
    cueCat.setConnected(false);
    // The count is taken just before the call, so it shows that findScanner(false) still works out
    // the type anew but opens no dialog.
    const qsizetype before = shown.size();
    manager.findScanner(false);
    EXPECT_EQ(shown.size(), before);
    EXPECT_EQ(manager.scannerType(), kOpticonScanner);
    EXPECT_EQ(manager.scannerDialogText(), QStringLiteral("Found: Opticon Scanner"));
}

TEST_F(ScannerManagerTest, ConnectionsMoveTheTypeAndRepeatsPostNothing)
{
    int posts = 0;
    const model::ObserverHandle observer =
        notifications.addObserver(QString::fromLatin1(kCBScannerDidConnectNotification),
                                  [&posts](const model::Notification&) { ++posts; });
    cueCat.setConnected(true);
    cueCat.setConnected(true);
    // The second call changes nothing and so posts nothing, which leaves one notification for two
    // calls.
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(manager.scannerType(), kCueCatScanner);
    // The last connection wins until the next recomputation.
    opticon.setConnected(true);
    EXPECT_EQ(manager.scannerType(), kOpticonScanner);
    opticon.setConnected(false);
    // Losing a reader makes the manager look again at what is left, and the CueCat is still
    // connected.
    EXPECT_EQ(manager.scannerType(), kCueCatScanner);
    cueCat.setConnected(false);
    EXPECT_EQ(manager.scannerType(), kNoScanner);
}

TEST_F(ScannerManagerTest, NoDriverMeansTheOpticonIsNeverConnected)
{
    // Without a driver start() has nothing to open: it returns with the reader neither running nor
    // connected.
    CBOpticonScanner absent(notifications, nullptr, {});
    absent.start();
    EXPECT_FALSE(absent.isRunning());
    EXPECT_FALSE(absent.isConnected());
}

TEST_F(ScannerManagerTest, InitializeScannersStartsTheOpticon)
{
    // Has to come before initializeScanners(), so that the Opticon finds its device while starting
    // and no insert event is needed.
    driver.present = true;
    manager.initializeScanners();
    EXPECT_TRUE(opticon.isRunning());
    EXPECT_EQ(manager.scannerType(), kOpticonScanner);
}

} // namespace
} // namespace cv::scanners
