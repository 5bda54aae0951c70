#pragma once

#include <QTableView>

#include <functional>

namespace cv
{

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
// owner is asked to focus its entry control instead).
class CBEditableTableView : public CBClearableTableView
{
    Q_OBJECT
public:
    // Edit kinds of columns that are not edited as text in the cell.
    static QString editableButton() { return QStringLiteral("editableButton"); }
    static QString editableDateField() { return QStringLiteral("editableDateField"); }

    explicit CBEditableTableView(QWidget* parent = nullptr);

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

signals:
    // The owner moves the keyboard focus to its entry control for this table.
    void entryControlRequested(int column);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    std::function<QString(int, int)> m_editType;
    bool m_keyDownResignsFocus = false;
};

} // namespace cv
