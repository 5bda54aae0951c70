/*
 * Prepares the data of the statistics charts and resolves which field they show.
 * statisticsChartsFor runs statisticsFor twice on copies of the same entries, once for the pie
 * with a collected remainder and once for the bars without; each run sorts, cuts off the tail and
 * formats the rest. Choosing the field is a separate step that relies on lookup functions passed
 * in by the caller, any of which may be unset.
 */
#include "folders/Statistics.h"

#include <algorithm>

namespace cv
{

namespace
{

constexpr char kUserFieldMetadataMarker[] = "dfUDFxUDFx";
constexpr char kUserFieldMetaKeyMarker[] = "UDFxUDFx";

void sortEntries(std::vector<StatisticsEntry>& entries, StatisticsSortKey sortKey, bool ascending)
{
    // Stable, so that equal counts keep the folders' own order.
    std::stable_sort(entries.begin(), entries.end(),
                     [sortKey, ascending](const StatisticsEntry& a, const StatisticsEntry& b) {
                         // Descending order swaps the operands instead of negating the result. A
                         // negated comparison would call equal entries smaller than each other,
                         // which std::stable_sort does not allow.
                         const StatisticsEntry& first = ascending ? a : b;
                         const StatisticsEntry& second = ascending ? b : a;
                         if (sortKey == StatisticsSortKey::FolderCount)
                             return first.count < second.count;
                         const QString& x = first.sortName.isEmpty() ? first.name : first.sortName;
                         const QString& y =
                             second.sortName.isEmpty() ? second.name : second.sortName;
                         return x.compare(y) < 0;
                     });
}

} // namespace

std::optional<StatisticsResult> statisticsFor(std::vector<StatisticsEntry> entries, int maxItems,
                                              StatisticsSortKey sortKey, bool ascending,
                                              bool groupOthers)
{
    if (entries.empty())
        return std::nullopt;
    sortEntries(entries, sortKey, ascending);
    // One place is reserved for "Others": with a limit of 15, 14 entries stay, and a 15th goes
    // into "Others" even if it is alone there. The lower bound of 0 matters because a negative
    // `keep` would let the loop below pop from an empty vector.
    const qsizetype keep = std::max(0, groupOthers ? maxItems - 1 : maxItems);
    int othersSum = 0;
    while (qsizetype(entries.size()) > keep) {
        othersSum += entries.back().count;
        entries.pop_back();
    }
    StatisticsResult result;
    for (const StatisticsEntry& entry : entries) {
        result.values.append(entry.count);
        // Passing both strings in one call fills the places in a single pass, so a "%2" inside a
        // folder's name is left as it is.
        result.texts.append(
            QStringLiteral("%1 (%2)").arg(entry.name, QString::number(entry.count)));
        result.textsOnly.append(entry.name);
    }
    if (groupOthers && othersSum != 0) {
        result.values.append(othersSum);
        result.texts.append(QStringLiteral("Others (%1)").arg(othersSum));
        result.textsOnly.append(QStringLiteral("Others"));
    }
    return result;
}

StatisticsCharts statisticsChartsFor(const std::vector<StatisticsEntry>& entries, int sortOrder)
{
    const bool byCount = sortOrder == 0;
    const StatisticsSortKey key =
        byCount ? StatisticsSortKey::FolderCount : StatisticsSortKey::FolderSortName;
    const bool ascending = !byCount;

    StatisticsCharts charts;
    charts.pie = statisticsFor(entries, kPieMaxItems, key, ascending, true);
    // This is empty only for empty `entries`, never because of the limit, so the fallback below
    // means that nothing was counted.
    const std::optional<StatisticsResult> bars =
        statisticsFor(entries, kBarMaxItems, key, ascending, false);
    if (bars) {
        charts.barValues = bars->values;
        charts.barTexts = bars->textsOnly;
    } else {
        charts.pie.reset();
        charts.barValues = {0};
        charts.barTexts = {QString()};
    }
    return charts;
}

StatisticsField resolveStatisticsField(const QString& field, bool locked, const QString& currentKey,
                                       const QString& defaultKey,
                                       const StatisticsFieldLookups& lookups)
{
    // The key doubles as the title here, and no lookup is made.
    if (locked && !currentKey.isEmpty())
        return {currentKey, currentKey};
    if (field.isEmpty())
        return {defaultKey, field};

    QString columnKey = field;
    QString title = field;
    if (field.contains(QLatin1StringView(kUserFieldMetadataMarker))) {
        // The result drops the leading "df" as well: "dfUDFxUDFx3" becomes "UDFxUDFx3", the form
        // the name lookup expects. Without a name, the title stays as the caller gave it.
        columnKey.replace(QLatin1StringView(kUserFieldMetadataMarker),
                          QLatin1StringView(kUserFieldMetaKeyMarker));
        const QString name = lookups.userFieldName ? lookups.userFieldName(columnKey) : QString();
        if (!name.isEmpty())
            title = name;
    } else if (lookups.fieldRow) {
        if (const auto row = lookups.fieldRow(field)) {
            columnKey = row->columnKey;
            title = row->displayName;
        }
    }
    // Only a prefix is removed, so "dfSeries" becomes "Series". This must follow the row lookup,
    // which may have replaced the key with one that has the prefix.
    if (columnKey.startsWith(u"df"))
        columnKey.remove(0, 2);
    // The header becomes the resulting key. If there is none, the chart uses `defaultKey` while
    // the title still names the field that was found.
    const QString header = lookups.columnHeader ? lookups.columnHeader(columnKey) : QString();
    return {header.isEmpty() ? defaultKey : header, title};
}

QString statisticsGraphTitle(const QString& collectiblesName, const QString& fieldTitle)
{
    return QStringLiteral("%1 by %2").arg(collectiblesName, fieldTitle);
}

} // namespace cv
