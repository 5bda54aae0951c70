/*
 * Exercises the XML wrapper over libxml2: parsing from bytes or from a file, XPath selection and
 * evaluation, node removal, moves, and the limits on size, depth and node count. Parsing returns a
 * result holding either a document or an error with a kind and a message, and the tests check both
 * sides. Nodes point into their document, so the tests keep the document alive for as long as they
 * use its nodes. Time limits and a loopback listener show what results alone cannot: that refusals
 * come early and that no outside reference is followed.
 */
#include "foundation/XmlDocument.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <type_traits>

using cv::XmlDocument;
using cv::XmlError;
using cv::XmlLimits;
using cv::XmlNode;
using namespace Qt::StringLiterals;

namespace
{

// Above the default limit of 67108864 bytes, so it serves as the oversized input both in memory
// and on disk.
constexpr qint64 kHundredMegabytes = 100 * 1024 * 1024;

QString dataFile(const char* name)
{
    return QStringLiteral(CV_TEST_DATA_DIR "/xml/") + QString::fromLatin1(name);
}

// A file that cannot be opened reads as no bytes, which the parser then refuses as an empty
// document.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Joining with a bar makes the number and order of nodes visible: two nodes give "41|42", one node
// holding both would give "4142".
QString texts(const std::vector<XmlNode>& nodes)
{
    QStringList result;
    for (const XmlNode& node : nodes)
        result << node.text();
    return result.join(u'|');
}

// A socket listening on 127.0.0.1 that only tells whether anyone tried to connect.
class LoopbackListener
{
public:
    // The port stays 0 unless every call succeeds, so a caller can tell a working listener by a
    // non-zero port.
    LoopbackListener()
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // The zeroed address asks for port 0, for which the kernel picks a free one; getsockname
        // then reads back which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        if (m_fd >= 0 && ::bind(m_fd, generic, length) == 0 && ::listen(m_fd, 8) == 0 &&
            ::getsockname(m_fd, generic, &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~LoopbackListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The destructor closes the descriptor, so a copy would close it a second time.
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return m_port; }
    // The kernel completes connections into the backlog without an accept, and a waiting one makes
    // the listening socket readable. The call therefore waits up to waitMs for a late attempt and
    // returns at once if one is already there.
    bool connectionAttempted(int waitMs) const
    {
        pollfd entry{m_fd, POLLIN, 0};
        return ::poll(&entry, 1, waitMs) > 0;
    }

private:
    int m_fd;
    int m_port = 0;
};

XmlDocument parsed(const QByteArray& bytes)
{
    cv::XmlParseResult result = XmlDocument::parse(bytes);
    if (!result.ok())
        ADD_FAILURE() << result.error.message.toStdString();
    // The document cannot be copied, so it is moved out of the result.
    return std::move(*result.document);
}

// The second comic element of the reply fixture, as the item readers see it.
class XmlReplyTest : public testing::Test
{
protected:
    // Declared before item, which is initialised from it and points into it. googletest builds a
    // new fixture for each test, so removing nodes in one test does not affect another.
    XmlDocument doc = parsed(fileBytes(dataFile("reply.xml")));
    // The path begins with the root element's name, so it has to start from the document node
    // above it.
    XmlNode item = doc.documentNode().selectLast(QStringLiteral("comicinfo/comiclist/comic"));
};

TEST_F(XmlReplyTest, RowPathsSelectNodesInDocumentOrderAndTheLastOne)
{
    struct Case {
        const char* xpath;
        const char* all; // texts of every node, "|" between them
        const char* last;
    };
    // Paths are relative to the second comic. "../comic/bpcomicid" also reaches its sibling, hence
    // the 7 in front. A path that matches nothing and one that does not compile look the same to
    // the caller: an empty list, and a null node whose text is empty.
    const Case cases[] = {
        {"issuenr", "12", "12"},
        {"bpcomicid", "41|42", "42"},
        {"mainsection/credits/credit/person/displayname", "Ann Writer|Bob Artist", "Bob Artist"},
        {"mainsection/credits/credit/role/@id", "dfWriter|dfArtist", "dfArtist"},
        {"genres", "Action|Comedy", "Comedy"},
        // a union comes back in document order, not in the order it was written
        {"bpcomicid | issuenr", "12|41|42", "42"},
        {".//displayname[parent::genres]", "Action|Comedy", "Comedy"},
        {"mainsection/title/../notes", "a < b & c", "a < b & c"},
        {"../comic/bpcomicid", "7|41|42", "42"},
        {"bpcomicid[last()]", "42", "42"},
        {"no/such/path", "", ""},
        {"mainsection/[", "", ""}, // does not compile: selects nothing
        {"unknownfunction()", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xpath);
        const QString xpath = QString::fromUtf8(c.xpath);
        EXPECT_EQ(texts(item.select(xpath)), QString::fromUtf8(c.all));
        EXPECT_EQ(item.selectLast(xpath).text(), QString::fromUtf8(c.last));
        // the second time comes from the compiled cache and must agree
        EXPECT_EQ(texts(item.select(xpath)), QString::fromUtf8(c.all));
    }
    // The text alone cannot tell a missing node from an empty element; isNull can.
    EXPECT_TRUE(item.selectLast(QStringLiteral("no/such/path")).isNull());
}

TEST(XmlDocument, ChildNamePathsSelectAsTheXPathEngineDoes)
{
    // Repeated parents, elements of a namespace, a default namespace, text and comments between
    // elements, names with dots and dashes. "./" before a path makes the XPath engine answer it.
    const QByteArray xml = "<r><a><b>1</b><!-- c --><b>2</b></a>text<a><b>3</b><c><b>x</b></c></a>"
                           "<n:a xmlns:n=\"urn:n\"><b>ns</b></n:a><a xmlns=\"urn:d\"><b>d</b></a>"
                           "<a><b.c-d>4</b.c-d><_e>5</_e></a></r>";
    const auto parsed = XmlDocument::parse(xml);
    ASSERT_TRUE(parsed.document);
    const XmlNode root = parsed.document->documentNode();
    const auto texts = [](const std::vector<XmlNode>& nodes) {
        QStringList list;
        for (const XmlNode& node : nodes)
            list << node.text();
        return list.join(u'|');
    };
    struct Case {
        const char* path;
        const char* texts;
    };
    // Names without a prefix match only elements in no namespace, so "ns" and "d" are missing from
    // r/a/b though they are part of the text of r. That text joins all descendant text in order
    // and leaves the comment out. Paths start at the document node, whose only element is r, so
    // "a" finds nothing, and "r/A" fails on case.
    const Case cases[] = {
        {"r/a/b", "1|2|3"},     {"r/a/b.c-d", "4"}, {"r/a/_e", "5"}, {"r/a/c/b", "x"},
        {"r", "12text3xnsd45"}, {"a", ""},          {"r/b", ""},     {"r/A", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromLatin1(c.path);
        EXPECT_EQ(texts(root.select(path)), QString::fromUtf8(c.texts));
        // Both forms must give the same answer, so a shortcut for plain child paths may not differ
        // from the engine in namespaces, order or case.
        EXPECT_EQ(texts(root.select(u"./"_s + path)), QString::fromUtf8(c.texts));
    }
    // The last match is the element holding b.c-d and _e, since the later rule of no namespace
    // passes over the two before it.
    const XmlNode a = root.selectLast(u"r/a"_s);
    EXPECT_EQ(texts(a.select(u"b.c-d"_s)), u"4"_s);
    EXPECT_TRUE(XmlNode().select(u"r"_s).empty());
}

TEST_F(XmlReplyTest, TextsAreStringValuesUnchanged)
{
    EXPECT_EQ(item.selectLast(QStringLiteral("mainsection/title")).text(),
              QStringLiteral(u"Spider & Friends \u2013 Année"));
    // Leading and trailing blanks and the line break belong to the value; nothing is trimmed or
    // folded.
    EXPECT_EQ(item.selectLast(QStringLiteral("mainsection/plot")).text(),
              QStringLiteral("  First line\n  second line  "));
    EXPECT_EQ(item.selectLast(QStringLiteral("series/displayname")).text(),
              QStringLiteral("The Bold One"));
}

TEST_F(XmlReplyTest, StringsAndNumbers)
{
    // A node set turns into the string of its first node, as XPath defines it, whereas selectLast
    // on the same path gives 42.
    EXPECT_EQ(item.evaluateString(QStringLiteral("bpcomicid")), QStringLiteral("41")); // first
    EXPECT_EQ(item.evaluateString(QStringLiteral("string(@lang)")), QStringLiteral("de"));
    EXPECT_EQ(item.evaluateString(QStringLiteral("concat(issuenr, '-', bpcomicid[2])")),
              QStringLiteral("12-42"));
    EXPECT_EQ(item.evaluateString(QStringLiteral("nothing")), QString());
    EXPECT_EQ(item.evaluateNumber(QStringLiteral("coverprice")), 3.99);
    EXPECT_EQ(item.evaluateNumber(QStringLiteral("count(mainsection/credits/credit)")), 2.0);
    // Text that is no number and an expression that does not compile both give no value, so
    // callers never see a NaN from these.
    EXPECT_EQ(item.evaluateNumber(QStringLiteral("mainsection/title")), std::nullopt);
    EXPECT_EQ(item.evaluateNumber(QStringLiteral("count(")), std::nullopt);
}

// Expressions built from data must not grow the per-thread cache without end; once it is full it
// starts over, and every answer stays right.
TEST_F(XmlReplyTest, ManyDistinctExpressionsKeepTheirAnswers)
{
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 1200; ++i) {
            // The comic has two bpcomicid elements, so the answer is 2 + i and a mix-up between
            // cached expressions shows as a wrong sum. The second round asks for the same 1200
            // expressions again, after the cache has had to take in all of them.
            const QString xpath = QStringLiteral("count(bpcomicid) + %1").arg(i);
            ASSERT_EQ(item.evaluateNumber(xpath), 2.0 + i) << xpath.toStdString();
        }
    }
}

