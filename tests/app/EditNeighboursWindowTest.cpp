// Previous and Next of the edit window in a two-panel layout, where the list's rows are folders
// that open onto their comics: the window steps through the edited comic's folder row as the list
// shows it.

#include "DocumentWindowFixture.h"
#include "app/commands/WindowCommands.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "folders/CBFolderGroupSet.h"
#include "folders/FolderGroupSetStore.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/folders/FolderTreeModel.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/WindowMenus.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// Drives the real document window with one test over a list that is two levels deep, folder rows
// on top and comics as their children. The fixture's helper stores a folder set, opens the package
// on it and hands back a folder row; the test records that row's comics as object pointers, then
// for each position looks up the comic's current index, edits it and takes one step. Pointers
// carry the expected order from case to case, because model indexes do not outlive a rebuild of
// the list. Each case has to end with the edit window closed before the next one begins.
class EditNeighboursWindowTest : public DocumentWindowFixture
{
protected:
    // The example grouped by series in the first two-panel layout; answers a folder row with at
    // least three comics.
    QModelIndex openSeriesInTwoPanels()
    {
        CBFolderGroupSet bySeries;
        bySeries.setFolderSetName(u"Series"_s);
        bySeries.setSelectedFolders({CBFolderGroup::folderGroupWithKey(u"Series"_s, &registry)});
        QList<CBFolderGroupSet> sets{bySeries};
        // Stored before the package is opened; the menu loop below then finds the set by its name.
        EXPECT_TRUE(FolderGroupSetStore::setFolderGroupSets(preferences, sets));
        writeExample();
        openPackage();
        for (QAction* item : parts.commands->windowMenus().foldersMenu()->actions())
            if (item->text() == u"Series"_s)
                item->trigger();
        mainwindow::FolderTreeModel& folders = lists().folders().model();
        // The groups may arrive after the trigger returns, so wait until the top folder has at
        // least two children before selecting it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return folders.rowCount(folders.index(0, 0)) > 1; }));
        window()->switchLayout(5);
        EXPECT_TRUE(window()->is2Layout());
        lists().folders().selectFolder(folders.folderAt(folders.index(0, 0)));

        QModelIndex found;
        // Three comics are the fewest that keep the first, middle and last cases apart (rows 0, 1
        // and 2). On a timeout the index stays invalid, which the caller asserts on.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (int row = 0; row < listModel().rowCount() && !found.isValid(); ++row) {
                const QModelIndex folderRow = listModel().index(row, 0);
                if (listModel().rowCount(folderRow) >= 3)
                    found = folderRow;
            }
            return found.isValid();
        }));
        return found;
    }

    // Null when no sheet is up, which is how the test tells that the edit has ended.
    CBComicEditWindow* editWindow() const
    {
        const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
        return sheet ? sheet->window() : nullptr;
    }
};

TEST_F(EditNeighboursWindowTest, PreviousAndNextStepThroughTheEditedComicsFolderRow)
{
    const QModelIndex firstFolderRow = openSeriesInTwoPanels();
    ASSERT_TRUE(firstFolderRow.isValid());
    // The folder row's comics in the order shown; the rows are made again after each edit.
    std::vector<model::CBComic*> siblings;
    for (int row = 0; row < listModel().rowCount(firstFolderRow); ++row)
        siblings.push_back(dynamic_cast<model::CBComic*>(
            listModel().objectAt(listModel().index(row, 0, firstFolderRow))));
    ASSERT_GE(siblings.size(), 3u);
    ASSERT_EQ(std::count(siblings.begin(), siblings.end(), nullptr), 0);
    const int count = int(siblings.size());
    // Searches every folder row afresh by object identity, so it still works after a rebuild;
    // gives an invalid index while the comic is not listed.
    const auto rowOf = [&](model::CBComic* comic) {
        for (int row = 0; row < listModel().rowCount(); ++row) {
            const QModelIndex folderRow = listModel().index(row, 0);
            for (int child = 0; child < listModel().rowCount(folderRow); ++child) {
                const QModelIndex index = listModel().index(child, 0, folderRow);
                if (listModel().objectAt(index) == comic)
                    return index;
            }
        }
        return QModelIndex();
    };

    struct Case {
        const char* name;
        int row;
    };
    // With three comics, Previous is enabled for rows 1 and 2, and Next for rows 0 and 1.
    for (const Case& c : {Case{"first", 0}, Case{"middle", 1}, Case{"last", count - 1}}) {
        SCOPED_TRACE(c.name);
        model::CBComic* comic = siblings[size_t(c.row)];
        QModelIndex index;
        // The list may still be rebuilding after the previous case, so the lookup is repeated
        // until it succeeds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (index = rowOf(comic)).isValid(); }));
        lists().listView()->expand(index.parent());
        // Replaces the earlier selection, so that the edit window gets this one comic alone.
        lists().listView()->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        parts.commands->registry().dispatch(u"editItem"_s, nullptr);
        CBComicEditWindow* edit = editWindow();
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(edit->selectedCollectibles(), CBEditItemWindow::Items{comic});
        EXPECT_EQ(edit->previousButton()->isEnabled(), c.row > 0);
        EXPECT_EQ(edit->nextButton()->isEnabled(), c.row < count - 1);

        // A step lands on the sibling the list shows next to the comic.
        const int step = c.row < count - 1 ? +1 : -1;
        // The last comic has no next one and steps back: of three, row 0 goes to 1, row 1 to 2 and
        // row 2 to 1. A click on a disabled button would do nothing.
        QTest::mouseClick(step > 0 ? edit->nextButton() : edit->previousButton(), Qt::LeftButton);
        EXPECT_EQ(edit->selectedCollectibles(),
                  CBEditItemWindow::Items{siblings[size_t(c.row + step)]});
        QTest::mouseClick(edit->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(editWindow(), nullptr);
        // Stepping and cancelling without typing must leave nothing to save.
        EXPECT_FALSE(session.context()->hasChanges());
    }
}

} // namespace
} // namespace cv::app
