#pragma once

#include "folders/CBFolder.h"
#include "mainwindow/folders/FolderTreeModel.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace cv
{
class FolderEnvironment;
}

namespace cv::document
{
class PreferenceStores;
}

namespace cv::model
{
class ObjectContext;
}

namespace cv::mainwindow
{

class StatusLineController;

// What the controller needs of the folder panel's view: opening and selecting rows, and its
// scroll position as text.
class FolderOutline
{
public:
    virtual ~FolderOutline() = default;
    virtual void expandFolder(const QModelIndex& index) = 0;
    virtual void selectFolder(const QModelIndex& index) = 0;
    virtual QModelIndex selectedFolder() const = 0;
    // The visible rectangle as "{{x, y}, {w, h}}"; scrolling to one the view cannot read is a
    // no-op.
    virtual QString visibleRectText() const = 0;
    virtual void scrollToRectText(const QString& text) = 0;
};

// The folder panel: builds the folder tree of the current folder set, restores what the user
// had open and selected after each rebuild, remembers expansions and the selected folder in the
// document's preferences, and tells the item list what the selected folder holds. The tree is
// rebuilt whole and found again by identifiers, so nothing outside holds its folders across a
// rebuild.
class FolderPanelController : public QObject
{
    Q_OBJECT
public:
    using StructureSource = std::function<QStringList()>;

    // Every reference must outlive the controller. The view, set later, tells the controller
    // when it goes.
    FolderPanelController(model::ObjectContext& context, FolderEnvironment& environment,
                          document::PreferenceStores& preferences, StructureSource structure,
                          QObject* parent = nullptr);
    ~FolderPanelController() override;

    void setView(FolderOutline* view) { m_view = view; }
    void setStatusLine(StatusLineController* statusLine) { m_statusLine = statusLine; }
    // In the two-panel layouts the list shows the selected folder's sub-folders.
    void setTwoPanelLayout(bool twoPanel) { m_twoPanel = twoPanel; }
    void setShouldRestoreVisibleRect(bool restore) { m_shouldRestoreVisibleRect = restore; }

    FolderTreeModel& model() { return m_model; }
    CBFolder* root() const { return m_tree.get(); }
    CBFolder* currentSelectedFolder() const { return m_current; }
    QString folderIdentifier() const { return m_folderIdentifier; }
    bool isStartingUp() const { return m_isStartingUp; }

    // Rebuilds the tree and schedules the restore step on the next turn of the event loop. The
    // tree a search starts from is kept aside, and clearing the search shows it again unless
    // something else asked for a rebuild in the meantime.
    void reloadOutlineView();
    // The collection changed: the tree kept from before a search no longer shows it.
    void forgetTreeBeforeSearch() { m_treeBeforeSearch.reset(); }
    // The restore step: expanded folders, the selected folder, the scroll position.
    void outlineViewDidReload();
    // The selection handler: builds the folder, stores it as selected and hands its content on.
    void sourceListSelectionDidChange();
    // Expansion memory, fed by the view.
    void folderWillExpand(const QModelIndex& index);
    void folderDidExpand(const QModelIndex& index);
    void folderDidCollapse(const QModelIndex& index);
    // A path-bar cell: its URL's last component names the folder to select.
    void didClickOnPathCell(const QString& url);
    // Selects a folder's row (the list's click on a folder row, a double click's child folder).
    void selectFolder(const CBFolder* folder);

    // What the list shows for a folder: its items, or in the two-panel layouts its sub-folders
    // when it has any.
    model::ObjectList contentFor(const CBFolder& folder) const;

    QStringList storedExpandedFolders() const;

signals:
    // The selected folder changed; `rows` is what the list shows.
    void folderSelected(cv::CBFolder* folder, const model::ObjectList& rows);
    void pathCellsChanged(const QList<cv::CBFolder::PathCell>& cells);
    // The tree is about to be replaced: whoever holds its folders lets go of them now.
    void treeAboutToBeRebuilt();
    // A new tree replaced the old one; folders held from before are gone.
    void treeRebuilt();

private:
    QString selectedKey() const;
    QString expandedKey() const;
    QString searchText() const;
    // The tree for the search text `search`: the one kept from before the search when it is
    // cleared, else a new one.
    std::unique_ptr<CBFolder> treeFor(const QString& search, const QStringList& structure);

    model::ObjectContext& m_context;
    FolderEnvironment& m_environment;
    document::PreferenceStores& m_preferences;
    StructureSource m_structure;
    FolderOutline* m_view = nullptr;
    StatusLineController* m_statusLine = nullptr;
    FolderTreeModel m_model;
    std::unique_ptr<CBFolder> m_tree;
    QString m_treeSearch; // the search text `m_tree` was built with
    std::unique_ptr<CBFolder> m_treeBeforeSearch;
    CBFolder* m_current = nullptr;
    QString m_folderIdentifier;
    int m_treeType = 0;
    bool m_twoPanel = false;
    bool m_shouldRestoreVisibleRect = false;
    bool m_isStartingUp = true;
    bool m_restoring = false;
};

} // namespace cv::mainwindow
