// The sync window's open-time checks, its counters, and the application of server changes, over a
// real database and the fake cloud.

#include "CloudSyncFixture.h"
#include "TestRefresher.h"

#include "document/DocumentMaintenance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace cv::sync
{
namespace
{

using namespace Qt::StringLiterals;
using model::Value;
using test::CloudSyncFixture;

class CBCloudSyncTest : public CloudSyncFixture
{
protected:
    // Counts through DocumentMaintenance on the open context, the count that the sync tests
    // compare with numLocalChanges().
    int dirtyCount() const
    {
        return document::DocumentMaintenance(*document->context()).dirtyCollectiblesCount();
    }

    // Items marked clean and the database counted as synced up to `count`.
    void syncedBefore(int count, const QString& userID = u"1001"_s)
    {
        for (model::CBCollectible* item : items())
            item->setDirty(false);
        // A failed ASSERT in a helper leaves only the helper, so the calling test would still go
        // on from here.
        ASSERT_TRUE(document->context()->save());
        store(count, CBCloudSync::kLastUpdateCountKey);
        store(userID, CBCloudSync::kLastSyncedUserIDKey);
        // Copies the database's own GUID to the application preference that names the last synced
        // database. The two then match, and the check for a different database lets the test
        // through.
        document->preferences().setApplicationPreference(
            stored(CBCloudSync::kDBGUIDKey), QLatin1String(CBCloudSync::kLastSyncDBGUIDKey));
    }

    // Adds the records S1 to Sn. Each one raises the server's update count by one, so after
    // fillServer(3) a database stored at count 1 has two changes to fetch.
    void fillServer(int n)
    {
        for (int i = 1; i <= n; ++i)
            server.addRecord(u"S%1"_s.arg(i),
                             u"<comic><hash>S%1</hash><mainsection><title>Cloud %1</title>"
                             u"</mainsection></comic>"_s.arg(i));
    }
};

TEST_F(CBCloudSyncTest, AnotherDatabaseIsRefused)
{
    openDatabase({u"One"_s});
    fillServer(2);
    syncedBefore(2);
    // This must follow syncedBefore, which stores the matching GUID. Overwriting it afterwards
    // makes this check the one that fails, while count and account still agree.
    document->preferences().setApplicationPreference(
        u"0123456789ABCDEF"_s, QLatin1String(CBCloudSync::kLastSyncDBGUIDKey));
    sync->synchronizeWithCloud();
    ASSERT_EQ(urlMessages.size(), 1);
    EXPECT_EQ(urlMessages.at(0), u"This database is different from the one in TAV Cloud. Open the "
                                 u"correct database before syncing."_s);
    // A refusal both asks the window to close and keeps the button disabled, so no run can start
    // against the wrong database.
    EXPECT_TRUE(sync->shouldClose());
    EXPECT_FALSE(sync->syncButtonEnabled());
}

TEST_F(CBCloudSyncTest, AClearedCollectionAsksWhetherToUpload)
{
    // Both answers start from the same state: two clean local items, stored count 3 and one
    // pending delete. Differences in the results therefore come from the answer alone.
    for (int answer : {int(CBCloudSync::kYes), int(CBCloudSync::kNo)}) {
        SCOPED_TRACE(answer);
        openDatabase({u"One"_s, u"Two"_s});
        fillServer(3);
        syncedBefore(3);
        // The stored clear count 0 against the server's 1 is what tells the controller that the
        // cloud was cleared since the last sync.
        store(0, CBCloudSync::kLastClearCountKey);
        document->setDeletedCollectibles({u"GONE"_s});
        server.setClearCount(1);
        // The question is asked inside synchronizeWithCloud, so its answer has to be queued before
        // the call.
        urlAnswers = {answer};
        sync->synchronizeWithCloud();
        ASSERT_EQ(urlMessages.size(), 1);
        EXPECT_TRUE(urlMessages.at(0).startsWith(u"You cleared your collection in TAV Cloud."_s));
        if (answer == CBCloudSync::kYes) {
            // Yes turns the database into the source: both items become dirty, the stored count
            // falls from 3 to 0, and the pending delete is dropped because the cleared cloud has
            // nothing left to delete.
            EXPECT_EQ(dirtyCount(), 2);
            EXPECT_EQ(stored(CBCloudSync::kLastUpdateCountKey).toInt(), 0);
            EXPECT_TRUE(document->deletedCollectibles().isEmpty());
            EXPECT_EQ(sync->numLocalChanges(), 2);
            EXPECT_TRUE(sync->syncButtonEnabled());
        } else {
            // No leaves everything as it was, count 3 and the pending delete included, and closes
            // the window, so the question can be asked again at the next opening.
            EXPECT_EQ(dirtyCount(), 0);
            EXPECT_EQ(stored(CBCloudSync::kLastUpdateCountKey).toInt(), 3);
            EXPECT_EQ(document->deletedCollectibles(), QStringList{u"GONE"_s});
            EXPECT_TRUE(sync->shouldClose());
        }
        // The controller was built over this document, so it goes before the document is closed
        // and destroyed.
        sync.reset();
        document->close();
        document.reset();
        urlMessages.clear();
        server.setClearCount(0);
    }
}

TEST_F(CBCloudSyncTest, AnotherAccountIsRefused)
{
    openDatabase({u"One"_s});
    fillServer(1);
    // The fixture's server reports user 1001. Storing 999 as the last synced user leaves the
    // account as the only mismatch.
    syncedBefore(1, u"999"_s);
    sync->synchronizeWithCloud();
    ASSERT_EQ(urlMessages.size(), 1);
    EXPECT_TRUE(urlMessages.at(0).startsWith(u"This database was synced with a different TAV "
                                             u"Account."_s));
    EXPECT_TRUE(sync->shouldClose());
    EXPECT_FALSE(sync->syncButtonEnabled());
}

TEST_F(CBCloudSyncTest, ANeverSyncedDatabaseAndAnEmptyCloudMarkEverythingChanged)
{
    openDatabase({u"One"_s, u"Two"_s, u"Three"_s});
    // The items are cleaned first, so the three dirty ones counted below must have been marked by
    // synchronizeWithCloud itself.
    for (model::CBCollectible* item : items())
        item->setDirty(false);
    ASSERT_TRUE(document->context()->save());
    // A stored count of -1 marks a database that has never synced. It differs from 0, which means
    // that syncing has begun but no server change has been applied yet.
    ASSERT_EQ(stored(CBCloudSync::kLastUpdateCountKey).toInt(), -1);
    sync->synchronizeWithCloud();
    EXPECT_EQ(dirtyCount(), 3);
    // Against an empty cloud the count moves from -1 to 0 without the first reconciliation, and
    // the three items wait as local changes.
    EXPECT_EQ(stored(CBCloudSync::kLastUpdateCountKey).toInt(), 0);
    EXPECT_EQ(sync->numLocalChanges(), 3);
    EXPECT_TRUE(sync->syncButtonEnabled());
    EXPECT_TRUE(sync->messages().contains(u"Click \"Sync Changes\" to start processing"_s));

    // The run sends all three; the database is then in step with the cloud.
    runSync();
    EXPECT_EQ(dirtyCount(), 0);
    EXPECT_EQ(server.records().size(), 3);
    EXPECT_EQ(stored(CBCloudSync::kLastUpdateCountKey).toInt(), 3);
    ASSERT_FALSE(alerts.asked().isEmpty());
    EXPECT_EQ(alerts.asked().last().informativeText, u"Finished syncing changes"_s);
}

TEST_F(CBCloudSyncTest, AFailedStateRequestSaysSo)
{
    // Two ways to fail: no address at all, and an address on a local port where a connection is
    // expected to be refused. Both must end in the same alert with a reason in it.
    for (const QString& address : {QString(), u"http://127.0.0.1:1/sync/comics"_s}) {
        SCOPED_TRACE(address.toStdString());
        openDatabase({u"One"_s});
        // The services read syncAddress through a lambda at the time of the request, so changing
        // it after openDatabase still takes effect.
        syncAddress = address;
        alerts.answerNext(0);
        sync->synchronizeWithCloud();
        ASSERT_FALSE(alerts.asked().isEmpty());
        EXPECT_EQ(alerts.asked().last().message, u"Sync State Failed"_s);
        EXPECT_FALSE(alerts.asked().last().informativeText.isEmpty());
        sync.reset();
        document->close();
        document.reset();
    }
}

TEST_F(CBCloudSyncTest, AFailedFirstReconciliationLeavesSyncDisabled)
{
    openDatabase({u"One"_s});
    fillServer(2);
    // The database has an item, the cloud has records and the two have never synced, so the first
    // reconciliation has to run before counts mean anything.
    reconciliation.answer = false;
    sync->synchronizeWithCloud();
    EXPECT_EQ(reconciliation.runs, 1);
    EXPECT_FALSE(sync->syncButtonEnabled());
    // The count stays at -1 after the failure. Had it moved on, the next opening would skip the
    // reconciliation and treat the two sides as matched.
    EXPECT_EQ(stored(CBCloudSync::kLastUpdateCountKey).toInt(), -1);

    sync.reset();
    // A new controller over the same document plays a reopened window. This time the
    // reconciliation succeeds, the count jumps to the server's 2, and with nothing left to send
    // the window may close.
    sync = std::make_unique<CBCloudSync>(services());
    reconciliation.answer = true;
    sync->synchronizeWithCloud();
    EXPECT_EQ(stored(CBCloudSync::kLastUpdateCountKey).toInt(), 2);
    EXPECT_TRUE(sync->shouldClose());
}

TEST_F(CBCloudSyncTest, AnEmptyDatabaseTakesTheCloudsItems)
{
    openDatabase({});
    fillServer(3);
    // Three additions and one deletion bring the server's update count to 4, while only two
    // records are left to fetch.
    server.deleteRecord(u"S3"_s);
    sync->synchronizeWithCloud();
    EXPECT_EQ(stored(CBCloudSync::kLastUpdateCountKey).toInt(), 0);
    EXPECT_EQ(sync->numCloudChanges(), 2);
    // An empty database has nothing that S3 could remove, so the deletion is not shown as a
    // pending one.
    EXPECT_EQ(sync->numCloudDeletes(), 0);
    runSync();
    EXPECT_EQ(items().size(), 2u);
    // The count stored after the run is the server's 4, not the number of items taken. Storing 2
    // would make the next check see changes that were already applied.
    EXPECT_EQ(stored(CBCloudSync::kLastUpdateCountKey).toInt(), 4);
    for (model::CBCollectible* item : items())
        EXPECT_FALSE(item->getIsDirty()) << item->outlineTitle().toStdString();
}

// Comics the cloud adds are refreshed from the online database when they are linked to it; a
// refresh that fails (search failed, timed out) leaves the comic as the cloud sent it, added and
// counted as synced.
TEST_F(CBCloudSyncTest, AddedLinkedComicsAreRefreshedFromTheOnlineDatabase)
{
    test::TestRefresher refresher;
    // One code for each linked comic, so that one run meets a success and two kinds of failure.
    refresher.codes = {0, 1, 2};
    openDatabase({});
    CBCloudSync::Services withRefresher = services();
    withRefresher.refresher = &refresher;
    // openDatabase has already made a controller without a refresher, so it is replaced before the
    // first request.
    sync = std::make_unique<CBCloudSync>(withRefresher);
    const QStringList linked{u"Linked A"_s, u"Linked B"_s, u"Linked C"_s};
    // The first arg fills both %1 places and the second fills %2, so the first record has the hash
    // L1, the online id 5001 and the title "Linked A".
    for (int i = 0; i < linked.size(); ++i)
        server.addRecord(u"L%1"_s.arg(i + 1), u"<comic><hash>L%1</hash><bpcomicid>500%1</bpcomicid>"
                                              u"<mainsection><title>%2</title></mainsection>"
                                              u"</comic>"_s.arg(i + 1)
                                                  .arg(linked.at(i)));
    // This record has no bpcomicid, so it must be added as a fourth item without appearing in the
    // refresher's list.
    server.addRecord(u"U"_s, u"<comic><hash>U</hash><mainsection><title>Unlinked</title>"
                             u"</mainsection></comic>"_s);
    sync->synchronizeWithCloud();
    runSync();
    EXPECT_EQ(refresher.refreshed, linked);
    EXPECT_EQ(items().size(), 4u);
    // Neither the refresh nor a failed one may leave a comic dirty, or the next run would push
    // back what the cloud has just sent.
    EXPECT_EQ(dirtyCount(), 0);
    EXPECT_EQ(stored(CBCloudSync::kLastUpdateCountKey).toInt(), server.updateCount());
}

TEST_F(CBCloudSyncTest, ACleanTwinIsUpdatedAndStaysClean)
{
    openDatabase({u"Local title"_s});
    model::CBCollectible* item = items().front();
    const QString hash = item->NimboraHash();
    fillServer(1);
    syncedBefore(1);
    // The record carries the local item's own hash, which is what pairs the two. It is the
    // server's second change, so a database stored at count 1 sees exactly one.
    server.addRecord(hash, u"<comic><hash>%1</hash><mainsection><title>Cloud title</title>"
                           u"</mainsection></comic>"_s.arg(hash));
    sync->synchronizeWithCloud();
    EXPECT_EQ(sync->numCloudChanges(), 1);
    runSync();
    EXPECT_EQ(item->outlineTitle(), u"Cloud title"_s);
    EXPECT_FALSE(item->getIsDirty());
    EXPECT_EQ(stored(CBCloudSync::kLastUpdateCountKey).toInt(), 2);
    // Applying a cloud change must not count as a local edit. An update action here would mean
    // that the title was sent straight back to the cloud.
    EXPECT_EQ(server.actions().count(u"update"_s), 0);
}

TEST_F(CBCloudSyncTest, ADirtyTwinTakesOnlyTheOnlineIdAndIsPushed)
{
    openDatabase({u"Local title"_s});
    model::CBCollectible* item = items().front();
    const QString hash = item->NimboraHash();
    fillServer(1);
    syncedBefore(1);
    server.addRecord(hash, u"<comic><hash>%1</hash><mainsection><title>Cloud title</title>"
                           u"</mainsection><bpcomicid>4242</bpcomicid></comic>"_s.arg(hash));
    // Both sides have now changed the same comic since count 1: the title differs locally, and the
    // cloud has another title and an online id.
    item->setValueForKey(u"Title", u"Changed here"_s);
    item->setDirty(true);
    ASSERT_TRUE(document->context()->save());
    sync->synchronizeWithCloud();
    runSync();
    // The local title wins, but bpcomicid 4242 is still taken over as TAVID. The push then carries
    // the local title to the cloud and leaves the item clean.
    EXPECT_EQ(item->outlineTitle(), u"Changed here"_s);
    EXPECT_EQ(item->valueForKey(u"TAVID").toString(), u"4242"_s);
    EXPECT_FALSE(item->getIsDirty());
    EXPECT_TRUE(server.records().value(hash).xml.contains(u"Changed here"_s));
}

TEST_F(CBCloudSyncTest, ARemovedItemIsSentAndForgotten)
{
    openDatabase({u"Keep"_s});
    fillServer(1);
    syncedBefore(1);
    // S1 has no local item in this database. The list of removed hashes alone is enough to make
    // the run send a deletion.
    document->setDeletedCollectibles({u"S1"_s});
    document->saveDeletedCollectibles();
    sync->synchronizeWithCloud();
    EXPECT_EQ(sync->numLocalDeletes(), 1);
    runSync();
    EXPECT_TRUE(server.records().value(u"S1"_s).deleted);
    // The list is emptied once the server has the deletion. An entry left in it would be sent
    // again by the next run.
    EXPECT_TRUE(document->deletedCollectibles().isEmpty());
}

TEST_F(CBCloudSyncTest, CoversOfTheSameSizeStayPutAndOthersComeFromWebAddressesOnly)
{
    openDatabase({u"Covered"_s});
    model::CBCollectible* item = items().front();
    const QString hash = item->NimboraHash();
    const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(500, 'x');
    QTemporaryDir folder;
    const QString coverFile = folder.filePath(u"cover.jpg"_s);
    // The contents only need to be a file of a known kind with a size that can be compared. No
    // download is expected from this test.
    ASSERT_TRUE(test::writeBytes(coverFile, jpeg));
    item->setValueForKey(u"FrontCover", coverFile);
    ASSERT_FALSE(item->frontCoverImageLocation().isEmpty());
    fillServer(1);
    syncedBefore(1);
    const QString sameSize = u"<comic><hash>%1</hash><mainsection><title>Covered</title>"
                             u"</mainsection><coverfront>http://127.0.0.1:1/c.jpg</coverfront>"
                             u"<coverfrontfilesize>%2</coverfrontfilesize></comic>"_s;
    // The size is read from the cover that the item actually points to, so coverfrontfilesize
    // equals it and the address is not fetched.
    server.addRecord(hash,
                     sameSize.arg(hash).arg(QFileInfo(item->frontCoverImageLocation()).size()));
    sync->synchronizeWithCloud();
    runSync();
    EXPECT_TRUE(fetched.isEmpty());

    // A different size from a file address is not fetched either: only web addresses are.
    sync = std::make_unique<CBCloudSync>(services());
    // The same hash gets a new record, so the server count rises and the second controller has a
    // change to apply. Its size of 77 would call for a download if the address were a web one.
    server.addRecord(hash, u"<comic><hash>%1</hash><coverfront>file:///etc/passwd</coverfront>"
                           u"<coverfrontfilesize>77</coverfrontfilesize></comic>"_s.arg(hash));
    sync->synchronizeWithCloud();
    runSync();
    EXPECT_TRUE(fetched.isEmpty());
}

TEST_F(CBCloudSyncTest, ACoverThatCannotBeSentIsListedAndTheComicIsSentAgainLater)
{
    openDatabase({u"Odd cover"_s});
    model::CBCollectible* item = items().front();
    QTemporaryDir folder;
    const QString coverFile = folder.filePath(u"cover.tiff"_s);
    ASSERT_TRUE(test::writeBytes(coverFile, QByteArray(300, 'x')));
    item->setValueForKey(u"FrontCover", coverFile);
    ASSERT_TRUE(document->context()->save());
    ASSERT_FALSE(item->frontCoverImageLocation().isEmpty());
    QStringList shown;
    // The controller is also the context object, so the connection ends with it.
    QObject::connect(sync.get(), &CBCloudSync::errorListShown, sync.get(),
                     [&shown](const QStringList& errors) { shown = errors; });
    sync->synchronizeWithCloud();
    ASSERT_TRUE(sync->syncButtonEnabled());
    // runSync is not used, because it waits for a finishing alert to use up its answer. This run
    // is followed until its error list appears.
    sync->syncChanges();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 20000));
    EXPECT_EQ(shown, QStringList{u"Error uploading cover for Odd cover"_s});
    // The record itself reached the server, but the item stays dirty, so a later run sends the
    // comic again and gives its cover another try.
    EXPECT_TRUE(item->getIsDirty());
    EXPECT_TRUE(server.covers().isEmpty());
    EXPECT_EQ(server.records().size(), 1);
}

