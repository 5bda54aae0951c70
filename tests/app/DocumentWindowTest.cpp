// The document window as the application fills it for an open database: cover views, details
// pane, menus and toolbar, and the saving of changes, on the example database.

#include "DocumentWindowFixture.h"
#include "app/commands/WindowCommands.h"
#include "app/exampledb/ExampleDatabaseWriter.h"
#include "app/session/DocumentSession.h"
#include "app/session/DocumentWindows.h"
#include "app/session/SessionPreferenceStore.h"
#include "app/window/DetailsCoverDrops.h"
#include "app/window/DocumentWindowParts.h"
#include "app/window/WindowCoverViews.h"
#include "app/window/WindowDetails.h"
#include "document/BundleInfo.h"
#include "document/CBComicDocument.h"
#include "document/MenuValidation.h"
#include "document/PreferenceStores.h"
#include "document/UserDefaults.h"
#include "editing/PersonTableModel.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBComicEditSheet.h"
#include "folders/CBFolderGroupSet.h"
#include "folders/FolderGroupSetStore.h"
#include "folders/SetPreferenceKeys.h"
#include "folders/widgets/DetailsPane.h"
#include "folders/widgets/DetailsView.h"
#include "folders/widgets/TextBrowserDetailsView.h"
#include "mainwindow/ItemListRoles.h"
#include "mainwindow/drop/CoverDrop.h"
#include "mainwindow/drop/DropAssigner.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/folders/FolderTreeModel.h"
#include "mainwindow/frame/LayoutSizes.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ListColumns.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/widgets/covers/AlphabetBar.h"
#include "mainwindow/widgets/covers/CoverFlowView.h"
#include "mainwindow/widgets/covers/CoverPanes.h"
#include "mainwindow/widgets/covers/ShelfView.h"
#include "mainwindow/widgets/covers/ThumbnailView.h"
#include "mainwindow/widgets/drop/CoverDropPopover.h"
#include "mainwindow/widgets/folders/FolderPanelView.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "mainwindow/widgets/menus/MainToolbar.h"
#include "mainwindow/widgets/menus/WindowMenus.h"
#include "model/core/NotificationCenter.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "model/store/Context.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/Store.h"
#include "online/AddWindowPresenter.h"
#include "online/TitleTabPresenter.h"
#include "online/widgets/AddWindow.h"
#include "online/widgets/AddWindowHost.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/ui/RecordingUrlOpener.h"
#include "support/ui/ScriptedAlerts.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// The example database open in its window.
class DocumentWindowTest : public DocumentWindowFixture
{
protected:
    // The tests call this themselves, which leaves room before the open to store what the window
    // should find, such as a user default or a folder set.
    void openExample()
    {
        writeExample();
        openPackage();
    }

    // The first list row that holds a comic.
    int firstComicRow() const
    {
        // Rows can hold folders as well as comics, and the cast gives null for those. The answer
        // -1 means that no row holds a comic, so a caller that uses the row unchecked relies on
        // the list having one.
        for (int row = 0; row < listModel().rowCount(); ++row)
            if (dynamic_cast<model::CBComic*>(listModel().objectAt(row)))
                return row;
        return -1;
    }
    void selectRow(int row) { lists().selection().selectItemByIdx(row); }
    // Selects the list's first comic and waits for the details pane to show its page; nullptr
    // when the list holds no comic or the page is not shown.
    model::CBComic* showFirstComicsPage()
    {
        const int row = firstComicRow();
        if (row < 0 || !parts.details)
            return nullptr;
        selectRow(row);
        auto* selected = dynamic_cast<model::CBComic*>(listModel().objectAt(row));
        // The pane takes up the selection on a later turn, so the wait is for the object first and
        // for its page afterwards.
        if (!QTest::qWaitFor([&] { return parts.details->currentCollectible() == selected; }))
            return nullptr;
        const DetailsPane& pane = parts.details->pane();
        // The count is taken once the pane has the comic, and the wait ends only when it grows:
        // from 2 it must reach 3 within three seconds. Waiting for a count above 0 would be met by
        // a page shown for an earlier selection.
        const int shownBefore = pane.pagesShown();
        return QTest::qWaitFor([&] { return pane.pagesShown() > shownBefore; }, 3000) ? selected
                                                                                      : nullptr;
    }

    // Looks at the View menu's own entries and not inside its submenus. Object names are compared
    // rather than texts, so the wording of the menu does not matter here.
    QAction* viewMenuItem(const QString& objectName) const
    {
        for (QAction* item : window()->viewMenu()->actions())
            if (item->objectName() == objectName)
                return item;
        return nullptr;
    }
};

// Follows one selected row from the list into the thumbnails: the cover path comes from the list
// model, the view is switched through the View menu, and the stack, the stored preference and the
// thumbnails' selection must then agree.
TEST_F(DocumentWindowTest, CoverViewsShowTheListsItemsAndFollowItsSelection)
{
    openExample();
    ASSERT_NE(parts.covers, nullptr);
    CoverPanes& panes = parts.covers->panes();
    QStackedWidget* stack = window()->itemViews();
    ASSERT_EQ(stack->count(), 4);
    EXPECT_EQ(stack->widget(1), panes.thumbnails());
    // The alphabet bar sits above the panes, across the window.
    EXPECT_TRUE(window()->centralWidget()->isAncestorOf(panes.alphabetBar()));
    EXPECT_TRUE(window()->centralWidget()->isAncestorOf(window()->folderSplitView()));
    EXPECT_TRUE(panes.alphabetBar()->availableLabels().isEmpty()) << "no first-letter field yet";

    // Every comic of the example has its cover in the package's image folder.
    const int comic = firstComicRow();
    ASSERT_GE(comic, 0);
    // The cover path is a role of column 0 and not a column of its own, so it can be read whatever
    // columns the list shows.
    const QString cover = listModel().index(comic, 0).data(mainwindow::CoverPathRole).toString();
    EXPECT_TRUE(cover.startsWith(packagePath + u"/Images/"_s)) << cover.toStdString();
    EXPECT_TRUE(QFileInfo::exists(cover));

    // The row is selected before the thumbnails are chosen, so the check further down shows that
    // they take over a selection made earlier and not just one made while they are in front.
    selectRow(comic);
    QAction* thumbnails = viewMenuItem(u"itemView1"_s);
    ASSERT_NE(thumbnails, nullptr);
    thumbnails->trigger();
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_EQ(preferences.applicationPreferenceForKey(u"kPreferencesSelectedItemView"_s).toInt(),
              1);
    // Both views number the same items alike, which is why the list's row number can be compared
    // with the thumbnails' selected rows without a conversion.
    EXPECT_EQ(panes.thumbnails()->model()->rowCount(), listModel().rowCount());
    EXPECT_EQ(panes.thumbnails()->selectedRows(), QList<int>{comic});

    viewMenuItem(u"itemView0"_s)->trigger();
    EXPECT_EQ(stack->currentIndex(), 0);
}

