/*
 * Checks Base64 encoding and decoding against the standard's vectors, against Qt's toBase64() and
 * with malformed or null input. Encoding has to match exactly, while decoding is expected to turn
 * malformed text into bytes instead of rejecting it, and to keep null apart from empty.
 */
#include "foundation/CBBase64.h"

#include <gtest/gtest.h>

using cv::CBBase64;

namespace
{

struct Vector {
    const char* bytes;
    const char* base64;
};

// RFC 4648, section 10.
constexpr Vector kRfc4648[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

} // namespace

TEST(CBBase64, MatchesRfc4648Vectors)
{
    for (const auto& [bytes, base64] : kRfc4648) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(CBBase64::encode(QByteArray(bytes)), QLatin1String(base64));
        EXPECT_EQ(CBBase64::encodeLength(bytes, qstrlen(bytes)), QLatin1String(base64));
        EXPECT_EQ(CBBase64::decode(QLatin1String(base64)), QByteArray(bytes));
        EXPECT_EQ(CBBase64::decodeLength(base64, qstrlen(base64)), QByteArray(bytes));
    }
}

TEST(CBBase64, RoundTripsEveryByteValueAtEveryPaddingLength)
{
    // Grows by one byte a round, so lengths 0 to 258 are checked and each padding case recurs. The
    // appended values run from 255 down to 0 and then start again at 255.
    QByteArray bytes;
    for (int i = 0; i < 256 + 3; ++i) {
        const QString encoded = CBBase64::encode(bytes);
        ASSERT_EQ(encoded, QString::fromLatin1(bytes.toBase64())) << "length " << bytes.size();
        ASSERT_EQ(CBBase64::decode(encoded), bytes) << "length " << bytes.size();
        bytes.append(static_cast<char>(255 - i % 256));
    }
}

TEST(CBBase64, DecodesLenientlyWithoutError)
{
    // The output length follows the text's length, so a line break shifts the bits.
    const QByteArray withBreak = CBBase64::decode(QStringLiteral("Zm9v\nYmFy"));
    // The break counts as a character: 9 * 3 / 4 gives 6 whole bytes.
    EXPECT_EQ(withBreak.size(), 6);
    EXPECT_NE(withBreak, QByteArray("foobar"));

    // Characters outside the alphabet count as "A"; a missing tail too.
    EXPECT_EQ(CBBase64::decode(QStringLiteral("Zm8*")), QByteArray("fo\0", 3));
    // 5 * 3 / 4 gives 3, so the lone Y adds no byte.
    EXPECT_EQ(CBBase64::decode(QStringLiteral("Zm9vY")), QByteArray("foo", 3));
    EXPECT_EQ(CBBase64::decode(QStringLiteral("é€ü")).size(), 5); // 7 UTF-8 bytes
    // Padding is taken off the length, which leaves nothing here.
    EXPECT_TRUE(CBBase64::decode(QStringLiteral("====")).isEmpty());
}

TEST(CBBase64, NullInputGivesNullOutput)
{
    EXPECT_TRUE(CBBase64::decode(QString()).isNull());
    // The null pointer decides, even with a length of 4.
    EXPECT_TRUE(CBBase64::decodeLength(nullptr, 4).isNull());
    EXPECT_TRUE(CBBase64::decodeString(QString()).isNull());
    EXPECT_FALSE(CBBase64::decode(QStringLiteral("")).isNull());
}

TEST(CBBase64, EncodesTextAsUtf8)
{
    // Mixes characters of one, two, three and four UTF-8 bytes; the last is a surrogate pair in a
    // QString.
    const QString text = QStringLiteral("Ärger über 5 € — 😀");
    EXPECT_EQ(CBBase64::encodeString(text), QString::fromLatin1(text.toUtf8().toBase64()));
    EXPECT_EQ(CBBase64::decodeString(CBBase64::encodeString(text)), text);
}
