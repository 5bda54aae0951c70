#include "foundation/Scrambler.h"

#include "foundation/CBBase64.h"
#include "foundation/CBDebugger.h"
#include "foundation/Compression.h"

#include <QRandomGenerator>
#include <QStringDecoder>

namespace cv
{

namespace
{

constexpr int kPrefixLength = 10;
constexpr int kRotation = 6;

// The input stops at the first zero character, as the peers read it as a C string.
QByteArray utf8Input(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

QString compressedBase64(const QByteArray& prefix, const QString& text)
{
    const ZlibResult compressed = compress3(utf8Input(text));
    if (!compressed.ok())
        return {};
    return CBBase64::encode(prefix + compressed.bytes);
}

// Null when the bytes are not valid UTF-8; an empty result is an empty, non-null text. A leading
// U+FEFF is kept: the sender encoded it as a character of the text, not as a byte order mark.
QString strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text.isNull() ? QString(0, QChar()) : text;
}

QString inflatedText(const QString& base64, const QString& failureLine)
{
    const ZlibResult inflated = uncompress2(CBBase64::decode(base64));
    if (!inflated.ok()) {
        CV_DEBUG(failureLine);
        return {};
    }
    return strictUtf8(inflated.bytes);
}

} // namespace

QString mangledString(const QString& text)
{
    return mangledString(text, [] { return QRandomGenerator::global()->generate(); });
}

QString mangledString(const QString& text, const PrefixRandomSource& random)
{
    QByteArray prefix(kPrefixLength, Qt::Uninitialized);
    for (char& letter : prefix)
        letter = static_cast<char>('A' + (random() & 0x17));

    const QString encoded = compressedBase64(prefix, text);
    if (encoded.isNull())
        return {};
    return encoded.mid(kRotation) + encoded.left(kRotation);
}

QString mangledSubmitString(const QString& text)
{
    return compressedBase64({}, text);
}

QString unmangledString(const QString& reply)
{
    return inflatedText(reply, QStringLiteral("unzipping failed"));
}

QString zippedString(const QString& text)
{
    return compressedBase64({}, text);
}

QString unzippedString(const QString& zipped)
{
    return inflatedText(zipped, QStringLiteral("unzipping UDF Values XML failed"));
}

} // namespace cv
