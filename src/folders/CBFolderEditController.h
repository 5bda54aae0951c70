#pragma once

#include "folders/CBFolderGroupSet.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace cv
{

class CBApplicationDelegate;
class FolderPanelHost;
class PreferenceStore;

// The rules of the older folder-set editor: the saved folder sets with add, duplicate and remove,
// the levels of the selected set and the folder fields still free for it. Fields move between the
// two lists and within the levels by dragging. The sets are read when the editor is made and
// written on OK alone.
class CBFolderEditController : public QObject
{
    Q_OBJECT
public:
    enum class Table { Available, Selected };

    // `treeType` is the main window's folder tree type; `host` (not owned, may be null) saves the
    // database and regroups the folder panel. All must outlive the editor.
    CBFolderEditController(PreferenceStore& document, const CBApplicationDelegate* registry,
                           int treeType, FolderPanelHost* host, QObject* parent = nullptr);

    const QString& folderSetsKey() const { return m_folderSetsKey; }
    void setDocumentLocation(const QString& location) { m_documentLocation = location; }

    // With no stored set, starts the list with one empty set.
    void windowDidLoad();

    int setCount() const { return int(m_groupSets.size()); }
    const QList<CBFolderGroupSet>& groupSets() const { return m_groupSets; }
    int selectedSetIndex() const { return m_selectedSet; }
    void selectSet(int index);
    bool renameSet(int index, const QString& name);
    void addSet();
    // Puts a copy right after each of the given sets.
    void duplicateSets(QList<int> indexes);
    // Removes the selected set while more than one is left.
    bool removeSet();
    bool removeButtonEnabled() const { return m_groupSets.size() > 1; }

    // The folder keys not yet levels of the selected set, by name; the levels of the selected set.
    QStringList availableFields() const;
    QList<CBFolderGroup> selectedFields() const;
    int rowCount(Table table) const;

    // A dragged field moves into the selected set's levels above `row` (-1: at the end), out of
    // them back to the free fields, or to another place among the levels.
    bool moveField(Table source, Table destination, int sourceRow, int row);
    static bool acceptsDrop(Table, Table) { return true; }

    QString pasteboardTypeForTable(int tableTag) const;

    // OK: stores the sets, saves the database and groups the folder panel by the selected set.
    // False, with a debug line, when the sets cannot be archived; nothing is stored then.
    bool okButtonClicked();
    // The window closes, however it ends.
    void windowWillClose();

signals:
    void setsChanged();
    void selectedSetChanged();
    void fieldsChanged();
    void removeButtonEnabledChanged(bool enabled);

private:
    CBFolderGroupSet* selectedSet();
    const CBFolderGroupSet* selectedSet() const;

    PreferenceStore& m_document;
    const CBApplicationDelegate* m_registry;
    FolderPanelHost* m_host;
    QString m_folderSetsKey;
    QString m_documentLocation;
    QList<CBFolderGroupSet> m_groupSets;
    int m_selectedSet = -1;
};

} // namespace cv
