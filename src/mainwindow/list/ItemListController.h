#pragma once

#include "folders/CBTableColumnSet.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/list/ListSortController.h"

#include <QObject>

#include <optional>

namespace cv
{
class CBApplicationDelegate;
class PreferenceStore;
} // namespace cv

namespace cv::mainwindow
{

// The item list's columns and order, without widgets: builds the model's columns from the
// current column set, sorts by header clicks, sort-field sets and the stored sort, and writes
// column moves and resizes back into the current column set.
class ItemListController : public QObject
{
    Q_OBJECT
public:
    // The columns a database without a stored column set starts with.
    static QStringList defaultColumnKeys();

    // The references must outlive the controller.
    ItemListController(PreferenceStore& preferences, const CBApplicationDelegate& registry,
                       QObject* parent = nullptr);

    ItemListModel& model() { return m_model; }
    ListSortController& sorting() { return m_sorting; }
    const std::optional<CBTableColumnSet>& columnSet() const { return m_columnSet; }

    // Builds the columns of the current column set (a new "Default" set when none is stored)
    // and applies the stored sort.
    void addColumnsToListTable(bool countersShown);
    // Builds the columns of the current column set again, keeping the list's present sort (a
    // sort-field set chosen in this run stays in force and stored).
    void rebuildColumns(bool countersShown);
    // A click on the header of the model's column; `visibleRect` is the folder panel's.
    void headerClicked(int column, const QString& visibleRect);
    // A sort-field set was chosen or edited.
    void sortFieldDidChange();
    // Whether a column may move from one visual position to another: the first place takes
    // only text columns, and the column after the first must be one to leave it.
    bool canMoveColumn(const QStringList& visualKeys, int from, int to) const;
    // The user's column order (keys, left to right): stored in the set, columns rebuilt.
    void columnsMoved(const QStringList& visualKeys, bool countersShown);
    // The user's widths: stored in the set.
    void columnsResized(const QList<CBTableColumnSet::TableViewColumn>& widths);

    // The order the list shows, to give back later (as leaving edit-in-list mode does).
    struct SortState {
        std::vector<SortField> fields;
        QString header;
        bool ascending = true;
    };
    SortState sortState() const;
    void restoreSort(const SortState& state);

    void setRows(const model::ObjectList& rows) { m_model.setRows(rows); }
    // The model column the list is sorted by (-1: none) and the direction.
    int sortedColumn() const { return m_model.columnOfKey(m_sorting.sortedHeader()); }
    Qt::SortOrder sortOrder() const
    {
        return m_sorting.ascending() ? Qt::AscendingOrder : Qt::DescendingOrder;
    }

signals:
    // The header should show this column sorted (-1: none).
    void sortIndicatorChanged(int column, Qt::SortOrder order);

private:
    CBTableColumnSet loadOrCreateColumnSet();
    void showSortIndicator();
    bool isTextColumn(const QString& key) const;

    PreferenceStore& m_preferences;
    const CBApplicationDelegate& m_registry;
    ItemListModel m_model;
    ListSortController m_sorting;
    std::optional<CBTableColumnSet> m_columnSet;
};

} // namespace cv::mainwindow
