/*
 * A line edit for whole numbers that remembers the last accepted one. Typing and the Up and Down
 * keys both lead to setCurrentValue, which limits the number to the int range, stores it in the
 * bound preference if there is one, and emits the change. Only textEdited is listened to, which
 * setText does not emit, so the field can rewrite its own text without looping.
 */
#include "document/widgets/CBNumericTextField.h"

#include <QKeyEvent>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace cv::document
{

namespace
{

int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

} // namespace

CBNumericTextField::CBNumericTextField(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &CBNumericTextField::textWasEdited);
}

void CBNumericTextField::bindValue(const PrefBinding& binding)
{
    // Replaces an earlier binding. The number is only read here: nothing is stored and no change
    // is emitted.
    m_binding.emplace(binding);
    m_currentNumber = clampToInt(binding.integerValue());
    setText(QString::number(m_currentNumber));
}

void CBNumericTextField::setCurrentValue(qint64 value)
{
    m_currentNumber = clampToInt(value);
    if (m_binding) {
        m_binding->setInteger(m_currentNumber);
        // The field shows what was stored, so a rejected character disappears at once; an
        // emptied field stays empty while the user types on.
        if (!text().isEmpty() && text() != QString::number(m_currentNumber))
            setText(QString::number(m_currentNumber));
    }
    emit currentValueChanged(m_currentNumber);
}

void CBNumericTextField::increment()
{
    // Counts from the visible number, or from the last accepted one if the text is unusable. The
    // 64-bit sum cannot overflow: 2147483647 + 1 is clamped back to 2147483647.
    setCurrentValue(qint64(typedNumber().value_or(m_currentNumber)) + 1);
    // Needed because setCurrentValue leaves the text alone when the field is empty or unbound.
    setText(QString::number(m_currentNumber));
}

void CBNumericTextField::decrement()
{
    setCurrentValue(qint64(typedNumber().value_or(m_currentNumber)) - 1);
    setText(QString::number(m_currentNumber));
}

void CBNumericTextField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up) {
        increment();
        return;
    }
    if (event->key() == Qt::Key_Down) {
        decrement();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CBNumericTextField::textWasEdited(const QString& text)
{
    static const QRegularExpression notDigits(QStringLiteral("[^0-9]+"));
    if (text.contains(notDigits)) {
        // With a binding, passing the old number again restores the text without the refused
        // character. A minus sign counts as one too.
        setCurrentValue(m_currentNumber);
        return;
    }
    // Too many digits for the number is refused like a letter, not wrapped around.
    setCurrentValue(text.isEmpty() ? 0 : typedNumber().value_or(m_currentNumber));
}

std::optional<qint64> CBNumericTextField::typedNumber() const
{
    bool ok = false;
    const qint64 number = text().toLongLong(&ok);
    // 3000000000 fits 64 bits but not an int, so it yields nothing, as does an empty text.
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return number;
}

} // namespace cv::document

#include "moc_CBNumericTextField.cpp"
