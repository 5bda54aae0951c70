// The saved form of a result tree, which the tabs' cached queues keep across sessions, and the
// local front cover written into an issue's detail XML.

#include "ResultFixture.h"

#include "foundation/PropertyList.h"
#include "foundation/XmlDocument.h"
#include "foundation/XmlNode.h"
#include "online/CBSearchComic.h"
#include "online/CBSearchResultComic.h"
#include "online/DetailXmlCover.h"
#include "online/SearchResultArchive.h"

using namespace Qt::StringLiterals;

namespace cv
{
namespace
{

// Owns every issue whose id is listed.
class CollectionOwner final : public CBSearchResultOwner
{
public:
    bool resultExistsInDatabase(const QString& onlineId) const override
    {
        return owned.contains(onlineId);
    }
    // Filled by the test before decoding, because restored rows ask the owner whether they exist.
    QStringList owned;
};

class ResultArchiveTest : public test::ResultFixture
{
protected:
    // Builds a finished row as an issue list leaves it: a loaded leaf with the id both as a detail
    // and as its tavID. The title goes into "seriesIssue", the detail that description() shows.
    std::unique_ptr<CBSearchResultComic> issue(const QString& id, const QString& title)
    {
        auto node = std::make_unique<CBSearchResultComic>(services);
        node->setDetail(u"issueID"_s, id);
        node->setDetail(u"seriesIssue"_s, title);
        node->setTavID(id);
        node->setIsLeaf(true);
        node->setIsLoaded(true);
        node->setQueryType(ComicQueryIssueList);
        return node;
    }

