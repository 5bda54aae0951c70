#include "mainwindow/SortEngine.h"

#include "mainwindow/AlphaNumericKey.h"

#include <QHash>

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

// One level of the order.
int compareLevel(const model::Value& a, const model::Value& b, const SortKey& key)
{
    // Missing first in both directions, so that reversing a column does not bury its gaps.
    if (a.isNil() || b.isNil())
        return int(b.isNil()) - int(a.isNil());
    const int order = model::compareValues(a, b, key.comparator);
    return key.ascending ? order : -order;
}

// Folder rows first, in their own order; then items by the keys; then by UniqueID.
template <class KeysOrder>
int compareRows(bool folderA, bool folderB, qint64 idA, qint64 idB, KeysOrder&& keysOrder)
{
    if (folderA != folderB)
        return folderA ? -1 : 1;
    if (folderA)
        return 0;
    if (const int order = keysOrder())
        return order;
    return idA < idB ? -1 : (idB < idA ? 1 : 0);
}

// Each row's place among the distinct values of one level, with the direction folded in; -1 for
// a missing value, which comes first. The distinct values are few next to the rows in most
// lists (series, publishers, pick-list values); each is compared here once, and the sort itself
// compares small integers.
std::vector<int> levelRanks(std::span<const SortRow> rows, std::size_t level, const SortKey& key)
{
    QHash<model::Value, int> indexOf;
    std::vector<const model::Value*> distinct;
    std::vector<int> rowDistinct(rows.size(), -1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const model::Value& value = keyAt(rows[r], level);
        if (value.isNil())
            continue;
        const auto at = indexOf.constFind(value);
        if (at != indexOf.cend()) {
            rowDistinct[r] = *at;
            continue;
        }
        rowDistinct[r] = int(distinct.size());
        indexOf.insert(value, int(distinct.size()));
        distinct.push_back(&value);
    }

    // Texts under the alphanumeric comparison are ranked among themselves first, all at once.
    std::vector<int> textRank(distinct.size(), -1);
    if (key.comparator == model::Comparator::AlphaNumericCompare) {
        std::vector<std::size_t> textAt;
        std::vector<AlphaNumericKey> texts;
        for (std::size_t d = 0; d < distinct.size(); ++d) {
            if (distinct[d]->isString()) {
                textAt.push_back(d);
                texts.emplace_back(distinct[d]->stringRef());
            }
        }
        const std::vector<int> ranks = AlphaNumericKey::ranks(texts);
        for (std::size_t t = 0; t < textAt.size(); ++t)
            textRank[textAt[t]] = ranks[t];
    }
    const SortKey ascending{key.comparator, true};
    const auto compareDistinct = [&](std::size_t a, std::size_t b) {
        if (textRank[a] >= 0 && textRank[b] >= 0)
            return textRank[a] < textRank[b] ? -1 : (textRank[b] < textRank[a] ? 1 : 0);
        return compareLevel(*distinct[a], *distinct[b], ascending);
    };
    std::vector<std::size_t> order(distinct.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return compareDistinct(a, b) < 0; });

    // Values the comparison cannot tell apart ("Issue 9" and "issue 09") share a rank.
    std::vector<int> rankOf(distinct.size());
    int rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && compareDistinct(order[i - 1], order[i]) != 0)
            ++rank;
        rankOf[order[i]] = rank;
    }
    std::vector<int> ranks(rows.size(), -1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rowDistinct[r] >= 0) {
            const int ascendingRank = rankOf[std::size_t(rowDistinct[r])];
            ranks[r] = key.ascending ? ascendingRank : rank - ascendingRank;
        }
    }
    return ranks;
}

} // namespace

SortEngine::SortEngine(std::vector<SortKey> keys)
    : m_keys(std::move(keys))
{
}

int SortEngine::compareKeys(const SortRow& a, const SortRow& b) const
{
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const int order = compareLevel(keyAt(a, i), keyAt(b, i), m_keys[i]);
        if (order != 0)
            return order;
    }
    return 0;
}

int SortEngine::compare(const SortRow& a, const SortRow& b) const
{
    return compareRows(a.isFolder, b.isFolder, a.uniqueID, b.uniqueID,
                       [&] { return compareKeys(a, b); });
}

std::vector<qsizetype> SortEngine::sortedOrder(std::span<const SortRow> rows) const
{
    // Ranks row by row, so that one row's levels lie side by side.
    const std::size_t levels = m_keys.size();
    std::vector<int> ranks(rows.size() * levels);
    for (std::size_t k = 0; k < levels; ++k) {
        const std::vector<int> level = levelRanks(rows, k, m_keys[k]);
        for (std::size_t r = 0; r < rows.size(); ++r)
            ranks[r * levels + k] = level[r];
    }
    std::vector<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype ia, qsizetype ib) {
        const auto a = std::size_t(ia);
        const auto b = std::size_t(ib);
        return compareRows(rows[a].isFolder, rows[b].isFolder, rows[a].uniqueID, rows[b].uniqueID,
                           [&] {
                               for (std::size_t k = 0; k < levels; ++k) {
                                   const int ra = ranks[a * levels + k];
                                   const int rb = ranks[b * levels + k];
                                   if (ra != rb)
                                       return ra < rb ? -1 : 1;
                               }
                               return 0;
                           }) < 0;
    });
    return order;
}

} // namespace cv::mainwindow
