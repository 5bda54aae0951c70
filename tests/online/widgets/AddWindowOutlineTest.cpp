// The add window's result outline and preview through real widgets, offscreen, against the
// loopback database: header clicks sort the series, the context menu follows a series on the
// pull list, a code that found nothing offers its report, and the preview's cover clicks fetch the
// cover into the preview folder or open the cover search.

#include "online/ResultFixture.h"

#include "document/UserDefaults.h"
#include "online/AddWindowPresenter.h"
#include "online/BarcodeTabPresenter.h"
#include "online/CBAddController.h"
#include "online/CBAddTarget.h"
#include "online/PullListPresenter.h"
#include "online/ResultTreeModel.h"
#include "online/SearchImagesController.h"
#include "online/TitleTabPresenter.h"
#include "online/widgets/AddWindow.h"
#include "online/widgets/MissingBarcodePanel.h"
#include "online/widgets/NullAddTarget.h"
#include "online/widgets/PreviewLinkHandler.h"
#include "online/widgets/PreviewView.h"
#include "online/widgets/SearchImagesWindow.h"
#include "online/widgets/SearchTabPage.h"
#include "ui/CBOutlineView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace cv
{
namespace
{

// Runs the add window and its presenter against the fixture's loopback server, so each test goes
// from a click or a search through a real request and back to what the widgets show. A test sets
// the server's reply first, starts a search, waits for the presenter's passEnded signal, and only
// then reads the page's model. Presenter and window are built anew for each test and share one
// user defaults object and one temporary support folder. Indexes and result pointers belong to the
// results on show, so tests take them again after a reply that may replace the rows.
class AddWindowOutlineTest : public test::ResultFixture
{
protected:
    // Members are built in the order they are declared, not the order listed here, so target has
    // to stay declared above pipeline, which takes it by reference.
    AddWindowOutlineTest()
        : pipeline(target, alerts)
        , userDefaults(QString())
    {
    }
    // The base fixture goes first so that whatever it prepares is in place before the presenter is
    // handed services and the window starts using it.
    void SetUp() override
    {
        test::ResultFixture::SetUp();
        presenter = std::make_unique<AddWindowPresenter>(services, pipeline, userDefaults,
                                                         supportDir.path());
        window = std::make_unique<AddWindow>(*presenter, userDefaults);
        window->show();
    }
    // The window goes before the presenter because it was built on a reference to it and must not
    // outlive it.
    void TearDown() override
    {
        window.reset();
        presenter.reset();
    }

    // Searches a title on the title tab and answers its page once the pass has ended.
    SearchTabPage& searchTitle(const QString& title)
    {
        TitleTabPresenter& tab = presenter->titleTab();
        // The spy is connected before the search starts. Its wait counts only signals that arrive
        // while it is waiting, so the pass has to end from the event loop, after performSearch has
        // returned.
        QSignalSpy ended(&tab, &SearchTabPresenter::passEnded);
        EXPECT_TRUE(tab.performSearch(title));
        EXPECT_TRUE(ended.wait(10000));
        return *window->page(AddWindowPresenter::TitleTab);
    }

    // Reads column 0 of the top-level rows only; issues nested under a series are left out.
    static QStringList topTitles(const QAbstractItemModel& model)
    {
        QStringList titles;
        for (int row = 0; row < model.rowCount(); ++row)
            titles << model.index(row, 0).data().toString();
        return titles;
    }

    test::NullAddTarget target;
    CBAddController pipeline;
    document::UserDefaults userDefaults;
    QTemporaryDir supportDir;
    std::unique_ptr<AddWindowPresenter> presenter;
    std::unique_ptr<AddWindow> window;
};

// The rows are chosen so that a wrong comparison shows. By title the order is 2, 9, 10, while a
// plain character comparison would give 10, 9, 2, since "1" comes before "9" and capital N before
// small n. The publishers order the rows differently again: Alpha belongs to series 11, Mid to 10
// and Zeta to 12.
const QString kThreeSeries =
    u"<data>"
    "<match><series_id>12</series_id><title>Night Owl 10</title>"
    "<publishername>Zeta</publishername><issue_count>2</issue_count></match>"
    "<match><series_id>11</series_id><title>night owl 2</title>"
    "<publishername>Alpha</publishername><issue_count>2</issue_count></match>"
    "<match><series_id>10</series_id><title>Night Owl 9</title>"
    "<publishername>Mid</publishername><issue_count>2</issue_count></match>"
    "</data>"_s;

TEST_F(AddWindowOutlineTest, HeaderClicksSortTheSeriesUpThenDownAndANewReplyKeepsItsOrder)
{
    server.setReply(u"/searchseries.php"_s, kThreeSeries);
    SearchTabPage& page = searchTitle(u"Night Owl"_s);
    const QAbstractItemModel& model = *page.outline()->model();
    // Copied before the first header click, since model is a live reference whose rows move with
    // each sort.
    const QStringList replyOrder = topTitles(model);
    ASSERT_EQ(replyOrder.size(), 3);

    QHeaderView& header = *page.outline()->header();
    // The point lies five pixels inside the section, because a press right at a section's edge
    // grabs the resize handle instead of sorting. The position is in viewport coordinates, so it
    // holds for a scrolled header too.
    const auto clickHeader = [&](int section) {
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(section) + 5, header.height() / 2));
    };
    // Numbers in titles sort as numbers, without regard to case.
    clickHeader(0);
    EXPECT_EQ(topTitles(model),
              (QStringList{u"night owl 2"_s, u"Night Owl 9"_s, u"Night Owl 10"_s}));
    clickHeader(0);
    EXPECT_EQ(topTitles(model),
              (QStringList{u"Night Owl 10"_s, u"Night Owl 9"_s, u"night owl 2"_s}));
    // A different column starts ascending again, although the title column was last left
    // descending.
    clickHeader(1);
    EXPECT_EQ(model.index(0, 1).data().toString(), u"Alpha"_s);

    // The server still gives the same three series, so any difference in order could only come
    // from the sort left over from the clicks.
    searchTitle(u"Night Owl again"_s);
    EXPECT_EQ(topTitles(model), replyOrder);
}