    // A series with a failed placeholder and two issues, one checked (so the series is mixed),
    // one with its details.
    std::unique_ptr<CBSearchResultComic> seriesTree()
    {
        auto series = std::make_unique<CBSearchResultComic>(services);
        series->setDetail(u"seriesID"_s, u"100"_s);
        series->setDetail(u"seriesIssue"_s, u"Night Owl"_s);
        series->setTavID(u"100"_s);
        series->setHasChildren(true);
        series->setChildrenCount(2);
        // Stands in for the rows of a request that timed out. It is held apart from the real
        // children, so it does not count among the two.
        auto placeholder = std::make_unique<CBSearchResultComic>(services);
        placeholder->setDetail(u"seriesIssue"_s, u"Request timed out"_s);
        placeholder->setLoadingFailed(true);
        placeholder->setShouldHideCheckBox(true);
        placeholder->setReturnCode(SearchTimedOut);
        series->setLoadingChild(std::move(placeholder));
        CBSearchResult::Children children;
        children.push_back(issue(u"5001"_s, u"#1"_s));
        children.push_back(issue(u"5002"_s, u"#2"_s));
        // Having detail XML is what makes a row count as retrieved, so only the second issue
        // should come back that way.
        children.back()->setDetailXML(u"<comicinfo/>"_s);
        series->setChildren(std::move(children));
        // Checked only after setChildren(), when the row belongs to the series and the change can
        // reach it. One checked row out of two makes the series Mixed.
        series->children().front()->setIsChecked(CBSearchResult::Checked);
        return series;
    }
};

TEST_F(ResultArchiveTest, ATreeComesBackWithItsRowsStatesAndPlaceholder)
{
    const auto saved = seriesTree();
    // Makes sure the tree really starts out mixed; otherwise the check on the restored state would
    // prove nothing.
    ASSERT_EQ(saved->isChecked(), CBSearchResult::Mixed);
    // Through the property-list file the queue is kept in.
    const std::optional<QByteArray> file = PropertyList::toXml(SearchResultArchive::encode(*saved));
    // Both steps return an optional, and going on without a value would dereference an empty one.
    ASSERT_TRUE(file);
    const std::optional<QVariant> read = PropertyList::parse(*file);
    ASSERT_TRUE(read);

    // Declared before the restored tree, which keeps a plain pointer to it, so the owner outlives
    // the rows. It lists 5002 alone, so the two rows must give different answers.
    CollectionOwner owner;
    owner.owned = {u"5002"_s};
    const auto restored = SearchResultArchive::decode(read->toMap(), services, &owner);
    // A mixed state is kept as checked.
    EXPECT_EQ(restored->isChecked(), CBSearchResult::Checked);
    EXPECT_EQ(restored->description(), u"Night Owl"_s);
    EXPECT_EQ(restored->tavID(), u"100"_s);
    EXPECT_TRUE(restored->hasChildren());
    EXPECT_EQ(restored->childrenCount(), 2);
    EXPECT_EQ(restored->owner(), &owner);
    // An ASSERT, because the lines below follow this pointer.
    ASSERT_NE(restored->loadingChild(), nullptr);
    EXPECT_EQ(restored->loadingChild()->parentResult(), restored.get());
    EXPECT_TRUE(restored->loadingChild()->loadingFailed());
    EXPECT_EQ(restored->loadingChild()->returnCode(), SearchTimedOut);
    EXPECT_EQ(restored->loadingChild()->description(), u"Request timed out"_s);

    ASSERT_EQ(restored->children().size(), 2u);
    const CBSearchResult& first = *restored->children()[0];
    const CBSearchResult& second = *restored->children()[1];
    EXPECT_EQ(first.parentResult(), restored.get());
    EXPECT_EQ(first.isChecked(), CBSearchResult::Checked);
    // The series came back as Checked, but that must not spread to its rows: the second one keeps
    // its own unchecked state.
    EXPECT_EQ(second.isChecked(), CBSearchResult::Unchecked);
    EXPECT_EQ(first.queryType(), ComicQueryIssueList);
    EXPECT_TRUE(first.isLeaf());
    EXPECT_FALSE(first.retrieved());
    EXPECT_TRUE(second.retrieved());
    // Asked anew of the collection, not taken from the file.
    EXPECT_FALSE(first.existsInDatabase());
    EXPECT_TRUE(second.existsInDatabase());
    // The restored rows still behave as a tree.
    restored->children()[1]->setIsChecked(CBSearchResult::Checked);
    EXPECT_EQ(restored->isChecked(), CBSearchResult::Checked);
}

TEST_F(ResultArchiveTest, OddSavedValuesReadAsAbsentAndDeepTreesAreCut)
{
    // Each entry has a type the decoder does not expect. The list under "bad" is dropped while its
    // neighbour "seriesIssue" survives, the text "four" reads as query type 0, and the number 17
    // gives no detail XML.
    QVariantMap odd{
        {u"resultDetails"_s, QVariantMap{{u"seriesIssue"_s, u"#1"_s}, {u"bad"_s, QVariantList{}}}},
        {u"queryType"_s, u"four"_s},
        {u"detailXML"_s, 17},
        {u"children"_s, QVariantList{u"not a row"_s, QVariantMap{}}},
        {u"loadingChild"_s, u"nope"_s},
    };
    // Of the three entries only the map becomes a row; the number and the text are skipped.
    const auto rows = SearchResultArchive::decodeAll({odd, 3, u"x"_s}, services, nullptr);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->description(), u"#1"_s);
    EXPECT_FALSE(rows.front()->hasDetail(u"bad"_s));
    EXPECT_EQ(rows.front()->queryType(), 0);
    EXPECT_TRUE(rows.front()->detailXML().isEmpty());
    // The text among the children is skipped, but the empty map still counts as a row without
    // details, so one child remains.
    EXPECT_EQ(rows.front()->children().size(), 1u);
    EXPECT_EQ(rows.front()->loadingChild(), nullptr);

