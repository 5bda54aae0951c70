#include "mainwindow/SortEngine.h"

#include <algorithm>
#include <numeric>

namespace cv::mainwindow
{

namespace
{

const model::Value& keyAt(const SortRow& row, std::size_t index)
{
    static const model::Value missing;
    return index < row.keys.size() ? row.keys[index] : missing;
}

} // namespace

SortEngine::SortEngine(std::vector<SortKey> keys)
    : m_keys(std::move(keys))
{
}

int SortEngine::compareKeys(const SortRow& a, const SortRow& b) const
{
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const model::Value& va = keyAt(a, i);
        const model::Value& vb = keyAt(b, i);
        // Missing first in both directions, so that reversing a column does not bury its gaps.
        if (va.isNil() || vb.isNil()) {
            if (const int order = int(vb.isNil()) - int(va.isNil()))
                return order;
            continue;
        }
        const int order = model::compareValues(va, vb, m_keys[i].comparator);
        if (order != 0)
            return m_keys[i].ascending ? order : -order;
    }
    return 0;
}

int SortEngine::compare(const SortRow& a, const SortRow& b) const
{
    if (a.isFolder != b.isFolder)
        return a.isFolder ? -1 : 1;
    // Folder rows keep the folder tree's own order.
    if (a.isFolder)
        return 0;
    if (const int order = compareKeys(a, b))
        return order;
    return a.uniqueID < b.uniqueID ? -1 : (b.uniqueID < a.uniqueID ? 1 : 0);
}

std::vector<qsizetype> SortEngine::sortedOrder(std::span<const SortRow> rows) const
{
    std::vector<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return compare(rows[std::size_t(a)], rows[std::size_t(b)]) < 0;
    });
    return order;
}

} // namespace cv::mainwindow