TEST_F(CBCloudSyncTest, AFailedLocalSaveKeepsTheStoredCountSoTheNextRunAppliesTheChange)
{
    openDatabase({});
    fillServer(1);
    // The database is stored at count 1 and the record NEW brings the server to 2, so exactly one
    // change is waiting.
    store(1, CBCloudSync::kLastUpdateCountKey);
    store(u"1001"_s, CBCloudSync::kLastSyncedUserIDKey);
    server.addRecord(u"NEW"_s, u"<comic><hash>NEW</hash><mainsection><title>Fresh</title>"
                               u"</mainsection></comic>"_s);
    sync->synchronizeWithCloud();
    // Set after the open-time check so that only the run's saves fail, and high enough that a
    // repeated save fails too.
    failSaves = 100;
    alerts.answerNext(0); // the error
    sync->syncChanges();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !alerts.asked().isEmpty(); }, 20000));
    EXPECT_EQ(alerts.asked().last().message, u"Sync Error"_s);
    // The count may only move once the comic is saved. At 2, the next run would consider NEW
    // applied and never fetch it.
    EXPECT_EQ(stored(CBCloudSync::kLastUpdateCountKey).toInt(), 1);

    failSaves = 0;
    // Drops whatever the failed run left unsaved in the context, so the single item found at the
    // end comes from the second run.
    document->context()->rollback();
    sync = std::make_unique<CBCloudSync>(services());
    sync->synchronizeWithCloud();
    runSync();
    EXPECT_EQ(stored(CBCloudSync::kLastUpdateCountKey).toInt(), 2);
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items().front()->outlineTitle(), u"Fresh"_s);
}

