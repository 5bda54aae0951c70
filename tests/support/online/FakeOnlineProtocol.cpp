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

// Deflated UTF-8 as text; a null text when either step fails, an empty one for no bytes.
QString inflatedText(const QByteArray& deflated)
{
    const ZlibResult inflated = uncompress2(deflated);
    if (!inflated.ok())
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(inflated.bytes);
    if (utf8.hasError())
        return {};
    return text.isNull() ? QString(0, QChar()) : text;
}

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
    return inflatedText(decoded.decoded.mid(kPrefixLength));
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

namespace cv::test::FakeOnlineProtocol
{

QString decodeSubmissionText(const QByteArray& value)
{
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(value, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    return inflatedText(decoded.decoded);
}

namespace
{

// One part: header lines up to an empty line, then the data up to the line feed before the next
// delimiter. Answers false when the headers do not follow the form.
bool decodePart(const QByteArray& raw, MultipartPart& part)
{
    const qsizetype headerEnd = raw.indexOf("\n\n");
    if (headerEnd < 0)
        return false;
    for (const QByteArray& line : raw.left(headerEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            return false;
        const QByteArray field = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (field == "content-type") {
            part.contentType = value;
        } else if (field == "content-disposition") {
            for (const QByteArray& parameter : value.split(';')) {
                const QByteArray item = parameter.trimmed();
                if (item.startsWith("name=\""))
                    part.name = QString::fromUtf8(item.mid(6).chopped(1));
                else if (item.startsWith("filename=\""))
                    part.fileName = QString::fromUtf8(item.mid(10).chopped(1));
            }
        }
    }
    part.data = raw.mid(headerEnd + 2);
    return !part.name.isEmpty();
}

} // namespace

QList<MultipartPart> decodeMultipart(const QByteArray& body, const QByteArray& boundary)
{
    const QByteArray delimiter = "--" + boundary;
    if (boundary.isEmpty() || !body.startsWith(delimiter + '\n'))
        return {};
    QList<MultipartPart> parts;
    qsizetype start = delimiter.size() + 1;
    while (true) {
        // The data of a part ends with a line feed before the delimiter; a file part with one
        // more line feed (that line feed belongs to the framing, not to the file).
        const qsizetype next = body.indexOf("\n" + delimiter, start);
        if (next < 0)
            return {};
        MultipartPart part;
        if (!decodePart(body.mid(start, next - start), part))
            return {};
        if (!part.fileName.isNull() && part.data.endsWith('\n'))
            part.data.chop(1);
        parts.append(part);
        const qsizetype after = next + 1 + delimiter.size();
        if (body.mid(after) == "--\n")
            return parts;
        if (body.mid(after, 1) != "\n")
            return {};
        start = after + 1;
    }
}

} // namespace cv::test::FakeOnlineProtocol
