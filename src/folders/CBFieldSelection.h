#pragma once

#include "folders/CBTableColumnSet.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace cv
{

class CBApplicationDelegate;
class PreferenceStore;

// The rules of the field-set dialog: the user composes the saved sets of one kind (list columns,
// sort fields or folder levels), names them and picks the current one. Every set is decoded anew
// when the dialog opens and edited here; only commit() writes, so a cancelled dialog leaves the
// stored sets exactly as they were. A field's sort direction and width travel with the field
// when the chosen list is reordered.
class CBFieldSelection : public QObject
{
    Q_OBJECT
public:
    enum FieldSetType { ColumnSets = 0, SortFieldSets = 1, FolderSets = 2 };
    enum class Table { Available, Selected };

    // Where a move left the fields, so that the view selects them: the moved field's row in the
    // destination table and, for a move between the tables, the row to select in the source table
    // (-1 when it has none left).
    struct Move {
        Table destination;
        int destinationRow = -1;
        Table source;
        int sourceRow = -1;
    };

    // `prefPostFix` addresses the sets of another table (see fieldSetPrefKey()); empty for the
    // main list and the folder panel. The document and registry must outlive the controller.
    CBFieldSelection(int type, const QString& prefPostFix, PreferenceStore& document,
                     const CBApplicationDelegate* registry, QObject* parent = nullptr);

    int fieldSetType() const { return m_fieldSetType; }
    // The table type new sets get: 1, or the postfix's number for columns and sort fields.
    int tableViewType() const { return m_tableViewType; }
    const QString& fieldSetPrefKey() const { return m_fieldSetPrefKey; }
    const QString& selectedSetPrefKey() const { return m_selectedSetPrefKey; }

    // What the window shows around the tables.
    bool showsSortOrder() const { return m_fieldSetType == SortFieldSets; }
    QString presetsLabel() const;
    // The manual page of the help button.
    int helpTag() const;
    QString windowTitle() const;
    // The current set's name above the chosen table; empty without a current set.
    QString selectedFieldsLabel() const;

    // The presets.
    int fieldSetCount() const { return int(m_fieldSets.size()); }
    // Null out of range.
    QString fieldSetName(int index) const;
    const QList<CBTableColumnSet>& fieldSets() const { return m_fieldSets; }
    int currentSetIdx() const { return m_currentSetIdx; }
    // Folds the chosen list back into the current set and shows the set at `index`; an index out
    // of range, or the current one, changes nothing.
    void selectFieldSet(int index);
    // Appends "New field set" and makes it current; the view then asks for its name.
    void addFieldSet();
    // The current set as last stored (not the list being edited) under "<name> copy", made
    // current. False without a current set.
    bool copyFieldSet();
    // Drops the current set without keeping its chosen list; the set before it becomes current.
    bool removeFieldSet();
    bool renameFieldSet(const QString& name);

    // The tables' rows: field keys.
    const QStringList& availableFields() const { return m_availableFields; }
    QStringList selectedFields() const;
    int rowCount(Table table) const;
    // The key at a row; null out of range.
    QString fieldAt(Table table, int row) const;
    // The text a field shows: the user's label of the field with the column's prefix, a
    // user-defined field's header, else the key itself (folder keys show as themselves).
    QString fieldText(const QString& key) const;
    // The direction of a chosen sort field; nothing for other kinds of set or out of range.
    std::optional<bool> ascendingAt(int row) const;
    bool setAscendingAt(int row, bool ascending);

    // Takes the field at `sourceRow` out of one table and puts it into the other, or elsewhere in
    // the same one: above `destinationRow` as a drop indicator shows it, or at the end for -1.
    std::optional<Move> moveField(Table source, Table destination, int sourceRow,
                                  int destinationRow);
    // The Delete keys and the space bar: the selected field goes to the other table's end.
    std::optional<Move> moveSelectedField(Table from, int selectedRow);
    // The chosen table takes drops from both tables; the available one only from the chosen one.
    static bool acceptsDrop(Table source, Table destination);

    // OK: writes every set and the current set's identity. False, with a debug line, when the sets
    // cannot be archived; nothing is written then.
    bool commit();

signals:
    // The presets, their names or the current set changed.
    void fieldSetsChanged();
    // The rows of either table, or a direction, changed.
    void fieldsChanged();

private:
    void loadFieldSets();
    void loadFieldSetsFromGroupSets();
    bool saveFieldSetsToGroupSets();
    bool saveColumnSets();
    void sortFieldSets();
    void showAvailableFields();
    int getStoredSelectedSetIdx() const;
    void storeSelectedSet();
    void showSet(int index);
    QString sortText(const QString& key) const;
    CBTableColumnSet::Kind setKind() const;

    PreferenceStore& m_document;
    const CBApplicationDelegate* m_registry;
    int m_fieldSetType;
    int m_tableViewType = 1;
    QString m_fieldSetPrefKey;
    QString m_selectedSetPrefKey;
    QList<CBTableColumnSet> m_fieldSets;
    QStringList m_availableFields;
    // The chosen fields as columns, so direction and width move with their field.
    QList<CBTableColumn> m_selectedFields;
    int m_currentSetIdx = -1;
};

} // namespace cv
