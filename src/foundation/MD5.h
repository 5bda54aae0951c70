#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace cv
{

// MD5 (RFC 1321) digests for the checksums peers expect in headers and announcements.

// The 16 digest bytes of a block.
QByteArray MD5Digest(QByteArrayView bytes);
// The digest as 32 lower-case hexadecimal digits.
QString MD5DigestHex(QByteArrayView bytes);

// The digest of everything read from an opened device up to its end (or its first failed read),
// in reads of at most 8192 bytes; the caller opens and closes the device.
QByteArray MD5Digest(QIODevice& stream);
QString MD5DigestHex(QIODevice& stream);

} // namespace cv
