/*
 * Creates the objects behind a document window's settings and hands each one to the window as a
 * document part. The parts do not call each other: they get callbacks that save, refresh the
 * details page or update menus, and these lead back to the commands, details and set menus taken
 * from `parts`. Those three are captured as plain pointers, so they must still exist whenever a
 * callback runs.
 */
#include "app/window/WindowSettingsParts.h"

#include "app/commands/WindowCommands.h"
#include "app/commands/WindowSetMenus.h"
#include "app/commands/WindowTemplateMenu.h"
#include "app/window/DocumentWindowParts.h"
#include "app/window/WindowDetails.h"
#include "app/window/WindowGeometry.h"
#include "app/window/WindowListFont.h"
#include "app/wiring/WindowOlderSetEditors.h"
#include "app/wiring/WindowPreferences.h"
#include "app/wiring/WindowUserDefinedFields.h"
#include "document/CBComicDocument.h"
#include "document/DatabasePackage.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"

#include <QMenu>

namespace cv::app
{

void addSettingsParts(mainwindow::CBLayoutWindowController& window,
                      const DocumentWindowServices& services, DocumentWindowParts& parts)
{
    WindowCommands* commands = parts.commands;
    WindowDetails* details = parts.details;
    WindowSetMenus* setMenus = parts.setMenus;
    // The callbacks below use all three without checking, so if one is missing no settings part is
    // added and parts.preferences keeps its value.
    if (!commands || !details || !setMenus)
        return;
    mainwindow::ActionRegistry& actions = commands->registry();
    const auto refreshDetails = [details] { details->refresh(); };

    parts.preferences = new WindowPreferences(
        window, {services.document, services.defaults, services.registry, services.alerts,
                 services.urlOpener, actions, commands->menuBar().menus().value(0), refreshDetails,
                 [setMenus] { setMenus->updateStatisticsMenu(); }});
    window.addDocumentPart(parts.preferences);

    QMenu* view = window.viewMenu();
    window.addDocumentPart(
        new WindowTemplateMenu(view, details->templates(), services.defaults, refreshDetails));
    window.addDocumentPart(new WindowOlderSetEditors(
        window,
        {services.preferences, services.registry, actions, view, services.document.package().path(),
         [commands] { commands->saveChanges(); }, [commands] { commands->rebuildFolderSetMenus(); },
         [setMenus] { setMenus->updateCustomColumnFieldsMenu(); },
         [setMenus] { setMenus->updateCustomSortMenu(); }}));
    window.addDocumentPart(new WindowUserDefinedFields(
        window, {services.document, services.defaults, services.preferences, services.registry,
                 services.alerts, actions, [commands] { commands->saveChanges(); }, refreshDetails,
                 [setMenus] {
                     // One more menu than the older set editors update: the statistics menu is
                     // brought up to date too.
                     setMenus->updateStatisticsMenu();
                     setMenus->updateCustomColumnFieldsMenu();
                     setMenus->updateCustomSortMenu();
                 }}));
    // A null view menu is accepted here: the font is still read back and applied, only the menu
    // item is left out.
    window.addDocumentPart(new WindowListFont(window, services.defaults, actions, view));
    // The constructor restores the stored geometry at once.
    window.addDocumentPart(new WindowGeometry(window, services.defaults));
}

} // namespace cv::app
