/*
 * Turns an ISBN text in any of several lengths into 13 digits by reducing it to twelve digits and
 * computing the thirteenth. ISBN13String strips and prefixes the text, cuts it to the twelve-digit
 * body, checks that body and passes it to checkDigit. The order matters, because checkDigit does
 * plain arithmetic on character codes and relies on the digit test before it. testISBN13 runs the
 * same path on fixed pairs.
 */
#include "foundation/ISBN.h"

#include "foundation/ConsoleLine.h"

#include <QDebug>

#include <algorithm>

namespace cv::ISBN
{

namespace
{

constexpr qsizetype kDigitsWithoutCheck = 12;

bool isAsciiDigit(QChar character)
{
    // QChar::isDigit would also accept digits of other scripts, for which subtracting u'0' in
    // checkDigit gives no value from 0 to 9.
    return character >= u'0' && character <= u'9';
}

// EAN-13: weights 3 and 1 alternate from the rightmost digit, which weighs 3.
int checkDigit(QStringView twelveDigits)
{
    int sum = 0;
    for (qsizetype i = 0; i < twelveDigits.size(); ++i) {
        const int digit = twelveDigits[i].unicode() - u'0';
        const bool weighsThree = (twelveDigits.size() - 1 - i) % 2 == 0;
        sum += weighsThree ? 3 * digit : digit;
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten. For 978075662441 the
    // sum is 3 * 23 + 36 = 105, so the digit is 5.
    return (10 - sum % 10) % 10;
}

} // namespace

QString ISBN13String(const QString& text)
{
    QString digits = text.trimmed().remove(u'-');
    // "979" opens a Bookland code as well as an ISBN-10 (an Indonesian group), so only a code
    // long enough to carry its own prefix keeps it.
    const bool hasPrefix = digits.startsWith(u"978") ||
                           (digits.startsWith(u"979") && digits.size() >= kDigitsWithoutCheck);
    // Nine digits without a check digit become exactly twelve here: 902342493 gives 978902342493.
    if (!hasPrefix)
        digits.prepend(u"978");
    // Tested after prefixing, so an unprefixed text needs nine characters; an empty one has become
    // "978" and fails here.
    if (digits.size() < kDigitsWithoutCheck) {
        writeLocatedConsoleLine(QStringLiteral("ISBN string '%1' too short").arg(text));
        return {};
    }
    // The cut comes before the digit test, so the X that may end an ISBN-10 is dropped and not
    // rejected.
    const QStringView body = QStringView(digits).first(kDigitsWithoutCheck);
    if (!std::all_of(body.begin(), body.end(), isAsciiDigit)) {
        writeLocatedConsoleLine(QStringLiteral("ISBN string '%1' contains non-digits").arg(text));
        return {};
    }
    return body.toString() + QString::number(checkDigit(body));
}

void testISBN13()
{
    // The inputs are a full code, one without its check digit, one without prefix and check digit,
    // and an ISBN-10 ending in X.
    static constexpr std::pair<const char16_t*, const char16_t*> kPairs[] = {
        {u"9789023424932", u"9789023424932"},
        {u"978902342493", u"9789023424932"},
        {u"902342493", u"9789023424932"},
        {u"075662441X", u"9780756624415"},
    };
    for (const auto& [input, expected] : kPairs) {
        const QString actual = ISBN13String(QString::fromUtf16(input));
        if (actual != QString::fromUtf16(expected))
            qFatal("ISBN13String(%s) gave %s", qUtf8Printable(QString::fromUtf16(input)),
                   qUtf8Printable(actual));
    }
    qWarning().noquote() << QStringLiteral("%1 SUCCEEDED").arg(QLatin1String(__func__));
}

} // namespace cv::ISBN
