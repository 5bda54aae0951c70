// The small controls around the document window's panes as the application makes them, on the
// example database: the thumbnails' size slider and shelf chooser, the statistics' lock, keep and
// order options, the folder panel's sort direction and the status line's word on the
// collection-status filter. Each is kept where its setting says and read back at the next
// opening.

#include "DocumentWindowFixture.h"
#include "app/window/WindowCoverViews.h"
#include "app/window/WindowDetails.h"
#include "app/window/WindowStatistics.h"
#include "document/UserDefaults.h"
#include "folders/CBFolder.h"
#include "folders/PieGeometry.h"
#include "folders/SetPreferenceKeys.h"
#include "folders/widgets/DetailsPane.h"
#include "folders/widgets/PieChartView.h"
#include "mainwindow/covers/ShelfBoards.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/folders/FolderTreeModel.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/widgets/covers/AlphabetBar.h"
#include "mainwindow/widgets/covers/CoverFlowView.h"
#include "mainwindow/widgets/covers/CoverPanes.h"
#include "mainwindow/widgets/covers/ShelfView.h"
#include "mainwindow/widgets/covers/ThumbnailView.h"
#include "mainwindow/widgets/list/ItemListView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// Works the small controls around a document window's panes and checks what the pane then shows,
// what is stored under the setting's key, and what a reopened window reads back. Settings that
// must hold at opening, such as the folder set or an oversized scale, are stored before the window
// opens. After a reopen the tests fetch controls through the fixture's parts again instead of
// using pointers taken earlier. Where the window answers late, they poll or let events run before
// comparing.
class ItemPaneControlsWindowTest : public DocumentWindowFixture
{
protected:
    void openExample()
    {
        writeExample();
        openPackage(3);
    }
    // Makes the stored set current by writing its UUID under the key for index 0. Tests call it
    // before the package is opened, so the window comes up already grouped.
    void groupBySeries()
    {
        const CBFolderGroupSet bySeries = storeFolderSet(u"Series"_s, {u"Series"_s});
        preferences.setApplicationPreference(bySeries.UUID(),
                                             SetPreferenceKeys::currentFolderSetKey(0));
    }
    // The folder names below the root, top to bottom.
    QStringList folderNames() const
    {
        // The row at index (0, 0) is the root, so the names come from its children. The model is
        // read afresh at each call, which lets a test poll this while the folders are being
        // rebuilt.
        mainwindow::FolderTreeModel& folders = lists().folders().model();
        QStringList names;
        const QModelIndex root = folders.index(0, 0);
        for (int row = 0; row < folders.rowCount(root); ++row)
            names.append(folders.folderAt(folders.index(row, 0, root))->folderDisplayName());
        return names;
    }
    QStringList pieNames() const
    {
        QStringList names;
        for (const PieGeometry::Label& label :
             parts.details->pane().pieChart()->pieGeometry().labels)
            names.append(label.text);
        return names;
    }
};

TEST_F(ItemPaneControlsWindowTest, TheSliderSizesTheThumbnailsAndTheSizeIsKept)
{
    openExample();
    WindowCoverViews& covers = *parts.covers;
    QSlider* slider = covers.sizeSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->isHidden()) << "the slider belongs to the thumbnails";
    covers.showItemView(1);
    EXPECT_FALSE(slider->isHidden());
    ThumbnailView* thumbnails = covers.panes().thumbnails();
    EXPECT_DOUBLE_EQ(thumbnails->thumbnailScale(), 1.0);
    // The first thumbnail's size at scale 1.0, the measure for the enlarged one below.
    const QSize small = thumbnails->visualRect(thumbnails->model()->index(0, 0)).size();

    // Dragged to its end: the largest thumbnails, four times the first size.
    slider->setValue(slider->maximum());
    EXPECT_DOUBLE_EQ(thumbnails->thumbnailScale(), 4.0);
    // Lets pending layout work run, so that the rectangle is not measured at its old size.
    QApplication::processEvents();
    const QSize large = thumbnails->visualRect(thumbnails->model()->index(0, 0)).size();
    // The bound is looser than the scale: from a first width of 100, 300 is enough although the
    // scale is 4.0.
    EXPECT_GE(large.width(), 3 * small.width()) << small.width() << " " << large.width();
    EXPECT_DOUBLE_EQ(
        preferences.applicationPreferenceForKey(u"kPreferencesThumbnailSize"_s).toDouble(), 4.0);

    // The slider counts in hundredths of the scale, so 250 gives 2.5. A value between the ends
    // also shows that the reopened window reads the stored size and doesn't just fall back to 1.0
    // or 4.0.
    slider->setValue(250);
    EXPECT_DOUBLE_EQ(thumbnails->thumbnailScale(), 2.5);
    reopen(3);
    EXPECT_DOUBLE_EQ(parts.covers->panes().thumbnails()->thumbnailScale(), 2.5);
    EXPECT_EQ(parts.covers->sizeSlider()->value(), 250);
}

