/*
 * Builds the working contents of a document window in one pass, from the lists up to the cloud
 * commands. The order follows the needs of the constructors: the lists come first, then the covers
 * and the details, then the commands, which most later parts take by reference. Where two parts
 * need each other, the earlier one is built first and gets its link to the later one through a
 * setter or a callback. The callbacks hold raw pointers to parts, so they work only while those
 * parts live.
 */
#include "app/window/DocumentWindowParts.h"

#include "app/session/OpenDocumentFields.h"
#include "app/window/DetailsCoverDrops.h"
#include "app/window/FolderSortButton.h"
#include "app/window/WindowAlphabetBar.h"
#include "folders/widgets/DetailsPane.h"
#include "folders/widgets/DetailsView.h"

#include "app/commands/WindowCloudCommands.h"
#include "app/commands/WindowCommands.h"
#include "app/commands/WindowContextMenus.h"
#include "app/commands/WindowExchange.h"
#include "app/commands/WindowMobileExport.h"
#include "app/commands/WindowSetMenus.h"
#include "app/window/WindowCoverViews.h"
#include "app/window/WindowDetails.h"
#include "app/window/WindowSettingsParts.h"
#include "app/wiring/OlderSyncWindow.h"
#include "app/wiring/WindowPickLists.h"
#include "app/wiring/WindowPreferences.h"
#include "app/wiring/WindowScanners.h"
#include "document/CBComicDocument.h"
#include "document/DatabasePackage.h"
#include "folders/FolderGroupSetStore.h"
#include "folders/OlderFolderSetting.h"
#include "foundation/UrlOpener.h"
#include "mainwindow/widgets/covers/AlphabetBar.h"
#include "mainwindow/widgets/covers/CoverFlowView.h"
#include "mainwindow/widgets/covers/CoverPanes.h"
#include "mainwindow/widgets/covers/ShelfView.h"
#include "mainwindow/widgets/covers/ThumbnailView.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MainToolbar.h"
#include "model/store/Context.h"

#include <QFileInfo>
#include <QTabBar>

