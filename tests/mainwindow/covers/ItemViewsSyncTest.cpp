/*
 * Checks the rules by which one selection is carried between the list and the three cover views,
 * using a recording port in place of widgets and a clock moved by hand. A test reports a selection
 * to the sync, looks at what the port was told to change, and advances the clock to see when
 * details follow. The port echoes list changes back into the sync, so the tests also show that an
 * echo starts no second round.
 */
#include "ManualClock.h"

#include "mainwindow/covers/ItemViewsSync.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace cv
{
namespace
{

using namespace std::chrono_literals;

// Records what the sync asks of the views. The list reports its own change back, as the real
// list's selection model does.
class RecordingPort : public ItemViewsPort
{
public:
    QList<int> listRows;
    // Unset means the view was never told anything; a present but empty list means it was told to
    // clear. The tests depend on that difference.
    std::optional<QList<int>> thumbnails;
    std::optional<int> coverFlow;
    std::optional<QList<int>> shelf;
    QList<int> detailsShown;
    QList<int> tabs;
    QList<int> folderRows;
    int reloads = 0;
    int listCalls = 0;
    // While this is null the list does not echo, which is enough for a port used with a
    // short-lived sync.
    ItemViewsSync* sync = nullptr;

    QList<int> listSelection() const override { return listRows; }
    // The rows are stored before the echo, so a call back into listSelection already sees the new
    // ones. The echo arrives while the sync is still inside its own update.
    void selectListRows(const QList<int>& rows) override
    {
        ++listCalls;
        listRows = rows;
        if (sync)
            sync->selectionChanged(ItemView::List, rows);
    }
    void selectThumbnails(const QList<int>& rows) override { thumbnails = rows; }
    void selectCoverFlow(int row) override { coverFlow = row; }
    void selectShelf(const QList<int>& rows) override { shelf = rows; }
    void reloadCovers() override { ++reloads; }
    bool isCollectible(int row) const override { return !folderRows.contains(row); }
    void showDetails(int row) override { detailsShown.append(row); }
    void setDetailTab(int tab) override { tabs.append(tab); }
};

class ItemViewsSyncTest : public testing::Test
{
protected:
    // The sync needs the port and the clock, which are therefore declared before it; the way back
    // from port to sync can only be set once both exist.
    ItemViewsSyncTest()
        : sync(port, clock.schedule())
    {
        port.sync = &sync;
    }

    // Switching views may itself push selections and reload covers, so the records are wiped
    // afterwards. The port is overwritten in place, which keeps the sync's reference valid but
    // clears the back pointer and the list rows.
    void showView(ItemView view)
    {
        sync.setCurrentView(view);
        port = RecordingPort{};
        port.sync = &sync;
    }

    RecordingPort port;
    test::ManualClock clock;
    ItemViewsSync sync;
};

// The view where the choice was made is left alone; the others follow at once, and only the
// details wait for the clock.
TEST_F(ItemViewsSyncTest, ThumbnailSelectionReachesTheOtherViewsAndDetailsOnTheNextTurn)
{
    showView(ItemView::Thumbnails);
    sync.selectionChanged(ItemView::Thumbnails, {4});

    EXPECT_EQ(port.listRows, QList<int>{4});
    EXPECT_EQ(port.listCalls, 1) << "the list's echo is not applied again";
    EXPECT_FALSE(port.thumbnails.has_value()) << "the source keeps its own selection";
    EXPECT_EQ(port.coverFlow, 4);
    EXPECT_EQ(port.shelf, QList<int>{4});
    EXPECT_EQ(port.tabs, QList<int>{0});
    EXPECT_TRUE(port.detailsShown.isEmpty());
    clock.advance(0ms);
    EXPECT_EQ(port.detailsShown, QList<int>{4});
}

TEST_F(ItemViewsSyncTest, CoverFlowAsksForDetailsAfterAPause)
{
    showView(ItemView::CoverFlow);
    sync.selectionChanged(ItemView::CoverFlow, {3});
    EXPECT_EQ(port.listRows, QList<int>{3});
    EXPECT_EQ(port.thumbnails, QList<int>{3});
    EXPECT_FALSE(port.coverFlow.has_value());

    clock.advance(859ms);
    EXPECT_TRUE(port.detailsShown.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(port.detailsShown, QList<int>{3});
}

// Row 3 still has 460 ms to wait when row 4 arrives, and each new choice replaces the waiting one.
// After two seconds only row 5 has been shown.
TEST_F(ItemViewsSyncTest, FlickingThroughCoversShowsOnlyTheLastOne)
{
    showView(ItemView::CoverFlow);
    sync.selectionChanged(ItemView::CoverFlow, {3});
    clock.advance(400ms);
    sync.selectionChanged(ItemView::CoverFlow, {4});
    sync.selectionChanged(ItemView::CoverFlow, {5});
    clock.advance(2s);
    EXPECT_EQ(port.detailsShown, QList<int>{5});
}

TEST_F(ItemViewsSyncTest, ListSelectionReachesTheCoverViews)
{
    // The sync starts with the list as current view. {7, 2, 2} is sorted and its duplicate
    // dropped, giving {2, 7}; the cover flow can show one row only and takes the last, as do the
    // details.
    sync.selectionChanged(ItemView::List, {7, 2, 2});
    EXPECT_EQ(port.listCalls, 0);
    EXPECT_EQ(port.thumbnails, (QList<int>{2, 7}));
    EXPECT_EQ(port.coverFlow, 7) << "the cover flow shows the last row";
    EXPECT_EQ(port.shelf, (QList<int>{2, 7}));
    clock.advance(0ms);
    EXPECT_EQ(port.detailsShown, QList<int>{7});
}

TEST_F(ItemViewsSyncTest, ClearingInACoverViewClearsTheList)
{
    port.listRows = {1, 2};
    showView(ItemView::Shelf);
    // Set again because showView has just replaced the port and emptied its rows.
    port.listRows = {1, 2};
    sync.selectionChanged(ItemView::Shelf, {});
    EXPECT_TRUE(port.listRows.isEmpty());
    EXPECT_EQ(port.listCalls, 1);
    // With nothing selected the cover flow is given -1, the other views an empty list, and no
    // details request is left waiting.
    EXPECT_EQ(port.coverFlow, -1);
    EXPECT_EQ(port.thumbnails, QList<int>{});
    EXPECT_TRUE(port.tabs.isEmpty());
    EXPECT_EQ(clock.pending(), 0u);
}

TEST_F(ItemViewsSyncTest, OnlyTheCurrentViewCounts)
{
    showView(ItemView::Thumbnails);
    sync.selectionChanged(ItemView::Shelf, {1});
    sync.selectionChanged(ItemView::CoverFlow, {2});
    EXPECT_EQ(port.listCalls, 0);
    EXPECT_FALSE(port.thumbnails.has_value());
    EXPECT_EQ(clock.pending(), 0u);
}

// Row 0 is a folder, so neither details nor a tab change follow. With the tab locked, a comic's
// details are still shown, but the tab stays where it is.
TEST_F(ItemViewsSyncTest, FolderRowsAndALockedTabShowNoDetails)
{
    port.folderRows = {0};
    sync.selectionChanged(ItemView::List, {0});
    clock.advance(1s);
    EXPECT_TRUE(port.detailsShown.isEmpty());
    EXPECT_TRUE(port.tabs.isEmpty());

    sync.setDetailTabLocked(true);
    sync.selectionChanged(ItemView::List, {1});
    clock.advance(0ms);
    EXPECT_EQ(port.detailsShown, QList<int>{1});
    EXPECT_TRUE(port.tabs.isEmpty()) << "the statistics stay when automatic switching is off";
}

TEST_F(ItemViewsSyncTest, CoversReloadOnceWhenFirstShownAfterAChange)
{
    port.listRows = {2, 6};
    // The covers count as out of date from the start, so the first switch to a cover view reloads
    // them and then applies the list's selection, {2, 6}.
    EXPECT_TRUE(sync.coversNeedReload());
    EXPECT_TRUE(sync.setCurrentView(ItemView::Thumbnails));
    EXPECT_EQ(port.reloads, 1);
    EXPECT_EQ(port.thumbnails, (QList<int>{2, 6}));
    EXPECT_EQ(port.coverFlow, 6);

    // Going through the list to another cover view needs no second reload, because the cover views
    // share the state.
    sync.setCurrentView(ItemView::List);
    sync.setCurrentView(ItemView::CoverFlow);
    EXPECT_EQ(port.reloads, 1);

    sync.markCoversForReload();
    sync.setCurrentView(ItemView::List);
    EXPECT_EQ(port.reloads, 1) << "the list does not need the covers";
    sync.setCurrentView(ItemView::Shelf);
    EXPECT_EQ(port.reloads, 2);
    // The shelf is already current and its covers are fresh, so the answer is false.
    EXPECT_FALSE(sync.setCurrentView(ItemView::Shelf));
}

TEST_F(ItemViewsSyncTest, LastSelectedRowSkipsTheFirstRow)
{
    EXPECT_EQ(sync.lastSelectedRowIndex(), -1);
    // {5, 2} answers 2. A selection that includes row 0 and an empty one both leave that answer as
    // it was.
    sync.selectionChanged(ItemView::List, {5, 2});
    EXPECT_EQ(sync.lastSelectedRowIndex(), 2);
    sync.selectionChanged(ItemView::List, {0, 3});
    EXPECT_EQ(sync.lastSelectedRowIndex(), 2);
    sync.selectionChanged(ItemView::List, {});
    EXPECT_EQ(sync.lastSelectedRowIndex(), 2);
}

TEST_F(ItemViewsSyncTest, DetailsRequestOutlivedBySyncDoesNothing)
{
    test::ManualClock laterClock;
    RecordingPort otherPort;
    {
        // The sync is gone before the clock reaches its request. The request must then do nothing,
        // since it would otherwise use a destroyed object.
        ItemViewsSync shortLived(otherPort, laterClock.schedule());
        shortLived.selectionChanged(ItemView::List, {1});
    }
    laterClock.advance(1s);
    EXPECT_TRUE(otherPort.detailsShown.isEmpty());
}

TEST(ItemViewsSyncStatic, SelectedCoverRowsFallBackToTheList)
{
    struct Case {
        QList<int> rows;
        int count;
        std::optional<QList<int>> answer;
    };
    // With five rows, 0 to 4 are valid. One row outside that range drops the whole answer, so {1,
    // 9} gives nothing and not {1}; valid rows come back sorted.
    const Case cases[] = {
        {{}, 5, std::nullopt},  {{3, 1}, 5, QList<int>{1, 3}}, {{4}, 5, QList<int>{4}},
        {{5}, 5, std::nullopt}, {{1, 9}, 5, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemViewsSync::selectedCoverRows(c.rows, c.count), c.answer);
}

} // namespace
} // namespace cv
