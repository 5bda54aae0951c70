#pragma once

namespace cv
{

class CBTemplateManager;
class CBTemplateSubItem;

// The preview variant the search windows style their pages with. A variant named in the settings
// that is not installed (a name from another version, or the first launch's choice of one that
// does not ship) leaves the registry without one; the first installed preview variant then
// stands in, as the first view template does for the details pane. Nullptr only when no preview
// template is installed at all.
const CBTemplateSubItem* currentPreviewTemplate(CBTemplateManager& templates);

} // namespace cv
