/*
 * Runs the document's online commands and the merge into a paperback against fakes, and checks
 * which queues, questions and stored values come out. CommandFixture holds the database, the
 * selection and the environment, so the same object is often passed for two constructor arguments.
 * ScriptedAlerts gives back button indexes set beforehand, and FakeOnlineWindows records each
 * queue it is handed. A queue entry pairs a comic with one of its sections, or with nullptr when
 * the comic itself is meant. Selection and answers have to be in place before a command runs.
 */
#include "CommandFixture.h"
#include "CommandWindowFakes.h"

#include "document/ItemUnlinking.h"
#include "document/PreferenceKeys.h"
#include "document/SearchQueue.h"
#include "document/SubmitCommand.h"
#include "document/TPBMerge.h"
#include "document/UpdateAndLink.h"
#include "document/UserDefaults.h"
#include "support/model/NotificationRecorder.h"
#include "support/ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

namespace cv::test
{
namespace
{

using document::QueuedSearch;
using document::SearchQueue;

// Comic ids are text, and "0" counts as unlinked just as a missing id does, so only the middle
// comic of the three raises the question. Answer 1 declines linking but does not cancel the
// update.
TEST(UpdateAndLink, OneQuestionForUnlinkedItemsAndNoUpdatesTheLinkedOnes)
{
    CommandFixture db;
    ScriptedAlerts alerts{1}; // "No"
    FakeOnlineWindows windows;
    model::CBComic* a = db.addComic(QStringLiteral("A"), QStringLiteral("101"));
    model::CBComic* b = db.addComic(QStringLiteral("B"), QStringLiteral("0"));
    model::CBComic* c = db.addComic(QStringLiteral("C"), QStringLiteral("103"));
    db.select({a, b, c});

    document::UpdateAndLink(db, db, alerts, windows).updateSelectedRootItems();
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(alerts.asked()[0].title, QStringLiteral("Unlinked Comics Found"));
    EXPECT_EQ(alerts.asked()[0].message,
              QStringLiteral("You have selected comics that are not linked to Ostrel. Would you "
                             "like to link those now?"));
    EXPECT_TRUE(windows.links.empty());
    ASSERT_EQ(windows.updates.size(), 1u);
    // The unlinked comic drops out and the other two keep their selection order.
    EXPECT_EQ(windows.updates[0], (SearchQueue{{a, nullptr}, {c, nullptr}}));
}

// Button 0 accepts. The comic is added without an id, so the whole selection goes to the link
// window before the update is recorded.
TEST(UpdateAndLink, YesLinksTheSelectionThenUpdates)
{
    CommandFixture db;
    ScriptedAlerts alerts{0};
    FakeOnlineWindows windows;
    model::CBComic* b = db.addComic(QStringLiteral("B"));
    db.select({b});
    document::UpdateAndLink(db, db, alerts, windows).updateSelectedRootItems();
    ASSERT_EQ(windows.links.size(), 1u);
    EXPECT_EQ(windows.links[0], (SearchQueue{{b, nullptr}}));
    // The link request carries a flag saying that an update is to follow; without it, linking
    // alone would look the same in the recorded queue.
    EXPECT_TRUE(windows.linkAndUpdates[0]);
    EXPECT_EQ(windows.updates.size(), 1u);
}

// With the preference at 1 the settings window comes first, and its result decides whether any
// queue reaches the update window.
TEST(UpdateAndLink, CancelledSettingsWindowStopsTheUpdate)
{
    CommandFixture db;
    ScriptedAlerts alerts;
    FakeOnlineWindows windows;
    db.defaults().setValue(QString::fromLatin1(document::UpdateAndLink::kShowAddUpdateWindowKey),
                           1);
    db.select({db.addComic(QStringLiteral("A"), QStringLiteral("7"))});
    document::UpdateAndLink commands(db, db, alerts, windows);

    windows.confirmSettings = false;
    commands.updateSelectedRootItems();
    EXPECT_EQ(windows.settingsShown, 1);
    // The window was shown once, yet nothing was queued: a cancel has to end the command before
    // the update begins.
    EXPECT_TRUE(windows.updates.empty());

    windows.confirmSettings = true;
    commands.updateSelectedRootItems();
    EXPECT_EQ(windows.updates.size(), 1u);
    // After adding from files the update runs without the settings window.
    commands.linkAndUpdateAllRootItems();
    // Still 2 from the two earlier calls, while the updates rise from 1 to 2. This path skips the
    // window although the preference is still 1.
    EXPECT_EQ(windows.settingsShown, 2);
    EXPECT_EQ(windows.updates.size(), 2u);
}

// Builds the queues directly, without windows or alerts, to pin down which comics and sections get
// an entry.
TEST(SearchQueues, PaperbackSectionsAndNeverLinkMarks)
{
    CommandFixture db;
    model::CBComic* paperback = db.addComic(QStringLiteral("TPB"), QStringLiteral("0"));
    model::Object* first = db.addSection(paperback, QStringLiteral("11"), 1);
    model::Object* second = db.addSection(paperback, QStringLiteral("12"), 2);
    // A comic with sections is updated through them: ids 11 and 12 give one entry each, in section
    // order, and the comic's own "0" adds none.
    EXPECT_EQ(document::SearchQueues::toUpdate({paperback}),
              (SearchQueue{{paperback, first}, {paperback, second}}));

    // The id "-999" marks a comic that is never to be linked, which differs from "0", a comic that
    // merely has no link yet.
    model::CBComic* never = db.addComic(QStringLiteral("Never"), QStringLiteral("-999"));
    model::CBComic* linked = db.addComic(QStringLiteral("Linked"), QStringLiteral("55"));
    model::Object* open = db.addSection(linked, QString(), 1);
    // With false, the marked comic is left out. The linked comic needs no entry of its own, but
    // its section without an id does.
    EXPECT_EQ(document::SearchQueues::toLink({never, linked}, false),
              (SearchQueue{{linked, open}}));
    // With true, the mark is overridden and the comic is queued after all.
    EXPECT_EQ(document::SearchQueues::toLink({never}, true), (SearchQueue{{never, nullptr}}));

    model::CBComic* unlinked = db.addComic(QStringLiteral("Unlinked TPB"));
    // On a section the mark does not prevent queueing here, even with false: the unlinked comic
    // comes first, then its marked section.
    model::Object* marked = db.addSection(unlinked, QStringLiteral("-999"), 1);
    EXPECT_EQ(document::SearchQueues::toLink({unlinked}, false),
              (SearchQueue{{unlinked, nullptr}, {unlinked, marked}}));
}

// Unlinking writes "0" as the id, also where there was none, but only a comic that really had a
// link counts as edited.
TEST(ItemUnlinking, IdBecomesZeroAndAnAbsentIdKeepsTheEditDate)
{
    CommandFixture db;
    model::CBComic* linked = db.addComic(QStringLiteral("Linked"), QStringLiteral("42"));
    model::CBComic* never = db.addComic(QStringLiteral("No id"));
    // Saving first leaves the context without changes, so the last check shows that unlinking
    // saves its own work.
    db.saveDocument(nullptr);
    const QDateTime neverEdited = never->valueForKey(u"LastEditDate").toDateTime();
    // Moves the clock three days on, so that a newly written edit date cannot equal the one from
    // adding the comics.
    db.environment.clock = db.environment.clock.addDays(3);
    db.select({linked, never});

    // Both comics are counted, including the one whose edit date stays as it was.
    EXPECT_EQ(document::ItemUnlinking(db, db).unlinkSelectedRootItems(), 2);
    EXPECT_EQ(linked->TAVID(), QStringLiteral("0"));
    EXPECT_EQ(never->TAVID(), QStringLiteral("0"));
    EXPECT_EQ(linked->valueForKey(u"LastEditDate").toDateTime(), db.environment.clock);
    EXPECT_EQ(never->valueForKey(u"LastEditDate").toDateTime(), neverEdited);
    EXPECT_FALSE(db.context().hasChanges());
}

// An empty selection is refused with false; otherwise the selected comics go to the window as one
// submission in selection order.
TEST(SubmitCommand, SubmitsTheSelectedComicsOnly)
{
    CommandFixture db;
    FakeOnlineWindows windows;
    document::SubmitCommand submit(db, windows);
    EXPECT_FALSE(submit.submitToOstrel());
    model::CBComic* a = db.addComic(QStringLiteral("A"));
    model::CBComic* b = db.addComic(QStringLiteral("B"));
    db.select({a, b});
    EXPECT_TRUE(submit.submitToOstrel());
    ASSERT_EQ(windows.submitted.size(), 1u);
    EXPECT_EQ(windows.submitted[0], (std::vector<model::CBComic*>{a, b}));
}

// Shared ground for the merge tests. GoogleTest constructs a new instance for each test, so
// database, preferences and scripted answers do not carry over.
class TPBMergeTest : public ::testing::Test
{
protected:
    // Adds plain comics without sections, which is what makes them mergeable. Numbering restarts
    // at 1 on each call, so two calls in one test produce equal titles.
    std::vector<model::CBComic*> issues(int count)
    {
        std::vector<model::CBComic*> comics;
        for (int i = 1; i <= count; ++i)
            comics.push_back(db.addComic(QStringLiteral("Issue %1").arg(i)));
        return comics;
    }
    // Call this before a merge: it reads the comics themselves, and a merge removes them from the
    // database.
    QStringList hashesOf(const std::vector<model::CBComic*>& comics)
    {
        QStringList hashes;
        for (auto* comic : comics)
            hashes << comic->NimboraHash();
        return hashes;
    }
    // Reads the deletion list from the document's preferences. A missing entry converts to an
    // empty list, which the test for a declined merge relies on.
    QStringList storedDeletions()
    {
        return db.preferences()
            .value(QString::fromLatin1(document::DocumentKeys::kDeletedGUIDs))
            .toStringList();
    }

