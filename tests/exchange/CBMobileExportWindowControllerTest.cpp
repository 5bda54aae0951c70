// The mobile export window's rules and its journeys, without widgets: a real database, a hand-
// driven service discovery and the loopback fake of the mobile app.

#include "document/DocumentHarness.h"
#include "support/mobile/FakeMobileApp.h"
#include "support/mobile/FakeServiceDiscovery.h"
#include "support/ui/RecordingUrlOpener.h"

#include "document/UserDefaults.h"
#include "exchange/CBMobileExportWindowController.h"
#include "foundation/Alerts.h"
#include "foundation/PropertyList.h"
#include "model/entities/CBCollectible.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace cv;
using namespace cv::exchange;
using namespace Qt::StringLiterals;

namespace
{

// Answers 0 at once instead of showing a panel, so an alert cannot block a test. The texts pile up
// across steps, so a test that compares the whole list clears it first.
struct KeptAlerts : Alerts {
    QStringList texts;
    int ask(const AlertQuestion& question) override
    {
        texts << question.informativeText;
        return 0;
    }
};

class CBMobileExportWindowControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        metadata.init();
        // The three comics get the unique ids 1, 2 and 3, on which the id lists in the tests rely.
        document = harness.open(harness.makePackage({u"One"_s, u"Two"_s, u"Three"_s}));
        // A fatal failure in SetUp keeps the test body from running, so the tests use the document
        // without checking it again.
        ASSERT_TRUE(document);
        // The selection and the clock are passed as functions that read the fixture's members at
        // each call. A test can therefore change either after the controller has been built.
        controller = std::make_unique<CBMobileExportWindowController>(
            CBMobileExportWindowController::Services{
                *document, harness.defaults, metadata, discovery, alerts, opener,
                [this] { return selected; }, test::freshFolder(u"support"_s),
                test::freshFolder(u"desktop"_s), 1, 0, 0, [this] { return now; }});
        controller->awakeFromNib();
    }

    // Announces an app of the kind and device given, served by `app` when there is one.
    void announce(const QString& name, const char* type, const char* device,
                  const test::FakeMobileApp* app = nullptr)
    {
        // The record and the address are attached to a service by its name, so the name is
        // announced first.
        discovery.announce(name);
        discovery.describe(name, {{u"type"_s, type}, {u"device"_s, device}});
        // The host is the name in lower case plus a suffix: "Pad" becomes "pad.local.", the key
        // under which the export history is looked up below. Port 1 is a filler for tests that
        // never connect.
        discovery.resolve(name, name.toLower() + u".local."_s, app ? app->port() : 1);
    }

    MobileExportResult::Outcome runToEnd(const std::function<void()>& start)
    {
        // The spy must exist before the start, or an early signal would be lost. The wait succeeds
        // only for a signal that arrives while it runs, so the start has to leave the export
        // running.
        QSignalSpy finished(controller.get(), &CBMobileExportWindowController::exportFinished);
        start();
        EXPECT_TRUE(finished.wait(10000));
        // Without a signal the outcome reads as Failed, so a timeout cannot pass for a success.
        return finished.isEmpty() ? MobileExportResult::Outcome::Failed
                                  : finished.first().first().value<MobileExportResult::Outcome>();
    }

    // The index counts from 0 in the order of the unique ids, so comic(1) is the item with id 2.
    model::CBCollectible* comic(int index)
    {
        model::FetchRequest request;
        request.entityName = u"Comic"_s;
        request.sortDescriptors = model::CBItem::uniqueIDSort();
        return dynamic_cast<model::CBCollectible*>(
            document->context()->fetch(request).objects.at(size_t(index)));
    }

    std::vector<qint64> storedIds(const QString& host)
    {
        // Stays empty both when the host has no record and when its record holds no items. The
        // stored order is kept, and the comparisons in the tests depend on it.
        std::vector<qint64> ids;
        if (auto stored = MobileExportRecords(document->preferences()).load(host))
            for (const SyncRecord& r : stored->syncArray)
                ids.push_back(r->uniqueID());
        return ids;
    }

    // Members are destroyed in reverse order. The controller, declared last, goes first while
    // everything it was handed still exists, and the document goes before the harness.
    test::DocumentHarness harness;
    CBComicApplicationDelegate metadata;
    std::unique_ptr<document::CBComicDocument> document;
    test::FakeServiceDiscovery discovery;
    KeptAlerts alerts;
    test::RecordingUrlOpener opener;
    std::vector<model::Object*> selected;
    // A fixed time that tests move forward by hand, so whether an edit is later than an export
    // does not hang on the real clock.
    QDateTime now = QDateTime(QDate(2026, 12, 12), QTime(10, 0), Qt::UTC);
    std::unique_ptr<CBMobileExportWindowController> controller;
};

} // namespace

