#pragma once

// Rows named in one query as a bound list: the batch reads of prefetching and of merging another
// context's save prepare one statement text for any number of rows.

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <bit>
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

// Rows that each bring values of their own, bound as the rows of a VALUES list (the row's id,
// then its values): typed binds keep every value's bytes as a statement of its own would.
// A list has one of a few sizes, its rows past the last given left NULL (they match no row),
// so that a save prepares a handful of statement texts whatever its number of rows.
inline constexpr std::size_t kValueRowsPerQuery = 256;

inline std::size_t valueRowsFor(std::size_t rows)
{
    return std::bit_ceil(std::max<std::size_t>(rows, 2));
}

// "(?, ?), (?, ?)": `rows` rows of `columns` parameters each.
inline QString valueRows(std::size_t rows, std::size_t columns)
{
    QString row(QLatin1Char('('));
    for (std::size_t c = 0; c < columns; ++c)
        row += c == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    row += QLatin1Char(')');
    QStringList list(qsizetype(rows), row);
    return list.join(QStringLiteral(", "));
}

template <class T, class Visit>
void inChunks(const std::vector<T>& items, Visit visit)
{
    for (std::size_t first = 0; first < items.size(); first += kRowsPerQuery) {
        const std::size_t count = std::min(kRowsPerQuery, items.size() - first);
        visit(std::span<const T>(items.data() + first, count));
    }
}

} // namespace cv::model::rowlists