// A run that fails and a server that cannot be asked afterwards: the window still shows what
// waits here, and does not say that nothing does.
TEST_F(CBCloudSyncTest, AfterAnErrorTheWindowShowsWhatWaitsLocally)
{
    openDatabase({u"One"_s, u"Two"_s});
    fillServer(1);
    syncedBefore(1);
    for (model::CBCollectible* item : items())
        item->setDirty(true);
    ASSERT_TRUE(document->context()->save());
    document->setDeletedCollectibles({u"S1"_s});
    sync->synchronizeWithCloud();
    ASSERT_EQ(sync->numLocalChanges(), 2);

    // The fault is added after the open-time check has passed, so it hits the run and the state
    // request that follows the error.
    test::FakeCloudFault down;
    down.kind = test::FakeCloudFault::Kind::Drop;
    server.addFault(down);
    alerts.answerNext(0); // "Sync Error"
    alerts.answerNext(0); // "Sync State Failed", asked again after the reset
    sync->syncChanges();
    ASSERT_TRUE(QTest::qWaitFor([this] { return alerts.asked().size() >= 2; }, 20000));
    // Lets the event loop finish what follows the second alert before the counters are read.
    QTest::qWait(20);
    EXPECT_EQ(alerts.asked().at(0).message, u"Sync Error"_s);
    EXPECT_EQ(alerts.asked().at(1).message, u"Sync State Failed"_s);
    // These numbers come from the database alone: two dirty items and one pending delete. They
    // must survive a state request that failed, and the button stays enabled for another try.
    EXPECT_EQ(sync->numLocalChanges(), 2);
    EXPECT_EQ(sync->numLocalDeletes(), 1);
    EXPECT_FALSE(sync->messages().startsWith(u"There are no changes"_s))
        << sync->messages().toStdString();
    EXPECT_TRUE(sync->syncButtonEnabled());
}

