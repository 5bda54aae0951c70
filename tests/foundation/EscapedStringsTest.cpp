/*
 * Tests the conversions between plain text and text for XML or HTML, in both directions. Tables
 * pair a function with its input and exact output; other tests send one text through several
 * functions that share a rule, such as dropping characters XML cannot hold. Character data is also
 * read back with Qt's XML reader, to show that a real parser recovers the original. Where decoding
 * meets a broken reference, the console output is captured and compared too.
 */
#include "foundation/EscapedStrings.h"

#include "MessageCapture.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace cv::EscapedStrings;
using cv::test::MessageCapture;

namespace
{

// Holds the function itself, so one table can mix several operations that take and return a
// string.
struct Case {
    QString (*operation)(const QString&);
    QString input;
    QString expected;
};

// Builds the character from its code point with an explicit length of 1. That lets U+0000 be
// inserted without ending the string, and turns a code point above U+FFFF into its surrogate pair.
QString withChar(const char* before, char32_t character, const char* after)
{
    return QString::fromUtf8(before) + QString::fromUcs4(&character, 1) + QString::fromUtf8(after);
}

} // namespace

TEST(EscapedStrings, EscapesForElementsAndCharacterData)
{
    // Entities already present are not escaped again, so "Tom &amp; Jerry" is unchanged. Character
    // data containing "]]>" is split into two sections, the first ending in "]]" and the second
    // starting with ">", because that sequence would otherwise close the section early.
    const Case cases[] = {
        {escapedXMLString, "Tom & Jerry?", "Tom &amp; Jerry&#63;"},
        {escapedXMLString, "Tom &amp; Jerry", "Tom &amp; Jerry"},
        {escapedXMLString, "it's", "it's"},
        {escapedXMLString, "a \"b\" <c>", "a &quot;b&quot; &lt;c&gt;"},
        {escapedXMLString, "Spider&#151;Man", "Spider-Man"},
        {escapedXMLString, "&amp;lt;", "&lt;"}, // escaped twice loses one level
        {escapedXMLString, "", ""},
        {realEscapedXMLString, "x &lt; y &#63;", "x < y ?"},
        {realEscapedXMLString, "", ""},
        {cdataEscapedXMLString, "", "<![CDATA[]]>"},
        {cdataEscapedXMLString, "a ]]> b", "<![CDATA[a ]]]]><![CDATA[> b]]>"},
        {escapeWhiteSpaces, "My%20Covers/front%20page.jpg", "My Covers/front page.jpg"},
    };
    for (const auto& [operation, input, expected] : cases)
        EXPECT_EQ(operation(input), expected) << qPrintable(input);
}

TEST(EscapedStrings, CharacterDataSurvivesAnXmlReader)
{
    const QString text = QStringLiteral("a ]]> b ]]]]> & <c>");
    QXmlStreamReader reader(QStringLiteral("<t>%1</t>").arg(cdataEscapedXMLString(text)));
    ASSERT_TRUE(reader.readNextStartElement());
    // The reader joins the adjacent sections into one text, so the split is invisible to whoever
    // reads the document.
    EXPECT_EQ(reader.readElementText(), text);
    EXPECT_FALSE(reader.hasError()) << qPrintable(reader.errorString());
}

TEST(EscapedStrings, RemovesControlCharactersButKeepsWhiteSpace)
{
    // Besides tab and line breaks, this includes U+0085, which lies in the control range but
    // counts as white space, and an emoji, whose valid surrogate pair must survive.
    const QString kept = QStringLiteral("a\tb\nc\rd\u0085e\u00a0f 😀");
    for (const auto operation :
         {escapedXMLString, realEscapedXMLString, escapeWhiteSpaces, removeControlCharacters})
        EXPECT_EQ(operation(kept), kept);

    // U+E0001 lies beyond U+FFFF and takes two UTF-16 units, so both have to go. Removing one
    // would leave an unpaired surrogate.
    const struct {
        char32_t character;
    } removed[] = {{0x07},    {0x00}, {0x1F}, {0x7F},   {0x200B}, {0xFEFF},
                   {0xE0001}, {0x0B}, {0x0C}, {0xFFFE}, {0xFFFF}};
    // Vertical tab, form feed, U+FFFE and U+FFFF are white space or ordinary characters to Qt but
    // have no place in an XML 1.0 document: one of them would make the whole export unreadable.
    // At either end as well as inside: the scan for a first one must not miss the edges.
    const std::pair<const char*, const char*> around[] = {{"ab", "cd"}, {"", "abcd"}, {"abcd", ""}};
    for (const auto& [character] : removed) {
        for (const auto& [before, after] : around) {
            const QString text = withChar(before, character, after);
            for (const auto operation : {escapedXMLString, realEscapedXMLString, escapeWhiteSpaces,
                                         removeControlCharacters})
                EXPECT_EQ(operation(text), QStringLiteral("abcd")) << unsigned(character);
        }
    }
}