    QVariantMap deep;
    // Every pass wraps the map so far as the only child of a new one, which gives a chain of 10000
    // levels.
    for (int level = 0; level < 10000; ++level)
        deep = QVariantMap{{u"children"_s, QVariantList{deep}}};
    const auto cut = SearchResultArchive::decode(deep, services, nullptr);
    int depth = 0;
    // Follows the first child down to the end. Each level holds a single child, so the steps
    // counted are the full depth of the restored tree.
    for (const CBSearchResult* node = cut.get(); !node->children().empty();
         node = node->children().front().get())
        ++depth;
    EXPECT_LT(depth, 10);
}

// Reads back the last front cover of the comic, the one that withNewFrontCover() changes. Text
// that does not parse gives a marker instead of an empty string, so a broken result cannot pass
// for an item without a cover.
QString frontCoverOf(const QString& xml)
{
    const XmlParseResult parsed = XmlDocument::parse(xml.toUtf8());
    if (!parsed.ok())
        return u"<unparsable>"_s;
    const XmlNode node =
        parsed.document->documentNode().selectLast(u"comicinfo/comiclist/comic/coverfront"_s);
    return node ? node.text() : QString();
}

TEST_F(ResultArchiveTest, ALocalFrontCoverReplacesOrJoinsTheDetailXML)
{
    const QString path = u"/tmp/cover search/pick #1.jpg"_s;
    // The space becomes %20 and the '#' becomes %23; a bare '#' would start the fragment of the
    // address and cut off the file name.
    const QString address = u"file:///tmp/cover%20search/pick%20%231.jpg"_s;
    // The word "unchanged" is a marker for cases where no new XML is expected, not a cover
    // address.
    struct Case {
        QString xml;
        QString expectedFront;
    };
    // In order: two front covers, the last with an element inside it; a comic without a cover; a
    // list without a comic; and XML that breaks off.
    const Case cases[] = {
        {u"<comicinfo><comiclist><comic><coverfront>http://a/1.jpg</coverfront>"
         "<coverfront>http://a/2.jpg<b>x</b></coverfront><title>T &amp; U</title>"
         "</comic></comiclist></comicinfo>"_s,
         address},
        {u"<comicinfo><comiclist><comic><title>T</title></comic></comiclist></comicinfo>"_s,
         address},
        {u"<comicinfo><comiclist/></comicinfo>"_s, u"unchanged"_s},
        {u"<comicinfo><comiclist><comic>"_s, u"unchanged"_s},
    };
    for (const Case& c : cases) {
        const QString rewritten = DetailXmlCover::withNewFrontCover(c.xml, path);
        if (c.expectedFront == u"unchanged"_s) {
            // A null string means that there was nothing to rewrite, either because no comic was
            // found or because the XML did not parse.
            EXPECT_TRUE(rewritten.isNull()) << c.xml.toStdString();
            continue;
        }
        EXPECT_EQ(frontCoverOf(rewritten), c.expectedFront) << c.xml.toStdString();
        // Nothing else of the item is lost.
        EXPECT_TRUE(rewritten.contains(u"<title>T"_s)) << rewritten.toStdString();
    }
    // The first front cover of the first case is left as it was; a new one is the item's first
    // child.
    EXPECT_TRUE(
        DetailXmlCover::withNewFrontCover(cases[0].xml, path).contains(u"http://a/1.jpg"_s));
    EXPECT_TRUE(
        DetailXmlCover::withNewFrontCover(cases[1].xml, path).contains(u"<comic><coverfront>"_s));

    // The same change made on a result: its detail XML is replaced when the rewrite succeeds.
    CBSearchResultComic result(services);
    result.setDetailXML(cases[1].xml);
    DetailXmlCover::setNewFrontCover(result, path);
    EXPECT_EQ(frontCoverOf(result.detailXML()), address);
    // When the rewrite gives nothing, the result must keep its old text and not be overwritten
    // with the null string.
    result.setDetailXML(u"not xml"_s);
    DetailXmlCover::setNewFrontCover(result, path);
    EXPECT_EQ(result.detailXML(), u"not xml"_s);
}

} // namespace
} // namespace cv
