/*
 * Checks the text codec in both directions: texts go out as raw deflate of their UTF-8 in base64
 * and must come back unchanged. Requests also carry ten prefix letters before the compressed bytes
 * and a six-character rotation of the base64; unmangleRequest undoes both, since the library's own
 * readers take only the plain form. zlib stands in as the second party, so a mistake made alike by
 * writer and reader still shows. A null string means failure and is kept apart from an empty text.
 */
#include "foundation/Scrambler.h"

#include "foundation/CBDebugger.h"

#include <QFile>
#include <QRegularExpression>

#include "ZlibTestSupport.h"

#include <gtest/gtest.h>

using cv::test::zlibRawDeflate;
using cv::test::zlibRawInflate;
using namespace Qt::StringLiterals;

namespace
{

// Texts of every length from 0, cycling through ASCII, Latin-1, BMP and astral characters.
QString sampleText(int length)
{
    // The pool is 29 UTF-16 units long; the emoji takes two of them, at index 25 and 26.
    static const QString pool = QStringLiteral("Tom & Jerry? <b>é€ß中文</b>😀\t\n");
    QString text;
    while (text.size() < length)
        text += pool.mid(text.size() % pool.size(), length - text.size());
    // A cut inside the emoji leaves half a surrogate pair, which has no UTF-8 form and could not
    // round trip, so sampleText(26) returns 25 units.
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

bool isPrefixLetter(char letter)
{
    // A prefix letter is 'A' plus a number masked with 0x17, which leaves 0 to 7 or 16 to 23: A to
    // H or Q to X.
    return (letter >= 'A' && letter <= 'H') || (letter >= 'Q' && letter <= 'X');
}

// The receiver's side of a mangled request: undo the rotation, decode, split off the prefix.
struct Unmangled {
    QByteArray prefix;
    std::optional<QByteArray> plain;
};

Unmangled unmangleRequest(const QString& mangled)
{
    // The sender moved the first six characters to the end: "ABCDEFGHIJKL" travels as
    // "GHIJKLABCDEF", and taking the last six to the front restores it.
    const QString restored = mangled.right(6) + mangled.left(mangled.size() - 6);
    const QByteArray bytes = QByteArray::fromBase64(restored.toLatin1());
    return {bytes.left(10), zlibRawInflate(bytes.mid(10))};
}

} // namespace

TEST(Scrambler, ZippedTextRoundTripsAtEveryLength)
{
    for (int length = 0; length <= 300; ++length) {
        const QString text = sampleText(length);
        const QString zipped = cv::zippedString(text);
        ASSERT_FALSE(zipped.isNull()) << length;
        const QString unzipped = cv::unzippedString(zipped);
        // At length 0 the result is empty, and comparing it with the text would not tell empty
        // from null, so null is ruled out first.
        ASSERT_FALSE(unzipped.isNull()) << length;
        ASSERT_EQ(unzipped, text) << length;
        ASSERT_EQ(cv::unmangledString(cv::mangledSubmitString(text)), text) << length;
    }
}

// Texts compressed together, on several threads when they are many, each give the bytes they
// give alone, in the order given.
TEST(Scrambler, TextsZippedTogetherGiveWhatEachGivesAlone)
{
    for (const int count : {0, 3, 64, 1000}) {
        std::vector<cv::TextPieces> texts;
        // Every seventh text has a null head, and the number at the end makes the texts differ, so
        // a result stored at the wrong index is noticed.
        for (int n = 0; n < count; ++n)
            texts.push_back({n % 7 == 0 ? QString() : u"<dirty>1</dirty>"_s,
                             sampleText(n % 300) + QString::number(n)});
        const std::vector<QString> zipped = cv::zippedStrings(texts);
        ASSERT_EQ(zipped.size(), texts.size()) << count << " texts";
        for (int n = 0; n < count; ++n)
            ASSERT_EQ(zipped[n], cv::zippedString(texts[n].head + texts[n].rest))
                << "text " << n << " of " << count;
    }
}

TEST(Scrambler, ZippedAndSubmitFormsAreBase64OfRawDeflate)
{
    const QString text = sampleText(500);
    for (const QString& encoded : {cv::zippedString(text), cv::mangledSubmitString(text)}) {
        EXPECT_EQ(encoded.size() % 4, 0);
        // The strict option refuses stray characters that the default decoding would skip. The
        // submit form passes without any unmangling, so it has neither prefix nor rotation.
        const auto decoded = QByteArray::fromBase64Encoding(
            encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(zlibRawInflate(*decoded), text.toUtf8());
    }
}

TEST(Scrambler, MangledRequestHasPrefixLettersAndRotation)
{
    quint32 next = 0;
    const auto counting = [&next] { return next++ * 5; };
    for (int length = 0; length <= 120; length += 7) {
        const QString text = sampleText(length);
        const QString mangled = cv::mangledString(text, counting);
        ASSERT_EQ(mangled.size() % 4, 0) << length;

        const Unmangled request = unmangleRequest(mangled);
        ASSERT_EQ(request.prefix.size(), 10);
        for (int i = 0; i < 10; ++i) {
            // Ten numbers are drawn per request, so the last ten belong to this one, in order. In
            // the first request i = 3 gives 15, and 15 & 0x17 is 7, the letter H.
            const quint32 drawn = (next - 10 + i) * 5;
            EXPECT_EQ(request.prefix[i], char('A' + (drawn & 0x17))) << length;
        }
        EXPECT_EQ(request.plain, text.toUtf8()) << length;
    }
}

TEST(Scrambler, MangledRequestWithSystemRandomPrefix)
{
    const QString text = QStringLiteral("barcode=76194134182400111");
    for (int round = 0; round < 20; ++round) {
        const Unmangled request = unmangleRequest(cv::mangledString(text));
        ASSERT_EQ(request.prefix.size(), 10);
        for (const char letter : request.prefix)
            EXPECT_TRUE(isPrefixLetter(letter)) << letter;
        EXPECT_EQ(request.plain, text.toUtf8());
    }
}

TEST(Scrambler, InputStopsAtTheFirstZeroCharacter)
{
    const QString text = QStringLiteral("visible") + QChar(0) + QStringLiteral("dropped");
    EXPECT_EQ(cv::unzippedString(cv::zippedString(text)), QStringLiteral("visible"));
}

TEST(Scrambler, ReadsRepliesAPeerCompressed)
{
    const QString reply = QStringLiteral("<results><series>Mañana 😀</series></results>");
    const QString wire = QString::fromLatin1(zlibRawDeflate(reply.toUtf8()).toBase64());
    EXPECT_EQ(cv::unmangledString(wire), reply);
}

TEST(Scrambler, ReadsHighlyCompressibleReplies)
{
    // Deflate packs a run of one letter about a thousandfold, so the output is far larger than the
    // input length suggests.
    const QString reply(10 * 1024 * 1024, u'a');
    const QString wire = QString::fromLatin1(zlibRawDeflate(reply.toUtf8()).toBase64());
    EXPECT_EQ(cv::unmangledString(wire), reply);
}

TEST(Scrambler, GarbageGivesNullWithADebugLine)
{
    const QString garbage[] = {
        QString(),
        QStringLiteral(""),
        QStringLiteral("this is not base64 !!"),
        QString::fromLatin1(QByteArray("\x01\x02\x03 plain bytes").toBase64()),
        cv::mangledString(QStringLiteral("a request is no reply"), [] { return 0u; }),
    };
    const QString logPath = cv::CBDebugger::defaultFilePath();
    // The lines are counted exactly below, so what earlier runs logged has to go first.
    QFile::remove(logPath);
    cv::CBDebugger::enableDebugger(true);
    for (const QString& text : garbage) {
        EXPECT_TRUE(cv::unmangledString(text).isNull()) << qPrintable(text);
        EXPECT_TRUE(cv::unzippedString(text).isNull()) << qPrintable(text);
    }
    cv::CBDebugger::closeSharedDebugger();
    cv::CBDebugger::enableDebugger(false);

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Both readers are called once per text, and each wording must appear once per text.
    const qsizetype count = std::size(garbage);
    EXPECT_EQ(text.count(QRegularExpression(
                  QStringLiteral("Scrambler\\.cpp \\[\\d+\\]: unzipping failed\n"))),
              count);
    EXPECT_EQ(text.count(QStringLiteral(": unzipping UDF Values XML failed\n")), count);
}

TEST(Scrambler, InflatedBytesThatAreNotUtf8GiveNull)
{
    // In UTF-8 the byte 0xe9 opens a three-byte sequence, but a space follows it, so the bytes
    // inflate well and fail only when decoded.
    const QString wire =
        QString::fromLatin1(zlibRawDeflate(QByteArray("caf\xe9 latin-1")).toBase64());
    EXPECT_TRUE(cv::unmangledString(wire).isNull());
    EXPECT_TRUE(cv::unzippedString(wire).isNull());
}

// A byte order mark is a character of the text like any other: a value the user stored with one
// at its start must come back with it, as one in the middle does.
TEST(Scrambler, KeepsByteOrderMarks)
{
    // Qt's UTF-8 decoding drops one leading mark by default; the doubled mark would then come back
    // single.
    const QString bom(QChar(0xFEFF));
    const QString texts[] = {
        bom,
        bom + QStringLiteral("Leading"),
        bom + bom + QStringLiteral("Twice"),
        QStringLiteral("Mid") + bom + QStringLiteral("dle"),
    };
    for (const QString& text : texts) {
        EXPECT_EQ(cv::unzippedString(cv::zippedString(text)), text) << text.size();
        EXPECT_EQ(cv::unmangledString(cv::mangledSubmitString(text)), text) << text.size();
        const QString wire = QString::fromLatin1(zlibRawDeflate(text.toUtf8()).toBase64());
        EXPECT_EQ(cv::unmangledString(wire), text) << text.size();
    }
}
