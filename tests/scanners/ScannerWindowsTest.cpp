// The scanners' windows through their real widgets (offscreen): the "Scanners" dialog and the
// phone link window.

#include "foundation/QtScheduler.h"
#include "model/core/NotificationCenter.h"
#include "scanners/CBCueCatScanner.h"
#include "scanners/CBOpticonScanner.h"
#include "scanners/CBScannerManager.h"
#include "scanners/CBSettingsManager.h"
#include "scanners/CBXMPP.h"
#include "scanners/ScannerNames.h"
#include "scanners/widgets/CBSkarpWindowController.h"
#include "scanners/widgets/ScannersDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "foundation/PropertyList.h"

#include <gtest/gtest.h>

namespace cv::scanners
{
namespace
{

using namespace Qt::StringLiterals;

// findScanner(true) does not return while the real dialog is open, so the checks run from a timer
// queued beforehand, which fires inside the dialog's own event loop.
TEST(ScannersDialogTest, ShowsTheFindingAndItsButtonEndsTheModalRun)
{
    model::NotificationCenter notifications;
    QtScheduler scheduler;
    CBCueCatScanner cueCat(notifications, scheduler, {});
    CBOpticonScanner opticon(notifications, nullptr, {});
    CBScannerManager manager(notifications, cueCat, opticon);
    // Filled in by the factory, which runs only once the manager needs a dialog, so it is null
    // until findScanner() is under way. The manager owns the dialog and keeps it after the modal
    // run, which the checks at the end rely on.
    ScannersDialog* shown = nullptr;
    manager.setDialogFactory([&shown](CBScannerManager& m) {
        auto dialog = std::make_unique<ScannersDialog>(m);
        shown = dialog.get();
        return dialog;
    });
    // Stays empty if the timer never fires, so the comparison after the run also proves that the
    // checks inside it took place.
    QString seen;
    QTimer::singleShot(0, [&] {
        seen = shown->textLabel()->text();
        // A reader plugged in while the dialog is open shows at once, and so does one unplugged:
        // the dialog stays for the user to read it.
        cueCat.setConnected(true);
        EXPECT_EQ(shown->textLabel()->text(), u"Found: CueCat Scanner"_s);
        cueCat.setConnected(false);
        EXPECT_EQ(shown->textLabel()->text(), u"No Scanner Found"_s);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(manager.isRunningModal());
        // This click ends the modal loop. Without it findScanner() would never return and the test
        // would hang.
        shown->closeButton()->click();
    });
    manager.findScanner(true);
    EXPECT_EQ(seen, u"No Scanner Found"_s);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(manager.isRunningModal());
}

class SkarpWindowTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    // Built from the folder above it. Members are initialised in the order they are declared, so
    // folder, path, settings and client have to stay in this order.
    QString path = folder.filePath(u"settings.plist"_s);
    model::NotificationCenter notifications;
    QtScheduler scheduler;
    CBSettingsManager settings{path};
    CBXMPP client{notifications, settings, scheduler};
};

TEST_F(SkarpWindowTest, ShowsEveryStatusAndIgnoresUnknownOnes)
{
    CBSkarpWindowController window(client, settings, notifications, {});
    // Texts and icons are indexed by the status number, 0 to 5, and the two arrays must keep the
    // same order.
    const QString texts[] = {u"Not Connected"_s,     u"Connected to Skarp"_s,
                             u"Disconnected"_s,      u"Connected to Server"_s,
                             u"Connection Failed"_s, u"Wrong Skarp ID"_s};
    const QString icons[] = {u"icon_status_inactive"_s, u"icon_status_active"_s,
                             u"icon_status_inactive"_s, u"icon_status_half"_s,
                             u"icon_status_inactive"_s, u"icon_status_inactive"_s};
    for (int status = 0; status < 6; ++status) {
        // The status travels under kObjectKey, and the window picks it up from the notification
        // centre without being called directly.
        notifications.post(QString::fromLatin1(kSkarpScannerChangeStatus), nullptr,
                           {{QString::fromLatin1(kObjectKey), status}});
        EXPECT_EQ(window.connectionStatus(), texts[status]);
        EXPECT_EQ(window.statusIcon(), icons[status]);
        // Scanning is possible only in the two connected states: 1, connected to Skarp, and 3,
        // connected to the server.
        EXPECT_EQ(window.scanEnabled(), status == 1 || status == 3);
    }
    // 7 lies beyond the known states, so the window keeps what status 5, the last of the loop, had
    // set.
    notifications.post(QString::fromLatin1(kSkarpScannerChangeStatus), nullptr,
                       {{QString::fromLatin1(kObjectKey), 7}});
    EXPECT_EQ(window.connectionStatus(), u"Wrong Skarp ID"_s);
}

TEST_F(SkarpWindowTest, ApplyStoresTheIdAndClearRemovesItFromTheFile)
{
    {
        // The inner scope destroys this window before the second one opens, so nothing it held can
        // pass for a value read from the file.
        CBSkarpWindowController window(client, settings, notifications, {});
        EXPECT_EQ(window.applyButtonText(), u"Apply"_s);
        window.applyButton()->click(); // an empty ID stores nothing
        EXPECT_FALSE(QFile::exists(path));
        window.idField()->setText(u"abc123"_s);
        window.applyButton()->click();
        EXPECT_EQ(window.applyButtonText(), u"Clear"_s);
    }
    // Read straight from the file and not through the settings object, which shows that the ID was
    // written and not merely remembered.
    EXPECT_EQ(PropertyList::read(path)->toMap().value(u"kPreferencesBuddyID"_s), u"abc123"_s);

    // A second settings object on the same path acts like a new start of the program: the ID it
    // offers can only come from the file.
    CBSettingsManager reread(path);
    CBSkarpWindowController window(client, reread, notifications, {});
    EXPECT_EQ(window.skarpID(), u"abc123"_s);
    EXPECT_EQ(window.applyButtonText(), u"Clear"_s);
    // The same button as before: with an ID stored it clears, and without one it applies.
    window.applyButton()->click();
    EXPECT_EQ(window.applyButtonText(), u"Apply"_s);
    EXPECT_TRUE(window.skarpID().isEmpty());
    // The key itself has to be gone. An empty value left under it would fail here.
    EXPECT_FALSE(PropertyList::read(path)->toMap().contains(u"kPreferencesBuddyID"_s));
    // Storing and clearing never connect.
    EXPECT_FALSE(client.isConnecting());
}

} // namespace
} // namespace cv::scanners