TEST_F(XmlReplyTest, ElementsAttributesAndParents)
{
    EXPECT_EQ(doc.root().name(), QStringLiteral("comicinfo"));
    EXPECT_TRUE(item.isElement());
    EXPECT_EQ(item.name(), QStringLiteral("comic"));
    EXPECT_EQ(item.parent().name(), QStringLiteral("comiclist"));
    // The document node sits above the root element and is itself the top, so its parent is null.
    EXPECT_EQ(doc.root().parent(), doc.documentNode());
    EXPECT_TRUE(doc.documentNode().parent().isNull());

    EXPECT_EQ(item.attribute("lang"), QStringLiteral("de"));
    EXPECT_TRUE(item.hasAttribute("type"));
    EXPECT_FALSE(item.attribute("type").isNull()); // present but empty
    EXPECT_TRUE(item.attribute("type").isEmpty());
    // A missing attribute gives a null string and an empty one a string that is empty but not
    // null; callers that care about the difference must test isNull.
    EXPECT_TRUE(item.attribute("missing").isNull());
    EXPECT_FALSE(item.hasAttribute("missing"));

    const XmlNode role = item.selectLast(QStringLiteral("mainsection/credits/credit/role"));
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("id"), QStringLiteral("dfArtist")},
        {QStringLiteral("kind"), QStringLiteral("pencils")}};
    EXPECT_EQ(role.attributes(), expected);
    EXPECT_EQ(role.attributes().back().second, QStringLiteral("pencils")); // "the last attribute"

    // An attribute selected by XPath is a node of its own: it has a name and the owning element as
    // parent, but is no element.
    const XmlNode attribute = role.selectLast(QStringLiteral("@id"));
    EXPECT_EQ(attribute.name(), QStringLiteral("id"));
    EXPECT_FALSE(attribute.isElement());
    EXPECT_EQ(attribute.parent(), role);

    QStringList names;
    for (const XmlNode& child : item.children())
        names << child.name();
    // Repeated names stay separate entries in document order, and no nameless text node appears
    // among them.
    EXPECT_EQ(
        names.join(u' '),
        QStringLiteral("issuenr bpcomicid bpcomicid coverprice mainsection genres genres series"));
    EXPECT_EQ(texts(item.children("bpcomicid")), QStringLiteral("41|42"));
    EXPECT_TRUE(item.selectLast(QStringLiteral("issuenr/text()")).children().empty());
}

