// The engine against the fake cloud, with a delegate that keeps its items in memory.

#include "sync/TAVSyncService.h"
#include "QStringPrinting.h"
#include "support/cloud/FakeCloudServer.h"
#include "sync/TAVSyncServiceDelegate.h"

#include <QMap>
#include <QTest>

#include <gtest/gtest.h>

namespace cv::sync
{
namespace
{

using namespace Qt::StringLiterals;
using test::FakeCloudFault;

// One local comic as the engine may ask for it. A default entry is clean and has no cover;
// addWithSyncItem stores just that for a pulled record.
struct LocalItem {
    bool dirty = false;
    QString coverPath;
    QByteArray coverData;
};

// Plays the application's side of a run. It answers the engine's questions from items, deleted and
// coversWanted, and writes the reported events as short lines into calls, which the tests then
// compare. The three endings, didSync, didCancel and didEncounterError, set ended, and that flag
// is what the tests wait on. Pulled additions and deletions change items; updates and conflicts
// are only noted.
class RecordingDelegate final : public TAVSyncServiceDelegate
{
public:
    // A view on one entry, not a copy: the dirty flag and the cover are looked up in the owner at
    // each call. Once the entry is removed, value() yields a default LocalItem, so the item reads
    // as clean and without a cover. The owner must outlive it.
    class Item final : public TAVSyncableItem
    {
    public:
        Item(RecordingDelegate& owner, QString guid)
            : m_owner(owner)
            , m_guid(std::move(guid))
        {
        }
        QString getGUID() const override { return m_guid; }
        bool getIsDirty() const override { return m_owner.items.value(m_guid).dirty; }
        QString getCloudV2XML() const override
        {
            return u"<comic><hash>%1</hash><title>T</title></comic>"_s.arg(m_guid);
        }
        QString getCoverPath() const override { return m_owner.items.value(m_guid).coverPath; }
        QByteArray getCoverData() const override { return m_owner.items.value(m_guid).coverData; }

    private:
        RecordingDelegate& m_owner;
        QString m_guid;
    };

    QMap<QString, LocalItem> items;
    QStringList deleted;
    QStringList calls;
    QStringList coversWanted;
    // Stays empty unless a run ends in didEncounterError. Tests with several runs reset it
    // together with ended, since run() clears neither.
    std::optional<TAVSyncResponse> error;
    bool ended = false;
    // Lets a test act in the middle of a run, for example cancel it or add a server fault. It is
    // called from inside the delegate callback, so it takes effect before the engine gets control
    // back.
    std::function<void(const QString& call)> onCall;

    void note(const QString& call)
    {
        // The line is stored before the hook runs, and the callbacks change their own state only
        // after note() returns. In a hook for "sent A", A is still dirty; in one for didSync,
        // ended is still false.
        calls << call;
        if (onCall)
            onCall(call);
    }