TEST(EscapedStrings, RemovesUnpairedSurrogates)
{
    // The first surrogate is a high one followed by an ordinary letter, the second a low one with
    // nothing before it. Both ways of being unpaired are covered.
    const QString text = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00);
    for (const auto operation :
         {escapedXMLString, realEscapedXMLString, escapeWhiteSpaces, removeControlCharacters})
        EXPECT_EQ(operation(text), QStringLiteral("ab"));
}

TEST(EscapedStrings, DecodesHtmlEntities)
{
    // Entity names match in any case, and unknown ones stay as written. The text is decoded once,
    // so "&amp;lt;" gives "&lt;" and not "<". In "&#65 rest" the number ends at the space, which
    // is kept.
    const Case cases[] = {
        {stringByDecodingHTMLEntities, "A &AMP; B", "A & B"},
        {stringByDecodingHTMLEntities, "&#65;&#x42;&#X43;", "ABC"},
        {stringByDecodingHTMLEntities, "&#233;", "é"},
        {stringByDecodingHTMLEntities, "&#x1F600;", "😀"},
        {stringByDecodingHTMLEntities, "&#65 rest", "A rest"},
        {stringByDecodingHTMLEntities, "&foo; bar", "&foo; bar"},
        {stringByDecodingHTMLEntities, "&apos;&Quot;&lt;&gT;", "'\"<>"},
        {stringByDecodingHTMLEntities, "&amp;lt;", "&lt;"},
        {stringByDecodingHTMLEntities, "no entities", "no entities"},
        {stringByDecodingHTMLEntities, "", ""},
        {stringByDecodingHTMLEntities, "&", "&"},
    };
    for (const auto& [operation, input, expected] : cases)
        EXPECT_EQ(operation(input), expected) << qPrintable(input);
}

TEST(EscapedStrings, NumbersThatNameNoCharacterBecomeTheReplacementCharacter)
{
    // Covers zero, a negative number, a surrogate, the first value above U+10FFFF and two numbers
    // too large for 32 bits. The last two must not wrap round to some other character.
    for (const char* input :
         {"&#0;", "&#-5;", "&#xD800;", "&#x110000;", "&#99999999999999999;", "&#xFFFFFFFFFFFF;"})
        EXPECT_EQ(stringByDecodingHTMLEntities(QString::fromUtf8(input)), QStringLiteral("\uFFFD"))
            << input;
}

TEST(EscapedStrings, BrokenNumericReferenceIsKeptWithAConsoleLine)
{
    // Decoding goes on after a broken reference: in "&#+; &#65;" the first stays and the second
    // becomes "A". The "%@" row shows that the input is printed literally and not used as a
    // format. The console text ends in ";" even when the input has none.
    const struct {
        const char* input;
        const char* decoded;
        const char* consoleLine;
    } cases[] = {
        {"&#abc;", "&#abc;", "Expected numeric character entity but got &#abc;"},
        {"x &#", "x &#", "Expected numeric character entity but got &#;"},
        {"&#xZZ; tail", "&#xZZ; tail", "Expected numeric character entity but got &#xZZ;"},
        {"&#+; &#65;", "&#+; A", "Expected numeric character entity but got &#+;"},
        {"&#%@%@;", "&#%@%@;", "Expected numeric character entity but got &#%@%@;"},
    };
    for (const auto& [input, decoded, consoleLine] : cases) {
        // A new capture for each row, so the single line expected below belongs to this call.
        MessageCapture capture;
        EXPECT_EQ(stringByDecodingHTMLEntities(QString::fromUtf8(input)),
                  QString::fromUtf8(decoded));
        EXPECT_EQ(capture.lines(), QStringList(QString::fromUtf8(consoleLine))) << input;
    }
}

// The repair decodes the bytes as UTF-8, writes the characters as Latin-1 bytes and decodes those
// as UTF-8 again. For "é", c3 83 c2 a9 becomes U+00C3 U+00A9, then the bytes c3 a9, then "é". A
// step that cannot be done gives a null string.
TEST(EscapedStrings, RepairsDoublyEncodedUtf8)
{
    // "é" encoded to UTF-8 twice.
    EXPECT_EQ(getStringFromCString("caf\xc3\x83\xc2\xa9"), QStringLiteral("café"));
    EXPECT_EQ(getStringFromCString("plain"), QStringLiteral("plain"));
    // An empty input succeeds, so its result is empty but not null. Null is kept for failure.
    EXPECT_FALSE(getStringFromCString("").isNull());

    EXPECT_TRUE(getStringFromCString(nullptr).isNull());
    EXPECT_TRUE(getStringFromCString("caf\xc3\xa9").isNull());  // encoded once: not UTF-8 again
    EXPECT_TRUE(getStringFromCString("\xe2\x82\xac").isNull()); // "€" is not in Latin-1
    EXPECT_TRUE(getStringFromCString("\xff").isNull());         // not UTF-8 at all
}
