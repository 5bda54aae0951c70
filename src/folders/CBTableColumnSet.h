#pragma once

#include "folders/CBTableColumn.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace cv
{

class CBApplicationDelegate;
class PreferenceStore;

// A named, ordered set of list columns with their widths, or of sort fields with their
// directions. Sets are values: every read decodes new ones from the stored archive, every save
// archives the whole set again. The stored dictionary of each kind maps a set's UUID to its
// archive.
class CBTableColumnSet
{
public:
    static constexpr QLatin1StringView kClassName{"CBTableColumnSet"};

    // Which stored dictionary a set belongs to. Not archived: it follows from where the set was
    // read, so a sort-field set is saved back among the sort-field sets.
    enum class Kind { Columns, SortFields };

    // One column of a table view as the set takes its width.
    struct TableViewColumn {
        QString identifier;
        double width = 0;
    };

    // A new, unnamed, empty set of type 0 with a fresh UUID.
    static CBTableColumnSet newColumnSet(Kind kind = Kind::Columns);

    // The column set stored under `uuid`; nothing when there is none or it cannot be read.
    static std::optional<CBTableColumnSet>
    columnSetInDocument(const PreferenceStore& document, const CBApplicationDelegate* registry,
                        const QString& uuid);

    // The sort-field set stored under `uuid`. When there is none: with a non-zero flag nothing;
    // with 0 the current sort-field set when it is stored, else a new empty "Default" set that is
    // stored and made current, so that every later call answers that same set.
    static std::optional<CBTableColumnSet>
    sortFieldSetForType(int flag, PreferenceStore& document, const CBApplicationDelegate* registry,
                        const QString& uuid);

    // Every readable stored set of a kind, in no particular order; unreadable entries are left
    // out with a debug line.
    static QList<CBTableColumnSet> setsInDocument(Kind kind, const PreferenceStore& document,
                                                  const CBApplicationDelegate* registry);
    // The same for the dictionary under `key`, for tables other than the main list whose keys
    // carry their own postfix.
    static QList<CBTableColumnSet> setsUnderKey(const QString& key, Kind kind,
                                                const PreferenceStore& document,
                                                const CBApplicationDelegate* registry);

    // Puts this set's archive under its UUID in the stored dictionary of its kind, replacing any
    // entry of that UUID and keeping the others. False, with a debug line, when it cannot be
    // archived.
    bool saveSetInDocument(PreferenceStore& document) const;

    // A copy to edit as a new set: a fresh UUID, "<name> copy", the columns without widths.
    CBTableColumnSet copy() const;

    // Each column of the set named by a table column's identifier takes that column's width.
    void updateColumnsSizeWithTableView(const QList<TableViewColumn>& tableColumns);
    // The columns named in `columnKeys` first, in that order; the others after them, in their
    // previous order. Keys the set does not have are ignored.
    void updateOrderWithArray(const QStringList& columnKeys);
    // The first column with the key; nullptr when there is none. Valid until the columns change.
    CBTableColumn* tableColumnForKey(const QString& columnKey);
    const CBTableColumn* tableColumnForKey(const QString& columnKey) const;
    void removeColumnForKey(const QString& columnKey);
    void buildColumns() { m_columnsBuilt = true; }

    QString description() const;

    // The set's archive, each column as a dictionary of its own inside "columns".
    QVariantMap encodeWithCoder() const;
    // The archived set; columns that cannot be read or whose key the registry does not know (such
    // as a deleted user-defined field) are left out. Nothing, with a debug line, when the archive
    // is not a set.
    static std::optional<CBTableColumnSet> initWithCoder(const QVariant& archived, Kind kind,
                                                         const CBApplicationDelegate* registry);

    Kind kind() const { return m_kind; }
    const QString& columnSetName() const { return m_columnSetName; }
    void setColumnSetName(const QString& name) { m_columnSetName = name; }
    const QList<CBTableColumn>& columns() const { return m_columns; }
    void setColumns(const QList<CBTableColumn>& columns) { m_columns = columns; }
    bool columnsBuilt() const { return m_columnsBuilt; }
    int columnSetType() const { return m_columnSetType; }
    void setColumnSetType(int type) { m_columnSetType = type; }
    bool shouldShowStatusIndicator() const { return m_shouldShowStatusIndicator; }
    void setShouldShowStatusIndicator(bool show) { m_shouldShowStatusIndicator = show; }
    const QString& UUID() const { return m_UUID; }
    void setUUID(const QString& uuid) { m_UUID = uuid; }

private:
    explicit CBTableColumnSet(Kind kind);

    Kind m_kind;
    QString m_columnSetName;
    QList<CBTableColumn> m_columns;
    bool m_columnsBuilt = false;
    int m_columnSetType = 0;
    bool m_shouldShowStatusIndicator = false;
    QString m_UUID;
};

} // namespace cv
