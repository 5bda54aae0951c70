/*
 * Reacts to the user's typing by adjusting the text and opening the list once per edit, with a
 * flag that focus sets and the first keystroke clears.
 */
#include "editing/widgets/CBAutocompleteComboBox.h"

#include "editing/CompletionSource.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace cv
{

CBAutocompleteComboBox::CBAutocompleteComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // Must come first, since a combo box has no line edit until it is editable.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CBAutocompleteComboBox::onTextEdited);
}

void CBAutocompleteComboBox::showPopupList()
{
    if (count() > 0)
        showPopup();
}

void CBAutocompleteComboBox::focusInEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::PopupFocusReason)
        m_firstType = true;
    QComboBox::focusInEvent(event);
}

void CBAutocompleteComboBox::onTextEdited(const QString& text)
{
    const QString shown = AutocompleteRules::comboText(text);
    if (shown != text) {
        const int cursor = lineEdit()->cursorPosition();
        // setText moves the cursor to the end, hence the restore; it does not emit textEdited, so
        // this slot is not re-entered.
        lineEdit()->setText(shown);
        lineEdit()->setCursorPosition(cursor);
    }
    if (m_firstType)
        showPopupList();
    m_firstType = false;
}

} // namespace cv

#include "moc_CBAutocompleteComboBox.cpp"
