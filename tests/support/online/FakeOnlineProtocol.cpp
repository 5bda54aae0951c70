#include "support/online/FakeOnlineProtocol.h"

#include "foundation/Compression.h"
#include "foundation/Scrambler.h"

#include <QStringDecoder>
#include <QUrl>

namespace cv::test::FakeOnlineProtocol
{

namespace
{

constexpr int kPrefixLength = 10;
constexpr int kRotation = 6;

} // namespace

QString decodeQueryText(const QByteArray& qValue)
{
    const QByteArray mangled = QByteArray::fromPercentEncoding(qValue);
    if (mangled.size() <= kRotation)
        return {};
    const QByteArray base64 = mangled.right(kRotation) + mangled.left(mangled.size() - kRotation);
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() <= kPrefixLength)
        return {};
    for (qsizetype i = 0; i < kPrefixLength; ++i) {
        const char letter = decoded.decoded.at(i);
        if (letter < 'A' || letter > 'X')
            return {};
    }
    const ZlibResult inflated = uncompress2(decoded.decoded.mid(kPrefixLength));
    if (!inflated.ok())
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(inflated.bytes);
    if (utf8.hasError())
        return {};
    return text.isNull() ? QString(0, QChar()) : text;
}

QStringList splitItems(const QString& joined)
{
    QStringList items;
    for (const QString& item : joined.split(QLatin1Char(' ')))
        items.append(QUrl::fromPercentEncoding(item.toUtf8()));
    return items;
}

QByteArray scrambledReply(const QString& xml)
{
    return zippedString(xml).toLatin1();
}

} // namespace cv::test::FakeOnlineProtocol
