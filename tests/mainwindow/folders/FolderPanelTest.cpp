// The folder panel through its real tree view over a real store: what a rebuild restores, what
// expanding remembers, the badges, the path bar, and the lists wired to it.

#include "../list/ComicStoreFixture.h"

#include "document/BundleInfo.h"
#include "document/DocumentPreferences.h"
#include "document/PreferenceStores.h"
#include "document/UserDefaults.h"
#include "folders/FolderEnvironment.h"
#include "mainwindow/folders/DocumentFolderEnvironment.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/frame/LayoutSizes.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ListKeys.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/widgets/folders/FolderPanelView.h"
#include "mainwindow/widgets/folders/PathBar.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/status/StatusBarView.h"
#include "model/core/NotificationCenter.h"
#include "support/folders/MapPreferenceStore.h"
#include "ui/SearchOutlineRoles.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace cv::mainwindow::test
{

namespace
{

struct PanelFixture {
    explicit PanelFixture(int comics = 12)
        : store(comics)
    {
        documentPreferences.addMissing({});
    }

    // A panel over the given grouping; the restore step has run when this returns.
    void open(const QStringList& structure)
    {
        view.reset();
        controller = std::make_unique<FolderPanelController>(
            *store.context, environment, preferences, [structure] { return structure; });
        view = std::make_unique<FolderPanelView>(*controller);
        view->resize(300, 500);
        controller->reloadOutlineView();
        QApplication::processEvents();
    }

    QString selectedTitle() const { return view->selectedFolder().data().toString(); }

    QVariant documentPref(const char* key) const
    {
        return preferences.preferenceForKey(QString::fromLatin1(key).arg(0));
    }

    ComicStoreFixture store;
    document::UserDefaults defaults{QString()};
    document::DocumentPreferences documentPreferences;
    document::PreferenceStores preferences{defaults, documentPreferences};
    folders::test::MapPreferenceStore setPreferences;
    DocumentFolderEnvironment environment{store.registry, setPreferences, defaults,
                                          QStringLiteral("Comic_data")};
    std::unique_ptr<FolderPanelController> controller;
    std::unique_ptr<FolderPanelView> view;
};

const QStringList kByPublisherAndSeries{QStringLiteral("Publisher"), QStringLiteral("Series")};

} // namespace

TEST(FolderPanel, WithoutGroupingTheRootAloneIsSelectedWithItsCount)
{
    PanelFixture f;
    f.view.reset();
    f.controller = std::make_unique<FolderPanelController>(
        *f.store.context, f.environment, f.preferences, [] { return QStringList(); });
    f.view = std::make_unique<FolderPanelView>(*f.controller);
    qsizetype shownRows = -1;
    QObject::connect(f.controller.get(), &FolderPanelController::folderSelected,
                     [&](CBFolder*, const model::ObjectList& rows) { shownRows = rows.size(); });
    f.controller->reloadOutlineView();
    QApplication::processEvents();

    FolderTreeModel& model = f.controller->model();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(f.selectedTitle(), u"Collection - Comic_data"_qs);
    EXPECT_EQ(model.index(0, 0).data(BadgeRole).toInt(), 12);
    EXPECT_EQ(shownRows, 12);
    EXPECT_EQ(f.documentPref(ListKeys::kOutlineSelectedFolder), QVariant(u"0"_qs));
}

TEST(FolderPanel, RestoresExpandedAndSelectedFoldersAndFallsBackToTheRoot)
{
    PanelFixture f;
    f.open(kByPublisherAndSeries);
    FolderTreeModel& model = f.controller->model();
    const QModelIndex root = model.index(0, 0);
    // Only the first level is built: the two publishers (every comic has one: no "[None]").
    ASSERT_EQ(model.rowCount(root), 2);
    const QModelIndex publisher = model.index(1, 0, root);
    EXPECT_FALSE(f.view->isExpanded(publisher));

    // Expanding twice stores the folder once; collapsing removes it, and again changes nothing.
    f.view->expand(publisher);
    f.view->collapse(publisher);
    f.view->expand(publisher);
    f.view->expand(publisher);
    const QString identifier = publisher.data(FolderTreeModel::IdentifierRole).toString();
    EXPECT_EQ(f.documentPref(ListKeys::kOutlineExpandedFolders).toStringList(),
              QStringList{identifier});
    const QModelIndex series = model.index(0, 0, publisher);
    ASSERT_TRUE(series.isValid());
    // A double click closes an open folder and opens it again.
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    // The double click's first press lands on the row it then reports.
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {},
                      f.view->visualRect(publisher).center());
    QTest::mouseDClick(f.view->viewport(), Qt::LeftButton, {},
                       f.view->visualRect(publisher).center());
    EXPECT_FALSE(f.view->isExpanded(publisher));
    QTest::mouseDClick(f.view->viewport(), Qt::LeftButton, {},
                       f.view->visualRect(publisher).center());
    EXPECT_TRUE(f.view->isExpanded(publisher));

    // A click on the row chooses it, as a user would.
    f.view->show();
    QApplication::processEvents();
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, f.view->visualRect(series).center());
    EXPECT_EQ(f.controller->currentSelectedFolder(), f.controller->model().folderAt(series));
    const QString seriesTitle = series.data().toString();
    EXPECT_EQ(f.documentPref(ListKeys::kOutlineSelectedFolder),
              QVariant(series.data(FolderTreeModel::IdentifierRole)));

    // A new tree opens and selects them again.
    f.open(kByPublisherAndSeries);
    EXPECT_EQ(f.selectedTitle(), seriesTitle);
    EXPECT_TRUE(f.view->isExpanded(f.view->selectedFolder().parent()));
    EXPECT_EQ(f.controller->currentSelectedFolder()->folderDisplayName(), seriesTitle);

    // A stored folder whose value is gone leaves the root selected.
    f.preferences.setPreference(u"0_99"_qs,
                                QString::fromLatin1(ListKeys::kOutlineSelectedFolder).arg(0));
    f.open(kByPublisherAndSeries);
    EXPECT_EQ(f.selectedTitle(), u"Collection - Comic_data"_qs);

    f.view->collapse(f.controller->model().indexForIdentifier(identifier));
    f.view->collapse(f.controller->model().indexForIdentifier(identifier));
    EXPECT_TRUE(f.documentPref(ListKeys::kOutlineExpandedFolders).toStringList().isEmpty());
}

