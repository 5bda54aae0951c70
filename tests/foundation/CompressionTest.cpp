/*
 * Checks compression to and from raw deflate data, the form without the zlib header. Results are
 * compared with those of separate zlib helpers as well as by a round trip, since a round trip
 * alone would miss an error that both directions share. The remaining tests cover large and highly
 * compressed data, the limit on inflated size and broken input, where a failure must come back as
 * a status with no bytes.
 */
#include "foundation/Compression.h"

#include "ZlibTestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using cv::compress3;
using cv::uncompress2;
using cv::test::zlibRawDeflate;
using cv::test::zlibRawInflate;

namespace
{

// The fixed seed yields the same bytes on each run, so a failure can be repeated.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

} // namespace

TEST(Compression, ProducesRawDeflateThatZlibInflates)
{
    const QByteArray inputs[] = {
        QByteArray(), QByteArray("x"),
        QByteArray("<comic><title>Tom &amp; Jerry</title></comic>").repeated(50),
        randomBytes(100'000), // incompressible: output larger than input
    };
    for (const QByteArray& input : inputs) {
        const cv::ZlibResult compressed = compress3(input);
        ASSERT_TRUE(compressed.ok()) << "size " << input.size();
        EXPECT_EQ(zlibRawInflate(compressed.bytes), input) << "size " << input.size();
        EXPECT_EQ(uncompress2(compressed.bytes).bytes, input) << "size " << input.size();
    }
}

TEST(Compression, InflatesWhatAPeerDeflated)
{
    const QByteArray reply = QByteArray("<results><series id=\"7\"/></results>").repeated(1000);
    // The sender chooses the compression level, so fast, default and best output must all inflate.
    for (const int level : {1, 6, 9}) {
        const cv::ZlibResult inflated = uncompress2(zlibRawDeflate(reply, level));
        ASSERT_TRUE(inflated.ok()) << "level " << level;
        EXPECT_EQ(inflated.bytes, reply);
    }
}

// A fixed buffer of 100 times the input would refuse this valid, highly compressible reply.
TEST(Compression, InflatesHighlyCompressibleInput)
{
    const QByteArray tenMegabytes(10 * 1024 * 1024, 'a');
    const cv::ZlibResult compressed = compress3(tenMegabytes);
    ASSERT_TRUE(compressed.ok());
    // Makes sure the data really exceeds a ratio of 100: the compressed form must be at most
    // 104,847 bytes for 10,485,760 bytes of input. Otherwise the test would prove nothing.
    ASSERT_LT(compressed.bytes.size() * 100 + 1000, tenMegabytes.size());

    const cv::ZlibResult inflated = uncompress2(compressed.bytes);
    ASSERT_TRUE(inflated.ok());
    EXPECT_EQ(inflated.bytes, tenMegabytes);
}

TEST(Compression, RefusesOutputBeyondTheCap)
{
    const QByteArray compressed = zlibRawDeflate(QByteArray(1000, 'z'));
    // The cap is inclusive: 1000 bytes fit a cap of 1000 and are refused with a cap of 999.
    EXPECT_TRUE(uncompress2(compressed, 1000).ok());
    EXPECT_EQ(uncompress2(compressed, 999).status, Z_BUF_ERROR);

    // A bomb beyond the default cap fails instead of taking all memory.
    const QByteArray bomb = zlibRawDeflate(QByteArray(cv::kMaxInflatedSize + 1, '\0'), 1);
    // The bomb inflates to one byte more than the default cap, the smallest size that must be
    // refused.
    const cv::ZlibResult inflated = uncompress2(bomb);
    EXPECT_EQ(inflated.status, Z_BUF_ERROR);
    EXPECT_TRUE(inflated.bytes.isEmpty());
}

TEST(Compression, ReportsBrokenInputAsFailure)
{
    const QByteArray valid = zlibRawDeflate(QByteArray("some text to compress").repeated(20));
    // The truncated row starts as valid data, so the failure shows up after some output could
    // already exist. In the last row, mid(4) strips the length that qCompress puts in front and
    // leaves a stream with a zlib header, which is not raw deflate.
    const struct {
        const char* name;
        QByteArray input;
    } cases[] = {
        {"empty", QByteArray()},
        {"truncated", valid.left(valid.size() / 2)},
        {"garbage", QByteArray("\xff\xff\xff\xff garbage", 12)},
        {"zlib header", qCompress(QByteArray("text")).mid(4)},
    };
    for (const auto& [name, input] : cases) {
        const cv::ZlibResult inflated = uncompress2(input);
        EXPECT_FALSE(inflated.ok()) << name;
        // Partial output must not reach the caller, who could take it for a complete reply.
        EXPECT_TRUE(inflated.bytes.isEmpty()) << name;
    }
}
