// The tabs of the add window without widgets, against the loopback database: status texts and
// error rows, the queue's passes, the barcode and title rules and the add buttons.

#include "ResultFixture.h"

#include "document/UserDefaults.h"
#include "online/AddWindowPresenter.h"
#include "online/BarcodeTabPresenter.h"
#include "online/CBAddController.h"
#include "online/CBAddTarget.h"
#include "online/CBSearchComic.h"
#include "online/InDatabaseFilter.h"
#include "online/ResultTreeModel.h"
#include "online/TitleTabPresenter.h"
#include "support/http/ReservedPort.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace cv
{
namespace
{

// Takes the place of the document in the add pipeline. It accepts each result and keeps just its
// id, so a test can tell how many results reached the end of a run.
class AcceptingTarget : public CBAddTarget
{
public:
    // Answers true whatever the result is, so no add in these tests can fail on the target's side.
    bool addRootItemWithResultMain(CBSearchResult& result) override
    {
        added << result.tavID();
        return true;
    }
    QStringList added;
};

// An exact reply of one series with `issues` issues; series 100 has details for its issues
// 5001 to 5003 in the fixtures.
QString exactSeries(int issues, int seriesId = 300, int firstIssueId = 7001)
{
    // The script text `details` is what makes the reply exact: it carries the one series together
    // with its issues, while seriesList() below gives matches with issue counts only.
    QString xml = u"<?xml version=\"1.0\"?><seriesinfo><serieslist><series>"
                  "<script>details</script><id>%1</id><title>Long Run</title>"
                  "<issuelist>"_s.arg(seriesId);
    // Issue ids run on from `firstIssueId` and are sent as series and issue joined by a bar. With
    // the defaults the third issue goes out as `300|7003` with number 3, and its result then has
    // the tavID 7003. The arg() calls fill %1, %2 and %3 in turn, so their order matters.
    for (int i = 1; i <= issues; ++i)
        xml += u"<issue><id>%1|%2</id><issuenr>%3</issuenr><title>Long Run</title></issue>"_s
                   .arg(seriesId)
                   .arg(firstIssueId + i - 1)
                   .arg(i);
    return xml + u"</issuelist></series></serieslist></seriesinfo>"_s;
}

// Builds a reply with one match per count and no issues in it. Series ids start at 400, so {10, 5,
// 1} gives the series 400, 401 and 402 with those counts.
QString seriesList(const QList<int>& issueCounts)
{
    QString xml = u"<?xml version=\"1.0\"?><data>"_s;
    for (qsizetype i = 0; i < issueCounts.size(); ++i)
        xml += u"<match><series_id>%1</series_id><title>Series %1</title>"
               "<issue_count>%2</issue_count></match>"_s.arg(400 + i)
                   .arg(issueCounts[i]);
    return xml + u"</data>"_s;
}

// Puts the presenters on the loopback server and a real CBAddController, whose results end in the
// accepting target. The tests drive the tabs through the same calls a window would make and read
// back signals, rows and recorded requests.
class AddWindowTabsTest : public test::ResultFixture
{
protected:
    AddWindowTabsTest()
        : pipeline(target, alerts)
        , userDefaults(QString())
    {
    }

    void SetUp() override
    {
        // The base fixture comes first, because the window is built on its services.
        test::ResultFixture::SetUp();
        window = std::make_unique<AddWindowPresenter>(services, pipeline, userDefaults,
                                                      supportDir.path());
    }
    // Drops the window while the pipeline and the defaults it was given are still alive.
    void TearDown() override { window.reset(); }

    // Runs one pass over the queue and waits up to ten seconds for its end. QSignalSpy::wait()
    // counts only signals that arrive after it was called, so this relies on a pass ending from
    // the event loop and not inside searchAll() itself.
    static bool runPass(SearchTabPresenter& tab)
    {
        QSignalSpy ended(&tab, &SearchTabPresenter::passEnded);
        tab.searchAll();
        return ended.wait(10000);
    }
    // The title tab's search button with `title` typed, until its search ended.
    static bool searchTitle(TitleTabPresenter& tab, const QString& title)
    {
        QSignalSpy ended(&tab, &SearchTabPresenter::passEnded);
        // If performSearch() returns false, as it does when the call cancelled a running search,
        // the second half is skipped and no time is spent waiting for an end that belongs to no
        // new search.
        return tab.performSearch(title) && ended.wait(10000);
    }
    // Counts what the server has received up to now and doesn't wait. For a request that may still
    // be on its way, poll it with qWaitFor().
    int requestsTo(const QString& path) const
    {
        int count = 0;
        for (const test::FakeOnlineRequest& request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    // Declared before the pipeline, which is constructed with a reference to it; members are
    // destroyed in reverse, so the target also outlives the pipeline.
    AcceptingTarget target;
    CBAddController pipeline;
    document::UserDefaults userDefaults;
    QTemporaryDir supportDir;
    std::unique_ptr<AddWindowPresenter> window;
};

// The same reply of one series with 12 issues reads "12 Results" on the title tab and "1 Result"
// on the barcode tab, because the first counts issues and the second counts rows. The third case
// has no issues in its reply, so 16 can only come from adding up the issue counts 10, 5 and 1.
TEST_F(AddWindowTabsTest, StatusTextsCountIssuesOnTheTitleTabAndRowsOnTheBarcodeTab)
{
    struct Case {
        const char* name;
        QString reply;
        int tab;
        QString status;
    };
    const QList<Case> cases{
        {"title, one series of 12", exactSeries(12), AddWindowPresenter::TitleTab, u"12 Results"_s},
        {"barcode, one series of 12", exactSeries(12), AddWindowPresenter::BarcodeTab,
         u"1 Result"_s},
        {"title, 10 + 5 + 1", seriesList({10, 5, 1}), AddWindowPresenter::TitleTab,
         u"16 Results"_s},
    };
    for (const Case& c : cases) {
        server.setReply(u"/searchseries.php"_s, c.reply);
        SearchTabPresenter& tab = window->tab(c.tab);
        // Empties the queue so that searchAt(0) below is the query of this case.
        tab.queue().clear();
        if (c.tab == AddWindowPresenter::TitleTab) {
            // The title tab starts its search straight from the title, while the barcode tab needs
            // the code in its queue before a pass is run.
            ASSERT_TRUE(searchTitle(window->titleTab(), u"Long Run"_s)) << c.name;
        } else {
            window->barcodeTab().queueCode(u"76194130012300111"_s);
            ASSERT_TRUE(runPass(tab)) << c.name;
        }
        EXPECT_EQ(tab.queue().searchAt(0)->searchStatus(), c.status) << c.name;
    }
}

// Whatever goes wrong, the user gets one row with a text that says what happened, and that row
// must not look like something that can be added.
TEST_F(AddWindowTabsTest, AFailedQueryShowsOneErrorRowWithoutACheckBox)
{
    struct Case {
        test::FakeFaultRule fault;
        int timeoutMs;
        bool cancel;
        QString text;
    };
    // The rule with None and 2000 is used twice. With a time-out of 200 ms the query times out;
    // with 10000 ms it is still running when the test cancels it.
    const QList<Case> cases{
        {{test::FakeFault::Drop}, 10000, false, u"Search failed (No internet connection?)"_s},
        {{test::FakeFault::None, 2000}, 200, false, u"Request timed out"_s},
        {{test::FakeFault::None, 2000}, 10000, true, u"Search cancelled"_s},
        {{test::FakeFault::Garbage}, 10000, false, u"Search failed (Server error)"_s},
    };
    TitleTabPresenter& tab = window->titleTab();
    for (const Case& c : cases) {
        // Removes the fault of the case before, so that only this case's fault is in force.
        server.clearFaults();
        server.addFault(c.fault);
        setTimeoutMs(c.timeoutMs);
        QSignalSpy ended(&tab, &SearchTabPresenter::passEnded);
        ASSERT_TRUE(tab.performSearch(u"Night Owl"_s));
        if (c.cancel) {
            // Cancels only once the server has seen the request, so that the cancel meets a query
            // under way and not one that was never sent.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }));
            tab.cancel();
        }
        ASSERT_TRUE(ended.wait(10000)) << c.text.toStdString();
        // One row also means that the error row of the case before was replaced, not added to.
        ASSERT_EQ(tab.shownResults().size(), 1u) << c.text.toStdString();
        const QModelIndex row = tab.results().index(0, 0);
        EXPECT_EQ(row.data().toString(), c.text);
        // A Qt view draws a check box only if this role gives a valid value, so an invalid one
        // hides it; the missing flag on the next line also keeps the user from toggling the row.
        EXPECT_FALSE(row.data(Qt::CheckStateRole).isValid()) << c.text.toStdString();
        EXPECT_FALSE(tab.results().flags(row) & Qt::ItemIsUserCheckable);
        // Without this the wait for a first request in the cancel case would be met at once by a
        // request of an earlier case.
        server.clearRequests();
    }
}

// A search that failed ends its progress text with what failed; none stays "Processing...".
TEST_F(AddWindowTabsTest, AFailedSearchEndsItsStatusWithWhatFailed)
{
    // Has to live as long as the case list, since the first lambda captures it by reference and
    // asks for its port when it runs.
    const test::ReservedPort closed;
    struct Case {
        const char* name;
        // Runs after the loop has put back the normal settings, so each case changes only what
        // makes it fail.
        std::function<void()> arrange;
        QString status;
        int alerts;
    };
    // The statuses are compared as beginnings, because the port and the words after it differ. An
    // unreachable server and a missing address bring up one alert each; a bad reply and a time-out
    // show in the status alone.
    const QList<Case> cases{
        {"server down",
         [&] {
             settings.queryHostValue = u"http://127.0.0.1:%1"_s.arg(closed.port());
         },
         u"Search failed: 127.0.0.1:"_s, 1},
        {"no address", [&] { settings.queryHostValue.clear(); },
         u"Search failed: No address is set for the online database."_s, 1},
        {"garbage", [&] { server.addFault({test::FakeFault::Garbage}); },
         u"Search failed: 127.0.0.1:"_s, 0},
        {"not XML", [&] { server.addFault({test::FakeFault::NotXml}); },
         u"Search failed: the reply could not be read"_s, 0},
        {"time-out",
         [&] {
             server.addFault({test::FakeFault::None, 2000});
             setTimeoutMs(200);
         },
         u"Search failed: 127.0.0.1:"_s, 0},
    };
    TitleTabPresenter& tab = window->titleTab();
    for (const Case& c : cases) {
        // Undoes whatever the last case arranged. The "no address" case, for example, leaves the
        // host empty, and the garbage case after it needs the server's address again.
        server.clearFaults();
        settings.queryHostValue = server.baseUrl();
        setTimeoutMs(10000);
        alerts.shown.clear();
        tab.queue().clear();
        c.arrange();
        // A failed search ends its pass like a successful one, so true here means that the search
        // is over and not that it found something.
        ASSERT_TRUE(searchTitle(tab, u"Night Owl"_s)) << c.name;
        const QString status = tab.queue().searchAt(0)->searchStatus();
        EXPECT_TRUE(status.startsWith(c.status)) << c.name << ": " << status.toStdString();
        EXPECT_EQ(tab.queue().index(0, 0).data().toString().isEmpty(), false) << c.name;
        EXPECT_EQ(alerts.shown.size(), c.alerts) << c.name;
        // The second condition keeps first() from being called on an empty list when the
        // expectation above has already failed.
        if (c.alerts == 1 && !alerts.shown.isEmpty()) {
            // The alert says what the request met before it mentions a firewall.
            EXPECT_FALSE(alerts.shown.first().informativeText.startsWith(u"Can't connect"_s))
                << c.name;
        }
    }
}

// When a reply leaves no choice, the tab makes it for the user. The reply holds series 300 with
// its only issue 7001; the tab asks the view to open the series and select the issue, ticks the
// issue and fetches its details.
TEST_F(AddWindowTabsTest, OneSeriesOfOneIssueIsExpandedCheckedSelectedAndFetched)
{
    server.setReply(u"/searchseries.php"_s, exactSeries(1));
    TitleTabPresenter& tab = window->titleTab();
    // Both spies are set up before the search, since the requests to expand and select come while
    // it is being handled.
    QSignalSpy expanded(&tab, &SearchTabPresenter::expansionRequested);
    QSignalSpy selected(&tab, &SearchTabPresenter::selectionRequested);
    ASSERT_TRUE(searchTitle(tab, u"Long Run"_s));
    ASSERT_EQ(expanded.size(), 1);
    ASSERT_EQ(selected.size(), 1);
    CBSearchResult* issue = tab.shownResults().front()->children().front().get();
    // The selection goes to the issue and not to the series above it.
    EXPECT_EQ(selected.first().first().value<CBSearchResult*>(), issue);
    EXPECT_EQ(issue->isChecked(), CBSearchResult::Checked);
    EXPECT_EQ(tab.selectedResult(), issue);
    EXPECT_EQ(tab.results().indexOf(issue).row(), 0); // the first row below the series
    // The details request may reach the server after the pass has ended, so the count is polled
    // instead of read once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(u"/details.php"_s) == 1; }));
}

// The report is offered when exactly one query of a pass came back empty. In the first pass one of
// two codes is unknown, which gives one offer naming that query; in the second pass both are
// without results, and no offer is made.
TEST_F(AddWindowTabsTest, APassOffersAMissingReportOnlyForItsOneQueryWithoutResults)
{
    BarcodeTabPresenter& tab = window->barcodeTab();
    QSignalSpy offered(&tab, &SearchTabPresenter::missingResultReportOffered);
    tab.queueCode(u"9780306406157"_s); // known to nobody
    tab.queueCode(u"76194130012300111"_s);
    ASSERT_TRUE(runPass(tab));
    ASSERT_EQ(offered.size(), 1);
    const CBSearchComic* lonely = tab.queue().searchAt(0);
    EXPECT_EQ(offered.first().first().value<CBSearchComic*>(), lonely);
    EXPECT_EQ(lonely->searchStatus(), u"No Results"_s);
    EXPECT_FALSE(lonely->isSearched()); // reset, so the next pass asks again

    // The queue and the spy are both cleared, so that neither the old queries nor the old offer
    // count in the second pass.
    tab.queue().clear();
    offered.clear();
    tab.queueCode(u"9780306406157"_s);
    tab.queueCode(u"9791234567896"_s);
    ASSERT_TRUE(runPass(tab));
    EXPECT_EQ(offered.size(), 0);
}

// Covers the cleaning of typed codes first, then the queue, which compares the cleaned codes and
// not the typed ones.
TEST_F(AddWindowTabsTest, BarcodesAreNormalisedAndQueuedOnce)
{
    struct Case {
        QString typed;
        // Left empty for input that gives no code to search.
        QString searched;
    };
    // The check digit is that of ISBN-13, with weights 1 and 3 in turn. For 978030640615 the sum
    // is 93, so the digit that reaches the next multiple of ten is 7, and a typed 0 becomes 7. For
    // 979123456789 the sum is 134, which gives 6.
    const QList<Case> cases{
        {u"9780306406150"_s, u"9780306406157"_s}, // wrong check digit mended
        {u"978 0306 40615 7"_s, u"9780306406157"_s},
        {u"9791234567890"_s, u"9791234567896"_s}, // the 979 prefix stays
        {u"76194130012300111"_s, u"76194130012300111"_s},
        {u"97803064"_s, QString()},      // too short for a book code
        {u"97803064061X9"_s, QString()}, // a non-digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarcodeTabPresenter::searchCode(c.typed), c.searched) << c.typed.toStdString();

    BarcodeTabPresenter& tab = window->barcodeTab();
    using Outcome = BarcodeTabPresenter::QueueOutcome;
    // The wrong last digit is mended before the code is queued, so the next line, with the right
    // digit and a space in it, finds the same code already there.
    EXPECT_EQ(tab.queueCode(u"9780306406150"_s), Outcome::Queued);
    EXPECT_EQ(tab.queueCode(u"978030640615 7"_s), Outcome::AlreadyQueued);
    // Blank input has an outcome of its own, apart from text that is no book code.
    EXPECT_EQ(tab.queueCode(u"   "_s), Outcome::Empty);
    EXPECT_EQ(tab.queueCode(u"97803064"_s), Outcome::NoBookCode);
    EXPECT_FALSE(BarcodeTabPresenter::outcomeText(Outcome::NoBookCode).isEmpty());
    // Both entries are the same code once the space is gone, so the batch adds one query, and the
    // return value counts queries added and not codes received.
    EXPECT_EQ(tab.receiveBarcodes({u"76194130012300111"_s, u"7619413 0012300111"_s}), 1);
    // One book code and one issue code remain from six attempts.
    EXPECT_EQ(tab.queue().count(), 2);
    // Queueing by itself sends nothing; the server hears of a code only when a pass is run.
    EXPECT_TRUE(server.requests().isEmpty());
}

// A completion is a title from the collection that starts with the typed text. Case and leading
// spaces in the typed text don't matter, and the title comes back in its own spelling.
TEST_F(AddWindowTabsTest, TitlesCompleteFromTheCollectionsOwnSeriesInAnyCase)
{
    TitleTabPresenter& tab = window->titleTab();
    // "Night Owl" is given twice and must still be offered once.
    tab.setOwnSeriesTitles({u"Night Owl"_s, u"night shift"_s, u"Harbor Lights"_s, u"Night Owl"_s});
    EXPECT_EQ(tab.completions(u"NIGHT"_s), (QStringList{u"Night Owl"_s, u"night shift"_s}));
    EXPECT_EQ(tab.completions(u"  harbor"_s), QStringList{u"Harbor Lights"_s});
    // An empty field offers nothing rather than the whole collection.
    EXPECT_TRUE(tab.completions(u""_s).isEmpty());
    // "Owl" is the second word of a title, and only the beginning of the whole title counts.
    EXPECT_TRUE(tab.completions(u"Owl"_s).isEmpty());
}

// The title tab searches one title at once: the button cancels a running search (its rows
// stay), the next search takes the place of the last, and no queue is written for it.
TEST_F(AddWindowTabsTest, TheTitleTabSearchesOneTitleAtOnceAndTheButtonCancels)
{
    TitleTabPresenter& tab = window->titleTab();
    ASSERT_TRUE(searchTitle(tab, u"Night Owl"_s));
    const std::size_t shown = tab.shownResults().size();
    ASSERT_GT(shown, 0u);

    // Keeps the next search running long enough for the button to be pressed a second time.
    server.addFault({test::FakeFault::None, 2000});
    ASSERT_TRUE(tab.performSearch(u"Long Run"_s));
    EXPECT_TRUE(tab.isSearching());
    // The count stays at 1 because the new title took the place of "Night Owl" and was not put
    // behind it.
    EXPECT_EQ(tab.queue().count(), 1);
    // While a search runs, the same call cancels it and returns false, since no new search was
    // started. The tab is idle as soon as the call returns, without a turn of the event loop.
    EXPECT_FALSE(tab.performSearch(u"Long Run"_s)); // the button now reads "Cancel Search"
    EXPECT_FALSE(tab.isSearching());
    server.clearFaults();

    ASSERT_TRUE(searchTitle(tab, u"Night Owl"_s));
    EXPECT_EQ(tab.queue().count(), 1);
    EXPECT_EQ(tab.queue().searchAt(0)->seriesTitle(), u"Night Owl"_s);
    QTemporaryDir support;
    // Having nothing to write counts as success, so the call returns true while the folder stays
    // empty.
    EXPECT_TRUE(tab.saveQueue(support.path()));
    EXPECT_TRUE(QDir(support.path()).isEmpty());
}

// With the queue pane collapsed a typed code is searched at once and never queued; the next code
// takes the place of its rows, and the button cancels a running search.
TEST_F(AddWindowTabsTest, ACollapsedBarcodeTabSearchesATypedCodeAtOnce)
{
    BarcodeTabPresenter& tab = window->barcodeTab();
    QSignalSpy ended(&tab, &SearchTabPresenter::passEnded);
    // The typed code contains a space; the query below shows it without one, so this way in cleans
    // codes just as the queue does.
    ASSERT_TRUE(tab.searchCodeNow(u"7619413 0012300111"_s));
    ASSERT_TRUE(ended.wait(10000));
    // The query isn't in the queue, so its code has to be read through shownQuery().
    EXPECT_EQ(tab.queue().count(), 0);
    ASSERT_EQ(tab.shownResults().size(), 1u);
    EXPECT_EQ(tab.shownQuery()->barcode(), u"76194130012300111"_s);

    server.addFault({test::FakeFault::None, 2000});
    ASSERT_TRUE(tab.searchCodeNow(u"76194130012300211"_s));
    EXPECT_TRUE(tab.isSearching());
    // False has two meanings in this test: here a running search was cancelled, and at the end the
    // code was refused with no search running.
    EXPECT_FALSE(tab.searchCodeNow(u"76194130012300211"_s)); // "Cancel Search"
    EXPECT_FALSE(tab.isSearching());
    server.clearFaults();

    ended.clear();
    ASSERT_TRUE(tab.searchCodeNow(u"76194130012300311"_s));
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(tab.shownQuery()->barcode(), u"76194130012300311"_s);
    EXPECT_EQ(tab.queue().count(), 0);
    EXPECT_FALSE(tab.searchCodeNow(u"97803064"_s)); // no book code: nothing searched
}

// The code must lead to a single issue: the third one is ticked and selected, and the other two
// are left alone.
TEST_F(AddWindowTabsTest, AnIssueCodeChecksTheIssueOfThatBarcodeInAnExactReply)
{
    const QString code = u"76194130012399911"_s;
    // The text replaced below occurs once in this reply, so only issue 7003 gets a barcode.
    QString reply = exactSeries(3);
    // The matching issue is the third one and the reply does not mark it itself.
    reply.replace(u"<issuenr>3</issuenr>"_s,
                  u"<issuenr>3</issuenr><barcode>%1</barcode>"_s.arg(code));
    server.setReply(u"/searchseries.php"_s, reply);
    BarcodeTabPresenter& tab = window->barcodeTab();
    tab.queueCode(code);
    ASSERT_TRUE(runPass(tab));
    const CBSearchResult& series = *tab.shownResults().front();
    // Gathers all ticked issues instead of looking at the third alone, so that a tick too many
    // fails the test as well.
    QStringList checked;
    for (const auto& issue : series.children())
        if (issue->isChecked() == CBSearchResult::Checked)
            checked << issue->detail(u"issueBarcode"_s);
    EXPECT_EQ(checked, QStringList{code});
    ASSERT_TRUE(tab.selectedResult());
    EXPECT_EQ(tab.selectedResult()->detail(u"issueBarcode"_s), code);
}

// What a tab hands to the add pipeline.
class RecordingPipeline : public CBSearchResultSearchDelegate
{
public:
    // Keeps the ids in the order in which they are handed over, which the filter test compares as
    // a list.
    void addToQueue(CBSearchResult& result) override { queued << result.tavID(); }
    // Reports that there is nothing to add next, so handing over results starts no run.
    bool addNext() override { return false; }
    QStringList queued;
};

// The in-database filter shows the issues the database holds, those it lacks, or all; what
// it hides is not added either.
TEST_F(AddWindowTabsTest, TheInDatabaseFilterShowsAndAddsOnlyTheIssuesItKeeps)
{
    server.setReply(u"/searchseries.php"_s, exactSeries(3));
    TitleTabPresenter& tab = window->titleTab();
    ASSERT_TRUE(searchTitle(tab, u"Long Run"_s));
    CBSearchResult& series = *tab.shownResults().front();
    ASSERT_EQ(series.children().size(), 3u);
    // Set by hand on issue 7002 alone, which leaves 7001 and 7003 as the issues the database
    // lacks.
    series.children()[1]->setExistsInDatabase(true);

    struct Case {
        int mode;
        QStringList shown;
        QStringList added;
    };
    // With no filter the ticked series is handed over as one entry under its own id. With a filter
    // its visible issues are handed over one by one, because the whole series would bring the
    // hidden issues along.
    const QList<Case> cases{
        {InDatabaseFilter::InDatabase, {u"7002"_s}, {u"7002"_s}},
        {InDatabaseFilter::NotInDatabase, {u"7001"_s, u"7003"_s}, {u"7001"_s, u"7003"_s}},
        {InDatabaseFilter::All, {u"7001"_s, u"7002"_s, u"7003"_s}, {series.tavID()}},
    };
    for (const Case& c : cases) {
        // The mode has to be stored before applyInDatabaseFilter() is called, which takes it from
        // these settings.
        defaults.setValue(QLatin1String(InDatabaseFilter::kSettingKey), c.mode);
        tab.applyInDatabaseFilter();
        const ResultTreeModel& model = tab.results();
        const QModelIndex top = model.index(0, 0);
        QStringList shown;
        // Reads the rows through the model, because the series itself keeps all three issues
        // whatever the filter hides.
        for (int row = 0; row < model.rowCount(top); ++row)
            shown << ResultTreeModel::resultAt(model.index(row, 0, top))->tavID();
        EXPECT_EQ(shown, c.shown) << c.mode;

        series.setIsChecked(CBSearchResult::Checked);
        RecordingPipeline recorder;
        EXPECT_EQ(tab.addChecked(recorder), c.added.size()) << c.mode;
        EXPECT_EQ(recorder.queued, c.added) << c.mode;
        // Takes the tick away again, so the next mode starts with nothing ticked.
        series.setIsChecked(CBSearchResult::Unchecked);
    }
}

TEST_F(AddWindowTabsTest,
       AddButtonsHandOverWhatIsCheckedOrSelectedAndACancelledQuickFillAddsNothing)
{
    // Series 100 with the issues 5001 to 5003 is used because the server has details for them, and
    // this test lets the real pipeline run to its end.
    server.setReply(u"/searchseries.php"_s, exactSeries(3, 100, 5001));
    TitleTabPresenter& tab = window->titleTab();
    ASSERT_TRUE(searchTitle(tab, u"Long Run"_s));
    const CBSearchResult& series = *tab.shownResults().front();
    series.children()[0]->setIsChecked(CBSearchResult::Checked);
    // A paperback needs more than one issue: one tick is not enough, two are.
    EXPECT_FALSE(window->canAddAsPaperback());
    series.children()[1]->setIsChecked(CBSearchResult::Checked);
    EXPECT_TRUE(window->canAddAsPaperback());

    // The user cancels the quick fill: nothing goes to the pipeline, no row changes.
    window->setQuickFill([] { return false; });
    EXPECT_EQ(window->addChecked(), 0);
    EXPECT_EQ(pipeline.queueLength(), 0);
    EXPECT_FALSE(pipeline.isRunning());
    EXPECT_EQ(series.children()[0]->isChecked(), CBSearchResult::Checked);
    EXPECT_FALSE(series.children()[0]->didAdd());

    window->setQuickFill([] { return true; });
    QSignalSpy ended(&pipeline, &CBAddController::runDidEnd);
    // Returns how many results were handed over. The run goes on in the event loop, so the target
    // is looked at only after runDidEnd.
    EXPECT_EQ(window->addChecked(), 2);
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(target.added.size(), 2);

    target.added.clear();
    ended.clear();
    // The third issue was never ticked; addSelected() goes by the selection, so exactly this one
    // reaches the target.
    tab.setSelectedResult(series.children()[2].get());
    EXPECT_EQ(window->addSelected(), 1);
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_EQ(target.added.size(), 1);
}

} // namespace
} // namespace cv
