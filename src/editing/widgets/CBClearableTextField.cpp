/*
 * Builds the one-line fields on a ClearAllState that sees Delete and user edits before the field's
 * own rules do. keyPressEvent offers Delete to the state, and onTextEdited passes an edit to the
 * virtual userEdited only when the state has not used it to end clear-all. Focus changes frame the
 * validator check: the text saved on entry is what a refused edit returns to. The decimal and
 * integer fields add their validators, and the integer field also keeps a number beside its text.
 */
#include "editing/widgets/CBClearableTextField.h"

#include "editing/CBTextFormatters.h"
#include "editing/widgets/ClearableLook.h"

#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>

namespace cv
{

CBClearableTextField::CBClearableTextField(QWidget* parent)
    : CBClearableTextField(ClearAllState::Kind::Text, parent)
{
}

CBClearableTextField::CBClearableTextField(ClearAllState::Kind kind, QWidget* parent)
    : QLineEdit(parent)
    , m_state(kind)
{
    // textEdited reports changes by the user and not those made with setText, so the handlers can
    // correct the text without calling themselves.
    connect(this, &QLineEdit::textEdited, this, &CBClearableTextField::onTextEdited);
}

void CBClearableTextField::setIsEditingMultipleValues(bool multiple)
{
    m_state.setEditingMultipleValues(multiple);
    updateLook();
}

void CBClearableTextField::setClearAll(bool on)
{
    m_state.setClearAll(on);
    updateLook();
}

void CBClearableTextField::resetClearableObject()
{
    m_state.reset();
    // What an emptied field shows depends on the state's kind, so the text comes from the state
    // and is not simply blank.
    setText(m_state.deleteText());
    updateLook();
}

void CBClearableTextField::updateLook()
{
    ClearableLook::apply(this, m_state.isClearAll());
}

void CBClearableTextField::keyPressEvent(QKeyEvent* event)
{
    // Delete with a modifier, such as Ctrl+Delete, keeps its usual meaning in the line edit.
    if (ClearableLook::isDeleteKey(event) && event->modifiers() == Qt::NoModifier) {
        const ClearAllState::DeleteOutcome outcome = m_state.pressDelete(text());
        if (outcome.consumed) {
            setText(outcome.text);
            updateLook();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CBClearableTextField::onTextEdited(const QString& text)
{
    if (m_state.textChanged()) {
        // The keystroke only ends clear-all; what it typed is dropped.
        setText(m_state.deleteText());
        updateLook();
        return;
    }
    userEdited(text);
}

void CBClearableTextField::userEdited(const QString&)
{
    capitalise();
}

void CBClearableTextField::capitalise()
{
    if (!m_autoCapitalise || !m_capitaliser)
        return;
    const QString capitalised = m_capitaliser(text());
    if (capitalised.isEmpty() || capitalised == text())
        return;
    const int cursor = cursorPosition();
    setText(capitalised);
    // setText leaves the cursor at the end; it goes back to where the user was typing, or to the
    // end of a shorter result.
    setCursorPosition(std::min(cursor, int(capitalised.size())));
}

void CBClearableTextField::focusInEvent(QFocusEvent* event)
{
    m_textAtEditStart = text();
    QLineEdit::focusInEvent(event);
}

void CBClearableTextField::focusOutEvent(QFocusEvent* event)
{
    // A context menu or completion list takes the focus only for a while, so the edit is not
    // judged then. isModified limits the check to text the user changed; a value set by the
    // program is not refused here.
    if (event->reason() != Qt::PopupFocusReason && validator() && isModified() &&
        !hasAcceptableInput()) {
        // Restored before the signal, so a receiver already sees the old text. setText also resets
        // the modified flag, so the same edit is not refused twice.
        setText(m_textAtEditStart);
        const auto* noEmpty = qobject_cast<const CBNoEmptyTextFormatter*>(validator());
        emit inputRefused(noEmpty ? CBNoEmptyTextFormatter::errorText() : QString());
    }
    QLineEdit::focusOutEvent(event);
}

CBClearableTextValueField::CBClearableTextValueField(QWidget* parent)
    : CBClearableTextField(ClearAllState::Kind::Decimal, parent)
{
    // A keystroke that cannot belong to a price is refused as it is typed, not at OK.
    setValidator(new CBNumberStringFormatter(this));
}

// The user's locale is tried first, then the C locale with its decimal point. Under a French
// locale "12.50" fails the first reading and gives 12.5 in the second; empty text fails both and
// gives nothing.
std::optional<double> CBClearableTextValueField::number() const
{
    const QString typed = text().trimmed();
    bool ok = false;
    const double value = locale().toDouble(typed, &ok);
    if (ok)
        return value;
    // The formatter lets only a point separate the decimals, whatever the user's locale says.
    const double pointed = QLocale::c().toDouble(typed, &ok);
    return ok ? std::optional(pointed) : std::nullopt;
}

CBClearableTextIntField::CBClearableTextIntField(QWidget* parent)
    : CBClearableTextField(ClearAllState::Kind::Integer, parent)
{
    setValidator(new CBNumberNoSymbolsStringFormatter(this));
}

void CBClearableTextIntField::setAllowNegativeValues(bool allow)
{
    m_allowNegative = allow;
    // The old formatter goes with the field; a field may switch more than once.
    QValidator* old = const_cast<QValidator*>(validator());
    if (allow)
        setValidator(new CBSignedNumberNoSymbolsStringFormatter(this));
    else
        setValidator(new CBNumberNoSymbolsStringFormatter(this));
    // Deleted only after its replacement is installed, so the field does not point at a dead
    // validator. Whatever validator was set goes, so one shared with another field must not be
    // installed here.
    delete old;
}

void CBClearableTextIntField::setCurrentValue(int number)
{
    m_currentNumber = number;
    setText(QString::number(number));
}

void CBClearableTextIntField::increment()
{
    // Steps from the text shown, because typing outside multiple edit does not update
    // m_currentNumber. Empty text reads as 0, so Up gives 1.
    setCurrentValue(text().toInt() + 1);
}

void CBClearableTextIntField::decrement()
{
    const int value = text().toInt();
    // Without negatives, 0 and empty text stay as they are; with them, 0 becomes -1.
    if (value == 0 && !m_allowNegative)
        return;
    setCurrentValue(value - 1);
}

void CBClearableTextIntField::resetClearableObject()
{
    CBClearableTextField::resetClearableObject();
    // The base class has just put the state's delete text into the field; clearing afterwards
    // leaves it blank.
    clear();
}

void CBClearableTextIntField::userEdited(const QString& text)
{
    if (!isEditingMultipleValues())
        return;
    static const QRegularExpression nonDigit(QStringLiteral("[^0-9]+"));
    // With 12 as the last number, "12a" goes back to 12, while "125" becomes the new number.
    // Emptying the field reads as 0 and shows "0".
    if (text.contains(nonDigit))
        setText(QString::number(m_currentNumber));
    else
        setCurrentValue(text.toInt());
}

void CBClearableTextIntField::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
        !isClearMultipleValuesSet()) {
        if (event->key() == Qt::Key_Up)
            increment();
        else
            decrement();
        event->accept();
        return;
    }
    CBClearableTextField::keyPressEvent(event);
}

} // namespace cv

#include "moc_CBClearableTextField.cpp"
