#include "mainwindow/widgets/menus/DocumentCommandRouting.h"

#include "document/DocumentCommands.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"

namespace cv::mainwindow
{

void routeDocumentCommands(ActionRegistry& registry, document::DocumentCommands& commands)
{
    for (const QString& name : document::DocumentCommands::actionNames())
        registry.setHandler(name, [&commands, name](QAction*) { commands.run(name); });
}

} // namespace cv::mainwindow
