#pragma once

#include "mainwindow/list/SelectionController.h"
#include "mainwindow/status/StatusLineSource.h"
#include "model/core/ObserverHandle.h"
#include "model/core/ValueFwd.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QPrinter;

namespace cv
{
class CBApplicationDelegate;
class FolderEnvironment;
class PreferenceStore;
class QtScheduler;
} // namespace cv

namespace cv::document
{
class PreferenceStores;
class UserDefaults;
} // namespace cv::document

namespace cv::model
{
class NotificationCenter;
class ObjectContext;
struct ChangeSet;
} // namespace cv::model

namespace cv::mainwindow
{

class DocumentFolderEnvironment;
class FolderPanelController;
class FolderPanelView;
class ItemListController;
class ItemListView;
class PathBar;
class StatusBarView;
class StatusLineController;

// What the document window's lists need of the open database. Every reference must outlive the
// lists.
struct DocumentListsBinding {
    model::ObjectContext& context;
    // The document's preferences over the user defaults.
    document::PreferenceStores& preferences;
    // The application preferences as the saved sets read them.
    PreferenceStore& setPreferences;
    const CBApplicationDelegate& registry;
    document::UserDefaults& defaults;
    model::NotificationCenter& notifications;
    QString documentFileName;
    // The folder keys of the current folder set (empty: no grouping).
    std::function<QStringList()> folderStructure;
};

// The folder panel, the path bar, the item list, the selection, the status line and the quick
// search of one open database, wired together: choosing a folder fills the list, the list's
// selection and counts reach the status line, and the quick search rebuilds the folders. The
// widgets are created here and handed to the window, which places them in its panes.
class DocumentLists final : public QObject, public StatusLineSource
{
    Q_OBJECT
public:
    explicit DocumentLists(DocumentListsBinding binding, QObject* parent = nullptr);
    ~DocumentLists() override;

    // The widgets, for the window to place in its panes; they are deleted with the lists.
    FolderPanelView* folderPanel() const { return m_folderView; }
    QWidget* listPane() const { return m_listPane; }
    StatusBarView* statusBar() const { return m_statusView; }
    QLineEdit* searchField() const { return m_searchField; }

    FolderPanelController& folders() { return *m_folders; }
    ItemListController& list() { return *m_list; }
    ItemListView* listView() const { return m_listView; }
    PathBar* pathBar() const { return m_pathBar; }
    SelectionController& selection() { return *m_selection; }
    StatusLineController& statusLine() { return *m_statusLine; }
    // What the folder trees of this window read: the statistics group the same items, and the
    // alphabet bar's choice narrows them.
    DocumentFolderEnvironment& folderEnvironment() const;
    // The list shows the folder rows' counters.
    bool countersShown() const;

    // The document window the list's keys act in (Return, Escape, Ctrl+F, Ctrl+R).
    void setMainWindow(QWidget* window);
    // Builds the columns, then the folder tree; the restore step follows on the event loop.
    void start(bool twoPanelLayout);
    void setTwoPanelLayout(bool twoPanel);
    // Selects the objects' rows; while the tree is being rebuilt, once the list is filled again
    // (instead of what was selected before the rebuild).
    void selectObjects(const model::ObjectList& objects);
    // Until the next reload the list's rows are just these objects, all selected, whatever
    // folder is chosen (an item being made and edited).
    void showAlone(const model::ObjectList& objects);
    // Prints the whole list.
    void print(QPrinter& printer);

    // The items the cover views show for the selected folder, in the list's order: the list's
    // own rows, or in a two-panel layout the folder's items (its sub-folders are the list's
    // rows there). Computed once per folder choice.
    model::ObjectList collectiblesForImages();

    int totalItemCount() const override;
    int selectedItemCount() const override;
    int shownItemCount() const override;
    QString collectiblesNoun() const override;
    void reloadOutlineView() override;

signals:
    // Return or a double click on the list: the selected items should open for editing.
    void editSelectedItemsRequested();
    // The selected folder changed: the cover views reload their items.
    void imagesNeedReload();
    // The user changed an item in the list (a rating click): the document should save.
    void itemsEdited();

private:
    void folderSelected(const model::ObjectList& rows);
    void rowClicked(int row);
    // Objects that left the database (a save, a merged save of another thread, an undo, a
    // rollback) leave the list, its selection, the folders and the cover views before anything
    // reads them: they are freed once every observer has heard of them.
    void contextChanged(const model::ChangeSet& changes);
    // The list's order is read again unless the changes touch nothing its sort reads.
    void keepOrForgetListOrder(const model::ChangeSet& changes);

    DocumentListsBinding m_binding;
    std::unique_ptr<DocumentFolderEnvironment> m_environment;
    std::unique_ptr<QtScheduler> m_scheduler;
    std::unique_ptr<StatusLineController> m_statusLine;
    std::unique_ptr<FolderPanelController> m_folders;
    std::unique_ptr<ItemListController> m_list;
    std::unique_ptr<SelectionController> m_selection;
    // The widgets go with the lists, whether or not a window took them in: they hold on to the
    // controllers above.
    FolderPanelView* m_folderView = nullptr;
    QWidget* m_listPane = nullptr;
    ItemListView* m_listView = nullptr; // inside the list pane
    PathBar* m_pathBar = nullptr;       // inside the list pane
    StatusBarView* m_statusView = nullptr;
    QLineEdit* m_searchField = nullptr;
    // The top widgets that still exist: a window that took them in may have deleted them.
    std::vector<QPointer<QWidget>> m_ownedWidgets;
    std::optional<model::ObjectList> m_collectiblesForImages;
    // The list's selection while the folder tree is rebuilt.
    std::optional<SelectionController::Snapshot> m_keptSelection;
    // The rows shown in place of the chosen folder's until the next reload.
    std::optional<model::ObjectList> m_shownAlone;
    model::ObserverHandle m_contextObserver;
};

} // namespace cv::mainwindow
