/*
 * Renders small pages through XSLT stylesheets and checks either the HTML that comes back or a
 * refusal with no HTML at all. Most tests call render(), which finds the stylesheet from the page
 * itself, while those that write their own stylesheet call renderWithStylesheet() with its path;
 * the last test drives CBXSLT, which returns text or writes a file. Side effects are checked apart
 * from the result: a loopback listener shows whether a connection was tried, and file checks show
 * whether something was written.
 */
#include "DetailsPageFixture.h"

#include "folders/CBXSLT.h"
#include "folders/DetailsRenderer.h"
#include "folders/EmptyDetailsPage.h"
#include "foundation/MessageCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cv;
using namespace cv::folders::test;
using namespace Qt::StringLiterals;

namespace
{

// The assertion leaves only this helper, so a test carries on after a failed open. QFile closes
// when it goes out of scope, which puts the bytes on disk before the caller hands the path to a
// renderer.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString html(const RenderResult& result)
{
    return QString::fromUtf8(result.html);
}

// A loopback listener that notes every connection made to it.
class Listener
{
public:
    // Port 0 lets the system pick a free port, so tests running side by side do not collide.
    // EXPECT is used because a fatal gtest assertion cannot return from a constructor.
    Listener() { EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0)); }
    QString url(const QString& path) const
    {
        return u"http://127.0.0.1:%1/%2"_s.arg(m_server.serverPort()).arg(path);
    }
    // Lets a connection that was started arrive before answering.
    bool sawConnection()
    {
        QElapsedTimer timer;
        timer.start();
        // The server notices a connection only while events are processed. The loop runs the full
        // 300 ms even if one arrives early, so each call costs that much time.
        while (timer.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Nothing here takes a connection off the queue, so one made at an earlier point in the
        // test still counts.
        return m_server.hasPendingConnections();
    }

private:
    QTcpServer m_server;
};

// The body goes unescaped into a template that matches the document root, so it must be
// well-formed and its paths start at the root. Extra namespaces land inside the start tag, after
// the space that ends the first literal.
QByteArray stylesheet(const QByteArray& body, const QByteArray& namespaces = {})
{
    return R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" )" +
           namespaces + R"(>
<xsl:output method="html" encoding="UTF-8"/>
<xsl:template match="/">)" +
           body + R"(</xsl:template></xsl:stylesheet>)";
}

TEST(DetailsRenderer, ViewTemplateShowsTheComicWithCoverStylesheetAndAppLinks)
{
    DetailsPageFixture fixture;
    const RenderResult light = DetailsRenderer().render(fixture.page());
    ASSERT_TRUE(light.ok()) << light.error.toStdString();
    const QString page = html(light);
    EXPECT_TRUE(page.contains(u"<title>Tarnel #1 - Lanterns over Harrowgate</title>"_s));
    EXPECT_TRUE(page.contains(u"href=\"tarnel-view-light.css\""_s));
    // The page carries this address with a "?756000000.000000" suffix. Looking for the part before
    // it is enough, since contains() accepts a longer address.
    EXPECT_TRUE(page.contains(QUrl::fromLocalFile(fixture.coverPath).toString(QUrl::FullyEncoded)));
    EXPECT_TRUE(page.contains(u"http://editrating.html/"_s));
    EXPECT_TRUE(page.contains(u"http://changeread.html/"_s));
    EXPECT_TRUE(page.contains(u"http://personimage.html/"_s));
    // The fixture's link is /tmp/Comic Files/tarnel+1.cbz: its space must come out as %20 while
    // the plus sign stays as it is.
    EXPECT_TRUE(page.contains(u"href=\"http://local_/tmp/Comic%20Files/tarnel+1.cbz\""_s));
    EXPECT_TRUE(page.contains(u"Ada Quillfeather"_s));
    // The plot's line break is a break, the rest of the plot stays text.
    EXPECT_TRUE(page.contains(u"burning again.<br>Mira Tarnel"_s));
    // This link is the offer to find a cover, which the coverless page below must show, so it has
    // to be absent while a cover exists.
    EXPECT_FALSE(page.contains(u"http://searchcover.html/"_s));

    // page() builds its text anew on each call, so changing a field is enough to get another
    // variant.
    fixture.cssFile = u"tarnel-view-dark.css"_s;
    const QString dark = html(DetailsRenderer().render(fixture.page()));
    EXPECT_TRUE(dark.contains(u"href=\"tarnel-view-dark.css\""_s));

    // With an empty path page() takes the whole coverfront element out, so the template sees no
    // cover element rather than an empty one.
    fixture.coverPath.clear();
    const QString coverless = html(DetailsRenderer().render(fixture.page()));
    EXPECT_TRUE(coverless.contains(u"href=\"http://searchcover.html/\""_s));
    EXPECT_TRUE(coverless.contains(u"tarnel-nocover.png"_s));
}