// Goes through both tabs of the pane: the selected comic's page must be rendered without an error
// and hold its full title, and the tab bar must then move the pane to the statistics.
TEST_F(DocumentWindowTest, DetailsShowTheSelectedComicsPageAndTheFoldersStatistics)
{
    openExample();
    ASSERT_NE(parts.details, nullptr);
    DetailsPane& pane = parts.details->pane();
    EXPECT_TRUE(window()->contentDetailView()->isAncestorOf(&pane));
    ASSERT_NE(parts.details->templates().detailsTemplate(), nullptr);

    model::CBComic* selected = showFirstComicsPage();
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(pane.lastError().isEmpty()) << pane.lastError().toStdString();
    // The pane hands out its view by the general type. The cast reaches the text browser, whose
    // content can be read back without a display.
    const auto* browser = dynamic_cast<TextBrowserDetailsView*>(&pane.detailsView());
    ASSERT_NE(browser, nullptr);
    // Plain text leaves out the page's markup, so the title is looked for as a reader would see it
    // and cannot be split by tags.
    const QString shown = browser->toPlainText();
    EXPECT_TRUE(shown.contains(selected->fullTitleString())) << shown.toStdString();

    parts.details->tabBar()->setCurrentIndex(DetailsPane::StatisticsTab);
    EXPECT_EQ(pane.currentIndex(), int(DetailsPane::StatisticsTab));
}

// The page of the comic shown reads that comic's credits, characters and other lists, not every
// comic's: reading them all for one page held a large collection's window for seconds just after
// it opened, and kept every comic's lists in memory.
TEST_F(DocumentWindowTest, TheDetailsPageReadsOnlyTheShownComicsLists)
{
    openExample();
    model::CBComic* selected = showFirstComicsPage();
    ASSERT_NE(selected, nullptr);

    const QStringList lists{u"Creators"_s, u"Characters"_s, u"Stories"_s, u"Genres"_s};
    int others = 0;
    for (int row = 0; row < listModel().rowCount(); ++row) {
        auto* other = dynamic_cast<model::CBComic*>(listModel().objectAt(row));
        if (!other || other == selected)
            continue;
        ++others;
        // A list stays a fault until it is read, so a true answer means that rendering the page
        // left this comic's list alone. Code added above that touches these lists, even for a
        // check, would make the test fail.
        for (const QString& list : lists)
            EXPECT_TRUE(other->isFault(*other->propertyNamed(list))) << row << list.toStdString();
    }
    // Without another comic in the list the loop would check nothing and the test would pass for
    // no reason.
    EXPECT_GT(others, 0);
    // The counterpart of the loop above: the shown comic's lists must have been read, or the
    // faults of the others would only show that no page had read a list.
    for (const QString& list : lists)
        EXPECT_FALSE(selected->isFault(*selected->propertyNamed(list))) << list.toStdString();
}

// Reads the enabled state of the same two actions under a selection of one comic and then of the
// whole list; each selection must enable one of them and disable the other.
TEST_F(DocumentWindowTest, MenusFollowTheSelection)
{
    openExample();
    ASSERT_NE(parts.commands, nullptr);
    QStringList titles;
    // The ampersand marks the keyboard mnemonic in a Qt menu text, so it is taken out: "&File" and
    // "File" compare alike.
    for (const QAction* top : window()->menuBar()->actions())
        titles.append(top->text().remove(u'&'));
    EXPECT_EQ(titles, (QStringList{u"File"_s, u"Edit"_s, u"View"_s, u"Online"_s, u"Database"_s,
                                   u"Scanners"_s, u"Help"_s}));
    EXPECT_NE(window()->findChild<mainwindow::MainToolbar*>(), nullptr);

    selectRow(firstComicRow());
    QAction* edit = menuItem(u"Edit"_s, u"Edit Comic..."_s);
    QAction* editMultiple = menuItem(u"Edit"_s, u"Edit Multiple Comics..."_s);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(editMultiple, nullptr);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(editMultiple->isEnabled());

    // The action pointers found above are kept, so what is read next is the state that the change
    // of selection alone gave them.
    lists().selection().selectAll();
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(editMultiple->isEnabled());
}

