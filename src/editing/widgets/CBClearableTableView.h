#pragma once

#include <QTableView>

#include <functional>

namespace cv
{

class CBCalendarPopupController;

// A table of the edit windows (credits, characters, links). In multiple edit, Delete toggles
// clear-all, which empties the list in every edited item; it shows grey without alternating rows.
class CBClearableTableView : public QTableView
{
    Q_OBJECT
public:
    explicit CBClearableTableView(QWidget* parent = nullptr);

    bool isEditingMultipleValues() const { return m_multiple; }
    void setIsEditingMultipleValues(bool multiple);
    bool isClearMultipleValuesSet() const { return m_clearAll; }
    void resetClearableObject();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setClearAll(bool on);

    bool m_multiple = false;
    bool m_clearAll = false;
};

// A table whose cells are edited in place; Return or Tab out of a cell moves on to the next
// editable column of the same row a moment later, skipping button and date columns (for which the
// owner is asked to focus its entry control instead). A date cell is edited in a calendar below
// the pointer instead (Clear removes the date), and a click on a button cell is the owner's.
class CBEditableTableView : public CBClearableTableView
{
    Q_OBJECT
public:
    // Edit kinds of columns that are not edited as text in the cell.
    static QString editableButton() { return QStringLiteral("editableButton"); }
    static QString editableDateField() { return QStringLiteral("editableDateField"); }

    explicit CBEditableTableView(QWidget* parent = nullptr);
    using CBClearableTableView::edit;

    // How column `column` of `row` is edited: one of the edit kinds of the owner's column
    // descriptions; empty when not editable.
    void setEditTypeProvider(std::function<QString(int column, int row)> provider)
    {
        m_editType = std::move(provider);
    }

    // Set by the autocompleting cell editor when an edit ends with Return or Tab.
    bool keyDownResignsFocus() const { return m_keyDownResignsFocus; }
    void setKeyDownResignsFocus(bool on) { m_keyDownResignsFocus = on; }

    // Starts editing the first editable column after `column` in `row`.
    void selectNextColumn(int column, int row);
    // Commits and closes a cell editor as leaving the cell would.
    void finishEditing(QWidget* editor);

    // How long after a cell edit ends the next column opens.
    static constexpr int kNextColumnDelayMs = 100;

    // Edits the date of `index` in the calendar; its OK writes the date (a QDate, or nothing
    // after Clear) into the model, Cancel leaves it.
    void runDatePanel(const QModelIndex& index);

signals:
    // The owner moves the keyboard focus to its entry control for this table.
    void entryControlRequested(int column);
    // A button cell was clicked.
    void buttonCellClicked(const QModelIndex& index);
    // The calendar of a date cell is about to run.
    void calendarOpened(CBCalendarPopupController* calendar);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString editTypeOf(const QModelIndex& index) const;

    std::function<QString(int, int)> m_editType;
    bool m_keyDownResignsFocus = false;
};

} // namespace cv