TEST(FolderPanel, BadgesFollowTheCounterSetting)
{
    PanelFixture f;
    for (const int counters : {0, 1}) {
        f.defaults.setValue(QString::fromLatin1(kPreferencesCounterInTreeFolders), counters);
        f.open(kByPublisherAndSeries);
        FolderTreeModel& model = f.controller->model();
        const QModelIndex root = model.index(0, 0);
        EXPECT_EQ(root.data(BadgeRole).toInt(), 12) << counters;
        const QVariant child = model.index(1, 0, root).data(BadgeRole);
        EXPECT_EQ(child.isValid(), counters != 0) << counters;
        if (counters) {
            EXPECT_EQ(child.toInt(), 6);
        }
    }
}

TEST(FolderPanel, PathBarShowsTheSelectedPathAndSelectsOnClick)
{
    PanelFixture f;
    PathBar bar;
    f.open(kByPublisherAndSeries);
    QObject::connect(f.controller.get(), &FolderPanelController::pathCellsChanged, &bar,
                     &PathBar::setCells);
    QObject::connect(&bar, &PathBar::cellClicked, f.controller.get(),
                     &FolderPanelController::didClickOnPathCell);
    FolderTreeModel& model = f.controller->model();
    const QModelIndex publisher = model.index(1, 0, model.index(0, 0));
    f.view->expand(publisher);
    f.view->selectFolder(model.index(0, 0, publisher));
    ASSERT_EQ(bar.buttons().size(), 3);
    EXPECT_EQ(bar.buttons().at(1)->text(), publisher.data().toString());

    bar.buttons().at(1)->click();
    EXPECT_EQ(f.view->selectedFolder(), publisher);
    bar.buttons().at(0)->click();
    EXPECT_EQ(f.selectedTitle(), u"Collection - Comic_data"_qs);
    // A cell naming no folder changes nothing.
    f.controller->didClickOnPathCell(u"0/0_77"_qs);
    EXPECT_EQ(f.selectedTitle(), u"Collection - Comic_data"_qs);
}

