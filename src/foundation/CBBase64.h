#pragma once

#include <QByteArray>
#include <QString>

namespace cv
{

// Base64 in the standard alphabet with "=" padding and no line breaks, as the online database and
// the cloud services put it on the wire. Decoding is deliberately lenient, as the peers expect:
// characters outside the alphabet (white space included) count as zero bits instead of failing.
class CBBase64
{
public:
    CBBase64() = delete;

    static QString encode(const QByteArray& bytes);
    static QString encodeLength(const char* data, qsizetype length);

    // A null text gives a null byte array.
    static QByteArray decode(const QString& text);
    // A null pointer gives a null byte array.
    static QByteArray decodeLength(const char* characters, qsizetype length);

    static QString encodeString(const QString& text);
    static QString decodeString(const QString& base64);
};

} // namespace cv
