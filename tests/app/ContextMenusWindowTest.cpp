// The document window's context menus as the application makes them, on the example database:
// a right click on the item list, the thumbnails, the cover flow, the shelf and the folder panel
// opens the menu on what was clicked, validated for that selection, and its items do what they
// say.

#include "DocumentWindowFixture.h"
#include "ModalDialogs.h"
#include "app/commands/WindowCommands.h"
#include "app/commands/WindowContextMenus.h"
#include "app/window/WindowCoverViews.h"
#include "document/CBComicDocument.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "editing/widgets/CBComicEditWindow.h"
#include "folders/CBFolder.h"
#include "folders/SetPreferenceKeys.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/folders/FolderTreeModel.h"
#include "mainwindow/widgets/covers/AlphabetBar.h"
#include "mainwindow/widgets/covers/CoverFlowView.h"
#include "mainwindow/widgets/covers/CoverPanes.h"
#include "mainwindow/widgets/covers/ShelfView.h"
#include "mainwindow/widgets/covers/ThumbnailView.h"
#include "mainwindow/widgets/folders/FolderPanelView.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "userfields/widgets/LookupItemList.h"
#include "userfields/widgets/PickListPanel.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// Opens the example database in a real document window and sends context-menu events to its views,
// then reads the menu that appears and triggers its items. A click goes through rightClick() and
// its row and cover variants, item() and shown() read the menu as the user sees it, and choose()
// hides it before running an item. Results are read from the list's selection model, the comic's
// values, the alerts and the next modal dialog. The same menu object is opened several times
// within a test, so it is hidden between openings. Otherwise the next wait for it to be visible
// would pass on the old opening.
class ContextMenusWindowTest : public DocumentWindowFixture
{
protected:
    // The package has to exist on disk before the window can open it, so the order of the two
    // calls is fixed.
    void openExample()
    {
        writeExample();
        openPackage(3);
    }

    // The pointer is followed without a check, so the tests call this only once a package has been
    // opened.
    WindowContextMenus& menus() const { return *parts.contextMenus; }

    // A right click as the window system delivers it to a view: the context-menu event.
    static void rightClick(QWidget* target, const QPoint& at)
    {
        // The event carries the point twice, in the target's own coordinates and on the screen.
        // sendEvent() delivers it before returning and takes no ownership, so the event may live
        // on the stack, and the handler has run when this helper ends.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
    }
    void rightClickListRow(int row) const
    {
        // visualRect() answers in viewport coordinates, so the event goes to the viewport and not
        // to the list around it. Nothing is scrolled first, so the row has to be in view already.
        mainwindow::ItemListView* list = lists().listView();
        rightClick(list->viewport(), list->visualRect(listModel().index(row, 0)).center());
    }

