// The full item XML of a comic: golden files of an empty and a populated comic, the edge cases of
// the format, and that every text and path is escaped.

#include "ComicXmlFixture.h"

#include "foundation/XmlDocument.h"
#include "model/entities/CBSeries.h"

using namespace cv::test;
using cv::XmlDocument;

namespace
{

class ItemXmlWriterTest : public ComicXmlFixture
{
protected:
    QString xmlOf(const CBComic& comic, ItemXmlWriter::Options options = {}) const
    {
        const ItemXmlWriter w(
            ItemXmlElements(metadata, store.environment.localeValue, store.environment.clock),
            options);
        return pinned(w.toXMLString(comic));
    }
    // The text of the nodes at `xpath`, joined by "|".
    static QString texts(const QString& xml, const QString& xpath)
    {
        const auto parsed = XmlDocument::parse(xml.toUtf8());
        if (!parsed.ok())
            return u"<not well-formed: %1>"_s.arg(parsed.error.message);
        QStringList result;
        for (const auto& node : parsed.document->root().select(xpath))
            result << node.text();
        return result.join(u'|');
    }
};

TEST_F(ItemXmlWriterTest, EmptyComicMatchesGoldenFile)
{
    const QString xml = xmlOf(*newComic());
    EXPECT_EQ(xml.toStdString(), golden("empty-comic.xml", xml));
}

TEST_F(ItemXmlWriterTest, PopulatedComicMatchesGoldenFile)
{
    CBComic* comic = populatedComic();
    const QString xml = xmlOf(*comic);
    EXPECT_EQ(xml.toStdString(), golden("full-comic.xml", xml));
    // Well-formed, and every text reads back as it was.
    EXPECT_EQ(texts(xml, u"mainsection/title"_s), comic->Title());
    EXPECT_EQ(texts(xml, u"seriefirstletter/displayname"_s), u"&"_s);
    EXPECT_EQ(texts(xml, u"mainsection/plot"_s), u"First line<br>Second line with ]]> inside"_s);
    EXPECT_EQ(texts(xml, u"mainsection/notes"_s), u"Signed <br>at the fair"_s);
    EXPECT_EQ(texts(xml, u"links/link/url"_s), u"http://example.org/?a=1&b=2|/books/read.pdf"_s);
}

// Texts holding markup, quotes or characters XML forbids never break the document.
TEST_F(ItemXmlWriterTest, EveryTextAndPathIsEscaped)
{
    CBComic* comic = newComic();
    const QString hostile = u"a&b<c>\"d\"]]>\u000Be\u000Cf"_s;
    comic->setTitle(hostile);
    comic->setNimboraHash(u"h<&>"_s);
    comic->setIssueExtension(hostile);
    CBItem* series = CBItem::objectWithEntityNameAndProperty(u"Series"_s, u"DisplayName"_s,
                                                             Value(u"<Series"_s), main());
    series->setValueForKey(u"TemplateImage", Value(u"/t/a&b.png"_s));
    comic->setValueForKey(u"Series", Value(series));
    set(*comic, u"Publisher"_s, u"Publisher"_s, hostile);
    comic->addCharacter(dynamic_cast<Object*>(named(u"CharacterPerson"_s, hostile)));
    comic->setValueForKey(u"FrontCover", Value(imageFile(u"a&b <c>.png"_s)));
    comic->userDefinedValues().addUserDefinedValueForFieldName(hostile, u"F<&>"_s, 0, u"1"_s);

    const QString xml = xmlOf(*comic);
    const QString clean = u"a&b<c>\"d\"]]>ef"_s;
    EXPECT_EQ(texts(xml, u"mainsection/title"_s), clean);
    EXPECT_EQ(texts(xml, u"hash"_s), u"h<&>"_s);
    EXPECT_EQ(texts(xml, u"issueext"_s), clean);
    EXPECT_EQ(texts(xml, u"seriefirstletter/sortname"_s), u"<"_s);
    EXPECT_EQ(texts(xml, u"mainsection/series/templateimage"_s), u"/t/a&b.png"_s);
    EXPECT_EQ(texts(xml, u"publisher/displayname"_s), clean);
    EXPECT_EQ(texts(xml, u"mainsection/characters/character/displayname"_s), clean);
    EXPECT_EQ(texts(xml, u"thumbfilepath"_s), u"$IMAGES/a&b <c>.png"_s);
    EXPECT_TRUE(texts(xml, u"coverfront"_s).startsWith(u"file://$IMAGES/a%26b%20%3Cc%3E.png?"_s));
}

TEST_F(ItemXmlWriterTest, DatesWriteTheirPartsAndATextOnlyForAYear)
{
    struct Case {
        const char* year;
        const char* month;
        const char* day;
        const char* expected;
    };
    const Case cases[] = {
        {"1985", "0", "0",
         "<publicationdate><year><displayname>1985</displayname></year><date>1985</date>"
         "</publicationdate>"},
        {"", "3", "4", "<publicationdate><month>3</month><day>4</day></publicationdate>"},
        {"1985", "3", "4",
         "<publicationdate><year><displayname>1985</displayname></year><month>3</month><day>4"
         "</day><date>March 4, 1985</date></publicationdate>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CBComic* comic = newComic();
        comic->setValueForKey(u"PublicationYear", Value(QString::fromLatin1(c.year)));
        comic->setValueForKey(u"PublicationMonth", Value(QString::fromLatin1(c.month)));
        comic->setValueForKey(u"PublicationDay", Value(QString::fromLatin1(c.day)));
        EXPECT_TRUE(xmlOf(*comic).contains(QString::fromLatin1(c.expected)));
    }
}

// An export writes every item with one writer, which keeps what it works out once (the keys of
// each class, the date texts): each comic still reads as a writer of its own writes it, whatever
// came before, for dates whose parts differ only in their text or in nil against empty.
TEST_F(ItemXmlWriterTest, OneWriterForManyComicsWritesEachAsAFreshWriterDoes)
{
    struct Parts {
        const char16_t* year;
        const char16_t* month;
        const char16_t* day;
    };
    const Parts dates[] = {{u"1985", u"3", u"4"},    {u"1985", u"03", u"4"},   {u"1985", u"3", u""},
                           {u"1985", u"3", nullptr}, {u"1985", nullptr, u"3"}, {u"", u"3", u"4"},
                           {u"1985", u"3", u"4"}};
    std::vector<const CBComic*> comics{populatedComic()};
    for (const Parts& date : dates) {
        CBComic* comic = newComic();
        for (const auto& [key, text] : {std::pair{u"ReadYear", date.year},
                                        {u"ReadMonth", date.month},
                                        {u"ReadDay", date.day}})
            comic->setValueForKey(key, text ? Value(QString::fromUtf16(text)) : Value());
        comics.push_back(comic);
    }
    comics.push_back(comics.front());
    const ItemXmlWriter shared = writer();
    for (const CBComic* comic : comics) {
        SCOPED_TRACE(comic->uniqueID());
        EXPECT_EQ(shared.toXMLString(*comic).toStdString(),
                  writer().toXMLString(*comic).toStdString());
    }
}

TEST_F(ItemXmlWriterTest, OptionsDecideCharacterOrderRunsAndBackground)
{
    CBComic* comic = populatedComic();
    // Without a backdrop of its own, the preview art may become the page background.
    comic->setValueForKey(u"Backdrop", Value(QString()));
    const QString byRank = xmlOf(*comic);
    EXPECT_EQ(texts(byRank, u"mainsection/characters/character/displayname"_s), u"Joker|Batman"_s);
    EXPECT_EQ(texts(byRank, u"backgroundbackdrop"_s), QString());
    EXPECT_EQ(texts(byRank, u"collectionseriesissues"_s), QString());

    CBComic* wanted = newComic();
    wanted->setValueForKey(u"Series", comic->valueForKey(u"Series"));
    wanted->setIssueNumber(14);
    wanted->setCollectionStatus(CBCollectible::Wanted);
    const QString byName = xmlOf(*comic, {true, true, true});
    EXPECT_EQ(texts(byName, u"mainsection/characters/character/displayname"_s), u"Batman|Joker"_s);
    EXPECT_EQ(texts(byName, u"backgroundbackdrop"_s), u"file://$IMAGES/pr%C3%A9view.png"_s);
    // The paperback's own issue and its section's issue, under the paperback's status.
    QStringList have = texts(byName, u"collectionseriesissues"_s).split(u',');
    for (QString& entry : have)
        entry = entry.trimmed();
    EXPECT_EQ(have, (QStringList{u"3"_s, u"12"_s}));
    EXPECT_EQ(texts(byName, u"wantseriesissues"_s), u"14"_s);
}

} // namespace

namespace
{

// Local links carry their own type name; web links only "URL" or "Trailer URL".
TEST_F(ItemXmlWriterTest, LinkTypesByKindOfLink)
{
    struct Case {
        const char* entity;
        qint64 type;
        const char* expected;
    };
    const Case cases[] = {{"OnlineLink", 4, "URL"},    {"OnlineLink", 3, "Trailer URL"},
                          {"OnlineLink", 1, "URL"},    {"LocalLink", 1, "Image"},
                          {"LocalLink", 9, "Trailer"}, {"LocalLink", 42, "Other"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CBComic* comic = newComic();
        const QString entity = QString::fromLatin1(c.entity);
        RankedLists::append(*comic, entity == u"OnlineLink"_s ? u"OnlineLinks" : u"LocalLinks",
                            *link(entity, u"/x"_s, u"d"_s, c.type));
        EXPECT_EQ(texts(xmlOf(*comic), u"links/link/urltype"_s), QString::fromLatin1(c.expected));
    }
}

} // namespace
