// Result codes through the real transport against the fake server: connection failures, time-out,
// cancel, unreadable and short replies, error statuses with a body.

#include "OnlineFixture.h"

#include "online/CBSearchComic.h"
#include "online/OnlineTexts.h"
#include "support/http/ReservedPort.h"

#include <QTest>

namespace cv::test
{
namespace
{

// Each test gets its own fixture, so faults, settings and limits set in one test do not reach the
// next.
class ResultCodesTest : public OnlineFixture
{
protected:
    // Tests change host, time-out and limits before they call this, so it makes no difference
    // whether a search reads them when built or when started.
    std::unique_ptr<CBSearchComic> barcodeSearch()
    {
        return CBSearchComic::newSearchWithType(
            environment, ComicQuerySeriesSearch,
            {{"barcode", "76194130012300111"}, {"language", "en"}});
    }

    // A port on 127.0.0.1 where nothing listens.
    const ReservedPort closed;
};

// expectAlert stands apart from expectedCode because the code alone does not decide it:
// DroppedConnection and EmptyBody both end as SearchFailed, but only the first raises an alert.
struct CodeCase {
    const char* name;
    FakeFaultRule fault;
    int timeoutMs;
    int expectedCode;
    bool expectAlert;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CodeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class FaultCodeTest : public ResultCodesTest, public ::testing::WithParamInterface<CodeCase>
{
};

TEST_P(FaultCodeTest, FaultEndsWithItsCode)
{
    const CodeCase& c = GetParam();
    server.addFault(c.fault);
    setTimeoutMs(c.timeoutMs);
    auto search = barcodeSearch();
    // A spy records only what is emitted after it is made, so it has to exist before the search
    // runs.
    QSignalSpy failed(search.get(), &CBSearch::connectionDidFail);

    EXPECT_EQ(run(*search), c.expectedCode);

    // The alert and the connectionDidFail signal go together: both come once or neither comes.
    EXPECT_EQ(alerts.shown.size(), c.expectAlert ? 1 : 0);
    EXPECT_EQ(failed.size(), c.expectAlert ? 1 : 0);
    // These hold for each code in the table: a search that failed or timed out still counts as
    // searched. A cancelled one does not, see CancelReportsCodeThreeOnceAndStopsTheTransport.
    EXPECT_FALSE(search->isSearching());
    EXPECT_TRUE(search->isSearched());
    EXPECT_EQ(search->searchStatus(), QString::fromLatin1(OnlineTexts::kProcessing));
}

// The delay and the time-out decide between them: 100 ms against 5000 lets the reply in, while
// 3000 ms against 200 ends as SearchTimedOut. DropAfterTimeOut shows that the first event wins,
// since the drop due at 3000 ms can no longer turn the result into SearchFailed or raise an alert.
// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultCodeTest,
    ::testing::Values(
        CodeCase{"PlainReply", {}, 5000, SearchDone, false},
        CodeCase{"DelayWithinTimeOut", {FakeFault::None, 100}, 5000, SearchDone, false},
        CodeCase{"DroppedConnection", {FakeFault::Drop}, 5000, SearchFailed, true},
        CodeCase{"DelayPastTimeOut", {FakeFault::None, 3000}, 200, SearchTimedOut, false},
        CodeCase{"DropAfterTimeOut", {FakeFault::Drop, 3000}, 200, SearchTimedOut, false},
        CodeCase{"Garbage", {FakeFault::Garbage}, 5000, SearchServerError, false},
        CodeCase{"EmptyBody", {FakeFault::EmptyBody}, 5000, SearchFailed, false},
        CodeCase{"Http500WithBody", {FakeFault::Http500}, 5000, SearchDone, false}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return info.param.name; });

TEST_F(ResultCodesTest, ErrorStatusWithBodyIsAReply)
{
    // The status alone does not make a failure: the 500 comes with a normal body, which is parsed,
    // kept and matched like that of a successful reply.
    server.addFault({FakeFault::Http500});
    auto search = barcodeSearch();
    ASSERT_EQ(run(*search), SearchDone);
    EXPECT_EQ(search->lastHttpStatus(), 500);
    EXPECT_TRUE(search->resultXML().contains(QStringLiteral("<barcodematch>true</barcodematch>")));
    EXPECT_TRUE(search->isExactMatch());
    EXPECT_TRUE(search->isResultExactMatch());
}

TEST_F(ResultCodesTest, RefusedPortFailsWithConnectionAlertAndHelpPage)
{
    const quint16 port = closed.port();
    settings.queryHostValue = QStringLiteral("http://127.0.0.1:%1").arg(port);
    auto search = barcodeSearch();
    QSignalSpy failed(search.get(), &CBSearch::connectionDidFail);
    QSignalSpy finished(search.get(), &CBSearch::searchDidFinish);
    // The add run hears of the failure before the user sees the alert.
    int alertsWhenFailed = -1;
    // The lambda runs directly inside the emit, so it records how many alerts had been shown at
    // that moment. The start value -1 tells "never called" apart from the expected 0.
    QObject::connect(search.get(), &CBSearch::connectionDidFail,
                     [&] { alertsWhenFailed = static_cast<int>(alerts.shown.size()); });

    // wait() sees only signals emitted after it begins. This works because the notices are queued
    // and cannot arrive inside startSearching().
    search->startSearching();
    ASSERT_TRUE(finished.wait(10000));

    // The second argument of searchDidFinish is the result code; the first is the search.
    EXPECT_EQ(finished.first().at(1).toInt(), SearchFailed);
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(alertsWhenFailed, 0);
    // An assertion that stops the test, because first() on an empty list is not allowed.
    ASSERT_EQ(alerts.shown.size(), 1);
    const AlertQuestion& alert = alerts.shown.first();
    EXPECT_EQ(alert.message, QStringLiteral("Internet Connection Error"));
    // What the request met comes first, then what to check.
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("127.0.0.1:%1 could not be reached: Connection refused. Check the "
                             "online database's address in the preferences and the network "
                             "connection; a firewall may also block this program's access.")
                  .arg(port));
    // The order matters, since an answer is an index into this list. No answer is set here and the
    // help page opens; OkButtonOpensNothing answers 1 and none does.
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("Check our trouble shooting guide here"),
                                          QStringLiteral("OK")}));
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_EQ(
        opener.opened().first(),
        QUrl(QStringLiteral("http://maker.example.org/comic/manual/topic/connection-problems")));
}

