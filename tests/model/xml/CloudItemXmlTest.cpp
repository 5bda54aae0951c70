// The cloud form of a comic (golden files), its reading back with the cloud query type, and the
// conflict rule that takes over only the server's online id.

#include "ComicXmlFixture.h"

#include "model/xml/CloudItemXml.h"
#include "model/xml/ItemXmlLoader.h"

using namespace cv::test;

namespace
{

class CloudItemXmlTest : public ComicXmlFixture
{
protected:
    QString cloudXmlOf(const CBComic& comic) const
    {
        const ItemXmlElements elements(metadata, store.environment.localeValue,
                                       store.environment.clock);
        return pinned(CloudItemXml(elements).toXMLString(comic));
    }
};

TEST_F(CloudItemXmlTest, EmptyAndPopulatedComicsMatchGoldenFiles)
{
    const QString empty = cloudXmlOf(*newComic());
    EXPECT_EQ(empty.toStdString(), golden("cloud-empty-comic.xml", empty));
    const QString full = cloudXmlOf(*populatedComic());
    EXPECT_EQ(full.toStdString(), golden("cloud-full-comic.xml", full));
}

// A server record written by this form and read with the cloud query type fills the fields the
// cloud keeps, and writes the same text again.
TEST_F(CloudItemXmlTest, CloudRecordReadsBackTheFieldsTheCloudKeeps)
{
    CBComic* original = populatedComic();
    const QString record = CloudItemXml(ItemXmlElements(metadata, store.environment.localeValue,
                                                        store.environment.clock))
                               .toXMLString(*original);
    CBComic* copy = newComic();
    copy->setNimboraHash(original->NimboraHash());
    const ItemXmlLoader loader(metadata);
    const auto report = loader.loadFromXML(
        *copy, "<comicinfo><comiclist>" + record.toUtf8() + "</comiclist></comicinfo>",
        metadata.queryTypeForNimboraXML(), CloudItemXml::itemXPath());
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->problems.isEmpty()) << report->problems.join(u'\n').toStdString();
    // The front cover is a file of the sending machine; the cloud sends the image itself. The
    // cloud query type does not read the subtitle, plot and page count back.
    static const QRegularExpression cover(
        u"<(coverfront|subtitle|plot|pagecount)>.*</(coverfront|subtitle|plot|pagecount)>"_s,
        QRegularExpression::InvertedGreedinessOption |
            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression id(u"<id>[0-9]*</id>"_s);
    const auto comparable = [this](const CBComic& comic) {
        return cloudXmlOf(comic).remove(cover).remove(id).toStdString();
    };
    EXPECT_EQ(comparable(*copy), comparable(*original));
}

TEST_F(CloudItemXmlTest, ConflictTakesOverOnlyAWholeNumberOnlineId)
{
    struct Case {
        const char* record;
        const char* expected;
    };
    const Case cases[] = {
        {"<comicinfo><comiclist><comic><bpcomicid>0</bpcomicid><title>x</title></comic>"
         "</comiclist></comicinfo>",
         "0"},
        {"<comicinfo><comiclist><comic><bpcomicid>1</bpcomicid></comic><comic><bpcomicid>88"
         "</bpcomicid><bpcomicid>99</bpcomicid></comic></comiclist></comicinfo>",
         "99"},
        {"<comicinfo><comiclist><comic><bpcomicid>-999</bpcomicid></comic></comiclist>"
         "</comicinfo>",
         "4711"},
        {"<comicinfo><comiclist><comic><bpcomicid>12abc</bpcomicid></comic></comiclist>"
         "</comicinfo>",
         "4711"},
        {"<comicinfo><comiclist><comic><title>no id</title></comic></comiclist></comicinfo>",
         "4711"},
        {"<comicinfo><comiclist><comic><bpcomicid>5</bpcomicid>", "4711"},
        {"", "4711"},
        {"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><comicinfo><comiclist><comic>"
         "<bpcomicid>&e;</bpcomicid></comic></comiclist></comicinfo>",
         "4711"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        CBComic* comic = newComic();
        comic->setTitle(u"Local"_s);
        comic->setTAVID(u"4711"_s);
        CloudItemXml::updateConflictWithSyncItemWithXML(*comic, QByteArray(c.record));
        EXPECT_EQ(comic->TAVID(), QString::fromLatin1(c.expected));
        EXPECT_EQ(comic->Title(), u"Local"_s);
    }
}

} // namespace
