/*
 * Computes MD5 digests from a block in one call or from a device piece by piece, so a long stream
 * is never held in memory whole. The hexadecimal variants format the result of the binary ones.
 */
#include "foundation/MD5.h"

#include <QCryptographicHash>
#include <QIODevice>

#include <array>

namespace cv
{

namespace
{

constexpr qsizetype kReadSize = 8192;

QString hexText(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex());
}

} // namespace

QByteArray MD5Digest(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

QString MD5DigestHex(QByteArrayView bytes)
{
    return hexText(MD5Digest(bytes));
}

QByteArray MD5Digest(QIODevice& stream)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    std::array<char, kReadSize> buffer{};
    qint64 read = 0;
    // A read may return fewer bytes than asked, so only that count is hashed; 0 and -1 both end
    // the loop.
    while ((read = stream.read(buffer.data(), buffer.size())) > 0)
        hash.addData(QByteArrayView(buffer.data(), read));
    return hash.result();
}

QString MD5DigestHex(QIODevice& stream)
{
    return hexText(MD5Digest(stream));
}

} // namespace cv
