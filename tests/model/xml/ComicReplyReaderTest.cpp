// Online replies read into a comic: the trade paperback's own reply and its sections' replies,
// the covers the online load takes over, and replies that do not parse.

#include "../entities/EntityStoreFixture.h"

#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/xml/ComicReplyReader.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

using namespace cv::model;
using namespace Qt::StringLiterals;

namespace
{

// The id element goes in as raw XML, so a case can pass a filled bpcomicid, an empty one or no
// element at all. The title is inserted unescaped and must therefore hold no markup characters.
QByteArray reply(const QString& idElement, const QString& title)
{
    return (u"<comicinfo><comiclist><comic>%1"
            "<mainsection><title>%2</title></mainsection><issuenr>4</issuenr>"
            "</comic></comiclist></comicinfo>"_s)
        .arg(idElement, title)
        .toUtf8();
}

QString writePng(const QString& path)
{
    // The image is a real PNG, and the path is returned so that a cover can be written inside the
    // initializer of DownloadedCovers. The folder must exist beforehand, because saving an image
    // does not create it.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(path, "PNG");
    return path;
}

class ComicReplyReaderTest : public ::testing::Test
{
protected:
    ComicReplyReaderTest()
    {
        // The reader under test works on this metadata, so it has to be initialised before a test
        // body builds one.
        metadata.init();
        // Adding takes titles; updating replaces them.
        fixture.environment.defaults.insert(u"kSearchPreferencesDownloadTitle"_s, 1);
        fixture.environment.defaults.insert(u"kSearchPreferencesUpdateTitle"_s, 2);
    }

    CBComic* newComic()
    {
        return dynamic_cast<CBComic*>(CBItem::newObjectWithEntityName(u"Comic"_s, fixture.main()));
    }
    // A paperback with one section per online id, ranked in the order given.
    CBComic* paperback(const QString& ownId, const QStringList& sectionIds)
    {
        CBComic* tpb = newComic();
        tpb->setValueForKey(u"TAVID", Value(ownId));
        tpb->setValueForKey(u"IsTPB", Value(true));
        for (const QString& id : sectionIds) {
            auto* section = dynamic_cast<CBComicStory*>(
                CBItem::newObjectWithEntityName(u"ComicStory"_s, fixture.main()));
            section->setValueForKey(u"TAVID", Value(id));
            tpb->addToMany(*tpb->propertyNamed(u"Stories"), section);
            // The rank is the number of sections after adding, so three ids get ranks 1, 2 and 3.
            // That keeps rankedStories in the order of sectionIds, which the tests rely on when
            // they index sections.
            section->setRank(tpb->Stories().size());
        }
        return tpb;
    }
    qint64 comicsInStore()
    {
        // Saving first means the count is taken on a saved store. A failed count gives -1, which
        // cannot be mistaken for a number of comics.
        EXPECT_TRUE(fixture.main().save());
        FetchRequest request;
        request.entityName = u"Comic"_s;
        return fixture.main().count(request).value_or(-1);
    }
    static QString sectionTitle(const CBComic& comic, int index)
    {
        // The index counts from 0 in rank order while ranks begin at 1, so index 1 is the section
        // with rank 2.
        return comic.rankedStories()
            .at(static_cast<size_t>(index))
            ->valueForKey(u"Title")
            .toString();
    }

