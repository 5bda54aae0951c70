#pragma once

#include "mainwindow/RatingClickGate.h"
#include "ui/CBTableView.h"

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace cv::mainwindow
{

class ItemListController;
struct ListColumn;

// The item list: rows of one height and no widgets per row, each column painted by the delegate
// of its cell kind. It is a tree so that the folder rows of the two-panel layouts open onto
// their sub-folders or items; the flat lists are trees without children. Header clicks sort
// through the controller; moved columns and the widths the user gives columns are written back
// to the column set (resizes once the dragging pauses). Columns the user has not sized follow
// their texts: the rows shown, the text size. The keys are those of the other list tables.
class ItemListView final : public QTreeView
{
    Q_OBJECT
public:
    static constexpr int kResizeSaveDelayMs = 200;

    explicit ItemListView(ItemListController& controller, QWidget* parent = nullptr);

    QHeaderView* horizontalHeader() const { return header(); }
    // The height every row has.
    int uniformRowHeight() const;

    void setHost(CBTableViewHost host) { m_host = std::move(host); }
    const CBTableViewHost& host() const { return m_host; }
    // Set while the list is edited in place: the columns a user may edit take the edit
    // delegate and cells open editors; otherwise the list's own delegates and no editing.
    int editingListMode() const { return m_editingListMode; }
    void setEditingListMode(int mode);
    // The delegate of the editable columns in edit-in-list mode; not owned.
    void setEditInListDelegate(QAbstractItemDelegate* delegate) { m_editDelegate = delegate; }
    // The list's own delegate of a column, also while the edit delegate stands in for it.
    QAbstractItemDelegate* listDelegate(int section) const;

    // What a header click stores as the folder panel's visible rectangle.
    void setVisibleRectSource(std::function<QString()> source)
    {
        m_visibleRect = std::move(source);
    }
    // Whether the folder count column is built.
    void setCountersShown(bool shown) { m_countersShown = shown; }
    // Re-applies delegates after the model was reset and lays the columns out: a column whose
    // set stores a width (the user's own) takes it, a fixed one its fixed width, and every other
    // column is fitted to its header and the rows the list shows.
    void applyColumns();
    // The width that fits the header and the shown rows of column `section` (the rows in view,
    // at least `kFitMinimumRows` and at most `kFitSampleRows` of them: a list of 100,000 rows is
    // never measured row by row), within the column's limits.
    int fittedWidth(int section) const;
    static constexpr int kFitMinimumRows = 20;
    static constexpr int kFitSampleRows = 60;
    // Whether the column's width is the user's own (stored in the set, or sized by hand since):
    // fitting leaves it alone.
    bool isSizedByUser(int section) const;
    RatingClickGate& ratingGate() { return m_gate; }

signals:
    // A click on a top-level row (the click report).
    void rowClicked(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Tab reaches a tree as focus navigation, not as a key press.
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent* event) override;
    // A new text size fits the columns again.
    void changeEvent(QEvent* event) override;
    // A taller list shows more rows to fit.
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Fit { GrowOnly, Whole };
    // Fits the columns on the next turn, once for any number of changes in this one: rows that
    // arrive, change or scroll into view widen their columns; a new text size or other rows
    // altogether fit them whole.
    void scheduleFit(Fit fit);
    void fitColumns(Fit fit);
    // The rows whose texts a fit measures: those in view, topped up from the first rows.
    QModelIndexList sampledRows() const;
    void updateRootDecoration();
    void sectionMoved(int logical, int oldVisual, int newVisual);
    void saveWidths();
    QStringList visualKeys() const;
    // Each column's delegate for the mode: the edit delegate where the user edits the column.
    void applyEditDelegates();
    QAbstractItemDelegate* makeDelegate(const ListColumn& column);
    bool editsInPlace(const ListColumn& column) const;

    ItemListController& m_controller;
    CBTableViewHost m_host;
    int m_editingListMode = 0;
    QPointer<QAbstractItemDelegate> m_editDelegate;
    QList<QAbstractItemDelegate*> m_ownDelegates; // children of the view, one per column
    RatingClickGate m_gate;
    QTimer m_resizeSave;
    std::function<QString()> m_visibleRect;
    bool m_countersShown = false;
    bool m_applying = false;
    // The column keys the header's widths were last set for.
    QStringList m_laidOutKeys;
    // The columns whose width is the user's own.
    QSet<QString> m_sizedByUser;
    QTimer m_fitTimer;
    Fit m_pendingFit = Fit::GrowOnly;
};

} // namespace cv::mainwindow
