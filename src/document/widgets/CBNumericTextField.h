#pragma once

#include "document/PrefBinding.h"

#include <QLineEdit>

#include <optional>

namespace cv::document
{

// A text field for whole numbers that window layouts use in place of a plain field: it takes
// digits only, steps with the Up and Down keys, and stores every accepted value at once through
// its binding, so the setting follows each keystroke. There is no lower or upper bound.
class CBNumericTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit CBNumericTextField(QWidget* parent = nullptr);

    // Shows the bound value and stores accepted values there from now on.
    void bindValue(const PrefBinding& binding);

    int currentNumber() const { return m_currentNumber; }
    void setCurrentNumber(int number) { m_currentNumber = number; }

    // Accepts a value: keeps it, and stores it through the binding when there is one.
    void setCurrentValue(qint64 value);
    void increment();
    void decrement();

signals:
    void currentValueChanged(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void textWasEdited(const QString& text);
    // The field's text as a number; nothing when it is not one.
    std::optional<qint64> typedNumber() const;

    int m_currentNumber = 0;
    std::optional<PrefBinding> m_binding;
};

} // namespace cv::document
