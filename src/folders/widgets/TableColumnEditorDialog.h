#pragma once

#include "ui/CBWindowController.h"

class QCheckBox;
class QListView;
class QPushButton;
class QTableView;

namespace cv
{

class CBSortFieldWindowController;
class CBTableColumnEditor;
class EditorRowsModel;
class SetNamesModel;

// The older column-set and sort-field editor: the saved sets on the left with add, duplicate
// and remove, the fields of the selected set on the right, reordered by dragging; for sort sets
// each field's direction as a check box. OK commits, Apply stores and closes, Cancel stores
// nothing.
class TableColumnEditorDialog : public CBWindowController
{
    Q_OBJECT
public:
    // Tag of the fields table, part of its drag scope.
    static constexpr int kFieldsTableTag = 1;

    // `editor` must outlive the dialog; its windowDidLoad() runs here.
    explicit TableColumnEditorDialog(CBTableColumnEditor& editor, QWidget* parent = nullptr);

    QListView* setsList() const { return m_setsList; }
    QTableView* fieldsTable() const { return m_fieldsTable; }
    EditorRowsModel* fieldsModel() const { return m_fieldsModel; }
    QPushButton* removeButton() const { return m_removeButton; }

public slots:
    void commitWindow() override;
    void applyFieldSelection();

private:
    void showSelectedSet();

    CBTableColumnEditor& m_editor;
    CBSortFieldWindowController* m_sortEditor;
    SetNamesModel* m_setsModel = nullptr;
    EditorRowsModel* m_fieldsModel = nullptr;
    QListView* m_setsList = nullptr;
    QTableView* m_fieldsTable = nullptr;
    QPushButton* m_removeButton = nullptr;
    QCheckBox* m_statusIndicator = nullptr;
};

} // namespace cv
