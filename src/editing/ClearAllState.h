#pragma once

#include <QString>

namespace cv
{

// The clear-all gesture of multiple edit, shared by every clearable control. An empty control
// keeps every item's value; Delete in an empty control switches to clear-all (shown grey), which
// empties the field in all items; Delete again, or typing, switches it off. In single edit Delete
// always deletes normally.
class ClearAllState
{
public:
    // How a control tests for "empty" and what it shows on Delete.
    enum class Kind {
        Text,    // blank text (spaces only); shows ""
        Decimal, // value 0; shows "0.00"
        Integer, // value 0; shows "0"
    };

    // What a Delete key does: whether the control consumes it, and the text it then shows.
    struct DeleteOutcome {
        bool consumed = false;
        QString text;
    };

    explicit ClearAllState(Kind kind)
        : m_kind(kind)
    {
    }

    Kind kind() const { return m_kind; }
    bool isEditingMultipleValues() const { return m_multiple; }
    // A change of mode also ends clear-all.
    void setEditingMultipleValues(bool multiple);
    bool isClearAll() const { return m_clearAll; }
    void setClearAll(bool on) { m_clearAll = on; }

    // Delete (backspace or forward delete) pressed in a control showing currentText.
    DeleteOutcome pressDelete(const QString& currentText);
    // The text was changed by the user. Answers true when that only ended clear-all: the control
    // then shows deleteText() instead of what was typed.
    bool textChanged();
    // Back to normal: clear-all off.
    void reset() { m_clearAll = false; }

    // The text the control shows on Delete.
    QString deleteText() const;
    // The member's empty test.
    bool isEmpty(const QString& text) const;

private:
    Kind m_kind;
    bool m_multiple = false;
    bool m_clearAll = false;
};

} // namespace cv
