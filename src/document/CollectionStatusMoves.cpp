/*
 * Gives the selected collectibles one status and a new edit date, saves them together and reloads
 * the list. With no collectible selected it returns early, without a save or a reload.
 */
#include "document/CollectionStatusMoves.h"

#include "document/DocumentPort.h"
#include "document/ItemRemoval.h"
#include "document/MainWindowPort.h"
#include "model/entities/CBCollectible.h"

namespace cv::document
{

CollectionStatusMoves::CollectionStatusMoves(DocumentPort& document, MainWindowPort& window)
    : m_document(document)
    , m_window(window)
{
}

int CollectionStatusMoves::moveSelectedTo(int status)
{
    const std::vector<model::CBCollectible*> items = collectiblesAmong(m_window.selectedObjects());
    if (items.empty())
        return 0;
    for (model::CBCollectible* item : items) {
        item->setCollectionStatus(status);
        item->updateLastEditDate();
    }
    // Saving after the loop writes the whole selection in one go.
    saveDocumentOrTell(m_document,
                       QStringLiteral("The new status of the selected items is not saved yet."));
    m_window.reloadOutlineView();
    return int(items.size());
}

} // namespace cv::document