TEST_F(DocumentWindowTest, TheListOpensTheComicEditWindowAndOkSavesAndReloads)
{
    // The title button capitalises by the user's method: upper case.
    defaults.setValue(u"kPreferencesCapitalizationMethod"_s, 1);
    openExample();
    window()->show();
    const int row = firstComicRow();
    selectRow(row);
    auto* comic = dynamic_cast<model::CBComic*>(listModel().objectAt(row));
    // The id finds the comic again at the end of the test, where the database has been closed and
    // opened and its objects are fetched anew.
    const qint64 id = comic->uniqueID();

    // Return in the list opens the edit window on the selected comic.
    lists().listView()->setFocus();
    QTest::keyClick(lists().listView(), Qt::Key_Return);
    // The sheet stays while its window comes and goes. The same pointer is asked again after OK,
    // and a null window then means that the edit has closed.
    const CBComicEditSheet* sheet = parts.commands->editSheet().sheet();
    ASSERT_NE(sheet, nullptr);
    CBComicEditWindow* edit = sheet->window();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedCollectibles(), (CBEditItemWindow::Items{comic}));
    auto* title = qobject_cast<CBClearableTextField*>(edit->control(u"Title"_s));
    ASSERT_NE(title, nullptr);
    title->setText(u"a renamed title"_s);
    edit->capitalizeTitle();
    EXPECT_EQ(title->text(), u"A RENAMED TITLE"_s);
    QTest::mouseClick(edit->okButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->window(), nullptr);
    EXPECT_FALSE(session.context()->hasChanges()) << "OK saves";
    // A change of title has nothing to do with loans, so the save must not have run the loan
    // editor.
    EXPECT_EQ(parts.commands->loans().editor().runs(), 0);

    // The list shows the new title once rebuilt; Cancel of the next edit, opened by a double
    // click, keeps it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() > 0; }));
    bool listed = false;
    // Each cell is searched, so the check does not depend on which column shows the title or on
    // the row the comic moved to under its new name.
    for (int shown = 0; shown < listModel().rowCount(); ++shown)
        for (int column = 0; column < listModel().columnCount(); ++column)
            listed =
                listed ||
                listModel().index(shown, column).data().toString().contains(u"A RENAMED TITLE"_s);
    EXPECT_TRUE(listed);
    // The list was rebuilt after the save, so the row is selected again before the next edit is
    // opened on it.
    selectRow(row);
    emit lists().listView()->doubleClicked(listModel().index(row, 0));
    ASSERT_NE(parts.commands->editSheet().sheet()->window(), nullptr);
    // Nothing was typed in this edit, so no answer is queued for a question about discarding
    // changes.
    QTest::mouseClick(parts.commands->editSheet().sheet()->window()->cancelButton(),
                      Qt::LeftButton);
    EXPECT_EQ(parts.commands->editSheet().sheet()->window(), nullptr);

    session.closeDocument();
    document::PackageError error;
    ASSERT_TRUE(session.openDocument(packagePath, &error));
    // Lets the event loop run for a moment, so that work the open left for later turns can be done
    // before the database is read.
    QTest::qWait(20);
    // Without this flag a comic missing from the database would skip the comparison below, and the
    // test would pass without having checked the title.
    bool found = false;
    for (model::Reflectable* stored : session.context()->fetch({u"Comic"_s}).objects) {
        auto* storedComic = dynamic_cast<model::CBComic*>(stored);
        if (storedComic && storedComic->uniqueID() == id) {
            found = true;
            EXPECT_EQ(storedComic->Title(), u"A RENAMED TITLE"_s);
        }
    }
    EXPECT_TRUE(found);
}

// Walks one edit window over two neighbouring comics. Next saves the first and loads the second
// into the same window, so the later Cancel may undo only what was typed after that step.
TEST_F(DocumentWindowTest, NextAndPreviousStepThroughTheListsComicsAndTheListFollows)
{
    openExample();
    window()->show();
    const int row = firstComicRow();
    ASSERT_GE(row, 0);
    // The test needs a comic directly below the first one; otherwise there would be nothing for
    // Next to move to.
    ASSERT_LT(row + 1, listModel().rowCount());
    auto* first = dynamic_cast<model::CBComic*>(listModel().objectAt(row));
    auto* second = dynamic_cast<model::CBComic*>(listModel().objectAt(row + 1));
    ASSERT_NE(second, nullptr);
    // The title is copied before the edit starts, because it is the measure twice: once for what
    // Next loads and once for what Cancel must restore.
    const QString secondTitle = second->Title();
    selectRow(row);
    lists().listView()->setFocus();
    QTest::keyClick(lists().listView(), Qt::Key_Return);
    CBComicEditWindow* edit = parts.commands->editSheet().sheet()->window();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->nextButton()->isEnabled());

    edit->titleField()->setText(u"Renamed before Next"_s);
    QTest::mouseClick(edit->nextButton(), Qt::LeftButton);
    // The window itself stays open and only its comic changes, which is why `edit` can still be
    // used after the click.
    EXPECT_EQ(edit->selectedCollectibles(), CBEditItemWindow::Items{second});
    EXPECT_EQ(edit->titleField()->text(), secondTitle);
    EXPECT_EQ(edit->creditsModel()->rowCount(), int(second->Creators().size()));
    EXPECT_TRUE(edit->previousButton()->isEnabled());
    EXPECT_EQ(first->Title(), u"Renamed before Next"_s);
    EXPECT_FALSE(session.context()->hasChanges()) << "Next saved the database";
    EXPECT_EQ(lists().selection().selectedItems(), model::ObjectList{second})
        << "the list follows the edited comic";

    // Cancel takes back what was typed for the comic shown, never what Next saved.
    edit->titleField()->setText(u"Typed, then cancelled"_s);
    // The answer has to be queued before the click, as the question is put and answered while the
    // click is being handled.
    alerts.answerNext(1); // the user's setting asks; Yes discards
    QTest::mouseClick(edit->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(parts.commands->editSheet().sheet()->window(), nullptr);
    EXPECT_EQ(second->Title(), secondTitle);
    EXPECT_EQ(first->Title(), u"Renamed before Next"_s);

    // The list's last comic has no Next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() > 0; }));
    // Counted again from the list as it stands now, because it may have been rebuilt since the
    // first edit saved a new title.
    const int last = listModel().rowCount() - 1;
    ASSERT_NE(dynamic_cast<model::CBComic*>(listModel().objectAt(last)), nullptr);
    selectRow(last);
    lists().listView()->setFocus();
    QTest::keyClick(lists().listView(), Qt::Key_Return);
    // The first edit's window is gone after Cancel, so the pointer is fetched again from the sheet
    // before it is used.
    edit = parts.commands->editSheet().sheet()->window();
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->nextButton()->isEnabled());
    EXPECT_TRUE(edit->previousButton()->isEnabled());
    QTest::mouseClick(edit->cancelButton(), Qt::LeftButton);
}

// Closes the add window once it runs modally; counts the runs seen.
class AddWindowCloser
{
public:
    // The host is captured by reference and must outlive this object. Create the closer before the
    // call that opens the window: that call does not return until the window closes, and the timer
    // ticks inside its modal loop.
    explicit AddWindowCloser(AddWindowHost& host)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, &host] {
            // A tick is ignored while no modal widget is up or while another one lies on top, so
            // only a real run of this host's window is counted and closed.
            if (QApplication::activeModalWidget() != &host.window())
                return;
            ++runs;
            // The tab is read before the window is closed, so it is the one the run was showing.
            tab = host.presenter().currentTab();
            host.window().close();
        });
        m_timer.start(20);
    }
    int runs = 0;
    // Stays -1 until a run has been seen, which no tab index can be mistaken for.
    int tab = -1;

