#pragma once

#include "mainwindow/frame/PaneLayout.h"

#include <QMainWindow>

#include <optional>
#include <vector>

class QActionGroup;
class QMenu;
class QSplitter;
class QStackedWidget;

namespace cv::document
{
class UserDefaults;
}

class QPrinter;

namespace cv::mainwindow
{

class DocumentLists;
struct DocumentListsBinding;
class LayoutSizes;

// The document window: the folder pane, the item views and the details pane, placed in two
// splitters in one of seven layouts. The layout the user picks is kept in the user defaults and
// the divider positions of each layout as fractions (LayoutSizes), so that switching away and
// back, or quitting and starting again, shows the panes as the user left them. The folder pane
// is closed while no folder grouping is active and always in the two-panel layouts 5 and 6.
class CBLayoutWindowController : public QMainWindow
{
    Q_OBJECT
public:
    // `defaults` and `sizes` are the application's and must outlive the window; `sizes` is
    // shared by every document window of the run.
    CBLayoutWindowController(document::UserDefaults& defaults, LayoutSizes& sizes,
                             QWidget* parent = nullptr);
    // Stores the fractions of the current layout, as closing the window leaves them.
    ~CBLayoutWindowController() override;

    // Applies the stored layout without storing it again; the folder pane opens when
    // `foldersGrouped` (the current folder grouping has at least one level).
    void setUp(bool foldersGrouped);

    int layout() const { return m_layout; }
    bool is2Layout() const { return mainwindow::is2Layout(m_layout); }
    bool shouldAutoShowFolders() const { return m_shouldAutoShowFolders; }

    // Places the panes for `layout` and restores its stored fractions. With `saveToDefaults` the
    // layout becomes the current one and is stored as the user's choice; with
    // `shouldCallShowFolders` the folder pane is then shown or hidden as the grouping demands.
    void switchToLayout(int layout, bool saveToDefaults, bool shouldCallShowFolders);
    // The user's layout command: the fractions of the layout being left are stored first. A tag of
    // 0 or more picks that layout, a negative one the next; no tag applies the current layout
    // again without storing anything.
    void switchLayout(std::optional<int> tag);
    // Restores the stored fractions of `layout`; where none is stored, the layout's starting
    // ones. A stored zero, which no open pane gives, counts as none.
    void adjustViews(int layout);
    // Stores the current fractions of the current layout; a closed pane keeps its stored one.
    void saveLayout();
    // Shows or hides the folder pane (the two-panel layouts keep it closed either way).
    void autoShowFolders(bool show);
    // The window's part of quitting: its fractions are stored and the search text forgotten.
    void terminateApp();
    // Forgets the stored search text, so that a window starts showing every item.
    void clearSearchField();

    // Fills the folder pane, the list view and the status line with the open database's lists;
    // the folder tree is built and its stored state restored on the next turn of the event loop.
    void bindDocument(DocumentListsBinding binding);
    // The lists of the bound database; null before bindDocument().
    DocumentLists* lists() const { return m_lists; }
    // Puts a view in place of the item view at `index` (1 thumbnails, 2 cover flow, 3 shelf); the
    // window takes ownership and deletes the view it replaces.
    void setItemView(int index, QWidget* view);
    // Puts a view into the details pane, replacing (and deleting) what is there.
    void setDetailView(QWidget* view);
    // Puts `bar` above the panes, across the window; the window takes ownership.
    void setTopBar(QWidget* bar);
    // Keeps `part` (the covers, details or commands of the bound database) until the database is
    // bound again or the window goes; parts are deleted newest first, before the lists they use.
    void addDocumentPart(QObject* part);
    // Prints the whole item list.
    void printList(QPrinter& printer);

    // The panes; the subsystems that fill them put their views inside.
    QWidget* contentTreeView() const { return m_contentTreeView; }
    QWidget* contentItemView() const { return m_contentItemView; }
    QWidget* contentDetailView() const { return m_contentDetailView; }
    // The outer splitter, which fills the window, and the inner one, which is one of its parts.
    QSplitter* folderSplitView() const { return m_folderSplitView; }
    QSplitter* detailSplitView() const { return m_detailSplitView; }
    // The four item views: list, thumbnails, cover flow, shelf.
    QStackedWidget* itemViews() const { return m_itemViews; }
    QMenu* viewMenu() const { return m_viewMenu; }

    // A layout's name as the View menu shows it.
    static QString layoutName(int layout);

signals:
    // The user closed the window; the application closes the database.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPanes();
    void buildMenus();
    QWidget* paneWidget(Pane pane) const;
    void placePanes(const PaneLayout& placement);
    // The divider rule: in the two-panel layouts the inner divider cannot be dragged.
    void updateDividerRule();
    void storeSizes();
    void deleteDocumentParts();

    document::UserDefaults& m_defaults;
    LayoutSizes& m_sizes;
    int m_layout = 0;
    bool m_shouldAutoShowFolders = false;
    QSplitter* m_folderSplitView = nullptr;
    QSplitter* m_detailSplitView = nullptr;
    QWidget* m_contentTreeView = nullptr;
    QWidget* m_contentItemView = nullptr;
    QWidget* m_contentDetailView = nullptr;
    QStackedWidget* m_itemViews = nullptr;
    QMenu* m_viewMenu = nullptr;
    QActionGroup* m_layoutActions = nullptr;
    DocumentLists* m_lists = nullptr;
    std::vector<QObject*> m_parts;
};

} // namespace cv::mainwindow
