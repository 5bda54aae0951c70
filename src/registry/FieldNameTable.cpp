#include "registry/FieldNameTable.h"

namespace cv
{

namespace
{

CBFieldNameMetadata rowOrNull(const CBFieldNameMetadata* row)
{
    return row ? *row : CBFieldNameMetadataNull;
}

// Qt counts a nil text equal to an empty one; a field the row does not have must never match, or
// an empty key would find the first row without a metadata or alternate column key.
bool sameText(const QString& field, const QString& wanted)
{
    return !field.isNull() && !wanted.isNull() && field == wanted;
}

} // namespace

FieldNameTable::FieldNameTable()
    : m_rows(std::make_shared<const Rows>())
{
}

void FieldNameTable::build(std::span<const CBFieldNameMetadata> rows, const QVariantMap& labels)
{
    auto table = std::make_shared<Rows>(rows.size());
    m_labelsWithoutRow.clear();
    m_builtInNames.clear();
    for (auto label = labels.cbegin(); label != labels.cend(); ++label) {
        if (label->typeId() == QMetaType::QString)
            m_labelsWithoutRow.insert(label.key(), *label);
    }
    for (CBFieldNameMetadata row : rows) {
        m_labelsWithoutRow.remove(row.fieldID);
        m_builtInNames.insert(row.fieldID, row.fieldName);
        const QVariant label = labels.value(row.fieldID);
        if (label.typeId() == QMetaType::QString && !label.toString().isEmpty())
            row.fieldName = label.toString();
        table->insert(row.fieldID, row);
    }
    {
        const std::lock_guard lock(m_rowsMutex);
        m_rows = std::move(table);
    }
    m_built = true;
}

std::shared_ptr<const FieldNameTable::Rows> FieldNameTable::snapshot() const
{
    const std::lock_guard lock(m_rowsMutex);
    return m_rows;
}

CBFieldNameMetadata FieldNameTable::forKey(const QString& fieldID) const
{
    return snapshot()->value(fieldID, CBFieldNameMetadataNull);
}

CBFieldNameMetadata FieldNameTable::forFieldName(const QString& fieldName) const
{
    return rowOrNull(snapshot()->findIf(
        [&](const CBFieldNameMetadata& row) { return sameText(row.fieldName, fieldName); }));
}

CBFieldNameMetadata FieldNameTable::forColumnKey(const QString& columnKey) const
{
    return rowOrNull(snapshot()->findIf([&](const CBFieldNameMetadata& row) {
        return !row.fieldName.isNull() &&
               (sameText(row.columnKey, columnKey) || sameText(row.alternateColumnKey, columnKey));
    }));
}

CBFieldNameMetadata FieldNameTable::forMetaDataKey(const QString& metadataKey) const
{
    return rowOrNull(snapshot()->findIf([&](const CBFieldNameMetadata& row) {
        return !row.fieldName.isNull() && sameText(row.metadataKey, metadataKey);
    }));
}

bool FieldNameTable::rename(const QString& fieldID, const QString& fieldName)
{
    // Renames come from the main thread one at a time; the lock makes a concurrent one wait
    // instead of losing either change.
    const std::lock_guard lock(m_rowsMutex);
    const CBFieldNameMetadata* row = m_rows->find(fieldID);
    if (!row || row->fieldName.isNull())
        return false;
    auto renamed = std::make_shared<Rows>(*m_rows);
    CBFieldNameMetadata changed = *row;
    // A nil name would make the row vanish from the scanning lookups; keep it a text.
    changed.fieldName = fieldName.isNull() ? QStringLiteral("") : fieldName;
    renamed->insert(fieldID, changed);
    m_rows = std::move(renamed);
    return true;
}

QVariantMap FieldNameTable::labels() const
{
    QVariantMap result = m_labelsWithoutRow;
    snapshot()->forEach([&](const QString& key, const CBFieldNameMetadata& row) {
        if (!row.fieldName.isNull())
            result.insert(key, row.fieldName);
    });
    return result;
}

} // namespace cv
