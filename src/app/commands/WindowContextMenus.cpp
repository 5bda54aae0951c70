#include "app/commands/WindowContextMenus.h"

#include "app/commands/WindowCommands.h"
#include "app/window/WindowCoverViews.h"
#include "app/window/WindowDetails.h"
#include "app/window/WindowStatistics.h"
#include "document/SelectionRows.h"
#include "folders/CBFolder.h"
#include "folders/FolderGroupSetStore.h"
#include "foundation/Alerts.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/folders/FolderTreeModel.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/menus/MenuActionNames.h"
#include "mainwindow/widgets/covers/AlphabetBar.h"
#include "mainwindow/widgets/covers/CoverFlowView.h"
#include "mainwindow/widgets/covers/CoverPanes.h"
#include "mainwindow/widgets/covers/ShelfView.h"
#include "mainwindow/widgets/covers/ThumbnailView.h"
#include "mainwindow/widgets/folders/FolderPanelView.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/WindowMenus.h"
#include "model/core/Object.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QRandomGenerator>

namespace cv::app
{

namespace
{

namespace Names = mainwindow::MenuActionNames;

// The commands this object answers in the window's action registry.
constexpr const char* kHandledCommands[] = {
    Names::kTableMenuSelectRandom,
};

document::SelectionSnapshot snapshotOf(const model::ObjectList& rows, bool coverFlowActive)
{
    std::vector<model::Object*> objects;
    objects.reserve(size_t(rows.size()));
    // A folder row is no stored object: it counts as a row that is not an item.
    for (model::Reflectable* row : rows)
        objects.push_back(dynamic_cast<model::Object*>(row));
    return document::selectionSnapshotOf(objects, coverFlowActive);
}

} // namespace

WindowContextMenus::WindowContextMenus(mainwindow::CBLayoutWindowController& window,
                                       Services services)
    : m_window(window)
    , m_services(services)
{
    mainwindow::WindowMenus& menus = m_services.commands.windowMenus();
    menus.setSelectionSource([this] { return selection(); });
    routeCommands();
    connectViews();
    listSelectionChanged();
}

WindowContextMenus::~WindowContextMenus()
{
    // The registry and the menus outlive this object: nothing may reach it any more.
    for (const char* name : kHandledCommands)
        m_services.commands.registry().setHandler(QLatin1String(name), {});
    m_services.commands.windowMenus().setSelectionSource({});
}

QMenu* WindowContextMenus::tableMenu() const
{
    return m_services.commands.windowMenus().tableMenu();
}

QMenu* WindowContextMenus::folderMenu() const
{
    return m_services.commands.windowMenus().treeFoldersMenu();
}

void WindowContextMenus::connectViews()
{
    mainwindow::DocumentLists& lists = *m_window.lists();
    mainwindow::ItemListView* list = lists.listView();
    // The list selects the row under the pointer itself before the request comes.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& at) { popupTableMenu(list->viewport()->mapToGlobal(at)); });
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WindowContextMenus::listSelectionChanged);

    CoverPanes& panes = m_services.covers.panes();
    connect(&panes, &CoverPanes::listMenuRequested, this, &WindowContextMenus::popupTableMenu);
    connect(&panes, &CoverPanes::shelfMenuRequested, this, &WindowContextMenus::popupTableMenu);
    connect(panes.coverFlow(), &CoverFlowView::menuRequested, this,
            &WindowContextMenus::popupTableMenu);

    mainwindow::FolderPanelView* panel = lists.folderPanel();
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(panel, &QWidget::customContextMenuRequested, this, [this, panel](const QPoint& at) {
        // The menu acts on the folder under the pointer: it is chosen first, as a click would.
        const QModelIndex index = panel->indexAt(at);
        if (index.isValid() && index != panel->selectedFolder())
            panel->selectFolder(index);
        popupFolderMenu(panel->viewport()->mapToGlobal(at));
    });
}

