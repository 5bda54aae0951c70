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
    return index < std::size_t(row.keys.size()) ? row.keys[index] : missing;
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

// The distinct present values of one level, and for each row the index of its value there (-1
// for a missing one).
struct DistinctValues {
    std::vector<const model::Value*> values;
    std::vector<int> ofRow;
};

DistinctValues distinctValues(std::span<const SortRow> rows, std::size_t level)
{
    DistinctValues result;
    result.ofRow.assign(rows.size(), -1);
    QHash<model::Value, int> indexOf;
    indexOf.reserve(qsizetype(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const model::Value& value = keyAt(rows[r], level);
        if (value.isNil())
            continue;
        auto at = indexOf.constFind(value);
        if (at == indexOf.cend()) {
            at = indexOf.insert(value, int(result.values.size()));
            result.values.push_back(&value);
        }
        result.ofRow[r] = *at;
    }
    return result;
}

// Ranks of the texts among the values under the alphanumeric comparison, all at once; -1 for
// values that are no text.
std::vector<int> alphaNumericTextRanks(const std::vector<const model::Value*>& values)
{
    std::vector<std::size_t> textAt;
    std::vector<AlphaNumericKey> texts;
    for (std::size_t v = 0; v < values.size(); ++v) {
        if (values[v]->isString()) {
            textAt.push_back(v);
            texts.emplace_back(values[v]->stringRef());
        }
    }
    std::vector<int> result(values.size(), -1);
    const std::vector<int> ranks = AlphaNumericKey::ranks(texts);
    for (std::size_t t = 0; t < textAt.size(); ++t)
        result[textAt[t]] = ranks[t];
    return result;
}

// Dense ascending ranks of the values: values the comparison cannot tell apart ("Issue 9" and
// "issue 09") share one.
std::vector<int> valueRanks(const std::vector<const model::Value*>& values,
                            model::Comparator comparator)
{
    const std::vector<int> textRank = comparator == model::Comparator::AlphaNumericCompare
                                          ? alphaNumericTextRanks(values)
                                          : std::vector<int>(values.size(), -1);
    const SortKey ascending{comparator, true};
    const auto compareValues = [&](std::size_t a, std::size_t b) {
        if (textRank[a] >= 0 && textRank[b] >= 0)
            return textRank[a] < textRank[b] ? -1 : (textRank[b] < textRank[a] ? 1 : 0);
        return compareLevel(*values[a], *values[b], ascending);
    };
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return compareValues(a, b) < 0; });
    std::vector<int> rankOf(values.size());
    int rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && compareValues(order[i - 1], order[i]) != 0)
            ++rank;
        rankOf[order[i]] = rank;
    }
    return rankOf;
}

// Each row's place among the distinct values of one level, with the direction folded in; -1 for
// a missing value, which comes first. The distinct values are few next to the rows in most
// lists (series, publishers, pick-list values); each is compared here once, and the sort itself
// compares small integers.
std::vector<int> levelRanks(std::span<const SortRow> rows, std::size_t level, const SortKey& key)
{
    const DistinctValues distinct = distinctValues(rows, level);
    const std::vector<int> rankOf = valueRanks(distinct.values, key.comparator);
    const int highest = rankOf.empty() ? 0 : *std::max_element(rankOf.begin(), rankOf.end());
    std::vector<int> ranks(rows.size(), -1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (const int d = distinct.ofRow[r]; d >= 0) {
            const int ascendingRank = rankOf[std::size_t(d)];
            ranks[r] = key.ascending ? ascendingRank : highest - ascendingRank;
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
