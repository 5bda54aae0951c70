/*
 * Checks byte for byte what CBXMLWriter leaves on disk, from the declaration written at creation
 * to indentation, escaping and a change of target file. Each test works in its own temporary
 * folder, and files are read back only after their writer was closed or destroyed. Length and
 * failure are instead asked of the writer while it is open. The nesting depth belongs to the
 * writer and not to the file, so it carries over when the target changes.
 */
#include "exchange/CBXMLWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace cv::exchange
{
namespace
{

// A file that cannot be opened reads as empty. No test expects an empty file, so a missing one
// cannot pass.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CBXMLWriterTest : public ::testing::Test
{
protected:
    QString path(const char* name = "out.xml") const
    {
        return m_dir.filePath(QString::fromLatin1(name));
    }
    QTemporaryDir m_dir;
};

TEST_F(CBXMLWriterTest, CreatedAndReleasedLeavesTheDeclarationOnly)
{
    {
        CBXMLWriter writer(path());
        // The declaration has 38 characters and a line feed, which makes 39 bytes; the other
        // length checks build on this number.
        EXPECT_EQ(writer.fileLength(), 39u);
    }
    // No close was called: destroying the writer is enough to complete the file.
    EXPECT_EQ(readAll(path()), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"));
}

TEST_F(CBXMLWriterTest, ReplacesAnExistingFile)
{
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old content is longer than the 39 new bytes, so any remainder would show in the size.
    old.write(QByteArray(500, 'x'));
    old.close();
    {
        CBXMLWriter writer(path());
    }
    EXPECT_EQ(readAll(path()).size(), 39);
}

TEST_F(CBXMLWriterTest, NestedAndOneLineElementsByteForByte)
{
    {
        CBXMLWriter writer(path());
        writer.startXMLElement(QStringLiteral("A"));
        writer.insertXMLElement(QStringLiteral("B"), {}, QStringLiteral("A & B"));
        // An element with neither text nor attributes collapses to a single tag.
        writer.insertXMLElement(QStringLiteral("C"), {}, QString());
        writer.endXMLElement();
        EXPECT_TRUE(writer.close());
    }
    EXPECT_EQ(readAll(path()), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                          "<A>\n"
                                          "\t<B>A &amp; B</B>\n"
                                          "\t<C/>\n"
                                          "</A>\n"));
}

TEST_F(CBXMLWriterTest, OneLineModeEndsWithEveryInsert)
{
    {
        CBXMLWriter writer(path());
        writer.insertXMLElement(QStringLiteral("E"), {}, QString());
        writer.startXMLElement(QStringLiteral("S"), {{QStringLiteral("k"), QStringLiteral("v")}});
        // With an attribute the empty element is written as an opening and a closing tag, unlike E
        // above.
        writer.insertXMLElement(QStringLiteral("T"), {{QStringLiteral("id"), QStringLiteral("7")}},
                                QString());
        // Text in a CData section is written as it stands, so & and < are not escaped.
        writer.insertXMLElementWithCData(QStringLiteral("D"), {}, QStringLiteral("a & <b>"));
        writer.endXMLElement();
    }
    EXPECT_EQ(readAll(path()), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                          "<E/>\n"
                                          "<S k=\"v\">\n"
                                          "\t<T id=\"7\"></T>\n"
                                          "\t<D><![CDATA[a & <b>]]></D>\n"
                                          "</S>\n"));
}

TEST_F(CBXMLWriterTest, AttributeValuesAreEscapedInTheirOrder)
{
    {
        CBXMLWriter writer(path());
        writer.insertXMLElement(QStringLiteral("x"),
                                {{QStringLiteral("z"), QStringLiteral("say \"hi\"")},
                                 {QStringLiteral("a"), QStringLiteral("<&>")}},
                                QStringLiteral("c"));
    }
    EXPECT_EQ(readAll(path()),
              QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<x z=\"say &quot;hi&quot;\" a=\"&lt;&amp;&gt;\">c</x>\n"));
}

TEST_F(CBXMLWriterTest, LengthCountsUtf8Bytes)
{
    CBXMLWriter writer(path());
    // Three characters but five bytes, as each accented letter takes two in UTF-8 (2 + 1 + 2). No
    // line feed is added.
    writer.writeString(QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(writer.fileLength(), 39u + 5u);
}

TEST_F(CBXMLWriterTest, AnUnwritablePathIsReportedNotSilent)
{
    // Construction does not report the failure itself; the caller has to ask failed() or look at
    // the result of close(). Nothing counts towards the length, not even the declaration.
    CBXMLWriter writer(m_dir.filePath(QStringLiteral("missing/folder/out.xml")));
    writer.writeString(QStringLiteral("<a/>"));
    EXPECT_TRUE(writer.failed());
    EXPECT_FALSE(writer.close());
    EXPECT_EQ(writer.fileLength(), 0u);
}

TEST_F(CBXMLWriterTest, ASymbolicLinkAtThePathIsReplacedNotFollowed)
{
    const QString victim = path("victim.txt");
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    // The link sits at the output path and points to the victim. Writing through it would replace
    // "keep" with the declaration.
    ASSERT_TRUE(QFile::link(victim, path()));
    {
        CBXMLWriter writer(path());
    }
    EXPECT_EQ(readAll(victim), QByteArray("keep"));
    EXPECT_EQ(readAll(path()).size(), 39);
}

TEST_F(CBXMLWriterTest, RetargetingWritesTheNewFileAndKeepsTheDepth)
{
    CBXMLWriter writer(path());
    writer.startXMLElement(QStringLiteral("a"));
    // The new file gets its own declaration, but the depth stays at 1 from the open element, so b
    // is indented by one tab. Closing adds no end tag for a.
    writer.setFileURL(path("second.xml"));
    writer.insertXMLElement(QStringLiteral("b"), {}, QString());
    // The writer is still in scope here, so it is closed by hand before the file is read.
    writer.close();
    EXPECT_EQ(readAll(path("second.xml")),
              QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n\t<b/>\n"));
}

} // namespace
} // namespace cv::exchange
