#include "app/commands/WindowSetMenus.h"

#include "app/window/WindowDetails.h"
#include "app/window/WindowStatistics.h"
#include "folders/CBFieldSelection.h"
#include "folders/CBTableColumnSet.h"
#include "folders/PreferenceStore.h"
#include "folders/SetPreferenceKeys.h"
#include "folders/widgets/DetailsPane.h"
#include "folders/widgets/FieldSelectionDialog.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/menus/MenuActionNames.h"
#include "mainwindow/menus/MenuCommands.h"
#include "mainwindow/menus/SetMenus.h"
#include "mainwindow/menus/StatisticsMenu.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/WindowMenus.h"
#include "registry/CBApplicationDelegate.h"
#include "ui/CBWindowController.h"

#include <QAction>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>

namespace cv::app
{

namespace
{

namespace Names = mainwindow::MenuActionNames;

// The commands this object answers in the window's action registry.
constexpr const char* kSetMenuCommands[] = {
    Names::kColumnSetClicked,
    Names::kEditTableColumns,
    Names::kSortColumnSetClicked,
    Names::kShowSortFieldEditor,
    Names::kStatisticsFolderButtonDidClick,
};

QString stored(const PreferenceStore& preferences, QLatin1StringView key)
{
    return preferences.applicationPreferenceForKey(QString(key)).toString();
}

} // namespace

WindowSetMenus::WindowSetMenus(mainwindow::CBLayoutWindowController& window, Services services)
    : m_window(window)
    , m_services(std::move(services))
{
    mainwindow::MenuCommandHooks hooks;
    hooks.rebuildColumns = [this] { rebuildColumns(false); };
    hooks.sortFieldDidChange = [this] { sortFieldDidChange(); };
    // The item that was clicked is one of those rebuilt: the menu is rebuilt once its click has
    // been handled.
    hooks.rebuildColumnSetMenu = [this] {
        QMetaObject::invokeMethod(this, &WindowSetMenus::updateCustomColumnFieldsMenu,
                                  Qt::QueuedConnection);
    };
    hooks.rebuildSortSetMenu = [this] {
        QMetaObject::invokeMethod(this, &WindowSetMenus::updateCustomSortMenu,
                                  Qt::QueuedConnection);
    };
    m_commands =
        std::make_unique<mainwindow::MenuCommands>(m_services.preferences, 0, std::move(hooks));

    routeCommands();
    placeButtons();
    updateCustomColumnFieldsMenu();
    updateCustomSortMenu();
    updateStatisticsMenu();

    connect(&m_services.details.statistics(), &WindowStatistics::charted, this,
            &WindowSetMenus::updateStatisticsTitle);
    connect(m_services.details.tabBar(), &QTabBar::currentChanged, this,
            &WindowSetMenus::showStatisticsButton);
    showStatisticsButton();
    // Queued: the choice may come from a click on one of the items about to be rebuilt.
    connect(&window.lists()->folders(), &mainwindow::FolderPanelController::folderSelected, this,
            &WindowSetMenus::folderSelectionChanged, Qt::QueuedConnection);
    // A header click sorts by its column and leaves no sort-field set current.
    connect(&window.lists()->list(), &mainwindow::ItemListController::sortIndicatorChanged, this,
            &WindowSetMenus::updateCustomSortMenu, Qt::QueuedConnection);
}

WindowSetMenus::~WindowSetMenus()
{
    // The registry outlives this object: its commands must not reach it any more.
    for (const char* name : kSetMenuCommands)
        m_services.registry.setHandler(QLatin1String(name), {});
}

void WindowSetMenus::routeCommands()
{
    mainwindow::ActionRegistry& registry = m_services.registry;
    registry.setHandler(QLatin1String(Names::kColumnSetClicked), [this](QAction* sender) {
        m_commands->columnSetClicked(sender ? sender->data() : QVariant());
    });
    registry.setHandler(QLatin1String(Names::kSortColumnSetClicked), [this](QAction* sender) {
        m_commands->sortColumnSetClicked(sender ? sender->data() : QVariant());
    });
    registry.setHandler(QLatin1String(Names::kEditTableColumns),
                        [this](QAction*) { editTableColumns(); });
    registry.setHandler(QLatin1String(Names::kShowSortFieldEditor),
                        [this](QAction*) { showSortFieldEditor(); });
    registry.setHandler(QLatin1String(Names::kStatisticsFolderButtonDidClick),
                        [this](QAction* sender) { statisticsFolderButtonDidClick(sender); });
}

void WindowSetMenus::placeButtons()
{
    // After the folder-set pull-down, in the order the list reads them: columns, sort, chart.
    QStatusBar* status = m_window.statusBar();
    int at = 1;
    for (QToolButton* button :
         {m_services.menus.columnFieldsButton(), m_services.menus.sortColumnButton(),
          m_services.menus.statisticsFolderButton()}) {
        status->insertWidget(at++, button);
        button->show();
    }
}

void WindowSetMenus::updateCustomColumnFieldsMenu()
{
    const QList<CBTableColumnSet> sets = CBTableColumnSet::setsInDocument(
        CBTableColumnSet::Kind::Columns, m_services.preferences, &m_services.fields);
    const QString current = stored(m_services.preferences, SetPreferenceKeys::kCurrentColumnSet);
    m_services.menus.updateCustomColumnFieldsMenu(mainwindow::columnSetEntries(sets, current));
    m_services.menus.columnFieldsButton()->setText(
        mainwindow::setButtonTitle(sets, current, tr("Columns")));
}

void WindowSetMenus::updateCustomSortMenu()
{
    const QList<CBTableColumnSet> sets = CBTableColumnSet::setsInDocument(
        CBTableColumnSet::Kind::SortFields, m_services.preferences, &m_services.fields);
    const QString current = stored(m_services.preferences, SetPreferenceKeys::kCurrentSortFieldSet);
    m_services.menus.updateCustomSortMenu(mainwindow::sortSetEntries(sets, current));
    m_services.menus.sortColumnButton()->setText(
        mainwindow::setButtonTitle(sets, current, tr("Sort")));
}

void WindowSetMenus::updateStatisticsMenu()
{
    m_services.menus.updateStatisticsMenu(mainwindow::statisticsMenu(
        m_services.fields, m_services.fields.userDefinedFieldSource().get()));
    updateStatisticsTitle();
}

void WindowSetMenus::updateStatisticsTitle()
{
    const QString& field = m_services.details.statistics().fieldTitle();
    m_services.menus.statisticsFolderButton()->setText(field.isEmpty() ? tr("Statistics") : field);
}

void WindowSetMenus::showStatisticsButton()
{
    // The pull-down chooses what the Statistics tab charts; with the details showing it has
    // nothing to act on.
    m_services.menus.statisticsFolderButton()->setVisible(m_services.details.showsStatistics());
}

void WindowSetMenus::folderSelectionChanged()
{
    // A click ticks or unticks its own item; once the grouping's folders are chosen again every
    // set menu shows what is stored.
    if (m_services.rebuildFolderSetMenus)
        m_services.rebuildFolderSetMenus();
    updateCustomColumnFieldsMenu();
    updateCustomSortMenu();
}

void WindowSetMenus::rebuildColumns(bool reapplyStoredSort)
{
    mainwindow::DocumentLists& lists = *m_window.lists();
    // New columns reset the list, which would lose the selection; selecting it again is no
    // choice of the user's, so the detail area stays as it is.
    const WindowDetails::KeptTab keptTab(m_services.details);
    const mainwindow::SelectionController::Snapshot kept = lists.selection().snapshot();
    if (reapplyStoredSort)
        lists.list().addColumnsToListTable(lists.countersShown());
    else
        lists.list().rebuildColumns(lists.countersShown());
    lists.selection().restore(kept);
}

void WindowSetMenus::sortFieldDidChange()
{
    m_window.lists()->list().sortFieldDidChange();
}

void WindowSetMenus::editTableColumns()
{
    // Cancel stores nothing, so only a stored choice rebuilds the columns.
    if (runFieldSelection(CBFieldSelection::ColumnSets, QString(), m_services.preferences,
                          &m_services.fields, &m_window) != CBWindowController::kCommitted)
        return;
    rebuildColumns(true);
    updateCustomColumnFieldsMenu();
}

void WindowSetMenus::showSortFieldEditor()
{
    // On Cancel the list keeps the order it has, a clicked header's included.
    if (runFieldSelection(CBFieldSelection::SortFieldSets, QString(), m_services.preferences,
                          &m_services.fields, &m_window) != CBWindowController::kCommitted)
        return;
    sortFieldDidChange();
    updateCustomSortMenu();
}

void WindowSetMenus::statisticsFolderButtonDidClick(const QAction* item)
{
    m_services.details.statistics().updateStatisticsWithFolderKey(
        m_services.menus.statisticsKeyFor(item));
}

} // namespace cv::app

#include "moc_WindowSetMenus.cpp"
