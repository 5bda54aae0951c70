// Screenshots of the add window and the update progress window as a new user sees them, taken
// under a virtual display against the standalone loopback database. Runs only when asked:
//   CV_SHOTS=<folder> CV_FAKE_URL=http://127.0.0.1:<port> (under xvfb-run, with ImageMagick).

#include "online/ResultFixture.h"

#include "online/widgets/PreviewView.h"

#include "folders/CBTemplateManager.h"

#include "document/UserDefaults.h"
#include "online/AddWindowPresenter.h"
#include "online/BarcodeTabPresenter.h"
#include "online/CBAddController.h"
#include "online/CBAddTarget.h"
#include "online/CBSearchComic.h"
#include "online/ReleaseListPresenter.h"
#include "online/ResultTreeModel.h"
#include "online/TitleTabPresenter.h"
#include "online/UpdateApplier.h"
#include "online/UpdateAutomaticallyController.h"
#include "online/widgets/AddWindow.h"
#include "online/widgets/MissingBarcodePanel.h"
#include "online/widgets/NullAddTarget.h"
#include "online/widgets/SearchTabPage.h"
#include "online/widgets/UpdateProgressWindow.h"
#include "support/ui/ManualScheduler.h"
#include "ui/CBOutlineView.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace cv
{
namespace
{

// Stands in for applying downloaded details: it changes nothing and reports success four seconds
// later, so the update run is still on its first item when the progress window is captured.
class SlowApplier final : public UpdateApplier
{
public:
    // The cast is unchecked. It relies on the test queueing only searches made by
    // CBSearchComic::newSearchWithType, so another kind of search must not be put in this queue.
    QString itemTitle(const CBSearch& search) const override
    {
        return static_cast<const CBSearchComic&>(search).issueTitle();
    }
    void applyDetails(CBSearch&, Done done) override
    {
        // The callback is copied into the lambda because the parameter is gone by the time the
        // timer fires.
        QTimer::singleShot(4000, [done] { done(true); });
    }
};

// Each test builds its own presenter and window, drives them to the state to be shown and calls
// shoot(). Assertions mainly make sure that state was reached before the capture.
class AddWindowScreenshots : public test::ResultFixture
{
protected:
    void SetUp() override
    {
        test::ResultFixture::SetUp();
        shots = qEnvironmentVariable("CV_SHOTS");
        // GTEST_SKIP returns from SetUp and the test body is then not run, so the bodies can rely
        // on a folder name being present. A variable set to nothing counts as not set.
        if (shots.isEmpty())
            GTEST_SKIP() << "CV_SHOTS not set";
        // Done after the base SetUp so that the given address replaces the one the fixture starts
        // with. Without the variable the fixture's address stays.
        if (qEnvironmentVariableIsSet("CV_FAKE_URL"))
            settings.queryHostValue = qEnvironmentVariable("CV_FAKE_URL");
    }
    // Takes the whole display, not one window, so open menus and dialogs are in the picture, as is
    // any other window still showing.
    void shoot(const QString& name) const
    {
        // Waiting this way keeps the event loop running, so pending layout and painting finish
        // first. The 600 ms also count against timers already running, such as the one in
        // SlowApplier.
        QTest::qWait(600);
        // Blocks until the capture is done, so callers may close or change the window as soon as
        // shoot() returns.
        QProcess::execute(u"import"_s,
                          {u"-window"_s, u"root"_s, shots + u"/"_s + name + u".png"_s});
    }
    QString shots;
};

TEST_F(AddWindowScreenshots, BarcodeTabNewReleasesAndUpdateProgress)
{
    test::NullAddTarget target;
    CBAddController pipeline(target, alerts);
    document::UserDefaults userDefaults{QString()};
    QTemporaryDir support;
    AddWindowPresenter presenter(services, pipeline, defaults, support.path());
    AddWindow window(presenter, userDefaults);
    // The macro has to be a string literal, since it is joined with the relative path at compile
    // time. absolutePath() then folds away the ".." steps.
    window.setPreviewTemplate(
        {QDir(QStringLiteral(CV_FAKE_ONLINE_FIXTURES "/../../../../resources/Templates"))
             .absolutePath(),
         u"tarnel-preview.xsl"_s, u"tarnel-preview.css"_s});
    window.move(20, 20);
    window.show();

    // Handing over scans also brings the Barcode tab forward, which is why no tab action is
    // triggered before the search.
    presenter.receiveBarcodes(
        {u"76194130012300111"_s, u"76194130012300211"_s, u"76194130012300311"_s});
    // Connected before the click. The wait() that follows counts only a signal arriving while it
    // waits, so the pass has to end from the event loop and not inside click().
    QSignalSpy passEnded(&presenter.barcodeTab(), &SearchTabPresenter::passEnded);
    window.page(AddWindowPresenter::BarcodeTab)->searchAllButton()->click();
    ASSERT_TRUE(passEnded.wait(15000));
    SearchTabPage& page = *window.page(AddWindowPresenter::BarcodeTab);
    page.queueView()->selectRow(0);
    CBOutlineView& results = *page.outline();
    const QModelIndex series = results.model()->index(0, 0);
    results.expand(series);
    // Taken without waiting for rows, so it relies on the barcode reply having brought the issue
    // together with its series. A title search needs a wait here, as in the paperback test below.
    const QModelIndex issue = results.model()->index(0, 0, series);
    // A row that cannot be resolved counts as "not yet" and keeps the poll going. The issue is
    // made current only after its details are in, so the picture shows them.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const CBSearchResult* row = ResultTreeModel::resultAt(issue);
            return row && !row->detailXML().isEmpty();
        },
        5000));
    results.setCurrentIndex(issue);
    shoot(u"addwin-barcode-tab"_s);

    window.tabAction(AddWindowPresenter::NewReleasesTab)->trigger();
    // No search is started by hand here; the wait covers the one that opening the tab may set off.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !presenter.tab(AddWindowPresenter::NewReleasesTab).isSearching(); }, 10000));
    window.newReleasesChoice()->setCurrentIndex(ReleaseListPresenter::AllReleases);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand to act as if the entry had been picked.
    emit window.newReleasesChoice()->activated(ReleaseListPresenter::AllReleases);
    CBOutlineView& outline = *window.page(AddWindowPresenter::NewReleasesTab)->outline();
    outline.expand(outline.model()->index(0, 0));
    // A fixed pause instead of a condition: together with the wait in shoot() the expanded rows
    // get about 1.4 seconds to fill.
    QTest::qWait(800);
    shoot(u"addwin-new-releases"_s);
    // The capture takes the whole display, so the add window must be out of the way before the
    // progress window is shown.
    window.hide();

    test::ManualScheduler scheduler;
    SlowApplier applier;
    UpdateAutomaticallyController update(scheduler, applier);
    // The titles take the last digit of the id: "5001" becomes "Night Owl #1" and "5003" becomes
    // "Night Owl #3".
    for (const QString& id : {u"5001"_s, u"5002"_s, u"5003"_s})
        update.addToSearchQueue(
            CBSearchComic::newSearchWithType(environment, ComicQueryDetailsForUpdate,
                                             {{u"seriesID"_s, u"100"_s},
                                              {u"comicID"_s, id},
                                              {u"issueTitle"_s, u"Night Owl #"_s + id.right(1)}}));
    UpdateProgressWindow progress(update);
    progress.move(40, 40);
    progress.show();
    update.startSearching();
    // With the 600 ms in shoot() the capture comes about 2.1 seconds after the start. SlowApplier
    // needs 4 seconds for an item, so none can have finished yet.
    QTest::qWait(1500);
    shoot(u"addwin-update-progress"_s);
    // Stops the run before the test ends. Waiting afterwards lets it wind down while the
    // controller, the applier and the scheduler still exist.
    update.cancel();
    QSignalSpy ended(&update, &UpdateAutomaticallyController::ended);
    ended.wait(10000);
}