private:
    // As a member, the timer ends together with the object, so its callback cannot run on a closer
    // that has gone out of scope.
    QTimer m_timer;
};

// Runs the add window twice, once from the menu and once from a scan of an unknown code. Between
// the two, a scan of an owned comic's barcode must end in the search field with the window still
// shut.
TEST_F(DocumentWindowTest, AddComicsRunsTheAddWindowAndScansFindOwnedComicsOrGoToIt)
{
    openExample();
    window()->show();
    WindowAddWindow& add = parts.commands->addWindow();
    QAction* addComics = menuItem(u"Online"_s, u"Add Comics..."_s);
    ASSERT_NE(addComics, nullptr);
    EXPECT_TRUE(addComics->isEnabled());
    {
        // The block limits this closer to the menu's run. The second one further down starts with
        // its own count at 0 and does not compete with this one for the window.
        AddWindowCloser closer(add.host());
        addComics->trigger();
        EXPECT_EQ(closer.runs, 1);
    }
    EXPECT_FALSE(add.host().isOpen());
    EXPECT_FALSE(session.context()->hasChanges());
    // The title tab completes from the collection's own series.
    const QStringList ownSeries = add.host().presenter().titleTab().ownSeriesTitles();
    // Checked before the comparison, since two empty lists would be equal as well and prove
    // nothing.
    EXPECT_FALSE(ownSeries.isEmpty());
    EXPECT_EQ(ownSeries, add.ownSeriesTitles());
    // The lists were rebuilt for what the run added.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() > 0; }));

    // A scan of a comic one owns finds it through the quick search; the add window stays shut.
    auto* owned = dynamic_cast<model::CBComic*>(listModel().objectAt(firstComicRow()));
    ASSERT_NE(owned, nullptr);
    owned->setBarcode(u"76194134180000111"_s);
    parts.commands->saveChanges();
    // The scan carries a space that the stored barcode lacks: "7619413418 0000111" must be matched
    // as "76194134180000111", the text then expected in the search field.
    add.barcodes().receiveBarcodes({u"7619413418 0000111"_s});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return lists().searchField()->text() == u"76194134180000111"_s; }, 3000));
    EXPECT_FALSE(add.host().isOpen());

    // Any other code is queued on the add window's barcode tab, which then runs.
    lists().searchField()->clear();
    // In place before the scan arrives, because once the add window runs modally nothing else here
    // would close it.
    AddWindowCloser closer(add.host());
    add.barcodes().receiveBarcodes({u"9781302900021"_s});
    // The window need not have run by the time the scan call returns, so the count is waited for
    // instead of being read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closer.runs == 1; }, 3000));
    EXPECT_EQ(closer.tab, int(AddWindowPresenter::BarcodeTab));
}

// Opens the link window from the menu and cancels it through a timer, as the trigger blocks while
// the dialog runs. A cancelled link must change nothing in the database and must not run the loan
// editor.
TEST_F(DocumentWindowTest, LinkRunsTheLinkWindowOverTheSelectedComics)
{
    openExample();
    window()->show();
    selectRow(firstComicRow());
    QAction* link = menuItem(u"Online"_s, u"Link with Ostrel..."_s);
    ASSERT_NE(link, nullptr);
    // No online database answers here: its connection alert is dismissed.
    for (int answer = 0; answer < 3; ++answer)
        alerts.answerNext(0);
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // The name is noted before the dialog is rejected. If several dialogs came up in turn
            // the last one's name would remain, so the comparison below also shows that the link
            // window was the last. The meta-object's class name includes the namespace.
            shown = dialog->metaObject()->className();
            dialog->reject();
        }
    });
    closer.start(20);
    link->trigger();
    EXPECT_EQ(shown, u"cv::LinkWindow"_s);
    EXPECT_EQ(parts.commands->onlineWindows().lastLinkResult(), 0) << "closed as cancelled";
    EXPECT_EQ(parts.commands->loans().editor().runs(), 0);
    EXPECT_FALSE(session.context()->hasChanges());
}

// View > Collection Status narrows the list to a group of statuses and ticks the chosen group.
TEST_F(DocumentWindowTest, TheCollectionStatusMenuSetsTheListsFilter)
{
    openExample();
    QMenu* statusMenu = nullptr;
    // Submenus are found by their visible text; the test for a menu first passes over separators
    // and plain items.
    for (QAction* item : window()->viewMenu()->actions())
        if (item->menu() && item->text() == u"Collection Status"_s)
            statusMenu = item->menu();
    ASSERT_NE(statusMenu, nullptr);
    QAction* wanted = nullptr;
    for (QAction* item : statusMenu->actions())
        if (item->text() == u"Wanted and On Order"_s)
            wanted = item;
    ASSERT_NE(wanted, nullptr);
    wanted->trigger();
    // The status line keeps the filter, so the group is read there and not from the menu: "Wanted
    // and On Order" must arrive as group 2.
    EXPECT_EQ(lists().statusLine().collectionStatusGroup(), 2);
    EXPECT_TRUE(wanted->isChecked());
}