    void syncServiceWillSync(SyncRunControl&) override { note(u"willSync"_s); }
    void syncServiceDidSync(SyncRunControl&) override
    {
        note(u"didSync"_s);
        ended = true;
    }
    void syncServiceDidCancel(SyncRunControl&) override
    {
        note(u"didCancel"_s);
        ended = true;
    }
    void syncServiceDidUpdateProgress(const QString&, int, int) override {}
    void syncServiceDidEncounterError(SyncRunControl&, const TAVSyncResponse& response) override
    {
        note(u"didEncounterError"_s);
        error = response;
        ended = true;
    }
    QStringList getDirtyGUIDs() override
    {
        QStringList dirty;
        // QMap iterates in key order, so the engine is handed A before B before C. The tests that
        // disturb the first or second update rely on that order.
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            if (it->dirty)
                dirty << it.key();
        return dirty;
    }
    QStringList getDeletedGUIDs() override { return deleted; }
    std::shared_ptr<TAVSyncableItem> getSyncableItemForGUID(const QString& guid) override
    {
        return items.contains(guid) ? std::make_shared<Item>(*this, guid) : nullptr;
    }
    void deleteWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta&) override
    {
        note(u"delete "_s + item.guid);
        items.remove(item.guid);
    }
    void addWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta&) override
    {
        note(u"add "_s + item.guid);
        items.insert(item.guid, {});
    }
    void updateWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta&) override
    {
        note(u"update "_s + item.guid);
    }
    void conflictWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta&) override
    {
        note(u"conflict "_s + item.guid);
    }
    void serverDidUpdateSyncableItem(TAVSyncableItem& item, const TAVSyncMeta& meta) override
    {
        note(u"sent %1 %2"_s.arg(item.getGUID()).arg(meta.updateCount));
        // Keeps the item from being offered as dirty again. operator[] would create an entry for
        // an unknown guid, so this relies on the item still being in the map.
        items[item.getGUID()].dirty = false;
    }
    void serverDidDeleteItemWithGUID(const QString& guid, const TAVSyncMeta&) override
    {
        note(u"removed "_s + guid);
    }
    void serverDidReceiveCoverForSyncableItem(TAVSyncableItem& item,
                                              const TAVSyncMeta& meta) override
    {
        note(u"cover %1 %2"_s.arg(item.getGUID()).arg(meta.updateCount));
    }
    void didReceiveErrorWhileUploadingCoverForItem(TAVSyncableItem& item, const TAVSyncMeta&,
                                                   const QString& message) override
    {
        note(u"cover failed %1 %2"_s.arg(item.getGUID(), message));
    }
    bool shouldUploadCoverForSyncableItem(TAVSyncableItem& item, const TAVSyncCoverInfo&) override
    {
        return coversWanted.contains(item.getGUID());
    }
};

// Joins one engine to one fake server and one recording delegate. The engine is declared last and
// so destroyed first, while the delegate it points to still exists. A test sets up records and
// local items, calls run() with the count the client is supposed to have stored, then compares the
// server's request list with the delegate's calls.
class TAVSyncServiceTest : public testing::Test
{
protected:
    TAVSyncServiceTest()
    {
        // The fatal ASSERT form cannot be used in a constructor, so a failed listen is recorded
        // and the test body still runs.
        EXPECT_TRUE(server.listen());
        server.setAccount(u"reader"_s, u"pw"_s, u"1001"_s);
        engine.setDelegate(&delegate);
        engine.setTimeout(std::chrono::milliseconds(3000));
    }

    TAVSyncParameters parameters(int lastUpdateCount)
    {
        TAVSyncParameters p;
        p.syncURL = QUrl(server.syncUrl());
        p.username = u"reader"_s;
        p.password = u"pw"_s;
        p.lastUpdateCount = lastUpdateCount;
        p.appVersion = TAVSyncParameters::appVersionElement(1, 0, 0);
        return p;
    }

    // Drives one whole run. ended turns true inside a delegate callback, when the engine may still
    // be finishing, so the second wait is needed before it can be started again. A failed ASSERT
    // leaves only this helper, not the calling test. ended is not reset here: a test with several
    // runs must do so first, or the first wait returns at once.
    void run(int lastUpdateCount)
    {
        engine.start(parameters(lastUpdateCount));
        ASSERT_TRUE(QTest::qWaitFor([this] { return delegate.ended; }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !engine.isRunning(); }, 5000));
    }

    // Server records 1..n, so that its count is n.
    void fillServer(int n)
    {
        for (int i = 1; i <= n; ++i)
            server.addRecord(u"S%1"_s.arg(i), u"<comic><hash>S%1</hash></comic>"_s.arg(i));
    }

    test::FakeCloudServer server;
    RecordingDelegate delegate;
    TAVSyncService engine;
};

TEST_F(TAVSyncServiceTest, NothingChangedSendsOneStateRequest)
{
    fillServer(3);
    run(3);
    EXPECT_EQ(server.actions(), QStringList{u"getsyncstate"_s});
    EXPECT_EQ(delegate.calls, (QStringList{u"willSync"_s, u"didSync"_s}));
}

TEST_F(TAVSyncServiceTest, NeverSyncedAgainstAnEmptyCloudAsksForOneChunk)
{
    run(-1);
    EXPECT_EQ(server.actions(), (QStringList{u"getsyncstate"_s, u"getsyncchunk"_s}));
    // The -1 of a client that never synced differs from the empty server's 0, so a chunk is asked
    // for, and the -1 is passed on unchanged as its starting point.
    EXPECT_EQ(server.requests().at(1).afterUSN, -1);
    EXPECT_EQ(delegate.calls.last(), u"didSync"_s);
}

