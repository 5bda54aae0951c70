#include "foundation/EscapedStrings.h"

#include <QDebug>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <utility>

namespace cv::EscapedStrings
{

namespace
{

using Replacement = std::pair<QLatin1String, QLatin1String>;

// The writers before us escaped with these; undoing them keeps escaping idempotent.
constexpr std::array<Replacement, 5> kUnescapeForElement{{
    {QLatin1String("&#151;"), QLatin1String("-")},
    {QLatin1String("&amp;"), QLatin1String("&")},
    {QLatin1String("&quot;"), QLatin1String("\"")},
    {QLatin1String("&lt;"), QLatin1String("<")},
    {QLatin1String("&gt;"), QLatin1String(">")},
}};

constexpr std::array<Replacement, 5> kEscapeForElement{{
    {QLatin1String("&"), QLatin1String("&amp;")},
    {QLatin1String("<"), QLatin1String("&lt;")},
    {QLatin1String(">"), QLatin1String("&gt;")},
    {QLatin1String("\""), QLatin1String("&quot;")},
    {QLatin1String("?"), QLatin1String("&#63;")},
}};

constexpr std::array<Replacement, 7> kCharacterData{{
    {QLatin1String("&#151;"), QLatin1String("-")},
    {QLatin1String("&amp;"), QLatin1String("&")},
    {QLatin1String("&quot;"), QLatin1String("\"")},
    {QLatin1String("&lt;"), QLatin1String("<")},
    {QLatin1String("&gt;"), QLatin1String(">")},
    {QLatin1String("&#63;"), QLatin1String("?")},
    {QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>")},
}};

template <std::size_t N>
void replaceAll(QString& text, const std::array<Replacement, N>& pairs)
{
    for (const auto& [from, to] : pairs)
        text.replace(from, to);
}

// Console lines of the decoder; tests capture them through Qt's message handler.
void writeConsoleLine(const QString& text)
{
    qWarning().noquote() << text;
}

// Control and format characters go, except tab, line feed, carriage return and next line. So do
// the characters an XML 1.0 document cannot hold at all (vertical tab, form feed, unpaired
// surrogates, U+FFFE and U+FFFF): one of them in a title would make a whole export unreadable.
bool isRemovedControl(char32_t codePoint)
{
    if (codePoint == 0x0B || codePoint == 0x0C || codePoint == 0xFFFE || codePoint == 0xFFFF)
        return true;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
        return true;
    const QChar::Category category = QChar::category(codePoint);
    if (category != QChar::Other_Control && category != QChar::Other_Format)
        return false;
    const bool whiteSpace =
        codePoint == 0x09 || codePoint == 0x0A || codePoint == 0x0D || codePoint == 0x85;
    return !whiteSpace;
}

// Where the first character removeControlCharacters drops starts, or -1 for none. Printable
// ASCII and the white space kept are told apart without a category lookup.
qsizetype firstRemovedControl(QStringView view)
{
    for (qsizetype i = 0; i < view.size();) {
        const char16_t c = view[i].unicode();
        if ((c >= 0x20 && c < 0x7F) || c == u'\t' || c == u'\n' || c == u'\r') {
            ++i;
            continue;
        }
        const qsizetype start = i;
        char32_t codePoint = c;
        if (QChar::isHighSurrogate(c) && i + 1 < view.size() && view[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(view[i], view[i + 1]);
            ++i;
        }
        ++i;
        if (isRemovedControl(codePoint))
            return start;
    }
    return -1;
}

bool isValidCodePoint(qint64 value)
{
    return value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
}

// ASCII digits only: other scripts' digits do not form a character reference.
int digitValue(char16_t c, bool hex)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (hex && c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (hex && c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Reads the text of a numeric character reference from `pos`, saturating on overflow as the
// platform scanner did. Returns false when no digit is there.
bool scanNumber(QStringView text, qsizetype& pos, bool hex, qint64& value)
{
    constexpr qint64 kSaturated = 0x7FFFFFFF;
    qsizetype cursor = pos;
    bool negative = false;
    if (!hex && cursor < text.size() && (text[cursor] == u'-' || text[cursor] == u'+'))
        negative = text[cursor++] == u'-';
    const qsizetype firstDigit = cursor;
    qint64 number = 0;
    for (; cursor < text.size(); ++cursor) {
        const char16_t c = text[cursor].unicode();
        const int digit = digitValue(c, hex);
        if (digit < 0)
            break;
        number = std::min(kSaturated, number * (hex ? 16 : 10) + digit);
    }
    if (cursor == firstDigit)
        return false;
    value = negative ? -number : number;
    pos = cursor;
    return true;
}

qsizetype endOfBrokenReference(QStringView text, qsizetype pos)
{
    while (pos < text.size()) {
        const char16_t c = text[pos].unicode();
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u';')
            break;
        ++pos;
    }
    return pos;
}

// Decodes the numeric reference after "&#" at `pos`; returns the position after it.
qsizetype decodeNumericReference(QStringView text, qsizetype pos, QString& result)
{
    QStringView hexMark;
    if (pos < text.size() && (text[pos] == u'x' || text[pos] == u'X')) {
        hexMark = text.sliced(pos, 1);
        ++pos;
    }
    qint64 value = 0;
    if (scanNumber(text, pos, !hexMark.isEmpty(), value)) {
        // References to no character must not fail; they stand for the replacement character.
        const char32_t codePoint = isValidCodePoint(value) ? char32_t(value) : char32_t(0xFFFD);
        result.append(QString::fromUcs4(&codePoint, 1));
        if (pos < text.size() && text[pos] == u';')
            ++pos;
        return pos;
    }
    const qsizetype end = endOfBrokenReference(text, pos);
    const QStringView rest = text.sliced(pos, end - pos);
    result.append(QLatin1String("&#")).append(hexMark).append(rest);
    writeConsoleLine(
        QStringLiteral("Expected numeric character entity but got &#%1%2;").arg(hexMark, rest));
    return end;
}

constexpr std::array<Replacement, 5> kNamedEntities{{
    {QLatin1String("&amp;"), QLatin1String("&")},
    {QLatin1String("&apos;"), QLatin1String("'")},
    {QLatin1String("&quot;"), QLatin1String("\"")},
    {QLatin1String("&lt;"), QLatin1String("<")},
    {QLatin1String("&gt;"), QLatin1String(">")},
}};

// Decodes the entity at the "&" at `pos`; returns the position after what it consumed.
qsizetype decodeEntity(QStringView text, qsizetype pos, QString& result)
{
    const QStringView rest = text.sliced(pos);
    for (const auto& [entity, character] : kNamedEntities) {
        if (rest.startsWith(entity, Qt::CaseInsensitive)) {
            result.append(character);
            return pos + entity.size();
        }
    }
    if (rest.startsWith(QLatin1String("&#")))
        return decodeNumericReference(text, pos + 2, result);
    result.append(u'&');
    return pos + 1;
}

} // namespace

QString escapedXMLString(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString result = text;
    // Most values hold none of the characters either table touches: ten passes saved per value
    // keep a large export quick.
    const bool plain = std::none_of(result.cbegin(), result.cend(), [](QChar c) {
        return c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'?';
    });
    if (!plain) {
        replaceAll(result, kUnescapeForElement);
        replaceAll(result, kEscapeForElement);
    }
    return removeControlCharacters(result);
}

QString realEscapedXMLString(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString result = text;
    replaceAll(result, kCharacterData);
    return removeControlCharacters(result);
}

QString cdataEscapedXMLString(const QString& text)
{
    return QStringLiteral("<![CDATA[%1]]>").arg(realEscapedXMLString(text));
}

QString escapeWhiteSpaces(const QString& text)
{
    QString result = text;
    result.replace(QLatin1String("%20"), QLatin1String(" "));
    return removeControlCharacters(result);
}

QString removeControlCharacters(const QString& text)
{
    const QStringView view(text);
    const qsizetype first = firstRemovedControl(view);
    // Nearly every value of an export holds none: it is handed back shared, not rebuilt.
    if (first < 0 && !text.isEmpty())
        return text;
    QString result;
    result.reserve(text.size());
    const qsizetype from = std::max<qsizetype>(first, 0);
    result.append(view.first(from));
    for (qsizetype i = from; i < view.size();) {
        const qsizetype start = i;
        char32_t codePoint = view[i].unicode();
        if (view[i].isHighSurrogate() && i + 1 < view.size() && view[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(view[i], view[i + 1]);
            ++i;
        }
        ++i;
        if (!isRemovedControl(codePoint))
            result.append(view.sliced(start, i - start));
    }
    return text.isNull() ? QString() : result;
}

QString stringByDecodingHTMLEntities(const QString& text)
{
    if (!text.contains(u'&'))
        return text;

    const QStringView view(text);
    QString result;
    result.reserve(view.size() + view.size() / 4);
    qsizetype pos = 0;
    while (pos < view.size()) {
        const qsizetype ampersand = view.indexOf(u'&', pos);
        const qsizetype end = ampersand < 0 ? view.size() : ampersand;
        result.append(view.sliced(pos, end - pos));
        if (ampersand < 0)
            break;
        pos = decodeEntity(view, ampersand, result);
    }
    return result;
}

QString getStringFromCString(const char* bytes)
{
    if (bytes == nullptr)
        return {};

    QStringDecoder firstRead(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString once = firstRead.decode(QByteArrayView(bytes));
    if (firstRead.hasError())
        return {};
    for (const QChar character : once) {
        if (character.unicode() > 0xFF)
            return {};
    }
    QStringDecoder secondRead(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString twice = secondRead.decode(once.toLatin1());
    if (secondRead.hasError())
        return {};
    return twice.isNull() ? QString(0, QChar()) : twice;
}

} // namespace cv::EscapedStrings
