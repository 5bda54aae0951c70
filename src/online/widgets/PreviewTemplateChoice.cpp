/*
 * Returns the preview template in use, or makes the first installed preview variant the current
 * one.
 */
#include "online/widgets/PreviewTemplateChoice.h"

#include "folders/CBTemplateItem.h"
#include "folders/CBTemplateManager.h"
#include "folders/CBTemplateSubItem.h"
#include "folders/TemplateKeys.h"

namespace cv
{

const CBTemplateSubItem* currentPreviewTemplate(CBTemplateManager& templates)
{
    if (const CBTemplateSubItem* chosen = templates.previewTemplate())
        return chosen;
    for (const CBTemplateItem* item : templates.templates()) {
        // The check for sub-items guards front(), which must not be called on an empty container.
        if (item->itemType() == QLatin1String(TemplateKeys::kTypePreview) &&
            !item->subItems().empty()) {
            templates.setPreviewTemplate(item->subItems().front().get());
            return templates.previewTemplate();
        }
    }
    return nullptr;
}

} // namespace cv