TEST(DetailsRenderer, PreviewTemplateShowsTheComicWithoutApplicationLinks)
{
    DetailsPageFixture fixture;
    fixture.xslFile = u"tarnel-preview.xsl"_s;
    fixture.cssFile = u"tarnel-preview.css"_s;
    const RenderResult result = DetailsRenderer().render(fixture.page());
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    const QString page = html(result);
    EXPECT_TRUE(page.contains(u"Tarnel #1 - Lanterns over Harrowgate"_s));
    EXPECT_TRUE(page.contains(u"href=\"tarnel-preview.css\""_s));
    EXPECT_FALSE(page.contains(u".html/"_s));
}

TEST(DetailsRenderer, TheEmptyPageCarriesOnlyTheVariantStyleSheet)
{
    // The quotes in the name would end the href attribute early if they were written as they are;
    // they have to become &quot;.
    const QString page = QString::fromUtf8(emptyDetailsPage(u"dark \"x\".css"_s));
    EXPECT_TRUE(page.contains(u"href=\"dark &quot;x&quot;.css\""_s));
    EXPECT_TRUE(page.contains(u"<body></body>"_s));
    EXPECT_TRUE(page.contains(u"charset=UTF-8"_s));
}

TEST(DetailsRenderer, FollowsTheStylesheetInstructionIntoFoldersWithAwkwardNames)
{
    QTemporaryDir temporary;
    // The fixture puts the folder into the page without encoding it. In a URL a "#" starts a
    // fragment and a "%" starts an escape, so a path treated as a plain URL would be cut short or
    // misread.
    const QString folder = temporary.path() + u"/My Templates #1 100%"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDir shipped(QStringLiteral(CV_RESOURCES_DIR "/Templates"));
    // Only the files directly in the folder are copied, which lets the stylesheet find its
    // neighbours in the new place too.
    for (const QString& name : shipped.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), folder + u'/' + name));

    DetailsPageFixture fixture;
    fixture.folder = folder;
    const RenderResult result = DetailsRenderer().render(fixture.page());
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_TRUE(html(result).contains(u"Lanterns over Harrowgate"_s));
}

TEST(DetailsRenderer, PagesWithoutAUsableStylesheetAreRefused)
{
    Listener listener;
    const QByteArray body = "<comicinfo/>";
    // Each page fails for a different reason, from a missing instruction to a comicinfo element
    // that is never closed. The network address points at the listener, so an attempt to fetch it
    // would be noticed.
    const std::vector<std::pair<const char*, QByteArray>> pages = {
        {"no instruction", "<?xml version=\"1.0\"?>" + body},
        {"a network stylesheet", "<?xml-stylesheet type=\"text/xsl\" href=\"" +
                                     listener.url(u"v.xsl"_s).toUtf8() + "\"?>" + body},
        {"a relative path", "<?xml-stylesheet type=\"text/xsl\" href=\"v.xsl\"?>" + body},
        {"a missing file",
         "<?xml-stylesheet type=\"text/xsl\" href=\"file:///nonexistent/v.xsl\"?>" + body},
        {"not XML", "<?xml-stylesheet href=\"file:///x.xsl\"?><comicinfo>"},
    };
    for (const auto& [name, page] : pages) {
        SCOPED_TRACE(name);
        const RenderResult result = DetailsRenderer().render(page);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.html.isEmpty());
    }
    // One check after the loop covers all the pages, because a connection stays pending.
    EXPECT_FALSE(listener.sawConnection());
}

TEST(DetailsRenderer, EntitiesAndDoctypesInThePageAreNeverExpanded)
{
    QTemporaryDir temporary;
    const QString secret = temporary.filePath(u"secret.txt"_s);
    writeFile(secret, "TOP-SECRET-CONTENT");
    const QString xsl = temporary.filePath(u"title.xsl"_s);
    writeFile(xsl, stylesheet("<p><xsl:value-of select=\"/comicinfo/title\"/></p>"));

    // One entity points at the file written above and the other holds its text inline. Both must
    // vanish without making the render fail, so "A&xxe;B&boom;C" comes out as "ABC".
    const QByteArray declared = "<?xml version=\"1.0\"?>\n<!DOCTYPE comicinfo [\n"
                                "<!ENTITY xxe SYSTEM \"file://" +
                                secret.toUtf8() +
                                "\">\n"
                                "<!ENTITY boom \"EXPANDED-BOOM\">\n]>\n"
                                "<comicinfo><title>A&xxe;B&boom;C</title></comicinfo>";
    const RenderResult expanded = DetailsRenderer().renderWithStylesheet(xsl, declared);
    ASSERT_TRUE(expanded.ok()) << expanded.error.toStdString();
    EXPECT_TRUE(html(expanded).contains(u"<p>ABC</p>"_s)) << html(expanded).toStdString();

    // The same text as item data, escaped by the page writer, shows as text.
    const QByteArray escaped = "<?xml version=\"1.0\"?><comicinfo><title>&lt;!DOCTYPE x "
                               "[&lt;!ENTITY a \"b\"&gt;]&gt;&amp;a;</title></comicinfo>";
    // Here the markup is character data: the parser turns &lt; into "<" and the HTML writer
    // escapes it again. Quotes need no escape in text, so they stay bare.
    const RenderResult literal = DetailsRenderer().renderWithStylesheet(xsl, escaped);
    ASSERT_TRUE(literal.ok());
    EXPECT_TRUE(html(literal).contains(u"&lt;!DOCTYPE x [&lt;!ENTITY a \"b\"&gt;]&gt;&amp;a;"_s))
        << html(literal).toStdString();
}