TEST_F(ResultCodesTest, OkButtonOpensNothing)
{
    settings.queryHostValue = QStringLiteral("http://127.0.0.1:%1").arg(closed.port());
    // Index 1 is the "OK" button.
    alerts.answers = {1};
    auto search = barcodeSearch();
    EXPECT_EQ(run(*search), SearchFailed);
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(opener.opened().isEmpty());
}

// The alert is modal, and what runs meanwhile may drop the query; nothing is reported for it then.
TEST_F(ResultCodesTest, QueryDroppedWhileTheAlertIsUp)
{
    settings.queryHostValue = QStringLiteral("http://127.0.0.1:%1").arg(closed.port());
    auto search = barcodeSearch();
    QSignalSpy failed(search.get(), &CBSearch::connectionDidFail);
    // This destroys the search while its own alert call is still on the stack, so code that runs
    // after the alert must not touch the object without checking that it still exists.
    alerts.whileShown = [&] { search.reset(); };
    search->startSearching();
    // The test waits for the pointer to become null, because no finishing notice can be expected
    // from a destroyed search.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !search; }, 10000));
    EXPECT_EQ(alerts.shown.size(), 1);
    // The one failure signal was emitted before the alert came up, and the spy keeps its records
    // after the sender is gone.
    EXPECT_EQ(failed.size(), 1);
}

