#include "foundation/CBTAvUtils.h"

namespace cv
{

namespace
{

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The digits of the price, gathered as the scan goes: the first run must be digits only; once a
// run has been taken, points join the runs too, and anything else between them is skipped.
QString collectNumber(const QString& text)
{
    QString collected;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const bool afterNumber = !collected.isEmpty();
        qsizetype end = pos;
        while (end < text.size() &&
               (isAsciiDigit(text[end]) || (afterNumber && text[end] == QLatin1Char('.'))))
            ++end;
        if (end == pos) {
            ++pos;
            continue;
        }
        collected += QStringView(text).sliced(pos, end - pos);
        pos = end;
    }
    return collected;
}

// The leading "digits[.digits]" of the collected text, as a decimal number.
double leadingDecimal(const QString& number)
{
    qsizetype end = 0;
    while (end < number.size() && isAsciiDigit(number[end]))
        ++end;
    if (end < number.size() && number[end] == QLatin1Char('.')) {
        ++end;
        while (end < number.size() && isAsciiDigit(number[end]))
            ++end;
    }
    const QString digits = number.left(end);
    return digits == QLatin1String(".") ? 0.0 : digits.toDouble();
}

} // namespace

double CBTAvUtils::parseCurrency(const QString& text)
{
    QString normalised = text;
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    if (normalised.isEmpty())
        return 0;
    return leadingDecimal(collectNumber(normalised));
}

QString CBTAvUtils::processTavImagePath(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path[i] == QLatin1Char('?'))
            return i == 0 ? path : path.left(i);
        if (path[i] == QLatin1Char('.'))
            return path;
    }
    return path;
}

} // namespace cv