    // The items a user sees: visible ones, separators left out.
    static QStringList shown(const QMenu* menu)
    {
        // The titles keep the menu's order, which lets a test compare the complete list. A submenu
        // counts as its own title only; its entries need a second call on that submenu.
        QStringList titles;
        for (const QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                titles.append(action->text());
        return titles;
    }
    // A hidden item counts as absent and gives nullptr, while a disabled one is still returned, so
    // a test can ask isEnabled() of it. The text has to match exactly, dots included.
    static QAction* item(const QMenu* menu, const QString& title)
    {
        for (QAction* action : menu->actions())
            if (action->isVisible() && action->text() == title)
                return action;
        return nullptr;
    }
    // Chooses the item of the open menu as a click would: the menu closes, then it runs.
    static void choose(QMenu* menu, const QString& title)
    {
        QAction* action = item(menu, title);
        // A failed ASSERT leaves only this helper, not the test that called it. Nothing has been
        // hidden or triggered by then.
        ASSERT_NE(action, nullptr) << title.toStdString();
        // The action is triggered from code, so this check stands in for the user being unable to
        // click a greyed item.
        ASSERT_TRUE(action->isEnabled()) << title.toStdString();
        menu->hide();
        action->trigger();
    }

    // A right click on the cover of `row`, once the view has laid its covers out.
    static void rightClickCover(QAbstractItemView* view, int row)
    {
        const QModelIndex index = view->model()->index(row, 0);
        // A view that was just switched to may not have placed its covers yet, and a click at a
        // point outside the viewport would hit nothing. The rectangle is asked for again on each
        // try, because it changes as the layout proceeds.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view->viewport()->rect().contains(view->visualRect(index).center()); }));
        rightClick(view->viewport(), view->visualRect(index).center());
    }

    model::CBComic* comicAt(int row) const
    {
        // The result is nullptr when the row's object is not a CBComic, so callers check it before
        // use.
        return dynamic_cast<model::CBComic*>(listModel().objectAt(listModel().index(row, 0)));
    }
    void selectRows(const QList<int>& rows) const
    {
        QItemSelectionModel* selection = lists().listView()->selectionModel();
        // The flags used below add rows without replacing any, so the old selection has to go
        // first. With {1, 2, 3} the loop ends with exactly those three rows selected.
        selection->clearSelection();
        for (const int row : rows)
            selection->select(listModel().index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        // A row is counted only when it is selected across its columns, which is how selectRows()
        // marks it.
        for (const QModelIndex& index : lists().listView()->selectionModel()->selectedRows())
            rows.append(index.row());
        // The selection model promises no row order, and the tests compare with ascending lists
        // such as {1, 2, 3}.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

TEST_F(ContextMenusWindowTest, RightClickOnAListRowSelectsItAndOpensTheValidatedMenu)
{
    openExample();
    // Row 0 is selected beforehand so that the click on row 2 has a selection to replace.
    selectRows({0});
    rightClickListRow(2);
    EXPECT_EQ(selectedRows(), QList<int>{2}) << "the clicked row is what the menu acts on";
    QMenu* menu = menus().tableMenu();
    // The selection is read straight after the click, but the menu may take some turns of the
    // event loop to appear.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    const QStringList titles = shown(menu);
    for (const char* title :
         {"Edit Comic...", "Edit Multiple Comics...", "Update from Online Database", "Duplicate",
          "Remove...", "Link to Online Database...", "Unlink", "Find Cover...", "Upload Cover...",
          "Move to Wish List", "Move to Collection", "Select All", "Select Random"})
        EXPECT_TRUE(titles.contains(QString::fromLatin1(title))) << title;
    // One of the two report items fits a comic, linked or not.
    EXPECT_EQ(int(titles.contains(u"Report an Error..."_s)) +
                  int(titles.contains(u"Report a Missing Comic..."_s)),
              1);
    // With one comic selected the single edit is on and the multiple edit is off. The selection of
    // three further down turns both around.
    EXPECT_TRUE(item(menu, u"Edit Comic..."_s)->isEnabled());
    EXPECT_FALSE(item(menu, u"Edit Multiple Comics..."_s)->isEnabled());
    // Hidden here so that the next wait sees a new opening and not this one.
    menu->hide();

    // A right click inside a selection of several keeps them all.
    selectRows({1, 2, 3});
    rightClickListRow(3);
    EXPECT_EQ(selectedRows(), (QList<int>{1, 2, 3}));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    EXPECT_FALSE(item(menu, u"Edit Comic..."_s)->isEnabled());
    EXPECT_TRUE(item(menu, u"Edit Multiple Comics..."_s)->isEnabled());
    // Duplicate needs a single comic, while Remove works on the whole selection of three.
    EXPECT_FALSE(item(menu, u"Duplicate"_s)->isEnabled());
    EXPECT_TRUE(item(menu, u"Remove..."_s)->isEnabled());
    menu->hide();
}

TEST_F(ContextMenusWindowTest, MovingBetweenWishListAndCollectionFollowsTheStatusAndIsStored)
{
    openExample();
    QMenu* menu = menus().tableMenu();
    // The comic is held by its object and not by its row, since a change of status may move it in
    // the list.
    model::CBComic* comic = comicAt(1);
    ASSERT_NE(comic, nullptr);
    // Kept as text because the comic is looked for again after the reopening, where this pointer
    // no longer serves.
    const QString title = comic->valueForKey(u"Title").toString();
    // Asked anew before each click; a negative result means the comic is not in the list at that
    // moment.
    const auto rowOfComic = [&] { return listModel().rowOf(comic); };

    struct Case {
        const char* choice;
        const char* notOffered; // the move to where the comic already is
        // The CollectionStatus the move has to leave behind: 1 for the wish list, 2 for the
        // collection.
        qint64 status;
    };
    // The order matters. The first move puts the comic on the wish list, which is what makes the
    // move back to the collection available in the second pass; choose() fails on a disabled item.
    for (const Case& c : {Case{"Move to Wish List", "Move to Wish List", 1},
                          Case{"Move to Collection", "Move to Collection", 2}}) {
        SCOPED_TRACE(c.choice);
        rightClickListRow(rowOfComic());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        choose(menu, QString::fromLatin1(c.choice));
        EXPECT_EQ(comic->valueForKey(u"CollectionStatus").toInt(), c.status);
        // No save is called here, so a context without changes shows that the command stored the
        // move by itself.
        EXPECT_FALSE(session.document()->context()->hasChanges()) << "saved at once";

        // The list may be refreshed after the move, so the second click waits until the comic has
        // a row again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowOfComic() >= 0; }));
        rightClickListRow(rowOfComic());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        EXPECT_FALSE(item(menu, QString::fromLatin1(c.notOffered))->isEnabled());
        menu->hide();
    }

    // The next opening reads the status from the file.
    reopen(3);
    // Starts as false so that a comic missing from the reopened list fails the test just as a
    // wrong status does.
    bool found = false;
    for (int row = 0; row < listModel().rowCount(); ++row) {
        const model::CBComic* again = comicAt(row);
        if (again && again->valueForKey(u"Title").toString() == title)
            found = again->valueForKey(u"CollectionStatus").toInt() == 2;
    }
    EXPECT_TRUE(found) << title.toStdString();
}

TEST_F(ContextMenusWindowTest, EditOpensTheEditWindowAndRemoveAsksFirst)
{
    openExample();
    QMenu* menu = menus().tableMenu();
    // Counted before anything is done, to show at the end that neither the cancelled edit nor the
    // refused removal cost a row.
    const int rows = listModel().rowCount();

    rightClickListRow(1);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    choose(menu, u"Edit Comic..."_s);
    const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->window(), nullptr);
    // Only the clicked comic was handed to the edit window.
    EXPECT_EQ(sheet->window()->selectedCollectibles().size(), 1);
    QTest::mouseClick(sheet->window()->cancelButton(), Qt::LeftButton);
    // Fetched again instead of reusing the earlier pointer, since closing may drop the sheet. No
    // sheet at all and a sheet without a window both count as closed.
    const CBComicEditSheet* after = parts.commands->editSheet().sheet();
    EXPECT_TRUE(!after || !after->window()) << "the edit window closed";
    // The list is rebuilt after the edit; the next click comes once it has settled.
    QTest::qWait(300);

    // "No", the default answer, removes nothing.
    alerts.answerNext(0);
    rightClickListRow(1);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    choose(menu, u"Remove..."_s);
    // Exactly one question since the test began, so the cancelled edit asked nothing either. The
    // answer was queued before the item was chosen, because the question comes up while the
    // command runs.
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(alerts.asked().last().title, u"Confirm delete"_s);
    EXPECT_TRUE(alerts.asked().last().message.startsWith(u"Are you sure you want to remove \""_s));
    EXPECT_EQ(listModel().rowCount(), rows);
}

TEST_F(ContextMenusWindowTest, SelectRandomAndSelectAllChooseAmongTheListsRows)
{
    openExample();
    QMenu* menu = menus().tableMenu();
    rightClickListRow(0);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    choose(menu, u"Select Random"_s);
    const QList<int> chosen = selectedRows();
    // The choice is random, so the test can fix only how many rows are selected and that the row
    // is within the list.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_LT(chosen.first(), listModel().rowCount());

    rightClickListRow(0);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    choose(menu, u"Select All"_s);
    // The right click left one row or so selected, and Select All has to extend that to each row
    // of the model.
    EXPECT_EQ(selectedRows().size(), listModel().rowCount());
}

TEST_F(ContextMenusWindowTest, CoverViewsOpenTheListsMenuOnTheClickedCover)
{
    openExample();
    CoverPanes& panes = parts.covers->panes();
    QMenu* menu = menus().tableMenu();
    struct Case {
        const char* name;
        // The number given to showItemView(). View 2, the cover flow, is treated apart in the
        // Select All check.
        int view;
        int row;
        // Each view is clicked in its own way, so the case carries the click along with its row.
        std::function<void(int row)> click;
    };
    const Case cases[] = {
        {"thumbnails", 1, 2, [&panes](int row) { rightClickCover(panes.thumbnails(), row); }},
        {"shelf", 3, 3, [&panes](int row) { rightClickCover(panes.shelf(), row); }},
        {"cover flow", 2, 1,
         [&panes](int row) {
             // The cover flow's menu acts on its current cover: chosen, then the menu key.
             CoverFlowView* flow = panes.coverFlow();
             // The current cover is set first because the event below names no cover: its point is
             // just the middle of the widget.
             flow->setCurrentIndex(row);
             const QPoint at = flow->rect().center();
             QContextMenuEvent event(QContextMenuEvent::Keyboard, at, flow->mapToGlobal(at));
             QApplication::sendEvent(flow, &event);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parts.covers->showItemView(c.view);
        // Lets the switch of views finish before a cover is looked for.
        QApplication::processEvents();
        // Each view clicks another cover than the one before, which all views have selected.
        c.click(c.row);
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        // Waited for, since the choice made in a cover view may reach the list's selection a
        // little later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return selectedRows() == QList<int>{c.row}; }))
            << "the list follows the clicked cover";
        EXPECT_TRUE(item(menu, u"Edit Comic..."_s)->isEnabled());
        // Select All acts on the list's rows, which the cover flow does not show as a set.
        EXPECT_EQ(item(menu, u"Select All"_s)->isEnabled(), c.view != 2);
        menu->hide();
    }
    parts.covers->showItemView(0);
}

TEST_F(ContextMenusWindowTest, FolderPanelMenuActsOnTheClickedFolder)
{
    // The folder set and the preference that names it are stored before the package is opened, so
    // that both are in place when the folder panel is filled.
    const CBFolderGroupSet bySeries = storeFolderSet(u"Series"_s, {u"Series"_s});
    preferences.setApplicationPreference(bySeries.UUID(),
                                         SetPreferenceKeys::currentFolderSetKey(0));
    writeExample();
    openPackage(0);
    mainwindow::FolderTreeModel& folders = lists().folders().model();
    // The root needs more than one child because the test clicks the second, at row 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders.rowCount(folders.index(0, 0)) > 1; }));
    mainwindow::FolderPanelView* panel = lists().folderPanel();
    // The children of a collapsed branch have no rectangle on screen, so there would be nothing to
    // click.
    panel->expand(folders.index(0, 0));
    QApplication::processEvents();

    const QModelIndex series = folders.index(1, 0, folders.index(0, 0));
    const CBFolder* folder = folders.folderAt(series);
    ASSERT_NE(folder, nullptr);
    rightClick(panel->viewport(), panel->visualRect(series).center());
    EXPECT_EQ(lists().folders().currentSelectedFolder(), folder) << "the clicked folder is chosen";
    QMenu* menu = menus().folderMenu();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    EXPECT_EQ(shown(menu), (QStringList{u"Edit Series"_s, u"Manage Series List"_s, u"Folders"_s}));
    const QAction* sets = item(menu, u"Folders"_s);
    // The entry has to carry a submenu, since the next two lines read through its pointer.
    ASSERT_TRUE(sets && sets->menu());
    EXPECT_TRUE(shown(sets->menu()).contains(u"No Folders"_s));
    EXPECT_TRUE(shown(sets->menu()).contains(u"Series"_s));

    // The pick-list manager opens on the folder's list.
    QString title;
    QString listLabel;
    // Set up before the item is chosen: the dialog is modal, and this function works on it while
    // it is open. The strings it fills are declared outside so that they can be checked once the
    // dialog has gone.
    auto ran = test::onNextModal([&](QWidget& modal) {
        // If another dialog came up, both strings stay empty and the comparisons below fail, but
        // the dialog is closed all the same.
        if (auto* manager = qobject_cast<userfields::LookupItemList*>(&modal)) {
            title = manager->titleTextField()->text();
            if (auto* label = manager->findChild<QLabel*>(u"listLabel"_s))
                listLabel = label->text();
        }
        static_cast<QDialog&>(modal).reject();
    });
    choose(menu, u"Manage Series List"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran->ran(); }));
    EXPECT_EQ(title, u"List: Series"_s);
    EXPECT_EQ(listLabel, u"Series List"_s) << "the list is named, not shown by its key";

    // Edit opens the folder's own value in its panel. The tree was built again on closing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders.rowCount(folders.index(0, 0)) > 1; }));
    panel->expand(folders.index(0, 0));
    QApplication::processEvents();
    // The earlier index belonged to the tree before it was rebuilt, so both the index and the
    // folder are looked up again.
    const QModelIndex again = folders.index(1, 0, folders.index(0, 0));
    folder = folders.folderAt(again);
    ASSERT_NE(folder, nullptr);
    // The manager's closing builds the tree again: the folder is gone by then, its value is not.
    const QString folderValue =
        folder->folderItem().toObject()->valueForKey(u"DisplayName").toString();
    rightClick(panel->viewport(), panel->visualRect(again).center());
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QString edited;
    ran = test::onNextModal([&](QWidget& modal) {
        auto* manager = qobject_cast<userfields::LookupItemList*>(&modal);
        ASSERT_NE(manager, nullptr);
        // The manager's panel may appear only after the dialog itself, so it is given up to two
        // seconds.
        EXPECT_TRUE(QTest::qWaitFor([manager] { return manager->panel() != nullptr; }, 2000));
        if (userfields::PickListPanel* shownPanel = manager->panel()) {
            edited = shownPanel->field(u"DisplayName"_s)->text();
            // The panel is cancelled before the manager is closed, so the folder's value is only
            // read and not changed.
            QTest::mouseClick(shownPanel->cancelButton(), Qt::LeftButton);
        }
        static_cast<QDialog&>(modal).reject();
    });
    choose(menu, u"Edit Series"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran->ran(); }));
    EXPECT_EQ(edited, folderValue);

    // The root stands for the whole collection: only the folder sets are offered.
    rightClick(panel->viewport(), panel->visualRect(folders.index(0, 0)).center());
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    // The complete list is compared, so this also shows that the edit and manage items are hidden
    // on the root.
    EXPECT_EQ(shown(menu), QStringList{u"Folders"_s});
    menu->hide();
}

} // namespace
} // namespace cv::app
