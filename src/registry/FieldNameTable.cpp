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
    m_rows.store(std::move(table));
    m_built = true;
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
    std::shared_ptr<const Rows> current = m_rows.load();
    for (;;) {
        const CBFieldNameMetadata* row = current->find(fieldID);
        if (!row || row->fieldName.isNull())
            return false;
        auto renamed = std::make_shared<Rows>(*current);
        CBFieldNameMetadata changed = *row;
        // A nil name would make the row vanish from the scanning lookups; keep it a text.
        changed.fieldName = fieldName.isNull() ? QStringLiteral("") : fieldName;
        renamed->insert(fieldID, changed);
        std::shared_ptr<const Rows> replacement = std::move(renamed);
        if (m_rows.compare_exchange_weak(current, replacement))
            return true;
    }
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
