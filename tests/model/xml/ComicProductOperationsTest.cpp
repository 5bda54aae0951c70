// The operations a comic inherits from the collectible and answers itself: each gives what the
// xml layer's writers give (the same text the export, the cloud and the submission use), so no
// caller of the generic item can reach the collectible's abstract versions and abort.

#include "ComicXmlFixture.h"

#include "model/xml/CloudItemXml.h"
#include "model/xml/ItemXmlWriter.h"

using namespace cv::test;

namespace
{

class ComicProductOperationsTest : public ComicXmlFixture
{
protected:
    ComicProductOperationsTest() { cv::CBApplicationDelegate::setShared(&metadata); }
    ~ComicProductOperationsTest() override { cv::CBApplicationDelegate::setShared(nullptr); }
};

TEST_F(ComicProductOperationsTest, TheXmlOperationsAnswerWithTheWriters)
{
    CBComic* comic = populatedComic();
    // Through the collectible, as generic callers (export, sync, submission) see the item.
    const CBCollectible& item = *comic;

    const ItemXmlWriter writer = ItemXmlWriter::forEnvironment(metadata, &store.environment);
    QString exported;
    EXPECT_NO_THROW(item.exportXMLToString(exported));
    EXPECT_EQ(exported, writer.toXMLString(*comic));
    QString submitted;
    EXPECT_NO_THROW(item.submitXMLToString(submitted));
    EXPECT_EQ(submitted, exported);

    const QString cloud = CloudItemXml(writer.elements()).toXMLString(*comic);
    QString nimbora;
    EXPECT_NO_THROW(item.exportNimboraXMLToString(nimbora));
    EXPECT_EQ(nimbora, cloud);
    EXPECT_EQ(item.getCloudV2XML(), cloud);
    EXPECT_EQ(item.itemXPath(), CloudItemXml::itemXPath());
    EXPECT_NO_THROW(EXPECT_TRUE(item.generateSearch().isEmpty()));
}

TEST_F(ComicProductOperationsTest, AConflictRecordGivesItsOnlineIdOnly)
{
    CBComic* comic = newComic();
    comic->setTitle(u"Kept"_s);
    CBCollectible& item = *comic;
    EXPECT_NO_THROW(item.updateConflictWithSyncItemWithXML(
        u"<comicinfo><comiclist><comic><bpcomicid>9001</bpcomicid><title>Server</title>"
        "</comic></comiclist></comicinfo>"_s));
    EXPECT_EQ(comic->TAVID(), u"9001"_s);
    EXPECT_EQ(comic->valueForKey(u"Title").toString(), u"Kept"_s);
    // Not a document: nothing changes, nothing throws.
    EXPECT_NO_THROW(item.updateConflictWithSyncItemWithXML(u"<<<"_s));
    EXPECT_EQ(comic->TAVID(), u"9001"_s);
}

TEST_F(ComicProductOperationsTest, ImageSearchTermsNameTheComic)
{
    CBComic* comic = populatedComic();
    const CBCollectible& item = *comic;
    const ImageSearchKeywords keywords = item.getImageKeywords();
    ASSERT_EQ(keywords.size(), 4);
    EXPECT_EQ(keywords[0], (ImageSearchKeyword{u"series"_s, comic->seriesString()}));
    EXPECT_EQ(keywords[1], (ImageSearchKeyword{u"issue"_s, u"12"_s}));
    EXPECT_EQ(keywords[2], (ImageSearchKeyword{u"publicationyear"_s, u"1985"_s}));
    EXPECT_EQ(keywords[3],
              (ImageSearchKeyword{u"title"_s, u"Batman & Robin <Year \"One\">"_s, false}));
    EXPECT_EQ(item.getAdditionalKeywords(),
              (ImageSearchKeywords{{u"string"_s, u"Comic"_s}, {u"string"_s, u"Wallpaper"_s}}));

    const ImageSearchParams params = item.getImageParams();
    QStringList names;
    for (const ImageSearchParam& param : params)
        names << param.name;
    EXPECT_EQ(names, (QStringList{u"tavcomicid"_s, u"tavseriesid"_s, u"barcode"_s, u"seriestitle"_s,
                                  u"issuenr"_s, u"issueext"_s}));
    EXPECT_EQ(params[0].value, u"4711"_s);
    EXPECT_EQ(params[4].value, u"12"_s);
    EXPECT_EQ(item.getNotificationParams(),
              (ImageSearchParams{{u"tavcomicid"_s, u"4711"_s},
                                 {u"title"_s, u"Batman & Robin <Year \"One\">"_s},
                                 {u"barcode"_s, comic->getBarcode()}}));

    // A bare comic leaves out what it has no value for, and still answers.
    const CBCollectible& bare = *newComic();
    EXPECT_EQ(bare.getImageKeywords().size(), 3);
    EXPECT_EQ(bare.getImageParams().size(), 4);
}

} // namespace
