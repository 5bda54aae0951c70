#include "mainwindow/widgets/list/DocumentLists.h"

#include "document/PreferenceStores.h"
#include "document/UserDefaults.h"
#include "folders/CBFolder.h"
#include "foundation/QtScheduler.h"
#include "mainwindow/folders/DocumentFolderEnvironment.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/list/ListKeys.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/list/SortKeyChanges.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/status/SyncCounter.h"
#include "mainwindow/widgets/ListPrinter.h"
#include "mainwindow/widgets/folders/FolderPanelView.h"
#include "mainwindow/widgets/folders/PathBar.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "mainwindow/widgets/status/StatusBarView.h"
#include "model/core/Object.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace cv::mainwindow
{

namespace
{

// Until the cloud sync is part of the program nothing waits to be synced.
class IdleSyncCounter final : public SyncCounter
{
public:
    Pending pending() const override { return {}; }
    bool hasAccount() const override { return true; }
    void setNumLocalChanges(int) override {}
    void determineLocalSyncStatus() override {}
    void determineCloudSyncStatus() override {}
};

} // namespace

DocumentLists::DocumentLists(DocumentListsBinding binding, QObject* parent)
    : QObject(parent)
    , m_binding(std::move(binding))
    , m_environment(std::make_unique<DocumentFolderEnvironment>(
          m_binding.registry, m_binding.setPreferences, m_binding.defaults,
          m_binding.documentFileName, &m_binding.context))
    , m_scheduler(std::make_unique<QtScheduler>())
{
    m_statusLine = std::make_unique<StatusLineController>(
        *this, m_binding.preferences, *m_scheduler, m_binding.notifications,
        [] { return std::make_unique<IdleSyncCounter>(); });
    m_folders = std::make_unique<FolderPanelController>(
        m_binding.context, *m_environment, m_binding.preferences, m_binding.folderStructure);
    m_folders->setStatusLine(m_statusLine.get());
    m_list = std::make_unique<ItemListController>(m_binding.setPreferences, m_binding.registry);

    m_folderView = new FolderPanelView(*m_folders);
    m_listView = new ItemListView(*m_list);
    m_pathBar = new PathBar;
    m_listPane = new QWidget;
    m_listPane->setObjectName(QStringLiteral("listPane"));
    auto* layout = new QVBoxLayout(m_listPane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_listView, 1);
    layout->addWidget(m_pathBar);
    m_statusView = new StatusBarView(*m_statusLine);
    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("quickSearchField"));
    m_searchField->setPlaceholderText(tr("Search"));
    m_searchField->setClearButtonEnabled(true);
    bindSearchField(*m_searchField, *m_statusLine);
    m_ownedWidgets = {m_searchField, m_statusView, m_listPane, m_folderView};

    m_selection =
        std::make_unique<SelectionController>(m_list->model(), *m_listView->selectionModel());

    // The list may show folders of the tree that is about to go: it keeps their titles and lets
    // go of them before they are deleted.
    connect(m_folders.get(), &FolderPanelController::treeAboutToBeRebuilt, this, [this] {
        m_keptSelection = m_selection->snapshot();
        m_collectiblesForImages.reset();
        m_list->setRows({});
    });
    connect(m_folders.get(), &FolderPanelController::folderSelected, this,
            [this](CBFolder*, const model::ObjectList& rows) { folderSelected(rows); });
    connect(m_folders.get(), &FolderPanelController::pathCellsChanged, m_pathBar,
            &PathBar::setCells);
    connect(m_pathBar, &PathBar::cellClicked, m_folders.get(),
            &FolderPanelController::didClickOnPathCell);
    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_statusLine->updateBottomTextField(); });
    connect(m_listView, &ItemListView::rowClicked, this, &DocumentLists::rowClicked);
    connect(m_listView, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        m_selection->expansionMemory().rowExpanded(m_list->model(), index);
    });
    connect(m_listView, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        m_selection->expansionMemory().rowCollapsed(m_list->model(), index);
    });
    connect(&m_list->model(), &ItemListModel::itemEdited, this, &DocumentLists::itemsEdited);
    // A header click keeps the folder panel's scroll position for the next rebuild.
    m_listView->setVisibleRectSource([this] {
        m_folders->setShouldRestoreVisibleRect(true);
        return m_folderView->visibleRectText();
    });

    // While the list is edited in place a double click edits the cell instead.
    connect(m_listView, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_listView->editingListMode() == 0)
            emit editSelectedItemsRequested();
    });
    CBTableViewHost host;
    host.editSelectedItems = [this] { emit editSelectedItemsRequested(); };
    host.focusQuickSearch = [this] {
        m_searchField->setFocus(Qt::ShortcutFocusReason);
        m_searchField->selectAll();
    };
    host.selectRandom = [this] {
        const int rows = m_list->model().rowCount();
        if (rows > 0)
            m_selection->selectItemByIdx(int(QRandomGenerator::global()->bounded(rows)));
    };
    m_listView->setHost(std::move(host));

    // Only a store context reports its changes; other contexts are not shown in a window.
    if (auto* context = dynamic_cast<model::Context*>(&m_binding.context))
        m_contextObserver = context->addChangeObserver(
            [this](const model::ChangeSet& changes) { contextChanged(changes); });
}

