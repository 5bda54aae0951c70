/*
 * Turns clicked columns, stored sort keys and sort-set columns into sort fields, each pairing a
 * key path with a comparator and direction. Header sorts and sort sets both go through columnSort,
 * so a column orders alike in either. engineFor passes on only the comparators and directions, so
 * rows must carry their values in field order.
 */
#include "mainwindow/SortPlans.h"

namespace cv::mainwindow::SortPlans
{

namespace
{

model::Comparator comparatorOf(const QString& selector)
{
    // A selector that names no comparator falls back to Compare.
    return model::SortDescriptor::comparatorNamed(selector).value_or(model::Comparator::Compare);
}

bool isUserDefinedBinding(const QString& bindingKeyPath)
{
    return bindingKeyPath.contains(u"UDFxUDFx");
}

SortField titleSort(bool ascending)
{
    return {QString::fromLatin1(kTitleKey), {model::Comparator::AlphaNumericCompare, ascending}};
}

} // namespace

QString prototypeKey(const CBTableColumnMetadata& row, bool isFirstColumn)
{
    // These columns share one key, so only the header row passed to storedSort tells them apart
    // later.
    if (isFirstColumn || isUserDefinedBinding(row.columnBindingKeyPath))
        return QString::fromLatin1(kSelfKey);
    return row.columnBindingKeyPath + QLatin1StringView(kColumnKeySuffix);
}

SortField columnSort(const CBTableColumnMetadata& clicked, bool ascending)
{
    return {clicked.columnSortKeyPath, {comparatorOf(clicked.columnSortSelector), ascending}};
}

std::optional<SortField> storedSort(const QString& storedKey, bool ascending,
                                    const CBTableColumnMetadata& headerRow)
{
    if (storedKey.isEmpty() || storedKey == QLatin1StringView(kCustomSort))
        return std::nullopt;
    const bool prototype = storedKey == QLatin1StringView(kSelfKey) ||
                           storedKey.endsWith(QLatin1StringView(kColumnKeySuffix));
    // A plain key path brings no column to name a comparator, so it sorts alphanumerically.
    if (!prototype)
        return SortField{storedKey, {model::Comparator::AlphaNumericCompare, ascending}};
    // The prototype key is no sort path itself; without its header row, the title stands in.
    if (CBTableColumnMetadataIsNull(headerRow))
        return titleSort(ascending);
    return columnSort(headerRow, ascending);
}

std::vector<SortField> sortSetFields(const QList<CBTableColumn>& columns,
                                     const ColumnRowLookup& rowForKey)
{
    std::vector<SortField> fields;
    for (const CBTableColumn& column : columns) {
        const CBTableColumnMetadata row = rowForKey(column.columnKey());
        // Unknown columns drop out, so the result can be shorter or empty.
        if (CBTableColumnMetadataIsNull(row))
            continue;
        fields.push_back(columnSort(row, column.ascending()));
    }
    return fields;
}

std::vector<SortField> defaultSort(const ColumnRowLookup& rowForKey)
{
    const QList<CBTableColumn> columns{
        CBTableColumn::tableColumnWithKey(QStringLiteral("Series"), true, true),
        CBTableColumn::tableColumnWithKey(QStringLiteral("Issue"), true, true)};
    return sortSetFields(columns, rowForKey);
}

SortEngine engineFor(const std::vector<SortField>& fields)
{
    std::vector<SortKey> keys;
    keys.reserve(fields.size());
    for (const SortField& field : fields)
        keys.push_back(field.key);
    return SortEngine(std::move(keys));
}

} // namespace cv::mainwindow::SortPlans
