// The add pipeline against the loopback database: details and covers fetched one result at a
// time, a series expanded into its issues, failures skipped without stalling the run, cancel,
// and the temporary image files of every path removed.

#include "ResultFixture.h"

#include "document/UserDefaults.h"
#include "model/core/NotificationCenter.h"
#include "online/CBAddController.h"
#include "online/CBAddTarget.h"
#include "online/CBSearchComic.h"
#include "online/CBSearchResultComic.h"
#include "online/ComicReplyParser.h"
#include "support/http/ReservedPort.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace cv
{
namespace
{

// Records what the pipeline hands the document, with the files present at that moment.
class RecordingTarget : public CBAddTarget
{
public:
    // Holds results of checks, not paths: the tests also expect the temporary folder to be empty
    // after a run, so looking for the files later would find nothing even after a good add.
    struct Added {
        QString onlineId;
        bool hasDetails = false;
        bool frontPresent = false;
        bool backPresent = false;
        bool seriesBackdropPresent = false;
    };

    bool addRootItemWithResultMain(CBSearchResult& result) override
    {
        // The file checks run inside the call, while the result's downloaded images should still
        // be in the temporary folder.
        added.append(
            {result.tavID(), !result.detailXML().isEmpty(), QFile::exists(result.localFrontCover()),
             QFile::exists(result.localBackCover()), QFile::exists(result.localSeriesBackdrop())});
        return accept;
    }
    void performOperationsAfterAdd() override { ++afterAdd; }
    void finishAdding() override { ++finished; }

    QList<Added> added;
    bool accept = true;
    int afterAdd = 0;
    int finished = 0;
};

class AddPipelineTest : public test::ResultFixture
{
protected:
    AddPipelineTest()
        : controller(target, alerts, &notifications)
    {
        // Registered in the constructor body, when finishedNotices already holds its initial 0.
        // The callback captures this, so the handle is kept as a member and goes away with the
        // fixture.
        observer = notifications.addObserver(
            QString::fromLatin1(CBAddController::kFinishedAddingNotification),
            [this](const model::Notification&) { ++finishedNotices; });
    }

    // Issue rows of series 100 as its issue list gives them (without details yet).
    void loadIssues()
    {
        // fixtureReply hands over the reply without adding to server.requests(): the request
        // counts in these tests cover the controller's own queries alone, such as 2 details
        // queries for 2 issues although this list was read first.
        const QString xml = server.fixtureReply(issueListRequest());
        issues = ComicReplyParser::parseXMLSeriesDetails(services, xml, nullptr);
        ASSERT_EQ(issues.size(), 3u);
    }
    // A list request stops after the series number. A details request goes on with the issue
    // number and "en", so after the 8 common items the series sits at index 8, the issue at 9 and
    // the language at 10.
    static test::FakeOnlineRequest issueListRequest()
    {
        test::FakeOnlineRequest request;
        request.path = u"/details.php"_s;
        request.items = commonItems() << u"100"_s;
        return request;
    }
    // The spy has to exist before startAdding, or an early end would be missed. QSignalSpy::wait
    // counts only signals that come while it waits, so a true result also shows that the run did
    // not end inside startAdding. A stalled run gives false after waitMs.
    bool runToEnd(int waitMs = 20000)
    {
        QSignalSpy ended(&controller, &CBAddController::runDidEnd);
        controller.startAdding();
        return ended.wait(waitMs);
    }
    // Matches by the start of the path, so "/images/" counts covers and backdrops together while a
    // full file name counts one image. The count runs from the last clearRequests.
    int requestsTo(const QString& prefix) const
    {
        int count = 0;
        for (const test::FakeOnlineRequest& request : server.requests())
            count += request.path.startsWith(prefix) ? 1 : 0;
        return count;
    }

    // The controller takes the target and the notification center in its constructor, so both are
    // declared before it and outlive it; the observer handle, declared later, is destroyed before
    // the center it is registered with.
    RecordingTarget target;
    model::NotificationCenter notifications;
    CBAddController controller;
    model::ObserverHandle observer;
    int finishedNotices = 0;
    // The queue is handed references to these rows. loadIssues replaces the whole list, so within
    // a test it is called again only once the run before has ended.
    CBSearchResult::Children issues;
};

TEST_F(AddPipelineTest, AnEmptyQueueOnlySaysSo)
{
    // Watches that the run is refused before it begins. The alert is checked straight after
    // startAdding with no wait, so it has to be raised within that call.
    QSignalSpy started(&controller, &CBAddController::runDidStart);
    controller.startAdding();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.front().message, u"Please select new comics to add."_s);
    EXPECT_EQ(alerts.shown.front().informativeText, u"There are no new comics to add."_s);
    EXPECT_EQ(started.size(), 0);
}

TEST_F(AddPipelineTest, IssuesGetTheirDetailsAndCoversOneAtATime)
{
    loadIssues();
    controller.addToQueue(*issues[0]);
    controller.addToQueue(*issues[0]); // once per run
    controller.addToQueue(*issues[1]);
    // Three calls with two different rows give 2: the repeated first issue is not counted again.
    EXPECT_EQ(controller.totalAdds(), 2);
    QList<float> progress;
    QObject::connect(&controller, &CBAddController::progressChanged, [&] {
        // progressChanged may fire several times with the overall value unchanged, for example
        // while one item moves on, so equal neighbours are folded into one entry.
        if (progress.isEmpty() || progress.back() != controller.allItemsProgress())
            progress << controller.allItemsProgress();
    });
    ASSERT_TRUE(runToEnd());

    ASSERT_EQ(target.added.size(), 2);
    EXPECT_EQ(target.added[0].onlineId, u"5001"_s);
    EXPECT_EQ(target.added[1].onlineId, u"5002"_s);
    for (const RecordingTarget::Added& added : std::as_const(target.added)) {
        EXPECT_TRUE(added.hasDetails);
        EXPECT_TRUE(added.frontPresent);
        EXPECT_TRUE(added.backPresent);
    }
    // With two items each finished one adds 1/2. The values 0, 0.5 and 1 are exact in binary
    // floating point, so comparing them with == is sound here.
    EXPECT_EQ(progress, (QList<float>{0.0f, 0.5f, 1.0f}));
    // The server's highest number of requests open at once; 1 shows that details and covers are
    // fetched strictly in turn.
    EXPECT_EQ(server.maxInFlight(), 1);
    EXPECT_EQ(requestsTo(u"/details.php"_s), 2);
    // Two issues with a front and a back cover each make 4 image requests.
    EXPECT_EQ(requestsTo(u"/images/"_s), 4);
    EXPECT_EQ(target.afterAdd, 1);
    EXPECT_EQ(target.finished, 1);
    // The finished notice may be delivered after runDidEnd, so the event loop gets a moment before
    // it is counted. The wait would also let a wrong second notice show up.
    QTest::qWait(50);
    EXPECT_EQ(finishedNotices, 1);
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
}

TEST_F(AddPipelineTest, AnUnexpandedSeriesQueuesItsIssuesInsteadOfItself)
{
    // The row has a number and a title but no issues, which makes the controller ask for the issue
    // list before it can add anything.
    auto rows = ComicReplyParser::parseXMLSearchSeries(
        services,
        u"<data><match><series_id>100</series_id><title>Night Owl</title></match></data>"_s,
        nullptr, ComicQuerySeriesSearch);
    controller.addToQueue(*rows.front());
    ASSERT_TRUE(runToEnd());
    QStringList ids;
    for (const RecordingTarget::Added& added : std::as_const(target.added))
        ids << added.onlineId;
    // The issues arrive in list order, and the series itself never reaches the target: its own
    // number 100 is not among the ids.
    EXPECT_EQ(ids, (QStringList{u"5001"_s, u"5002"_s, u"5003"_s}));
    // Overall progress still has to reach 1 although one queued row turned into three during the
    // run.
    EXPECT_FLOAT_EQ(controller.allItemsProgress(), 1.0f);
}

// Details that cannot be had skip the result with a status line; the run goes on and ends.
TEST_F(AddPipelineTest, AResultWithoutUsableDetailsIsSkipped)
{
    struct Case {
        const char* name;
        // The rule's fields are the fault, a delay in milliseconds, the path it applies to and how
        // many requests it hits.
        test::FakeFaultRule fault;
        int timeoutMs;
        QString status;
    };
    // Each rule hits a single request, so the first issue's details fail and the second issue's
    // succeed. In the time-out case nothing is wrong with the answer itself; it comes after 3000
    // ms while the client gives up after 300.
    const QList<Case> cases = {
        {"garbage",
         {test::FakeFault::Garbage, 0, u"/details.php"_s, 1},
         5000,
         u"Request failed (Server error)"_s},
        {"time-out",
         {test::FakeFault::None, 3000, u"/details.php"_s, 1},
         300,
         u"Request timed out"_s},
        {"empty body",
         {test::FakeFault::EmptyBody, 0, u"/details.php"_s, 1},
         5000,
         u"Request failed (No internet connection?)"_s},
    };
    // One controller serves all cases, so each pass also shows that a run with a skipped result
    // leaves it fit for the next. loadIssues makes new rows, so a didAdd mark from the case before
    // cannot affect this one.
    for (const Case& c : cases) {
        target.added.clear();
        server.clearFaults();
        server.addFault(c.fault);
        setTimeoutMs(c.timeoutMs);
        loadIssues();
        controller.addToQueue(*issues[0]);
        controller.addToQueue(*issues[1]);
        QSignalSpy skipped(&controller, &CBAddController::resultSkipped);
        ASSERT_TRUE(runToEnd()) << c.name;
        ASSERT_EQ(skipped.size(), 1) << c.name;
        // The second argument of resultSkipped is the status text shown for the result.
        EXPECT_EQ(skipped.first().at(1).toString(), c.status) << c.name;
        ASSERT_EQ(target.added.size(), 1) << c.name;
        EXPECT_EQ(target.added[0].onlineId, u"5002"_s) << c.name;
        EXPECT_FALSE(issues[0]->didAdd()) << c.name;
    }
    // Outlasts the 3000 ms delay, so the late answer has had time to arrive before the folder is
    // checked for leftovers.
    QTest::qWait(3100); // the delayed answer of the time-out case
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
}

TEST_F(AddPipelineTest, AResultWithDetailsSkipsTheDetailsQuery)
{
    loadIssues();
    // Takes the reply the server holds for issue 5001 and stores it on the row before queueing, so
    // the controller finds the details already there.
    issues[0]->setDetailXML(server.fixtureReply([] {
        test::FakeOnlineRequest request;
        request.path = u"/details.php"_s;
        request.items = commonItems() << u"100"_s << u"5001"_s << u"en"_s;
        return request;
    }()));
    ASSERT_FALSE(issues[0]->detailXML().isEmpty());
    controller.addToQueue(*issues[0]);
    ASSERT_TRUE(runToEnd());
    // Only the details query is saved; the covers are still downloaded from the addresses in the
    // stored details, as the front cover below shows.
    EXPECT_EQ(requestsTo(u"/details.php"_s), 0);
    ASSERT_EQ(target.added.size(), 1);
    EXPECT_TRUE(target.added[0].frontPresent);
}

// Images over the size cap are skipped; the result is still added, without them.
TEST_F(AddPipelineTest, OversizedImagesAreNotTaken)
{
    // Works on a copy and puts it back whole, so the other limits keep their values. A PNG needs
    // 33 bytes for its signature and header chunk alone, so none fits under a cap of 16.
    TransportLimits limits = environment.limits();
    limits.maxImageBytes = 16;
    environment.setLimits(limits);
    loadIssues();
    controller.addToQueue(*issues[0]);
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(target.added.size(), 1);
    EXPECT_FALSE(target.added[0].frontPresent);
    EXPECT_FALSE(target.added[0].backPresent);
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
}

TEST_F(AddPipelineTest, CancelDuringTheCoversAddsNothingMoreAndLeavesNoFiles)
{
    // Holds the back cover back for 300 ms, which leaves time to see its status line and cancel
    // while that download is still open.
    server.addFault({test::FakeFault::None, 300, u"/images/5001-back.png"_s});
    loadIssues();
    controller.addToQueue(*issues[0]);
    controller.addToQueue(*issues[1]);
    QSignalSpy ended(&controller, &CBAddController::runDidEnd);
    controller.startAdding();
    // Runs the event loop until the pipeline reaches the back cover. By then the first issue's
    // details have been read, since the cover's address comes from them, but the issue has not
    // been handed to the target.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controller.oneItemValue() == u"Downloading back cover..."_s; }, 10000));
    controller.cancel();
    // Checked without waiting: cancel itself emits runDidEnd before it returns.
    EXPECT_EQ(ended.size(), 1);
    // Twice the 300 ms delay, so the held-back cover could still arrive and must neither add the
    // issue nor leave a file.
    QTest::qWait(600);
    EXPECT_TRUE(target.added.isEmpty());
    EXPECT_EQ(finishedNotices, 0);
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
    EXPECT_FALSE(issues[1]->didAdd()); // may be queued again
}

// The series' backdrop comes with an add only when the backdrop setting asks for it.
TEST_F(AddPipelineTest, TheSeriesBackdropFollowsTheBackdropSetting)
{
    // The reply names two backdrops, one inside the series and one of the issue itself, so the
    // test can tell which is fetched. arg replaces every %1 with the server's address in one call.
    server.setReply(u"/details.php"_s,
                    u"<comicinfo><comiclist><comic><bpcomicid>5001</bpcomicid><mainsection>"
                    "<series><displayname>Night Owl</displayname>"
                    "<backdrop>%1/images/series-100.png</backdrop></series></mainsection>"
                    "<coverfront>%1/images/5001-front.png</coverfront>"
                    "<backdrop>%1/images/item-own.png</backdrop>"
                    "</comic></comiclist></comicinfo>"_s.arg(server.baseUrl()));
    for (const int setting : {0, 1}) {
        defaults.setValue(u"kSearchPreferencesDownloadBackdrop"_s, setting);
        // Requests and added rows are cleared on each pass, so the counts below belong to one
        // setting only.
        server.clearRequests();
        target.added.clear();
        loadIssues();
        controller.addToQueue(*issues[0]);
        ASSERT_TRUE(runToEnd()) << setting;
        ASSERT_EQ(target.added.size(), 1) << setting;
        EXPECT_TRUE(target.added[0].frontPresent) << setting;
        EXPECT_EQ(target.added[0].seriesBackdropPresent, setting == 1);
        // The setting doubles as the expected count: 0 asks for no series backdrop, 1 asks for it
        // once. The issue's own backdrop is not requested under either.
        EXPECT_EQ(requestsTo(u"/images/series-100.png"_s), setting);
        EXPECT_EQ(requestsTo(u"/images/item-own.png"_s), 0);
    }
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
}

// Scanned codes come back as series rows that already hold their issues: checked, they hand
// their issues over without asking for the list again.
TEST_F(AddPipelineTest, ASeriesWithItsIssuesLoadedNeedsNoIssueListQuery)
{
    // The code is the fourth item after the 8 common ones, at index 11, with the places between
    // left empty apart from "en".
    const QString exact = server.fixtureReply([] {
        test::FakeOnlineRequest request;
        request.path = u"/searchseries.php"_s;
        request.items = commonItems()
                        << QString() << u"en"_s << QString() << u"76194130012300111"_s;
        return request;
    }());
    ASSERT_FALSE(exact.isEmpty());
    auto rows =
        ComicReplyParser::parseXMLSearchSeries(services, exact, nullptr, ComicQuerySeriesSearch);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(rows.front()->isLoaded());
    rows.front()->setIsChecked(CBSearchResult::Checked);
    controller.addToQueue(*rows.front());
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(target.added.size(), 1);
    EXPECT_EQ(target.added[0].onlineId, u"5001"_s);
    // One details query for the issue; no issue list.
    EXPECT_EQ(requestsTo(u"/details.php"_s), 1);
    for (const test::FakeOnlineRequest& request : server.requests()) {
        if (request.path == u"/details.php"_s) {
            // Index 9 is the issue number. An issue-list request leaves it empty, so 5001 here
            // proves that the one details query was for the issue.
            EXPECT_EQ(request.items.value(9), u"5001"_s) << "an issue list was asked for";
        }
    }
}

// Whatever an issue-list fetch meets, the run moves on to the next result and ends; a series
// whose list failed before is asked for its list again, never for details of no issue.
TEST_F(AddPipelineTest, AFailedIssueListSkipsTheSeriesAndTheRunGoesOn)
{
    struct Case {
        const char* name;
        test::FakeFaultRule fault;
        int timeoutMs;
        QString status;
    };
    // "not XML" is an answer that arrives intact but yields no rows, so its status speaks of
    // missing issues rather than of a failed request.
    const QList<Case> cases = {
        {"garbage",
         {test::FakeFault::Garbage, 0, u"/details.php"_s, 1},
         5000,
         u"Request failed (Server error)"_s},
        {"time-out",
         {test::FakeFault::None, 3000, u"/details.php"_s, 1},
         300,
         u"Request timed out"_s},
        {"not XML", {test::FakeFault::NotXml, 0, u"/details.php"_s, 1}, 5000, u"No issues found"_s},
    };
    for (const Case& c : cases) {
        target.added.clear();
        server.clearFaults();
        server.clearRequests();
        server.addFault(c.fault);
        setTimeoutMs(c.timeoutMs);
        // The title search gives two series rows without issues; the first is series 100, whose
        // list the fault will hit.
        auto rows = ComicReplyParser::parseXMLSearchSeries(services, server.fixtureReply([] {
            test::FakeOnlineRequest request;
            request.path = u"/searchseries.php"_s;
            request.items = commonItems() << u"night"_s;
            return request;
        }()),
                                                           nullptr, ComicQuerySeriesSearch);
        ASSERT_EQ(rows.size(), 2u) << c.name;
        loadIssues();
        controller.addToQueue(*rows[0]);   // its list fails
        controller.addToQueue(*issues[1]); // the run goes on to this one
        QSignalSpy skipped(&controller, &CBAddController::resultSkipped);
        ASSERT_TRUE(runToEnd()) << c.name;
        ASSERT_EQ(skipped.size(), 1) << c.name;
        EXPECT_EQ(skipped.first().at(1).toString(), c.status) << c.name;
        ASSERT_EQ(target.added.size(), 1) << c.name;
        EXPECT_EQ(target.added[0].onlineId, u"5002"_s) << c.name;
        // A failed list is told by the skip status and the summary alone, with no alert to
        // interrupt the run.
        EXPECT_TRUE(alerts.shown.isEmpty()) << c.name;
        EXPECT_EQ(controller.summaryText(), u"1 comic added, 1 left out (%1)"_s.arg(c.status));

        // Added again, the failed series asks for its issue list once more.
        setTimeoutMs(5000);
        // The fault was limited to one request and the first run used it up, so the list now comes
        // through. Clearing the requests makes the new list query the first one recorded.
        server.clearRequests();
        target.added.clear();
        controller.addToQueue(*rows[0]);
        ASSERT_TRUE(runToEnd()) << c.name;
        // All three issues of series 100 are added, 5002 among them, although the run before had
        // already added that issue from another row.
        EXPECT_EQ(target.added.size(), 3) << c.name;
        ASSERT_FALSE(server.requests().isEmpty());
        // From index 8 on: the series number, an empty issue number and the language. The empty
        // middle item is what marks a request for the list instead of for one issue's details.
        EXPECT_EQ(server.requests().first().items.mid(8), QStringList({u"100"_s, u""_s, u"en"_s}))
            << c.name;
    }
    QTest::qWait(3100); // the delayed answer of the time-out case
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
}

// A connection failure ends the run with the query's one alert, not one per queued result.
TEST_F(AddPipelineTest, AConnectionFailureEndsTheRunWithOneAlert)
{
    const test::ReservedPort closed;
    const struct {
        const char* name;
        // Each function breaks the connection in its own way by changing the fixture through
        // references, so it has to run after the loop's resets.
        std::function<void()> arrange;
        QString said;
    } cases[] = {
        {"dropped",
         // Every time: the network layer sends a dropped GET once more.
         [&] {
             // Leaving out the count makes the rule apply to each matching request. With a count
             // of 1 the repeated GET would get through and the run would not fail.
             server.addFault({test::FakeFault::Drop, 0, u"/details.php"_s});
         },
         u"could not be reached"_s},
        {"server down",
         [&] {
             settings.queryHostValue = u"http://127.0.0.1:%1"_s.arg(closed.port());
         },
         u"could not be reached"_s},
        {"no address", [&] { settings.queryHostValue.clear(); },
         u"No address is set for the online database."_s},
    };
    for (const auto& c : cases) {
        loadIssues();
        // The two later cases change the host and leave it changed, so it is set back before
        // arrange. Done after arrange, the reset would undo the failure being set up.
        settings.queryHostValue = server.baseUrl();
        server.clearFaults();
        alerts.shown.clear();
        target.added.clear();
        for (const auto& issue : issues)
            controller.addToQueue(*issue);
        c.arrange();
        ASSERT_TRUE(runToEnd()) << c.name;
        EXPECT_TRUE(target.added.isEmpty()) << c.name;
        EXPECT_FALSE(controller.isRunning()) << c.name;
        // Three issues were queued, yet one alert is shown: the first failed query stops the run
        // instead of being counted as a skip.
        ASSERT_EQ(alerts.shown.size(), 1) << c.name;
        EXPECT_EQ(alerts.shown.first().message, u"Internet Connection Error"_s) << c.name;
        EXPECT_TRUE(alerts.shown.first().informativeText.contains(c.said))
            << alerts.shown.first().informativeText.toStdString();
        EXPECT_TRUE(controller.summaryText().startsWith(u"0 comics added; adding stopped: "_s))
            << controller.summaryText().toStdString();
        EXPECT_TRUE(controller.summaryText().contains(c.said))
            << controller.summaryText().toStdString();
        // No later result is tried.
        QTest::qWait(100);
        EXPECT_EQ(alerts.shown.size(), 1) << c.name;
        for (const auto& issue : issues)
            EXPECT_FALSE(issue->didAdd()) << c.name;
    }
    EXPECT_TRUE(filesInTemporaryFolder().isEmpty());
}

} // namespace
} // namespace cv