// Takes the grouping through three states: none, a stored set chosen from the menu, and the sets
// as they stand after the editor's OK. The stored preferences are read each time, next to what the
// menu shows.
TEST_F(DocumentWindowTest, TheViewMenuChoosesTheFolderGrouping)
{
    openExample();
    QMenu* folders = parts.commands->windowMenus().foldersMenu();
    ASSERT_NE(folders, nullptr);
    EXPECT_TRUE(window()->viewMenu()->actions().contains(folders->menuAction()));
    // A set as the folder-set editor stores it.
    const QList<CBFolderGroupSet> sets{
        storeFolderSet(u"Publisher and Series"_s, {u"Publisher"_s, u"Series"_s})};
    // The set was written straight to the preferences after the menu had been built, so the menu
    // has to be told to read them again.
    parts.commands->rebuildFolderSetMenus();

    // "No Folders" ends the grouping; a stored set brings it back.
    folders->actions().first()->trigger();
    // "No Folders" is stored as the text "0" in place of a set's identity, so the key stays
    // present while the folder structure read from it is empty.
    EXPECT_EQ(preferences.applicationPreferenceForKey(SetPreferenceKeys::currentFolderSetKey(0)),
              QVariant(u"0"_s));
    EXPECT_TRUE(FolderGroupSetStore::currentFolderStructure(preferences, &registry).isEmpty());

    // Looks the action up anew on each call, because choosing a set rebuilds the menu and an
    // action kept from before may be gone. The cast gives both returns one type, which a lambda
    // without a declared return type needs.
    const auto setItem = [&] {
        for (QAction* item : folders->actions())
            if (item->text() == sets.first().folderSetName())
                return item;
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(setItem(), nullptr);
    setItem()->trigger();
    // Gives the rebuild of the menu, which follows the choice, time to run before the items are
    // looked up again.
    QTest::qWait(20);
    // Sets are compared by their UUID, since a name alone would not show that it is the very set
    // stored above.
    EXPECT_EQ(FolderGroupSetStore::currentFolderGroupSet(preferences, &registry)->UUID(),
              sets.first().UUID());
    // The menu was rebuilt with the chosen set ticked.
    ASSERT_NE(setItem(), nullptr);
    EXPECT_TRUE(setItem()->isChecked());
    EXPECT_EQ(FolderGroupSetStore::currentFolderStructure(preferences, &registry),
              (QStringList{u"Publisher"_s, u"Series"_s}));

    // "Select Folder Fields" runs the editor over the folder panel's own sets: what it stores
    // on OK is what the menu offers afterwards.
    QAction* editor = folders->actions().last();
    ASSERT_EQ(editor->text(), u"Select Folder Fields"_s);
    // Queued before the editor is triggered, since the trigger blocks while the dialog runs and
    // the timer then fires in the dialog's own loop. An ASSERT that fails in here ends only this
    // callback, not the test.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    editor->trigger();
    QTest::qWait(20);
    // After OK the sets can still be read through the store, one as before, though nothing is kept
    // under this key ending in 0.
    EXPECT_FALSE(
        preferences.applicationPreferenceForKey(u"kPreferencesFolderGroupSets_0"_s).isValid());
    EXPECT_EQ(FolderGroupSetStore::folderGroupSets(preferences, &registry).size(), 1);
    EXPECT_NE(setItem(), nullptr);
}

TEST_F(DocumentWindowTest, ComicsDroppedOnASeriesFolderJoinThatSeries)
{
    // Stored before the database is opened, so the folder menu already offers the set and needs no
    // rebuild.
    storeFolderSet(u"Series"_s, {u"Series"_s});
    openExample();
    window()->show();
    auto setItem = [&] {
        for (QAction* item : parts.commands->windowMenus().foldersMenu()->actions())
            if (item->text() == u"Series"_s)
                return item;
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(setItem(), nullptr);
    setItem()->trigger();
    auto* panel = lists().folderPanel();
    mainwindow::FolderTreeModel& folders = lists().folders().model();
    // More than one folder below the root is needed: the first supplies the dragged comic and the
    // second receives it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders.rowCount(folders.index(0, 0)) > 1; }));
    // The first series folder shows its comics; the drop goes to the second one.
    const QModelIndex root = folders.index(0, 0);
    // A row under a collapsed parent has an empty visual rectangle, so the drop position computed
    // later depends on the tree being expanded.
    panel->expandAll();
    lists().folders().selectFolder(folders.folderAt(folders.index(0, 0, root)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstComicRow() >= 0; }));
    const QModelIndex target = folders.index(1, 0, root);
    const QString targetTitle = target.data().toString();
    auto* comic = dynamic_cast<model::CBComic*>(listModel().objectAt(firstComicRow()));
    ASSERT_NE(comic, nullptr);
    const qint64 id = comic->uniqueID();

    mainwindow::DropAssigner& assigner = parts.commands->drops().assigner();
    // Sends the events by hand to the viewport, where the tree view receives its drag and drop, at
    // the middle of the folder's row. The row must be expanded into view, and the mime data has to
    // live until the call returns.
    const auto dropOn = [&](const QModelIndex& folder, const QMimeData* data) {
        // A drop reaches the folder the drag entered.
        const QPoint at = panel->visualRect(folder).center();
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel->viewport(), &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel->viewport(), &drop);
    };
    // The dragged rows are forgotten when the tree is rebuilt: a drop of that drag changes
    // nothing.
    std::unique_ptr<QMimeData> stale = assigner.beginDrag({comic});
    // The rebuild happens while the drag's data still exists; that leaves `stale` as a drag whose
    // rows the assigner no longer knows.
    lists().reloadOutlineView();
    EXPECT_TRUE(assigner.draggedItems().empty());
    // The rebuilt tree has to be waited for and expanded again, or the drop position would be
    // taken from rows that are not laid out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders.rowCount(folders.index(0, 0)) > 1; }));
    panel->expandAll();
    // The index is asked from the model again, as one taken before the rebuild must not be used
    // any more.
    dropOn(folders.index(1, 0, folders.index(0, 0)), stale.get());
    EXPECT_FALSE(parts.commands->drops().lastDrop().has_value());

    // A new drag of the same comic onto the same folder. That it works shows that the drop before
    // was refused for its forgotten rows and not for its target.
    std::unique_ptr<QMimeData> data = assigner.beginDrag({comic});
    dropOn(folders.index(1, 0, folders.index(0, 0)), data.get());
    ASSERT_TRUE(parts.commands->drops().lastDrop().has_value());
    EXPECT_EQ(parts.commands->drops().lastDrop()->assigned, 1);
    EXPECT_TRUE(parts.commands->drops().lastDrop()->saved);
    EXPECT_FALSE(session.context()->hasChanges());

    session.closeDocument();
    document::PackageError error;
    ASSERT_TRUE(session.openDocument(packagePath, &error));
    QTest::qWait(20);
    for (model::Reflectable* stored : session.context()->fetch({u"Comic"_s}).objects) {
        auto* storedComic = dynamic_cast<model::CBComic*>(stored);
        if (storedComic && storedComic->uniqueID() == id) {
            // The folder's title may carry a suffix after its name, so only the part before " ("
            // is compared: "Some Series (12)" counts as "Some Series".
            EXPECT_TRUE(storedComic->valueForKeyPath(u"Series.DisplayName"_s)
                            .toString()
                            .contains(targetTitle.section(u" ("_s, 0, 0)))
                << targetTitle.toStdString();
        }
    }
}

