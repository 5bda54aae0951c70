/*
 * Reads ahead for an export one page at a time and wraps each turn of items in one read scope.
 */
#include "exchange/ExportPaging.h"

#include "model/store/Context.h"

#include <algorithm>

namespace cv::exchange
{

namespace
{

// Items whose relationships are read together.
constexpr std::size_t kPage = 200;

} // namespace

ExportPaging::ExportPaging(model::Context& context,
                           std::shared_ptr<const std::vector<model::Object*>> items,
                           QStringList longTexts)
    : m_context(context)
    , m_items(std::move(items))
    , m_longTexts(std::move(longTexts))
{
}

// Meant for rising indexes: with 450 items, index 0 reads 0 to 199, index 200 reads up to 399 and
// index 400 the last 50. An index below m_prefetched returns at once.
void ExportPaging::before(std::size_t index)
{
    if (index < m_prefetched || index >= m_items->size())
        return;
    const auto first = m_items->begin() + std::ptrdiff_t(index);
    const auto last = m_items->begin() + std::ptrdiff_t(std::min(m_items->size(), index + kPage));
    m_context.prefetchRelationships({first, last}, 2, m_longTexts);
    m_prefetched = std::size_t(last - m_items->begin());
}

std::function<void(const std::function<void()>& items)> ExportPaging::turn() const
{
    // Captures the context and not this, so the function may outlive the ExportPaging but not the
    // context.
    return [&context = m_context](const std::function<void()>& items) {
        const model::Context::ReadScope reading(context);
        items();
    };
}

} // namespace cv::exchange
