#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace cv
{

class Alerts;
class CBApplicationDelegate;

// One row of the field names window: a field, the label the user gave it and the name it is
// built with.
struct CBFieldName {
    QString fieldID;
    QString fieldName;         // the current label, editable
    QString originalFieldName; // the built-in name, for reference
    friend bool operator==(const CBFieldName&, const CBFieldName&) = default;
};

// The field names window without its widgets: the renamable fields with their labels, sorting by
// either column, editing and restoring labels, and storing them. Edits stay in the rows until
// storeFieldNames(); Cancel simply drops the list.
class FieldNameList : public QObject
{
    Q_OBJECT
public:
    enum class Column { FieldName = 0, OriginalFieldName = 1 };

    // `registry` must outlive the list; `alerts` is told when the labels cannot be written to
    // the field-names file.
    FieldNameList(CBApplicationDelegate& registry, Alerts& alerts, QObject* parent = nullptr);

    // Lists every field that has a label and a list column with a header, with its built-in
    // name, sorted by label, ascending, ignoring case.
    void fillFieldNames();

    const QList<CBFieldName>& fieldNames() const { return m_fieldNames; }
    int count() const { return int(m_fieldNames.size()); }
    // The row's text in `column`; empty outside the list.
    QString text(int row, Column column) const;

    // Gives the row a new label; a blank label stands for the built-in name, which is what the
    // field shows at the next start anyway. False, changing nothing, outside the list.
    bool setFieldName(int row, const QString& label);
    // Puts the built-in name back on the row.
    bool restoreFieldName(int row);
    // Whether the row's label differs from the built-in name.
    bool isRenamed(int row) const;

    // A click on a column header: the same column again reverses the order, another column sorts
    // ascending by it.
    void sortByColumn(Column column);
    Column sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_sortDescending; }

    // Stores every changed label in the registry, then writes the field-names file at once, so a
    // crash before quitting keeps the renames. False when the file could not be written; the
    // user is told, and the labels still apply for this run.
    bool storeFieldNames();

signals:
    // The rows were rebuilt or reordered.
    void listReset();
    // One row's label changed.
    void rowChanged(int row);

private:
    void sortList();

    CBApplicationDelegate& m_registry;
    Alerts& m_alerts;
    QList<CBFieldName> m_fieldNames;
    Column m_sortColumn = Column::FieldName;
    bool m_sortDescending = false;
};

} // namespace cv
