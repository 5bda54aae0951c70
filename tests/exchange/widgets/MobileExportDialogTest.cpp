// The "MobileExport" window through its real widgets, offscreen: the status line and help link,
// the device list, the file target, and the change sheet's group boxes.

#include "document/DocumentHarness.h"
#include "support/mobile/FakeServiceDiscovery.h"
#include "support/ui/RecordingUrlOpener.h"

#include "document/UserDefaults.h"
#include "exchange/CBMobileExportWindowController.h"
#include "exchange/widgets/MobileExportChangesSheet.h"
#include "exchange/widgets/MobileExportDialog.h"
#include "foundation/Alerts.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace cv;
using namespace cv::exchange;
using namespace Qt::StringLiterals;

namespace
{

// Answers every question at once with 0, so no alert can hold up the test waiting for a user, and
// keeps the informative text of each.
struct KeptAlerts : Alerts {
    QStringList texts;
    int ask(const AlertQuestion& question) override
    {
        texts << question.informativeText;
        return 0;
    }
};

// Looks a widget up by object name at any depth below parent. A function that returns a value
// cannot use ASSERT_TRUE, so a missing widget is reported by name and the null pointer still goes
// back to the caller.
template <class T>
T* child(QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

} // namespace

TEST(MobileExportDialogTest, StatusDevicesFileTargetAndChangeGroups)
{
    test::DocumentHarness harness;
    CBComicApplicationDelegate metadata;
    metadata.init();
    auto document = harness.open(harness.makePackage({u"One"_s, u"Two"_s, u"Three"_s}));
    ASSERT_TRUE(document);
    test::FakeServiceDiscovery discovery;
    KeptAlerts alerts;
    test::RecordingUrlOpener opener;
    // Locals are destroyed in reverse order: the dialog declared next goes before the controller,
    // and the controller before the document, discovery, alerts and opener passed to it here.
    CBMobileExportWindowController controller(
        {*document, harness.defaults, metadata, discovery, alerts, opener,
         [] { return std::vector<model::Object*>(); }, test::freshFolder(u"support"_s),
         test::freshFolder(u"desktop"_s), 1, 0, 0});
    MobileExportDialog dialog(controller, metadata);
    controller.awakeFromNib();
    // isVisible() is true only when the parents are shown too, so the dialog has to be shown
    // before the visibility checks below mean anything.
    dialog.show();
    QCoreApplication::processEvents();

    QLabel* status = child<QLabel>(dialog, "statusMessage");
    EXPECT_EQ(status->text(), u"No devices found"_s);
    EXPECT_TRUE(child<QPushButton>(dialog, "cannotFindDeviceButton")->isVisible());
    EXPECT_FALSE(child<QPushButton>(dialog, "startExportButton")->isEnabled());

    // The service becomes a row once it is announced, described and resolved. Its type is "movie",
    // so it is listed but refused as an export target when selected further down.
    discovery.announce(u"Pad"_s);
    discovery.describe(u"Pad"_s, {{u"type"_s, "movie"}, {u"device"_s, "ipad"}});
    discovery.resolve(u"Pad"_s, u"pad.local."_s, 1);
    QListWidget* devices = child<QListWidget>(dialog, "deviceList");
    ASSERT_EQ(devices->count(), 1);
    // The text joins the service name Pad, the device "ipad" written as iPad, and pad from the
    // host name pad.local.
    EXPECT_EQ(devices->item(0)->text(), u"Pad on iPad: pad"_s);
    EXPECT_FALSE(child<QPushButton>(dialog, "cannotFindDeviceButton")->isVisible());
    devices->setCurrentRow(0);
    harness.defaults.setValue(u"previousDatabasePathName"_s, document->package().path());
    controller.setSelectedServiceIndex(0);
    EXPECT_EQ(status->text(), u"Invalid TAV mobile application selected."_s);
    EXPECT_FALSE(child<QPushButton>(dialog, "startExportButton")->isEnabled());

    child<QRadioButton>(dialog, "fileRadio")->click();
    // The file target does not depend on the device: export becomes possible although the refused
    // device is still the selected one, and Update is disabled because a file takes only a whole
    // collection.
    EXPECT_EQ(status->text(), u"Only possible to replace collection when exporting to file. "
                              "Click 'Start export' to export your collection."_s);
    EXPECT_TRUE(child<QPushButton>(dialog, "startExportButton")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(dialog, "updateRadio")->isEnabled());
    EXPECT_EQ(child<QRadioButton>(dialog, "allRadio")->text(), u"All Comics (3)"_s);
    child<QRadioButton>(dialog, "deviceRadio")->click();

    // A valid device that holds three items none of which exist: three removals.
    discovery.describe(u"Pad"_s, {{u"type"_s, "comic"}, {u"device"_s, "ipad"}});
    // The document has three comics and none of them is among these records, so the comparison
    // should give three additions beside the three removals.
    SyncRecords held;
    for (qint64 id : {7, 8, 9}) {
        auto record = std::make_shared<CBSyncComic>();
        record->setUniqueID(id);
        record->setValueForRecordKey(u"seriesName"_s, u"Gone %1"_s.arg(id));
        held.push_back(record);
    }
    // Stores the records as the result of a full export to this host. The host name has to be the
    // one the service was resolved to, or the records would belong to another device.
    MobileExportRecords(document->preferences())
        .recordReplace(u"pad.local."_s, held, QDateTime::currentDateTimeUtc());
    // The description changed after the device was selected; selecting it again makes the status
    // reflect the new type.
    controller.setSelectedServiceIndex(0);
    EXPECT_EQ(status->text(), u"Click 'Start export' to export your collection."_s);
    child<QRadioButton>(dialog, "updateRadio")->click();
    // A file is always a whole collection: Update, chosen for the device, does not stay ticked.
    child<QRadioButton>(dialog, "fileRadio")->click();
    EXPECT_FALSE(child<QRadioButton>(dialog, "updateRadio")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(dialog, "replaceRadio")->isChecked());
    EXPECT_EQ(controller.selectedReplaceUpdateRadio(), 0);
    child<QRadioButton>(dialog, "deviceRadio")->click();
    child<QRadioButton>(dialog, "updateRadio")->click();
    // With Update chosen for a device, starting the export first opens the sheet of changes and
    // waits there.
    child<QPushButton>(dialog, "startExportButton")->click();
    MobileExportChangesSheet* sheet = dialog.changesSheet();
    ASSERT_TRUE(sheet->isVisible());
    QTableWidget* table = sheet->table();
    // Rows 0 to 2 belong to group 1 and rows 3 to 5 to group 3, the removals. Row 4 is therefore
    // the second removal, the record with id 8.
    ASSERT_EQ(table->rowCount(), 6);
    EXPECT_EQ(table->item(4, 1)->text(), u"Gone 8"_s);

    table->item(4, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(sheet->groupLabel(3)->text(), u"2 out of 3"_s);
    EXPECT_EQ(sheet->groupBox(3)->checkState(), Qt::PartiallyChecked);
    // Clicking a partly ticked group box ticks the whole group, so the row unticked above comes
    // back and the count returns to 3.
    sheet->groupBox(3)->click();
    EXPECT_EQ(sheet->groupLabel(3)->text(), u"3 out of 3"_s);
    EXPECT_EQ(sheet->groupBox(3)->checkState(), Qt::Checked);
    EXPECT_EQ(table->item(4, 0)->checkState(), Qt::Checked);

    // The space bar over two ticked rows unticks them.
    table->setFocus();
    table->clearSelection();
    table->selectRow(0);
    // Select without Clear adds row 1 to the selection and keeps row 0, so the one key press below
    // acts on both: 3 ticked less 2 leaves 1.
    table->selectionModel()->select(table->model()->index(1, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_EQ(sheet->groupLabel(1)->text(), u"1 out of 3"_s);
    // Saves a picture of the sheet to the path in CV_SHOT; without that variable the test writes
    // no image.
    if (qEnvironmentVariableIsSet("CV_SHOT")) {
        QCoreApplication::processEvents();
        sheet->grab().save(qEnvironmentVariable("CV_SHOT"));
    }

    // Escape is the sheet's Cancel: it closes and nothing is built.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(controller.shouldCancel());
    EXPECT_FALSE(controller.isExporting());
}