// One controller is led through a chain of states, and each expected message depends on the steps
// before it, so the steps cannot be reordered freely.
TEST_F(CBMobileExportWindowControllerTest, TheStatusLineFollowsTargetDeviceAndHistory)
{
    EXPECT_EQ(controller->message(), u"No devices found"_s);
    EXPECT_TRUE(controller->cannotFindDeviceVisible());
    controller->cannotFindDevice();
    EXPECT_TRUE(opener.opened().isEmpty()); // no maker site set: nothing to open
    // The setting is read at the click, so a site set after the window was built takes effect.
    harness.defaults.setValue(u"kPreferencesMakerSite"_s, u"https://maker.example"_s);
    controller->cannotFindDevice();
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(
        opener.opened()[0].toString(),
        u"https://maker.example/comic/manual/mac/topic/export-to-tav-mobile-device-not-found"_s);

    // Radio 1 exports to a file. That needs no device, so the export button is enabled although
    // none was found, but only a replace is possible.
    controller->setSelectedDeviceFileRadio(1);
    EXPECT_EQ(controller->message(),
              u"Only possible to replace collection when exporting to file. Click 'Start export' "
              "to export your collection."_s);
    EXPECT_TRUE(controller->exportButtonEnabled());
    EXPECT_FALSE(controller->replaceUpdateEnabled());
    controller->setSelectedDeviceFileRadio(0);

    // Movies gets index 0 and Pad index 1 in the selections below.
    announce(u"Movies"_s, "movie", "ipad");
    announce(u"Pad"_s, "comic", "ipad");
    EXPECT_FALSE(controller->cannotFindDeviceVisible());
    // Devices are known now but none is selected yet, which has its own placeholder text.
    EXPECT_EQ(controller->message(), u"---"_s);
    controller->setSelectedServiceIndex(0);
    EXPECT_EQ(controller->message(), u"Collection is different than with the last export. Only "
                                     "possible to replace collection."_s);
    // Movies is still selected. The check for a different collection wins over the check of the
    // app's kind, so the wrong kind is only reported once the stored path matches this document.
    harness.defaults.setValue(u"previousDatabasePathName"_s, document->package().path());
    EXPECT_EQ(controller->message(), u"Invalid TAV mobile application selected."_s);
    EXPECT_FALSE(controller->exportButtonEnabled());
    controller->setSelectedServiceIndex(1);
    EXPECT_EQ(
        controller->message(),
        u"No export has been made to this device yet. Only possible to replace collection."_s);
    EXPECT_TRUE(controller->exportButtonEnabled());
    EXPECT_FALSE(controller->replaceUpdateEnabled());
    // A record with an empty item list still counts as history: its existence for this host is
    // what makes an update possible.
    MobileExportRecords(document->preferences()).recordReplace(u"pad.local."_s, {}, now);
    EXPECT_EQ(controller->message(), u"Click 'Start export' to export your collection."_s);
    EXPECT_TRUE(controller->replaceUpdateEnabled());

    EXPECT_EQ(controller->allItemsMessage(), u"All Comics (3)"_s);
    EXPECT_EQ(controller->selectedItemsMessage(), u"Selected Comics (0)"_s);
    // With nothing selected the choice between all and selected items is disabled.
    EXPECT_FALSE(controller->allSelectedRadioEnabled());
    EXPECT_EQ(controller->itemsToExportMessage(), u"Comics to export"_s);
}

