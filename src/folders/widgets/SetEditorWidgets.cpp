/*
 * Builds the widgets the set editors share and wires the list of sets to its owner. The widgets
 * are children of the given parent, but the column's layout is only returned, so the caller has to
 * add it to its own.
 */
#include "folders/widgets/SetEditorWidgets.h"

#include "folders/widgets/SetEditorModels.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace cv
{

SavedSetsColumn makeSavedSetsColumn(const QString& title, SetNamesModel* names, QWidget* parent,
                                    std::function<void(int)> choose)
{
    SavedSetsColumn column;
    column.list = new QListView(parent);
    column.list->setModel(names);
    column.list->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed);
    column.addButton = new QPushButton(QObject::tr("Add"), parent);
    column.duplicateButton = new QPushButton(QObject::tr("Duplicate"), parent);
    column.removeButton = new QPushButton(QObject::tr("Remove"), parent);
    auto* bar = new QHBoxLayout;
    for (QPushButton* button : {column.addButton, column.duplicateButton, column.removeButton}) {
        // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of these.
        button->setAutoDefault(false);
        bar->addWidget(button);
    }
    column.layout = new QVBoxLayout;
    column.layout->addWidget(new QLabel(title, parent));
    column.layout->addWidget(column.list, 1);
    column.layout->addLayout(bar);
    // This selection model was created by setModel() above; setting another model later would
    // replace it and leave the connection behind. A model reset clears the current row without
    // emitting currentChanged, so reloading the names does not call choose.
    QObject::connect(column.list->selectionModel(), &QItemSelectionModel::currentChanged, parent,
                     [choose = std::move(choose)](const QModelIndex& current) {
                         choose(current.isValid() ? current.row() : -1);
                     });
    return column;
}

void showSelectedSetRow(QListView& list, int row)
{
    // Without the blocker, currentChanged would run the choose callback, and showing a set would
    // select it in the editor again.
    const QSignalBlocker blocker(list.selectionModel());
    if (row < 0)
        list.selectionModel()->clear();
    else
        list.selectionModel()->setCurrentIndex(list.model()->index(row, 0),
                                               QItemSelectionModel::ClearAndSelect);
}

QTableView* makeFieldDragTable(QAbstractItemModel* model, QWidget* parent)
{
    auto* table = new QTableView(parent);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setDragEnabled(true);
    table->setAcceptDrops(true);
    table->setDropIndicatorShown(true);
    // InternalMove would refuse rows from another table; which sources are acceptable is left to
    // the model.
    table->setDragDropMode(QAbstractItemView::DragDrop);
    table->setDefaultDropAction(Qt::MoveAction);
    // QTableView overwrites by default, which would aim drops at cells instead of the gaps between
    // rows.
    table->setDragDropOverwriteMode(false);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    return table;
}

} // namespace cv
