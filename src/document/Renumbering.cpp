#include "document/Renumbering.h"

#include "document/CommandWindows.h"
#include "document/DocumentPort.h"
#include "document/DocumentPreferences.h"
#include "document/MainWindowPort.h"
#include "document/PreferenceKeys.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"

#include <QDebug>

#include <algorithm>

namespace cv::document
{

Renumbering::Renumbering(DocumentPort& document, MainWindowPort& window, SortFieldDialog& dialog,
                         SortSource currentSort)
    : m_document(document)
    , m_window(window)
    , m_dialog(dialog)
    , m_currentSort(std::move(currentSort))
{
}

int Renumbering::showReAssingIndexEditor()
{
    if (!m_dialog.run())
        return 0;
    std::vector<model::CBCollectible*> items = m_document.allItems();
    const model::SortDescriptors order = m_currentSort ? m_currentSort() : model::SortDescriptors{};
    std::stable_sort(items.begin(), items.end(), [&order](const auto* a, const auto* b) {
        return model::compareBy(order, *a, *b) < 0;
    });
    // Numbered here rather than by the running counter, which does not advance while automatic
    // numbering is off: every item would get the same number.
    qint64 next = 1;
    for (model::CBCollectible* item : items) {
        item->setValueForKey(u"Index", model::Value(next++));
        item->updateLastEditDate();
    }
    m_document.preferences().setValue(QString::fromLatin1(DocumentKeys::kIndexNumber), next);
    QString error;
    if (!m_document.context().save(&error))
        qWarning().noquote() << "Re-numbering: the save failed:" << error;
    m_window.reloadOutlineView();
    return int(items.size());
}

} // namespace cv::document
