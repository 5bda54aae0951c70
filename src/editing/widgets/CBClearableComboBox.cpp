/*
 * Runs an editable combo box whose line edit shares its keystrokes with a ClearAllState. Key
 * presses are offered to that state in eventFilter first; edits that get through arrive in
 * onTextEdited, which asks it again and then capitalises. After the state changes, updateLook must
 * run so that colour and frame match it.
 */
#include "editing/widgets/CBClearableComboBox.h"

#include "editing/widgets/ClearableLook.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace cv
{

CBClearableComboBox::CBClearableComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // Typed text that is not in the pick list stays in the line edit and is not added to the
    // drop-down.
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CBClearableComboBox::onTextEdited);
}

void CBClearableComboBox::setPickListValues(const QStringList& values)
{
    // Refilling an editable combo box overwrites its line edit: clear() empties it and the first
    // item added becomes current. The text is therefore saved here and put back after the index is
    // set to -1.
    const QString text = lineEdit()->text();
    const QString placeholder = lineEdit()->placeholderText();
    {
        const QSignalBlocker blocker(this);
        clear();
        addItems(values);
        setCurrentIndex(-1);
    }
    lineEdit()->setText(text);
    lineEdit()->setPlaceholderText(placeholder);
    // The completer an editable combo box brings along completes inline, so the first call
    // replaces it; typing "ram" then offers "Drama". Later calls find the popup completer and keep
    // it, since it reads the same model that is refilled above.
    if (!completer() || completer()->completionMode() != QCompleter::PopupCompletion) {
        auto* typing = new QCompleter(model(), this);
        typing->setCaseSensitivity(Qt::CaseInsensitive);
        typing->setFilterMode(Qt::MatchContains);
        typing->setCompletionMode(QCompleter::PopupCompletion);
        setCompleter(typing);
    }
}

void CBClearableComboBox::setIsEditingMultipleValues(bool multiple)
{
    m_state.setEditingMultipleValues(multiple);
    updateLook();
}

void CBClearableComboBox::resetClearableObject()
{
    m_state.reset();
    lineEdit()->setText(m_state.deleteText());
    updateLook();
}

void CBClearableComboBox::updateLook()
{
    ClearableLook::apply(lineEdit(), m_state.isClearAll());
    setFrame(!m_state.isClearAll());
}

bool CBClearableComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (ClearableLook::isDeleteKey(key) && key->modifiers() == Qt::NoModifier) {
            const ClearAllState::DeleteOutcome outcome = m_state.pressDelete(lineEdit()->text());
            // When the state does not take the key, it goes on to the line edit and deletes
            // characters as usual.
            if (outcome.consumed) {
                lineEdit()->setText(outcome.text);
                updateLook();
                return true;
            }
        }
        // Typing into a clear-all box only ends clear-all; taken here, before the box's own
        // completion can act on the keystroke.
        if (!key->text().isEmpty() && !ClearableLook::isDeleteKey(key) && m_state.textChanged()) {
            // setText does not emit textEdited, so onTextEdited is not entered again from here.
            lineEdit()->setText(m_state.deleteText());
            updateLook();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CBClearableComboBox::onTextEdited()
{
    // Catches edits that come without a key press, such as a paste from the context menu.
    if (m_state.textChanged()) {
        lineEdit()->setText(m_state.deleteText());
        updateLook();
        return;
    }
    capitalise();
}

void CBClearableComboBox::capitalise()
{
    if (!m_capitaliser)
        return;
    QLineEdit* edit = lineEdit();
    const QString typed = edit->text();
    const QString capitalised = m_capitaliser(typed);
    // An empty result counts as no answer, so a capitaliser cannot wipe what was typed.
    if (capitalised.isEmpty() || capitalised == typed)
        return;
    const int cursor = edit->cursorPosition();
    edit->setText(capitalised);
    // setText moves the cursor to the end, which would disturb typing in the middle of a word. The
    // old position is clamped in case the new text is shorter: 5 becomes 4 for a four-letter
    // result.
    edit->setCursorPosition(std::min(cursor, int(capitalised.size())));
}

} // namespace cv

#include "moc_CBClearableComboBox.cpp"