TEST_F(XmlReplyTest, RemovedElementsAreNoLongerSelectedButStayReadable)
{
    const XmlNode cover = item.selectLast(QStringLiteral("bpcomicid"));
    // Removal takes the node out of the tree without freeing it, so handles already held keep
    // working while the document lives.
    ASSERT_TRUE(doc.remove(cover));
    EXPECT_EQ(texts(item.select(QStringLiteral("bpcomicid"))), QStringLiteral("41"));
    EXPECT_EQ(cover.text(), QStringLiteral("42"));
    EXPECT_TRUE(cover.parent().isNull());
    EXPECT_TRUE(doc.remove(cover)); // twice is harmless

    // Refused are a null node, an attribute, and an element that belongs to another document; only
    // elements of this document can be removed.
    EXPECT_FALSE(doc.remove(XmlNode()));
    EXPECT_FALSE(doc.remove(item.selectLast(QStringLiteral("@lang"))));
    XmlDocument other = parsed("<r><a/></r>");
    EXPECT_FALSE(doc.remove(other.root()));
}

TEST(XmlDocument, DeclaredEncodingsAreHonoured)
{
    // The literals are split after the hex escape because an escape takes in every hex digit that
    // follows, and the "e" of Année is one. The second case has only a UTF-8 byte order mark and
    // the third is UTF-16, little end first; its length of 18 is given because the zero bytes
    // would otherwise end the string.
    const std::pair<QByteArray, QString> cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>Ann\xe9"
         "e</r>",
         QStringLiteral(u"Année")},
        {"\xef\xbb\xbf<r>Ann\xc3\xa9"
         "e</r>",
         QStringLiteral(u"Année")},
        {QByteArray("\xff\xfe<\0r\0>\0\xe9\0<\0/\0r\0>\0", 18), QStringLiteral(u"é")},
    };
    for (const auto& [xml, text] : cases) {
        const cv::XmlParseResult result = XmlDocument::parse(xml);
        ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
        EXPECT_EQ(result.document->root().text(), text);
    }
}

