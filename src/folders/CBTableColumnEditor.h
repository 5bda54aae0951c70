#pragma once

#include "folders/CBTableColumnSet.h"

#include <QList>
#include <QObject>
#include <QString>

namespace cv
{

class CBApplicationDelegate;
class PreferenceStore;

// The rules of the older column-set editor: a list of saved sets with add, duplicate and remove,
// the chosen fields of the selected set reordered by dragging, and OK or Apply to store them.
// Nothing is written before one of those.
class CBTableColumnEditor : public QObject
{
    Q_OBJECT
public:
    // How the window ends after storing: committed (OK) or simply closed (Apply).
    enum class Ending { Commit, Close };

    // The document and registry must outlive the editor.
    CBTableColumnEditor(PreferenceStore& document, const CBApplicationDelegate* registry,
                        QObject* parent = nullptr);

    // Set by the opener before windowDidLoad(): the table the sets belong to, and the key under
    // which the chosen set's identity is stored.
    int tableViewType() const { return m_tableViewType; }
    void setTableViewType(int type) { m_tableViewType = type; }
    const QString& currentSetPreferencePrefix() const { return m_currentSetPreferencePrefix; }
    void setCurrentSetPreferencePrefix(const QString& key) { m_currentSetPreferencePrefix = key; }
    // The database's file, which scopes drags to the windows of one database.
    void setDocumentLocation(const QString& location) { m_documentLocation = location; }

    virtual QString columnSetsPrefKey() const;
    // Only the main list's sets offer the collection-status indicator.
    bool showsStatusIndicatorOption() const { return m_tableViewType == 1; }

    // Loads the sets and selects the one stored as chosen; with none stored, a "Default" set.
    virtual void windowDidLoad();

    int setCount() const { return int(m_columnSets.size()); }
    const QList<CBTableColumnSet>& columnSets() const { return m_columnSets; }
    // -1 for none.
    int selectedSetIndex() const { return m_selectedSet; }
    void selectSet(int index);
    bool renameSet(int index, const QString& name);
    bool setShowsStatusIndicator(bool show);

    void addColumnSet();
    bool duplicateColumnSet();
    // Removes the selected set while more than one is left.
    bool removeColumnSet();
    bool removeButtonEnabled() const { return m_columnSets.size() > 1; }

    // The fields of the selected set; empty without a selection.
    QList<CBTableColumn> selectedFields() const;
    // The header a field shows; its key when it has none.
    QString fieldText(const CBTableColumn& field) const;
    // The column at the last dragged row moves above `row` of the selected set's fields.
    bool reorderSelectedFields(const QList<int>& draggedRows, int row);

    // The drag type of a table of this window: drags stay within one table of one database.
    QString pasteboardTypeForTable(int tableTag) const;

    // Apply and OK; the answer says how the window ends.
    virtual Ending applyFieldSelection();
    virtual Ending commitWindow();

signals:
    void setsChanged();
    void selectedSetChanged();
    void fieldsChanged();
    void removeButtonEnabledChanged(bool enabled);

protected:
    // Writes every set and the chosen set's identity.
    void storeSets();
    CBTableColumnSet::Kind kind() const { return m_kind; }
    void setKind(CBTableColumnSet::Kind kind) { m_kind = kind; }
    QList<CBTableColumnSet>& editableSets() { return m_columnSets; }
    CBTableColumnSet* selectedSet();
    PreferenceStore& document() { return m_document; }

private:
    void appendAndSelect(const CBTableColumnSet& set);

    PreferenceStore& m_document;
    const CBApplicationDelegate* m_registry;
    CBTableColumnSet::Kind m_kind = CBTableColumnSet::Kind::Columns;
    int m_tableViewType = 1;
    QString m_currentSetPreferencePrefix;
    QString m_documentLocation;
    QList<CBTableColumnSet> m_columnSets;
    int m_selectedSet = -1;
};

} // namespace cv
