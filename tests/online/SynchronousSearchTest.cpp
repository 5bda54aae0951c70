// The blocking search of the cloud sync, run on a worker thread against the fake server on the
// main thread.

#include "OnlineFixture.h"

#include "online/CBSearchComic.h"

#include <QTest>
#include <QThread>

#include <atomic>

namespace cv::test
{
namespace
{

using SynchronousSearchTest = OnlineFixture;

TEST_F(SynchronousSearchTest, WorkerThreadGetsCodesWithoutNoticesOrAlerts)
{
    struct Case {
        FakeFaultRule fault;
        int timeoutMs;
        int expected;
    };
    const QList<Case> cases{{{}, 5000, SearchDone},
                            {{FakeFault::Garbage}, 5000, SearchServerError},
                            {{FakeFault::None, 2000}, 200, SearchTimedOut},
                            {{FakeFault::Drop}, 5000, SearchFailed}};
    for (const Case& c : cases) {
        server.clearFaults();
        server.addFault(c.fault);
        setTimeoutMs(c.timeoutMs);
        std::atomic<int> code{-1};
        std::atomic<int> notices{0};
        std::atomic<bool> done{false};
        QString reply;
        // The flag hands the results over visibly to the thread sanitizer; the query needs a
        // QThread, as its time-out is a timer.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            auto search = CBSearchComic::newSearchWithType(
                environment, ComicQuerySeriesSearch,
                {{"barcode", "76194130012300111"}, {"language", "en"}});
            QObject::connect(search.get(), &CBSearch::searchDidFinish, [&] { ++notices; });
            code = search->startSearchingSynchronously();
            reply = search->resultXML();
            search.reset();
            done = true;
        }));
        worker->start();
        const bool finished = QTest::qWaitFor([&] { return done.load(); }, 20000);
        worker->wait();
        ASSERT_TRUE(finished);
        EXPECT_EQ(code.load(), c.expected);
        EXPECT_EQ(notices.load(), 0);
        if (c.expected == SearchDone) {
            EXPECT_TRUE(reply.contains(QStringLiteral("<script>details</script>")));
        }
    }
    EXPECT_TRUE(alerts.shown.isEmpty());
}

} // namespace
} // namespace cv::test
