// A selection of every comic in a real document window, made with the Edit menu's Select All:
// it stays one range of rows in the list and in the cover views through a layout switch, so that
// what the window does with it costs the ranges rather than the rows; and the menus, the status
// line and the details read it as the same selection.

#include "DocumentWindowFixture.h"
#include "app/commands/WindowCommands.h"
#include "app/window/DocumentWindowParts.h"
#include "app/window/WindowCoverViews.h"
#include "document/MenuValidation.h"
#include "document/UserDefaults.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/widgets/covers/AlphabetBar.h"
#include "mainwindow/widgets/covers/CoverFlowView.h"
#include "mainwindow/widgets/covers/CoverPanes.h"
#include "mainwindow/widgets/covers/ShelfView.h"
#include "mainwindow/widgets/covers/ThumbnailView.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

class ManySelectedWindowTest : public DocumentWindowFixture
{
protected:
    QAction* menuItem(const QString& menuTitle, const QString& itemText) const
    {
        for (QAction* top : window()->menuBar()->actions()) {
            if (!top->menu())
                continue;
            for (QAction* item : top->menu()->findChildren<QAction*>())
                if (top->text().remove(u'&') == menuTitle && item->text().remove(u'&') == itemText)
                    return item;
        }
        return nullptr;
    }
    QAction* viewMenuItem(const QString& objectName) const
    {
        for (QAction* item : window()->viewMenu()->actions())
            if (item->objectName() == objectName)
                return item;
        return nullptr;
    }
    QItemSelectionModel& listSelection() const { return *lists().listView()->selectionModel(); }
};

TEST_F(ManySelectedWindowTest, SelectAllStaysOneRangeThroughALayoutSwitchAndTheCoverViews)
{
    writeExample();
    openPackage(2);
    const int rows = listModel().rowCount();
    QAction* selectAll = menuItem(u"Edit"_s, u"Select All"_s);
    QAction* edit = menuItem(u"Edit"_s, u"Edit Comic..."_s);
    QAction* editMultiple = menuItem(u"Edit"_s, u"Edit Multiple Comics..."_s);
    ASSERT_NE(selectAll, nullptr);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(editMultiple, nullptr);

    selectAll->trigger();
    QApplication::processEvents();
    EXPECT_EQ(listSelection().selection().size(), 1);
    EXPECT_EQ(lists().selection().selectedCount(), rows);

    // The list is filled again for the new layout and selects what it had, row by row.
    QAction* secondLayout = nullptr;
    for (QAction* item : window()->viewMenu()->findChildren<QAction*>())
        if (item->isCheckable() && item->actionGroup() && item->data().toInt() == 1)
            secondLayout = item;
    ASSERT_NE(secondLayout, nullptr);
    secondLayout->trigger();
    QApplication::processEvents();
    EXPECT_EQ(listSelection().selection().size(), 1);
    EXPECT_EQ(listSelection().selectedRows().size(), rows);
    EXPECT_TRUE(lists().statusLine().statusText().contains(u"Selected: %1 of %1"_s.arg(rows)))
        << lists().statusLine().statusText().toStdString();
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(editMultiple->isEnabled());

    // The thumbnails take the list's selection when they show.
    viewMenuItem(u"itemView1"_s)->trigger();
    QApplication::processEvents();
    ThumbnailView* thumbnails = parts.covers->panes().thumbnails();
    EXPECT_EQ(thumbnails->selectionModel()->selection().size(), 1);
    EXPECT_EQ(thumbnails->selectedRows().size(), rows);
    viewMenuItem(u"itemView0"_s)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(lists().selection().selectedCount(), rows);

    // One row chosen after the burst: the menus follow it once the turn ends.
    lists().selection().selectItemByIdx(0);
    lists().selection().selectAll();
    lists().selection().selectItemByIdx(1);
    QApplication::processEvents();
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(editMultiple->isEnabled());
}

// Each removed comic counts one more change for the cloud; the toolbar's sync item shows only
// whether changes wait, and is drawn again when that turns, not once for every comic.
TEST_F(ManySelectedWindowTest, RemovingManyComicsRedrawsTheSyncItemAtMostOnce)
{
    // A user with a cloud account: changes wait for it.
    defaults.setValue(u"NimboraUserName"_s, u"reader"_s);
    writeExample();
    openPackage(2);
    lists().folders().selectFolder(lists().folders().root());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() > 3; }));
    QAction* syncItem = parts.commands->registry().find(u"cloudSyncStatus"_s);
    ASSERT_NE(syncItem, nullptr);
    const int before = listModel().rowCount();
    const int removing = before - 1;
    listSelection().select(
        QItemSelection(listModel().index(0, 0), listModel().index(removing - 1, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    const QSignalSpy redrawn(syncItem, &QAction::changed);
    alerts.answerNext(1); // "Confirm delete": Yes
    parts.commands->menuBar()
        .actionFor(QLatin1String(document::MenuActions::kRemoveItem))
        ->trigger();

    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() == before - removing; }))
        << listModel().rowCount();
    EXPECT_LE(redrawn.count(), 1);
    EXPECT_EQ(syncItem->toolTip(),
              QString::fromLatin1(mainwindow::StatusLineController::kChangesWaitingToolTip));
}

} // namespace
} // namespace cv::app