TEST(FolderPanel, FoldersListAscendingByDefaultAndChoosingOneOrdersItsFoldersByDisplayName)
{
    PanelFixture f;
    // The product's own defaults, as the application registers them.
    f.defaults.registerDefaults(document::BundleInfo::registeredDefaults());
    // Built folders are ordered by sort name; "Publisher 0" sorts last by its sort name but
    // first by its display name.
    f.store.publishers[0]->setValueForKey(u"SortName", u"zzz"_qs);
    QString error;
    ASSERT_TRUE(f.store.context->save(&error)) << error.toStdString();

    f.open(kByPublisherAndSeries);
    FolderTreeModel& model = f.controller->model();
    const QModelIndex root = model.index(0, 0);
    ASSERT_EQ(model.rowCount(root), 2);
    // Choosing the root (the restore step does) put its folders in display-name order, A to Z.
    EXPECT_EQ(model.index(0, 0, root).data().toString(), u"Publisher 0"_qs);
    EXPECT_EQ(model.index(1, 0, root).data().toString(), u"Publisher 1"_qs);
    EXPECT_EQ(f.selectedTitle(), u"Collection - Comic_data"_qs);

    // A choice that changes no order leaves the rows alone.
    QSignalSpy moves(&model, &QAbstractItemModel::layoutChanged);
    const QModelIndex first = model.index(0, 0, root);
    f.view->expand(first);
    f.view->selectFolder(first);
    EXPECT_EQ(moves.count(), 0);

    // The other direction moves the rows; the chosen and the open folders move with them.
    f.defaults.setValue(QString::fromLatin1(kPreferencesFoldersAsc), 0);
    f.view->selectFolder(root);
    EXPECT_EQ(moves.count(), 1);
    EXPECT_EQ(model.index(0, 0, root).data().toString(), u"Publisher 1"_qs);
    const QModelIndex publisher0 = model.index(1, 0, root);
    EXPECT_EQ(publisher0.data().toString(), u"Publisher 0"_qs);
    EXPECT_TRUE(f.view->isExpanded(publisher0));
    EXPECT_FALSE(f.view->isExpanded(model.index(0, 0, root)));
    EXPECT_EQ(f.view->selectedFolder(), root);
    ASSERT_EQ(model.rowCount(publisher0), 2);
    EXPECT_EQ(model.index(0, 0, publisher0).data().toString(), u"Series 2"_qs);
    EXPECT_EQ(model.parent(model.index(0, 0, publisher0)), publisher0);
}

