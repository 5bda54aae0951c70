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
            commands.run(name);
            if (afterEach)
                afterEach();
        });
}

void routeWebCommands(ActionRegistry& registry, const document::WebPages& pages,
                      const document::CloudMenuTitle& cloudTitle,
                      document::WebPages::Version version)
{
    namespace Commands = MainMenuCommands;
    registry.setHandler(QString::fromLatin1(Commands::kShowHelp),
                        [&pages](QAction* sender) { pages.showHelp(menuItemTag(sender)); });
    registry.setHandler(QString::fromLatin1(Commands::kShowHelpManula),
                        [&pages](QAction* sender) { pages.showHelpManula(menuItemTag(sender)); });
    registry.setHandler(QString::fromLatin1(Commands::kWebsite),
                        [&pages, version](QAction*) { pages.goWebsite(version); });
    registry.setHandler(QString::fromLatin1(Commands::kSupport),
                        [&pages](QAction*) { pages.goCustomerSupport(); });
    registry.setHandler(
        QString::fromLatin1(Commands::kOpenNimboraSite),
        [&pages, &cloudTitle](QAction*) { pages.openNimboraSite(cloudTitle.accountName()); });
}

} // namespace cv::mainwindow