TEST_F(AddWindowOutlineTest, TheContextMenuAddsASeriesToThePullListAndRemovesItThere)
{
    server.setReply(u"/searchseries.php"_s, kThreeSeries);
    SearchTabPage& page = searchTitle(u"Night Owl"_s);
    const QAbstractItemModel& model = *page.outline()->model();
    const QModelIndex series = model.index(0, 0);
    ASSERT_TRUE(series.isValid());
    // The id is kept as a string because it is compared again later, on another tab's model and
    // after rows have changed.
    const QString seriesID = ResultTreeModel::resultAt(series)->detail(u"seriesID"_s);
    ASSERT_FALSE(seriesID.isEmpty());

    auto* pullList =
        qobject_cast<PullListPresenter*>(&presenter->tab(AddWindowPresenter::PullListTab));
    ASSERT_TRUE(pullList);
    // The menu is built for the state at the time of the call, so it has to be asked for again
    // after each change to the pull list. Its action is triggered directly, with no popup to open
    // and close.
    std::unique_ptr<QMenu> menu = page.outlineMenu(series);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), u"Add To Pull List"_s);
    menu->actions().front()->trigger();
    EXPECT_EQ(pullList->seriesIDs(), QStringList{seriesID});
    // Once on the list the same row offers to take it off; a second add would change nothing.
    menu = page.outlineMenu(series);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().front()->text(), u"Remove From Pull List"_s);

    // The pull list tab shows it and takes it off again.
    SearchTabPage& listPage = *window->page(AddWindowPresenter::PullListTab);
    const QAbstractItemModel& listModel = *listPage.outline()->model();
    ASSERT_EQ(listModel.rowCount(), 1);
    menu = listPage.outlineMenu(listModel.index(0, 0));
    ASSERT_TRUE(menu);
    menu->actions().front()->trigger();
    EXPECT_TRUE(pullList->seriesIDs().isEmpty());
    // Checks only that the removed series is gone, so the test holds whether the emptied list has
    // no rows or shows some other row in its place.
    for (int row = 0; row < listModel.rowCount(); ++row)
        EXPECT_NE(ResultTreeModel::resultAt(listModel.index(row, 0))->detail(u"seriesID"_s),
                  seriesID);
    EXPECT_FALSE(page.outlineMenu({})); // no row, no menu

    // The pull list sorts by title on any header and stores that order.
    for (int row : {0, 1, 2})
        page.outlineMenu(model.index(row, 0))->actions().front()->trigger();
    // The pull list page is brought to the front first, because the header clicks below go by
    // position and need a header that is laid out.
    window->tabAction(AddWindowPresenter::PullListTab)->trigger();
    QHeaderView& header = *listPage.outline()->header();
    const auto clickHeader = [&](int section) {
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(section) + 5, header.height() / 2));
    };
    clickHeader(1);
    EXPECT_EQ(topTitles(listModel),
              (QStringList{u"night owl 2"_s, u"Night Owl 9"_s, u"Night Owl 10"_s}));
    // Unlike on the title tab, clicking another column does not start afresh: every header means
    // the title here, so the second click turns the order round from 2, 9, 10 to 10, 9, 2.
    clickHeader(0);
    EXPECT_EQ(topTitles(listModel),
              (QStringList{u"Night Owl 10"_s, u"Night Owl 9"_s, u"night owl 2"_s}));
    // The stored ids follow the order on show: Night Owl 10 is series 12, Night Owl 9 is series 10
    // and night owl 2 is series 11.
    EXPECT_EQ(pullList->seriesIDs(), (QStringList{u"12"_s, u"10"_s, u"11"_s}));
}