TEST_F(ItemPaneControlsWindowTest, AStoredScaleAboveTheLargestIsBroughtDownToIt)
{
    preferences.setApplicationPreference(6.0, u"kPreferencesThumbnailSize"_s);
    openExample();
    EXPECT_DOUBLE_EQ(parts.covers->thumbnailSize(), 4.0);
    // The limit is written back too: the stored 6.0 is replaced by 4.0, not merely capped for
    // display.
    EXPECT_DOUBLE_EQ(
        preferences.applicationPreferenceForKey(u"kPreferencesThumbnailSize"_s).toDouble(), 4.0);
}

TEST_F(ItemPaneControlsWindowTest, TheShelfChooserPutsItsBoardBehindTheThumbnailsAndIsKept)
{
    openExample();
    QComboBox* shelves = parts.covers->shelfButton();
    ASSERT_NE(shelves, nullptr);
    EXPECT_EQ(shelves->count(), ShelfBoards::names().size());
    // Index 1 is chosen below, so a second shelf has to exist.
    ASSERT_GE(shelves->count(), 2);
    parts.covers->showItemView(1);
    shelves->setCurrentIndex(1);
    // Setting the index from code does not send activated, which Qt keeps for a choice by the
    // user, so the test sends it itself.
    emit shelves->activated(1);
    EXPECT_EQ(defaults.intValue(u"kPreferencesShelf"_s), 1);
    reopen(3);
    EXPECT_EQ(parts.covers->shelfButton()->currentIndex(), 1);
}

