// The book layer's readers of reply elements: credits, characters, prices, series.

#include "EntityStoreFixture.h"

#include "foundation/XmlDocument.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBSeries.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

using namespace cv::model;

namespace
{

// Gives each test a fresh entity store, initialised metadata and helpers that turn short XML
// strings into the nodes the readers take.
class BookReadersTest : public ::testing::Test
{
protected:
    BookReadersTest() { metadata.init(); }

    CBComic* newComic()
    {
        return dynamic_cast<CBComic*>(
            CBItem::newObjectWithEntityName(QStringLiteral("Comic"), fixture.main()));
    }
    // Keeps the parsed document in `documents`, so it outlives this call and the node can still be
    // read by the caller. The tests pass the node straight to a reader before asking for another.
    // The XML has to be well formed, as the parse result is dereferenced directly.
    cv::XmlNode element(const QByteArray& xml)
    {
        documents.push_back(*cv::XmlDocument::parse(xml).document);
        return documents.back().root();
    }
    // Role and person go into the XML unescaped, so they must not contain markup characters. The
    // role is an attribute here; the section test further down writes it as the text of a roleid
    // element instead.
    static QByteArray credit(const char* role, const char* person)
    {
        return QByteArray("<credit><role id=\"") + role + "\"/><person><displayname>" + person +
               "</displayname></person></credit>";
    }

