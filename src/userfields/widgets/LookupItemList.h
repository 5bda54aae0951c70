#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

namespace cv
{
class UrlOpener;
}

namespace cv::userfields
{

class LookupItemListController;
class PickListPanel;

// The pick-list manager's window "LookupItemList": the favourite lists and the other lists on
// the left, the values of the chosen list on the right with the search field, the value count,
// Add, Edit, Delete, Merge, Edit in List and OK, and the edit panels as sheets. A thin view: every
// rule lives in the controller.
class LookupItemList final : public QDialog
{
    Q_OBJECT
public:
    LookupItemList(LookupItemListController& controller, UrlOpener* urlOpener,
                   QWidget* parent = nullptr);
    ~LookupItemList() override;

    QListWidget* mainFieldsTable() const { return m_mainFields; }
    QListWidget* otherFieldsTable() const { return m_otherFields; }
    QTableView* mainTableView() const { return m_values; }
    QLineEdit* searchField() const { return m_search; }
    QLabel* totalItemTextField() const { return m_count; }
    QLabel* titleTextField() const { return m_title; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }
    QToolButton* mergeButton() const { return m_merge; }
    QPushButton* editListButton() const { return m_editList; }
    QPushButton* okButton() const { return m_ok; }
    QMenu* tableMenu() const { return m_tableMenu; }
    // The panel shown now; nullptr when none is.
    PickListPanel* panel() const { return m_shownPanel; }

    // Offers the Options button, which opens the application's preferences.
    void setOptionsHandler(std::function<void()> handler);
    QPushButton* optionsButton() const { return m_options; }

    // Runs the window modally after the controller opened it; returns when it closes.
    int runModal();

protected:
    void done(int result) override;

private:
    void buildLists();
    void buildValues();
    void buildTableMenu();
    void fillLists();
    void showList();
    void mirrorSelection();
    void reportSelection();
    void refreshButtons();
    void fillMergeMenus();
    void openPanel(const QString& name);
    void closePanel();
    QList<int> columnWidths() const;
    void applyColumnWidths();

    LookupItemListController& m_controller;
    UrlOpener* m_urlOpener;
    QListWidget* m_mainFields = nullptr;
    QListWidget* m_otherFields = nullptr;
    QLabel* m_listLabel = nullptr;
    QLabel* m_title = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_values = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QToolButton* m_merge = nullptr;
    QPushButton* m_editList = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_options = nullptr;
    std::function<void()> m_optionsHandler;
    QMenu* m_tableMenu = nullptr;
    QMenu* m_mergeToMenu = nullptr;
    QHash<QString, PickListPanel*> m_panels;
    PickListPanel* m_shownPanel = nullptr;
    QStringList m_appliedTitles;
    bool m_mirroring = false;
    bool m_closed = false;
};

} // namespace cv::userfields
