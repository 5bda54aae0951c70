#include "online/widgets/LinkWindowOpener.h"

#include "online/CBSearchResult.h"
#include "online/DocumentLinkTarget.h"
#include "online/LinkController.h"
#include "online/widgets/LinkWindow.h"

namespace cv
{

int runLinkWindow(const LinkWindowServices& services, const document::SearchQueue& searches,
                  bool linkAndUpdate, QWidget* parent)
{
    const SearchResultServices resultServices{services.environment, services.metadata,
                                              services.defaults};
    DocumentLinkTarget target(services.context, services.metadata, services.defaults);
    LinkController controller(resultServices, target);
    for (const document::QueuedSearch& search : searches)
        controller.addToSearchQueue(search);
    controller.setShouldLinkAndUpdate(linkAndUpdate);
    if (searches.empty())
        return 1;
    LinkWindow window(controller, services.templates, services.defaults, services.opener, parent);
    controller.autoSelectSearch();
    return window.exec();
}

} // namespace cv
