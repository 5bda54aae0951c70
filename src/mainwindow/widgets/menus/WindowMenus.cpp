/*
 * Builds the window's pull-down buttons and menus once, then refills them whenever the stored
 * sets, the grouping or the selected row change. Entries come from builder functions or from the
 * caller, and fillMenu turns them into actions tied to the shared registry. Three of the menus are
 * also validated on opening, through stateFor, which asks the selection source anew for each item.
 * Pointers and keys that belong to filled items are replaced in the same call as the fill, because
 * a refill deletes the earlier items.
 */
#include "mainwindow/widgets/menus/WindowMenus.h"

#include "mainwindow/menus/MenuActionNames.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MenuFiller.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace cv::mainwindow
{

namespace names = MenuActionNames;

// The titles are kept untranslated in this static list; the constructor passes them through tr()
// when it makes the menu.
const QList<TableMenuCommand>& tableMenuCommands()
{
    static const QList<TableMenuCommand> commands{
        {names::kTableMenuEditItem, "Edit Comic..."},
        {names::kTableMenuEditMultipleItems, "Edit Multiple Comics..."},
        {names::kTableMenuUpdateItems, "Update from Online Database"},
        {names::kReportErrorToOstrel, "Report an Error..."},
        {names::kReportMissingMovie, "Report a Missing Comic..."},
        {names::kTableMenuDuplicateItem, "Duplicate"},
        {names::kTableMenuRemoveItems, "Remove..."},
        {names::kTableMenuLinkItems, "Link to Online Database..."},
        {names::kTableMenuUnlinkItems, "Unlink"},
        {names::kTableMenuFindCover, "Find Cover..."},
        {names::kTableMenuUploadCover, "Upload Cover..."},
        {names::kTableMenuMoveToWish, "Move to Wish List"},
        {names::kTableMenuMoveToCollection, "Move to Collection"},
        {names::kTableMenuMergeIntoTPB, "Merge into TPB..."},
        {names::kTableMenuSelectAll, "Select All"},
        {names::kTableMenuSelectRandom, "Select Random"},
    };
    return commands;
}

WindowMenus::WindowMenus(ActionRegistry& registry, QWidget* window)
    : QObject(window)
    , m_registry(registry)
{
    m_folderGroupingButton =
        makePullDown(QStringLiteral("folderGroupingButton"), tr("No Folders"), window);
    m_folderGroupingButton->setIcon(window->style()->standardIcon(QStyle::SP_DirIcon));
    m_columnFieldsButton =
        makePullDown(QStringLiteral("columnFieldsButton"), tr("Columns"), window);
    m_sortColumnButton = makePullDown(QStringLiteral("sortColumnButton"), tr("Sort"), window);
    m_statisticsFolderButton =
        makePullDown(QStringLiteral("statisticsFolderButton"), tr("Statistics"), window);

    m_foldersMenu = new QMenu(tr("Folders"), window);
    m_foldersMenu->setObjectName(QStringLiteral("foldersMenu"));
    m_treeFoldersMenu = new QMenu(window);
    m_treeFoldersMenu->setObjectName(QStringLiteral("treeFoldersMenu"));
    m_tableMenu = new QMenu(window);
    m_tableMenu->setObjectName(QStringLiteral("tableMenu"));
    for (const TableMenuCommand& command : tableMenuCommands()) {
        const QString name = QString::fromLatin1(command.action);
        // The menu only shows the registry's action and does not own it, so clearing or deleting
        // the menu leaves the command intact.
        m_tableMenu->addAction(m_registry.action(name, tr(command.title)));
    }

    // Captures this rather than a selection, so a source set after construction is still the one
    // consulted when a menu opens.
    const auto validator = [this](const QString& name, const QString& title) {
        return stateFor(name, title);
    };
    ActionRegistry::validateBeforeShowing(m_tableMenu, validator);
    ActionRegistry::validateBeforeShowing(m_treeFoldersMenu, validator);
    ActionRegistry::validateBeforeShowing(m_statisticsFolderButton->menu(), validator);
}

// Makes a button whose menu starts with one hidden, disabled title item. Callers that refill such
// a menu must pass a keep of 1 to fillMenu, or the title item is removed with the rest.
QToolButton* WindowMenus::makePullDown(const QString& objectName, const QString& title,
                                       QWidget* window)
{
    auto* button = new QToolButton(window);
    button->setObjectName(objectName);
    button->setText(title);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    // The style draws the pull-down arrow over the end of the title unless room is kept for it.
    button->setStyleSheet(QStringLiteral("QToolButton { padding-right: 12px; }"));
    auto* menu = new QMenu(button);
    // The first item is the pull-down's own title and stays through every rebuild.
    QAction* titleItem = menu->addAction(title);
    titleItem->setEnabled(false);
    titleItem->setVisible(false);
    button->setMenu(menu);
    return button;
}

void WindowMenus::setSelectionSource(SelectionSource source)
{
    m_selection = std::move(source);
}

ContextMenuItemState WindowMenus::stateFor(const QString& name, const QString& title) const
{
    // Without a source the default state is returned; calling an empty std::function would throw.
    if (!m_selection)
        return {};
    return contextMenuItemState(name, title, m_selection());
}

// One list of set entries feeds all three places, so they cannot disagree. The pull-down keeps its
// title item, the main menu is refilled from empty, and the panel's menu wraps the same entries in
// those for its row.
void WindowMenus::updateCustomFoldersMenu(const QList<CBFolderGroupSet>& storedSets,
                                          const FolderGrouping& grouping,
                                          const FolderMenuRow& panelRow,
                                          const QString& collectibleName)
{
    const MenuSpec sets = folderSetEntries(storedSets, grouping);
    fillMenu(m_folderGroupingButton->menu(), sets, m_registry, 1);
    fillMenu(m_foldersMenu, sets, m_registry);
    fillMenu(m_treeFoldersMenu, folderPanelMenu(panelRow, grouping, sets, collectibleName),
             m_registry);
    const QList<QAction*> mainItems = m_foldersMenu->actions();
    // Taken again after every fill because the previous item was deleted with the old entries.
    // This relies on the custom item being the last entry of the sets; an empty menu gives null.
    m_mainMenuCustomItem = mainItems.isEmpty() ? nullptr : mainItems.last();
    m_folderGroupingButton->setText(folderSetButtonTitle(grouping));
}

// The steps depend on their order: show the standard items again, delete the last row's extras,
// hide the standard items if the plan says so, and only then append the new extras, which
// therefore stay visible.
void WindowMenus::updateCustomFoldersListMenu(const FolderMenuRow& listRow,
                                              const QStringList& structure)
{
    for (QAction* action : m_tableMenu->actions())
        action->setVisible(true);
    // A deleted QAction leaves its menu by itself. The list must be cleared as well, since
    // qDeleteAll leaves the dangling pointers in it.
    qDeleteAll(m_folderListItems);
    m_folderListItems.clear();

    const ListMenuFolderPlan plan = listMenuFolderPlan(listRow, structure);
    if (plan.hideStandardItems) {
        for (QAction* action : m_tableMenu->actions())
            action->setVisible(false);
    }
    // Counted with the old extras gone, so fillMenu keeps every standard item and only appends.
    // With 16 standard items, the extras start at index 16 and mid(16) collects exactly those.
    const int before = int(m_tableMenu->actions().size());
    fillMenu(m_tableMenu, plan.extraItems, m_registry, before);
    const QList<QAction*> actions = m_tableMenu->actions();
    m_folderListItems = actions.mid(before);
}

void WindowMenus::updateStatisticsMenu(const StatisticsMenu& menu)
{
    fillMenu(m_statisticsFolderButton->menu(), menu.categories, m_registry, 1);
    // An item's tag is an index into these keys, so menu and keys have to change together.
    m_statsMenuItemKeys = menu.keys;
}

// A null item gives an empty key. The title is passed along with the tag because menuItemTag also
// returns 0 for an action that carries no tag.
QString WindowMenus::statisticsKeyFor(const QAction* item) const
{
    return item ? statisticsKeyForClick(m_statsMenuItemKeys, menuItemTag(item), item->text())
                : QString();
}

void WindowMenus::updateCustomColumnFieldsMenu(const MenuSpec& entries)
{
    fillMenu(m_columnFieldsButton->menu(), entries, m_registry, 1);
}

void WindowMenus::updateCustomSortMenu(const MenuSpec& entries)
{
    fillMenu(m_sortColumnButton->menu(), entries, m_registry, 1);
}

// Applies the same stateFor rule as the constructor's hooks to the same three menus; the column,
// sort and folder-set menus are not validated.
void WindowMenus::validate()
{
    const auto validator = [this](const QString& name, const QString& title) {
        return stateFor(name, title);
    };
    ActionRegistry::validateMenu(m_tableMenu, validator);
    ActionRegistry::validateMenu(m_treeFoldersMenu, validator);
    ActionRegistry::validateMenu(m_statisticsFolderButton->menu(), validator);
}

} // namespace cv::mainwindow

#include "moc_WindowMenus.cpp"