TEST(DetailsRenderer, StylesheetsCannotWriteFilesOrReachTheNetwork)
{
    QTemporaryDir temporary;
    Listener listener;
    const QString written = temporary.filePath(u"written.html"_s);
    const QString folder = temporary.filePath(u"made"_s);
    const QString remoteXsl = listener.url(u"remote.xsl"_s);
    // Without extension-element-prefixes an XSLT processor takes exsl:document for an ordinary
    // output element and copies it, and the cases would then test nothing.
    const QByteArray exsl =
        "xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\"";

    struct Case {
        const char* name;
        QByteArray xsl;
    };
    // The exsl:document cases also produce a <p/>, so there would be output to return if the
    // forbidden step were merely skipped. The whole render is expected to fail instead.
    const std::vector<Case> cases = {
        {"exsl:document writes a file",
         stylesheet("<exsl:document href=\"" + written.toUtf8() + "\">x</exsl:document><p/>",
                    exsl)},
        {"exsl:document makes a folder", stylesheet("<exsl:document href=\"" + folder.toUtf8() +
                                                        "/inner/x.html\">x</exsl:document><p/>",
                                                    exsl)},
        {"document() reads an address",
         stylesheet("<p><xsl:value-of select=\"document('" + listener.url(u"data.xml"_s).toUtf8() +
                    "')\"/></p>")},
        {"an include from an address",
         "<?xml version=\"1.0\"?><xsl:stylesheet version=\"1.0\" "
         "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:include href=\"" +
             remoteXsl.toUtf8() + "\"/></xsl:stylesheet>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString xsl = temporary.filePath(u"attempt.xsl"_s);
        // The same file serves every case; opening it for writing truncates it, so nothing of a
        // longer stylesheet is left behind.
        writeFile(xsl, c.xsl);
        const RenderResult result =
            DetailsRenderer().renderWithStylesheet(xsl, "<?xml version=\"1.0\"?><a/>");
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.html.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(written));
    // The outer folder is checked, not the file in it, so a folder made before the write was
    // stopped would still be caught.
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(listener.sawConnection());
}

TEST(XsltUtility, GivesTheResultAsTextOrAsAFileAndSaysWhyNot)
{
    QTemporaryDir temporary;
    const QString xsl = temporary.filePath(u"name.xsl"_s);
    writeFile(xsl, stylesheet("<b><xsl:value-of select=\"/a/@name\"/></b>"));
    const QByteArray xml = "<?xml version=\"1.0\"?><a name=\"Tarnel &amp; Co\"/>";

    const std::optional<QString> text = CBXSLT::resultOfApplyingXSLT(xsl, xml);
    ASSERT_TRUE(text.has_value());
    // The parser reads &amp; in the attribute as "&" and the writer escapes it again. Trimming
    // ignores line ends around the markup.
    EXPECT_EQ(text->trimmed(), u"<b>Tarnel &amp; Co</b>"_s);
    EXPECT_FALSE(CBXSLT::resultOfApplyingXSLT(QString(), xml).has_value());
    EXPECT_FALSE(CBXSLT::resultOfApplyingXSLT(xsl, {}).has_value());

    const QString output = temporary.filePath(u"out.html"_s);
    EXPECT_TRUE(CBXSLT::applyXSLT(xsl, xml, output));
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The comparison uses the untrimmed text, so both ways of getting the result must agree down
    // to their white space.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), *text);

    // Capturing starts only here, so the messages checked below come from the three failing calls
    // that follow and not from the refusals above.
    test::MessageCapture messages;
    EXPECT_FALSE(CBXSLT::applyXSLT(xsl, xml, QString()));
    EXPECT_FALSE(CBXSLT::applyXSLT(temporary.filePath(u"none.xsl"_s), xml, output));
    EXPECT_FALSE(CBXSLT::applyXSLT(xsl, xml, temporary.filePath(u"no/such/folder/out.html"_s)));
    const QString all = messages.lines().join(u'\n');
    EXPECT_TRUE(all.contains(u"CBXSLT.cpp ["_s));
    EXPECT_TRUE(all.contains(u"]: Error: file is NIL"_s));
    EXPECT_TRUE(all.contains(u"]: Error: result is NIL"_s));
    EXPECT_TRUE(all.contains(u"]: Error: failed to save result to %1"_s.arg(
        temporary.filePath(u"no/such/folder/out.html"_s))));
}

} // namespace