    cv::test::EntityStoreFixture fixture;
    cv::CBComicApplicationDelegate metadata;
};

TEST_F(ComicReplyReaderTest, APlainComicTakesItsReply)
{
    const ComicReplyReader reader(metadata);
    CBComic* comic = newComic();
    // Type 5 is the adding query type, for which the constructor set the download title choice to
    // 1.
    EXPECT_TRUE(reader.loadFromXML(*comic, reply(u"<bpcomicid>9</bpcomicid>"_s, u"Dawn"_s), 5));
    EXPECT_EQ(comic->Title(), u"Dawn"_s);
    EXPECT_EQ(ComicReplyReader::onlineIdOf(reply(u"<bpcomicid>9</bpcomicid>"_s, {})), u"9"_s);
}

TEST_F(ComicReplyReaderTest, RepliesThatDoNotParseChangeNothing)
{
    const ComicReplyReader reader(metadata);
    CBComic* comic = newComic();
    comic->setValueForKey(u"Title", Value(u"Kept"_s));
    // The texts are an empty reply, one cut off before its closing tags, and one that declares an
    // external entity. Each must make the load return false before the title is touched.
    for (const QByteArray& text :
         {QByteArray(), QByteArray("<comicinfo><comic>"),
          QByteArray("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                     "<comicinfo>&e;</comicinfo>")}) {
        EXPECT_FALSE(reader.loadFromXML(*comic, text, 5)) << text.constData();
        EXPECT_EQ(comic->Title(), u"Kept"_s);
    }
    EXPECT_TRUE(ComicReplyReader::onlineIdOf("not xml").isEmpty());
}

// A paperback's reply updates the paperback only when the reply's id is its own; the sections
// carrying the id are updated through a temporary comic that does not stay.
TEST_F(ComicReplyReaderTest, PaperbackRepliesReachTheSectionsWithTheirId)
{
    struct Case {
        const char* name;
        QString replyId;
        // Serves twice: as the expected return value and as the condition for the paperback
        // getting the reply's title.
        bool paperbackLoaded;
        QStringList sectionTitles; // of sections "" (never linked), "7", "8"
    };
    const QList<Case> cases = {
        {"the paperback's own id", u"<bpcomicid>100</bpcomicid>"_s, true, {{}, {}, {}}},
        {"a section's id", u"<bpcomicid>7</bpcomicid>"_s, false, {{}, u"Reply"_s, {}}},
        // An empty id must not match the sections that were never linked.
        {"no id at all", QString(), false, {{}, {}, {}}},
        {"an empty id", u"<bpcomicid></bpcomicid>"_s, false, {{}, {}, {}}},
    };
    const ComicReplyReader reader(metadata);
    for (const Case& c : cases) {
        // Each case gets its own paperback, so titles set by one case cannot show up in the next.
        // The earlier comics stay in the store, which is why the count is compared with a value
        // taken just before the load and not with a fixed number.
        CBComic* tpb = paperback(u"100"_s, {QString(), u"7"_s, u"8"_s});
        const qint64 before = comicsInStore();
        // The result speaks for the paperback alone. Id 7 updates the second section, yet the load
        // still returns false.
        EXPECT_EQ(reader.loadFromXML(*tpb, reply(c.replyId, u"Reply"_s), 6), c.paperbackLoaded)
            << c.name;
        EXPECT_EQ(tpb->Title(), c.paperbackLoaded ? u"Reply"_s : QString()) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sectionTitle(*tpb, i), c.sectionTitles.at(i)) << c.name << " section " << i;
        // A section is filled by way of a temporary comic; if that comic stayed, the count would
        // be one higher here.
        EXPECT_EQ(comicsInStore(), before) << c.name;
    }
}

TEST_F(ComicReplyReaderTest, ARepliesOwnerIsTheSectionWithItsIdElseTheComic)
{
    // Two sections share id 7, at positions 1 and 2. The lower rank wins, so the owner is the one
    // at position 1.
    CBComic* tpb = paperback(u"100"_s, {QString(), u"7"_s, u"7"_s});
    EXPECT_EQ(&ComicReplyReader::searchItemFor(*tpb, u"7"_s), tpb->rankedStories().at(1));
    EXPECT_EQ(&ComicReplyReader::searchItemFor(*tpb, u"9"_s), tpb);
    // The first section has an empty id too, but an empty id must lead to the comic and not to
    // that section.
    EXPECT_EQ(&ComicReplyReader::searchItemFor(*tpb, QString()), tpb);
}

TEST_F(ComicReplyReaderTest, TheOnlineLoadTakesTheDownloadedCoversIntoTheImageFolder)
{
    const ComicReplyReader reader(metadata);
    QDir().mkpath(fixture.environment.images);
    const QString downloads = fixture.folder() + u"/downloads"_s;
    QDir().mkpath(downloads);
    // The third cover is left empty, so the load also has to cope with a path that was never
    // downloaded.
    DownloadedCovers covers{writePng(downloads + u"/f.png"_s),
                            writePng(downloads + u"/b.png"_s),
                            {},
                            writePng(downloads + u"/s.png"_s)};
    CBComic* comic = newComic();
    const QString xml = QString::fromUtf8(reply(u"<bpcomicid>9</bpcomicid>"_s, u"The Dawn"_s));
    ASSERT_TRUE(reader.loadWithReply(*comic, xml, 5, covers, true));
    EXPECT_FALSE(comic->valueForKey(u"FrontCover").toString().isEmpty());
    EXPECT_FALSE(comic->valueForKey(u"BackCover").toString().isEmpty());
    // Three files were downloaded but only two arrive here, the front and the back. The download
    // folder must end up empty all the same, so the remaining file is removed as well.
    EXPECT_EQ(QDir(fixture.environment.images).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(QDir(downloads).entryList(QDir::Files).isEmpty());
    // The reply carries no sort title, so this value has to come from the load itself.
    EXPECT_FALSE(comic->valueForKey(u"TitleSort").toString().isEmpty());
    // The override flag must not outlast the load, or it would still be set when the comic is next
    // used.
    EXPECT_FALSE(comic->shouldOverrideExistingValues());

    // A reply that does not load leaves no temporary file behind either.
    DownloadedCovers stray{writePng(downloads + u"/g.png"_s), {}, {}, {}};
    EXPECT_FALSE(reader.loadWithReply(*newComic(), u"<comicinfo"_s, 5, stray, true));
    EXPECT_TRUE(QDir(downloads).entryList(QDir::Files).isEmpty());
}

} // namespace
