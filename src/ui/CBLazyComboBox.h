#pragma once

#include <QComboBox>

namespace cv
{

namespace model
{
class NotificationCenter;
}

// The person combo box of the edit window. Its list is filled by the window from what is
// typed (see PersonComboNotifications.h), so the box offers no completion of its own and keeps
// typed texts out of its list. Editing ends in one of two ways:
// - Return, Enter, Tab or Backtab: the list is emptied and closed and "PersonComboBoxEndEditing"
//   carries the text; Return and Enter go no further (no default button fires), and as the box
//   keeps the focus, a new edit of the same text begins;
// - focus taken away otherwise (a click elsewhere): the list and the text are cleared, and
//   nothing is posted.
// Escape is swallowed, so that it cannot cancel the window around the box. Items the window
// adds or takes away while the user types never replace the typed text.
class CBLazyComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CBLazyComboBox(model::NotificationCenter& notifications, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // True when the key was consumed.
    bool handleKey(QKeyEvent& event);
    void typed(const QString& text);
    void beginEditing();
    void endEditingWithMovement();
    void endEditingSilently();
    void keepTypedText();

    model::NotificationCenter& m_notifications;
    bool m_editing = false;
    QString m_typed; // what the user typed last, while editing
    int m_typedCursor = 0;
};

} // namespace cv