TEST(XmlDocument, IsMoveOnlyAndMovesKeepNodesValid)
{
    static_assert(!std::is_copy_constructible_v<XmlDocument>);
    static_assert(!std::is_copy_assignable_v<XmlDocument>);
    static_assert(std::is_nothrow_move_constructible_v<XmlDocument>);

    XmlDocument first = parsed("<r><a>1</a><b>2</b></r>");
    const XmlNode a = first.root().selectLast(QStringLiteral("a"));
    // The node is removed before the move, so the new owner must take over the removed nodes along
    // with the tree, or the read of a below would touch freed memory.
    ASSERT_TRUE(first.remove(a));
    XmlDocument moved = std::move(first);
    EXPECT_EQ(a.text(), QStringLiteral("1"));
    // Only b is left in the tree, so the text is "2" and not "12".
    EXPECT_EQ(moved.root().text(), QStringLiteral("2"));

    // The old document, with a removed node of its own, is freed by the assignment.
    XmlDocument second = parsed("<s><c>3</c></s>");
    ASSERT_TRUE(second.remove(second.root().selectLast(QStringLiteral("c"))));
    second = std::move(moved);
    EXPECT_EQ(second.root().name(), QStringLiteral("r"));
}

// Documents that try to reach files, the network or exponential expansion through their
// document type definition. Each one parses, with every such reference reading as nothing, and
// the loopback server sees no connection.
TEST(XmlDocument, EntitiesAndDtdsAreNeverResolved)
{
    const LoopbackListener server;
    // Without a working listener the final check would pass whatever the parser did.
    ASSERT_NE(server.port(), 0);
    const QString http = QStringLiteral("http://127.0.0.1:%1").arg(server.port());

    // Each level repeats the one below ten times, so lol9 would stand for a billion copies of
    // "lol", some three billion characters, from under a kilobyte or so of input.
    QByteArray laughs = "<!DOCTYPE r [<!ENTITY lol0 \"lol\">";
    for (int level = 1; level <= 9; ++level)
        laughs += "<!ENTITY lol" + QByteArray::number(level) + " \"" +
                  ("&lol" + QByteArray::number(level - 1) + ";").repeated(10) + "\">";
    laughs += "]><r a=\"&lol9;\">&lol9;</r>";

    struct Case {
        const char* name;
        QByteArray xml;
        const char* text;
        const char* attribute;
    };
    // Even a harmless internal entity reads as nothing: "a&e;b" gives "ab". In the external subset
    // case x is declared nowhere, yet the document parses, because the unread subset might declare
    // it; without a document type the same reference is an error. The xinclude element stays as it
    // is, so only the white space before it counts as text.
    const Case cases[] = {
        {"local file", R"(<!DOCTYPE r [<!ENTITY x SYSTEM "file:///etc/passwd">]>
                          <r a="1">before&x;after</r>)",
         "beforeafter", "1"},
        {"http entity",
         QStringLiteral(R"(<!DOCTYPE r [<!ENTITY x SYSTEM "%1/entity">]>
                                          <r a="[&x;]">before&x;after</r>)")
             .arg(http)
             .toUtf8(),
         "beforeafter", "[]"},
        {"external subset",
         QStringLiteral(R"(<!DOCTYPE r SYSTEM "%1/doctype.dtd">
                                              <r a="1">before&x;after</r>)")
             .arg(http)
             .toUtf8(),
         "beforeafter", "1"},
        {"parameter entity",
         QStringLiteral(R"(<!DOCTYPE r [<!ENTITY % p SYSTEM "%1/p.dtd"> %p;]>
                                               <r a="1">text</r>)")
             .arg(http)
             .toUtf8(),
         "text", "1"},
        {"internal entity", R"(<!DOCTYPE r [<!ENTITY e "expanded">]><r a="x&e;y">a&e;b</r>)", "ab",
         "xy"},
        {"billion laughs", laughs, "", ""},
        {"xinclude", R"(<r xmlns:xi="http://www.w3.org/2001/XInclude" a="1">
                        <xi:include href="file:///etc/passwd" parse="text"/></r>)",
         "\n                        ", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        const cv::XmlParseResult result = XmlDocument::parse(c.xml);
        // Expanding the nested entities would take far longer than this.
        EXPECT_LT(timer.elapsed(), 2000);
        ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
        const XmlNode root = result.document->root();
        EXPECT_EQ(root.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(root.attribute("a"), QString::fromUtf8(c.attribute));
        // The XPath engine computes string values by itself and must leave out the references just
        // as text() does.
        EXPECT_EQ(root.evaluateString(QStringLiteral("string(.)")), QString::fromUtf8(c.text));
    }
    // Asked once after all cases, with 200 ms of grace for a connection still on its way.
    EXPECT_FALSE(server.connectionAttempted(200));
}

