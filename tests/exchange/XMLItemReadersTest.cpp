#include "exchange/XMLItemReaders.h"

#include "foundation/XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;

// Every element below `node` with its name, attributes and text, one a line: two trees that
// print alike read alike through every path and text the loader asks for.
QString dump(const XmlNode& node, int depth = 0)
{
    QString line = QString(depth, u' ') + node.name();
    auto attributes = node.attributes();
    std::sort(attributes.begin(), attributes.end());
    for (const auto& [name, value] : attributes)
        line += u" %1=[%2]"_s.arg(name, value);
    line += u" text=[%1]\n"_s.arg(node.text());
    for (const XmlNode& child : node.children())
        line += dump(child, depth + 1);
    return line;
}

struct Collected {
    QStringList items; // the dump of each item's document, or the reason it was refused
    bool parsed = false;
    QString error;
};

Collected collect(const QByteArray& xml, qsizetype chunk,
                  XMLItemCollector::CoverPathMapper covers = {})
{
    Collected collected;
    XMLItemCollector collector(
        u"comic"_s, {"comicinfo", "comiclist"},
        [&](const XmlParseResult& item) {
            collected.items << (item.ok() ? dump(item.document->root()) : item.error.message);
            return true;
        },
        std::move(covers));
    for (qsizetype at = 0; at < xml.size(); at += chunk)
        collector.parseData(QByteArrayView(xml).sliced(at, std::min(chunk, xml.size() - at)));
    collected.parsed = collector.parseEnd();
    collected.error = collector.errorMessage();
    return collected;
}

QString parsedDump(const QByteArray& item)
{
    const XmlParseResult parsed =
        XmlDocument::parse("<comicinfo><comiclist>" + item + "</comiclist></comicinfo>");
    return parsed.ok() ? dump(parsed.document->root()) : parsed.error.message;
}

// Each item's document is the tree a parse of the item's own text inside the same elements
// gives, however the file is cut into pieces.
TEST(XMLItemCollectorTest, EachItemReadsAsItsOwnTextParsed)
{
    const QByteArray cases[] = {
        "<comic><title>A &amp; B &lt;C&gt; &#233; &#x263A;</title></comic>",
        "<comic><plot><![CDATA[x < y & ]] z]]></plot><notes>a<![CDATA[b]]>c</notes></comic>",
        "<comic>\n  <title>  spaced  </title>\n  <empty/><empty></empty>\n</comic>",
        "<comic><role id=\"x&amp;y\" q='&quot;&apos;' n=\"&#38;#38;\">r</role></comic>",
        "<comic><a>mixed<b>in</b>side</a><!-- note --><?pi data?><c>after</c></comic>",
        "<comic><title>outer</title><sections><comic><title>inner</title></comic></sections>"
        "</comic>",
        "<comic xmlns:p=\"urn:x\"><p:title p:lang=\"en\">prefixed</p:title></comic>",
        "<comic><plot>" + QByteArray(5000, 'x') + "<![CDATA[" + QByteArray(5000, 'y') +
            "]]></plot></comic>",
    };
    for (const QByteArray& item : cases) {
        for (const qsizetype chunk : {qsizetype(1), qsizetype(7), qsizetype(1 << 20)}) {
            const Collected collected =
                collect("<?xml version=\"1.0\"?><list>" + item + item + "</list>", chunk);
            EXPECT_TRUE(collected.parsed) << collected.error.toStdString();
            ASSERT_EQ(collected.items.size(), 2) << item.toStdString();
            EXPECT_EQ(collected.items[0], parsedDump(item)) << item.toStdString() << " " << chunk;
            EXPECT_EQ(collected.items[1], collected.items[0]);
        }
    }
}

// An attribute value reaches the loader decoded once: an ampersand is an ampersand.
TEST(XMLItemCollectorTest, AnAttributeValueIsDecodedOnce)
{
    const Collected collected =
        collect("<comic><role id=\"a&amp;b\" n=\"&#38;#38;\">r</role></comic>", 3);
    ASSERT_EQ(collected.items.size(), 1);
    EXPECT_TRUE(collected.items[0].contains(u"id=[a&b] n=[&#38;]"_s))
        << collected.items[0].toStdString();
}

// A cover element keeps only the mapper's text, its nested elements gone; the rest of the item
// and the items after it are untouched.
TEST(XMLItemCollectorTest, ACoverElementHoldsOnlyTheMappedText)
{
    const auto mapper = [](const QString& text) { return u"mapped(%1)"_s.arg(text); };
    const Collected collected = collect(
        "<list><comic><coverfront>a<b>b</b><![CDATA[c]]><comic>d</comic></coverfront>"
        "<coverback></coverback><title>T</title></comic><comic><title>U</title></comic></list>",
        5, mapper);
    ASSERT_EQ(collected.items.size(), 2);
    EXPECT_EQ(collected.items[0],
              parsedDump("<comic><coverfront>mapped(abcd)</coverfront><coverback>mapped()"
                         "</coverback><title>T</title></comic>"));
    EXPECT_EQ(collected.items[1], parsedDump("<comic><title>U</title></comic>"));
}

// An item whose tree would pass the document limits is refused as its parse would be, and the
// items after it are read as usual.
TEST(XMLItemCollectorTest, AnItemPastTheTreeLimitsIsRefusedAlone)
{
    QByteArray deep = "<comic>";
    for (int i = 0; i < 254; ++i)
        deep += "<d>";
    for (int i = 0; i < 254; ++i)
        deep += "</d>";
    deep += "</comic>";
    const Collected collected =
        collect("<list>" + deep + "<comic><title>T</title></comic></list>", 1 << 20);
    EXPECT_TRUE(collected.parsed) << collected.error.toStdString();
    ASSERT_EQ(collected.items.size(), 2);
    EXPECT_FALSE(
        XmlDocument::parse("<comicinfo><comiclist>" + deep + "</comiclist></comicinfo>").ok());
    EXPECT_TRUE(collected.items[0].contains(u"deeper"_s)) << collected.items[0].toStdString();
    EXPECT_EQ(collected.items[1], parsedDump("<comic><title>T</title></comic>"));
}

} // namespace
} // namespace cv::exchange
