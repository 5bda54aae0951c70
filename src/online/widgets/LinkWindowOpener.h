#pragma once

#include "document/SearchQueue.h"

class QWidget;

namespace cv
{

class CBApplicationDelegate;
class CBTemplateManager;
class OnlineEnvironment;
class UrlOpener;

namespace document
{
class UserDefaults;
}

namespace model
{
class Context;
}

// What the link window needs of the running application; all of it outlives the window.
struct LinkWindowServices {
    OnlineEnvironment& environment;
    const CBApplicationDelegate& metadata;
    document::UserDefaults& defaults;
    model::Context& context;
    CBTemplateManager& templates;
    UrlOpener& opener;
};

// Runs the link window modally over the searches the link command chose (the product's
// `OnlineWindows::runLink` calls this); answers 1 when everything was linked or skipped, 0 on
// Cancel. An empty queue closes at once with 1.
int runLinkWindow(const LinkWindowServices& services, const document::SearchQueue& searches,
                  bool linkAndUpdate, QWidget* parent = nullptr);

} // namespace cv
