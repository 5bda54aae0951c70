#pragma once

#include "ui/CBWindowController.h"

class QListView;
class QPushButton;
class QTableView;

namespace cv
{

class CBFolderEditController;
class EditorRowsModel;
class SetNamesModel;

// The older folder-set editor: the saved folder sets with add, duplicate and remove, the free
// folder fields and the levels of the selected set. Fields are dragged between the two lists
// and the levels reordered by dragging. OK stores the sets and regroups the folder panel.
class FolderEditDialog : public CBWindowController
{
    Q_OBJECT
public:
    static constexpr int kAvailableTableTag = 1;
    static constexpr int kSelectedTableTag = 2;

    // `editor` must outlive the dialog; its windowDidLoad() runs here.
    explicit FolderEditDialog(CBFolderEditController& editor, QWidget* parent = nullptr);

    QListView* savedTable() const { return m_savedTable; }
    QTableView* availableTable() const { return m_availableTable; }
    QTableView* selectedTable() const { return m_selectedTable; }
    EditorRowsModel* availableModel() const { return m_availableModel; }
    EditorRowsModel* selectedModel() const { return m_selectedModel; }
    QPushButton* removeButton() const { return m_removeButton; }

public slots:
    void commitWindow() override;

protected:
    // The main window rebuilds its folder menus however the editor ends.
    void done(int code) override;

private:
    QTableView* makeTable(EditorRowsModel* model);
    void showSelectedSet();
    void reloadFields();

    CBFolderEditController& m_editor;
    SetNamesModel* m_setsModel = nullptr;
    EditorRowsModel* m_availableModel = nullptr;
    EditorRowsModel* m_selectedModel = nullptr;
    QListView* m_savedTable = nullptr;
    QTableView* m_availableTable = nullptr;
    QTableView* m_selectedTable = nullptr;
    QPushButton* m_removeButton = nullptr;
};

} // namespace cv