// The report offered for a code that found nothing, and a title search sorted by its header with
// the outline's pull-list menu open. Uses the fixture's own loopback server.
TEST_F(AddWindowScreenshots, MissingBarcodeReportAndSortedTitlesWithTheirMenu)
{
    // Replaces an address given through CV_FAKE_URL, because this test sets replies on the
    // fixture's own server and they would not reach another one.
    settings.queryHostValue = server.baseUrl();
    test::NullAddTarget target;
    CBAddController pipeline(target, alerts);
    document::UserDefaults userDefaults{QString()};
    QTemporaryDir support;
    AddWindowPresenter presenter(services, pipeline, defaults, support.path());
    AddWindow window(presenter, userDefaults);
    window.move(20, 20);
    window.show();

    // A well-formed reply with an empty series list: the search succeeds but finds nothing, which
    // is the case the report panel is offered for.
    server.setReply(u"/searchseries.php"_s, u"<seriesinfo><serieslist/></seriesinfo>"_s);
    presenter.receiveBarcodes({u"76194130099900111"_s});
    QSignalSpy passEnded(&presenter.barcodeTab(), &SearchTabPresenter::passEnded);
    window.page(AddWindowPresenter::BarcodeTab)->searchAllButton()->click();
    ASSERT_TRUE(passEnded.wait(15000));
    const QList<MissingBarcodePanel*> panels = window.findChildren<MissingBarcodePanel*>();
    // Asserted, not just expected, because front() on an empty list is undefined.
    ASSERT_EQ(panels.size(), 1);
    panels.front()->seriesField()->setText(u"Night Owl"_s);
    panels.front()->issueNumberField()->setText(u"4"_s);
    shoot(u"addwin-missing-barcode-report"_s);
    panels.front()->reject();

    // The title search asks the same address as the barcode search, so with the empty reply still
    // in place it would find nothing either.
    server.clearReplies();
    window.tabAction(AddWindowPresenter::TitleTab)->trigger();
    SearchTabPage& page = *window.page(AddWindowPresenter::TitleTab);
    page.entry()->setText(u"Night Owl"_s);
    QSignalSpy titleEnded(&presenter.titleTab(), &SearchTabPresenter::passEnded);
    page.entryButton()->click();
    ASSERT_TRUE(titleEnded.wait(15000));
    QHeaderView& header = *page.outline()->header();
    // Mouse events go to the header's viewport, so the point is in viewport coordinates: five
    // pixels into the first column, halfway down. The second click sorts the same column again.
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(0) + 5, header.height() / 2));
    CBOutlineView& outline = *page.outline();
    // Looked up after sorting, so row 0 is the row now at the top. visualRect() is relative to the
    // viewport, hence the mapping through the viewport below.
    const QRect row = outline.visualRect(outline.model()->index(0, 0));
    std::unique_ptr<QMenu> menu = page.outlineMenu(outline.model()->index(0, 0));
    ASSERT_TRUE(menu);
    // popup() returns at once and leaves the menu open for the capture; exec() would block here
    // until the menu closed.
    menu->popup(outline.viewport()->mapToGlobal(row.center()));
    shoot(u"addwin-sorted-with-menu"_s);
    menu->close();
}

