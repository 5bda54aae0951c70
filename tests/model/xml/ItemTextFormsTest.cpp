// The texts an item is turned into outside the item XML: the mobile-export record and the
// details page (golden files), and the quick-search text.

#include "ComicXmlFixture.h"

#include "foundation/XmlDocument.h"
#include "model/xml/DetailsPage.h"
#include "model/xml/ItemXmlLoader.h"
#include "model/xml/MobileRecord.h"
#include "model/xml/SearchText.h"

using namespace cv::test;
using cv::XmlDocument;

namespace
{

class ItemTextFormsTest : public ComicXmlFixture
{
protected:
    QString mobileRecordOf(CBComic& comic) const
    {
        return pinned(MobileRecord(metadata).toXML(comic, u"item"_s));
    }
    QString detailsPageOf(const CBComic& comic) const
    {
        const DetailsPage::Template details{u"/templates/Dark \"&\" Blue"_s, u"details.xsl"_s,
                                            u"blue & white.css"_s};
        return pinned(DetailsPage::build(details, u"comic"_s, u"<templatetexts/>"_s,
                                         u"<fieldmetadata/>"_s, writer().toXMLString(comic)));
    }
};

TEST_F(ItemTextFormsTest, MobileRecordsMatchGoldenFiles)
{
    const QString empty = mobileRecordOf(*newComic());
    EXPECT_EQ(empty.toStdString(), golden("mobile-empty-comic.xml", empty));
    const QString full = mobileRecordOf(*populatedComic());
    EXPECT_EQ(full.toStdString(), golden("mobile-full-comic.xml", full));
    EXPECT_TRUE(XmlDocument::parse(full.toUtf8()).ok());
}

TEST_F(ItemTextFormsTest, MobileRecordWritesTheFixedElementsByTheirRules)
{
    CBComic* comic = newComic();
    comic->neverAskAboutLinking();
    const QString bare = MobileRecord(metadata).toXML(*comic, u"item"_s);
    // Without notes and title: no such elements, an index of 0, an unlinked id, empty groups.
    EXPECT_TRUE(
        bare.startsWith(u"<item><id>%1</id><collectionstatus>1</collectionstatus><hash>"
                        u"c0ffee%1</hash><tavid>0</tavid><index>0</index><cover>no</cover>"_s.arg(
                            comic->uniqueID())));
    EXPECT_TRUE(bare.contains(u"<tags></tags>"_s));
    EXPECT_TRUE(bare.contains(u"<owner/>"_s));

    comic->setTitle(u"Tom & Jerry"_s);
    comic->setValueForKey(u"Notes", Value(u"a ]]> b"_s));
    const QString texts = MobileRecord(metadata).toXML(*comic, {});
    EXPECT_TRUE(texts.contains(u"<title>Tom &amp; Jerry</title>"_s));
    EXPECT_TRUE(texts.contains(u"<sorttitle>Tom &amp; Jerry</sorttitle>"_s));
    EXPECT_TRUE(texts.contains(u"<notes><![CDATA[a ]]]]><![CDATA[> b]]></notes>"_s));
    EXPECT_FALSE(texts.startsWith(u"<item>"_s));
}

TEST_F(ItemTextFormsTest, DetailsPagesMatchGoldenFiles)
{
    const QString empty = detailsPageOf(*newComic());
    EXPECT_EQ(empty.toStdString(), golden("details-empty-comic.xml", empty));
    const QString full = detailsPageOf(*populatedComic());
    EXPECT_EQ(full.toStdString(), golden("details-full-comic.xml", full));
    // A folder name with quotes and "&" neither ends the stylesheet instruction nor the document.
    const auto parsed = XmlDocument::parse(full.toUtf8());
    ASSERT_TRUE(parsed.ok()) << parsed.error.message.toStdString();
    EXPECT_EQ(parsed.document->root().name(), u"comicinfo"_s);
    EXPECT_EQ(parsed.document->root().selectLast(u"comiclist/comic/mainsection/title"_s).text(),
              u"Batman & Robin <Year \"One\">"_s);
}

TEST_F(ItemTextFormsTest, SearchTextHoldsEachTextOnceInAFixedOrder)
{
    CBComic* comic = newComic();
    comic->setTitle(u"Batman #1"_s);
    comic->userDefinedValues().addUserDefinedValueForFieldName(u"Batman #1"_s, u"Copy"_s, 0,
                                                               u"1"_s);
    comic->userDefinedValues().addUserDefinedValueForFieldName(u"Gold"_s, u"Grade"_s, 0, u"1"_s);
    EXPECT_TRUE(SearchText::update(*comic));
    EXPECT_EQ(comic->SearchText(), comic->generateSearchField() + u"\nGold"_s);
    EXPECT_FALSE(SearchText::update(*comic));

    // An imported record that changes the item renews its search text.
    CBComic* imported = newComic();
    const ItemXmlLoader loader(metadata);
    loader.loadFromXML(*imported,
                       "<comicinfo><comiclist><comic><mainsection><title>Watchmen</title>"
                       "</mainsection></comic></comiclist></comicinfo>",
                       12, u"comicinfo/comiclist/comic"_s, true);
    EXPECT_TRUE(imported->SearchText().contains(u"Watchmen"_s));
}

} // namespace