TEST(SelectionController, ByTitleSelectAllAndClickReports)
{
    PanelFixture f;
    f.open(kByPublisherAndSeries);
    folders::test::MapPreferenceStore columns;
    ItemListController list(columns, f.store.registry);
    list.addColumnsToListTable(false);
    ItemListView view(list);
    SelectionController selection(list.model(), *view.selectionModel());

    // The two-panel content: the root's publisher folders as rows.
    f.controller->setTwoPanelLayout(true);
    list.setRows(f.controller->contentFor(*f.controller->root()));
    ASSERT_EQ(list.model().rowCount(), 2);

    // A tree built apart stands for the one before a rebuild: its folders are other objects
    // with the same titles.
    const std::unique_ptr<CBFolder> before = CBFolder::newOrderedFolder(
        *f.store.context, f.environment, kByPublisherAndSeries, true, false);
    model::Reflectable* old = before->childFolders()[1].get();
    selection.setSelectedObjects({old}, false);
    EXPECT_TRUE(selection.selectedItems().isEmpty());
    selection.setSelectedObjects({old}, true);
    ASSERT_EQ(selection.selectedItems().size(), 1);
    EXPECT_EQ(dynamic_cast<CBFolder*>(selection.selectedItems().first())->folderDisplayName(),
              before->childFolders()[1]->folderDisplayName());

    // A click on a folder row opens that folder in the panel.
    const auto click = [&](int row, int whenDoubleClick, bool editing) {
        return selection.clickReport(row, f.controller->root(), whenDoubleClick, editing);
    };
    const SelectionController::ClickAction onFolder = click(0, 0, false);
    const auto* open = std::get_if<SelectionController::SelectFolder>(&onFolder);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->folder, selection.selectedItems().first());
    EXPECT_TRUE(std::holds_alternative<SelectionController::NoAction>(click(7, 0, false)));

    // Item rows: the preference 2 opens the child folder at the clicked row, else the edit
    // window opens unless the list is edited in place.
    list.setRows(f.controller->root()->rootItems());
    selection.selectItemByIdx(1);
    const SelectionController::ClickAction onItem = click(1, 2, false);
    const auto* child = std::get_if<SelectionController::SelectFolder>(&onItem);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->folder, f.controller->root()->childFolders()[1].get());
    EXPECT_TRUE(std::holds_alternative<SelectionController::NoAction>(click(5, 2, false)));
    EXPECT_TRUE(std::holds_alternative<SelectionController::EditSelection>(click(1, 0, false)));
    EXPECT_TRUE(std::holds_alternative<SelectionController::NoAction>(click(1, 0, true)));

    selection.selectAll();
    EXPECT_EQ(selection.selectedItems().size(), 12);
    selection.selectItem(nullptr);
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view.selectionModel()->selectedRows().first().row(), 0);
}

namespace
{

QStringList titlesBelow(const ItemListModel& model, const QModelIndex& parent)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(parent); ++row)
        titles.push_back(
            model.objectAt(model.index(row, 0, parent))->valueForKey(u"Title").toString());
    return titles;
}

// The list of a two-panel layout as a tree view shows it, reporting its openings to the memory.
struct TwoPanelList {
    explicit TwoPanelList(PanelFixture& f)
        : list(columns, f.store.registry)
    {
        f.controller->setTwoPanelLayout(true);
        list.addColumnsToListTable(false);
        view.setUniformRowHeights(true);
        view.setModel(&list.model());
        selection = std::make_unique<SelectionController>(list.model(), *view.selectionModel());
        QObject::connect(&view, &QTreeView::expanded, [this](const QModelIndex& index) {
            selection->expansionMemory().rowExpanded(list.model(), index);
        });
        QObject::connect(&view, &QTreeView::collapsed, [this](const QModelIndex& index) {
            selection->expansionMemory().rowCollapsed(list.model(), index);
        });
    }

    void reopen()
    {
        selection->expandCurrentFolders([this](auto& i) { view.expand(i); });
    }

    folders::test::MapPreferenceStore columns;
    ItemListController list;
    QTreeView view;
    std::unique_ptr<SelectionController> selection;
};

} // namespace

