#include "editing/FieldNameList.h"

#include "foundation/Alerts.h"
#include "registry/CBApplicationDelegate.h"

#include <algorithm>

namespace cv
{

FieldNameList::FieldNameList(CBApplicationDelegate& registry, Alerts& alerts, QObject* parent)
    : QObject(parent)
    , m_registry(registry)
    , m_alerts(alerts)
{
}

void FieldNameList::fillFieldNames()
{
    m_fieldNames.clear();
    const auto rows = m_registry.fieldNameMetadata();
    rows->forEach([&](const QString& fieldID, const CBFieldNameMetadata& row) {
        if (row.fieldName.isNull())
            return;
        const CBTableColumnMetadata column = m_registry.tableColumnMetadataForKey(row.columnKey);
        if (column.columnHeader.isEmpty())
            return; // a field without a list column cannot show its label anywhere
        // The built-in name is what Restore gives back; a few list columns are headed otherwise
        // ("Publication Date" for "Cover Date") and would mislead here.
        const QString builtIn = m_registry.builtInFieldName(fieldID);
        m_fieldNames.append(
            {fieldID, row.fieldName, builtIn.isEmpty() ? column.columnHeader : builtIn});
    });
    m_sortColumn = Column::FieldName;
    m_sortDescending = false;
    sortList();
}

QString FieldNameList::text(int row, Column column) const
{
    if (row < 0 || row >= count())
        return {};
    const CBFieldName& name = m_fieldNames.at(row);
    return column == Column::FieldName ? name.fieldName : name.originalFieldName;
}

bool FieldNameList::setFieldName(int row, const QString& label)
{
    if (row < 0 || row >= count())
        return false;
    CBFieldName& name = m_fieldNames[row];
    // An empty label would leave list headers blank for this run and is ignored at the next
    // start; the built-in name is what the user gets either way, so show it now.
    const QString value = label.trimmed().isEmpty() ? name.originalFieldName : label;
    if (name.fieldName == value)
        return true;
    name.fieldName = value;
    emit rowChanged(row);
    return true;
}

bool FieldNameList::restoreFieldName(int row)
{
    return setFieldName(row, QString());
}

bool FieldNameList::isRenamed(int row) const
{
    return row >= 0 && row < count() &&
           m_fieldNames.at(row).fieldName != m_fieldNames.at(row).originalFieldName;
}

void FieldNameList::sortByColumn(Column column)
{
    if (column == m_sortColumn) {
        m_sortDescending = !m_sortDescending;
    } else {
        m_sortColumn = column;
        m_sortDescending = false;
    }
    sortList();
}

void FieldNameList::sortList()
{
    const Column column = m_sortColumn;
    const bool descending = m_sortDescending;
    const auto key = [column](const CBFieldName& name) -> const QString& {
        return column == Column::FieldName ? name.fieldName : name.originalFieldName;
    };
    // Stable, with the field id as the last resort, so equal labels keep one fixed order.
    std::stable_sort(m_fieldNames.begin(), m_fieldNames.end(),
                     [&](const CBFieldName& a, const CBFieldName& b) {
                         int order = QString::compare(key(a), key(b), Qt::CaseInsensitive);
                         if (order == 0)
                             order = QString::compare(a.fieldID, b.fieldID);
                         return descending ? order > 0 : order < 0;
                     });
    emit listReset();
}

bool FieldNameList::storeFieldNames()
{
    for (const CBFieldName& name : std::as_const(m_fieldNames)) {
        if (m_registry.fieldNameMetadataForKey(name.fieldID).fieldName != name.fieldName)
            m_registry.setFieldNameMetadataForKey(name.fieldID, name.fieldName);
    }
    if (m_registry.storeFieldNameMetadata())
        return true;
    const QString path = m_registry.fieldNamesFilePath();
    m_alerts.inform(QStringLiteral("Field Names"),
                    QStringLiteral("The field names could not be saved to \"%1\". They apply "
                                   "until you quit; check that the folder can be written to.")
                        .arg(path),
                    AlertStyle::Warning);
    return false;
}

} // namespace cv

#include "moc_FieldNameList.cpp"