TEST_F(TAVSyncServiceTest, PullsChunksAndSortsEachItem)
{
    fillServer(5);
    server.deleteRecord(u"S2"_s); // 6
    // The first number is records per chunk, the second guids per delete request. Five guids at
    // two a chunk take the three requests counted below.
    server.setChunkSizes(2, 100);
    // The local side covers each way to sort a record: S1 is clean, S3 dirty, S2 held here but
    // deleted on the server, S5 deleted here, and S4 unknown.
    delegate.items.insert(u"S1"_s, {false});
    delegate.items.insert(u"S3"_s, {true});
    delegate.items.insert(u"S2"_s, {false});
    delegate.deleted = {u"S5"_s};
    run(0);
    EXPECT_EQ(server.actions().count(u"getsyncchunk"_s), 3);
    // S3 is dirty: a conflict, then pushed; S5 was deleted here: neither added nor deleted.
    EXPECT_TRUE(delegate.calls.contains(u"update S1"_s));
    EXPECT_TRUE(delegate.calls.contains(u"conflict S3"_s));
    EXPECT_TRUE(delegate.calls.contains(u"add S4"_s));
    EXPECT_TRUE(delegate.calls.contains(u"delete S2"_s));
    EXPECT_FALSE(delegate.calls.contains(u"add S5"_s));
    EXPECT_FALSE(delegate.calls.contains(u"delete S5"_s));
    EXPECT_TRUE(server.actions().contains(u"update"_s));
    EXPECT_TRUE(server.actions().contains(u"delete"_s));
    EXPECT_EQ(delegate.calls.last(), u"didSync"_s);
}

TEST_F(TAVSyncServiceTest, TheWorkedExampleRepullsFromJustBeforeTheMismatch)
{
    fillServer(100);
    delegate.items.insert(u"A"_s, {true, u"/covers/a.jpg"_s, QByteArray("jpegbytes")});
    delegate.items.insert(u"B"_s, {true});
    delegate.coversWanted = {u"A"_s};
    // The state matches at 100, A's update makes the count 101 and its cover 102. Another client
    // then adds 2, so B's update, the second one, lands on 105 where 103 was due.
    server.raiseCountBeforeUpdate(2, 2);
    QStringList logged;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the list and
    // reaches it through a static pointer. The previous handler must be back before logged goes
    // out of scope, or later messages would be written to a dead list.
    static QStringList* sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { *sink << message; });
    run(100);
    qInstallMessageHandler(previous);

    EXPECT_EQ(server.actions(), (QStringList{u"getsyncstate"_s, u"update"_s, u"uploadcover"_s,
                                             u"update"_s, u"getsyncstate"_s, u"getsyncchunk"_s}));
    // The last count that agreed was 102. The re-pull starts one below it, so both requests carry
    // 101.
    EXPECT_EQ(server.requests().at(4).afterUSN, 101);
    EXPECT_EQ(server.requests().at(5).afterUSN, 101);
    EXPECT_TRUE(delegate.calls.contains(u"sent A 101"_s));
    EXPECT_TRUE(delegate.calls.contains(u"cover A 102"_s));
    EXPECT_TRUE(delegate.calls.contains(u"sent B 105"_s));
    EXPECT_EQ(delegate.calls.last(), u"didSync"_s);
    EXPECT_EQ(server.covers().value(u"A"_s), QByteArray("jpegbytes"));
    // Nothing that names the password, its digest or a request body reaches a log.
    for (const QString& line : std::as_const(logged)) {
        EXPECT_FALSE(line.contains(u"pw"_s)) << line.toStdString();
        EXPECT_FALSE(line.contains(server.requests().at(0).passwordDigest)) << line.toStdString();
        EXPECT_FALSE(line.contains(u"q="_s)) << line.toStdString();
        EXPECT_FALSE(line.contains(u"<pelmora>"_s)) << line.toStdString();
    }
}