TEST_F(ItemPaneControlsWindowTest, TheStatisticsLockKeepsTheFieldAndTheOrderSortsByName)
{
    groupBySeries();
    openExample();
    DetailsPane& pane = parts.details->pane();
    WindowStatistics& statistics = parts.details->statistics();
    parts.details->tabBar()->setCurrentIndex(DetailsPane::StatisticsTab);
    EXPECT_EQ(pane.statisticsTitle(), u"Comics by Series"_s);

    // Ordered by name, the pie's values come alphabetically (each label carries its count).
    pane.statisticsOrderButton()->setCurrentIndex(1);
    EXPECT_EQ(statistics.statisticsGraphSort(), 1);
    QStringList byName = pieNames();
    // Also guards the call to last() below, which needs a list that is not empty.
    ASSERT_GE(byName.size(), 2);
    // An "Others" label at the end stands outside the alphabetical order, so it is dropped before
    // the comparison. Only the start is matched because the label goes on with its count.
    if (byName.last().startsWith(u"Others"_s))
        byName.removeLast();
    // Names sort as the folders do, without a leading "The ".
    const auto sortName = [](const QString& name) {
        // Drops the four characters of "The ", so "The Tick" is compared as "Tick" and comes after
        // "Sandman".
        return name.startsWith(u"The "_s) ? name.mid(4) : name;
    };
    QStringList sorted = byName;
    std::sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) {
        return sortName(a).compare(sortName(b), Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(byName, sorted);

    // Locked, the field stays whatever the folders group by, and the lock is kept.
    QTest::mouseClick(pane.lockStatisticsButton(), Qt::LeftButton);
    EXPECT_TRUE(statistics.lockStatisticsView());
    EXPECT_TRUE(defaults.boolValue(u"kPreferencesLockStatisticsView"_s));
    // Asks directly for another field, as a change of grouping would; while locked, the title must
    // not follow.
    statistics.updateStatisticsWithFolderKey(u"Genre"_s);
    EXPECT_EQ(pane.statisticsTitle(), u"Comics by Series"_s);

    // Unlocked, the same call does change the title, which shows that the lock was what held it
    // before.
    QTest::mouseClick(pane.lockStatisticsButton(), Qt::LeftButton);
    statistics.updateStatisticsWithFolderKey(u"Genre"_s);
    EXPECT_EQ(pane.statisticsTitle(), u"Comics by Genre"_s);

    // The third click locks again, so the reopened window has a set lock to read back.
    QTest::mouseClick(pane.lockStatisticsButton(), Qt::LeftButton);
    reopen(3);
    EXPECT_TRUE(parts.details->statistics().lockStatisticsView());
    EXPECT_TRUE(parts.details->pane().lockStatisticsButton()->isChecked());
}

TEST_F(ItemPaneControlsWindowTest, KeepStatisticsLeavesThemShowingWhenAnItemIsChosen)
{
    openExample();
    DetailsPane& pane = parts.details->pane();
    QTabBar* tabs = parts.details->tabBar();
    QItemSelectionModel* selection = lists().listView()->selectionModel();
    const auto choose = [&](int row) {
        selection->setCurrentIndex(listModel().index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Gives a delayed tab switch time to happen; without the wait, the "keeps" case could pass
        // before the switch came.
        QTest::qWait(50);
    };

    struct Case {
        const char* name;
        bool keep;
        int tabAfterChoosing;
    };
    // The keeping case comes last because the checks after the loop expect its setting to be the
    // stored one.
    for (const Case& c : {Case{"switches back", false, DetailsPane::DetailsTab},
                          Case{"keeps", true, DetailsPane::StatisticsTab}}) {
        SCOPED_TRACE(c.name);
        // A click toggles the button, so it is clicked only when its state differs from the case.
        if (pane.autoSwitchStatisticsButton()->isChecked() != c.keep)
            QTest::mouseClick(pane.autoSwitchStatisticsButton(), Qt::LeftButton);
        EXPECT_EQ(parts.details->statistics().autoSwitchStatisticsView(), !c.keep);
        tabs->setCurrentIndex(DetailsPane::StatisticsTab);
        // Two different rows are chosen in turn, so at least one choice changes the current row,
        // whichever was current before.
        choose(1);
        choose(2);
        EXPECT_EQ(tabs->currentIndex(), c.tabAfterChoosing);
    }
    // Kept as the inverse of the button, and read back at the next opening.
    EXPECT_FALSE(defaults.boolValue(u"kPreferencesAutoSwitchStatisticsView"_s));
    reopen(3);
    EXPECT_TRUE(parts.details->pane().autoSwitchStatisticsButton()->isChecked());
}

TEST_F(ItemPaneControlsWindowTest, TheSortDirectionButtonTurnsTheFolderOrderOver)
{
    groupBySeries();
    writeExample();
    openPackage(0);
    mainwindow::FolderTreeModel& folders = lists().folders().model();
    // Waits for the folders to fill in; with more than two of them, a reversed order is plainly
    // different from the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders.rowCount(folders.index(0, 0)) > 2; }));
    auto* button = window()->statusBar()->findChild<QToolButton*>(u"foldersAscButton"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isHidden()) << "the collection is grouped";
    // The starting direction is read, not assumed, and the checks below only ask that a click
    // inverts it.
    const bool ascending = defaults.intValue(u"kPreferencesFoldersAsc"_s) != 0;
    const QStringList before = folderNames();

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(defaults.intValue(u"kPreferencesFoldersAsc"_s) != 0, !ascending);
    // The folders are built anew, then ordered by their names once the root is chosen again.
    const QStringList reversed(before.rbegin(), before.rend());
    QStringList after;
    // The lambda stores each list it reads in after, so a timeout reports the last order seen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (after = folderNames()) == reversed; }))
        << after.join(u", "_s).toStdString();

    // A second click turns it back.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(defaults.intValue(u"kPreferencesFoldersAsc"_s) != 0, ascending);
    EXPECT_TRUE(QTest::qWaitFor([&] { return (after = folderNames()) == before; }))
        << after.join(u", "_s).toStdString();
}

TEST_F(ItemPaneControlsWindowTest, TheStatusLineSaysWhenAStatusFilterHidesComics)
{
    openExample();
    mainwindow::StatusLineController& status = lists().statusLine();
    EXPECT_FALSE(status.statusText().contains(u"Showing only"_s));
    struct Case {
        int group;
        const char* says;
    };
    // The groups follow one another without a return to 0, so each wording must replace the one
    // before.
    for (const Case& c : {Case{2, "Wanted and On Order"}, Case{14, "On Order"},
                          Case{1, "In Collection and For Sale"}}) {
        SCOPED_TRACE(c.says);
        status.setCollectionStatusGroup(c.group);
        // The text may change late, so it is polled. Matching from "Showing only: " keeps the
        // earlier "Wanted and On Order" from passing for "On Order".
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return status.statusText().endsWith(u"Showing only: "_s + QLatin1String(c.says));
        })) << status.statusText().toStdString();
        EXPECT_TRUE(status.statusText().startsWith(u"Total: "_s));
    }
    // Group 0 lifts the filter, and the added words must go with it.
    status.setCollectionStatusGroup(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status.statusText().contains(u"Showing only"_s); }));
}

} // namespace
} // namespace cv::app
