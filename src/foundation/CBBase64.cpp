/*
 * Converts bytes to Base64 text and back. The QByteArray and QString forms end in encodeLength()
 * or decodeLength(), and strings pass through UTF-8 on the way. Both directions work on groups of
 * 24 bits, three bytes on one side and four characters on the other, and neither reports an error.
 */
#include "foundation/CBBase64.h"

#include <array>

namespace cv
{

namespace
{

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time, so concurrent first uses need no synchronisation.
constexpr std::array<quint8, 128> makeDecodingTable()
{
    std::array<quint8, 128> table{};
    for (quint8 value = 0; value < 64; ++value)
        table[static_cast<unsigned char>(kAlphabet[value])] = value;
    return table;
}

constexpr std::array<quint8, 128> kDecodingTable = makeDecodingTable();

quint32 sextet(char character)
{
    const auto code = static_cast<unsigned char>(character);
    // Bytes from 128 up, which UTF-8 gives for non-ASCII characters, lie past the table and must
    // not index it.
    return code < kDecodingTable.size() ? kDecodingTable[code] : 0;
}

} // namespace

QString CBBase64::encode(const QByteArray& bytes)
{
    return encodeLength(bytes.constData(), bytes.size());
}

QString CBBase64::encodeLength(const char* data, qsizetype length)
{
    // The result is empty but not null, so decode() turns it back into an empty, non-null array.
    if (data == nullptr || length <= 0)
        return QString(0, QChar());

    QByteArray out;
    out.reserve((length + 2) / 3 * 4);
    for (qsizetype i = 0; i < length; i += 3) {
        // Missing bytes of the last group count as zero and their characters become "=": the
        // single byte 0x4D makes the group 0x4D0000, sextets 19 and 16, and so "TQ==".
        const qsizetype available = std::min<qsizetype>(3, length - i);
        quint32 group = 0;
        for (qsizetype k = 0; k < 3; ++k) {
            const quint32 byte = k < available ? static_cast<unsigned char>(data[i + k]) : 0;
            group = (group << 8) | byte;
        }
        out.append(kAlphabet[(group >> 18) & 0x3F]);
        out.append(kAlphabet[(group >> 12) & 0x3F]);
        out.append(available > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=');
        out.append(available > 2 ? kAlphabet[group & 0x3F] : '=');
    }
    return QString::fromLatin1(out);
}

QByteArray CBBase64::decode(const QString& text)
{
    if (text.isNull())
        return {};
    const QByteArray characters = text.toUtf8();
    return decodeLength(characters.constData(), characters.size());
}

QByteArray CBBase64::decodeLength(const char* characters, qsizetype length)
{
    if (characters == nullptr)
        return {};

    qsizetype padding = 0;
    while (padding < length && characters[length - 1 - padding] == '=')
        ++padding;
    // Padding is optional: "TQ==" gives (12 - 6) / 4 and a bare "TQ" gives 6 / 4, both 1 byte. The
    // loop stops at this length, which drops the leftover bits.
    const qsizetype outputLength = (3 * length - 3 * padding) / 4;
    const qsizetype significant = length - padding;

    QByteArray out(outputLength, Qt::Uninitialized);
    qsizetype written = 0;
    for (qsizetype i = 0; i < significant && written < outputLength; i += 4) {
        quint32 group = 0;
        for (qsizetype k = 0; k < 4; ++k)
            group = (group << 6) | (i + k < significant ? sextet(characters[i + k]) : 0);
        for (int shift = 16; shift >= 0 && written < outputLength; shift -= 8)
            out[written++] = static_cast<char>((group >> shift) & 0xFF);
    }
    return out;
}

QString CBBase64::encodeString(const QString& text)
{
    return encode(text.toUtf8());
}

QString CBBase64::decodeString(const QString& base64)
{
    const QByteArray bytes = decode(base64);
    // Null text comes back as a null string, empty text as an empty one.
    if (bytes.isNull())
        return {};
    return QString::fromUtf8(bytes);
}

} // namespace cv
