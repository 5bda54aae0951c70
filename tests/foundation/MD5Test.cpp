/*
 * Checks MD5 digests of byte blocks against published vectors, then uses the block form as the
 * reference for the stream form. The stream tests run over a memory buffer that records read sizes
 * and over a real file, with lengths chosen around the 8192-byte read size.
 */
#include "foundation/MD5.h"

#include <QBuffer>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace
{

struct Md5Vector {
    const char* input;
    const char* digest;
};

// RFC 1321, appendix A.5.
constexpr Md5Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"1234567890123456789012345678901234567890"
     "1234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// A buffer that remembers the largest read asked of it.
class RecordingBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    qint64 largestRead = 0;

protected:
    // Notes the size requested, not the size delivered, so a single oversized request is caught
    // even when little data is left.
    qint64 readData(char* data, qint64 maxSize) override
    {
        largestRead = std::max(largestRead, maxSize);
        return QBuffer::readData(data, maxSize);
    }
};

// Bytes follow a pattern that repeats after 251 steps, starting 7, 138, 18. As 8192 is not a
// multiple of 251, neighbouring blocks differ, and a block skipped, repeated or swapped would
// change the digest.
QByteArray patternBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) % 251);
    return bytes;
}

} // namespace

TEST(MD5, MatchesRfc1321Vectors)
{
    for (const auto& [input, digest] : kRfc1321) {
        SCOPED_TRACE(input);
        EXPECT_EQ(cv::MD5DigestHex(QByteArray(input)), QLatin1String(digest));
        EXPECT_EQ(cv::MD5Digest(QByteArray(input)), QByteArray::fromHex(digest));
    }
}

TEST(MD5, StreamDigestEqualsBlockDigest)
{
    // Covers nothing, a single byte, one byte either side of a full read, exactly one read, and
    // many reads with a partial last one.
    for (const qsizetype size : {0, 1, 8191, 8192, 8193, 100'000}) {
        const QByteArray contents = patternBytes(size);

        RecordingBuffer buffer;
        buffer.setData(contents);
        // Unbuffered, so the size asked of the device is the size of each read.
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        EXPECT_EQ(cv::MD5Digest(buffer), cv::MD5Digest(contents)) << size;
        EXPECT_LE(buffer.largestRead, 8192) << size;

        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(contents);
        // Writing leaves the position at the end of the file. Without going back, the digest would
        // cover no data.
        file.seek(0);
        EXPECT_EQ(cv::MD5DigestHex(file), cv::MD5DigestHex(contents)) << size;
    }
}
