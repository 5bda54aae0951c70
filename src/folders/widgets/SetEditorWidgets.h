#pragma once

#include <functional>

class QAbstractItemModel;
class QListView;
class QObject;
class QPushButton;
class QString;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace cv
{

class SetNamesModel;

// The saved sets' column of the older set editors: a title, the set names (renamed in place) and
// Add, Duplicate and Remove under them.
struct SavedSetsColumn {
    QListView* list = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* duplicateButton = nullptr;
    QPushButton* removeButton = nullptr;
    QVBoxLayout* layout = nullptr;
};

// Builds the column on `parent`; `choose` learns the row the user makes current (-1 for none).
SavedSetsColumn makeSavedSetsColumn(const QString& title, SetNamesModel* names, QWidget* parent,
                                    std::function<void(int)> choose);
// Shows the editor's selected set (-1: none) as the list's current row without reporting it
// back as the user's choice.
void showSelectedSetRow(QListView& list, int row);

// A table of fields whose rows are dragged within it or to another table of the same window,
// with one row selected at a time and nothing edited in place.
QTableView* makeFieldDragTable(QAbstractItemModel* model, QWidget* parent);

} // namespace cv