// Counts the writes of the open store.
class StoreSaves final : public model::StoreObserver
{
public:
    // One call stands for one save of the store, however many objects were written in it.
    void storeDidSave(std::shared_ptr<const model::SaveSummary>) override { ++count; }
    int count = 0;
};

// An open builds the window's folders, columns and sorted list once, with the database's
// user-defined fields already known: a second build after the start-up step sorted a large list
// twice before the window first showed it.
TEST_F(DocumentWindowTest, OpeningBuildsTheWindowOnceWithTheUserDefinedFields)
{
    openExample();
    // This context and the field registry belong to the first open and are not used after the
    // close below; from then on the session is asked again.
    model::Context& context = *session.context();
    UserDefinedFieldRegistry& fields = session.document()->userDefinedFields();
    model::UserDefinedFields::addUserDefinedField(
        fields, model::CBUserDefinedField::generateMetaKey(context), u"Shelf"_s,
        UserDefinedFieldType::PickList, u"1"_s, 0, context);
    document::PackageError error;
    ASSERT_TRUE(session.saveDocument(&error)) << error.message.toStdString();
    // The open's own writes and its backup pass must be over before the close, so that the second
    // open starts from a finished package.
    settle();
    session.closeDocument();

    ASSERT_TRUE(session.openDocument(packagePath, &error)) << error.message.toStdString();
    // The window is built within the open.
    EXPECT_TRUE(
        session.document()->userDefinedFields().findUserDefinedFieldByFieldName(u"Shelf"_s));
    // Counting starts after the open has built the window and before the start-up steps run, so
    // the count is of additional builds and must stay 0.
    int rebuilds = 0;
    QObject::connect(&lists().folders(), &mainwindow::FolderPanelController::treeAboutToBeRebuilt,
                     [&] { ++rebuilds; });
    showWindow();
    settle();
    EXPECT_EQ(rebuilds, 0);
    // Rules out that nothing was rebuilt merely because the window stayed empty.
    EXPECT_GT(listModel().rowCount(), 0);
}

