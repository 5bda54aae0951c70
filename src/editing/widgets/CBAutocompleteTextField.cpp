#include "editing/widgets/CBAutocompleteTextField.h"

#include "editing/CompletionSource.h"
#include "editing/widgets/CBClearableTableView.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QStringListModel>

namespace cv
{

CBAutocompleteTextField::CBAutocompleteTextField(bool filter, QWidget* parent)
    : QLineEdit(parent)
    , m_filter(filter)
    , m_completer(new QCompleter(this))
    , m_candidates(new QStringListModel(this))
{
    // The source has already chosen and ordered the candidates; the completer only shows them.
    m_completer->setModel(m_candidates);
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setWidget(this);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& candidate) { setText(candidate); });
    connect(m_completer, qOverload<const QString&>(&QCompleter::highlighted), this,
            [this](const QString& candidate) {
                if (!m_filter)
                    setText(candidate);
            });
}

CBAutocompleteTextField::~CBAutocompleteTextField() = default;

CBEditableTableView* CBAutocompleteTextField::table() const
{
    // The editor sits in the table's viewport.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* found = qobject_cast<CBEditableTableView*>(up))
            return found;
        if (up->isWindow())
            break;
    }
    return nullptr;
}

void CBAutocompleteTextField::showCompletions()
{
    const QStringList candidates = m_source ? m_source->completions(text()) : QStringList{};
    m_candidates->setStringList(candidates);
    if (candidates.isEmpty()) {
        m_completer->popup()->hide();
        return;
    }
    m_completer->setCompletionPrefix(QString());
    m_completer->complete();
}

void CBAutocompleteTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return; // back from the list, not a new edit
    m_wasKeyDown = false;
    if (CBEditableTableView* owner = table())
        owner->setKeyDownResignsFocus(false);
    showCompletions();
}

void CBAutocompleteTextField::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::PopupFocusReason) {
        // An edit ended by a click elsewhere does not move on to the next column.
        if (!m_wasKeyDown) {
            if (CBEditableTableView* owner = table())
                owner->setKeyDownResignsFocus(false);
        }
        m_wasKeyDown = false;
    }
    QLineEdit::focusOutEvent(event);
}

bool CBAutocompleteTextField::event(QEvent* event)
{
    // Tab would otherwise move the focus on before the key is seen as ending the edit.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CBAutocompleteTextField::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
        // Ends the edit; the key itself types nothing and does not move the focus on.
        event->accept();
        endEditing();
        return;
    }
    QLineEdit::keyPressEvent(event);
    if (event->text().isEmpty() || !AutocompleteRules::reopensList(key))
        return;
    if (m_filter) {
        showCompletions();
    } else {
        // Typing over the list closes it: what was typed, not the candidate the list showed
        // highlighted when it opened, is what Return then takes.
        m_completer->popup()->hide();
    }
}

void CBAutocompleteTextField::endEditing()
{
    m_wasKeyDown = true;
    // The list hands Return and Tab to the field first; a candidate chosen in it is taken here.
    QAbstractItemView* list = m_completer->popup();
    if (list->isVisible() && list->currentIndex().isValid())
        setText(list->currentIndex().data().toString());
    list->hide();
    if (CBEditableTableView* owner = table()) {
        owner->setKeyDownResignsFocus(true);
        owner->finishEditing(this);
        return;
    }
    emit editingFinished();
    clearFocus();
}

} // namespace cv

#include "moc_CBAutocompleteTextField.cpp"
