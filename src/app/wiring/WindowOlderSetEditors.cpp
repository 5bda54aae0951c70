/*
 * Offers three set editors as commands and, where there is a View menu, as a submenu of it. The
 * column and sort-field editors report how they ended, and unless they were cancelled this code
 * updates the list and then the matching menu. The folder editor works the other way round: it
 * gets this object as its host and calls back to save, switch the grouping and rebuild the menus.
 * The callbacks in the services are optional and are tested before each call.
 */
#include "app/wiring/WindowOlderSetEditors.h"

#include "folders/widgets/OlderSetEditors.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/menus/MenuActionNames.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "ui/CBWindowController.h"

#include <QAction>
#include <QMenu>

namespace cv::app
{

WindowOlderSetEditors::WindowOlderSetEditors(mainwindow::CBLayoutWindowController& window,
                                             Services services)
    : m_window(window)
    , m_services(std::move(services))
{
    // The handlers are registered before the View menu is looked at, so the three commands work by
    // name even in a window without that menu.
    mainwindow::ActionRegistry& actions = m_services.actions;
    actions.setHandler(QLatin1String(kEditColumnSets), [this](QAction*) { editColumnSets(); });
    actions.setHandler(QLatin1String(kEditSortFieldSets),
                       [this](QAction*) { editSortFieldSets(); });
    actions.setHandler(QLatin1String(kEditFolderSets), [this](QAction*) { editFolderSets(); });
    if (!m_services.viewMenu)
        return;
    // The View menu is the parent and may delete the submenu first; `m_menu` is a QPointer and
    // turns null in that case.
    m_menu = new QMenu(tr("Older Set Editors"), m_services.viewMenu);
    m_menu->setObjectName(QStringLiteral("olderSetEditors"));
    // The submenu owns the items. Binding by command name sends each item to the handler
    // registered above, so no item needs a connection of its own.
    const auto add = [this, &actions](OlderSetEditor editor, const char* name) {
        auto* item = new QAction(olderSetEditorMenuTitle(editor), m_menu);
        actions.bind(item, QLatin1String(name));
        m_menu->addAction(item);
    };
    add(OlderSetEditor::Columns, kEditColumnSets);
    add(OlderSetEditor::SortFields, kEditSortFieldSets);
    add(OlderSetEditor::Folders, kEditFolderSets);
    m_services.viewMenu->addMenu(m_menu);
}

WindowOlderSetEditors::~WindowOlderSetEditors()
{
    // Removes the submenu and its items if the View menu is still there. If the View menu went
    // first, the pointer is null and the delete does nothing.
    delete m_menu.data();
}

void WindowOlderSetEditors::editColumnSets()
{
    // Cancelling returns before the list or the menu is touched; any other result goes on to
    // refresh both.
    if (runOlderSetEditor(OlderSetEditor::Columns,
                          {m_services.preferences, &m_services.registry,
                           m_services.documentLocation, 0, nullptr, nullptr, &m_window}) ==
        CBWindowController::kCancelled)
        return;
    // OK and Apply both store the sets and the chosen one: the list shows it now.
    if (mainwindow::DocumentLists* lists = m_window.lists()) {
        // Taken before the columns are rebuilt and restored afterwards, so that the user's
        // selection outlasts the rebuild.
        const mainwindow::SelectionController::Snapshot kept = lists->selection().snapshot();
        lists->list().addColumnsToListTable(lists->countersShown());
        lists->selection().restore(kept);
    }
    // Outside the test for lists, because the set menu has to be updated even if the window has no
    // lists.
    if (m_services.updateColumnSetMenu)
        m_services.updateColumnSetMenu();
}

void WindowOlderSetEditors::editSortFieldSets()
{
    if (runOlderSetEditor(OlderSetEditor::SortFields,
                          {m_services.preferences, &m_services.registry,
                           m_services.documentLocation, 0, nullptr, nullptr, &m_window}) ==
        CBWindowController::kCancelled)
        return;
    // The columns stay as they are here, so telling the list about the sort change is enough and
    // no selection snapshot is taken.
    if (mainwindow::DocumentLists* lists = m_window.lists())
        lists->list().sortFieldDidChange();
    if (m_services.updateSortSetMenu)
        m_services.updateSortSetMenu();
}

// The result is ignored because the follow-up work arrives through the three host methods below.
// This is the one editor that is passed `this` as host; the other two get a null pointer there.
void WindowOlderSetEditors::editFolderSets()
{
    // The editor itself switches the folder panel and rebuilds the menus through the host.
    runOlderSetEditor(OlderSetEditor::Folders,
                      {m_services.preferences, &m_services.registry, m_services.documentLocation, 0,
                       nullptr, this, &m_window});
}

void WindowOlderSetEditors::saveDocument()
{
    if (m_services.saveDocument)
        m_services.saveDocument();
}

void WindowOlderSetEditors::changeFolderGrouping(const QString& uuid)
{
    // The same command as choosing the set from the folder-set menu.
    QAction chosen;
    // The handler finds the chosen set in the sender's data. The action is a local that ends with
    // this call, so it serves for the dispatch alone.
    chosen.setData(uuid);
    m_services.actions.dispatch(
        QLatin1String(mainwindow::MenuActionNames::kFolderGroupingCustomClicked), &chosen);
}

void WindowOlderSetEditors::updateCustomFoldersMenu()
{
    if (m_services.rebuildFolderSetMenus)
        m_services.rebuildFolderSetMenus();
}

QMenu* WindowOlderSetEditors::menu() const
{
    // Null when the window was given no View menu, or when that menu has already deleted its
    // submenu.
    return m_menu.data();
}

} // namespace cv::app

#include "moc_WindowOlderSetEditors.cpp"