// Folders of a user-defined pick list or checkbox list take dropped comics: the pick list's value
// is replaced, the checkbox list's is added to, its "[None]" folder clears it. Each drop writes
// the database once and the values are there after reopening. The cases run in turn on the same
// two comics.
TEST_F(DocumentWindowTest, ComicsDroppedOnAUserDefinedFieldsFolderTakeItsValue)
{
    openExample();
    window()->show();
    // These references serve only the preparation up to the first close. Each case below closes
    // and reopens the database, so the code that runs inside the loop asks the session for its
    // context again.
    model::Context& context = *session.context();
    UserDefinedFieldRegistry& fields = session.document()->userDefinedFields();
    const QString shelf = model::CBUserDefinedField::generateMetaKey(context);
    model::UserDefinedFields::addUserDefinedField(
        fields, shelf, u"Shelf"_s, UserDefinedFieldType::PickList, u"1"_s, 0, context);
    const QString moods = model::CBUserDefinedField::generateMetaKey(context);
    model::UserDefinedFields::addUserDefinedField(
        fields, moods, u"Moods"_s, UserDefinedFieldType::CheckboxList, u"1"_s, 1, context);
    std::vector<model::CBComic*> comics;
    for (model::Reflectable* stored : context.fetch({u"Comic"_s}).objects)
        if (auto* comic = dynamic_cast<model::CBComic*>(stored))
            comics.push_back(comic);
    // Two comics are dragged and a third keeps the values whose folders they are dropped on.
    ASSERT_GE(comics.size(), 3u);
    // The field is looked up by its key and used without a check, so the key must belong to a
    // field added above.
    const auto setValue = [&](model::CBComic* comic, const QString& metaKey, const QString& text) {
        comic->userDefinedValues().addUserDefinedValue(
            model::Value(text), *fields.findUserDefinedFieldByMetaKey(metaKey));
    };
    // The folders list the values some comic holds; the third comic holds the drop targets.
    setValue(comics[0], shelf, u"Box A"_s);
    setValue(comics[0], moods, u"Calm"_s);
    setValue(comics[2], shelf, u"Box B"_s);
    setValue(comics[2], moods, u"Bright"_s);
    document::PackageError error;
    ASSERT_TRUE(session.saveDocument(&error)) << error.message.toStdString();
    // Ids are kept because the objects themselves do not carry over to the reopened database.
    const std::vector<qint64> dragged{comics[0]->uniqueID(), comics[1]->uniqueID()};

    // The dragged comics' values of a field, read from the open database.
    const auto valuesOf = [&](const QString& metaKey) {
        // The outer loop goes over the ids, so the texts come in the order of `dragged` whatever
        // order the fetch returns. A comic without a value gives an empty text, which is how the
        // "[None]" case sees a cleared field.
        std::vector<std::string> texts;
        for (qint64 id : dragged)
            for (model::Reflectable* stored : session.context()->fetch({u"Comic"_s}).objects) {
                auto* comic = dynamic_cast<model::CBComic*>(stored);
                if (!comic || comic->uniqueID() != id)
                    continue;
                const model::CBUserDefinedValue* value =
                    comic->userDefinedValues().getUserDefinedValueForMetaKey(metaKey);
                texts.push_back(value ? value->stringValue().toStdString() : std::string());
            }
        return texts;
    };

    // `values` holds the texts expected after the drop, for the first dragged comic and then for
    // the second.
    struct Case {
        QString field;
        QString metaKey;
        QString folder;
        std::vector<std::string> values;
    };
    // The order matters, since each case starts from what the one before left. The first comic
    // begins with "Box A" and "Calm", the second with nothing. "Bright" then gives "Bright;Calm"
    // and "Bright"; "Calm" leaves the first as it is and brings the second to "Bright;Calm";
    // "[None]" empties both.
    const Case cases[] = {
        {u"Shelf"_s, shelf, u"Box B"_s, {"Box B", "Box B"}},
        {u"Moods"_s, moods, u"Bright"_s, {"Bright;Calm", "Bright"}},
        // A value the comic holds already is not added twice.
        {u"Moods"_s, moods, u"Calm"_s, {"Bright;Calm", "Bright;Calm"}},
        {u"Moods"_s, moods, u"[None]"_s, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        // The stored set groups by this case's field alone, so the folders directly under the root
        // are that field's values.
        storeFolderSet(c.field, {c.field});
        parts.commands->rebuildFolderSetMenus();
        QAction* setItem = nullptr;
        for (QAction* item : parts.commands->windowMenus().foldersMenu()->actions())
            if (item->text() == c.field)
                setItem = item;
        ASSERT_NE(setItem, nullptr);
        setItem->trigger();

        auto* panel = lists().folderPanel();
        mainwindow::FolderTreeModel& folders = lists().folders().model();
        // Searches the tree as it is at the time of the call, because an index does not outlast a
        // rebuild. An invalid index means that the folder is not there yet.
        const auto target = [&] {
            const QModelIndex root = folders.index(0, 0);
            for (int row = 0; row < folders.rowCount(root); ++row) {
                const QModelIndex folder = folders.index(row, 0, root);
                // The title is cut at " (" before comparing, so a folder shown as "Box B (1)" is
                // found as "Box B".
                if (folder.data().toString().section(u" ("_s, 0, 0) == c.folder)
                    return folder;
            }
            return QModelIndex();
        };
        // Also bridges the change of grouping, during which the tree may still hold the folders of
        // the case before.
        ASSERT_TRUE(QTest::qWaitFor([&] { return target().isValid(); }));
        panel->expandAll();

        // The dragged objects are fetched from the database open now, as those of an earlier case
        // went with its close.
        std::vector<model::Reflectable*> rows;
        for (qint64 id : dragged)
            for (model::Reflectable* stored : session.context()->fetch({u"Comic"_s}).objects)
                if (auto* comic = dynamic_cast<model::CBComic*>(stored);
                    comic && comic->uniqueID() == id)
                    rows.push_back(comic);
        // Watches the store for the length of the drop only, so the saves made while preparing the
        // case are not counted.
        StoreSaves saves;
        session.context()->store().addObserver(&saves);
        std::unique_ptr<QMimeData> data = parts.commands->drops().assigner().beginDrag(rows);
        const QPoint at = panel->visualRect(target()).center();
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel->viewport(), &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel->viewport(), &drop);
        // Taken off before the database closes and before `saves` goes out of scope, so the store
        // never holds a pointer to an observer that is gone.
        session.context()->store().removeObserver(&saves);

        const std::optional<mainwindow::DropAssigner::Result>& result =
            parts.commands->drops().lastDrop();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->assigned, 2);
        EXPECT_TRUE(result->saved);
        // Two comics were changed, yet a single write is expected: the drop saves once for the
        // whole drag and not once for each comic.
        EXPECT_EQ(saves.count, 1);
        EXPECT_FALSE(session.context()->hasChanges());
        EXPECT_EQ(valuesOf(c.metaKey), c.values);

        // The values are read twice, above from the open objects and below from a fresh open, so a
        // change that stayed in memory would be noticed.
        session.closeDocument();
        ASSERT_TRUE(session.openDocument(packagePath, &error)) << error.message.toStdString();
        QTest::qWait(20);
        EXPECT_EQ(valuesOf(c.metaKey), c.values);
    }
}

// A cover view asks for the details of the cover chosen; when it stands in a folder row's
// expansion, the page is that comic's, not the one at the same row number at the top.
TEST_F(DocumentWindowTest, ACoverInsideAFolderRowShowsItsOwnDetails)
{
    // The set is stored before the open so that the menu offers it. Choosing it groups the
    // collection by series, which gives the list folder rows with comics below them.
    storeFolderSet(u"Series"_s, {u"Series"_s});
    openExample();
    for (QAction* item : parts.commands->windowMenus().foldersMenu()->actions())
        if (item->text() == u"Series"_s)
            item->trigger();
    mainwindow::FolderTreeModel& folders = lists().folders().model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders.rowCount(folders.index(0, 0)) > 1; }));
    // The two-panel layout lists the chosen folder's sub-folders as rows that open.
    lists().setTwoPanelLayout(true);
    // Selecting the root makes its series the list's rows, with their comics one level further
    // down.
    lists().folders().selectFolder(folders.folderAt(folders.index(0, 0)));

    QModelIndex child;
    // The condition also does the search: it keeps the first suitable child in `child`, and the
    // loop stops as soon as that is valid. A timeout therefore leaves the index invalid and ends
    // the test.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int row = 0; row < listModel().rowCount() && !child.isValid(); ++row) {
            const QModelIndex folderRow = listModel().index(row, 0);
            // A second child, so that its row number differs from the folder row's own.
            if (row != 1 && listModel().rowCount(folderRow) > 1)
                child = listModel().index(1, 0, folderRow);
        }
        return child.isValid();
    }));
    auto* comic = dynamic_cast<model::CBComic*>(listModel().objectAt(child));
    ASSERT_NE(comic, nullptr);
    // Makes sure that the case can tell the two apart: the child has row number 1, and the row
    // numbered 1 at the top must hold another object. If both were the same, a lookup that ignored
    // the parent would pass.
    ASSERT_NE(listModel().objectAt(child.row()), comic);

    parts.details->showDetailsOf(child);
    EXPECT_EQ(parts.details->currentCollectible(), comic);
}

