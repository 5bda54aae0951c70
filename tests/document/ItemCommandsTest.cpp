/*
 * Runs the document commands for removing, editing, duplicating and moving items against a fixture
 * that fills both of the first two constructor arguments of each command. A test adds comics, sets
 * the selection or current item, runs the command, then reads the outcome from the fixture's
 * counters, its context and the recorded questions. Scripted alerts and a fake edit sheet stand in
 * for the user. Where a result must have reached the disk, the test reopens the database and
 * fetches the items or preferences again. The save counter also counts saves made during setup, so
 * tests that check it after such a save reset it first.
 */
#include "CommandFixture.h"
#include "CommandWindowFakes.h"

#include "document/CollectionStatusMoves.h"
#include "document/DocumentPreferences.h"
#include "document/ItemDuplication.h"
#include "document/ItemEditing.h"
#include "document/ItemRemoval.h"
#include "document/PreferenceKeys.h"
#include "document/UserDefaults.h"
#include "support/model/NotificationRecorder.h"
#include "support/ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

namespace cv::test
{
namespace
{

using document::ItemRemoval;

const QString kConfirmKey = QString::fromLatin1(ItemRemoval::kConfirmOnRemoveKey);

// Goes through the fixture's current preferences, so a call made after reopen() shows what was
// stored rather than what the removal left in memory.
QStringList storedDeletedHashes(CommandFixture& db)
{
    return db.preferences()
        .value(QString::fromLatin1(document::DocumentKeys::kDeletedGUIDs))
        .toStringList();
}

TEST(ItemRemoval, AsksWithTheTitleOrTheNumberOfItems)
{
    CommandFixture db;
    db.defaults().setValue(kConfirmKey, 1);
    // One scripted answer for each of the two removals below; 0 is the index of "No" in the button
    // list checked further down.
    ScriptedAlerts alerts{0, 0};
    ItemRemoval removal(db, db, alerts);

    const QString longTitle(120, QLatin1Char('x'));
    db.select({db.addComic(longTitle)});
    EXPECT_EQ(removal.removeSelectedRootItems(), 0);
    db.select({db.addComic(QStringLiteral("A")), db.addComic(QStringLiteral("B")),
               db.addComic(QStringLiteral("C"))});
    EXPECT_EQ(removal.removeSelectedRootItems(), 0);

    ASSERT_EQ(alerts.asked().size(), 2);
    const AlertQuestion& one = alerts.asked()[0];
    EXPECT_EQ(one.title, QStringLiteral("Confirm delete"));
    // The 120-character title is cut to its first 99 characters, and the three dots inside the
    // quotes mark the cut.
    EXPECT_EQ(one.message, QStringLiteral("Are you sure you want to remove \"%1...\"?")
                               .arg(QString(99, QLatin1Char('x'))));
    EXPECT_EQ(one.buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
    EXPECT_EQ(one.defaultButton, 0);
    // With several items selected the message gives their number in place of a title.
    EXPECT_EQ(alerts.asked()[1].message,
              QStringLiteral("Are you sure you want to remove the selected 3 comics?"));
    // "No" removed nothing.
    EXPECT_EQ(db.allItems().size(), 4u);
    EXPECT_EQ(db.saves, 0);
}

TEST(ItemRemoval, WithoutTheSettingItemsGoAtOnce)
{
    CommandFixture db;
    db.defaults().setValue(kConfirmKey, 0);
    ScriptedAlerts alerts; // any question fails the test
    ItemRemoval removal(db, db, alerts);
    db.select({db.addComic(QStringLiteral("A"))});
    EXPECT_EQ(removal.removeSelectedRootItems(), 1);
    EXPECT_TRUE(db.allItems().empty());
    EXPECT_EQ(db.lastRemovedCount, 1);
}

// Removed items must reach the cloud as deletions even when the program quits before a sync: the
// identities are in the database's preferences file after the save.
TEST(ItemRemoval, RecordsRemovedIdentitiesThatSurviveReopening)
{
    CommandFixture db;
    db.defaults().setValue(kConfirmKey, 1);
    ScriptedAlerts alerts{1};
    // The recorder listens from before the setup save, so whatever that save posts has to be
    // cleared before the removal is measured.
    model::test::NotificationRecorder syncStatus(db.notifications(),
                                                 QStringLiteral("CBDetermingSyncStatus"));
    std::vector<model::CBComic*> comics = {db.addComic(QStringLiteral("A")),
                                           db.addComic(QStringLiteral("B")),
                                           db.addComic(QStringLiteral("C"))};
    db.saveDocument(nullptr);
    syncStatus.received.clear();
    // The hashes are read before the removal, while the comics still exist. Their order matters
    // too, because the list comparison at the end is ordered.
    QStringList hashes;
    for (auto* comic : comics)
        hashes << comic->NimboraHash();
    db.selectItems(comics);

    ItemRemoval removal(db, db, alerts);
    EXPECT_EQ(removal.removeSelectedRootItems(), 3);
    // One notice for each removed comic, not one for the whole command.
    EXPECT_EQ(syncStatus.received.size(), 3u);
    for (const auto& notice : syncStatus.received)
        EXPECT_EQ(notice.userInfo.value(QStringLiteral("object")).toInt(), 0);

    db.reopen();
    EXPECT_EQ(storedDeletedHashes(db), hashes);
    EXPECT_TRUE(db.allItems().empty());
}

TEST(ItemRemoval, AnItemWithoutHashAddsNothing)
{
    CommandFixture db;
    // No answer is scripted and this test does not set the confirmation setting, so the removal
    // has to go through without a question.
    ScriptedAlerts alerts;
    model::CBComic* comic = db.addComic(QStringLiteral("Never synced"));
    // The stored list must stay empty afterwards; an empty string recorded as an identity would
    // fail the check.
    comic->setNimboraHash(QString());
    db.select({comic});
    ItemRemoval(db, db, alerts).removeSelectedRootItems();
    db.reopen();
    EXPECT_TRUE(storedDeletedHashes(db).isEmpty());
}

// Removing a thousand comics reports its progress now and then, the store write as its last
// step, and writes the store once for them all.
TEST(ItemRemoval, ManyItemsReportProgressAndAreStoredInOneWrite)
{
    CommandFixture db;
    db.defaults().setValue(kConfirmKey, 0);
    ScriptedAlerts alerts;
    std::vector<model::CBComic*> comics;
    for (int i = 0; i < 1001; ++i)
        comics.push_back(db.addComic(QStringLiteral("Comic %1").arg(i)));
    db.saveDocument(nullptr);
    // Clears the count left by the setup save, so that both savesBefore and the final check count
    // only the removal's own saves.
    db.saves = 0;
    db.selectItems(comics);

    struct Report {
        qsizetype done, total;
        // The save count at the moment of the report, which tells whether the store had already
        // been written.
        int savesBefore;
    };
    std::vector<Report> reports;
    ItemRemoval removal(db, db, alerts);
    removal.setProgress([&](qsizetype done, qsizetype total) {
        reports.push_back({done, total, db.saves});
    });
    EXPECT_EQ(removal.removeSelectedRootItems(), 1001);

    EXPECT_EQ(db.saves, 1);
    // Stops the test here if there are too few reports, which also keeps the size() - 2 index
    // below in range.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_LE(reports.size(), 6u) << "a report every few hundred items, not one each";
    // The total is one step per comic plus one for the store write: 1001 + 1 = 1002.
    for (const Report& report : reports)
        EXPECT_EQ(report.total, 1002);
    for (size_t i = 1; i < reports.size(); ++i)
        EXPECT_GT(reports[i].done, reports[i - 1].done);
    // The last two reports enclose the write: 1001 of 1002 comes while no save has happened yet,
    // and 1002 of 1002 ends the run.
    const Report& storing = reports[reports.size() - 2];
    EXPECT_EQ(storing.done, 1001);
    EXPECT_EQ(storing.savesBefore, 0) << "reported before the store is written";
    EXPECT_EQ(reports.back().done, 1002);
    EXPECT_TRUE(db.allItems().empty());
}

TEST(ItemEditing, ASectionEditsItsComic)
{
    CommandFixture db;
    FakeEditSheet sheet;
    document::ItemEditing editing(db, db, sheet);
    model::CBComic* paperback = db.addComic(QStringLiteral("Collected"));
    // Only the section is selected below, yet the sheet must receive the comic that owns it.
    model::Object* section = db.addSection(paperback, QStringLiteral("0"), 1);
    db.select({section});

    ASSERT_TRUE(editing.editSelectedRootItems());
    EXPECT_EQ(sheet.lastSelected, std::vector<model::CBCollectible*>{paperback});
    // A second command while the sheet is open does nothing.
    EXPECT_FALSE(editing.editSelectedRootItems());
    EXPECT_EQ(sheet.opened, 1);
}

TEST(ItemEditing, OKSavesAndLeavesNoUndoHistory)
{
    CommandFixture db;
    FakeEditSheet sheet;
    document::ItemEditing editing(db, db, sheet);
    model::CBComic* comic = db.addComic(QStringLiteral("Before"));
    // Saving first leaves the title change as the edit that the sheet's OK has to store.
    db.saveDocument(nullptr);
    db.select({comic});
    ASSERT_TRUE(editing.editSelectedRootItems());
    comic->setTitle(QStringLiteral("After"));
    // Shows that the edit did register an undo group, so the empty history checked after OK is the
    // result of closing the sheet.
    EXPECT_FALSE(db.environment.undo.groups.empty());

    // Ending the sheet with 1 accepts the edit; the cancel test below passes 0.
    editing.didEndEditSheet(1);
    EXPECT_TRUE(db.environment.undo.groups.empty());
    EXPECT_FALSE(db.environment.undo.enabled);
    EXPECT_FALSE(db.context().hasChanges());
    db.reopen();
    EXPECT_EQ(db.allItems().front()->Title(), QStringLiteral("After"));
}

TEST(ItemEditing, CancelAfterAManualAddRemovesTheNewItem)
{
    CommandFixture db;
    FakeEditSheet sheet;
    document::ItemEditing editing(db, db, sheet);
    db.addComic(QStringLiteral("Kept"));
    // "Kept" is stored before the manual add begins, so cancelling has a saved state to return to.
    db.saveDocument(nullptr);

    // Must come before the comic is added: it marks the following edit as part of an add, for
    // which Cancel removes the new item.
    editing.beginManualAdd();
    model::CBComic* added = db.addComic(QStringLiteral("Added"));
    db.select({added});
    ASSERT_TRUE(editing.editSelectedRootItems());
    editing.didEndEditSheet(0);

    ASSERT_EQ(db.allItems().size(), 1u);
    EXPECT_EQ(db.allItems().front()->Title(), QStringLiteral("Kept"));
    // Checks the store as well as memory, since the cancelled comic must not come back on
    // reopening.
    db.reopen();
    EXPECT_EQ(db.allItems().size(), 1u);
}

TEST(ItemDuplication, CopyGetsItsOwnIdentities)
{
    CommandFixture db;
    model::CBComic* original = db.addComic(QStringLiteral("Original"));
    // Duplication works on the current item, not on the selection.
    db.current = original;
    model::CBCollectible* copy = document::ItemDuplication(db, db).duplicateItem();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Title(), QStringLiteral("Original"));
    EXPECT_NE(copy->uniqueID(), original->uniqueID());
    EXPECT_GT(copy->uniqueID(), 0);
    EXPECT_NE(copy->NimboraHash(), original->NimboraHash());
    EXPECT_FALSE(copy->NimboraHash().isEmpty());
    EXPECT_EQ(db.toSelect, std::vector<model::CBCollectible*>{copy});
    // The test never saves by itself, so a context without changes means that duplicateItem()
    // stored the copy.
    EXPECT_FALSE(db.context().hasChanges());

    // Without a current item there is nothing to copy, and the command answers null.
    db.current = nullptr;
    EXPECT_EQ(document::ItemDuplication(db, db).duplicateItem(), nullptr);
}

TEST(CollectionStatusMoves, FiveItemsMoveWithOneSave)
{
    CommandFixture db;
    std::vector<model::CBComic*> comics;
    for (int i = 0; i < 5; ++i)
        comics.push_back(db.addComic(QStringLiteral("Comic %1").arg(i)));
    db.saveDocument(nullptr);
    db.saves = 0;
    db.selectItems(comics);

    EXPECT_EQ(document::CollectionStatusMoves(db, db).moveToWish(), 5);
    // The five changes share a single save instead of causing one each.
    EXPECT_EQ(db.saves, 1);
    for (auto* comic : comics)
        EXPECT_EQ(comic->valueForKey(u"CollectionStatus").toInt(), 1);
}

} // namespace
} // namespace cv::test
