/*
 * Unlinks the collectibles among the selected rows and stores them with a single save after the
 * loop.
 */
#include "document/ItemUnlinking.h"

#include "document/DocumentPort.h"
#include "document/ItemRemoval.h"
#include "document/MainWindowPort.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"

namespace cv::document
{

ItemUnlinking::ItemUnlinking(DocumentPort& document, MainWindowPort& window)
    : m_document(document)
    , m_window(window)
{
}

int ItemUnlinking::unlinkSelectedRootItems()
{
    const std::vector<model::CBCollectible*> items = collectiblesAmong(m_window.selectedObjects());
    if (items.empty())
        return 0;
    for (model::CBCollectible* item : items)
        item->unlink();
    saveDocumentOrTell(m_document, QStringLiteral("The unlinking is not saved yet."));
    // Counts items that had no online id as well: three selected with one linked still answer 3.
    return int(items.size());
}

} // namespace cv::document