    // Members are built in this order and destroyed in reverse, so the store is there before the
    // metadata and goes last.
    cv::test::EntityStoreFixture fixture;
    cv::CBComicApplicationDelegate metadata;
    std::vector<cv::XmlDocument> documents;
};

TEST_F(BookReadersTest, CreditsInDocumentOrderSkippingUnknownRoles)
{
    CBComic* comic = newComic();
    comic->parseCredits(element("<credits>" + credit("dfWriter", "A") + credit("dfNobody", "B") +
                                credit("dfArtist", "C") + "</credits>"),
                        metadata);
    // B is dropped because its role, dfNobody, is unknown; the two others keep the order of the
    // document.
    EXPECT_EQ(comic->Creators().size(), 2);
    EXPECT_EQ(comic->allCreatorsString(), QStringLiteral("A; C"));

    // Updating without override keeps the writer once but takes the same person as artist.
    comic->parseCredits(
        element("<credits>" + credit("dfWriter", "A") + credit("dfArtist", "A") + "</credits>"),
        metadata);
    // A and C come from the first pass. The last A is the new artist credit, while the repeated
    // writer credit added nothing.
    EXPECT_EQ(comic->allCreatorsString(), QStringLiteral("A; C; A"));
    // The artists would read C and A, so a lone A shows that role 1 is the writer and that the
    // credit is stored once.
    EXPECT_EQ(comic->creatorStringWithRoleID(1), QStringLiteral("A"));
}

TEST_F(BookReadersTest, CoverPriceIssueNumberAndRare)
{
    CBComic* comic = newComic();
    // A price already set stays at 2.99 when another is read. Further down, 0.0 counts as not set,
    // so the new price is taken, with its comma read as the decimal point: 3,50 becomes 3.5.
    comic->setValueForKey(u"CoverPrice", Value(2.99));
    comic->parseCoverPrice(element("<coverprice>3,50</coverprice>"));
    EXPECT_DOUBLE_EQ(comic->valueForKey(u"CoverPrice").toDouble(), 2.99);
    comic->setValueForKey(u"CoverPrice", Value(0.0));
    comic->parseCoverPrice(element("<coverprice>3,50</coverprice>"));
    EXPECT_DOUBLE_EQ(comic->valueForKey(u"CoverPrice").toDouble(), 3.5);

    comic->parseIssueNumber(element("<issuenr>12</issuenr>"));
    EXPECT_EQ(comic->valueForKey(u"IssueNumber").toInt(), 12);
    // The number 12 from the first call stays, following the same rule as the price.
    comic->parseIssueNumber(element("<issuenr>13</issuenr>"));
    EXPECT_EQ(comic->valueForKey(u"IssueNumber").toInt(), 12);

    comic->parseRare(element("<rare boolvalue=\"1\"/>"));
    EXPECT_FALSE(comic->valueForKey(u"Rare").toBool()); // only with override
    // The flag belongs to the comic and stays on for later calls, so it is set after the checks
    // that need it off.
    comic->setShouldOverrideExistingValues(true);
    comic->parseRare(element("<rare boolvalue=\"1\"/>"));
    EXPECT_TRUE(comic->valueForKey(u"Rare").toBool());
}

TEST_F(BookReadersTest, SeriesByOnlineIdOnlyWhenItIsAboveZero)
{
    auto* unlinked = CBItem::newObjectWithEntityNameWithDisplayName(
        QStringLiteral("Series"), QStringLiteral("Unlinked"), fixture.main());
    auto* linked = CBItem::newObjectWithEntityNameWithDisplayName(
        QStringLiteral("Series"), QStringLiteral("Stored Name"), fixture.main());
    linked->setValueForKey(u"TavID", Value(1234));
    struct Case {
        QByteArray xml;
        QString expected;
    };
    // A missing, non-numeric or zero id leaves the choice to the display name. With 1234 the id
    // wins: the name "Other" is ignored and the series stored with that TavID is taken.
    const Case cases[] = {
        {"<series><displayname>Fresh</displayname><bpseriesid/></series>", "Fresh"},
        {"<series><displayname>Fresh</displayname><bpseriesid>abc</bpseriesid></series>", "Fresh"},
        {"<series><displayname>Unlinked</displayname><bpseriesid>0</bpseriesid></series>",
         "Unlinked"},
        {"<series><displayname>Other</displayname><bpseriesid>1234</bpseriesid></series>",
         "Stored Name"},
    };
    for (const Case& c : cases) {
        // A new comic for each row, so that no series from the row before is in place.
        CBComic* comic = newComic();
        comic->parseSeries(element(c.xml));
        ASSERT_NE(comic->Series(), nullptr) << c.xml.toStdString();
        EXPECT_EQ(comic->Series()->valueForKey(u"DisplayName").toString(), c.expected)
            << c.xml.toStdString();
    }
    // The row with id 0 has left this series without an online id.
    EXPECT_EQ(unlinked->valueForKey(u"TavID").toInt(), 0);
    CBComic* comic = newComic();
    comic->setShouldOverrideExistingValues(true);
    comic->parseSeries(element("<series><displayname>X</displayname></series>"));
    // With override on, an element that names no series clears the one set just before.
    comic->parseSeries(element("<series/>"));
    EXPECT_EQ(comic->Series(), nullptr);
}

TEST_F(BookReadersTest, ASectionCreditsAPersonOncePerRoleAndTakesItsSeriesByName)
{
    // Has to exist before the section is parsed, so that the name "Saga" finds it.
    auto* existing = CBItem::newObjectWithEntityNameWithDisplayName(
        QStringLiteral("Series"), QStringLiteral("Saga"), fixture.main());
    auto* story = dynamic_cast<CBComicStory*>(
        CBItem::newObjectWithEntityName(QStringLiteral("ComicStory"), fixture.main()));
    // Besides the plain fields, the section holds two ratings, one person in two roles and a third
    // credit with an unknown role. The series carries an id that no stored series has yet.
    story->parseStory(
        element("<section><title>The &amp; Night</title><myrating>4</myrating>"
                "<myrating>9</myrating><pagecount>22</pagecount>"
                "<color><displayname>Color</displayname></color><credits>"
                "<credit><roleid>dfWriter</roleid><person><displayname>P</displayname></person>"
                "</credit><credit><roleid>dfArtist</roleid><person><displayname>P</displayname>"
                "</person></credit><credit><roleid>dfNobody</roleid><person><displayname>Q"
                "</displayname></person></credit></credits>"
                "<characters><character><displayname>C</displayname></character></characters>"
                "<series><displayname>Saga</displayname><bpseriesid>77</bpseriesid></series>"
                "</section>"),
        metadata);
    EXPECT_EQ(story->Title(), QStringLiteral("The & Night"));
    // The first of the two ratings counts; the 9 after it is ignored.
    EXPECT_EQ(story->valueForKey(u"MyRating").toInt(), 4);
    EXPECT_EQ(story->valueForKey(u"NumberOfPages").toInt(), 22);
    // The writer who also draws keeps both credits.
    EXPECT_EQ(story->creatorsString(), QStringLiteral("P; P"));
    EXPECT_EQ(story->charactersString(), QStringLiteral("C"));
    // No series has the id 77, so the name decides. The series found that way had no online id and
    // takes on 77.
    EXPECT_EQ(story->Series(), existing);
    EXPECT_EQ(existing->valueForKey(u"TavID").toInt(), 77);
    EXPECT_EQ(story->valueForKey(u"colorString").toString(), QStringLiteral("Color"));
    // The save shows that the section and the objects created while reading it can be stored
    // together.
    EXPECT_TRUE(fixture.main().save());
}

} // namespace
