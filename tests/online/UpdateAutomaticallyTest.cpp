// The automatic update without its window, through the real transport against the fake server:
// one detail query after another, each applied before the next starts, a failure ending the run.

#include "online/OnlineFixture.h"

#include "online/CBSearchComic.h"
#include "online/UpdateApplier.h"
#include "online/UpdateAutomaticallyController.h"
#include "support/ui/ManualScheduler.h"

#include <QTimer>

namespace cv::test
{
namespace
{

// Applies nothing, but records what it was given, answers whether the item "changed" from a
// list, and finishes later, as cover downloads do.
class RecordingApplier final : public UpdateApplier
{
public:
    // Keeps only a reference to the server, so the server must outlive the applier. In the fixture
    // below it does, being part of the base class.
    explicit RecordingApplier(const FakeOnlineServer& server)
        : m_server(server)
    {
    }

    QStringList applied;
    // How many requests the server had recorded when each apply began. With one query at a time,
    // the nth entry is n.
    QList<int> requestsSeenAtApply;
    // IDs reported as changed; an item not listed here is still recorded as applied but answers
    // false.
    QStringList changedIDs;
    // Zero or more goes through a timer, so the answer comes only once the event loop runs again.
    // A negative value answers before applyDetails() returns.
    int finishAfterMs = 20;
    // Optional hook called in the middle of applyDetails(), after the item is recorded and before
    // its answer is given, so a test can look at the controller in that state.
    std::function<void()> whileApplying;

    QString itemTitle(const CBSearch& search) const override
    {
        // The cast is unchecked and holds because every search queued in these tests comes from
        // CBSearchComic::newSearchWithType().
        const auto& comic = static_cast<const CBSearchComic&>(search);
        return comic.issueTitle();
    }

    void applyDetails(CBSearch& search, Done done) override
    {
        const QString id = static_cast<CBSearchComic&>(search).comicID();
        applied << id;
        // Counted before done is called, since done may let the next query start and that request
        // must not be included.
        requestsSeenAtApply << static_cast<int>(m_server.requests().size());
        if (whileApplying)
            whileApplying();
        // Decided now and captured by value, so a test that edits changedIDs during the delay does
        // not alter an answer already on its way.
        const bool changed = changedIDs.contains(id);
        if (finishAfterMs < 0) {
            done(changed);
            return;
        }
        // The lambda holds its own copy of done, because the parameter is gone by the time the
        // timer fires.
        QTimer::singleShot(finishAfterMs, [done, changed] { done(changed); });
    }

private:
    const FakeOnlineServer& m_server;
};

// Joins the recording applier and a hand-driven scheduler to a controller, with the server and
// environment taken from OnlineFixture. Some tests use the controller member; those that need
// several runs build their own on the same scheduler and applier.
class UpdateAutomaticallyTest : public OnlineFixture
{
protected:
    UpdateAutomaticallyTest()
        : applier(server)
        , controller(scheduler, applier)
    {
    }

    // Queues one detail query for each ID, in order. The title given here, such as "Issue 5001",
    // is what the progress line later shows.
    void queue(const QStringList& comicIDs)
    {
        for (const QString& id : comicIDs)
            controller.addToSearchQueue(CBSearchComic::newSearchWithType(
                environment, ComicQueryDetailsForUpdate,
                {{QStringLiteral("seriesID"), QStringLiteral("100")},
                 {QStringLiteral("comicID"), id},
                 {QStringLiteral("issueTitle"), QStringLiteral("Issue %1").arg(id)}}));
    }

    // Runs the queue to its end; false when it did not end in time.
    bool runToEnd()
    {
        // The spy has to exist before the start, or an end signalled during startSearching() would
        // be missed.
        QSignalSpy ended(&controller, &UpdateAutomaticallyController::ended);
        controller.startSearching();
        // The count is tested first because wait() only notices signals that arrive after it is
        // called.
        return ended.count() == 1 || ended.wait(10000);
    }

