#include "userfields/UDFDecimalText.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace cv::userfields
{

QString UDFDecimalText::format(double number)
{
    if (!std::isfinite(number))
        return QString();
    // Cut to two decimals towards negative infinity. The small allowance keeps a value that is
    // stored as 19.99 (in binary a hair below it) from showing as 19.98.
    const double cents = std::floor(number * 100.0 + 1e-7);
    QString text = QString::number(cents / 100.0, 'f', 2);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == u"-0")
        text = QStringLiteral("0");
    return text;
}

QString UDFDecimalText::normalize(const QString& text)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression decimalComma(QStringLiteral("^[^.,]*,\\d{1,2}$"));
    if (trimmed.count(u',') == 1 && decimalComma.match(trimmed).hasMatch()) {
        QString dotted = trimmed;
        dotted.replace(u',', u'.');
        return dotted;
    }
    QString plain = trimmed;
    plain.remove(u',');
    return plain;
}

std::optional<double> UDFDecimalText::parse(const QString& text)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(normalize(text), &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace cv::userfields