TEST(XmlDocument, HundredMegabytesAreRefusedWithoutParsing)
{
    QByteArray huge = "<r>" + QByteArray(kHundredMegabytes, 'x') + "</r>";
    QElapsedTimer timer;
    timer.start();
    const cv::XmlParseResult result = XmlDocument::parse(huge);
    // Reading through a hundred megabytes is not needed to refuse them; the short limit shows the
    // size is checked first.
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error.kind, XmlError::Kind::TooLarge);
    // The message names the limit in bytes: 64 * 1024 * 1024 = 67108864.
    EXPECT_TRUE(result.error.message.contains(QStringLiteral("67108864")));
}

TEST(XmlDocument, SizeLimitIsInclusive)
{
    const QByteArray xml = "<r>12345</r>"; // 12 bytes
    XmlLimits limits;
    // Exactly the limit passes and one byte more is refused.
    limits.maxBytes = 12;
    EXPECT_TRUE(XmlDocument::parse(xml, limits).ok());
    limits.maxBytes = 11;
    EXPECT_EQ(XmlDocument::parse(xml, limits).error.kind, XmlError::Kind::TooLarge);
}

// The outermost element counts as level one: nested(2) is "<a><a></a></a>".
QByteArray nested(int levels)
{
    return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels);
}

TEST(XmlDocument, DeepNestingIsRefused)
{
    struct Case {
        int levels;
        int maxDepth;
        bool accepted;
    };
    // The pair 256 and 257 pins the default depth from both sides. The 100000 levels make only
    // 700000 bytes, well within the size limit, so it is the depth that refuses them.
    const Case cases[] = {
        {100'000, XmlLimits().maxDepth, false},
        {256, XmlLimits().maxDepth, true},
        {257, XmlLimits().maxDepth, false},
        {3, 3, true},
        {4, 3, false},
        {300, 1000, false}, // beyond what libxml2 allows: still our own refusal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.levels << " levels, limit " << c.maxDepth);
        XmlLimits limits;
        limits.maxDepth = c.maxDepth;
        const cv::XmlParseResult result = XmlDocument::parse(nested(c.levels), limits);
        EXPECT_EQ(result.ok(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(result.error.kind, XmlError::Kind::TooDeep);
            EXPECT_TRUE(result.error.message.contains(QStringLiteral("nested deeper")));
        }
    }
}

// With a limit of ten nodes, a root and nine more of each kind pass and ten more are refused.
TEST(XmlDocument, EveryKindOfNodeCountsTowardsTheLimit)
{
    struct Case {
        const char* name;
        const char* prefix; // with a fixed cost of `overhead` nodes besides the items
        const char* item;
        const char* suffix;
        // Nodes the frame costs by itself, such as the root. References in an attribute cost
        // three: the entity declaration, the root and the attribute.
        int overhead;
    };
    const Case cases[] = {
        {"elements", "<r>", "<a/>", "</r>", 1},
        {"attributes", "<r ", "a%1=\"\" ", "/>", 1},
        {"namespace declarations", "<r ", "xmlns:n%1=\"urn:x\" ", "/>", 1},
        {"comments", "<r>", "<!---->", "</r>", 1},
        {"processing instructions", "<r>", "<?p?>", "</r>", 1},
        {"character data", "<r>", "<![CDATA[x]]>", "</r>", 1},
        {"entity declarations", "<!DOCTYPE r [", "<!ENTITY e%1 \"\">", "]><r/>", 1},
        {"references", "<!DOCTYPE r [<!ENTITY e \"\">]><r>", "&e;", "</r>", 2},
        {"references in attributes", "<!DOCTYPE r [<!ENTITY e \"\">]><r a=\"", "&e;", "\"/>", 3},
    };
    XmlLimits limits;
    limits.maxNodes = 10;
    for (const Case& c : cases) {
        for (const bool accepted : {true, false}) {
            // For plain references the frame costs 2, so 10 - 2 = 8 items just fit and 9 are one
            // too many.
            const int count = int(limits.maxNodes) - c.overhead + (accepted ? 0 : 1);
            SCOPED_TRACE(testing::Message() << c.name << " x" << count);
            QString xml = QString::fromUtf8(c.prefix);
            // The running number keeps attribute, prefix and entity names distinct; a repeated
            // attribute would be refused as malformed and not for its count. Items without a "%1"
            // stay as they are.
            for (int i = 0; i < count; ++i)
                xml += QString::fromUtf8(c.item).replace(QStringLiteral("%1"), QString::number(i));
            xml += QString::fromUtf8(c.suffix);
            const cv::XmlParseResult result = XmlDocument::parse(xml.toUtf8(), limits);
            EXPECT_EQ(result.ok(), accepted) << result.error.message.toStdString();
            if (!accepted) {
                EXPECT_EQ(result.error.kind, XmlError::Kind::TooManyNodes);
            }
        }
    }
}

TEST(XmlDocument, HugeNodeCountIsRefusedWithTheDefaultLimit)
{
    // The root adds one to a full count of children. At four bytes per child the text is about 8
    // MB, so the size limit does not step in first.
    const QByteArray xml =
        "<r>" + QByteArray("<a/>").repeated(int(XmlLimits().maxNodes)) + "</r>"; // one too many
    const cv::XmlParseResult result = XmlDocument::parse(xml);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error.kind, XmlError::Kind::TooManyNodes);
    EXPECT_TRUE(result.error.message.contains(QStringLiteral("2000000")));
}

TEST(XmlDocument, MalformedXmlGivesAnErrorWithItsLine)
{
    struct Case {
        const char* name;
        QByteArray xml;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", "Document is empty"},
        {"only text", "just text", "Start tag expected"},
        {"unclosed", "<a>\n<b>\n</b>", "Line 3"},
        {"mismatched", "<a>\n<b>\n</a>", "Line 3: Opening and ending tag mismatch"},
        {"undeclared entity", "<a>&nbsp;</a>", "Entity 'nbsp' not defined"},
        {"duplicate attribute", "<a b='1' b='2'/>", "Attribute b redefined"},
        {"invalid UTF-8", "<a>\xff\xfe</a>", "Line 1"},
        {"two roots", "<a/><b/>", "Extra content"},
        {"zero byte", QByteArray("<a>\0</a>", 8), "Line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::XmlParseResult result = XmlDocument::parse(c.xml);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error.kind, XmlError::Kind::Malformed);
        EXPECT_TRUE(result.error.message.contains(QString::fromUtf8(c.message)))
            << result.error.message.toStdString();
    }
}

TEST(XmlDocument, ReadsRegularFilesOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // reader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("zero-link"));
    // The link leads to an endless device, so the file type that counts is that of the target and
    // not of the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));
    const QString sparse = dir.filePath(QStringLiteral("huge.xml"));
    {
        // The inner block closes the file, so its content is on disk before it is read back.
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<r>");
        ASSERT_TRUE(file.resize(kHundredMegabytes)); // a hole: no disk space taken
    }
    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<r>\n</s>");
    }

    struct Case {
        QString path;
        XmlError::Kind kind;
    };
    const Case cases[] = {
        {dataFile("reply.xml"), XmlError::Kind::None},
        {dir.path(), XmlError::Kind::Unreadable},
        {QStringLiteral("/dev/zero"), XmlError::Kind::Unreadable},
        {link, XmlError::Kind::Unreadable},
        {fifo, XmlError::Kind::Unreadable},
        {dir.filePath(QStringLiteral("missing.xml")), XmlError::Kind::Missing},
        {sparse, XmlError::Kind::TooLarge},
        {broken, XmlError::Kind::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QElapsedTimer timer;
        timer.start();
        const cv::XmlParseResult result = XmlDocument::read(c.path);
        // A limit for every case: neither the FIFO, the endless device nor the large file may be
        // waited for or read through.
        EXPECT_LT(timer.elapsed(), 500);
        EXPECT_EQ(result.ok(), c.kind == XmlError::Kind::None);
        EXPECT_EQ(result.error.kind, c.kind);
        if (!result.ok()) {
            // The path is in the message for file errors and for parse errors alike, so broken.xml
            // is named as well.
            EXPECT_TRUE(result.error.message.contains(c.path))
                << result.error.message.toStdString();
        }
    }
}

// An import worker and online replies parse at the same time; each thread's documents, compiled
// expressions and error messages stay its own.
TEST(XmlDocument, ParsesOnSeveralThreadsAtOnce)
{
    const QByteArray reply = fileBytes(dataFile("reply.xml"));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The loop variable t changes while the threads run, so it is copied; the rest is taken by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            const QByteArray broken = QByteArray("\n").repeated(t) + "<a></b>";
            const QString brokenLine = QStringLiteral("Line %1:").arg(t + 1);
            for (int i = 0; i < 100; ++i) {
                const cv::XmlParseResult result = XmlDocument::parse(reply);
                if (!result.ok()) {
                    ++failures;
                    // A failed result has no document to select from, so the round ends here.
                    continue;
                }
                const XmlNode item = result.document->documentNode().selectLast(
                    QStringLiteral("comicinfo/comiclist/comic"));
                if (texts(item.select(QStringLiteral("genres"))) !=
                        QStringLiteral("Action|Comedy") ||
                    item.evaluateNumber(QStringLiteral("bpcomicid[last()]")) != 42.0)
                    ++failures;
                const cv::XmlParseResult bad = XmlDocument::parse(broken);
                if (bad.ok() || !bad.error.message.startsWith(brokenLine))
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Read after the joins, when no thread can add to it any more.
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
