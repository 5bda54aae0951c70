// The add window through its real widgets, offscreen, against the loopback database: the tab
// buttons switch pages, the add buttons follow what is checked and selected, the preview shows a
// reply's text as text, and closing stores the window's size with the queues.

#include "online/ResultFixture.h"

#include "document/UserDefaults.h"
#include "folders/DetailsLinkHandler.h"
#include "folders/widgets/TextBrowserDetailsView.h"
#include "online/AddWindowPresenter.h"
#include "online/BarcodeTabPresenter.h"
#include "online/CBAddController.h"
#include "online/CBAddTarget.h"
#include "online/ResultTreeModel.h"
#include "online/TitleTabPresenter.h"
#include "online/widgets/AddWindow.h"
#include "online/widgets/AddWindowHost.h"
#include "online/widgets/NullAddTarget.h"
#include "online/widgets/PreviewView.h"
#include "online/widgets/SearchTabPage.h"
#include "ui/CBOutlineView.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace cv
{
namespace
{

// Gives each test a fresh presenter and window over a temporary support folder. The window is
// built but not shown; tests that click or type call show() themselves.
class AddWindowTest : public test::ResultFixture
{
protected:
    // The pipeline is constructed from the target, so the target must stay declared above it;
    // members are initialised in declaration order, whatever the order of this list.
    AddWindowTest()
        : pipeline(target, alerts)
        , userDefaults(QString())
    {
    }
    void SetUp() override
    {
        test::ResultFixture::SetUp();
        // Built here and not in the constructor, so that the base fixture's SetUp has run before
        // the presenter takes its services.
        presenter = std::make_unique<AddWindowPresenter>(services, pipeline, userDefaults,
                                                         supportDir.path());
        window = std::make_unique<AddWindow>(*presenter, userDefaults);
    }
    void TearDown() override
    {
        // The window was built on a reference to the presenter, so it has to go first.
        window.reset();
        presenter.reset();
    }

    test::NullAddTarget target;
    CBAddController pipeline;
    document::UserDefaults userDefaults;
    // Receives the stored queues. It outlives a presenter replaced during a test, which is how a
    // test can check what a second one reads back.
    QTemporaryDir supportDir;
    std::unique_ptr<AddWindowPresenter> presenter;
    std::unique_ptr<AddWindow> window;
};

TEST_F(AddWindowTest, FiveCheckableTabsSwitchThePagesAndScansBringTheBarcodeTab)
{
    // Nothing has been stored yet, so the window takes its default size.
    // ClosingStoresTheQueueAndTheWindowSize covers the other case.
    EXPECT_EQ(window->size(), QSize(AddWindow::kDefaultWidth, AddWindow::kDefaultHeight));
    const QList<QAction*> actions = window->tabBar()->actions();
    ASSERT_EQ(actions.size(), 5);
    QStringList names;
    for (QAction* action : actions) {
        EXPECT_TRUE(action->isCheckable());
        names << action->text();
    }
    EXPECT_EQ(names, (QStringList{u"Title"_s, u"Barcode"_s, u"New Releases"_s, u"Daily Updates"_s,
                                  u"Pull List"_s}));
    EXPECT_TRUE(actions[0]->isChecked());
    // Starts away from the tab shown first, so that each step is a real change, and ends on Title,
    // so that the scans below have a tab to switch away from.
    for (int index : {2, 4, 1, 0}) {
        actions[index]->trigger();
        EXPECT_EQ(window->stack()->currentIndex(), index);
        EXPECT_EQ(presenter->currentTab(), index);
        // Checks the other buttons too: exactly one may be down after each switch.
        for (int other = 0; other < 5; ++other)
            EXPECT_EQ(actions[other]->isChecked(), other == index);
    }
    // The pages without an entry line are the list tabs.
    EXPECT_TRUE(window->page(0)->entry());
    EXPECT_TRUE(window->page(1)->entry());
    EXPECT_FALSE(window->page(2)->entry());
    EXPECT_EQ(window->page(1)->queueSplitter()->count(), 2);

    // No action is triggered here; the presenter alone has to move the page, the checked button
    // and the queue.
    presenter->receiveBarcodes({u"76194130012300111"_s});
    EXPECT_EQ(window->stack()->currentIndex(), AddWindowPresenter::BarcodeTab);
    EXPECT_TRUE(actions[1]->isChecked());
    EXPECT_EQ(window->page(1)->queueView()->model()->rowCount(), 1);
}

TEST_F(AddWindowTest, TheAddButtonsFollowCheckedAndSelectedRows)
{
    window->show();
    SearchTabPage& page = *window->page(AddWindowPresenter::TitleTab);
    QPushButton& add = *page.addSelectedButton();
    QPushButton& paperback = *page.paperbackButton();
    EXPECT_FALSE(add.isEnabled());
    EXPECT_EQ(add.text(), u"Add Selected"_s);
    // isHidden() reports the widget's own hidden state, whereas isVisible() would also be false
    // for a button whose parent is not on screen.
    EXPECT_TRUE(paperback.isHidden());

    page.entry()->setText(u"Night Owl"_s);
    QSignalSpy ended(&presenter->titleTab(), &SearchTabPresenter::passEnded);
    QTest::mouseClick(page.entryButton(), Qt::LeftButton);
    ASSERT_TRUE(ended.wait(10000));
    // The status does not count top-level rows: it reads five while the model has two.
    EXPECT_EQ(page.statusLabel()->text(), u"5 Results"_s);

    // The list reply holds two series; expanding the first fetches its three issues.
    CBOutlineView& outline = *page.outline();
    const QAbstractItemModel& model = *outline.model();
    ASSERT_EQ(model.rowCount(), 2);
    outline.expand(model.index(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount(model.index(0, 0)) == 3; }, 10000));
    // The row count alone is not enough, since the steps below tick these rows and need their
    // checkboxes. The indexes are made anew on each poll because rows change while the reply is
    // taken in.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model.index(0, 0, model.index(0, 0)).data(Qt::CheckStateRole).isValid(); }));

    // A click selects an issue without checking it; a series row cannot be added by selection.
    const auto clickRow = [&](const QModelIndex& index) {
        // Two quick clicks would be one double click.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        // The order matters: a pending layout is finished, then the row is scrolled into view, and
        // only then is its rectangle read. A rectangle taken earlier could send the click to
        // another row.
        outline.doItemsLayout();
        outline.scrollTo(index);
        QTest::mouseClick(outline.viewport(), Qt::LeftButton, {},
                          outline.visualRect(index).center());
        // Returns what is current after the click, so comparing it with the intended row also
        // proves that the click landed there.
        return ResultTreeModel::resultAt(outline.currentIndex());
    };
    EXPECT_EQ(clickRow(model.index(2, 0, model.index(0, 0))),
              ResultTreeModel::resultAt(model.index(2, 0, model.index(0, 0))));
    EXPECT_TRUE(add.isEnabled());
    EXPECT_EQ(add.text(), u"Add Selected"_s);
    // The button was enabled by the issue selected just before, so this shows that moving the
    // selection to a series takes that away again.
    EXPECT_EQ(clickRow(model.index(1, 0)), ResultTreeModel::resultAt(model.index(1, 0)));
    EXPECT_FALSE(add.isEnabled());

    // With the series row still selected, checked issues make the button theirs; the
    // paperback button shows from the second one on.
    const QModelIndex first = model.index(0, 0, model.index(0, 0));
    const QModelIndex second = model.index(1, 0, model.index(0, 0));
    // The model was bound as const for reading, but setData() is not const. The object itself is
    // not const, so the cast is valid.
    const_cast<QAbstractItemModel&>(model).setData(first, Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(add.isEnabled());
    EXPECT_EQ(add.text(), u"Add Checked"_s);
    EXPECT_TRUE(paperback.isHidden());
    // One of the three issues is ticked, so the series above them is neither checked nor
    // unchecked.
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    const_cast<QAbstractItemModel&>(model).setData(second, Qt::Checked, Qt::CheckStateRole);
    EXPECT_FALSE(paperback.isHidden());
    EXPECT_TRUE(paperback.isEnabled());

    // Not offered (the window collects a paperback's issues): hidden whatever is checked.
    window->setAddAsPaperbackEnabled(false);
    EXPECT_TRUE(paperback.isHidden());
    // The two ticks survived the switch, so offering the paperback again brings the button back
    // without ticking anything anew.
    window->setAddAsPaperbackEnabled(true);
    EXPECT_FALSE(paperback.isHidden());
    // Back to one ticked issue, below the two that the paperback needs.
    const_cast<QAbstractItemModel&>(model).setData(second, Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(paperback.isHidden());
}

TEST_F(AddWindowTest, ABarcodeTypedTwiceIsQueuedOnceAndTheStatusSaysSo)
{
    window->show();
    window->tabAction(AddWindowPresenter::BarcodeTab)->trigger();
    SearchTabPage& page = *window->page(AddWindowPresenter::BarcodeTab);
    for (int i = 0; i < 2; ++i) {
        // The space is dropped when the code is read: 7 and 10 digits make the same 17-digit form
        // the other tests use. Both rounds type the same text, so the second meets the first in
        // the queue.
        page.entry()->setText(u"7619413 0012300111"_s);
        QTest::keyClick(page.entry(), Qt::Key_Return);
    }
    EXPECT_EQ(page.queueView()->model()->rowCount(), 1);
    EXPECT_EQ(page.statusLabel()->text(), u"Barcode already in queue"_s);
    // Five digits do not make a barcode, so Return neither queues the text nor clears the field.
    page.entry()->setText(u"97812"_s);
    QTest::keyClick(page.entry(), Qt::Key_Return);
    EXPECT_EQ(page.entry()->text(), u"97812"_s); // kept, so it can be mended
    // With the queue open, entering a code only queues it; nothing is sent before a search is
    // started.
    EXPECT_TRUE(server.requests().isEmpty());
}

// The title page has no queue: its button searches the typed title at once, reads "Cancel
// Search" while the search runs and then cancels it; the typed title stays.
TEST_F(AddWindowTest, TheTitlePageSearchesAtOnceAndItsButtonCancels)
{
    window->show();
    SearchTabPage& page = *window->page(AddWindowPresenter::TitleTab);
    EXPECT_TRUE(page.queueView()->isHidden());
    EXPECT_TRUE(page.queueToggle()->isHidden());
    EXPECT_TRUE(page.searchAllButton()->isHidden());
    EXPECT_EQ(page.entryButton()->text(), u"Search"_s);

    // The fault leaves the reply intact but holds it back for two seconds, so the search is
    // certain to be running when the button is read and clicked again.
    server.addFault({test::FakeFault::None, 2000});
    QTest::keyClicks(page.entry(), "Night Owl");
    QTest::mouseClick(page.entryButton(), Qt::LeftButton);
    EXPECT_TRUE(page.tab().isSearching());
    EXPECT_EQ(page.entryButton()->text(), u"Cancel Search"_s);
    EXPECT_EQ(page.entry()->text(), u"Night Owl"_s);
    QTest::mouseClick(page.entryButton(), Qt::LeftButton);
    // Read straight after the click, with no event loop in between: on this page the cancel takes
    // effect at once. The Search All test further down has to poll for it.
    EXPECT_FALSE(page.tab().isSearching());
    EXPECT_EQ(page.entryButton()->text(), u"Search"_s);
}

// The barcode page queues a typed code while its queue pane is open and, collapsed, searches it
// at once with its button reading "Search".
TEST_F(AddWindowTest, TheCollapsedBarcodePageSearchesATypedCodeAtOnce)
{
    window->show();
    window->tabAction(AddWindowPresenter::BarcodeTab)->trigger();
    SearchTabPage& page = *window->page(AddWindowPresenter::BarcodeTab);
    EXPECT_EQ(page.entryButton()->text(), u"Add To Queue"_s);
    // Collapsing the pane changes what the same button does, so its wording is checked on both
    // sides of the click and again after reopening.
    page.queueToggle()->click();
    ASSERT_FALSE(page.isQueueVisible());
    EXPECT_EQ(page.entryButton()->text(), u"Search"_s);

    QSignalSpy ended(&page.tab(), &SearchTabPresenter::passEnded);
    QTest::keyClicks(page.entry(), "76194130012300111");
    QTest::mouseClick(page.entryButton(), Qt::LeftButton);
    ASSERT_TRUE(ended.wait(10000));
    // The code was searched directly, so nothing stays behind in the queue, while the result list
    // has its one series.
    EXPECT_EQ(page.tab().queue().count(), 0);
    EXPECT_EQ(page.outline()->model()->rowCount(), 1);

    page.queueToggle()->click();
    EXPECT_EQ(page.entryButton()->text(), u"Add To Queue"_s);
}

// With its queue pane open the barcode page's Search All runs the whole queue; while it runs the
// button reads "Cancel Search All" and cancels the pass.
TEST_F(AddWindowTest, TheOpenQueuesSearchAllButtonCancelsThePass)
{
    window->show();
    window->tabAction(AddWindowPresenter::BarcodeTab)->trigger();
    SearchTabPage& page = *window->page(AddWindowPresenter::BarcodeTab);
    // Everything below depends on the open pane, since a collapsed page would search the code on
    // Return instead of queueing it.
    ASSERT_TRUE(page.isQueueVisible());
    page.entry()->setText(u"76194130012300111"_s);
    QTest::keyClick(page.entry(), Qt::Key_Return);
    ASSERT_EQ(page.tab().queue().count(), 1);
    EXPECT_EQ(page.searchAllButton()->text(), u"Search All"_s);

    // The delay has to stay longer than the 1500 ms allowed for the cancel below; otherwise the
    // reply itself could end the pass and the test would prove nothing.
    server.addFault({test::FakeFault::None, 2000});
    QTest::mouseClick(page.searchAllButton(), Qt::LeftButton);
    EXPECT_TRUE(page.tab().isSearching());
    EXPECT_EQ(page.searchAllButton()->text(), u"Cancel Search All"_s);
    QTest::mouseClick(page.searchAllButton(), Qt::LeftButton);
    // Well before the slow reply would have come.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page.tab().isSearching(); }, 1500));
    EXPECT_EQ(page.searchAllButton()->text(), u"Search All"_s);
}

TEST_F(AddWindowTest, PreviewLinksFetchDetailsAndOpenOnlyWebAndMailAddresses)
{
    // The issues come inside the list reply, so they can be reached as children without expanding
    // the series, and they have no details yet for the link to find already loaded.
    server.setReply(u"/searchseries.php"_s,
                    u"<seriesinfo><serieslist><series><script>details</script><id>100</id>"
                    "<title>Night Owl</title><issuelist>"
                    "<issue><id>100|5001</id><issuenr>1</issuenr><title>Night Owl</title></issue>"
                    "<issue><id>100|5002</id><issuenr>2</issuenr><title>Night Owl</title></issue>"
                    "</issuelist></series></serieslist></seriesinfo>"_s);
    TitleTabPresenter& tab = presenter->titleTab();
    QSignalSpy ended(&tab, &SearchTabPresenter::passEnded);
    ASSERT_TRUE(tab.performSearch(u"Night Owl"_s));
    ASSERT_TRUE(ended.wait(10000));
    // A borrowed pointer into the tab's result tree. It is good only while these results stay, so
    // no further search may run in this test.
    CBSearchResult* issue = tab.shownResults().front()->children().front().get();
    // The details link names no issue; it acts on the tab's selected result, so one has to be set
    // first.
    tab.setSelectedResult(issue);
    DetailsLinkHandler& links =
        *window->page(AddWindowPresenter::TitleTab)->preview()->linkHandler();
    // Drops the search request from the record, so that the count of one below stands for the
    // details request alone.
    server.clearRequests();

    using Action = LinkDecision::Action;
    // Each of these is passed as a link to open externally, so the refusal has to come from the
    // handler's own check of the scheme. The exact list compared below shows that none got
    // through.
    for (const char* refused : {"file:///etc/passwd", "smb://host/share", "javascript:x()"})
        links.performLinkAction({Action::OpenExternal, {}, QUrl(QString::fromLatin1(refused))});
    links.performLinkAction({Action::OpenExternal, {}, QUrl(u"https://example.org/x"_s)});
    links.performLinkAction({Action::OpenExternal, {}, QUrl(u"mailto:a@example.org"_s)});
    EXPECT_EQ(opener.opened(),
              (QList<QUrl>{QUrl(u"https://example.org/x"_s), QUrl(u"mailto:a@example.org"_s)}));

    // This address is a marker inside the preview page, not a site: following it fetches the
    // selected issue's details.
    links.performLinkAction({Action::OpenExternal, {}, QUrl(u"http://viewlocal.html"_s)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !issue->detailXML().isEmpty(); }, 10000));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().path, u"/details.php"_s);
}

TEST_F(AddWindowTest, TheHostMakesTheWindowOnTheFirstScansAndRunsItUntilItCloses)
{
    // The host makes its own presenter and window, so the fixture's pair is removed first and does
    // not share the pipeline and the support folder with it.
    window.reset();
    presenter.reset();
    AddWindowHost host(services, pipeline, userDefaults, supportDir.path());
    host.sendToAddWindow({u"76194130012300111"_s, u"76194130012300211"_s});
    // Scans arriving before the window is run create it and fill its queue, but do not open it.
    EXPECT_FALSE(host.isOpen());
    EXPECT_EQ(host.presenter().currentTab(), AddWindowPresenter::BarcodeTab);
    EXPECT_EQ(host.window().page(AddWindowPresenter::BarcodeTab)->queueView()->model()->rowCount(),
              2);
    bool wasOpen = false;
    // runAddWindow() blocks until the window closes. The timer is set beforehand and fires in the
    // event loop it runs, which is the one place where the open state can be seen and the window
    // closed.
    QTimer::singleShot(0, [&] {
        wasOpen = host.isOpen();
        host.window().close();
    });
    host.runAddWindow();
    EXPECT_TRUE(wasOpen);
    EXPECT_FALSE(host.isOpen());
    // The queue file is there once the run has returned, so the host's window stores its queue on
    // closing as well.
    EXPECT_TRUE(QFile::exists(supportDir.filePath(u"ComicSearchBarcodeController_searches.tav"_s)));
}

TEST_F(AddWindowTest, ClosingStoresTheQueueAndTheWindowSize)
{
    window->show();
    // Queues the code through the presenter without searching it, so what is stored is a code
    // still waiting.
    presenter->barcodeTab().queueCode(u"76194130012300111"_s);
    window->resize(900, 500);
    window->close();
    EXPECT_TRUE(QFile::exists(supportDir.filePath(u"ComicSearchBarcodeController_searches.tav"_s)));
    EXPECT_TRUE(userDefaults.value(QLatin1String(AddWindow::kGeometryKey)).isValid());

    // Assigning the new presenter destroys the old one, which the old window still refers to, so
    // the window has to go before it.
    window.reset();
    presenter =
        std::make_unique<AddWindowPresenter>(services, pipeline, userDefaults, supportDir.path());
    window = std::make_unique<AddWindow>(*presenter, userDefaults);
    // The new pair shares only the defaults and the support folder with the old one, so the size
    // and the queued code can have come from nowhere else. The size is restored before the window
    // is shown.
    EXPECT_EQ(window->size(), QSize(900, 500));
    EXPECT_EQ(window->page(AddWindowPresenter::BarcodeTab)->queueView()->model()->rowCount(), 1);
}

} // namespace
} // namespace cv
