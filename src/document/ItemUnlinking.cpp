#include "document/ItemUnlinking.h"

#include "document/DocumentPort.h"
#include "document/ItemRemoval.h"
#include "document/MainWindowPort.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"

#include <QDebug>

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
    QString error;
    if (!m_document.context().save(&error))
        qWarning().noquote() << "Save error:" << error;
    return int(items.size());
}

} // namespace cv::document