// With no address set (the first start), or one that is not a web address, nothing is sent and
// the search ends as a connection failure; without a maker site no page opens.
TEST_F(ResultCodesTest, UnsetOrBadHostEndsAsConnectionFailure)
{
    // Without this the alert's default answer would open the help page, and the last check would
    // fail.
    settings.makerSiteValue.clear();
    // In turn: a null string, only blanks, a URL whose scheme is not a web one, and text without a
    // scheme.
    for (const QString& host : {QString(), QStringLiteral("   "), QStringLiteral("file:///etc"),
                                QStringLiteral("nonsense")}) {
        settings.queryHostValue = host;
        // Cleared in each round, so that the count of 1 below belongs to this host alone.
        alerts.shown.clear();
        auto search = barcodeSearch();
        EXPECT_EQ(run(*search), SearchFailed) << host.toStdString();
        EXPECT_EQ(alerts.shown.size(), 1) << host.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(opener.opened().isEmpty());
}

TEST_F(ResultCodesTest, ReplyOverTheSizeCapIsAServerError)
{
    // The limits are copied, changed in one field and set back, which leaves the other limits as
    // they were.
    TransportLimits limits = environment.limits();
    // 64 bytes is less than the server's usual reply to this barcode, so the cap is hit without
    // any fault rule.
    limits.maxReplyBytes = 64;
    environment.setLimits(limits);
    auto search = barcodeSearch();
    EXPECT_EQ(run(*search), SearchServerError);
    // Nothing of the cut-off reply may be kept as a result.
    EXPECT_TRUE(search->resultXML().isEmpty());
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(ResultCodesTest, CancelReportsCodeThreeOnceAndStopsTheTransport)
{
    // The delay of 1000 ms holds the request open long enough to be cancelled.
    server.addFault({FakeFault::None, 1000});
    auto search = barcodeSearch();
    QSignalSpy received(&server, &FakeOnlineServer::requestReceived);
    QSignalSpy finished(search.get(), &CBSearch::searchDidFinish);

    search->cancelSearching(); // idle: nothing
    search->startSearching();
    // Cancelling only after the server has the request makes sure that a running transfer is
    // stopped, not one that has yet to be sent.
    ASSERT_TRUE(received.wait(10000));
    search->cancelSearching();
    // The second call must add no second notice; the count of 1 further down checks this.
    search->cancelSearching();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.first().at(1).toInt(), SearchCancelled);

    // The server notices the client going away; the stopped transport reports nothing after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.answeredCount() == 1; }, 5000));
    // Here the wait is meant to run out. Its 1500 ms outlast the reply delay of 1000 ms, so a late
    // reply that was still reported would be caught.
    EXPECT_FALSE(finished.wait(1500));
    EXPECT_EQ(finished.size(), 1);
    // A cancelled search counts as not searched and its status text is kSearching, not the
    // kProcessing seen after the other endings.
    EXPECT_FALSE(search->isSearching());
    EXPECT_FALSE(search->isSearched());
    EXPECT_EQ(search->searchStatus(), QString::fromLatin1(OnlineTexts::kSearching));
    EXPECT_TRUE(alerts.shown.isEmpty());
}

TEST_F(ResultCodesTest, StartWhileRunningSendsNoSecondRequest)
{
    server.addFault({FakeFault::None, 200});
    auto search = barcodeSearch();
    QSignalSpy started(search.get(), &CBSearch::searchDidStartSearching);
    QSignalSpy finished(search.get(), &CBSearch::searchDidFinish);
    // Both calls come before the event loop turns, so the second one meets a search that is
    // already running.
    search->startSearching();
    search->startSearching();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(started.first().at(1).toString(), QStringLiteral("Searching"));
    EXPECT_EQ(server.requests().size(), 1);
}

// The notices come on a later turn of the event loop, never inside startSearching().
TEST_F(ResultCodesTest, NoticesAreQueued)
{
    // Without a host the search can fail at once, with no network to wait for. That makes it the
    // case most likely to report too early.
    settings.queryHostValue.clear();
    auto search = barcodeSearch();
    QSignalSpy started(search.get(), &CBSearch::searchDidStartSearching);
    QSignalSpy finished(search.get(), &CBSearch::searchDidFinish);
    search->startSearching();
    // No event loop has run since the start, so even the start notice must still be pending.
    EXPECT_EQ(started.size(), 0);
    EXPECT_EQ(finished.size(), 0);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(started.size(), 1);
}

TEST_F(ResultCodesTest, UnreadableRerunKeepsTheEarlierReply)
{
    auto search = barcodeSearch();
    ASSERT_EQ(run(*search), SearchDone);
    const QString firstReply = search->resultXML();
    ASSERT_TRUE(search->isExactMatch());

    // The two bad replies differ: after Garbage both the old reply and its exact match stay, while
    // after EmptyBody the reply text stays but the exact match is dropped.
    server.addFault({FakeFault::Garbage, 0, {}, 1});
    EXPECT_EQ(run(*search), SearchServerError);
    EXPECT_EQ(search->resultXML(), firstReply);
    EXPECT_TRUE(search->isExactMatch());

    server.addFault({FakeFault::EmptyBody, 0, {}, 1});
    EXPECT_EQ(run(*search), SearchFailed);
    EXPECT_EQ(search->resultXML(), firstReply);
    EXPECT_FALSE(search->isExactMatch());
}

TEST_F(ResultCodesTest, ListReplyIsNoExactMatch)
{
    // A title search returns a list, and a list is no exact match even though the search succeeds.
    auto search = CBSearchComic::newSearchWithType(environment, ComicQuerySeriesSearch,
                                                   {{"seriesTitle", "Night"}, {"language", "en"}});
    ASSERT_EQ(run(*search), SearchDone);
    EXPECT_TRUE(search->resultXML().contains(QStringLiteral("<title>Harbor Lights</title>")));
    EXPECT_FALSE(search->isExactMatch());
}

// A queue served one query at a time, each started when the previous one ended, never has two
// requests open at the server.
TEST_F(ResultCodesTest, SequenceKeepsOneRequestInFlight)
{
    // The 30 ms delay keeps each request open for a while, so that overlapping ones would show in
    // maxInFlight().
    server.addFault({FakeFault::None, 30});
    // The first barcode comes again at the end, and its repeat must reach the server as a request
    // of its own.
    const QStringList barcodes{"76194130012300111", "76194130012300211", "76194130012300311",
                               "0000", "76194130012300111"};
    std::vector<std::unique_ptr<CBSearchComic>> searches;
    for (const QString& barcode : barcodes)
        searches.push_back(CBSearchComic::newSearchWithType(
            environment, ComicQuerySeriesSearch, {{"barcode", barcode}, {"language", "en"}}));
    size_t next = 0;
    QList<int> codes;
    // A std::function, because the handler has to call it again by name. It captures locals by
    // reference, so they must outlive the last callback. next is raised before the search starts:
    // with five searches it is 5 when the fifth ends, and 5 < 5 stops the chain.
    std::function<void()> startNext = [&] {
        CBSearch* search = searches[next++].get();
        QObject::connect(search, &CBSearch::searchDidFinish, search, [&](CBSearch*, int code) {
            codes.append(code);
            if (next < searches.size())
                startNext();
        });
        search->startSearching();
    };
    startNext();
    ASSERT_TRUE(QTest::qWaitFor([&] { return codes.size() == barcodes.size(); }, 20000));

    EXPECT_EQ(codes, QList<int>(barcodes.size(), SearchDone));
    ASSERT_EQ(server.requests().size(), barcodes.size());
    // The barcode is item 11 of the request. value() gives an empty default when the item is
    // absent, so a short request fails the comparison instead of reading out of range.
    for (qsizetype i = 0; i < barcodes.size(); ++i)
        EXPECT_EQ(server.requests()[i].items.value(11), barcodes[i]);
    EXPECT_EQ(server.maxInFlight(), 1);
}

} // namespace
} // namespace cv::test
