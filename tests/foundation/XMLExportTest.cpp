/*
 * Compares the XML text built by the export helpers with literal strings, then feeds a document
 * made of the same helpers to QXmlStreamReader. The literals fix the exact spelling, such as
 * number formats, escapes and attribute order. The reader shows that escaping is sufficient,
 * because values full of markup must come back unchanged.
 */
#include "foundation/XMLExport.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace cv::XMLExport;

TEST(XMLExport, WritesValuesAsElements)
{
    const QString name = QStringLiteral("price");
    // A null string, and a zero decimal or currency, give a self-closing element, while zero as a
    // yes/no value is written out as No. Any non-zero flag reads Yes, but boolvalue keeps the
    // number itself, so 2 gives boolvalue="2" with Yes.
    const struct {
        QString written;
        const char* expected;
    } cases[] = {
        {toXML(QStringLiteral("a<b"), QStringLiteral("title")), "<title>a&lt;b</title>"},
        {toXML(QString(), QStringLiteral("title")), "<title/>"},
        {toXML(QStringLiteral("Tom & Jerry?"), QStringLiteral("title")),
         "<title>Tom &amp; Jerry&#63;</title>"},
        {toXML(42, QStringLiteral("count")), "<count>42</count>"},
        {toXML(qint64(-9'000'000'000), QStringLiteral("id")), "<id>-9000000000</id>"},
        {toXML(3.0, QStringLiteral("n")), "<n>3</n>"},
        {toXML(3.5, QStringLiteral("n")), "<n>3.5</n>"},
        {toXML(0.1, QStringLiteral("n")), "<n>0.1</n>"},
        {toXMLDecimal(3.456, name), "<price>3.46</price>"},
        {toXMLDecimal(1234567.5, name), "<price>1234567.50</price>"},
        {toXMLDecimal(0, name), "<price/>"},
        {toXMLCurrency(0, name), "<price/>"},
        {toXMLCurrency(1234.5, name), "<price>$1,234.50</price>"},
        {toXMLYesNo(1, QStringLiteral("read")), "<read>Yes</read>"},
        {toXMLYesNo(0, QStringLiteral("read")), "<read>No</read>"},
        {toXMLYesNoWithBool(1, QStringLiteral("read")), "<read boolvalue=\"1\">Yes</read>"},
        {toXMLYesNoWithBool(0, QStringLiteral("read")), "<read boolvalue=\"0\">No</read>"},
        {toXMLYesNoWithBool(2, QStringLiteral("read")), "<read boolvalue=\"2\">Yes</read>"},
    };
    for (const auto& [written, expected] : cases)
        EXPECT_EQ(written, QString::fromUtf8(expected));
}

TEST(XMLExport, WritesTagsWithEscapedAttributesInTheGivenOrder)
{
    EXPECT_EQ(xmlStartTag(QStringLiteral("item")), QStringLiteral("<item>"));
    EXPECT_EQ(xmlEndTag(QStringLiteral("item")), QStringLiteral("</item>"));
    // With z given before a, sorting the attributes by name would fail here.
    EXPECT_EQ(xmlStartTag(QStringLiteral("link"), {{QStringLiteral("z"), QStringLiteral("1")},
                                                   {QStringLiteral("a"), QStringLiteral("2")}}),
              QStringLiteral("<link z=\"1\" a=\"2\">"));
    EXPECT_EQ(
        xmlStartTag(QStringLiteral("link"), {{QStringLiteral("url"), QStringLiteral("a\"b&c<d>")}}),
        QStringLiteral("<link url=\"a&quot;b&amp;c&lt;d&gt;\">"));
}

// Values with markup characters must come back unchanged from a real XML reader.
TEST(XMLExport, HostileValuesKeepTheDocumentWellFormed)
{
    // The value opens with a quote and "/>" to break out of the attribute, and holds "]]>", which
    // may not stand unescaped in element text.
    const QString hostile = QStringLiteral("\"/><evil x=\"1\"> & <![CDATA[ ]]> it's ? é");
    const QString document =
        xmlStartTag(QStringLiteral("comic"), {{QStringLiteral("hash"), hostile}}) +
        toXML(hostile, QStringLiteral("title")) + xmlEndTag(QStringLiteral("comic"));

    QXmlStreamReader reader(document);
    ASSERT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.name(), QLatin1String("comic"));
    EXPECT_EQ(reader.attributes().value(QLatin1String("hash")), hostile);
    ASSERT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.name(), QLatin1String("title"));
    // readElementText raises an error on a child element, so an evil element that slipped through
    // would show here. It stops at the title's end tag, which is why the next token must be the
    // end of comic.
    EXPECT_EQ(reader.readElementText(), hostile);
    reader.readNext();
    EXPECT_TRUE(reader.isEndElement());
    EXPECT_FALSE(reader.hasError()) << qPrintable(reader.errorString());
}
