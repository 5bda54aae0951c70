#include "document/CollectionStatusMoves.h"

#include "document/DocumentPort.h"
#include "document/ItemRemoval.h"
#include "document/MainWindowPort.h"
#include "model/entities/CBCollectible.h"

#include <QDebug>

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
    PackageError error;
    if (!m_document.saveDocument(&error))
        qWarning().noquote() << "Moving items: the save failed:" << error.message;
    m_window.reloadOutlineView();
    return int(items.size());
}

} // namespace cv::document