void WindowContextMenus::routeCommands()
{
    mainwindow::ActionRegistry& registry = m_services.commands.registry();
    registry.setHandler(QLatin1String(Names::kTableMenuSelectRandom),
                        [this](QAction*) { selectRandom(); });
}

void WindowContextMenus::popupTableMenu(const QPoint& globalPos)
{
    listSelectionChanged();
    // Validated as it shows; it opens without waiting, so a command that replaces the window
    // runs once the click that chose it has been handled.
    tableMenu()->popup(globalPos);
}

void WindowContextMenus::popupFolderMenu(const QPoint& globalPos)
{
    // Built for the folder now chosen, whatever the menus were last built for.
    m_services.commands.rebuildFolderSetMenus();
    folderMenu()->popup(globalPos);
}

mainwindow::ContextMenuSelection WindowContextMenus::selection() const
{
    mainwindow::DocumentLists& lists = *m_window.lists();
    CoverPanes& panes = m_services.covers.panes();
    const bool coverFlowActive = panes.currentView() == ItemView::CoverFlow;
    const mainwindow::SelectionController& list = lists.selection();
    // A folder row is no stored object: it counts as a row that is not an item.
    const auto stored = [](model::Reflectable* row) { return dynamic_cast<model::Object*>(row); };
    const document::SelectionSnapshot listSnapshot = document::selectionSnapshotOf(
        list.selectedCount(), stored(lists.list().model().objectAt(list.firstSelectedRow())),
        stored(list.lastSelectedObject()),
        // Read when a rule asks, within the validation that takes this snapshot.
        [list = &list, stored](const std::function<bool(const model::Object*)>& visit) {
            list->visitSelected([&](model::Reflectable* row) { return visit(stored(row)); });
        },
        coverFlowActive);

    mainwindow::ContextMenuSelection selection;
    selection.shown = listSnapshot;
    // In the two-panel layouts the cover views show the browsed folder's items, which the
    // list's selection does not stand for.
    if (m_window.is2Layout()) {
        if (const std::optional<QModelIndexList> covers = panes.selectedCoverItems()) {
            model::ObjectList shownRows;
            for (const QModelIndex& index : *covers)
                shownRows.append(lists.list().model().objectAt(index));
            selection.shown = snapshotOf(shownRows, coverFlowActive);
        }
    }
    selection.list = listSnapshot;
    // A folder of this program's tree never stands for a single comic.
    selection.folderRowShowsItem = false;
    selection.statisticsKey = m_services.details.statistics().statisticsKey();
    return selection;
}

mainwindow::FolderMenuRow WindowContextMenus::listRow() const
{
    mainwindow::DocumentLists& lists = *m_window.lists();
    const QModelIndex last = lists.selection().lastSelectedRow();
    if (!last.isValid())
        return {};
    const CBFolder* folder =
        mainwindow::ItemListModel::folderOf(lists.list().model().objectAt(last));
    if (!folder)
        return mainwindow::FolderMenuRow::item(last.row());
    return mainwindow::folderMenuRowOf(folder, last.parent().isValid() ? -1 : last.row());
}

QStringList WindowContextMenus::folderStructure() const
{
    return FolderGroupSetStore::currentFolderStructure(m_services.preferences,
                                                       &m_services.registry);
}

void WindowContextMenus::listSelectionChanged()
{
    m_services.commands.windowMenus().updateCustomFoldersListMenu(listRow(), folderStructure());
}

void WindowContextMenus::selectRandom()
{
    mainwindow::ItemListView* list = m_window.lists()->listView();
    QItemSelectionModel* selection = list->selectionModel();
    const QModelIndex last = m_window.lists()->selection().lastSelectedRow();
    const QModelIndex parent = last.isValid() ? last.parent() : QModelIndex();
    const int count = list->model()->rowCount(parent);
    if (count <= 0)
        return;
    const int row = int(QRandomGenerator::global()->bounded(quint32(count)));
    const QModelIndex chosen = list->model()->index(row, 0, parent);
    selection->setCurrentIndex(chosen,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(chosen);
}

} // namespace cv::app

#include "moc_WindowContextMenus.cpp"
