/*
 * Builds the text a CueCat scanner types, passing each of the three fields through the same
 * encoder.
 */
#include "support/scanners/CueCatEncoder.h"

#include <QByteArray>

namespace cv::test
{

QString cueCatPart(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    for (char& byte : bytes)
        byte = static_cast<char>(byte ^ 0x43);
    const QString base64 = QString::fromLatin1(bytes.toBase64(QByteArray::OmitTrailingEquals));
    // Digits and signs have no case and pass unchanged. "A" becomes byte 0x02, Base64 "Ag", then
    // "aG".
    QString swapped;
    for (const QChar c : base64)
        swapped.append(c.isLower() ? c.toUpper() : c.toLower());
    return swapped;
}

QString cueCatScan(const QString& serial, const QString& type, const QString& code)
{
    return QStringLiteral(".%1.%2.%3.").arg(cueCatPart(serial), cueCatPart(type), cueCatPart(code));
}

} // namespace cv::test