TEST(ItemListModel, TwoPanelFolderRowsOpenToTheirRowsAndReopenWhatTheUserOpened)
{
    PanelFixture f;
    f.open(kByPublisherAndSeries);
    TwoPanelList t(f);
    ItemListModel& model = t.list.model();
    CBFolder* root = f.controller->root();
    model.setRows(f.controller->contentFor(*root));
    ASSERT_EQ(model.rowCount(), 2);
    t.list.headerClicked(model.columnOfKey(u"Title"_qs), {});
    ASSERT_EQ(t.list.sortOrder(), Qt::AscendingOrder);

    // A publisher row holds its series folders, a series row its comics in the list's order
    // (by title, A to Z).
    const QModelIndex publisher = model.index(0, 0);
    EXPECT_TRUE(model.hasChildren(publisher));
    ASSERT_EQ(model.rowCount(publisher), 2);
    const QModelIndex series = model.index(0, 0, publisher);
    ASSERT_NE(ItemListModel::folderOf(model.objectAt(series)), nullptr);
    EXPECT_EQ(model.parent(series), publisher);
    ASSERT_EQ(model.rowCount(series), 3);
    const QModelIndex comic = model.index(1, 0, series);
    EXPECT_EQ(model.parent(comic), series);
    EXPECT_EQ(model.parent(model.parent(comic)), publisher);
    EXPECT_FALSE(model.hasChildren(comic));
    EXPECT_FALSE(comic.data().toString().isEmpty());
    // Folder rows, at the top and below another folder, are greyed past their first cell.
    for (const QModelIndex& folder : {publisher, series}) {
        EXPECT_EQ(model.flags(folder), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        EXPECT_EQ(model.flags(folder.siblingAtColumn(1)), Qt::ItemIsSelectable);
    }
    EXPECT_TRUE(
        model.flags(comic.siblingAtColumn(1))
            .testFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren));
    QStringList titles = titlesBelow(model, series);
    QStringList ascending = titles;
    ascending.sort();
    EXPECT_EQ(titles, ascending);

    // A header click re-sorts the rows below folders too; a chosen comic and an open row stay
    // with their objects.
    t.view.expand(publisher);
    t.view.expand(series);
    t.view.selectionModel()->select(comic, QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
    const model::Reflectable* chosen = model.objectAt(comic);
    t.list.headerClicked(model.columnOfKey(u"Title"_qs), {});
    ASSERT_EQ(t.list.sortOrder(), Qt::DescendingOrder);
    titles = titlesBelow(model, model.index(0, 0, model.index(0, 0)));
    std::reverse(ascending.begin(), ascending.end());
    EXPECT_EQ(titles, ascending);
    ASSERT_EQ(t.selection->selectedItems().size(), 1);
    EXPECT_EQ(t.selection->selectedItems().first(), chosen);
    EXPECT_TRUE(t.view.isExpanded(model.parent(t.view.selectionModel()->selectedRows().first())));

    // Select-all inside a folder row takes that folder's rows only.
    t.selection->selectAll();
    EXPECT_EQ(t.selection->selectedItems().size(), 3);

    // The openings are remembered by title, once each; another folder and back opens them again,
    // and reopening records nothing twice.
    const QStringList opened = t.selection->expansionMemory().expandedFolders();
    ASSERT_EQ(opened.size(), 2);
    t.view.expand(model.index(0, 0));
    EXPECT_EQ(t.selection->expansionMemory().expandedFolders(), opened);
    model.setRows(f.controller->contentFor(*root->childFolders()[1]));
    model.setRows(f.controller->contentFor(*root));
    EXPECT_FALSE(t.view.isExpanded(model.index(0, 0)));
    t.reopen();
    const QModelIndex reopened = model.index(0, 0);
    EXPECT_TRUE(t.view.isExpanded(reopened));
    EXPECT_TRUE(t.view.isExpanded(model.index(0, 0, reopened)));
    EXPECT_FALSE(t.view.isExpanded(model.index(1, 0)));
    EXPECT_EQ(t.selection->expansionMemory().expandedFolders(), opened);

    // Closing forgets; plain item rows open nothing.
    t.view.collapse(model.index(0, 0, reopened));
    EXPECT_EQ(t.selection->expansionMemory().expandedFolders(), QStringList{opened.first()});
    model.setRows(root->rootItems());
    t.reopen();
    EXPECT_FALSE(model.hasChildren(model.index(0, 0)));
}

TEST(ItemListModel, AnOpenFolderRowOfTenThousandComicsComputesOnlyTheRowsShown)
{
    PanelFixture f(20000);
    f.open({u"Publisher"_qs});
    TwoPanelList t(f);
    ItemListModel& model = t.list.model();
    model.setRows(f.controller->contentFor(*f.controller->root()));
    ASSERT_EQ(model.rowCount(), 2);
    t.view.resize(800, 600);
    t.view.show();
    t.view.expand(model.index(0, 0));
    QApplication::processEvents();
    t.view.grab();
    ASSERT_EQ(model.rowCount(model.index(0, 0)), 10000);
    const int perScreen = t.view.viewport()->height() / t.view.sizeHintForRow(0);
    EXPECT_GT(model.computedRowCount(), 0);
    EXPECT_LE(model.computedRowCount(), 3 * (perScreen + 1));
    t.view.scrollToBottom();
    QApplication::processEvents();
    t.view.grab();
    EXPECT_LE(model.computedRowCount(), 6 * (perScreen + 1));
}

TEST(DocumentLists, FolderChoiceFillsTheListStatusLineAndKeys)
{
    ComicStoreFixture store(3);
    document::UserDefaults defaults{QString()};
    document::DocumentPreferences documentPreferences;
    documentPreferences.addMissing({});
    document::PreferenceStores preferences{defaults, documentPreferences};
    folders::test::MapPreferenceStore setPreferences;
    model::NotificationCenter notifications;
    QStringList structure;
    DocumentLists lists({*store.context, preferences, setPreferences, store.registry, defaults,
                         notifications, QStringLiteral("Comic_data"),
                         [&structure] { return structure; }});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(lists.folderPanel());
    layout->addWidget(lists.listPane());
    layout->addWidget(lists.searchField());
    lists.setMainWindow(&window);
    window.show();
    lists.start(false);
    QApplication::processEvents();

    EXPECT_EQ(lists.statusLine().statusText(), u"Total: 3 Comics      Selected: 1 of 3"_qs);
    EXPECT_EQ(lists.list().model().rowCount(), 3);

    // Ctrl+F goes to the search field; Ctrl+R picks a row.
    QTest::keyClick(lists.listView(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(lists.searchField()->hasFocus() ||
                QApplication::focusWidget() == lists.searchField());
    lists.listView()->clearSelection();
    QTest::keyClick(lists.listView(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(lists.listView()->selectionModel()->selectedRows().size(), 1);
    // Return asks for the edit window.
    QSignalSpy edits(&lists, &DocumentLists::editSelectedItemsRequested);
    QTest::keyClick(lists.listView(), Qt::Key_Return);
    EXPECT_EQ(edits.size(), 1);
    // Escape is swallowed and changes nothing.
    QTest::keyClick(lists.listView(), Qt::Key_Escape);
    EXPECT_EQ(lists.listView()->selectionModel()->selectedRows().size(), 1);

    // Typing in the search field filters the folders a second after the last keystroke.
    QTest::keyClicks(lists.searchField(), u"000002"_qs);
    EXPECT_EQ(lists.list().model().rowCount(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(lists.list().model().rowCount(), 1, 5000);
    EXPECT_EQ(lists.statusLine().statusText(), u"Total: 1 Comics      Selected: 1 of 1"_qs);
    lists.searchField()->clear();
    QTRY_COMPARE_WITH_TIMEOUT(lists.list().model().rowCount(), 3, 5000);

    // Grouped, the preference 2 makes a click on an item row open the child folder at that row.
    structure = kByPublisherAndSeries;
    defaults.setValue(QString::fromLatin1(ListKeys::kWhenDoubleClickOnComic), 2);
    lists.reloadOutlineView();
    QApplication::processEvents();
    EXPECT_EQ(lists.folders().currentSelectedFolder(), lists.folders().root());
    const QRect second = lists.listView()->visualRect(lists.list().model().index(1, 1));
    QTest::mouseClick(lists.listView()->viewport(), Qt::LeftButton, {}, second.center());
    QApplication::processEvents();
    EXPECT_EQ(lists.folders().currentSelectedFolder(),
              lists.folders().root()->childFolders()[1].get());

    // Two panels: the list shows the root's publishers, the cover views the root's comics.
    lists.folders().selectFolder(lists.folders().root());
    lists.setTwoPanelLayout(true);
    ASSERT_EQ(lists.list().model().rowCount(), 2);
    EXPECT_TRUE(dynamic_cast<CBFolder*>(lists.list().model().objectAt(0)));
    EXPECT_EQ(lists.collectiblesForImages().size(), 3);

    // A rebuild replaces the folder rows with new ones: the selected one is found by its title.
    lists.selection().selectItemByIdx(1);
    const QString title = lists.list().model().index(1, 0).data().toString();
    lists.reloadOutlineView();
    QApplication::processEvents();
    const model::ObjectList selected = lists.selection().selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(dynamic_cast<CBFolder*>(selected.first())->folderDisplayName(), title);
    EXPECT_EQ(dynamic_cast<CBFolder*>(selected.first())->parentFolder(), lists.folders().root());
}

TEST(DocumentLists, WidgetsGoWithTheListsWhereverTheyWere)
{
    ComicStoreFixture store(2);
    document::UserDefaults defaults{QString()};
    document::DocumentPreferences documentPreferences;
    document::PreferenceStores preferences{defaults, documentPreferences};
    folders::test::MapPreferenceStore setPreferences;
    model::NotificationCenter notifications;
    auto lists = std::make_unique<DocumentLists>(DocumentListsBinding{
        *store.context, preferences, setPreferences, store.registry, defaults, notifications,
        QStringLiteral("Comic_data"), [] { return QStringList(); }});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(lists->listPane());
    const QPointer<QWidget> placed = lists->listPane();
    const QPointer<QWidget> loose = lists->statusBar();
    lists.reset();
    EXPECT_TRUE(placed.isNull());
    EXPECT_TRUE(loose.isNull());
}

} // namespace cv::mainwindow::test

namespace cv::mainwindow::test
{

TEST(LayoutWindowLists, TheWindowShowsTheDatabaseAndKeepsSlotsForTheOtherViews)
{
    ComicStoreFixture store(3);
    document::UserDefaults defaults{QString()};
    document::DocumentPreferences documentPreferences;
    document::PreferenceStores preferences{defaults, documentPreferences};
    folders::test::MapPreferenceStore setPreferences;
    model::NotificationCenter notifications;
    LayoutSizes sizes;
    CBLayoutWindowController window(defaults, sizes);
    window.setUp(true);
    window.bindDocument({*store.context, preferences, setPreferences, store.registry, defaults,
                         notifications, QStringLiteral("Comic_data"),
                         [] { return QStringList{QStringLiteral("Series")}; }});
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();

    DocumentLists* lists = window.lists();
    ASSERT_TRUE(lists);
    EXPECT_TRUE(window.contentTreeView()->isAncestorOf(lists->folderPanel()));
    EXPECT_EQ(window.itemViews()->widget(0), lists->listPane());
    EXPECT_TRUE(window.isAncestorOf(lists->statusBar()));
    EXPECT_EQ(lists->list().model().rowCount(), 3);
    // Three comics in three of the four series: a folder each.
    EXPECT_EQ(lists->folders().model().rowCount(lists->folders().model().index(0, 0)), 3);

    auto* thumbnails = new QLabel(QStringLiteral("thumbnails"));
    auto* details = new QLabel(QStringLiteral("details"));
    const QPointer<QWidget> placeholder = window.itemViews()->widget(1);
    window.setItemView(1, thumbnails);
    window.setDetailView(details);
    EXPECT_EQ(window.itemViews()->widget(1), thumbnails);
    EXPECT_TRUE(placeholder.isNull());
    EXPECT_TRUE(window.contentDetailView()->isAncestorOf(details));
    // The list stays the first view.
    EXPECT_EQ(window.itemViews()->widget(0), lists->listPane());

    // Layout 5 shows the chosen folder's sub-folders as the list's rows.
    window.switchLayout(5);
    EXPECT_TRUE(dynamic_cast<CBFolder*>(lists->list().model().objectAt(0)));
    window.switchLayout(0);
    EXPECT_FALSE(dynamic_cast<CBFolder*>(lists->list().model().objectAt(0)));
}

} // namespace cv::mainwindow::test

namespace cv::mainwindow::test
{

TEST(DocumentLists, TwoPanelListShowsTheFolderTreeAndReopensWhatTheUserOpened)
{
    ComicStoreFixture store(12);
    document::UserDefaults defaults{QString()};
    document::DocumentPreferences documentPreferences;
    documentPreferences.addMissing({});
    document::PreferenceStores preferences{defaults, documentPreferences};
    folders::test::MapPreferenceStore setPreferences;
    model::NotificationCenter notifications;
    DocumentLists lists({*store.context, preferences, setPreferences, store.registry, defaults,
                         notifications, QStringLiteral("Comic_data"),
                         [] { return kByPublisherAndSeries; }});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(lists.folderPanel());
    layout->addWidget(lists.listPane(), 1);
    window.resize(800, 900);
    window.show();
    lists.start(true);
    QApplication::processEvents();

    // Publisher rows open to their series, series rows to their comics, each a step further in.
    ItemListView& view = *lists.listView();
    const ItemListModel& model = lists.list().model();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(view.rootIsDecorated());
    view.expand(model.index(0, 0));
    const QModelIndex series = model.index(0, 0, model.index(0, 0));
    ASSERT_NE(ItemListModel::folderOf(model.objectAt(series)), nullptr);
    view.expand(series);
    QApplication::processEvents();
    const QModelIndex comic = model.index(0, 0, series);
    ASSERT_TRUE(comic.isValid());
    EXPECT_EQ(ItemListModel::folderOf(model.objectAt(comic)), nullptr);
    const QRect publisherRect = view.visualRect(model.index(0, 0));
    const QRect seriesRect = view.visualRect(series);
    const QRect comicRect = view.visualRect(comic);
    EXPECT_TRUE(view.viewport()->rect().contains(comicRect.center()));
    EXPECT_LT(publisherRect.left(), seriesRect.left());
    EXPECT_LT(seriesRect.left(), comicRect.left());
    EXPECT_EQ(view.indexAt(comicRect.center()).row(), comic.row());

    // Another folder and back: the rows the user opened open again, the others stay closed.
    CBFolder* root = lists.folders().root();
    lists.folders().selectFolder(root->childFolders()[1].get());
    QApplication::processEvents();
    EXPECT_FALSE(view.isExpanded(model.index(0, 0)));
    lists.folders().selectFolder(root);
    QApplication::processEvents();
    const QModelIndex publisher = model.index(0, 0);
    EXPECT_TRUE(view.isExpanded(publisher));
    EXPECT_TRUE(view.isExpanded(model.index(0, 0, publisher)));
    EXPECT_FALSE(view.isExpanded(model.index(1, 0)));

    // Closing a row forgets it for the next return.
    view.collapse(model.index(0, 0, publisher));
    lists.folders().selectFolder(root->childFolders()[0].get());
    lists.folders().selectFolder(root);
    QApplication::processEvents();
    EXPECT_TRUE(view.isExpanded(model.index(0, 0)));
    EXPECT_FALSE(view.isExpanded(model.index(0, 0, model.index(0, 0))));

    // A flat list has no branch room.
    lists.setTwoPanelLayout(false);
    QApplication::processEvents();
    EXPECT_FALSE(view.rootIsDecorated());
}

// Saves what a user sees of the two-panel list: run with CV_SCREENSHOT_DIR set (and, under a
// real display, CV_SCREENSHOT_HOLD_MS to keep the window up for a screen grab).
TEST(LayoutWindowLists, TwoPanelScreenshot)
{
    const QString folder = qEnvironmentVariable("CV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "CV_SCREENSHOT_DIR not set";
    ComicStoreFixture store(12);
    document::UserDefaults defaults{QString()};
    document::DocumentPreferences documentPreferences;
    document::PreferenceStores preferences{defaults, documentPreferences};
    folders::test::MapPreferenceStore setPreferences;
    model::NotificationCenter notifications;
    LayoutSizes sizes;
    CBLayoutWindowController window(defaults, sizes);
    window.setUp(true);
    window.bindDocument({*store.context, preferences, setPreferences, store.registry, defaults,
                         notifications, QStringLiteral("Comic_data"),
                         [] { return kByPublisherAndSeries; }});
    window.setWindowTitle(QStringLiteral("Comic_data"));
    window.resize(1200, 700);
    window.show();
    window.switchLayout(5);
    QApplication::processEvents();
    ItemListView& view = *window.lists()->listView();
    const ItemListModel& model = window.lists()->list().model();
    view.expand(model.index(0, 0));
    view.expand(model.index(1, 0, model.index(0, 0)));
    QTest::qWait(200);
    ASSERT_TRUE(window.grab().save(QDir(folder).filePath(QStringLiteral("twopanel-list.png"))));
    QTest::qWait(qEnvironmentVariableIntValue("CV_SCREENSHOT_HOLD_MS"));
}

} // namespace cv::mainwindow::test
