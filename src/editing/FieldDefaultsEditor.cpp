/*
 * Builds the list of editable new-item defaults from two constant tables, then reads and writes
 * their values in UserDefaults. The constructor matches each layout row with the registry's
 * metadata and fills m_fields; the getters and setters work by defaults key. The setters turn
 * blank, zero, false or out-of-range input into an invalid QVariant and pass through store, which
 * writes and signals only on a difference. None of them calls synchronize, so the caller does that
 * separately.
 */
#include "editing/FieldDefaultsEditor.h"

#include "document/UserDefaults.h"
#include "editing/NewItemDefaults.h"
#include "registry/CBApplicationDelegate.h"

namespace cv
{

namespace
{

using Kind = FieldDefaultField::Kind;

// The window's layout: which field each default belongs to (its label comes from the user's
// field names) and the control that edits it.
struct LayoutRow {
    const char* defaultsKey;
    const char* fieldID;
    Kind kind;
};

// Rows become fields in this order. The kind given here counts only when the registry names no
// lookup entity for the default.
constexpr LayoutRow kLayout[] = {
    {"kFieldDefaultSeries", "101", Kind::PickList},
    {"kFieldDefaultPublisher", "110", Kind::PickList},
    {"kFieldDefaultGenre", "119", Kind::PickList},
    {"kFieldDefaultFormat", "115", Kind::PickList},
    {"kFieldDefaultColor", "118", Kind::PickList},
    {"kFieldDefaultAge", "128", Kind::PickList},
    {"kFieldDefaultCountry", "129", Kind::PickList},
    {"kFieldDefaultLanguage", "130", Kind::PickList},
    {"kFieldDefaultCondition", "136", Kind::PickList},
    {"kFieldDefaultStore", "135", Kind::PickList},
    {"kFieldDefaultOwner", "131", Kind::PickList},
    {"kFieldDefaultLocation", "132", Kind::PickList},
    {"kFieldDefaultCollectionStatus", "120", Kind::CollectionStatus},
    {"kFieldDefaultRating", "123", Kind::Rating},
    {"kFieldDefaultReadIt", "140", Kind::Flag},
    {"kFieldDefaultReadTimes", "141", Kind::Count},
};

struct TodaySwitch {
    const char* defaultsKey;
    const char* fieldID;
    const char* fallback;
};

constexpr TodaySwitch kTodaySwitches[] = {
    {NewItemKeys::kSetPurchaseDate, "133", "Purchase Date"},
    {NewItemKeys::kSetViewingDate, "139", "Reading Date"},
};

QString labelOf(const CBApplicationDelegate& registry, const char* fieldID, const QString& fallback)
{
    const QString name = registry.fieldNameMetadataForKey(QString::fromLatin1(fieldID)).fieldName;
    return name.isEmpty() ? fallback : name;
}

} // namespace

FieldDefaultsEditor::FieldDefaultsEditor(const CBApplicationDelegate& registry,
                                         document::UserDefaults& defaults,
                                         PickListNames pickListNames, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_pickListNames(std::move(pickListNames))
{
    for (const LayoutRow& layout : kLayout) {
        const QString key = QString::fromLatin1(layout.defaultsKey);
        const CBFieldDefaultMetadata row = registry.fieldDefaultMetadataForKey(key);
        if (CBFieldDefaultMetadataIsNull(row))
            continue; // a product without this default
        FieldDefaultField field;
        field.defaultsKey = key;
        field.label = labelOf(registry, layout.fieldID, row.propertyKey);
        // A lookup entity overrides the table: a Kind::Count row that has one becomes
        // Kind::PickList.
        field.kind = row.lookupEntity.isEmpty() ? layout.kind : Kind::PickList;
        field.lookupEntity = row.lookupEntity;
        m_fields.append(field);
    }
    // These come last and skip the metadata check, so both switches are present whatever the
    // registry holds. With no field name for 133, the label is "Set Purchase Date to today".
    for (const TodaySwitch& today : kTodaySwitches) {
        const QString date = labelOf(registry, today.fieldID, QString::fromLatin1(today.fallback));
        m_fields.append({QString::fromLatin1(today.defaultsKey),
                         QStringLiteral("Set %1 to today").arg(date),
                         Kind::TodaySwitch,
                         {}});
    }
}

QVariant FieldDefaultsEditor::value(const QString& defaultsKey) const
{
    return m_defaults.value(defaultsKey);
}

QString FieldDefaultsEditor::text(const QString& defaultsKey) const
{
    const QString stored = m_defaults.stringValue(defaultsKey);
    return stored.isNull() ? QString("") : stored;
}

int FieldDefaultsEditor::number(const QString& defaultsKey) const
{
    return m_defaults.intValue(defaultsKey);
}

bool FieldDefaultsEditor::flag(const QString& defaultsKey) const
{
    return m_defaults.boolValue(defaultsKey);
}

int FieldDefaultsEditor::collectionStatus() const
{
    const QString key = QStringLiteral("kFieldDefaultCollectionStatus");
    // 0 is a valid status, so the key's presence is checked first to tell an unset default from a
    // stored 0.
    if (!m_defaults.contains(key))
        return -1;
    const int status = m_defaults.intValue(key);
    // The number of titles is the bound: with four titles, 0 to 3 pass and 4 gives -1.
    return status >= 0 && status < collectionStatusTitles().size() ? status : -1;
}

void FieldDefaultsEditor::setText(const QString& defaultsKey, const QString& text)
{
    // Text of spaces only counts as blank, and " Blue " is stored as "Blue".
    const QString trimmed = text.trimmed();
    store(defaultsKey, trimmed.isEmpty() ? QVariant() : QVariant(trimmed));
}

void FieldDefaultsEditor::setNumber(const QString& defaultsKey, int number)
{
    // 0 and negative numbers are not stored as numbers, so a count written here is at least 1.
    store(defaultsKey, number > 0 ? QVariant(qint64(number)) : QVariant());
}

void FieldDefaultsEditor::setFlag(const QString& defaultsKey, bool on)
{
    store(defaultsKey, on ? QVariant(true) : QVariant());
}

void FieldDefaultsEditor::setCollectionStatus(int status)
{
    // Accepts whatever collectionStatus returns: its -1 falls outside the range and becomes an
    // invalid QVariant.
    const bool known = status >= 0 && status < collectionStatusTitles().size();
    store(QStringLiteral("kFieldDefaultCollectionStatus"),
          known ? QVariant(qint64(status)) : QVariant());
}

QStringList FieldDefaultsEditor::pickListValues(const QString& entity) const
{
    // An unset callback yields an empty list instead of being called.
    return m_pickListNames ? m_pickListNames(entity) : QStringList();
}

bool FieldDefaultsEditor::synchronize()
{
    return m_defaults.synchronize();
}

void FieldDefaultsEditor::store(const QString& defaultsKey, const QVariant& value)
{
    // Returning before the signal means that setting an equal value again does not emit
    // valueChanged.
    if (m_defaults.userValue(defaultsKey) == value)
        return;
    m_defaults.setValue(defaultsKey, value);
    emit valueChanged(defaultsKey);
}

} // namespace cv

#include "moc_FieldDefaultsEditor.cpp"