TEST_F(TAVSyncServiceTest, ACancelDuringThePushStillRepullsThenReportsTheCancel)
{
    fillServer(100);
    delegate.items.insert(u"A"_s, {true});
    delegate.items.insert(u"B"_s, {true});
    delegate.items.insert(u"C"_s, {true});
    server.raiseCountBeforeUpdate(1, 2);
    delegate.onCall = [this](const QString& call) {
        if (call.startsWith(u"sent A"_s))
            engine.cancel(false);
    };
    run(100);
    EXPECT_EQ(server.actions(), (QStringList{u"getsyncstate"_s, u"update"_s, u"getsyncstate"_s}));
    // A was due 101 but got 103. The last count that agreed was 100, so the state request carries
    // 99. The cancel then ends the run: no chunk is fetched, and B and C are never sent.
    EXPECT_EQ(server.requests().at(2).afterUSN, 99);
    EXPECT_EQ(delegate.calls.last(), u"didCancel"_s);
}

TEST_F(TAVSyncServiceTest, TransportFailuresEndInAnErrorWithTheirMessage)
{
    const struct {
        FakeCloudFault::Kind kind;
        const char* message; // part of the reported message
    } cases[] = {{FakeCloudFault::Kind::EmptyBody, "Server error"},
                 {FakeCloudFault::Kind::Drop, "closed"},
                 {FakeCloudFault::Kind::Delay, "timed out"},
                 {FakeCloudFault::Kind::NotXml, "Invalid XML received"},
                 {FakeCloudFault::Kind::IsError, "Server refused the request"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Faults, requests, ended and error would otherwise carry over from the case before. calls
        // keeps growing, so nothing here compares it.
        server.clearFaults();
        server.clearRequests();
        delegate.ended = false;
        delegate.error.reset();
        FakeCloudFault fault;
        fault.kind = c.kind;
        fault.action = u"getsyncstate"_s;
        fault.delayMs = 1500;
        server.addFault(fault);
        // Well below the 1500 ms delay, so the Delay case runs into the timeout instead of getting
        // a late reply.
        engine.setTimeout(std::chrono::milliseconds(400));
        run(0);
        ASSERT_TRUE(delegate.error.has_value());
        EXPECT_TRUE(delegate.error->isError);
        EXPECT_TRUE(delegate.error->responseMessage.contains(QString::fromUtf8(c.message),
                                                             Qt::CaseInsensitive))
            << delegate.error->responseMessage.toStdString();
        EXPECT_EQ(server.actions().count(u"update"_s), 0);
    }
}

TEST_F(TAVSyncServiceTest, TheFirstErrorStaysTheResultWhenTheRepullSucceeds)
{
    fillServer(10);
    delegate.items.insert(u"A"_s, {true});
    delegate.items.insert(u"B"_s, {true});
    server.raiseCountBeforeUpdate(1, 1);
    FakeCloudFault refused;
    refused.kind = FakeCloudFault::Kind::IsError;
    refused.action = u"update"_s;
    refused.count = 1;
    // The fault is added only once A has been accepted, so it hits B's update, and a count of 1
    // limits it to that request. A was due 11 but got 12, which is what brings on the re-pull
    // after the failure.
    delegate.onCall = [this, refused](const QString& call) {
        if (call.startsWith(u"sent A"_s))
            server.addFault(refused);
    };
    run(10);
    // The re-pull's state request worked, yet the run failed on B.
    EXPECT_EQ(server.actions().count(u"getsyncstate"_s), 2);
    ASSERT_TRUE(delegate.error.has_value());
    EXPECT_EQ(delegate.error->responseMessage, u"Server refused the request"_s);
    EXPECT_EQ(delegate.calls.last(), u"didEncounterError"_s);
}

TEST_F(TAVSyncServiceTest, AChunkThatDoesNotRaiseTheCountEndsTheRun)
{
    // Without a higher count in the reply the engine has no new place to ask from, and repeating
    // the old request could go on for ever. Both variants must therefore end after a single chunk
    // request.
    for (FakeCloudFault::Kind kind :
         {FakeCloudFault::Kind::NoHighUSN, FakeCloudFault::Kind::StuckHighUSN}) {
        SCOPED_TRACE(int(kind));
        server.clearFaults();
        server.clearRequests();
        delegate.ended = false;
        delegate.error.reset();
        fillServer(3);
        FakeCloudFault fault;
        fault.kind = kind;
        fault.action = u"getsyncchunk"_s;
        server.addFault(fault);
        run(0);
        EXPECT_EQ(server.actions().count(u"getsyncchunk"_s), 1);
        ASSERT_TRUE(delegate.error.has_value());
        EXPECT_EQ(delegate.calls.last(), u"didEncounterError"_s);
    }
}

TEST_F(TAVSyncServiceTest, AChunkCutOffAfterAnOpeningTagEndsTheRunUnapplied)
{
    // The whole reply is then no document: nothing of it is applied, and the stored count stays
    // where it was, so the next run asks again.
    fillServer(2);
    FakeCloudFault cut;
    cut.kind = FakeCloudFault::Kind::CutChunk;
    cut.action = u"getsyncchunk"_s;
    server.addFault(cut);
    run(0);
    EXPECT_FALSE(delegate.calls.contains(u"add S1"_s));
    ASSERT_TRUE(delegate.error.has_value());
    EXPECT_EQ(delegate.error->responseMessage, u"Invalid XML received"_s);
}

TEST_F(TAVSyncServiceTest, AChunkCutShortAfterAWholeRecordIsAskedForAgain)
{
    // Each row: the records on the server, the chunk size, and the chunks that come without
    // their last record. Every record arrives once.
    const struct {
        const char* name;
        int records;
        int chunkSize;
        int shortChunks;
    } cases[] = {{"the only chunk", 3, 100, 1},
                 {"the first of several", 5, 2, 1},
                 {"two in a row", 5, 2, 2}};
    // Each row gets its own server, delegate and engine, since counts and calls left from an
    // earlier row would spoil the exact numbers. run() is bound to the fixture's engine, so its
    // two waits are repeated here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeCloudServer fresh;
        ASSERT_TRUE(fresh.listen());
        fresh.setAccount(u"reader"_s, u"pw"_s, u"1001"_s);
        fresh.setChunkSizes(c.chunkSize, 100);
        for (int i = 1; i <= c.records; ++i)
            fresh.addRecord(u"S%1"_s.arg(i), u"<comic><hash>S%1</hash></comic>"_s.arg(i));
        FakeCloudFault cut;
        cut.kind = FakeCloudFault::Kind::ShortChunk;
        cut.action = u"getsyncchunk"_s;
        // A value of 2 shortens two chunk replies in succession, so the engine has to recover more
        // than once in the same run.
        cut.count = c.shortChunks;
        fresh.addFault(cut);
        RecordingDelegate local;
        TAVSyncService second;
        second.setDelegate(&local);
        TAVSyncParameters p = parameters(0);
        p.syncURL = QUrl(fresh.syncUrl());
        second.start(p);
        ASSERT_TRUE(QTest::qWaitFor([&local] { return local.ended; }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&second] { return !second.isRunning(); }, 5000));
        // A record that was skipped would count 0 and one applied twice would count 2. The total
        // after the loop also rules out adds for other guids.
        for (int i = 1; i <= c.records; ++i)
            EXPECT_EQ(local.calls.count(u"add S%1"_s.arg(i)), 1) << i;
        EXPECT_EQ(local.calls.filter(u"add "_s).size(), c.records);
        EXPECT_EQ(local.calls.last(), u"didSync"_s);
    }
}