TEST_F(AddWindowOutlineTest, ACodeThatFoundNothingOffersItsReportWhichSendsTheUsersSeries)
{
    // A well-formed reply with an empty series list: the search itself succeeds and finds nothing,
    // which is what brings up the panel.
    server.setReply(u"/searchseries.php"_s, u"<seriesinfo><serieslist/></seriesinfo>"_s);
    BarcodeTabPresenter& tab = presenter->barcodeTab();
    presenter->receiveBarcodes({u"76194130012300111"_s});
    QSignalSpy ended(&tab, &SearchTabPresenter::passEnded);
    tab.searchAll();
    ASSERT_TRUE(ended.wait(10000));
    QList<MissingBarcodePanel*> panels = window->findChildren<MissingBarcodePanel*>();
    ASSERT_EQ(panels.size(), 1);
    MissingBarcodePanel& panel = *panels.front();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.barcode(), u"76194130012300111"_s);

    // Submit waits for a series and an issue number.
    EXPECT_FALSE(panel.submitButton()->isEnabled());
    panel.seriesField()->setText(u"Night Owl"_s);
    EXPECT_FALSE(panel.submitButton()->isEnabled());
    panel.issueNumberField()->setText(u"3"_s);
    panel.issueExtensionField()->setText(u"b"_s);
    ASSERT_TRUE(panel.submitButton()->isEnabled());
    // Drops the requests of the barcode search, so that the first one recorded after the click is
    // the report.
    server.clearRequests();
    QTest::mouseClick(panel.submitButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, 10000));
    const test::FakeOnlineRequest request = server.requests().front();
    EXPECT_EQ(request.path, u"/missing.php"_s);
    for (const QString& item : {u"Night Owl"_s, u"3"_s, u"b"_s, u"76194130012300111"_s})
        EXPECT_TRUE(request.items.contains(item)) << item.toStdString();
    QTest::qWait(50);
    // A hidden panel would still be found as a child of the window, so an empty list means it was
    // really removed. The short wait before gives the event loop time to do that.
    EXPECT_TRUE(window->findChildren<MissingBarcodePanel*>().isEmpty()); // closed and gone
}