// A search whose server is down ends with what failed, an add run whose connection drops ends
// with what it added and why it stopped, and the preview's menu offers the templates of a fresh
// install (whose stored choice does not ship) and "Find Cover Image".
TEST_F(AddWindowScreenshots, FailuresSayWhatFailedAndThePreviewMenu)
{
    test::NullAddTarget target;
    CBAddController pipeline(target, alerts);
    document::UserDefaults userDefaults{QString()};
    QTemporaryDir support;
    // Declared before the window that is given it, so it is destroyed after that window.
    CBTemplateManager templates(QStringLiteral(CV_RESOURCES_DIR "/Templates"),
                                TemplateSettings{{}, {}, u"Tarnel Compact"_s, u"Light"_s, {}});
    templates.refreshTemplates();
    AddWindowPresenter presenter(services, pipeline, defaults, support.path());
    AddWindow window(presenter, userDefaults);
    window.setTemplates(templates);
    window.move(20, 20);
    window.show();
    window.tabAction(AddWindowPresenter::TitleTab)->trigger();
    SearchTabPage& page = *window.page(AddWindowPresenter::TitleTab);

    const QString serverUrl = settings.queryHostValue;
    {
        // Listening without a port number lets the system pick a free one. The port is read while
        // the socket is open, and leaving the scope closes it, so connections to that address are
        // then refused.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        settings.queryHostValue = u"http://127.0.0.1:%1"_s.arg(closed.serverPort());
    }
    page.entry()->setText(u"Night Owl"_s);
    QSignalSpy failedPass(&presenter.titleTab(), &SearchTabPresenter::passEnded);
    page.entryButton()->click();
    ASSERT_TRUE(failedPass.wait(15000));
    shoot(u"addwin-search-failed"_s);

    // The working address has to be back before the next search, and the queue is emptied so that
    // the new pass starts without leftovers of the failed one.
    settings.queryHostValue = serverUrl;
    presenter.titleTab().queue().clear();
    page.entry()->setText(u"Night"_s);
    QSignalSpy pass(&presenter.titleTab(), &SearchTabPresenter::passEnded);
    page.entryButton()->click();
    ASSERT_TRUE(pass.wait(15000));
    ResultTreeModel& results = presenter.titleTab().results();
    // Ticks the top-level rows, so the add run has more than one series to fetch and can fail
    // partway through.
    for (int row = 0; row < results.rowCount(); ++row)
        results.setData(results.index(row, 0), Qt::Checked, Qt::CheckStateRole);
    // The second series' list meets a dropped connection.
    server.addFault({test::FakeFault::None, 0, u"/details.php"_s, 1});
    // The entry before this one is limited to one request and changes nothing, so the first
    // details request gets through and the drop meets the next. Swapped, the run would fail before
    // adding anything.
    server.addFault({test::FakeFault::Drop, 0, u"/details.php"_s});
    QSignalSpy ended(&pipeline, &CBAddController::runDidEnd);
    page.addSelectedButton()->click();
    ASSERT_TRUE(ended.wait(15000));
    shoot(u"addwin-add-stopped"_s);
    server.clearFaults();

    const std::unique_ptr<QMenu> menu = page.previewMenu();
    // exec() below blocks in its own event loop, so the capture is scheduled beforehand and runs
    // inside that loop. Closing the menu there is what lets exec() return.
    QTimer::singleShot(800, menu.get(), [&] {
        shoot(u"addwin-preview-menu"_s);
        menu->close();
    });
    menu->exec(page.preview()->mapToGlobal(QPoint(40, 40)));
}

