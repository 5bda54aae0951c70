#pragma once

#include "ui/CBWindowController.h"

class QPushButton;
class QTableView;

namespace cv
{

class FieldNameList;
class FieldNamesTableModel;

// The field names window: a table of the fields with their labels (editable) and built-in names,
// sortable by either column, a button that puts the built-in name back on the selected fields,
// OK and Cancel. OK stores the labels; Cancel drops them.
class CBFieldNamesController : public CBWindowController
{
    Q_OBJECT
public:
    // `list` must outlive the window; the window fills it.
    explicit CBFieldNamesController(FieldNameList& list, QWidget* parent = nullptr);

    QTableView* fieldNamesTable() const { return m_table; }
    QPushButton* restoreButton() const { return m_restore; }

public slots:
    void commitWindow() override;

private:
    void restoreSelected();
    void showSortIndicator();

    FieldNameList& m_list;
    FieldNamesTableModel* m_model;
    QTableView* m_table;
    QPushButton* m_restore;
};

} // namespace cv