TEST_F(AddWindowOutlineTest, ABarcodeSeriesEndsWithTheShowAllRowWhoseDoubleClickFetchesEveryIssue)
{
    BarcodeTabPresenter& tab = presenter->barcodeTab();
    presenter->receiveBarcodes({u"76194130012300111"_s});
    QSignalSpy ended(&tab, &SearchTabPresenter::passEnded);
    tab.searchAll();
    ASSERT_TRUE(ended.wait(10000));
    SearchTabPage& page = *window->page(AddWindowPresenter::BarcodeTab);
    CBOutlineView& outline = *page.outline();
    const QAbstractItemModel& model = *outline.model();
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex series = model.index(0, 0);
    // One issue from the reply plus the show-all row, which comes last at row 1. The badge checked
    // below counts the issue alone.
    ASSERT_EQ(model.rowCount(series), 2);
    const QModelIndex showAll = model.index(1, 0, series);
    EXPECT_EQ(showAll.data().toString(), QString::fromLatin1(SearchTabPresenter::kShowAllText));
    EXPECT_FALSE(showAll.data(Qt::CheckStateRole).isValid()); // never added
    EXPECT_EQ(ResultTreeModel::badgeValue(*ResultTreeModel::resultAt(series)), 1);

    // The one issue of the reply had its details fetched when the reply was shown.
    CBSearchResult* issue = ResultTreeModel::resultAt(model.index(0, 0, series));
    // The details request has to be over before the record is cleared, or it could turn up first
    // in the list and be taken for the one the double click sends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !issue->detailXML().isEmpty(); }, 10000));
    server.clearRequests();
    // Only a row under an expanded parent has a place on screen. The layout is forced now rather
    // than left for the event loop, and the row is scrolled into view, so that visualRect gives a
    // point that can be clicked.
    outline.expand(series);
    outline.doItemsLayout();
    outline.scrollTo(showAll);
    const QPoint at = outline.visualRect(showAll).center();
    // An item view accepts a double click only on the row that was pressed last, so a plain click
    // on the same point goes first.
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(outline.viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The series index is taken afresh on each pass because the reply may replace the
            // rows. The wait ends when there are more than the two rows of before and the first
            // one holds a real issue, not a loading placeholder.
            const QModelIndex top = model.index(0, 0);
            return model.rowCount(top) > 2 &&
                   !model.index(0, 0, top).data(ResultTreeModel::ResultRole).isNull() &&
                   !ResultTreeModel::resultAt(model.index(0, 0, top))->isLoadingCell();
        },
        10000));
    // The first request asks for the series' issue list (no issue id); the details of an issue
    // may follow when the expanded series selects its first issue.
    ASSERT_GE(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().path, u"/details.php"_s);
    EXPECT_TRUE(server.requests().front().items.contains(u"100"_s));
    EXPECT_FALSE(server.requests().front().items.contains(u"5001"_s));
    const QModelIndex top = model.index(0, 0);
    for (int row = 0; row < model.rowCount(top); ++row)
        EXPECT_FALSE(
            SearchTabPresenter::isShowAllRow(*ResultTreeModel::resultAt(model.index(row, 0, top))));
}

// Where the preview shows the first character (or image) of the link to `href`.
QPoint linkPosition(PreviewView& view, const QString& href)
{
    // Lets pending layout and painting finish, so that the positions computed below match what is
    // on screen.
    QApplication::processEvents();
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            // The cursor goes to the start of the link first, to scroll it into view. It then
            // moves one character on, where its rectangle marks the right edge of that character,
            // and two pixels to the left of that lies inside the link. An image counts as one
            // character, so for a picture 120 pixels wide the point falls just inside its right
            // edge.
            QTextCursor cursor(view.document());
            cursor.setPosition(fragment.position());
            view.setTextCursor(cursor);
            view.ensureCursorVisible();
            cursor.setPosition(fragment.position() + 1);
            return view.cursorRect(cursor).center() - QPoint(2, 0);
        }
    }
    // A null point tells the caller that the page has no link to href.
    return {};
}

