// The preview of a result row: reply texts stay text, covers stay in the preview folder and only
// web and mail addresses leave the program.

#include "online/ResultPreview.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace cv
{
namespace
{

// Folder, stylesheet and CSS file. The first two are joined into the file URL that the first test
// looks for in the page.
const ResultPreview::Template kStyle{u"/usr/share/cv/templates/Preview"_s, u"preview.xsl"_s,
                                     u"blue.css"_s};

TEST(ResultPreviewTest, PreviewArtIsEscapedIntoACoverBeforeTheFormat)
{
    const QString details = u"<comicinfo><comiclist><comic><title>A</title><format>Comic</format>"
                            "</comic></comiclist></comicinfo>"_s;
    // The address holds & and < on purpose: put in unescaped, they would break the XML of the
    // page.
    const QString page = QString::fromUtf8(
        ResultPreview::detailsPage(details, u"http://x/a.jpg?a=1&b=<2>"_s, kStyle));
    EXPECT_TRUE(page.contains(
        u"<coverfront>http://x/a.jpg?a=1&amp;b=&lt;2&gt;</coverfront><format>Comic</format>"_s))
        << page.toStdString();
    EXPECT_TRUE(page.contains(u"href=\"file:///usr/share/cv/templates/Preview/preview.xsl\""_s));

    // An item with its own front cover is shown as it came.
    const QString withCover = u"<comicinfo><comiclist><comic><coverfront>f.jpg</coverfront>"
                              "<format>Comic</format></comic></comiclist></comicinfo>"_s;
    // The item already names f.jpg as its front cover, so the art passed in must not be added or
    // take its place.
    const QString unchanged =
        QString::fromUtf8(ResultPreview::detailsPage(withCover, u"art.jpg"_s, kStyle));
    EXPECT_FALSE(unchanged.contains(u"art.jpg"_s));
    // Details that are not well-formed give an empty page, not a partial one.
    EXPECT_TRUE(ResultPreview::detailsPage(u"<comicinfo><broken"_s, {}, kStyle).isEmpty());
}

TEST(ResultPreviewTest, AScriptInTheDescriptionShowsAsText)
{
    const QString page = QString::fromUtf8(
        ResultPreview::fetchOfferPage(u"<script>alert(1)</script> & more"_s, true, u"blue.css"_s));
    EXPECT_FALSE(page.contains(u"<script>"_s));
    EXPECT_TRUE(page.contains(u"&lt;script&gt;alert(1)&lt;/script&gt; &amp; more"_s));
    // With the second argument false the page must not mention viewlocal, the host that
    // linkAction() turns into FetchDetails.
    EXPECT_FALSE(QString::fromUtf8(ResultPreview::fetchOfferPage(u"x"_s, false, {}))
                     .contains(u"viewlocal"_s));
}

TEST(ResultPreviewTest, ADownloadedCoverGetsAGeneratedNameInsideThePreviewFolder)
{
    const QString folder = u"/tmp/cv-preview"_s;
    // Climbing paths with either kind of slash, an absolute path, a plain name and no name at all:
    // each must end directly in the folder under a "preview-" name.
    for (const QString& suggested :
         {u"../../x"_s, u"/etc/passwd"_s, u"cover.jpg"_s, u"..\\..\\evil.desktop"_s, QString()}) {
        const QString path = ResultPreview::coverDestination(folder, suggested);
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << suggested.toStdString();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(u"preview-"_s));
    }
    // The suggested name does lend its extension, put in lower case: c.JPG gives .jpg.
    EXPECT_TRUE(ResultPreview::coverDestination(folder, u"c.JPG"_s).endsWith(u".jpg"_s));
    // The same suggestion twice gives two different paths, so one download does not overwrite
    // another.
    EXPECT_NE(ResultPreview::coverDestination(folder, u"c.jpg"_s),
              ResultPreview::coverDestination(folder, u"c.jpg"_s));
}

TEST(ResultPreviewTest, LinksOpenOnlyForWebAndMail)
{
    using Action = ResultPreview::LinkAction;
    // The image address and the downloading flag are part of the case because the same link can
    // lead to different actions.
    struct Case {
        const char* link;
        const char* image;
        bool downloading;
        Action action;
    };
    const Case cases[] = {
        {"https://example.org/", "", false, Action::OpenExternally},
        {"http://example.org/", "", false, Action::OpenExternally},
        {"mailto:a@example.org", "", false, Action::OpenExternally},
        {"file:///etc/passwd", "", false, Action::Ignore},
        {"http://local_/usr/bin/xterm", "", false, Action::Ignore},
        {"javascript:alert(1)", "", false, Action::Ignore},
        {"smb://host/share", "", false, Action::Ignore},
        {"http://viewlocal.html/", "", false, Action::FetchDetails},
        {"http://searchcover.html/", "", false, Action::SearchCover},
        {"file:///front.html", "http://x/f.jpg", false, Action::DownloadFrontCover},
        {"file:///back.html", "http://x/b.jpg", false, Action::DownloadBackCover},
        {"file:///front.html", "http://x/f.jpg", true, Action::Ignore},
        {"http://front.html/", "http://x/f.jpg", false, Action::ShowImage},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultPreview::linkAction(QUrl(QString::fromLatin1(c.link)),
                                            QUrl(QString::fromLatin1(c.image)), c.downloading),
                  c.action)
            << c.link;
}

} // namespace
} // namespace cv
