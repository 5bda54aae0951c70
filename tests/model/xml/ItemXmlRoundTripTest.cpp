// An exported comic imported into another comic (query type 12) and exported again gives the
// same text for every field the reader reads: the XML file is how collections move between
// databases, so nothing the writer emits may be dropped on the way back.

#include "ComicXmlFixture.h"

#include "foundation/XmlDocument.h"
#include "model/xml/CloudItemXml.h"
#include "model/xml/ItemXmlLoader.h"

using namespace cv::test;

namespace
{

constexpr int kImportContext = 12;

class ItemXmlRoundTripTest : public ComicXmlFixture
{
protected:
    // A new comic read from the item element as the XML import reads it.
    CBComic* imported(const QString& itemXml)
    {
        CBComic* comic = newComic();
        const QByteArray document =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><comicinfo><comiclist>" + itemXml.toUtf8() +
            "</comiclist></comicinfo>";
        const ItemXmlLoader loader(metadata);
        const auto report =
            loader.loadFromXML(*comic, document, kImportContext, CloudItemXml::itemXPath(), true);
        EXPECT_TRUE(report.has_value());
        if (report) {
            EXPECT_TRUE(report->problems.isEmpty()) << report->problems.join(u'\n').toStdString();
        }
        return comic;
    }
    // What differs between two comics by design: their identities, and the names of the cover
    // files each keeps in the image folder (named after the item).
    QString comparable(const CBComic& comic) const
    {
        QString xml = pinned(writer().toXMLString(comic));
        static const QRegularExpression identity(u"<(id|hash)>[^<]*</(id|hash)>"_s);
        static const QRegularExpression file(u"\\$IMAGES/[^<\\]?]*"_s);
        return xml.replace(identity, u"<\\1>*</\\2>"_s).replace(file, u"$IMAGES/*"_s);
    }
    QByteArray coverBytes(const QString& location) const
    {
        QFile file(location);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ItemXmlRoundTripTest, ImportedComicWritesTheSameText)
{
    struct Case {
        const char* name;
        std::function<CBComic*()> make;
    };
    const std::vector<Case> cases{
        // The import stamps the edit date (importing is an edit of this database), so the
        // original carries the same clock's date.
        {"empty",
         [this] {
             CBComic* comic = newComic();
             comic->setValueForKey(u"LastEditDate", Value(store.environment.clock));
             return comic;
         }},
        {"populated", [this] { return populatedComic(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBComic* original = c.make();
        CBComic* copy = imported(writer().toXMLString(*original));
        // Written again after the import: the series now counts both comics.
        EXPECT_EQ(comparable(*copy).toStdString(), comparable(*original).toStdString());
    }
}

// Covers with non-ASCII names, the section's cover and the paperback flag come back.
TEST_F(ItemXmlRoundTripTest, CoversSectionsAndPaperbackFlagSurvive)
{
    CBComic* original = populatedComic();
    CBComic* copy = imported(writer().toXMLString(*original));
    EXPECT_TRUE(copy->IsTPB());
    const QByteArray front = coverBytes(original->frontCoverImageLocation());
    ASSERT_FALSE(front.isEmpty());
    EXPECT_EQ(coverBytes(copy->frontCoverImageLocation()), front);
    EXPECT_EQ(coverBytes(copy->backCoverImageLocation()),
              coverBytes(original->backCoverImageLocation()));
    const auto sections = copy->rankedStories();
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0]->IssueNumber(), std::optional<double>(3));
    EXPECT_EQ(coverBytes(sections[0]->frontCoverImageLocation()),
              coverBytes(original->rankedStories()[0]->frontCoverImageLocation()));
}

// A section cover names a file that is not an image (or no regular file): nothing is copied.
TEST_F(ItemXmlRoundTripTest, SectionCoverMustBeARegularImageFile)
{
    QFile notImage(QDir(store.environment.images).filePath(u"key.txt"_s));
    ASSERT_TRUE(notImage.open(QIODevice::WriteOnly));
    notImage.write("secret");
    notImage.close();
    for (const QString& path : {notImage.fileName(), u"/dev/zero"_s, u"/tmp"_s}) {
        SCOPED_TRACE(path.toStdString());
        CBComic* copy = imported(u"<comic><sections><section><coverfront>file://%1</coverfront>"
                                 u"</section></sections></comic>"_s.arg(path));
        const auto sections = copy->rankedStories();
        ASSERT_EQ(sections.size(), 1u);
        EXPECT_TRUE(sections[0]->FrontCover().isEmpty());
    }
}

// The old fixed user fields of a record become user-defined values of fields of those names.
TEST_F(ItemXmlRoundTripTest, OldUserFieldsBecomeUserDefinedValues)
{
    CBComic* copy =
        imported(u"<comic><mainsection><usertext1>Note &amp;amp; more</usertext1><userlookup2>"
                 u"<displayname>Shelf</displayname></userlookup2></mainsection><sections><section>"
                 u"<usertext2>Inside</usertext2></section></sections></comic>"_s);
    auto& registry = store.environment.userFields;
    const auto text = registry.findUserDefinedFieldByFieldName(u"UserText1"_s);
    const auto lookup = registry.findUserDefinedFieldByFieldName(u"UserLookup2"_s);
    const auto sectionText = registry.findUserDefinedFieldByFieldName(u"UserText2"_s);
    ASSERT_TRUE(text && lookup && sectionText);
    EXPECT_EQ(copy->valueForKeyPath(text->metaKey + u"xUDFxstring"_s).toString(), u"Note & more"_s);
    EXPECT_EQ(copy->valueForKeyPath(lookup->metaKey + u"xUDFxstring"_s).toString(), u"Shelf"_s);
    EXPECT_EQ(copy->rankedStories()[0]
                  ->valueForKeyPath(sectionText->metaKey + u"xUDFxstring"_s)
                  .toString(),
              u"Inside"_s);
}

} // namespace
