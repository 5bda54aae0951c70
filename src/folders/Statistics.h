#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace cv
{

// One value of the charted field and the number of items that have it.
struct StatisticsEntry {
    QString name;
    int count = 0;
    // What sorting by name orders by; the name itself when empty.
    QString sortName = {};
};

// The three parallel lists of a chart: item counts, "name (count)" labels and plain names.
struct StatisticsResult {
    QList<int> values;
    QStringList texts;
    QStringList textsOnly;

    friend bool operator==(const StatisticsResult&, const StatisticsResult&) = default;
};

enum class StatisticsSortKey {
    FolderCount,    // by item count
    FolderSortName, // by name, plain string comparison
};

// The entries sorted by the key and direction, at most `maxItems` of them; with `groupOthers`
// the last place goes to "Others (%d)" with the summed count of all that did not fit (when that
// sum is not 0). None for no entries.
std::optional<StatisticsResult> statisticsFor(std::vector<StatisticsEntry> entries, int maxItems,
                                              StatisticsSortKey sortKey, bool ascending,
                                              bool groupOthers);

// Chart data of both statistics charts for one field.
struct StatisticsCharts {
    // None when there is nothing to count: the pie then stays empty.
    std::optional<StatisticsResult> pie;
    QList<int> barValues;
    QStringList barTexts;
};

// The pie shows the 14 most frequent (or first by name) values and "Others"; the bar chart the
// first 150 values without "Others", or one unnamed bar of 0 when there is nothing to count.
// Sort order 0 is by count, largest first; any other by name.
StatisticsCharts statisticsChartsFor(const std::vector<StatisticsEntry>& entries, int sortOrder);

inline constexpr int kPieMaxItems = 15;
inline constexpr int kBarMaxItems = 150;

// Which field the statistics chart and the title names it under, from the field the caller
// asked for.
struct StatisticsField {
    QString key;   // the folder key of the charted field
    QString title; // the name in the chart title
};

// How the statistics look up the fields the caller names (the field registry in the product).
struct StatisticsFieldLookups {
    struct FieldRow {
        QString columnKey;
        QString displayName;
    };
    // A user-defined field's name for its meta key ("UDFxUDFx3"); empty when there is none.
    std::function<QString(const QString& metaKey)> userFieldName;
    // The field-name row whose display name is the text, else the one whose metadata key is.
    std::function<std::optional<FieldRow>(const QString& field)> fieldRow;
    // The list column's header for a column key; empty when the column has none.
    std::function<QString(const QString& columnKey)> columnHeader;
};

// Resolves the field to chart. While locked with a current key, the current key stays whatever
// is asked for; an unknown field falls back to `defaultKey`.
StatisticsField resolveStatisticsField(const QString& field, bool locked, const QString& currentKey,
                                       const QString& defaultKey,
                                       const StatisticsFieldLookups& lookups);

// "%@ by %@": the collectibles' name and the field's title.
QString statisticsGraphTitle(const QString& collectiblesName, const QString& fieldTitle);

} // namespace cv
