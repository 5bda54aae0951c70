#pragma once

#include "editing/ClearAllState.h"
#include "editing/FieldInput.h"

#include <QLineEdit>

#include <functional>

namespace cv
{

// A one-line text field of the edit windows. In multiple edit, Delete in an empty field switches
// it to clear-all (grey): the field's value is then emptied in every edited item. Delete again or
// typing leaves clear-all, and the keystroke that left it is not inserted. A formatter set as the
// field's validator refuses text it cannot read: the field goes back to the text it had when
// editing began and inputRefused() says why.
class CBClearableTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit CBClearableTextField(QWidget* parent = nullptr);

    bool isEditingMultipleValues() const { return m_state.isEditingMultipleValues(); }
    void setIsEditingMultipleValues(bool multiple);
    bool isClearMultipleValuesSet() const { return m_state.isClearAll(); }
    void setClearAll(bool on);
    // Empty, normal look, clear-all off.
    virtual void resetClearableObject();

    // Capitalisation while typing: applied when on and a capitaliser is given (the user's
    // method and exception words, chosen by the window from the settings).
    bool isAutoCapitalisating() const { return m_autoCapitalise; }
    void setIsAutoCapitalisating(bool on) { m_autoCapitalise = on; }
    void setCapitaliser(std::function<QString(const QString&)> capitaliser)
    {
        m_capitaliser = std::move(capitaliser);
    }

    // The field as the value rules read it when the window saves.
    FieldInput fieldInput() const { return {text(), isClearMultipleValuesSet(), false}; }

signals:
    void inputRefused(const QString& reason);

protected:
    CBClearableTextField(ClearAllState::Kind kind, QWidget* parent);

    // The user changed the text and clear-all did not take the change; members add their rules.
    virtual void userEdited(const QString& text);

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    ClearAllState& state() { return m_state; }
    void updateLook();

private:
    void onTextEdited(const QString& text);
    void capitalise();

    ClearAllState m_state;
    bool m_autoCapitalise = false;
    std::function<QString(const QString&)> m_capitaliser;
    QString m_textAtEditStart;
};

// A decimal number field: "empty" is the value 0, and Delete shows "0.00". Only digits and points
// can be typed.
class CBClearableTextValueField : public CBClearableTextField
{
    Q_OBJECT
public:
    explicit CBClearableTextValueField(QWidget* parent = nullptr);
    // The number typed; nothing when the text is empty or not a number.
    std::optional<double> number() const;
};

// An integer field: "empty" is 0, Delete shows "0"; Up and Down step the number (Down stops at 0
// unless negatives are allowed); only digits can be typed (and a leading minus sign when
// negatives are allowed); in multiple edit a non-digit that reaches the text anyway brings the
// last good number back.
class CBClearableTextIntField : public CBClearableTextField
{
    Q_OBJECT
public:
    explicit CBClearableTextIntField(QWidget* parent = nullptr);

    int currentNumber() const { return m_currentNumber; }
    int stepperValue() const { return m_currentNumber; }
    void setCurrentNumber(int number) { m_currentNumber = number; }
    // Stores the number and shows it.
    void setCurrentValue(int number);
    void increment();
    void decrement();
    bool allowNegativeValues() const { return m_allowNegative; }
    // Also lets a minus sign be typed in front of the digits.
    void setAllowNegativeValues(bool allow);

    void resetClearableObject() override;

protected:
    void userEdited(const QString& text) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_currentNumber = 0;
    bool m_allowNegative = false;
};

} // namespace cv