// Two issues of a series checked on the title tab: one add button reading "Add Checked" and the
// paperback button beside it.
TEST_F(AddWindowScreenshots, TwoCheckedIssuesOfferThePaperback)
{
    test::NullAddTarget target;
    CBAddController pipeline(target, alerts);
    document::UserDefaults userDefaults{QString()};
    QTemporaryDir support;
    CBTemplateManager templates(QStringLiteral(CV_RESOURCES_DIR "/Templates"),
                                TemplateSettings{{}, {}, u"Tarnel Compact"_s, u"Light"_s, {}});
    templates.refreshTemplates();
    AddWindowPresenter presenter(services, pipeline, defaults, support.path());
    AddWindow window(presenter, userDefaults);
    window.setTemplates(templates);
    window.move(20, 20);
    window.show();
    // No tab is triggered, since the window starts on the Title tab.
    SearchTabPage& page = *window.page(AddWindowPresenter::TitleTab);
    page.entry()->setText(u"Night Owl"_s);
    QSignalSpy pass(&presenter.titleTab(), &SearchTabPresenter::passEnded);
    page.entryButton()->click();
    ASSERT_TRUE(pass.wait(15000));
    CBOutlineView& outline = *page.outline();
    ResultTreeModel& results = presenter.titleTab().results();
    const QModelIndex series = results.index(0, 0);
    outline.expand(series);
    // Expanding a series from a title search fetches its issues from the server, so the child rows
    // must be waited for before they are ticked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.rowCount(series) == 3; }, 10000));
    results.setData(results.index(0, 0, series), Qt::Checked, Qt::CheckStateRole);
    results.setData(results.index(1, 0, series), Qt::Checked, Qt::CheckStateRole);
    // One ticked issue is also the selected one, so the picture shows that ticks decide the
    // button's wording even with a selection.
    outline.setCurrentIndex(results.index(1, 0, series));
    // As a double click does: the selected issue's details fill the preview.
    SearchTabPresenter::fetchDetails(*ResultTreeModel::resultAt(outline.currentIndex()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const CBSearchResult* row = ResultTreeModel::resultAt(outline.currentIndex());
            return row && !row->detailXML().isEmpty();
        },
        5000));
    ASSERT_FALSE(page.paperbackButton()->isHidden());
    shoot(u"online33f-add-two-checked"_s);
}

} // namespace
} // namespace cv