TEST_F(TAVSyncServiceTest, AnotherClientWritingDuringTheFirstPushAfterAClearIsPulled)
{
    // After a clear the stored count is 0 and the cloud is empty: the first push expects 1.
    delegate.items.insert(u"A"_s, {true});
    // The count goes from 0 to 1 just before A arrives, so A gets 2.
    server.raiseCountBeforeUpdate(1, 1);
    run(0);
    const QStringList actions = server.actions();
    EXPECT_EQ(actions,
              (QStringList{u"getsyncstate"_s, u"update"_s, u"getsyncstate"_s, u"getsyncchunk"_s}))
        << actions.join(u' ').toStdString();
    ASSERT_EQ(server.requests().size(), 4);
    // One below the last agreed count would be -1, the value of a client that never synced; the
    // request stays at 0 instead.
    EXPECT_EQ(server.requests().at(3).afterUSN, 0);
    QStringList added;
    for (const QString& call : std::as_const(delegate.calls))
        if (call.startsWith(u"add "_s))
            added << call;
    // Only the other client's record may be new, as A is already among the local items.
    EXPECT_EQ(added.size(), 1) << delegate.calls.join(u' ').toStdString();
    EXPECT_EQ(delegate.calls.last(), u"didSync"_s);
}

TEST_F(TAVSyncServiceTest, DeletionsGoInBlocksAndABlockSizeBelowOneSendsOne)
{
    fillServer(1);
    delegate.deleted = {u"D1"_s, u"D2"_s, u"D3"_s, u"D4"_s, u"D5"_s};
    server.setChunkSizes(100, 2);
    run(1);
    // Five guids in blocks of two go as 2, 2 and 1.
    EXPECT_EQ(server.actions().count(u"delete"_s), 3);
    EXPECT_EQ(delegate.calls.count(u"removed D5"_s), 1);

    server.clearRequests();
    delegate.ended = false;
    delegate.calls.clear();
    // No callback empties deleted, so the second run offers the same five guids again. With a
    // block size of 0 they must all go in one request.
    server.setChunkSizes(100, 0);
    TAVSyncService second;
    second.setDelegate(&delegate);
    // Starting from the server's present count makes the state match, so nothing is pulled and the
    // delete is the last request.
    second.start(parameters(server.updateCount()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return delegate.ended; }, 20000));
    EXPECT_EQ(server.actions().count(u"delete"_s), 1);
    EXPECT_EQ(server.requests().last().hashes.size(), 5);
}