// What one database pushes, another database on the account reads back, field by field.
TEST_F(CBCloudSyncTest, EveryPushedFieldIsReadBack)
{
    // The table mixes text and numbers, and the plot holds characters that XML must escape. Values
    // are compared as strings below, so 48 matches whether it comes back as a number or as text.
    const struct {
        const char* key;
        Value value;
    } fields[] = {{"Title", Value(u"Pushed"_s)},
                  {"SubTitle", Value(u"The Sequel"_s)},
                  {"Plot", Value(u"A plot with <markup> & more"_s)},
                  {"NumberOfPages", Value(48)},
                  {"Notes", Value(u"Signed copy"_s)},
                  {"MyRating", Value(7)},
                  {"ISBN", Value(u"9781234567897"_s)},
                  {"IssueExtension", Value(u"B"_s)},
                  {"Quantity", Value(2)}};
    openDatabase({u"Pushed"_s});
    model::CBCollectible* pushed = items().front();
    for (const auto& f : fields)
        pushed->setValueForKey(QString::fromLatin1(f.key), f.value);
    ASSERT_TRUE(document->context()->save());
    sync->synchronizeWithCloud();
    runSync();
    ASSERT_EQ(server.records().size(), 1);

    // A second, empty database of the same account.
    sync.reset();
    document->close();
    // The server and the account name are unchanged, so the new database can only get its comic
    // from the record pushed above.
    openDatabase({});
    sync->synchronizeWithCloud();
    runSync();
    ASSERT_EQ(items().size(), 1u);
    model::CBCollectible* pulled = items().front();
    for (const auto& f : fields)
        EXPECT_EQ(pulled->valueForKey(QString::fromLatin1(f.key)).toString(), f.value.toString())
            << f.key;
}