// A replace stores the first record, an update lists the differences from it, a refusal leaves it
// alone and an acceptance extends it. Each stage builds on the record left by the one before.
TEST_F(CBMobileExportWindowControllerTest, ReplaceThenUpdateRecordOnlyWhatTheAppAccepted)
{
    test::FakeMobileApp app(test::FakeMobileApp::Script::Normal, test::freshFolder(u"rx"_s));
    announce(u"Pad"_s, "comic", "ipad", &app);
    controller->setSelectedServiceIndex(0);
    ASSERT_EQ(runToEnd([&] { controller->startExportClicked(); }),
              MobileExportResult::Outcome::Succeeded)
        << alerts.texts.join(u"; "_s).toStdString();
    EXPECT_EQ(storedIds(u"pad.local."_s), (std::vector<qint64>{1, 2, 3}));
    // Written to the database's preferences file at once, not only at the next save.
    const auto onDisk = PropertyList::read(document->documentPreferences().filePath());
    ASSERT_TRUE(onDisk);
    EXPECT_TRUE(onDisk->toMap().contains(u"EXPORT_pad.local."_s));
    // The path is stored by the successful export. Without a match here the next export could only
    // be a replace.
    EXPECT_EQ(harness.defaults.stringValue(u"previousDatabasePathName"_s),
              document->package().path());
    ASSERT_TRUE(controller->replaceUpdateEnabled());

    // Item 2 edited after the export, item 4 new, item 1 unselected below.
    now = now.addSecs(3600);
    comic(1)->setValueForKey(u"Title", u"Two, edited"_s);
    // The edit lies 3540 seconds after the first export (3600 - 60), so it is later than the
    // recorded time and comic 2 counts as changed.
    comic(1)->setValueForKey(u"LastEditDate", now.addSecs(-60));
    test::DocumentHarness::addComic(*document->context(), u"Four"_s);
    controller->setSelectedReplaceUpdateRadio(1);
    QSignalSpy changeSheet(controller.get(), &CBMobileExportWindowController::changeSheetShown);
    // An update stops at the list of changes instead of sending. The signal comes during the call
    // itself, so the spy is checked without waiting.
    controller->startExportClicked();
    ASSERT_EQ(changeSheet.size(), 1) << alerts.texts.join(u"; "_s).toStdString();
    // Group 1 holds the new comic 4, group 2 the edited comic 2, and group 3, the removals, is
    // empty and so has its box disabled. Comics 1 and 3 are unchanged and not listed.
    ASSERT_EQ(controller->changes().size(), 2u);
    EXPECT_EQ(controller->groupMessage(1), u"1 out of 1"_s);
    EXPECT_EQ(controller->groupMessage(2), u"1 out of 1"_s);
    EXPECT_EQ(controller->groupMessage(3), u"0 out of 0"_s);
    EXPECT_FALSE(controller->groupCheckboxEnabled(3));

    // The app refuses the package: nothing is recorded.
    {
        test::FakeMobileApp refusing(test::FakeMobileApp::Script::UpperCaseOk);
        // Only the port changes. The host stays the same, so the ids checked afterwards come from
        // the same record.
        discovery.resolve(u"Pad"_s, u"pad.local."_s, refusing.port());
        EXPECT_EQ(runToEnd([&] { controller->changesExportButtonClicked(); }),
                  MobileExportResult::Outcome::Failed);
        EXPECT_EQ(storedIds(u"pad.local."_s), (std::vector<qint64>{1, 2, 3}));
        ASSERT_FALSE(alerts.texts.isEmpty());
        EXPECT_TRUE(alerts.texts.last().contains(u"did not accept"_s));
    }
    // The refusing app is gone with its block, so the service must point at the first app again.
    // The list of changes survived the failure and is exported without a new calculation.
    discovery.resolve(u"Pad"_s, u"pad.local."_s, app.port());
    EXPECT_EQ(runToEnd([&] { controller->changesExportButtonClicked(); }),
              MobileExportResult::Outcome::Succeeded);
    // The new id 4 stands before the old ones, and the edited comic 2 is still listed just once.
    EXPECT_EQ(storedIds(u"pad.local."_s), (std::vector<qint64>{4, 1, 2, 3}));
    const QString sent = app.unpackedFolder() + u"/synch/collection"_s;
    EXPECT_TRUE(QFile::exists(sent + u"1.xml"_s));
    EXPECT_TRUE(QFile::exists(sent + u"2.xml"_s));

    // Nothing changed since: the calculation ends with the message and no build.
    now = now.addSecs(3600);
    // The second export was made at 3600 seconds, after the edit at 3540, so comic 2 no longer
    // counts as changed. The refusal's text must be cleared for the exact comparison below.
    alerts.texts.clear();
    controller->startExportClicked();
    EXPECT_EQ(alerts.texts, QStringList{u"No changes to export"_s});
    EXPECT_FALSE(controller->isExporting());
}