namespace cv::app
{

// `services` is only read during the call: the callbacks made here capture the objects it refers
// to, not the struct, so the caller may pass a temporary as long as those objects live on. The
// collection's name loses only its last extension, so a package "My.Comics.db" becomes
// "My.Comics".
DocumentWindowParts bindDocumentWindow(mainwindow::CBLayoutWindowController& window,
                                       const DocumentWindowServices& services,
                                       document::PreferenceStores& stores)
{
    DocumentWindowParts parts;
    model::Context* context = services.document.context();
    // Without a context there is nothing to bind. The window stays untouched and the caller gets a
    // struct of null pointers, which it has to check before using a part.
    if (!context)
        return parts;
    // A reference of its own lets the callback below capture the preferences object itself, which
    // stays valid after `services` is gone.
    PreferenceStore& preferences = services.preferences;
    // Before the lists: the folder structure names user-defined fields too. A window child, it
    // goes after the lists and the parts that look fields up.
    new OpenDocumentFields(services.registry, services.document, &window);
    const CBApplicationDelegate& registry = services.registry;
    // A database from before folder sets names its folder levels the older way.
    convertOlderFolderSetting(preferences, &registry);
    // The folder root names the collection as the user named it, without the package's
    // extension.
    window.bindDocument(mainwindow::DocumentListsBinding{
        *context, stores, preferences, registry, services.defaults, services.notifications,
        QFileInfo(services.document.package().path()).completeBaseName(),
        [&preferences, &registry] {
            // Looked up at each call instead of being stored, so a folder set chosen later takes
            // effect the next time the lists ask.
            return FolderGroupSetStore::currentFolderStructure(preferences, &registry);
        }});

    // The covers come before everything that uses their panes: the alphabet bar drives a widget
    // inside them, the details answer their signals, and the context menus take them by reference.
    parts.covers = new WindowCoverViews(window, services.preferences, services.defaults,
                                        services.thumbnailFolder);
    // The order of these calls matters: parts added later go first, so a part may refer to those
    // added before it, but not count on later ones as the window closes.
    window.addDocumentPart(parts.covers);
    window.addDocumentPart(new WindowAlphabetBar(window, *parts.covers->panes().alphabetBar(),
                                                 registry, services.defaults));

    // Captured below in place of `services`, for the same reason as the preferences above.
    UrlOpener& opener = services.urlOpener;
    parts.details = new WindowDetails(window,
                                      {*services.document.context(), services.registry,
                                       services.defaults, services.templateFolder,
                                       [&opener](const QUrl& url) { opener.openUrl(url); }},
                                      services.detailsInWebEngine);
    window.addDocumentPart(parts.details);
    // The callbacks copy this pointer. Capturing `parts` by reference would leave them with a
    // local variable that ends with this function.
    WindowDetails* details = parts.details;
    // With the details as receiver, Qt drops both connections when either side is destroyed.
    QObject::connect(&parts.covers->panes(), &CoverPanes::detailsRequested, details,
                     &WindowDetails::showDetailsOf);
    QObject::connect(&parts.covers->panes(), &CoverPanes::detailTabRequested, details,
                     &WindowDetails::requestTab);

    // The commands and the details use each other. The details exist already, so the commands get
    // callbacks to their current comic and their refresh, along with their templates; the way back
    // is set by setCommands below, once the commands exist.
    parts.commands = new WindowCommands(
        window, {services.document, services.defaults, services.notifications, services.preferences,
                 services.registry, services.alerts, services.urlOpener,
                 ListWindowPort::Hooks{[details] { return details->currentCollectible(); },
                                       [details] { details->refresh(); }},
                 details->templates(), services.newDatabase, services.secrets});
    window.addDocumentPart(parts.commands);

    // A copy to capture, like `details`.
    WindowCommands* commands = parts.commands;
    // The pane's links and context menu run the window's commands by name.
    details->setCommands(
        {[commands](const QString& name) { commands->registry().dispatch(name, nullptr); },
         [commands] { commands->saveChanges(); }});
    // Takes the commands and the details by reference, so it has to be made after both and go
    // before them.
    parts.databaseCommands = new WindowDatabaseCommands(
        window, *commands, *details,
        {services.document, services.defaults, services.notifications, services.preferences,
         services.registry, services.alerts, services.application});
    window.addDocumentPart(parts.databaseCommands);
    window.addDocumentPart(new WindowMobileExport(
        window, {services.document, services.defaults, services.registry, services.alerts,
                 services.urlOpener, commands->registry()}));
    window.addDocumentPart(
        new WindowExchange(window, *commands,
                           {services.document, services.defaults, services.registry,
                            services.alerts, services.preferences, services.newDatabase}));
    // Added after the commands and the details, it goes before them.
    parts.setMenus = new WindowSetMenus(
        window, {commands->windowMenus(), commands->registry(), services.preferences,
                 services.registry, *details, [commands] { commands->rebuildFolderSetMenus(); }});
    window.addDocumentPart(parts.setMenus);
    // The context menus validate with the statistics' field and the covers' selection.
    parts.contextMenus =
        new WindowContextMenus(window, {*commands, *parts.covers, *details, services.preferences,
                                        services.registry, services.alerts});
    window.addDocumentPart(parts.contextMenus);
    window.addDocumentPart(
        new WindowPickLists(window, *commands, *details,
                            {services.document, services.defaults, services.registry,
                             services.alerts, services.urlOpener}));
    window.addDocumentPart(new FolderSortButton(window, services.defaults));
    // Not added as a document part: it gets the details as its parent, since it watches the widget
    // of their pane and calls back into them.
    parts.coverDrops =
        new DetailsCoverDrops(*details->pane().detailsView().widget(), services.defaults,
                              {[details] { return details->currentCollectible(); },
                               {[commands, context] {
                                    // Success is judged by the effect: whatever saveChanges did,
                                    // the answer is true only if the context has no changes left
                                    // afterwards.
                                    commands->saveChanges();
                                    return !context->hasChanges();
                                },
                                [details] { details->refresh(); }}},
                              details);
    // Has to run before the scanner block, which tests `parts.preferences`; nothing else in this
    // function sets that pointer.
    addSettingsParts(window, services, parts);
    // A window without scanners skips the whole block, so its loans get none and its preferences
    // no phone scanner page.
    if (services.scanners) {
        commands->loans().setScanners(services.scanners);
        auto* scanners = new WindowScanners(window, {*services.scanners, *commands,
                                                     services.defaults, services.notifications,
                                                     services.urlOpener, services.alerts});
        window.addDocumentPart(scanners);
        // The page's callbacks hold `scanners` as a raw pointer and must not be called once that
        // part is gone.
        if (parts.preferences)
            parts.preferences->setPhoneScannerPage(
                [scanners](QWidget* parent) { scanners->openTAVSkarp(parent); },
                [scanners](QWidget* parent) { return scanners->serverBox(parent); });
    }
    // The two hooks set below complete this bundle. They have to be in place before it is moved
    // into the cloud commands, as `cloud` is not to be used after that.
    WindowCloudCommands::Services cloud{window,
                                        *commands,
                                        services.document,
                                        services.defaults,
                                        services.notifications,
                                        services.alerts,
                                        services.urlOpener,
                                        &commands->secrets()};
    // A database never synced meets a cloud that holds comics: the older sync window reconciles
    // them first, with the account of the account window.
    cloud.firstReconciliation = [older = &commands->firstReconciliation()] {
        // Each call makes a new run over the one reconciliation object that the commands own; the
        // caller owns the run.
        return std::make_unique<OlderSyncRun>(*older);
    };
    // The address is taken now and kept, so the commands must outlive the cloud commands. Adding
    // the cloud commands later ensures that.
    cloud.onlineRefresher = [older = &commands->firstReconciliation()] {
        return older->onlineRefresher();
    };
    auto* cloudCommands = new WindowCloudCommands(std::move(cloud));
    window.addDocumentPart(cloudCommands);
    // The account manager belongs to the cloud commands, which needed the commands to be built;
    // only now can it be handed back.
    commands->nimboraAccount().setAccountManager(&cloudCommands->account());
    commands->firstReconciliation().setAccountWindow(
        [older = &commands->firstReconciliation(), cloudCommands] {
            // The reconciliation's window is asked for when the account window opens, not while
            // binding.
            cloudCommands->runAccountWindow(older->window());
        });
    return parts;
}

} // namespace cv::app
