/*
 * Tells the window registry how to build the windows that are not tied to one subsystem.
 */
#include "ui/SharedWindows.h"

#include "ui/CBAboutWindowController.h"
#include "ui/CBCheckboxMessageController.h"
#include "ui/CBURLMessageController.h"
#include "ui/CBWindowControllerRegistry.h"

namespace cv
{

void registerSharedWindows(CBWindowControllerRegistry& registry, UrlOpener& urlOpener)
{
    // This window needs an extra constructor argument, hence the factory; it captures the opener
    // by reference.
    registry.add<CBURLMessageController>([&urlOpener](QWidget* parent) {
        return std::make_unique<CBURLMessageController>(urlOpener, parent);
    });
    registry.add<CBCheckboxMessageController>();
    registry.add<CBAboutWindowController>();
}

} // namespace cv