TEST_F(CBMobileExportWindowControllerTest, GroupBoxesTicksAndTheSpaceBar)
{
    test::FakeMobileApp app;
    announce(u"Pad"_s, "comic", "ipad", &app);
    controller->setSelectedServiceIndex(0);
    // No export runs before the update in this test, so the path is set by hand; without it only a
    // replace would be allowed.
    harness.defaults.setValue(u"previousDatabasePathName"_s, document->package().path());
    // The device holds 7, 8 and 9, none of which exist: three removals, plus three inserts.
    SyncRecords held;
    for (qint64 id : {7, 8, 9}) {
        auto record = std::make_shared<CBSyncComic>();
        record->setUniqueID(id);
        held.push_back(record);
    }
    MobileExportRecords(document->preferences()).recordReplace(u"pad.local."_s, held, now);
    controller->setSelectedReplaceUpdateRadio(1);
    controller->startExportClicked();
    // The changes are in the order of their ids, 1, 2, 3, 7, 8, 9, which puts the removal of 8 at
    // index 4.
    ASSERT_EQ(controller->changes().size(), 6u);

    controller->changes()[4]->setToProcess(false); // the removal of 8, as the list's check box
    EXPECT_EQ(controller->groupMessage(3), u"2 out of 3"_s);
    // -1 is the mixed state of a group's box, next to 1 for all ticked and 0 for none.
    EXPECT_EQ(controller->groupCheckbox(3), -1);
    controller->setGroupCheckbox(3, 1);
    EXPECT_EQ(controller->groupMessage(3), u"3 out of 3"_s);
    EXPECT_EQ(controller->groupCheckbox(3), 1);

    // Both rows are ticked, so the space bar unticks them and leaves 1 of 3.
    controller->spaceBarPressed({0, 1});
    EXPECT_EQ(controller->groupMessage(1), u"1 out of 3"_s);
    // Rows 0 and 1 are unticked and row 2 is ticked. A mixed choice is ticked as a whole; flipping
    // each row would give 2 out of 3.
    controller->spaceBarPressed({0, 1, 2});
    EXPECT_EQ(controller->groupMessage(1), u"3 out of 3"_s);

    for (unsigned status = 1; status <= 3; ++status)
        controller->setGroupCheckbox(status, 0);
    EXPECT_FALSE(controller->changesExportButtonEnabled());
    alerts.texts.clear();
    // The handler is called although its button is disabled, to show that it refuses an empty
    // choice by itself.
    controller->changesExportButtonClicked();
    EXPECT_EQ(alerts.texts, QStringList{u"No changes to export"_s});
    EXPECT_FALSE(controller->isExporting());
}

TEST_F(CBMobileExportWindowControllerTest, AFileExportRecordsNothingAndRemembersTheFolder)
{
    const QString folder = test::freshFolder(u"out"_s);
    controller->setSelectedDeviceFileRadio(1);
    controller->setExportZipFileDirectory(folder);
    // The folder is remembered as soon as it is set, before any export runs.
    EXPECT_EQ(harness.defaults.stringValue(u"kPreferencesExportZipDirectory"_s), folder);
    EXPECT_EQ(runToEnd([&] { controller->startExportClicked(); }),
              MobileExportResult::Outcome::Succeeded);
    EXPECT_TRUE(QFile::exists(folder + u"/voravurerivud.ere"_s));
    // This path helps decide whether a device may be updated, and a file export has sent nothing
    // to a device.
    EXPECT_FALSE(harness.defaults.value(u"previousDatabasePathName"_s).isValid());
}

TEST_F(CBMobileExportWindowControllerTest, OnlyTheSelectedItemsAndTheRestBecomeRemovals)
{
    test::FakeMobileApp app(test::FakeMobileApp::Script::Normal, test::freshFolder(u"rx"_s));
    announce(u"Pad"_s, "comic", "ipad", &app);
    controller->setSelectedServiceIndex(0);
    // comic(1) has the id 2, the only id the record holds after the replace.
    selected = {comic(1)};
    EXPECT_TRUE(controller->allSelectedRadioEnabled());
    EXPECT_EQ(controller->selectedItemsMessage(), u"Selected Comics (1)"_s);
    controller->setSelectedAllSelectedRadio(1);
    ASSERT_EQ(runToEnd([&] { controller->startExportClicked(); }),
              MobileExportResult::Outcome::Succeeded);
    EXPECT_EQ(storedIds(u"pad.local."_s), std::vector<qint64>{2});

    // The whole collection against what the device holds: 1 and 3 are new.
    controller->setSelectedAllSelectedRadio(0);
    controller->setSelectedReplaceUpdateRadio(1);
    controller->startExportClicked();
    ASSERT_EQ(controller->changes().size(), 2u);
    EXPECT_EQ(controller->changes()[0]->syncStatus(), 1u);
    // Only item 3 selected: the device's item 2 is not among them and becomes a removal.
    selected = {comic(2)};
    controller->setSelectedAllSelectedRadio(1);
    // Each start calculates the list afresh, so the two inserts from the previous start do not
    // linger.
    controller->startExportClicked();
    ASSERT_EQ(controller->changes().size(), 2u);
    // The order follows the ids and not the kind of change, so the removal of 2 comes before the
    // insert of 3.
    EXPECT_EQ(controller->changes()[0]->uniqueID(), 2);
    EXPECT_EQ(controller->changes()[0]->syncStatus(), 3u);
    EXPECT_EQ(controller->changes()[1]->uniqueID(), 3);
    EXPECT_EQ(controller->changes()[1]->syncStatus(), 1u);
}
