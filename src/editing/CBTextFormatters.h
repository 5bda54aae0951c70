#pragma once

#include <QString>
#include <QValidator>

// The formatters that restrict what may be typed into the edit windows' text fields. Each judges
// a partly typed text as the user types: Invalid refuses the keystroke, Intermediate lets it
// through but does not let the field be committed.
namespace cv
{

// A text that must not be empty (an item's title). Any text with a character, even a space, is
// acceptable; an empty one cannot be committed, and errorText() says why.
class CBNoEmptyTextFormatter : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
    static QString errorText();
};

// A number: a partial text must hold at least one decimal digit (any script's digits), so the
// field never becomes empty by typing; one the locale cannot read as a number is not committed.
class CBNumberFormatter : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Digits and points only ("1.5"); a comma or a minus sign is refused. An empty text is fine.
class CBNumberStringFormatter : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Digits only; even a point is refused. An empty text is fine.
class CBNumberNoSymbolsStringFormatter : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Digits only, as above, after one leading minus sign: for a whole number that may be below 0
// (issue "-1"). A lone minus sign is on its way to a number and cannot be committed.
class CBSignedNumberNoSymbolsStringFormatter : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

} // namespace cv
