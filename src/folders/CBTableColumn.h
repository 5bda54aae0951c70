#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace cv
{

class CBApplicationDelegate;

// One entry of a column or sort-field set: the list column's key with its stored width, and the
// direction when the set sorts. Columns are values; a set owns copies.
class CBTableColumn
{
public:
    static constexpr QLatin1StringView kClassName{"CBTableColumn"};

    CBTableColumn() = default;

    // A new column without a stored width.
    static CBTableColumn tableColumnWithKey(const QString& columnKey, bool checked, bool ascending);

    // The same field, state and direction for another set; the width stays with this table.
    CBTableColumn copy() const;

    // The column's header text: the user's current label of the field when the field names know
    // the key, else the list-column row's header; null, with a debug line, when there is none.
    // Without a registry there is no header.
    QString displayName(const CBApplicationDelegate* registry) const;

    QString description() const;

    // The column's own archive: "columnKey", "width" (a real) and "ascending".
    QVariantMap encodeWithCoder() const;
    // The archived column, always checked; nothing, with a debug line, when the entry is not a
    // column or has no key. A width of the wrong kind is dropped and the column kept.
    static std::optional<CBTableColumn> initWithCoder(const QVariant& archived);

    const QString& columnKey() const { return m_columnKey; }
    void setColumnKey(const QString& columnKey) { m_columnKey = columnKey; }
    // In points; 0 means none stored.
    float width() const { return m_width; }
    void setWidth(float width) { m_width = width; }
    bool isChecked() const { return m_isChecked; }
    void setIsChecked(bool checked) { m_isChecked = checked; }
    bool ascending() const { return m_ascending; }
    void setAscending(bool ascending) { m_ascending = ascending; }

    friend bool operator==(const CBTableColumn&, const CBTableColumn&) = default;

private:
    QString m_columnKey;
    float m_width = 0;
    bool m_isChecked = false;
    bool m_ascending = false;
};

} // namespace cv