void DocumentLists::setMainWindow(QWidget* window)
{
    CBTableViewHost host = m_listView->host();
    host.mainWindow = window;
    m_listView->setHost(std::move(host));
}

DocumentLists::~DocumentLists()
{
    for (const QPointer<QWidget>& widget : m_ownedWidgets)
        delete widget.data();
    // The list lets go of the rows before the tree that holds them goes.
    m_list->model().setRows({});
}

DocumentFolderEnvironment& DocumentLists::folderEnvironment() const
{
    return *m_environment;
}

bool DocumentLists::countersShown() const
{
    return m_binding.defaults.intValue(QLatin1String(kPreferencesCounterInTreeFolders)) != 0;
}

void DocumentLists::start(bool twoPanelLayout)
{
    m_folders->setTwoPanelLayout(twoPanelLayout);
    m_folders->setShouldRestoreVisibleRect(true);
    m_statusLine->restoreCollectionStatusGroup();
    m_list->addColumnsToListTable(countersShown());
    m_listView->applyColumns();
    m_folders->reloadOutlineView();
}

void DocumentLists::setTwoPanelLayout(bool twoPanel)
{
    m_folders->setTwoPanelLayout(twoPanel);
    m_folders->sourceListSelectionDidChange();
}

void DocumentLists::folderSelected(const model::ObjectList& rows)
{
    m_collectiblesForImages.reset();
    emit imagesNeedReload();
    const SelectionController::Snapshot kept =
        m_keptSelection ? *std::exchange(m_keptSelection, std::nullopt) : m_selection->snapshot();
    m_list->setRows(m_shownAlone ? *m_shownAlone : rows);
    m_selection->expandCurrentFolders([this](const QModelIndex& row) { m_listView->expand(row); });
    m_selection->restore(kept);
    if (!m_listView->selectionModel()->hasSelection())
        m_selection->selectItemByIdx(0);
    m_statusLine->updateBottomTextField();
}

void DocumentLists::selectObjects(const model::ObjectList& objects)
{
    if (m_keptSelection)
        m_keptSelection = SelectionController::Snapshot{objects, {}};
    else
        m_selection->setSelectedObjects(objects);
}

void DocumentLists::showAlone(const model::ObjectList& objects)
{
    m_shownAlone = objects;
    // A rebuild already on its way still ends with these rows, selected.
    if (m_keptSelection) {
        m_keptSelection = SelectionController::Snapshot{objects, {}};
        return;
    }
    m_collectiblesForImages.reset();
    emit imagesNeedReload();
    m_list->setRows(objects);
    m_selection->setSelectedObjects(objects);
    m_statusLine->updateBottomTextField();
}

namespace
{

using IsGone = std::function<bool(const model::Reflectable*)>;

bool anyGone(const model::ObjectList& objects, const IsGone& isGone)
{
    return std::any_of(objects.begin(), objects.end(), isGone);
}

// Whether the folders built so far hold a deleted object, as their own value or among their
// items. A folder not built yet is made from the context when it is opened, and holds nothing.
bool holdsGone(const CBFolder& folder, const IsGone& isGone)
{
    const model::Value& own = folder.folderItem();
    if ((own.isObject() && isGone(own.toObject())) ||
        (own.isCollection() && anyGone(own.toObjects(), isGone)))
        return true;
    if (anyGone(folder.rootItems(), isGone) || anyGone(folder.allRootItems(), isGone))
        return true;
    const auto& children = folder.childFolders();
    return std::any_of(children.begin(), children.end(),
                       [&isGone](const auto& child) { return holdsGone(*child, isGone); });
}

} // namespace

