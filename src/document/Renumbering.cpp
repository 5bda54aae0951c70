#include "document/Renumbering.h"

#include "document/CommandWindows.h"
#include "document/DocumentPort.h"
#include "document/DocumentPreferences.h"
#include "document/MainWindowPort.h"
#include "document/PreferenceKeys.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/SyncStatusNotice.h"
#include "model/store/Context.h"

#include <QDateTime>

#include <algorithm>

namespace cv::document
{

namespace
{

// How many items are numbered between two progress reports.
constexpr qsizetype kReportEvery = 2000;

// The items in the order of the descriptors, ties in their given order. Each item's sort values
// are read once, not at every comparison.
std::vector<model::CBCollectible*> sortedBy(const model::SortDescriptors& order,
                                            std::vector<model::CBCollectible*> items)
{
    if (order.empty())
        return items;
    const size_t keys = order.size();
    std::vector<model::Value> values(items.size() * keys);
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t k = 0; k < keys; ++k)
            values[i * keys + k] = order[k].keyPath().evaluate(*items[i]);
    std::vector<size_t> positions(items.size());
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    std::stable_sort(positions.begin(), positions.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < keys; ++k) {
            int compared = model::compareValues(values[a * keys + k], values[b * keys + k],
                                                order[k].comparator());
            if (!order[k].ascending())
                compared = -compared;
            if (compared != 0)
                return compared < 0;
        }
        return false;
    });
    std::vector<model::CBCollectible*> sorted;
    sorted.reserve(items.size());
    for (const size_t position : positions)
        sorted.push_back(items[position]);
    return sorted;
}

} // namespace

Renumbering::Renumbering(DocumentPort& document, MainWindowPort& window, SortFieldDialog& dialog,
                         SortSource currentSort, Progress progress)
    : m_document(document)
    , m_window(window)
    , m_dialog(dialog)
    , m_currentSort(std::move(currentSort))
    , m_progress(std::move(progress))
{
}

int Renumbering::showReAssingIndexEditor()
{
    if (!m_dialog.run())
        return 0;
    model::Context& context = m_document.context();
    QString error;
    // Whatever was changed before is stored first (the numbering stores it anyway), so that
    // stopping the numbering can drop exactly the numbers given so far; when that save fails
    // the numbering runs to its end.
    const bool canStop = m_progress && (!context.hasChanges() || context.save(&error));
    const model::SortDescriptors order = m_currentSort ? m_currentSort() : model::SortDescriptors{};
    const std::vector<model::CBCollectible*> items = sortedBy(order, m_document.allItems());
    const auto total = qsizetype(items.size());
    // Numbered here rather than by the running counter, which does not advance while automatic
    // numbering is off: every item would get the same number.
    qint64 next = 1;
    // One time for them all, read once: the clock is slow to read at every item, and a time in
    // UTC is stored as it is, with no conversion from local time per item.
    const QDateTime editTime = items.empty() ? QDateTime() : items.front()->editTimeNow().toUTC();
    model::SyncStatusNotice changedSinceSync(&context);
    for (model::CBCollectible* item : items) {
        if (m_progress && (next - 1) % kReportEvery == 0 && !m_progress(next - 1, total) &&
            canStop) {
            // Stopped: no item keeps a new number, and nothing was stored.
            context.rollback();
            changedSinceSync.forget();
            return 0;
        }
        item->setValueForKey(u"Index", model::Value(next++));
        item->updateLastEditDateTo(editTime, &changedSinceSync);
    }
    if (m_progress)
        m_progress(total, total);
    m_document.preferences().setValue(QString::fromLatin1(DocumentKeys::kIndexNumber), next);
    saveDocumentOrTell(m_document, QStringLiteral("The new index numbers are not saved yet."));
    m_window.reloadOutlineView();
    return int(items.size());
}

} // namespace cv::document
