#pragma once

namespace cv
{

class CBWindowControllerRegistry;
class UrlOpener;

// Registers the windows every subsystem may open: the message dialogs and the About window.
// `urlOpener` must outlive the registry's windows.
void registerSharedWindows(CBWindowControllerRegistry& registry, UrlOpener& urlOpener);

} // namespace cv