    CommandFixture db;
    ScriptedAlerts alerts;
};

// A single comic returns nullptr silently, whereas a paperback among several comics returns
// nullptr after an alert.
TEST_F(TPBMergeTest, OneComicOrAPaperbackAmongThemMergesNothing)
{
    document::TPBMerge merge(db, db, alerts);
    EXPECT_EQ(merge.mergeIntoTPB(issues(1), true), nullptr);
    EXPECT_TRUE(alerts.asked().isEmpty());

    std::vector<model::CBComic*> comics = issues(2);
    // Adding one section is enough to turn the second comic into a paperback.
    db.addSection(comics[1], QStringLiteral("5"), 1);
    alerts.answerNext(0);
    EXPECT_EQ(merge.mergeIntoTPB(comics, true), nullptr);
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(alerts.asked()[0].title, QStringLiteral("Merge into TPB"));
    EXPECT_EQ(alerts.asked()[0].message,
              QStringLiteral("One of the issues you're trying to merge is a TPB itself. This is "
                             "not possible."));
    // One comic from the first call and two from the second: 1 + 2 = 3, all still there.
    EXPECT_EQ(db.allItems().size(), 3u);
}

TEST_F(TPBMergeTest, MergedComicsAreRecordedAsDeletions)
{
    const std::vector<model::CBComic*> comics = issues(3);
    db.saveDocument(nullptr);
    const QStringList hashes = hashesOf(comics);
    db.select({comics[0]}); // the question counts the comics passed, not the list's selection
    // The recorder has to exist before the merge, since it can only receive what is posted
    // afterwards.
    model::test::NotificationRecorder syncStatus(db.notifications(),
                                                 QStringLiteral("CBDetermingSyncStatus"));
    alerts.answerNext(0);

    model::CBComic* paperback = document::TPBMerge(db, db, alerts).mergeIntoTPB(comics, true);
    ASSERT_NE(paperback, nullptr);
    EXPECT_EQ(alerts.asked()[0].message,
              QStringLiteral("You are merging 3 issues into a new TPB which will remove the "
                             "original issues from your local database. Continue?"));
    EXPECT_TRUE(paperback->IsTPB());
    EXPECT_EQ(paperback->Stories().size(), 3u);
    EXPECT_EQ(db.allItems(), std::vector<model::CBCollectible*>{paperback});
    EXPECT_EQ(db.toSelect, std::vector<model::CBCollectible*>{paperback});
    // One notification for each merged comic, not one for the merge as a whole.
    EXPECT_EQ(syncStatus.received.size(), 3u);
    // Reopening makes the next check read what was stored with the document, not just what the
    // merge left in memory.
    db.reopen();
    EXPECT_EQ(storedDeletions(), hashes);
}

TEST_F(TPBMergeTest, NoKeepsTheComics)
{
    const std::vector<model::CBComic*> comics = issues(2);
    alerts.answerNext(1);
    EXPECT_EQ(document::TPBMerge(db, db, alerts).mergeIntoTPB(comics, true), nullptr);
    EXPECT_EQ(db.allItems().size(), 2u);
    EXPECT_TRUE(storedDeletions().isEmpty());
}

// The run collects comics through noteAdded and merges them at the end without asking. Comics it
// was never told about stay out, even when they are waiting to be selected.
TEST_F(TPBMergeTest, AddAsTPBRunMergesExactlyItsOwnComics)
{
    document::TPBMerge merge(db, db, alerts);
    document::AddAsTPBRun run;
    model::CBComic* earlier = db.addComic(QStringLiteral("Added before"));
    // Puts an unrelated comic in the selection list, so a merge that went by that list would
    // wrongly take it in.
    db.appendToSelect(earlier);

    run.setAddAsTPB(true);
    // A run that added nothing keeps the option.
    EXPECT_EQ(run.finishRun(merge, db), nullptr);
    EXPECT_TRUE(run.addAsTPB());

    std::vector<model::CBComic*> added = issues(4);
    model::CBComic* paperback = db.addComic(QStringLiteral("Already a TPB"));
    db.addSection(paperback, QStringLiteral("9"), 1);
    for (auto* comic : added)
        run.noteAdded(comic);
    run.noteAdded(paperback);

    model::CBComic* merged = run.finishRun(merge, db);
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(alerts.asked().isEmpty());
    // A completed merge switches the option off, so the next run does not merge unless it is set
    // again.
    EXPECT_FALSE(run.addAsTPB());
    // Five comics were noted, but the paperback among them is passed over, leaving four stories.
    EXPECT_EQ(merged->Stories().size(), 4u);
    const std::vector<model::CBCollectible*> left = db.allItems();
    EXPECT_EQ(left.size(), 3u); // the earlier comic, the untouched paperback, the new one
    EXPECT_NE(std::find(left.begin(), left.end(), earlier), left.end());
    EXPECT_NE(std::find(left.begin(), left.end(), paperback), left.end());
    EXPECT_EQ(paperback->Stories().size(), 1u);
}

} // namespace
} // namespace cv::test
