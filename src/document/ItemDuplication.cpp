/*
 * Copies the shown item within the document's context, then saves, hands the copy over for
 * selection and reloads the list.
 */
#include "document/ItemDuplication.h"

#include "document/DocumentPort.h"
#include "document/MainWindowPort.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "model/xml/SearchText.h"

namespace cv::document
{

ItemDuplication::ItemDuplication(DocumentPort& document, MainWindowPort& window)
    : m_document(document)
    , m_window(window)
{
}

model::CBCollectible* ItemDuplication::duplicateItem()
{
    model::CBCollectible* current = m_window.currentSelectedCollectible();
    if (!current)
        return nullptr;
    auto* copy = dynamic_cast<model::CBCollectible*>(
        model::CBItem::duplicate(*current, m_document.context()));
    if (!copy)
        return nullptr;
    // The copy is found by its own search text, built from what it now holds.
    model::SearchText::update(*copy);
    // Runs after the search text is built, so one save stores both. The copy is selected and
    // returned even if saving fails.
    saveDocumentOrTell(m_document, QStringLiteral("The duplicate is not saved yet."));
    // Must precede the reload, which is when the selection takes effect.
    m_document.appendToSelect(copy);
    m_window.reloadOutlineView();
    return copy;
}

} // namespace cv::document
