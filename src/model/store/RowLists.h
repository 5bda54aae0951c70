#pragma once

// Rows named in one query as a bound list: the batch reads of prefetching and of merging another
// context's save prepare one statement text for any number of rows.

#include <QLatin1StringView>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace cv::model::rowlists
{

// Rows named in one query: far below SQLite's limits on statement length, large enough that a
// page of items takes one query per relationship.
inline constexpr std::size_t kRowsPerQuery = 500;

// The rows as one bound JSON array, read by json_each: one statement text for any number of
// rows, so each query is prepared once rather than once per page.
inline QString rowList(std::span<const qint64> rows)
{
    // Digits written in place: a number text per row would be an allocation per row.
    std::string list;
    list.reserve(rows.size() * 8 + 2);
    list += '[';
    for (const qint64 row : rows) {
        if (list.size() > 1)
            list += ',';
        char digits[24];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), row);
        list.append(digits, written.ptr);
    }
    list += ']';
    return QString::fromLatin1(list.data(), qsizetype(list.size()));
}

// The listed rows drive the query, each found through an index: "IN (SELECT ... json_each)"
// would build and drop a temporary index of the list on every run. The list must hold each row
// once, or the rows it finds come twice.
inline constexpr QLatin1StringView kListedRows("json_each(?) j CROSS JOIN");

template <class T, class Visit>
void inChunks(const std::vector<T>& items, Visit visit)
{
    for (std::size_t first = 0; first < items.size(); first += kRowsPerQuery) {
        const std::size_t count = std::min(kRowsPerQuery, items.size() - first);
        visit(std::span<const T>(items.data() + first, count));
    }
}

} // namespace cv::model::rowlists
