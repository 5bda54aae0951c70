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
// through the controller; moved and resized columns are written back to the column set
// (resizes once the dragging pauses). The keys are those of the other list tables.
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
    // Re-applies delegates after the model was reset, and widths when its columns changed: a
    // column whose set stores no width is fitted to its header and a sample of its rows. Rows
    // that merely change (another folder) keep the widths the user gave the columns.
    void applyColumns();
    // The width that fits the header and the first rows of column `section` (as many as the
    // list shows, at least `kFitMinimumRows`, at most `kFitSampleRows`), within the column's
    // limits. `measuredText` tells whether any of those rows had a text in the column.
    int fittedWidth(int section, bool* measuredText = nullptr) const;
    static constexpr int kFitMinimumRows = 20;
    static constexpr int kFitSampleRows = 60;
    RatingClickGate& ratingGate() { return m_gate; }

signals:
    // A click on a top-level row (the click report).
    void rowClicked(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Tab reaches a tree as focus navigation, not as a key press.
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent* event) override;

private:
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
    // Columns without a stored width that were laid out while no row had a text for them (no
    // rows yet, or only a new comic still empty while it is edited): they are fitted again once
    // rows bring texts, unless the user sized them first.
    QSet<QString> m_awaitingFit;
};

} // namespace cv::mainwindow