void DocumentLists::contextChanged(const model::ChangeSet& changes)
{
    if (!changes.isEmpty()) {
        m_folders->forgetTreeBeforeSearch();
        keepOrForgetListOrder(changes);
    }
    if (changes.deleted.empty())
        return;
    const QSet<model::ObjectId> gone(changes.deleted.begin(), changes.deleted.end());
    // The objects are still alive while their removal is reported: reading their ids is safe.
    const auto isGone = [&gone](const model::Reflectable* object) {
        const auto* stored = dynamic_cast<const model::Object*>(object);
        return stored && gone.contains(stored->objectID());
    };
    if (m_shownAlone)
        m_shownAlone->removeIf(isGone);
    // The folders hold the items and their counts: a new tree lets go of the deleted ones, and
    // the list, the details and the selection let go of them as it is rebuilt. Objects that
    // neither the tree nor the list holds (a pick-list value no folder is made of) leave them
    // as they are: rebuilding the tree of a large collection takes a noticeable moment.
    const CBFolder* root = m_folders->root();
    if ((root && holdsGone(*root, isGone)) || anyGone(m_list->model().rows(), isGone))
        m_folders->reloadOutlineView();
    if (m_keptSelection)
        m_keptSelection->items.removeIf(isGone);
    // The cover views drop what they showed; they read the rows again once the list is filled.
    m_collectiblesForImages.reset();
    emit imagesNeedReload();
}

void DocumentLists::keepOrForgetListOrder(const model::ChangeSet& changes)
{
    ItemListModel& model = m_list->model();
    const model::ObjectList& rows = model.rows();
    const auto* first =
        rows.isEmpty() ? nullptr : dynamic_cast<const model::Object*>(rows.first());
    if (first && !SortKeyChanges(m_binding.context.classes(), first->classInfo(), model.sort())
                      .mayReorder(changes))
        model.keepOrderForSameObjects();
    else
        model.forgetKeptOrder();
}

void DocumentLists::rowClicked(int row)
{
    const int whenDoubleClick =
        m_binding.defaults.intValue(QLatin1String(ListKeys::kWhenDoubleClickOnComic));
    const SelectionController::ClickAction action = m_selection->clickReport(
        row, m_folders->currentSelectedFolder(), whenDoubleClick, m_listView->editingListMode());
    if (const auto* folder = std::get_if<SelectionController::SelectFolder>(&action))
        m_folders->selectFolder(folder->folder);
}

void DocumentLists::print(QPrinter& printer)
{
    ListPrinter::print(*m_listView, printer);
}

model::ObjectList DocumentLists::collectiblesForImages()
{
    if (!m_collectiblesForImages) {
        const CBFolder* folder = m_folders->currentSelectedFolder();
        const model::ObjectList& rows = m_list->model().rows();
        const bool listShowsFolders =
            !rows.isEmpty() && dynamic_cast<const CBFolder*>(rows.first()) != nullptr;
        m_collectiblesForImages =
            listShowsFolders && folder
                ? ItemListModel::sorted(folder->rootItems(), m_list->model().sort())
                : rows;
    }
    return *m_collectiblesForImages;
}

int DocumentLists::totalItemCount() const
{
    const CBFolder* root = m_folders->root();
    return root ? root->folderCount() : 0;
}

int DocumentLists::selectedItemCount() const
{
    return int(m_selection->selectedCount());
}

int DocumentLists::shownItemCount() const
{
    return m_list->model().rowCount();
}

QString DocumentLists::collectiblesNoun() const
{
    return tr("Comics");
}

void DocumentLists::reloadOutlineView()
{
    m_shownAlone.reset();
    m_folders->reloadOutlineView();
}

} // namespace cv::mainwindow

#include "moc_DocumentLists.cpp"