TEST_F(DocumentWindowTest, AnImageDroppedOnTheDetailsPageBecomesTheShownComicsCover)
{
    openExample();
    window()->show();
    const int row = firstComicRow();
    selectRow(row);
    auto* comic = dynamic_cast<model::CBComic*>(listModel().objectAt(row));
    // The drop applies to the comic shown in the pane, so the pane has to hold this one before the
    // first event is sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts.details->currentCollectible() == comic; }));
    const QString picture = dir.filePath(u"dropped.png"_s);
    QImage image(40, 60, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(picture)});
    QWidget* page = parts.details->pane().detailsView().widget();
    // Sends the enter and the drop to the page's widget as a real drag would. It is called twice
    // with the same file, so the two results differ only through the stored choice.
    const auto drop = [&] {
        const QPoint at = page->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &enter);
        // Qt delivers no drop to a widget that refused the enter. Here the drop is sent in either
        // case, so the acceptance has to be checked separately.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &dropped);
    };

    // Without a stored choice the popover asks; "Link" keeps the file where it lies.
    drop();
    // The drop returns with the popover still open and nothing decided, so the button can be
    // clicked from here without a timer.
    mainwindow::CoverDropPopover* popover = parts.coverDrops->popover();
    ASSERT_NE(popover, nullptr);
    QTest::mouseClick(popover->linkButton(), Qt::LeftButton);
    EXPECT_EQ(comic->FrontCover(), picture);
    EXPECT_FALSE(session.context()->hasChanges());

    // A stored choice acts at once: a copy goes into the package's image folder.
    defaults.setValue(QString::fromLatin1(mainwindow::kPreferencesDroppingCoverImage), 1);
    drop();
    // The first drop left the cover equal to the dropped file's path, so a different value shows
    // that the second one took effect.
    EXPECT_NE(comic->FrontCover(), picture);
    EXPECT_TRUE(comic->frontCoverImageLocation().startsWith(packagePath))
        << comic->frontCoverImageLocation().toStdString();
    EXPECT_FALSE(session.context()->hasChanges());
}

// The duplicate is saved, the list is rebuilt and only then is the copy selected. The test follows
// these steps in turn and ends by comparing the copy with its original.
TEST_F(DocumentWindowTest, ADuplicateIsSelectedOnceTheListIsRebuilt)
{
    openExample();
    const int row = firstComicRow();
    selectRow(row);
    auto* original = dynamic_cast<model::CBComic*>(listModel().objectAt(row));
    // Counted before the command, because one row more is the sign that the list was rebuilt with
    // the copy.
    const int before = listModel().rowCount();
    QAction* duplicate = menuItem(u"Edit"_s, u"Duplicate Comic"_s);
    ASSERT_NE(duplicate, nullptr);
    duplicate->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() == before + 1; }));
    // The new row can appear before the selection moves to it, so a further moment is allowed
    // before the selection is read.
    QTest::qWait(20);
    const model::ObjectList selected = lists().selection().selectedItems();
    ASSERT_EQ(selected.size(), 1);
    auto* copy = dynamic_cast<model::CBComic*>(selected.front());
    ASSERT_NE(copy, nullptr);
    // The original was selected before the command, so this tells a moved selection from one that
    // simply stayed.
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->Title(), original->Title());
    EXPECT_FALSE(session.context()->hasChanges());
}

TEST_F(DocumentWindowTest, AFailedSaveSaysWhy)
{
    openExample();
    selectRow(firstComicRow());
    // The trigger is set up on the store's main connection, past the object model, so the context
    // knows nothing of it until its save is refused.
    model::SqliteDatabase& store = session.context()->store().mainConnection();
    // The table name is taken from the mapping, so the trigger sits on the table to which the
    // entity's rows are written.
    const QString table = session.context()->mapping().forEntity(u"Comic"_s)->table;
    // RAISE(ABORT) makes SQLite fail the statement with the given text, which gives the save a
    // known reason to report. Only inserts are refused, and a duplicate needs one for its new row.
    store.exec(("CREATE TRIGGER refuse BEFORE INSERT ON " + table.toUtf8() +
                " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                   .constData());
    // Queued in advance, because the alert is raised and answered before the trigger call returns.
    alerts.answerNext(0);
    QAction* duplicate = menuItem(u"Edit"_s, u"Duplicate Comic"_s);
    ASSERT_NE(duplicate, nullptr);
    duplicate->trigger();
    // Must hold before the next line takes the first alert, as an empty list has no front.
    ASSERT_EQ(alerts.asked().size(), 1);
    EXPECT_TRUE(alerts.asked().front().informativeText.contains(u"database or disk is full"_s))
        << alerts.asked().front().informativeText.toStdString();
    // A trigger is stored in the database and would go on refusing new comics, so it is removed
    // before the fixture shuts the database down.
    store.exec("DROP TRIGGER refuse");
}

TEST_F(DocumentWindowTest, ARatingClickIsSavedAtOnce)
{
    openExample();
    const int comic = firstComicRow();
    int ratingColumn = -1;
    // The rating column is found by its cell kind, so the test does not rely on the order of the
    // columns; -1 remains when the list shows none.
    const auto& columns = listModel().columns();
    for (size_t column = 0; column < columns.size(); ++column)
        if (columns[column].cell == mainwindow::ListColumn::Cell::Rating)
            ratingColumn = int(column);
    ASSERT_GE(ratingColumn, 0);
    auto* rated = dynamic_cast<model::CBComic*>(listModel().objectAt(comic));
    const qint64 id = rated->uniqueID();
    // Setting the edit role stands in for the click on the rating. No save is called here, so the
    // absence of pending changes on the next line shows that the model's edit saved by itself.
    ASSERT_TRUE(listModel().setData(listModel().index(comic, ratingColumn), 4, Qt::EditRole));
    EXPECT_FALSE(session.context()->hasChanges());

    // What was saved is what the database holds when it is opened again.
    session.closeDocument();
    document::PackageError error;
    ASSERT_TRUE(session.openDocument(packagePath, &error));
    QTest::qWait(20);
    // Set only when the id turns up again, so that a missing comic fails the test instead of
    // skipping the comparison.
    bool found = false;
    for (model::Reflectable* row : session.context()->fetch({u"Comic"_s}).objects) {
        auto* comicRow = dynamic_cast<model::CBComic*>(row);
        if (comicRow && comicRow->uniqueID() == id) {
            found = true;
            EXPECT_EQ(comicRow->valueForKey(u"MyRating").toInt(), 4);
        }
    }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace cv::app
