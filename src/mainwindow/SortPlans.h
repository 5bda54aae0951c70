#pragma once

#include "folders/CBTableColumn.h"
#include "mainwindow/SortEngine.h"
#include "registry/MetadataRows.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What the item list sorts by, from the column rows, the stored sort preferences and sort-field
// sets: one key path and comparison per level. The list model evaluates each key path once per
// row and hands the values to a SortEngine.
//
// A sort reads a column's sort key path from the row's item. Where a column's binding and sort
// paths share their first part (every column of the product) that is the value the column's
// own descriptor reaches; and a sort path of one part under a two-part binding, or of three
// parts, is still read whole instead of yielding nothing and leaving the column unsorted.
namespace cv::mainwindow
{

struct SortField {
    QString keyPath;
    SortKey key;
    friend bool operator==(const SortField& a, const SortField& b)
    {
        return a.keyPath == b.keyPath && a.key.comparator == b.key.comparator &&
               a.key.ascending == b.key.ascending;
    }
};

namespace SortPlans
{

inline constexpr char kSelfKey[] = "self";
inline constexpr char kColumnKeySuffix[] = "_columnKey";
inline constexpr char kCustomSort[] = "custom";
inline constexpr char kTitleKey[] = "Title";

// The key of a column's sort prototype, which a header click stores as the list sort
// ("kPreferencesListTableSort"): "self" for the first column and for user-defined fields, else
// the binding key path followed by "_columnKey" ("Age.DisplayName_columnKey").
QString prototypeKey(const CBTableColumnMetadata& row, bool isFirstColumn);

// The sort of a header click on a column.
SortField columnSort(const CBTableColumnMetadata& clicked, bool ascending);

// The sort the stored preferences name: the stored list sort key, its direction and the row of
// the stored header column (the all-zero row when the header has none). A key that is no
// prototype key ("Title") sorts its own texts alphanumerically; a header without a row falls
// back to the titles. Nothing for no key, and for "custom", where the sort-field set decides.
std::optional<SortField> storedSort(const QString& storedKey, bool ascending,
                                    const CBTableColumnMetadata& headerRow);

using ColumnRowLookup = std::function<CBTableColumnMetadata(const QString& columnKey)>;

// A sort-field set's levels in set order, each column with its own direction; keys without a
// row are left out.
std::vector<SortField> sortSetFields(const QList<CBTableColumn>& columns,
                                     const ColumnRowLookup& rowForKey);

// The order of a list that has no sort of its own yet (a new collection, or one whose sort was
// never chosen): by series, then issue number, both ascending, as a collector shelves comics.
std::vector<SortField> defaultSort(const ColumnRowLookup& rowForKey);

// The engine over the fields' keys, in the same order.
SortEngine engineFor(const std::vector<SortField>& fields);

} // namespace SortPlans

} // namespace cv::mainwindow