    // The comic ID is read from item 9 of each recorded request, in order of arrival. A request
    // without that item adds an empty string, which makes a comparison with the expected IDs fail.
    QStringList requestedComicIDs() const
    {
        QStringList ids;
        for (const FakeOnlineRequest& request : server.requests())
            ids << request.items.value(9);
        return ids;
    }

    // The order of these three matters: the controller is built from the first two, so it must be
    // declared after them, and it is then destroyed before them.
    ManualScheduler scheduler;
    RecordingApplier applier;
    UpdateAutomaticallyController controller;
};

TEST_F(UpdateAutomaticallyTest, NothingLinkedEndsAMomentLaterWithNothingUpdated)
{
    QSignalSpy ended(&controller, &UpdateAutomaticallyController::ended);
    controller.startSearching();
    // Even an empty queue does not end the run inside startSearching(). The manual clock moves
    // only through advance(), so the end is pinned to exactly 10 ms: nothing at 9, one signal
    // after one more.
    EXPECT_EQ(ended.count(), 0);
    scheduler.advance(std::chrono::milliseconds(9));
    EXPECT_EQ(ended.count(), 0);
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(controller.reportTitle(), QStringLiteral("No Items Updated"));
    EXPECT_EQ(controller.reportMessage(), QStringLiteral("All items up to date. Nothing updated."));

    QSignalSpy close(&controller, &UpdateAutomaticallyController::closeRequested);
    controller.reportAnswered();
    ASSERT_EQ(close.count(), 1);
    // The argument tells whether anything was updated: false here, true in the cancel test, where
    // one item changed.
    EXPECT_FALSE(close.first().at(0).toBool());
}

TEST_F(UpdateAutomaticallyTest, QueriesRunOneAtATimeEachAppliedBeforeTheNext)
{
    // The run line counts items retrieved and the message counts items changed. The third row
    // keeps them apart: three retrieved, only 5002 changed, so "3 Items retrieved" goes with "1
    // item updated successfully."
    const struct {
        QStringList ids;
        QStringList changed;
        const char* runLine;
        const char* title;
        const char* message;
    } cases[] = {
        {{"5001"}, {"5001"}, "1 Item retrieved", "Items Updated", "1 item updated successfully."},
        {{"5001", "5002"},
         {"5001", "5002"},
         "2 Items retrieved",
         "Items Updated",
         "2 items updated successfully."},
        {{"5001", "5002", "5003"},
         {"5002"},
         "3 Items retrieved",
         "Items Updated",
         "1 item updated successfully."},
        {{"5001", "5002"},
         {},
         "2 Items retrieved",
         "No Items Updated",
         "All items up to date. Nothing updated."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runLine);
        // The server and applier are shared by the rows, so without clearing, the second row would
        // still see 5001 from the first.
        server.clearRequests();
        applier.applied.clear();
        applier.requestsSeenAtApply.clear();
        applier.changedIDs = c.changed;
        UpdateAutomaticallyController run(scheduler, applier);
        for (const QString& id : c.ids)
            run.addToSearchQueue(CBSearchComic::newSearchWithType(
                environment, ComicQueryDetailsForUpdate,
                {{QStringLiteral("seriesID"), QStringLiteral("100")},
                 {QStringLiteral("comicID"), id}}));
        EXPECT_EQ(run.totalSearches(), c.ids.size());
        QSignalSpy ended(&run, &UpdateAutomaticallyController::ended);
        run.startSearching();
        ASSERT_TRUE(ended.wait(10000));

        EXPECT_EQ(applier.applied, c.ids);
        // The next query went out only after the previous item was applied.
        QList<int> expectedSeen;
        // Three items give 1, 2, 3. Had the second query gone out before the first item was
        // applied, the first entry would be 2.
        for (int i = 1; i <= c.ids.size(); ++i)
            expectedSeen << i;
        EXPECT_EQ(applier.requestsSeenAtApply, expectedSeen);
        EXPECT_EQ(server.maxInFlight(), 1);
        EXPECT_EQ(requestedComicIDs(), c.ids);
        EXPECT_EQ(run.allItemsValue(), QString::fromUtf8(c.runLine));
        EXPECT_FLOAT_EQ(run.allItemsProgress(), 1.0f);
        EXPECT_EQ(run.itemsProcessed(), c.ids.size());
        EXPECT_EQ(run.reportTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(run.reportMessage(), QString::fromUtf8(c.message));
    }
}

TEST_F(UpdateAutomaticallyTest, LinesFollowTheQueryInFlight)
{
    queue({QStringLiteral("5001"), QStringLiteral("5002")});
    QStringList itemLines;
    QList<float> runBars;
    QObject::connect(&controller, &UpdateAutomaticallyController::changed, [&] {
        // The signal may come several times with the same values, so only changes are recorded.
        // Comparing with the last entry alone keeps the second "Searching", which belongs to the
        // second item.
        if (itemLines.isEmpty() || itemLines.last() != controller.oneItemValue())
            itemLines << controller.oneItemValue();
        if (runBars.isEmpty() || runBars.last() != controller.allItemsProgress())
            runBars << controller.allItemsProgress();
    });
    EXPECT_EQ(controller.statusValue(), QStringLiteral("Idle"));
    EXPECT_EQ(controller.oneItemValue(), QStringLiteral("Initializing"));
    // Runs inside applyDetails(), the only point where these tests can observe the "Updating"
    // state from within.
    applier.whileApplying = [&] {
        EXPECT_EQ(controller.statusValue(), QStringLiteral("Updating"));
        EXPECT_FALSE(controller.isSpinning());
    };
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(itemLines, (QStringList{"Searching", "Downloading details for: Issue 5001",
                                      "Updating details", "Searching",
                                      "Downloading details for: Issue 5002", "Updating details"}));
    // Two items move the bar in halves. These values are exact as floats, so the lists can be
    // compared directly.
    EXPECT_EQ(runBars, (QList<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_FALSE(controller.showIndicator());
}

// A failed query ends the run at once: items not yet queried keep their values.
TEST_F(UpdateAutomaticallyTest, AFailureEndsTheRunAtOnce)
{
    // Only the first row has a delay: 30000 ms against a time-out of 2000 ms, so the query gives
    // up long before its answer.
    const struct {
        FakeFault fault;
        int delayMs;
        const char* itemLine;
    } cases[] = {
        {FakeFault::None, 30000, "Search timed out"},
        {FakeFault::Drop, 0, "Search failed"},
        {FakeFault::EmptyBody, 0, "Search failed"},
        {FakeFault::Garbage, 0, "Server error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itemLine);
        // The time-out is short only where it is what ends the run, and long enough that the
        // first answer comes in time in a slowed process; the held answer would come far later.
        setTimeoutMs(c.delayMs > 0 ? 2000 : 10000);
        server.clearRequests();
        server.clearFaults();
        // Rules are used in the order added. This one answers a single detail request normally, so
        // 5001 succeeds and the fault first meets 5002.
        server.addFault({FakeFault::None, 0, QStringLiteral("/details.php"), 1});
        // Every later request fails: the network layer may try a dropped GET again.
        server.addFault({c.fault, c.delayMs, QStringLiteral("/details.php"), -1});
        applier.applied.clear();
        applier.changedIDs = {QStringLiteral("5001")};
        UpdateAutomaticallyController run(scheduler, applier);
        for (const char* id : {"5001", "5002", "5003"})
            run.addToSearchQueue(CBSearchComic::newSearchWithType(
                environment, ComicQueryDetailsForUpdate,
                {{QStringLiteral("comicID"), QString::fromLatin1(id)}}));
        QSignalSpy ended(&run, &UpdateAutomaticallyController::ended);
        run.startSearching();
        ASSERT_TRUE(ended.wait(10000));
        EXPECT_EQ(applier.applied, QStringList{"5001"});
        EXPECT_EQ(run.oneItemValue(), QString::fromUtf8(c.itemLine));
        // Checked by presence instead of as a whole list, because a dropped request for 5002 may
        // be recorded more than once.
        EXPECT_FALSE(requestedComicIDs().contains(QStringLiteral("5003")));
        EXPECT_TRUE(requestedComicIDs().contains(QStringLiteral("5002")));
        // The report counts the item changed before the failure and says what stopped the run.
        const QString report = run.reportMessage();
        // Only the two ends are compared, as the reason between them differs from row to row.
        EXPECT_TRUE(report.startsWith(QStringLiteral("The update stopped: ")) &&
                    report.endsWith(QStringLiteral(" 1 item updated.")))
            << report.toStdString();
        EXPECT_EQ(run.reportTitle(), QStringLiteral("Update Stopped"));
        // Nothing more goes out once the run has ended.
        QSignalSpy later(&server, &FakeOnlineServer::requestReceived);
        EXPECT_FALSE(later.wait(100));
        // The wait above kept the event loop running, so a second end signal would have been
        // counted here.
        EXPECT_EQ(ended.count(), 1);
    }
}

TEST_F(UpdateAutomaticallyTest, CancelLetsTheQueryInFlightBeAppliedAndStopsThere)
{
    queue({QStringLiteral("5001"), QStringLiteral("5002"), QStringLiteral("5003"),
           QStringLiteral("5004"), QStringLiteral("5005")});
    applier.changedIDs = {QStringLiteral("5001")};
    QSignalSpy ended(&controller, &UpdateAutomaticallyController::ended);
    controller.startSearching();
    // Cancelled before control returns to the event loop, with four of the five items still
    // waiting. The first is nevertheless fetched, applied and counted.
    controller.cancel();
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(applier.applied, QStringList{"5001"});
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(controller.allItemsValue(), QStringLiteral("1 Item retrieved"));
    // A cancelled run still ends with a full bar, not at the 0.2 that one item of five would give.
    EXPECT_FLOAT_EQ(controller.allItemsProgress(), 1.0f);
    EXPECT_EQ(controller.reportTitle(), QStringLiteral("Items Updated"));

    QSignalSpy close(&controller, &UpdateAutomaticallyController::closeRequested);
    controller.reportAnswered();
    // Answering the report leaves nothing queued, including the four items that were never
    // requested.
    EXPECT_EQ(controller.queuedCount(), 0);
    ASSERT_EQ(close.count(), 1);
    EXPECT_TRUE(close.first().at(0).toBool());
}

// Covers arrive while the event loop runs; the run waits for them without blocking it.
TEST_F(UpdateAutomaticallyTest, ApplyingKeepsTheEventLoopRunning)
{
    queue({QStringLiteral("5001"), QStringLiteral("5002")});
    applier.finishAfterMs = 200;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    // Restarts the count at each item, so the final value covers only the time from the second
    // apply on. In 200 ms a 10 ms ticker could fire about 20 times; asking for 5 leaves room for a
    // slow machine, while a blocking wait would give almost none.
    applier.whileApplying = [&] { ticks = 0; };
    ASSERT_TRUE(runToEnd());
    EXPECT_GE(ticks, 5);
    EXPECT_EQ(applier.requestsSeenAtApply, (QList<int>{1, 2}));

    // A Done answered at once works as well.
    server.clearRequests();
    applier.applied.clear();
    applier.requestsSeenAtApply.clear();
    applier.finishAfterMs = -1;
    // An empty function is skipped by applyDetails(), so the second run goes without the hook.
    applier.whileApplying = nullptr;
    UpdateAutomaticallyController run(scheduler, applier);
    run.addToSearchQueue(CBSearchComic::newSearchWithType(environment, ComicQueryDetailsForUpdate,
                                                          {{QStringLiteral("comicID"), "5001"}}));
    run.addToSearchQueue(CBSearchComic::newSearchWithType(environment, ComicQueryDetailsForUpdate,
                                                          {{QStringLiteral("comicID"), "5002"}}));
    QSignalSpy ended(&run, &UpdateAutomaticallyController::ended);
    run.startSearching();
    ASSERT_TRUE(ended.wait(10000));
    // Here each answer arrives while applyDetails() is still on the stack, and the run must still
    // go on to the second item, in order.
    EXPECT_EQ(applier.applied, (QStringList{"5001", "5002"}));
}

} // namespace
} // namespace cv::test
