/*
 * Validators that judge the text alone: they ignore the cursor position and leave the input
 * unchanged. Three of them share one character test, which an empty text passes; the number
 * formatter relies on its locale's parser instead.
 */
#include "editing/CBTextFormatters.h"

#include "editing/EditTexts.h"

#include <QLocale>

#include <algorithm>

namespace cv
{
namespace
{

bool allCharacters(const QString& text, bool allowPoint)
{
    return std::all_of(text.cbegin(), text.cend(), [allowPoint](QChar c) {
        return c.isDigit() || (allowPoint && c == QLatin1Char('.'));
    });
}

} // namespace

QValidator::State CBNoEmptyTextFormatter::validate(QString& input, int&) const
{
    return input.isEmpty() ? Intermediate : Acceptable;
}

QString CBNoEmptyTextFormatter::errorText()
{
    return EditTexts::titleCannotBeEmpty();
}

QValidator::State CBNumberFormatter::validate(QString& input, int&) const
{
    // Tested before parsing, so a lone "-" is refused outright; a minus sign can only go in front
    // of digits already there.
    if (std::none_of(input.cbegin(), input.cend(), [](QChar c) { return c.isDigit(); }))
        return Invalid;
    bool ok = false;
    locale().toDouble(input, &ok);
    return ok ? Acceptable : Intermediate;
}

QValidator::State CBNumberStringFormatter::validate(QString& input, int&) const
{
    return allCharacters(input, true) ? Acceptable : Invalid;
}

QValidator::State CBNumberNoSymbolsStringFormatter::validate(QString& input, int&) const
{
    return allCharacters(input, false) ? Acceptable : Invalid;
}

QValidator::State CBSignedNumberNoSymbolsStringFormatter::validate(QString& input, int&) const
{
    if (!input.startsWith(u'-'))
        return allCharacters(input, false) ? Acceptable : Invalid;
    const QString digits = input.mid(1);
    // "-1" leaves "1" and is accepted, while "--1" leaves "-1" and is refused. A lone "-" leaves
    // nothing, which passes this test and so needs its own answer below.
    if (!allCharacters(digits, false))
        return Invalid;
    return digits.isEmpty() ? Intermediate : Acceptable;
}

} // namespace cv

#include "moc_CBTextFormatters.cpp"
