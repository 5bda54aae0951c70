/*
 * Builds XML fragments as strings, one element per value. The overloads differ in how they turn
 * the value into text; that text then goes through shared helpers that wrap it in a tag. Text
 * content, currency and attribute values are escaped on the way, but element and attribute names
 * are inserted as given, so callers must pass valid XML names.
 */
#include "foundation/XMLExport.h"

#include "foundation/EscapedStrings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace cv::XMLExport
{

namespace
{

QString element(const QString& name, const QString& content)
{
    // Both arguments go into one arg() call, so a "%1" inside the content is not taken for a
    // placeholder.
    return QStringLiteral("<%1>%2</%1>").arg(name, content);
}

QString emptyElement(const QString& name)
{
    return QStringLiteral("<%1/>").arg(name);
}

QString yesNo(double number)
{
    return number != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
}

// The integer part, saturated, as the platform's integer value of a number; NaN counts as 0.
qint64 integerValue(double number)
{
    // Just below 2^63, so the clamped value always fits the cast to qint64. NaN would pass through
    // the clamp, hence the test before it.
    constexpr double kLimit = 9.2e18;
    if (std::isnan(number))
        return 0;
    return static_cast<qint64>(std::clamp(number, -kLimit, kLimit));
}

QString numberText(double number)
{
    // Whole values print as integers, like the platform's number description did.
    constexpr double kLargestExactInteger = 9007199254740992.0; // 2^53
    // Up to 2^53 the cast is exact: 3.0 prints as "3". Fractions, larger values and non-finite
    // ones take the shortest form that reads back as the same double.
    if (std::isfinite(number) && std::trunc(number) == number &&
        std::fabs(number) <= kLargestExactInteger)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString toXML(const QString& text, const QString& name)
{
    if (text.isEmpty())
        return emptyElement(name);
    return element(name, EscapedStrings::escapedXMLString(text));
}

QString toXML(int number, const QString& name)
{
    return element(name, QString::number(number));
}

QString toXML(qint64 number, const QString& name)
{
    return element(name, QString::number(number));
}

QString toXML(double number, const QString& name)
{
    return element(name, numberText(number));
}

QString toXMLYesNo(double number, const QString& name)
{
    return element(name, yesNo(number));
}

QString toXMLYesNoWithBool(double number, const QString& name)
{
    // 2.7 gives boolvalue="2" with the content Yes.
    return QStringLiteral("<%1 boolvalue=\"%2\">%3</%1>")
        .arg(name, QString::number(integerValue(number)), yesNo(number));
}

QString toXMLCurrency(double number, const QString& name)
{
    if (number == 0)
        return emptyElement(name);
    // Follows the default locale, so the same number can export differently between users; the
    // symbol and separators are escaped like other text.
    return element(name, EscapedStrings::escapedXMLString(QLocale().toCurrencyString(number)));
}

QString toXMLDecimal(double number, const QString& name)
{
    if (number == 0)
        return emptyElement(name);
    // Always two decimals with a point, whatever the locale: 1234.5 becomes "1234.50".
    return element(name, QString::asprintf("%.02f", number));
}

QString xmlStartTag(const QString& name, const XMLAttributes& attributes)
{
    QString tag = QLatin1Char('<') + name;
    for (const auto& [attribute, value] : attributes)
        tag += QStringLiteral(" %1=\"%2\"").arg(attribute, EscapedStrings::escapedXMLString(value));
    return tag + QLatin1Char('>');
}

QString xmlEndTag(const QString& name)
{
    return QStringLiteral("</%1>").arg(name);
}

} // namespace cv::XMLExport
