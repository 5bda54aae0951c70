#include "foundation/XmlPropertyListCheck.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace cv::PropertyList
{

namespace
{

bool isXmlNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
           c == ':';
}

// Counts the open <array> and <dict> elements.
bool nestingWithin(QByteArrayView data, int limit)
{
    int depth = 0;
    qsizetype tagEnd = -1; // the first ">" at or after the current "<"
    for (qsizetype open = data.indexOf('<'); open >= 0; open = data.indexOf('<', open + 1)) {
        qsizetype name = open + 1;
        const bool closing = name < data.size() && data[name] == '/';
        if (closing)
            ++name;
        const QByteArrayView rest = data.sliced(name);
        const qsizetype nameLength = rest.startsWith("array") ? 5 : rest.startsWith("dict") ? 4 : 0;
        if (nameLength == 0 || (rest.size() > nameLength && isXmlNameCharacter(rest[nameLength])))
            continue;
        if (closing) {
            depth = std::max(0, depth - 1);
            continue;
        }
        if (tagEnd < open) {
            tagEnd = data.indexOf('>', open);
            if (tagEnd < 0)
                tagEnd = data.size();
        }
        const bool selfClosing = tagEnd < data.size() && data[tagEnd - 1] == '/';
        if (!selfClosing && ++depth > limit)
            return false;
    }
    return true;
}

// An optional sign, then decimal digits without a leading zero or "0x" and hexadecimal digits,
// within the 64-bit signed and unsigned range; spaces around it are allowed.
bool integerTextIsExact(QByteArrayView text)
{
    text = text.trimmed();
    const bool negative = text.startsWith('-');
    if (negative || text.startsWith('+'))
        text = text.sliced(1);
    int base = 10;
    if (text.startsWith("0x") || text.startsWith("0X")) {
        base = 16;
        text = text.sliced(2);
    } else if (text.size() > 1 && text.front() == '0') {
        return false;
    }
    if (text.isEmpty())
        return false;
    quint64 magnitude = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, magnitude, base);
    if (error != std::errc() || stop != end)
        return false;
    return !negative || magnitude <= quint64(std::numeric_limits<qint64>::max()) + 1;
}

// The one form dates take: "2011-06-15T08:30:00Z", spaces around it allowed.
bool dateTextIsExact(QByteArrayView text)
{
    static constexpr QByteArrayView kPattern = "dddd-dd-ddTdd:dd:ddZ";
    text = text.trimmed();
    if (text.size() != kPattern.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i])
            return false;
    }
    return true;
}

// Whether the text between every `open` tag and the `close` tag after it passes `exact`.
template <typename Check>
bool elementsExact(QByteArrayView data, QByteArrayView open, QByteArrayView close, Check exact)
{
    for (qsizetype at = data.indexOf(open); at >= 0; at = data.indexOf(open, at + 1)) {
        const qsizetype body = at + open.size();
        const qsizetype end = data.indexOf(close, body);
        if (end < 0 || !exact(data.sliced(body, end - body)))
            return false;
    }
    return true;
}

} // namespace

bool xmlPassesChecks(QByteArrayView data, int nestingLimit)
{
    return !data.contains('\0') && nestingWithin(data, nestingLimit) &&
           elementsExact(data, "<integer>", "</integer>", integerTextIsExact) &&
           elementsExact(data, "<date>", "</date>", dateTextIsExact);
}

} // namespace cv::PropertyList
