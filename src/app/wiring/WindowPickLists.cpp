/*
 * Opens the pick-list manager from the menus, the toolbar and the edit window. Each route works
 * out which list to show, stores a value to start on if it has one, and calls `m_command`, which
 * comes back through `run` with the list and the merge setting. `run` builds the controller and
 * its view on the stack, hands over the stored start value and blocks until the view closes. The
 * destructor takes back the handlers and the edit window hook.
 */
#include "app/wiring/WindowPickLists.h"

#include "app/commands/WindowCommands.h"
#include "app/window/WindowDetails.h"
#include "app/wiring/WindowPreferences.h"
#include "document/CBComicDocument.h"
#include "folders/CBFolder.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/menus/MenuActionNames.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "model/entities/CBItem.h"
#include "registry/CBApplicationDelegate.h"
#include "userfields/CBLookupItemListChild.h"
#include "userfields/widgets/LookupItemList.h"

#include <QAction>

namespace cv::app
{
namespace
{

namespace Names = mainwindow::MenuActionNames;

// The destructor clears the handlers by this table, while `routeCommands` sets them one by one.
// The two must stay in step: a command routed there but absent here would keep a handler that
// calls a destroyed object.
constexpr const char* kHandledCommands[] = {
    mainwindow::MainMenuCommands::kEditItemLookupLists,
    Names::kEditFolderGroupingCustomClicked,
    Names::kManageFolderGroupingCustomClicked,
};

} // namespace

// The window must already have its lists, since `window.lists()` is dereferenced here.
// `m_windowPort` is declared before `m_command` because the command is built on it, and the hooks
// hold `details` by reference, which is why `details` must live longer than this object.
WindowPickLists::WindowPickLists(mainwindow::CBLayoutWindowController& window,
                                 WindowCommands& commands, WindowDetails& details,
                                 Services services)
    : QObject(&window)
    , m_window(window)
    , m_commands(commands)
    , m_services(services)
    , m_windowPort(*window.lists(),
                   ListWindowPort::Hooks{[&details] { return details.currentCollectible(); },
                                         [&details] { details.refresh(); }})
    , m_command(m_windowPort, *this)
{
    routeCommands();
    // The hook fills in the settings of an edit window, so that its pick-list buttons lead back to
    // `openFromEditWindow`.
    m_commands.setEditSettingsHook([this](CBComicEditWindow::Settings& settings) {
        settings.openPickList = [this](const QString& list, const QString& preselected) {
            openFromEditWindow(list, preselected);
        };
    });
}

WindowPickLists::~WindowPickLists()
{
    // The registry and the window outlive this object: nothing may reach it any more.
    for (const char* name : kHandledCommands)
        m_commands.registry().setHandler(QLatin1String(name), {});
    // An empty hook replaces the one that captured `this`, so edit windows opened later do not
    // call into this object.
    m_commands.setEditSettingsHook({});
}

void WindowPickLists::routeCommands()
{
    mainwindow::ActionRegistry& registry = m_commands.registry();
    // The menu item and the toolbar's Pick Lists item send the same command.
    registry.setHandler(
        QLatin1String(mainwindow::MainMenuCommands::kEditItemLookupLists), [this](QAction*) {
            // Names no list, unlike the folder menu handlers below, which work one out from the
            // sender.
            m_command.editLookupLists(document::PickListManagerCommand::Sender::MenuOrToolbar);
        });
    // Both folder commands share one method; true edits the value of the selected folder, false
    // manages the list as a whole.
    registry.setHandler(QLatin1String(Names::kEditFolderGroupingCustomClicked),
                        [this](QAction* sender) { openFromFolderMenu(sender, true); });
    registry.setHandler(QLatin1String(Names::kManageFolderGroupingCustomClicked),
                        [this](QAction* sender) { openFromFolderMenu(sender, false); });
}

void WindowPickLists::openFromEditWindow(const QString& list, const QString& preselected)
{
    // The name and the merge setting must be in place before `editLookupLists`, because the
    // manager runs modally inside that call and reads them at its start.
    m_displayNameToEdit = preselected;
    m_command.setAllowLookupItemMerge(false);
    m_command.editLookupLists(document::PickListManagerCommand::Sender::Control, list);
}

void WindowPickLists::openFromFolderMenu(QAction* sender, bool editValue)
{
    // Without a sender the key is empty, and the lookup below goes ahead with that.
    const QString key = sender ? sender->data().toString() : QString();
    const CBFolderMetadata folder = m_services.registry.folderMetadataForKey(key);
    // The key may name a folder field or already be a list: one that the registry does not know is
    // used as it stands.
    QString list = CBFolderMetadataIsNull(folder) ? key : folder.metadataKey;
    // A field can have a separate list for editing. With a `metadataKey` of "a" and an
    // `editLookupKey` of "b", the edit command opens "b" and the manage command opens "a"; with an
    // empty `editLookupKey` both open "a". If the selected folder stands for something other than
    // a CBItem, the cast gives null and no item is preselected.
    if (editValue) {
        if (!CBFolderMetadataIsNull(folder) && !folder.editLookupKey.isEmpty())
            list = folder.editLookupKey;
        // The folder chosen in the panel names the value to edit.
        if (const CBFolder* current = m_window.lists()->folders().currentSelectedFolder())
            m_itemToEdit = dynamic_cast<model::CBItem*>(current->folderItem().toObject());
    }
    m_command.editLookupLists(document::PickListManagerCommand::Sender::MenuOrToolbar, list);
}

void WindowPickLists::run(const QString& listToShow, bool allowMerge)
{
    // Without a context there is no data to edit, so no window opens.
    model::Context* context = m_services.document.context();
    if (!context)
        return;
    // Declared before the view that refers to it, so it outlives the view when this method
    // returns.
    userfields::CBLookupItemListChild controller(userfields::LookupItemListController::Services{
        *context, m_services.document.undoStack(), m_services.registry, m_services.defaults,
        m_services.document.preferences(), m_services.alerts, m_scheduler,
        m_services.document.package().imagesPath(), [this] { m_commands.saveChanges(); },
        [this](const document::PackageError& error, const QString& unsaved) {
            m_services.document.saveFailures().report(m_services.alerts, error, unsaved);
        }});
    controller.setLoadCategory(listToShow);
    controller.setAllowLookupItemMerge(allowMerge);
    // The exchange hands the stored name over and empties it in one step. If the edit window
    // opened the manager on "X", a later opening from the toolbar starts with an empty name
    // instead of "X" again.
    controller.setDisplayNameOfItemToEdit(std::exchange(m_displayNameToEdit, QString()));
    // Emptied for the same reason, and also so that no raw pointer to the item stays behind after
    // the manager closes, when the item may be deleted.
    controller.setLookupItemToEdit(std::exchange(m_itemToEdit, nullptr));
    userfields::LookupItemList view(controller, &m_services.urlOpener, &m_window);
    // The preferences command is dispatched with a null sender, so its handler must not rely on
    // one.
    view.setOptionsHandler([this] {
        m_commands.registry().dispatch(QLatin1String(WindowPreferences::kShowPreferences), nullptr);
    });
    // Comes after the setters above, so that the controller opens with its list, merge setting and
    // start value known.
    controller.open();
    // `openWindow` hands out this pointer during the modal loop. It is reset right after the loop
    // because the view is destroyed at the end of this method.
    m_open = &view;
    view.runModal();
    m_open = nullptr;
}

} // namespace cv::app

#include "moc_WindowPickLists.cpp"
