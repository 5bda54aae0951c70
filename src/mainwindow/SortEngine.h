#pragma once

#include "model/core/SortDescriptor.h"
#include "model/core/Value.h"

#include <QVarLengthArray>
#include <QtGlobal>

#include <span>
#include <vector>

namespace cv::mainwindow
{

// One level of the list's order: the comparison its column or sort-set field names
// ("alphaNumericCompare:" and the like) and the direction.
struct SortKey {
    model::Comparator comparator = model::Comparator::Compare;
    bool ascending = true;
};

// A row as the sort sees it. The caller evaluates each key path once per row and sort, never per
// comparison, so a sort of n rows reads n × keys values instead of n log n × 2 × keys.
struct SortRow {
    // A sort of the whole list makes one row per item: the usual one or two keys live in the row
    // itself rather than in a heap block of their own.
    using Keys = QVarLengthArray<model::Value, 2>;
    Keys keys; // one per SortKey, in the same order; missing keys are nil
    qint64 uniqueID = 0;
    bool isFolder = false;
};

// Orders the rows of the item list for a column sort or a sort-field set. The order is a strict
// weak ordering over every input, so sorting cannot misbehave on gappy or mixed data:
// - folder rows come before item rows and keep the order the folder tree gave them;
// - at each key, a missing value comes before any present one, in either direction; present
//   values of different kinds order by kind, then by the key's comparison;
// - rows equal on every key order by UniqueID, and rows equal on that too keep their order.
class SortEngine
{
public:
    explicit SortEngine(std::vector<SortKey> keys);

    const std::vector<SortKey>& keys() const { return m_keys; }

    // -1, 0 or 1; 0 only for rows equal on every key and on UniqueID.
    int compare(const SortRow& a, const SortRow& b) const;

    // The rows' indexes in display order, the order of compare(). Each level's distinct values
    // are ranked once (texts by prepared keys), so the sort compares small integers: about
    // 50 ms for 100,000 rows over 5,000 titles, 200 ms when every title differs.
    std::vector<qsizetype> sortedOrder(std::span<const SortRow> rows) const;

private:
    int compareKeys(const SortRow& a, const SortRow& b) const;

    std::vector<SortKey> m_keys;
};

} // namespace cv::mainwindow
