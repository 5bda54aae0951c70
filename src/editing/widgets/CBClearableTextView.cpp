/*
 * Lets a delete key in a multi-line text box stand for clearing the text of all edited items. An
 * unmodified delete key is offered to m_state first, which either consumes it and supplies the
 * text to show or leaves it to the plain editor. Typed characters and pasted data first try to end
 * a running clear-all and reach the editor only when there was none to end.
 */
#include "editing/widgets/CBClearableTextView.h"

#include "editing/widgets/ClearableLook.h"

#include <QKeyEvent>

namespace cv
{

CBClearableTextView::CBClearableTextView(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

void CBClearableTextView::setIsEditingMultipleValues(bool multiple)
{
    m_state.setEditingMultipleValues(multiple);
    ClearableLook::apply(viewport(), m_state.isClearAll());
}

void CBClearableTextView::resetClearableObject()
{
    m_state.reset();
    showText(m_state.deleteText());
    ClearableLook::apply(viewport(), false);
}

void CBClearableTextView::showText(const QString& text)
{
    setPlainText(text);
}

void CBClearableTextView::keyPressEvent(QKeyEvent* event)
{
    if (ClearableLook::isDeleteKey(event) && event->modifiers() == Qt::NoModifier) {
        const ClearAllState::DeleteOutcome outcome = m_state.pressDelete(toPlainText());
        if (outcome.consumed) {
            showText(outcome.text);
            ClearableLook::apply(viewport(), m_state.isClearAll());
            event->accept();
            return;
        }
    }
    // Arrow keys and bare modifiers carry no text, so moving the cursor does not end clear-all.
    if (!event->text().isEmpty() && endClearAll()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CBClearableTextView::insertFromMimeData(const QMimeData* source)
{
    if (!endClearAll())
        QPlainTextEdit::insertFromMimeData(source);
}

bool CBClearableTextView::endClearAll()
{
    // Typing or pasting into a clear-all view only ends clear-all; what it typed is dropped.
    if (!m_state.textChanged())
        return false;
    showText(m_state.deleteText());
    ClearableLook::apply(viewport(), false);
    return true;
}

} // namespace cv

#include "moc_CBClearableTextView.cpp"
