/*
 * Runs the document commands (Save As, new database, renumbering, cloud sync, loans, pick lists,
 * totals) against a database fixture, with fakes in place of panels, dialogs and alerts. Each test
 * sets the fake's answer first, calls the command, then checks three things: the returned value,
 * what the fake recorded and what the database now holds. Fakes keep their records across calls
 * within a test, so later counts include earlier calls. Several tests also require that the
 * context has no unsaved changes afterwards, because those commands save their own work.
 */
#include "CommandFixture.h"
#include "CommandWindowFakes.h"

#include "document/CloudSyncCommand.h"
#include "document/CollectionTotals.h"
#include "document/DocumentMigrations.h"
#include "document/LoanCommands.h"
#include "document/NewDatabaseCommand.h"
#include "document/PickListManagerCommand.h"
#include "document/PreferenceKeys.h"
#include "document/Renumbering.h"
#include "document/SaveAsCommand.h"
#include "document/UpdateAndLink.h"
#include "document/UserDefaults.h"
#include "model/entities/CBLoan.h"
#include "support/model/NotificationRecorder.h"
#include "support/ui/ScriptedAlerts.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace cv::test
{
namespace
{

// The parent folder is not created, so a path in a missing folder gives false. A short write also
// counts as failure, since all five bytes must go out.
bool writeBytesTo(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("bytes") == 5;
}

// The comics stored in the package at `packagePath`, by title.
QStringList storedTitles(const QString& packagePath)
{
    // Opens a store of its own on the package instead of using the fixture's context, so it sees
    // what reached the disk and not what is merely pending in memory.
    const model::SchemaMapping mapping(model::entityRegistry());
    auto store = model::Store::open(
        model::Store::fileInPackage(packagePath, QStringLiteral("Comic")), mapping.schema(),
        model::Store::OpenMode::Existing, document::documentMigrations(mapping.schema()));
    model::Context context(*store, mapping, model::Context::Role::Background);
    QStringList titles;
    for (model::Object* object : context.fetch({QStringLiteral("Comic")}).objects)
        titles << object->valueForKey(u"Title").toString();
    // The fetch asks for no order, so sorting here gives the callers a fixed list to compare with.
    titles.sort();
    return titles;
}

class SaveAsTest : public ::testing::Test
{
protected:
    // The folder that holds the open package; targets built from it lie beside that package.
    SaveAsTest() { folder = QFileInfo(db.packagePath()).path(); }

    CommandFixture db;
    ScriptedAlerts alerts;
    FakeSavePanel panel;
    FakeDocumentOpening opening;
    QString folder;
};

TEST_F(SaveAsTest, SavesPendingChangesCopiesThePackageAndOpensTheCopy)
{
    db.addComic(QStringLiteral("Saved"));
    // "Saved" is on disk at this point while "Pending" exists in the context alone. The copy can
    // hold both titles only if the command saves before it copies.
    db.saveDocument(nullptr);
    db.addComic(QStringLiteral("Pending"));
    db.preferences().setValue(QStringLiteral("kTestSetting"), QStringLiteral("kept"));
    // The image checks that the whole package is copied, not just the store file.
    QDir().mkpath(document::DatabasePackage(db.packagePath()).imagesPath());
    ASSERT_TRUE(writeBytesTo(document::DatabasePackage(db.packagePath()).imagesPath() +
                             QStringLiteral("/1-front.jpg")));

    // The panel answers without an extension, yet the copy is expected at "Copy.vdxp".
    panel.answer = folder + QStringLiteral("/Copy");
    document::SaveAsCommand command(db, panel, opening, alerts);
    ASSERT_TRUE(command.saveDocumentAs());

    const QString copy = folder + QStringLiteral("/Copy.vdxp");
    EXPECT_EQ(panel.asked[0][0], QStringLiteral("Save As"));
    EXPECT_EQ(panel.asked[0][2], QStringLiteral("Collection.vdxp"));
    EXPECT_EQ(opening.opened, QStringList{copy});
    EXPECT_TRUE(alerts.asked().isEmpty());
    EXPECT_EQ(storedTitles(copy),
              (QStringList{QStringLiteral("Pending"), QStringLiteral("Saved")}));
    EXPECT_TRUE(QFile::exists(copy + QStringLiteral("/Images/1-front.jpg")));
    // A separate preferences object reads the copy's own file. Had the file not been copied,
    // readOrCreate would start without kTestSetting, and the comparison with "kept" would fail.
    document::DocumentPreferences copied;
    copied.readOrCreate(copy, {}, QStringLiteral("test"));
    EXPECT_EQ(copied.value(QStringLiteral("kTestSetting")).toString(), QStringLiteral("kept"));
    // Only the finished copy is left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
              2);
}

TEST_F(SaveAsTest, AFailedCopyIsReportedAndTheDocumentStaysOpen)
{
    // A plain file cannot have children, so creating anything below it fails whatever permissions
    // the user running the tests has.
    ASSERT_TRUE(writeBytesTo(folder + QStringLiteral("/plain-file")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Existing.vdxp")));
    struct Case {
        const char* label;
        QString target;
    };
    // "Existing" is passed without its extension, so it collides with the folder Existing.vdxp
    // only after the command has completed the name.
    const Case cases[] = {
        {"unwritable folder", folder + QStringLiteral("/plain-file/Copy")},
        {"the open package itself", db.packagePath()},
        {"an existing package", folder + QStringLiteral("/Existing")},
    };
    document::SaveAsCommand command(db, panel, opening, alerts);
    for (const Case& c : cases) {
        // The alert record grows over the cases, so each one is measured from the count before it:
        // exactly one more alert, answered by the reply queued just below.
        const qsizetype before = alerts.asked().size();
        alerts.answerNext(0);
        EXPECT_FALSE(command.saveAs(c.target)) << c.label;
        ASSERT_EQ(alerts.asked().size(), before + 1) << c.label;
        EXPECT_EQ(alerts.asked().back().title, QStringLiteral("Save As"));
        EXPECT_FALSE(alerts.asked().back().message.isEmpty()) << c.label;
    }
    EXPECT_TRUE(opening.opened.isEmpty());
    // The open database still works.
    db.addComic(QStringLiteral("Still open"));
    EXPECT_TRUE(db.saveDocument(nullptr));
}

TEST(NewDatabaseCommand, CreatesAtTheChosenPathOrReportsWhy)
{
    CommandFixture db;
    ScriptedAlerts alerts;
    FakeSavePanel panel;
    FakeDocumentOpening opening;
    document::NewDatabaseCommand command(panel, opening, alerts, db.defaults());

    panel.answer = QStringLiteral("/somewhere/Mine");
    // The second argument is the revision to remember; it is looked up below in the defaults,
    // under kNimboraRevisionNumber.
    EXPECT_TRUE(command.newDocument(QStringLiteral("/somewhere"), QStringLiteral("7")));
    EXPECT_EQ(panel.asked[0],
              (QStringList{QStringLiteral("New Comic Database"), QStringLiteral("/somewhere"),
                           QStringLiteral("Untitled"), QStringLiteral("vdxp")}));
    EXPECT_EQ(opening.created, QStringList{QStringLiteral("/somewhere/Mine.vdxp")});
    EXPECT_EQ(db.defaults().stringValue(QStringLiteral("kNimboraRevisionNumber")),
              QStringLiteral("7"));

    // A refused creation must reach the user as an alert; the answer has to be queued before the
    // call because the command asks while it runs.
    opening.createSucceeds = false;
    alerts.answerNext(0);
    EXPECT_FALSE(command.newDocument(QString(), QString()));
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(alerts.asked()[0].message, QStringLiteral("The database could not be written."));

    panel.answer.clear(); // cancelled
    EXPECT_FALSE(command.newDocument(QString(), QString()));
    // The two entries are the successful creation and the failed attempt, which the fake records
    // as well. Cancelling the panel must not add a third.
    EXPECT_EQ(opening.created.size(), 2);
}

TEST(Renumbering, RunsOnlyOnOKAndNumbersInSortOrder)
{
    CommandFixture db;
    db.preferences().setValue(
        QString::fromLatin1(document::DocumentKeys::kAutoIncrementIndexNumber), false);
    model::CBComic* c = db.addComic(QStringLiteral("C"));
    model::CBComic* a = db.addComic(QStringLiteral("A"));
    model::CBComic* b = db.addComic(QStringLiteral("B"));
    // All start at 50, outside the range 1 to 3 that is handed out, so a comic that was skipped
    // cannot pass for a numbered one. They were added as C, A, B, so numbering by creation order
    // would also show.
    for (auto* comic : {a, b, c})
        comic->setValueForKey(u"Index", model::Value(qint64(50)));
    db.saveDocument(nullptr);

    FakeSortFieldDialog dialog;
    // The fixture fills both of the first two roles the command needs. The callback supplies the
    // sort order, here ascending by title.
    document::Renumbering renumbering(db, db, dialog, [] {
        return model::SortDescriptors{model::SortDescriptor(u"Title", true)};
    });
    // A cancelled dialog gives 0 and leaves the old numbers alone.
    dialog.ok = false;
    EXPECT_EQ(renumbering.showReAssingIndexEditor(), 0);
    EXPECT_EQ(a->valueForKey(u"Index").toInt(), 50);

    dialog.ok = true;
    EXPECT_EQ(renumbering.showReAssingIndexEditor(), 3);
    EXPECT_EQ(a->valueForKey(u"Index").toInt(), 1);
    EXPECT_EQ(b->valueForKey(u"Index").toInt(), 2);
    EXPECT_EQ(c->valueForKey(u"Index").toInt(), 3);
    // The preference holds the next number to hand out: after 1, 2 and 3 it is 4.
    EXPECT_EQ(
        db.preferences().value(QString::fromLatin1(document::DocumentKeys::kIndexNumber)).toInt(),
        4);
    // The numbering saves its own result, so nothing is left pending.
    EXPECT_FALSE(db.context().hasChanges());
}

TEST(Renumbering, ReportsProgressAndStoppingLeavesEveryNumberAndKeepsEarlierChanges)
{
    CommandFixture db;
    std::vector<model::CBComic*> comics;
    // The count is above the stop point of 2000, so the stopped run ends with 100 comics still to
    // go.
    for (int i = 0; i < 2100; ++i) {
        comics.push_back(db.addComic(QStringLiteral("Comic %1").arg(i)));
        comics.back()->setValueForKey(u"Index", model::Value(qint64(50)));
    }
    db.saveDocument(nullptr);
    // A change the user made before, not saved yet: stopping the numbering does not undo it.
    comics.front()->setValueForKey(u"Title", QStringLiteral("Renamed"));

    FakeSortFieldDialog dialog;
    struct Case {
        const char* what;
        qsizetype stopAt; // the first report answered with "stop"; -1: never
        int numbered;
    };
    // The order matters, as both cases share the same comics: the stopped run must find and leave
    // every index at 50, which would not hold after a full run.
    const Case cases[] = {
        {"stopped part way", 2000, 0},
        {"run to the end", -1, 2100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<qsizetype> reports;
        document::Renumbering renumbering(
            db, db, dialog,
            [] { return model::SortDescriptors{model::SortDescriptor(u"Title", true)}; },
            [&](qsizetype done, qsizetype total) {
                EXPECT_EQ(total, 2100);
                reports.push_back(done);
                // Returning false asks the numbering to stop. With stopAt 2000, a report of 1999
                // would continue and 2000 stops; with -1 every report continues.
                return c.stopAt < 0 || done < c.stopAt;
            });
        EXPECT_EQ(renumbering.showReAssingIndexEditor(), c.numbered);
        // Holds for the stopped run too: the earlier rename must end up saved, neither pending nor
        // rolled back together with the numbers.
        EXPECT_FALSE(db.context().hasChanges());
        EXPECT_EQ(comics.front()->valueForKey(u"Title").toString(), QStringLiteral("Renamed"));
        ASSERT_FALSE(reports.empty());
        // Progress is first reported before any comic is done.
        EXPECT_EQ(reports.front(), 0);
        if (c.numbered == 0) {
            EXPECT_EQ(reports.back(), 2000);
            for (model::CBComic* comic : comics)
                ASSERT_EQ(comic->valueForKey(u"Index").toInt(), 50);
        } else {
            EXPECT_EQ(reports.back(), 2100);
            // "Comic 0" became "Renamed": it sorts last.
            EXPECT_EQ(comics.front()->valueForKey(u"Index").toInt(), 2100);
            // With "Comic 0" renamed, "Comic 1" is the lowest title, since it is a prefix of
            // "Comic 10" and the like.
            EXPECT_EQ(comics[1]->valueForKey(u"Index").toInt(), 1);
        }
    }
}

// Over a collection just synced, the numbering tells the sync status of the comics it changed
// in one notice counting them; stopped, it changed none and tells nothing.
TEST(Renumbering, TellsTheSyncStatusOfTheComicsItChangedInOneNotice)
{
    FakeSortFieldDialog dialog;
    struct Case {
        const char* what;
        qsizetype stopAt; // the first report answered with "stop"; -1: never
        qsizetype changed;
    };
    const Case cases[] = {
        {"stopped part way", 2000, 0},
        {"run to the end", -1, 2100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, because a finished run changes the comics and the next case
        // needs them unchanged since the sync.
        CommandFixture db;
        // Clearing the dirty mark puts each comic in the state it has after a sync, so the
        // numbering is what changes its status.
        for (int i = 0; i < 2100; ++i)
            db.addComic(QStringLiteral("Comic %1").arg(i))->setDirty(false);
        db.saveDocument(nullptr);
        // Created after the set-up is saved, so that notices from adding the comics are not
        // counted.
        const model::test::NotificationRecorder notices(db.environment.notifications,
                                                        QString(model::kCBDetermingSyncStatus));
        document::Renumbering renumbering(
            db, db, dialog,
            [] { return model::SortDescriptors{model::SortDescriptor(u"Title", true)}; },
            [&](qsizetype done, qsizetype) { return c.stopAt < 0 || done < c.stopAt; });
        renumbering.showReAssingIndexEditor();

        // At most one rather than exactly one, because the stopped run may send none. The sum
        // below then tells 0 from 2100.
        EXPECT_LE(notices.received.size(), 1U);
        qsizetype told = 0;
        // A notice without a "count" stands for a single comic.
        for (const model::Notification& notice : notices.received)
            told += notice.userInfo.value(QStringLiteral("count"), 1).toInt();
        EXPECT_EQ(told, c.changed);
    }
}

// Every numbered comic is stamped with the one time the numbering started, read once: the
// clock is no step per comic.
TEST(Renumbering, StampsEveryComicWithOneReadOfTheClock)
{
    // Two sizes show that the number of clock reads does not grow with the collection.
    for (const int count : {3, 300}) {
        SCOPED_TRACE(count);
        CommandFixture db;
        std::vector<model::CBComic*> comics;
        for (int i = 0; i < count; ++i)
            comics.push_back(db.addComic(QStringLiteral("Comic %1").arg(i)));
        db.saveDocument(nullptr);
        db.environment.clock = QDateTime(QDate(2025, 6, 7), QTime(8, 9, 10), Qt::UTC);
        // Reset after the set-up, so reads made while adding and saving the comics do not count.
        db.environment.clockReads = 0;

        FakeSortFieldDialog dialog;
        document::Renumbering renumbering(db, db, dialog, [] {
            return model::SortDescriptors{model::SortDescriptor(u"Title", true)};
        });
        EXPECT_EQ(renumbering.showReAssingIndexEditor(), count);
        EXPECT_LE(db.environment.clockReads, 1);
        for (const model::CBComic* comic : comics)
            ASSERT_EQ(comic->valueForKey(u"LastEditDate").toDateTime(), db.environment.clock);
        EXPECT_FALSE(db.context().hasChanges());
    }
}

class CloudSyncTest : public ::testing::Test
{
protected:
    CommandFixture db;
    ScriptedAlerts alerts;
    FakeOnlineWindows online;
    FakeCloudSyncWindows windows;
    // Must stay below db, alerts and online: members are built in order of declaration, and this
    // one is constructed from those three.
    document::UpdateAndLink linking{db, db, alerts, online};
};

TEST_F(CloudSyncTest, TheExampleDatabaseIsRefused)
{
    alerts.answerNext(0);
    // The last argument is the path of the example database. Passing the fixture's own path makes
    // the open database the example; the other tests pass a different path or none.
    document::CloudSyncCommand command(db, linking, windows, alerts, db.packagePath());
    EXPECT_FALSE(command.syncWithNimbora());
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(alerts.asked()[0].message, QStringLiteral("Sync with TAV Cloud"));
    EXPECT_EQ(alerts.asked()[0].informativeText,
              QStringLiteral("The example database is currently active. You cannot sync this "
                             "database. Create a new database first or open an existing one."));
    EXPECT_EQ(windows.syncRuns, 0);
}

TEST_F(CloudSyncTest, LinkedOrNeverLinkItemsGoStraightToTheSyncWindow)
{
    // An ID such as "12" means linked, and "-999" marks an item that is not to be linked. Neither
    // gives the command a reason to ask.
    db.addComic(QStringLiteral("Linked"), QStringLiteral("12"));
    db.addComic(QStringLiteral("Never"), QStringLiteral("-999"));
    document::CloudSyncCommand command(db, linking, windows, alerts, QStringLiteral("/example"));
    EXPECT_TRUE(command.syncWithNimbora());
    EXPECT_TRUE(windows.questions.isEmpty());
    EXPECT_EQ(windows.syncRuns, 1);
}

TEST_F(CloudSyncTest, NeverAskMarksOnlyTheUnlinkedAndLinkingSearchesThemAll)
{
    model::CBComic* linked = db.addComic(QStringLiteral("Linked"), QStringLiteral("12"));
    model::CBComic* open = db.addComic(QStringLiteral("Open"));
    model::CBComic* never = db.addComic(QStringLiteral("Never"), QStringLiteral("-999"));
    // Both answers are on, so one run covers marking the comics as never to be asked about and
    // linking them.
    windows.answer = {true, true};
    document::CloudSyncCommand command(db, linking, windows, alerts, QString());
    EXPECT_TRUE(command.syncWithNimbora());
    ASSERT_EQ(windows.questions.size(), 1);
    EXPECT_EQ(windows.questions[0][2], QStringLiteral("Never ask again for these comics"));
    // The mark is written to the unlinked comic alone; overwriting "12" would lose an existing
    // link.
    EXPECT_EQ(linked->TAVID(), QStringLiteral("12"));
    EXPECT_EQ(open->TAVID(), QStringLiteral("-999"));
    // The cloud's link run searches the marked items too.
    ASSERT_EQ(online.links.size(), 1u);
    // Both comics carry "-999" by now, yet both are queued, while the linked one is left out.
    EXPECT_EQ(online.links[0], (document::SearchQueue{{open, nullptr}, {never, nullptr}}));
    // The cloud mode must be switched off again once the run is over, or later linking would still
    // count as coming from the cloud.
    EXPECT_FALSE(linking.isLinkingFromCloud());
    EXPECT_EQ(windows.syncRuns, 1);
}

TEST(LoanCommands, LendIsOneUndoGroupThatCancelLeavesNoTraceOf)
{
    CommandFixture db;
    db.preferences().setValue(QString::fromLatin1(document::LoanCommands::kLoanDaysKey), 14);
    model::CBComic* comic = db.addComic(QStringLiteral("Lent"));
    db.saveDocument(nullptr);
    // The loan commands work on the current item.
    db.current = comic;
    FakeLoanEditor editor;
    const QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    document::LoanCommands loans(db, db, editor, [now] { return now; });

    // The fake editor's code 0 cancels and 1 confirms. After a cancel there must be no loan
    // object, no link from the comic and no undo group.
    editor.returnCode = 0;
    EXPECT_EQ(loans.loanItem(), nullptr);
    EXPECT_EQ(comic->valueForKey(u"LastLoan").toObject(), nullptr);
    EXPECT_TRUE(db.context().fetch({QStringLiteral("Loan")}).objects.empty());
    EXPECT_TRUE(db.environment.undo.groups.empty());
    EXPECT_FALSE(db.environment.undo.enabled);

    editor.returnCode = 1;
    model::CBLoan* loan = loans.loanItem();
    ASSERT_NE(loan, nullptr);
    // The 14 loan days set above, in seconds: 14 * 86400 = 1209600.
    EXPECT_EQ(loan->LoanDate().secsTo(loan->DueDate()), 1209600);
    EXPECT_EQ(loan->valueForKey(u"Title").toString(), QStringLiteral("Lent"));
    EXPECT_EQ(comic->valueForKey(u"LastLoan").toObject(), loan);
    EXPECT_EQ(db.environment.undo.groups.size(), 1u);

    // Return: a cancelled editor leaves the loan open; a confirmed one ends it.
    editor.returnCode = 0;
    EXPECT_FALSE(loans.returnItem());
    EXPECT_FALSE(loan->ReturnDate().isValid());
    EXPECT_EQ(comic->valueForKey(u"LastLoan").toObject(), loan);
    editor.returnCode = 1;
    EXPECT_TRUE(loans.returnItem());
    EXPECT_TRUE(loan->ReturnDate().isValid());
    EXPECT_EQ(comic->valueForKey(u"LastLoan").toObject(), nullptr);
    EXPECT_FALSE(loans.returnItem());                 // no current loan any more
    EXPECT_EQ(db.environment.undo.groups.size(), 2u); // the lend and the return

    // Confirmed with a return date already set: the loan stays in the history only.
    editor.beforeClosing = [&db](model::CBLoan& made) { made.setReturnDate(db.environment.clock); };
    // The editor still confirms, but the hook sets a return date on the new loan before closing.
    // It therefore must not become the comic's last loan, though it joins the first one in the
    // history.
    model::CBLoan* returned = loans.loanItem();
    ASSERT_NE(returned, nullptr);
    EXPECT_EQ(comic->valueForKey(u"LastLoan").toObject(), nullptr);
    EXPECT_EQ(comic->valueForKey(u"LoanHistory").toObjects().size(), 2);
    // Lending with a return date already set is still one undo step, the third after the lend and
    // the return.
    EXPECT_EQ(db.environment.undo.groups.size(), 3u);
    EXPECT_FALSE(db.context().hasChanges());
}

// A manager that asks the command to open again while its own run is still going. The command must
// refuse the nested call; if it let it through, run would call itself without end.
class ReentrantManager : public document::PickListManager
{
public:
    void run(const QString& list, bool allowMerge) override
    {
        shown.append(list);
        merges.append(allowMerge);
        if (command)
            secondOpened =
                command->editLookupLists(document::PickListManagerCommand::Sender::MenuOrToolbar);
    }
    // Set after construction, because the command itself needs the manager first; while it is
    // null, run just records its arguments.
    document::PickListManagerCommand* command = nullptr;
    // Starts as true, so false afterwards proves that the nested call was made and refused.
    bool secondOpened = true;
    QStringList shown;
    QList<bool> merges;
};

TEST(PickListManagerCommand, OneAtATimeAndRefreshesOnlyForMenusAndToolbars)
{
    using Sender = document::PickListManagerCommand::Sender;
    CommandFixture db;
    ReentrantManager manager;
    document::PickListManagerCommand command(db, manager);
    manager.command = &command;

    // Applies to the next run alone: the recorded merge flags are false for the first run and true
    // for the second.
    command.setAllowLookupItemMerge(false);
    EXPECT_TRUE(command.editLookupLists(Sender::Control, QStringLiteral("Publisher")));
    EXPECT_FALSE(manager.secondOpened);
    // Opened from a control, the command leaves reloading to others; from a menu or toolbar it
    // reloads and refreshes the details once.
    EXPECT_EQ(db.reloads, 0);
    EXPECT_TRUE(command.editLookupLists(Sender::MenuOrToolbar));
    EXPECT_EQ(db.reloads, 1);
    EXPECT_EQ(db.detailRefreshes, 1);
    // Two entries for two outer calls: refused calls never reach the manager. Without a list name,
    // the manager receives an empty string.
    EXPECT_EQ(manager.shown, (QStringList{QStringLiteral("Publisher"), QString()}));
    EXPECT_EQ(manager.merges, (QList<bool>{false, true}));
}

TEST(CollectionTotals, ReadsTheItemsOfTheCollection)
{
    CommandFixture db;
    model::CBComic* comic = db.addComic(QStringLiteral("Counted"));
    comic->setValueForKey(u"Quantity", model::Value(qint64(3)));
    comic->setValueForKey(u"MyRating", model::Value(qint64(4)));
    comic->setValueForKey(u"NumberOfPages", model::Value(qint64(32)));
    comic->setValueForKey(u"PurchasePrice", model::Value(2.5));
    const QList<document::CBKeyValuePair> rows =
        document::collectionTotals(db.allItems()).keyValues();
    ASSERT_EQ(rows.size(), 11);
    QStringList values;
    for (const auto& row : rows.first(7))
        values << row.valueString;
    // Quantity weighs in: one entry with 3 copies gives 3 * 32 = 96 pages and 3 * 2.5 = 7.50 in
    // price, while the averages stay at 32.0 and 2.50.
    EXPECT_EQ(values,
              (QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("4.00 Stars"),
                           QStringLiteral("96"), QStringLiteral("32.0"), QStringLiteral("7.50"),
                           QStringLiteral("2.50")}));
}

} // namespace
} // namespace cv::test