TEST_F(AddWindowOutlineTest, ACoverClickSavesTheCoverUnderANameOfOurOwnInThePreviewFolder)
{
    SearchTabPage& page = searchTitle(u"Night Owl"_s);
    CBSearchResult* series = presenter->titleTab().shownResults().front().get();
    // The downloaded cover is stored on the selected result, so a row has to be selected before
    // the click; the check on localFrontCover below relies on it.
    presenter->titleTab().setSelectedResult(series);
    PreviewView& view = *page.preview();
    view.resize(400, 400);

    const QString cover = server.baseUrl() + u"/images/cover.png"_s;
    view.showPage(u"<html><body><a href=\"file:///front.html\"><img src=\"%1\" width=\"120\" "
                  "height=\"120\"/></a></body></html>"_s.arg(cover)
                      .toUtf8(),
                  {});
    const QPoint at = linkPosition(view, u"file:///front.html"_s);
    ASSERT_FALSE(at.isNull());
    // The page shows the picture first; only the click's own download counts below.
    const auto images = [this] {
        int count = 0;
        for (const test::FakeOnlineRequest& request : server.requests())
            count += request.path.startsWith(u"/images/"_s) ? 1 : 0;
        return count;
    };
    // Waits until the document holds the decoded picture, so that the page's own request is
    // already in the count taken next.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return view.document()
                ->resource(QTextDocument::ImageResource, QUrl(cover))
                .canConvert<QImage>();
        },
        10000));
    const int shownImages = images();
    QSignalSpy saved(page.previewLinks(), &PreviewLinkHandler::coverDownloaded);
    // Status text and button are checked straight after the click, while the download is still
    // running.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(page.statusLabel()->text(), u"Downloading image"_s);
    EXPECT_FALSE(page.searchAllButton()->isEnabled());
    // A second click while it runs starts nothing and opens nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(saved.wait(10000));
    EXPECT_EQ(saved.size(), 1);

    const QString path = saved.front().front().toString();
    const QDir folder(page.previewLinks()->previewFolder());
    EXPECT_EQ(QFileInfo(path).absolutePath(), folder.absolutePath());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(u"preview-"_s));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(series->localFrontCover(), path);
    EXPECT_TRUE(opener.opened().isEmpty());
    EXPECT_TRUE(page.statusLabel()->text().isEmpty() ||
                page.statusLabel()->text() != u"Downloading image"_s);
    // Two clicks, one more request: the second click did not start a download of its own.
    EXPECT_EQ(images(), shownImages + 1);
}

TEST_F(AddWindowOutlineTest, TheCoverSearchLinkOpensTheImageSearchForTheSelectedRow)
{
    // One series with a single issue, so that the row selected below is an issue nested under its
    // series.
    server.setReply(u"/searchseries.php"_s,
                    u"<seriesinfo><serieslist><series><script>details</script><id>100</id>"
                    "<title>Night Owl</title><issuelist>"
                    "<issue><id>100|5001</id><issuenr>7</issuenr><title>Night Owl</title></issue>"
                    "</issuelist></series></serieslist></seriesinfo>"_s);
    SearchTabPage& page = searchTitle(u"Night Owl"_s);
    PreviewView& view = *page.preview();
    // Selecting a row shows its preview, so the page with the link comes after.
    const auto linkInPage = [&] {
        view.showPage(u"<html><body><a href=\"http://searchcover.html/\">Find a cover image</a>"
                      "</body></html>"_s.toUtf8(),
                      {});
        return linkPosition(view, u"http://searchcover.html/"_s);
    };

    // No row selected: nothing opens.
    QSignalSpy asked(page.previewLinks(), &PreviewLinkHandler::coverSearchRequested);
    // The selection is cleared before linkInPage runs, because a change of selection may replace
    // the page and the link with it.
    presenter->titleTab().setSelectedResult(nullptr);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, linkInPage());
    EXPECT_EQ(asked.size(), 0);

    CBSearchResult* issue = presenter->titleTab().shownResults().front()->children().front().get();
    presenter->titleTab().setSelectedResult(issue);
    const QPoint link = linkInPage();
    ASSERT_FALSE(link.isNull());
    bool opened = false;
    // Queued before the click because the image search keeps control until it is closed: the timer
    // fires while the window is up, notes that it opened and closes it. Queued afterwards, it
    // would never get its turn. Hidden windows are passed over, so only one really on show counts.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* search = qobject_cast<SearchImagesWindow*>(widget);
                search && search->isVisible()) {
                opened = true;
                search->close();
            }
        }
    });
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, link);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(issue->localFrontCover().isEmpty()); // closed without a picture
}

} // namespace
} // namespace cv