TEST_F(TAVSyncServiceTest, ACoverOfAnUnknownTypeIsReportedAndTheRunGoesOn)
{
    fillServer(1);
    delegate.items.insert(u"A"_s, {true, u"/covers/a.tiff"_s, QByteArray("x")});
    delegate.items.insert(u"B"_s, {true});
    delegate.coversWanted = {u"A"_s};
    run(1);
    EXPECT_TRUE(delegate.calls.contains(u"cover failed A Invalid mime type for current image"_s));
    // A's update takes 2 and its rejected cover takes no count, so B gets 3; an accepted cover
    // would have made it 4.
    EXPECT_TRUE(delegate.calls.contains(u"sent B 3"_s));
    EXPECT_EQ(delegate.calls.last(), u"didSync"_s);
}

TEST_F(TAVSyncServiceTest, ACoverSlowerThanARequestStillArrives)
{
    // The server files a cover for longer than any request may take; the upload waits for it.
    engine.setTimeout(std::chrono::milliseconds(400));
    delegate.items.insert(u"A"_s, {true, u"/covers/a.jpg"_s, QByteArray("jpegbytes")});
    delegate.coversWanted = {u"A"_s};
    FakeCloudFault slow;
    slow.kind = FakeCloudFault::Kind::Delay;
    slow.action = u"uploadcover"_s;
    slow.delayMs = 1500;
    server.addFault(slow);
    run(0);
    EXPECT_TRUE(delegate.calls.contains(u"cover A 2"_s)) << delegate.calls.join(u' ').toStdString();
    EXPECT_EQ(server.covers().value(u"A"_s), QByteArray("jpegbytes"));
    EXPECT_EQ(delegate.calls.last(), u"didSync"_s);
}

TEST_F(TAVSyncServiceTest, ASecondStartWhileRunningIsRefused)
{
    fillServer(1);
    FakeCloudFault slow;
    slow.kind = FakeCloudFault::Kind::Delay;
    slow.delayMs = 300;
    server.addFault(slow);
    // No turn of the event loop lies between the two calls, so the first run is still waiting for
    // its reply when the second start comes.
    engine.start(parameters(0));
    engine.start(parameters(0));
    ASSERT_TRUE(QTest::qWaitFor([this] { return delegate.ended; }, 20000));
    EXPECT_EQ(delegate.calls.count(u"willSync"_s), 1);
}

} // namespace
} // namespace cv::sync
