/*
 * Builds one linking session from local objects and runs it modally. The searches are queued on a
 * controller that works with a document target, and the window is then opened over that
 * controller.
 */
#include "online/widgets/LinkWindowOpener.h"

#include "foundation/AppFolders.h"
#include "online/CBSearchResult.h"
#include "online/DocumentLinkTarget.h"
#include "online/LinkController.h"
#include "online/LinkCoverDownload.h"
#include "online/widgets/LinkWindow.h"

namespace cv
{

int runLinkWindow(const LinkWindowServices& services, const document::SearchQueue& searches,
                  bool linkAndUpdate, QWidget* parent)
{
    const SearchResultServices resultServices{services.environment, services.metadata,
                                              services.defaults};
    // Declared before the controller and the window, so it is destroyed after both; the reference
    // the controller was given stays valid until the session ends.
    DocumentLinkTarget target(services.context, services.metadata, services.defaults,
                              services.environment);
    LinkController controller(resultServices, target);
    QObject::connect(&target, &DocumentLinkTarget::statusChanged, &controller,
                     &LinkController::setOneItemValue);
    for (const document::QueuedSearch& search : searches)
        controller.addToSearchQueue(search);
    controller.setShouldLinkAndUpdate(linkAndUpdate);
    // With nothing queued, neither the cover download nor the window is created.
    if (searches.empty())
        return 1;
    LinkCoverDownload covers(services.environment, AppFolders::previewTempFolder());
    LinkWindow window(controller, services.templates, services.defaults, services.opener, covers,
                      parent);
    controller.autoSelectSearch();
    return window.exec();
}

} // namespace cv
