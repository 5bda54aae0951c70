/*
 * Sets registry handlers that pass commands on to the document's objects. The item commands share
 * one form, which runs the command by name and then the optional follow-up. The web commands each
 * have their own page call, whose bool result decides whether a missing address is looked for and
 * reported. The handlers hold references to the objects passed in, but their own copies of the
 * names and callbacks.
 */
#include "mainwindow/widgets/menus/DocumentCommandRouting.h"

#include "document/CloudMenuTitle.h"
#include "document/DocumentCommands.h"
#include "mainwindow/menus/MainMenuLayout.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MenuFiller.h"

namespace cv::mainwindow
{

void routeDocumentCommands(ActionRegistry& registry, document::DocumentCommands& commands,
                           std::function<void()> afterEach)
{
    for (const QString& name : document::DocumentCommands::actionNames())
        registry.setHandler(name, [&commands, name, afterEach](QAction*) {
            // No result is looked at, so `afterEach` runs even when the command changed nothing.
            commands.run(name);
            if (afterEach)
                afterEach();
        });
}

void routeWebCommands(ActionRegistry& registry, const document::WebPages& pages,
                      const document::CloudMenuTitle& cloudTitle,
                      document::WebPages::Version version,
                      std::function<void(const QString& siteKey)> noAddress)
{
    namespace Commands = MainMenuCommands;
    namespace Sites = document::WebSiteKeys;
    // An item that opened nothing because its site has no address says so, rather than nothing.
    const auto route = [&registry, &pages, noAddress](const char* name, const char* siteKey,
                                                      std::function<bool(QAction*)> open) {
        // `siteKey` is kept as a bare pointer, so its text must live as long as the handler.
        registry.setHandler(QString::fromLatin1(name), [&pages, noAddress, siteKey,
                                                        open = std::move(open)](QAction* sender) {
            // The page is tried first; `noAddress` comes into play only when that answers false.
            if (open(sender) || !noAddress)
                return;
            // If the site does have an address, the failure had another cause and nothing is
            // reported.
            if (pages.siteAddress(siteKey).isEmpty())
                noAddress(QString::fromLatin1(siteKey));
        });
    };
    // The tag is read when the item is chosen; an item without one gives 0.
    route(Commands::kShowHelp, Sites::kMakerSite,
          [&pages](QAction* sender) { return pages.showHelp(menuItemTag(sender)); });
    route(Commands::kShowHelpManula, Sites::kMakerSite,
          [&pages](QAction* sender) { return pages.showHelpManula(menuItemTag(sender)); });
    route(Commands::kWebsite, Sites::kMakerSite,
          [&pages, version](QAction*) { return pages.goWebsite(version); });
    route(Commands::kSupport, Sites::kMakerSite,
          [&pages](QAction*) { return pages.goCustomerSupport(); });
    // The account name is asked for at each choice, so an account found after routing is used too.
    route(Commands::kOpenNimboraSite, Sites::kCloudSite, [&pages, &cloudTitle](QAction*) {
        return pages.openNimboraSite(cloudTitle.accountName());
    });
}

} // namespace cv::mainwindow