TEST_F(CBCloudSyncTest, TheWindowlessStatusCounts)
{
    openDatabase({u"One"_s, u"Two"_s});
    bool done = false;
    // Never synced: one cloud change and no request.
    sync->determineCloudSyncStatus([&done] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(sync->numCloudChanges(), 1);
    EXPECT_TRUE(server.requests().isEmpty());

    fillServer(3);
    syncedBefore(1);
    items().front()->setDirty(true);
    done = false;
    sync->determineCloudSyncStatus([&done] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 10000));
    // The cloud's share is the difference of the two counts, 3 on the server less 1 stored, and
    // one item was made dirty here.
    EXPECT_EQ(sync->numCloudChanges(), 2);
    EXPECT_EQ(sync->numLocalChanges(), 1);
}

// The status query's thread belongs to the controller that asked: closing the controller while
// the server is still answering lets the query end first, so nothing of it runs on into the
// application's exit.
TEST_F(CBCloudSyncTest, ClosingWhileTheStatusQueryWaitsEndsTheQueryFirst)
{
    openDatabase({u"One"_s});
    syncedBefore(1);
    test::FakeCloudFault slow;
    slow.kind = test::FakeCloudFault::Kind::Delay;
    // Only the state request is slowed.
    slow.action = u"getsyncstate"_s;
    slow.delayMs = 5000;
    server.addFault(slow);
    // Linux lists one directory per thread of the process here, so the number of entries is the
    // number of running threads.
    const auto runningThreads = [] {
        return QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    // Taken before the query starts, so the query's own thread is not part of the number to return
    // to.
    const qsizetype before = runningThreads();
    bool done = false;
    sync->determineCloudSyncStatus([&done] { done = true; });
    // Closing must happen while the request is open. Without this wait the controller could be
    // gone before the server was ever asked.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return server.actions().contains(u"getsyncstate"_s); }, 5000));

    // Closing gives the request up: it does not wait out the server's five seconds.
    QElapsedTimer closing;
    closing.start();
    sync.reset();
    // The limit lies below both the server's delay of 5000 ms and the fixture's request time-out
    // of 3000 ms, so waiting out either one fails the test.
    EXPECT_LT(closing.elapsed(), 2500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runningThreads() == before; }, 300));
    QTest::qWait(20);
    // The callback belongs to a controller that no longer exists, so it must stay uncalled even
    // after the event loop has run.
    EXPECT_FALSE(done);
}

TEST_F(CBCloudSyncTest, TheComicsCloudRecordComesFromTheCloudWriter)
{
    openDatabase({u"Written"_s});
    model::CBCollectible* item = items().front();
    QString xml;
    EXPECT_NO_THROW(xml = item->getCloudV2XML());
    // The record begins with the comic element itself, with no XML declaration or outer list
    // around it.
    EXPECT_TRUE(xml.startsWith(u"<comic>"_s));
    EXPECT_TRUE(xml.contains(u"<title>Written</title>"_s));
    // The online answer wraps the comic in comicinfo and comiclist, unlike the cloud record. Its
    // bpcomicid must still be found and stored as TAVID.
    EXPECT_NO_THROW(
        item->updateConflictWithSyncItemWithXML(u"<comicinfo><comiclist><comic><bpcomicid>77"
                                                u"</bpcomicid></comic></comiclist></comicinfo>"_s));
    EXPECT_EQ(item->valueForKey(u"TAVID").toString(), u"77"_s);
}

} // namespace
} // namespace cv::sync
