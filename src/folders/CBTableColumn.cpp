/*
 * Holds one column of a set: makes and copies it, works out its header text and converts it to and
 * from an archive. The header is looked up in the registry on each call and never stored, so it
 * follows renamed fields. The checked state is not archived. Decoding insists on a column key but
 * tolerates a missing direction or a bad width.
 */
#include "folders/CBTableColumn.h"

#include "folders/ArchiveCoding.h"
#include "foundation/CBDebugger.h"
#include "registry/CBApplicationDelegate.h"

#include <cmath>
#include <limits>

namespace cv
{

namespace
{

const QLatin1StringView kColumnKey{"columnKey"};
const QLatin1StringView kWidth{"width"};
const QLatin1StringView kAscending{"ascending"};

// Marks a column key as naming a user-defined field.
const QLatin1StringView kColumnUserDefinedMark{"UDFxUDFx"};

// Joins the two without a separator, so a space between them has to be part of the prefix.
QString columnKeyWithPrefix(const QString& prefix, const QString& text)
{
    return prefix.isEmpty() ? text : prefix + text;
}

} // namespace

CBTableColumn CBTableColumn::tableColumnWithKey(const QString& columnKey, bool checked,
                                                bool ascending)
{
    CBTableColumn column;
    column.m_columnKey = columnKey;
    column.m_isChecked = checked;
    column.m_ascending = ascending;
    return column;
}

// The factory sets no width, so the copy of a column 120 points wide starts again at 0.
CBTableColumn CBTableColumn::copy() const
{
    return tableColumnWithKey(m_columnKey, m_isChecked, m_ascending);
}

QString CBTableColumn::displayName(const CBApplicationDelegate* registry) const
{
    // The null row lets the code below read header and prefix without asking for the registry
    // again.
    const CBTableColumnMetadata row =
        registry ? registry->tableColumnMetadataForKey(m_columnKey) : CBTableColumnMetadataNull;
    if (registry) {
        // A renamed field shows the user's label, not the header the row was built with.
        const QString label = registry->fieldNameMetadataForColumnKey(m_columnKey).fieldName;
        if (!label.isEmpty())
            return columnKeyWithPrefix(row.prefix, label);
    }
    // The header of a user-defined field is returned as it stands: without the row's prefix and,
    // when empty, without a debug line.
    if (m_columnKey.contains(kColumnUserDefinedMark))
        return row.columnHeader;
    if (row.columnHeader.isEmpty()) {
        CV_DEBUG(QStringLiteral("Column: \"%1\" has no header").arg(m_columnKey));
        return {};
    }
    return columnKeyWithPrefix(row.prefix, row.columnHeader);
}

QString CBTableColumn::description() const
{
    // Both values go into one arg() call, so a "%2" inside a column key is not taken for a
    // placeholder.
    return QStringLiteral("CBTableColumn - %1 - %2")
        .arg(m_columnKey, m_isChecked ? QStringLiteral("Yes") : QStringLiteral("No"));
}

QVariantMap CBTableColumn::encodeWithCoder() const
{
    QVariantMap archive = ArchiveCoding::objectOfClass(kClassName);
    archive.insert(QString(kColumnKey), m_columnKey);
    archive.insert(QString(kWidth), double(m_width));
    archive.insert(QString(kAscending), m_ascending);
    return archive;
}

std::optional<CBTableColumn> CBTableColumn::initWithCoder(const QVariant& archived)
{
    const auto reader = ArchiveCoding::ObjectReader::open(archived, kClassName);
    if (!reader)
        return std::nullopt;
    const auto key = reader->string(kColumnKey);
    if (!key || key->isEmpty()) {
        CV_DEBUG(QStringLiteral("Archived CBTableColumn dropped: it has no column key"));
        return std::nullopt;
    }
    CBTableColumn column =
        tableColumnWithKey(*key, true, reader->boolean(kAscending).value_or(false));
    const double width = reader->real(kWidth).value_or(0);
    // Checked as a double before narrowing, because converting a value outside the range of float
    // is undefined. 1e39 is refused, as float ends near 3.4e38, and so are negative values,
    // infinities and NaN. A missing width reads as 0 and passes.
    if (std::isfinite(width) && width >= 0 && width <= std::numeric_limits<float>::max()) {
        column.m_width = float(width);
    } else {
        // A table cannot be laid out with such a width; the column keeps its own.
        CV_DEBUG(
            QStringLiteral("Archived CBTableColumn \"%1\": width %2 dropped").arg(*key).arg(width));
    }
    return column;
}

} // namespace cv
