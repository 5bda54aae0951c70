#include "exchange/XMLStreamParser.h"

#include <gtest/gtest.h>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;

QVariantMap parsed(XMLStreamParser& parser, const QByteArray& xml)
{
    // Fed one byte at a time: the pieces may end anywhere.
    for (const char c : xml)
        EXPECT_TRUE(parser.parseData(QByteArrayView(&c, 1))) << parser.errorMessage().toStdString();
    EXPECT_TRUE(parser.parseEnd()) << parser.errorMessage().toStdString();
    return parser.document();
}

TEST(XMLStreamParserTest, ChildrenBecomeMapsAndLeavesText)
{
    XMLStreamParser parser;
    const QVariantMap document = parsed(parser, "<a><b>1</b><c>2</c></a>");
    EXPECT_EQ(document, (QVariantMap{{u"a"_s, QVariantMap{{u"b"_s, u"1"_s}, {u"c"_s, u"2"_s}}}}));
}

TEST(XMLStreamParserTest, ALeafWithoutTextIsEmptyText)
{
    XMLStreamParser parser;
    const QVariantMap document = parsed(parser, "<a><b/></a>");
    EXPECT_EQ(document.value(u"a"_s).toMap().value(u"b"_s), QVariant(QString()));
}

TEST(XMLStreamParserTest, ACompleteHandlerTakesItsElementOutOfTheTree)
{
    XMLStreamParser parser;
    QVariantList seen;
    parser.setCompleteCallback(u"b"_s, [&seen](const QVariant& value) { seen << value; });
    const QVariantMap document = parsed(parser, "<a><b>1</b><c>2</c></a>");
    EXPECT_EQ(seen, QVariantList{u"1"_s});
    EXPECT_EQ(document, (QVariantMap{{u"a"_s, QVariantMap{{u"c"_s, u"2"_s}}}}));
}

TEST(XMLStreamParserTest, TheLastOfEqualNamesWins)
{
    XMLStreamParser parser;
    const QVariantMap document = parsed(parser, "<a><b>1</b><b>2</b></a>");
    EXPECT_EQ(document, (QVariantMap{{u"a"_s, QVariantMap{{u"b"_s, u"2"_s}}}}));
}

TEST(XMLStreamParserTest, ADocumentTypeIsRefused)
{
    XMLStreamParser parser;
    parser.parseData("<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>");
    EXPECT_FALSE(parser.parseEnd());
    EXPECT_FALSE(parser.errorMessage().isEmpty());
}

} // namespace
} // namespace cv::exchange
