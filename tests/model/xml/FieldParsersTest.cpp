// The field parse operations the comic's parsing rows name, driven through the item loader with
// a small record per parser: what each stores, and what it keeps when not overriding.

#include "../entities/EntityStoreFixture.h"

#include "foundation/XmlDocument.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBLoan.h"
#include "model/entities/CBSeries.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/xml/ItemXmlLoader.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cv::model;
using namespace Qt::StringLiterals;
using cv::XmlDocument;
using cv::XmlNode;

namespace
{

// These are the query types passed to the loader. Each load applies the parsing rows of one type,
// and the adding and updating types also bring in the user's search preferences, which some tests
// set first.
constexpr int kAdding = 5;
constexpr int kUpdating = 6;
constexpr int kImport = 12;
constexpr int kCloud = 27;
// The fixture's clock.
const QDateTime kClock(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);

// Each test builds a small XML fragment, runs it through load, and reads the comic's fields back
// by key. No parser is called directly, so a test also covers the row that connects an element
// with its parser. The store is new for each test, but within one test the comics and the shared
// objects they refer to add up.
class FieldParsersTest : public ::testing::Test
{
protected:
    FieldParsersTest() { metadata.init(); }

    CBComic* newComic()
    {
        return dynamic_cast<CBComic*>(
            CBItem::newObjectWithEntityName(QStringLiteral("Comic"), fixture.main()));
    }
    CBItem* named(const QString& entity, const QString& name)
    {
        return CBItem::objectWithEntityNameAndProperty(entity, u"DisplayName"_s, Value(name),
                                                       fixture.main());
    }
    // Loads `<comic>inner</comic>` into the comic with the comic table's rows of `queryType`.
    ItemXmlLoadReport load(CBComic& comic, const QByteArray& inner, int queryType, bool override)
    {
        auto parsed = XmlDocument::parse("<comic>" + inner + "</comic>");
        EXPECT_TRUE(parsed.ok()) << parsed.error.message.toStdString();
        // The document is moved into a member before its root is handed out, so the nodes stay
        // valid until the test ends and not just until this call returns.
        m_documents.push_back(std::move(*parsed.document));
        const ItemXmlLoader loader(metadata);
        return loader.load(comic, m_documents.back().root(), queryType, override);
    }
    qint64 countOf(const QString& entity)
    {
        FetchRequest request;
        request.entityName = entity;
        // A failed count gives -1, which none of the expected counts equals.
        return fixture.main().count(request).value_or(-1);
    }
    static QString text(const CBComic& comic, const QString& keyPath)
    {
        // A key path can step through a relation, as in Edition.DisplayName, so the tests can
        // check a related object's name in one call.
        return comic.valueForKeyPath(keyPath).toString();
    }

    cv::test::EntityStoreFixture fixture;
    cv::CBComicApplicationDelegate metadata;

private:
    std::vector<XmlDocument> m_documents;
};

const QByteArray kCredit = "<credit><role id=\"dfWriter\"/><person><displayname>Alan Moore"
                           "</displayname></person></credit>";
// The ampersand is escaped twice. The XML parser turns it into &amp; and the field parser turns
// that into a plain &, so the loaner is expected as Kim & Co. The due date has no day, to cover an
// incomplete date.
const QByteArray kLoan =
    "<loan><loanedto><displayname>Kim &amp;amp; Co</displayname></loanedto>"
    "<loannotes>Careful</loannotes><title><displayname>Summer</displayname></title>"
    "<loandate><year>2024</year><month>3</month><day>5</day></loandate>"
    "<duedate><year>2024</year><month>4</month></duedate></loan>";

struct ParserCase {
    const char* name;
    int queryType;
    QByteArray xml;
    // Runs after the load on the same comic and holds the case's own expectations.
    std::function<void(CBComic&)> check;
};

// --- Each parser over a new comic, overriding ----------------------------------------------------

TEST_F(FieldParsersTest, EachParserStoresItsField)
{
    // The cover price case runs as an adding load, where the user's choice for this field applies;
    // the choice is set here so that the price is taken.
    fixture.environment.defaults.insert(u"kSearchPreferencesDownloadCoverPrice"_s, 1);
    // Besides the plain path, the cases cover input that needs converting: a comma as decimal sign
    // (2,95 becomes 2.95), a currency sign before a price, a rating that is no number and reads as
    // 0, and a cloud record without a quantity, which gives 1. Genres are read as Horror and then
    // Crime, while the joined text gives Crime first.
    const std::vector<ParserCase> cases{
        {"plain texts", kImport,
         "<mainsection><title>Dark &amp;amp; Night</title><subtitle>Part 1</subtitle>"
         "<plot>Gotham</plot></mainsection><issueext>b</issueext>",
         [](CBComic& c) {
             // The title is escaped twice in the record; one level goes in the XML parser and the
             // other in the field parser.
             EXPECT_EQ(text(c, u"Title"_s), u"Dark & Night"_s);
             EXPECT_EQ(text(c, u"SubTitle"_s), u"Part 1"_s);
             EXPECT_EQ(text(c, u"Plot"_s), u"Gotham"_s);
             EXPECT_EQ(c.IssueExtension(), u"b"_s);
         }},
        {"pick lists", kImport,
         "<edition><displayname>Variant</displayname></edition>"
         "<crossover><displayname>Crisis</displayname></crossover>"
         "<storyarc><displayname>Year One</displayname></storyarc>"
         "<seriesgroup><displayname>Bat</displayname></seriesgroup>",
         [](CBComic& c) {
             // Each pick list value becomes a related object, so its name is checked through the
             // relation and not as text of the comic.
             EXPECT_EQ(text(c, u"Edition.DisplayName"_s), u"Variant"_s);
             EXPECT_EQ(text(c, u"Crossover.DisplayName"_s), u"Crisis"_s);
             EXPECT_EQ(text(c, u"StoryArc.DisplayName"_s), u"Year One"_s);
             EXPECT_EQ(text(c, u"SeriesGroup.DisplayName"_s), u"Bat"_s);
         }},
        {"cover price", kAdding, "<coverprice>2,95</coverprice>",
         [](CBComic& c) { EXPECT_DOUBLE_EQ(c.valueForKey(u"CoverPrice").toDouble(), 2.95); }},
        {"issue number", kCloud, "<issuenr>12</issuenr>",
         [](CBComic& c) { EXPECT_EQ(c.IssueNumber(), std::optional<double>(12)); }},
        {"rare", kImport, "<rare boolvalue=\"1\"/>",
         [](CBComic& c) { EXPECT_TRUE(c.valueForKey(u"Rare").toBool()); }},
        {"genres", kImport,
         "<genres><genre><displayname>Horror</displayname></genre>"
         "<genre><displayname>Crime</displayname></genre></genres>",
         [](CBComic& c) { EXPECT_EQ(c.genresString(), u"Crime; Horror"_s); }},
        {"links", kImport,
         "<links><link><url>http://example.org/a?b=1&amp;amp;c=2</url><urltype>URL</urltype>"
         "<description>Home</description></link><link><url>/tmp/read.pdf</url>"
         "<urltype>eBook</urltype></link></links>",
         [](CBComic& c) {
             // The two links go to different lists: the one typed URL becomes an online link and
             // the one typed eBook a local link. The joined text holds only the web address.
             EXPECT_EQ(c.allLinks(), u"http://example.org/a?b=1&c=2"_s);
             EXPECT_EQ(c.toMany(*c.propertyNamed(u"OnlineLinks")).size(), 1);
             EXPECT_EQ(c.toMany(*c.propertyNamed(u"LocalLinks")).size(), 1);
         }},
        {"credits and characters", kImport,
         "<mainsection><credits>" + kCredit +
             "</credits><characters><character><displayname>Batman</displayname></character>"
             "</characters></mainsection>",
         [](CBComic& c) {
             // Role id 0 gives the credits of all roles; the test on replacing credits below gets
             // a penciller and a writer from the same call.
             EXPECT_EQ(c.creatorStringWithRoleID(0), u"Alan Moore"_s);
             EXPECT_EQ(c.allCharacterString(), u"Batman"_s);
         }},
        {"stories", kImport, "<sections><section/><section/></sections>",
         [](CBComic& c) {
             // Even an empty section element makes a story, and the ranks start at 1. The size is
             // asserted first because the next lines index the list.
             const auto stories = c.rankedStories();
             ASSERT_EQ(stories.size(), 2u);
             EXPECT_EQ(stories[0]->Rank(), 1);
             EXPECT_EQ(stories[1]->Rank(), 2);
         }},
        {"quantity and rating", kImport,
         "<quantity>3</quantity><mainsection><myrating><displayname>4</displayname></myrating>"
         "</mainsection>",
         [](CBComic& c) {
             // The rating's number sits in a displayname element inside myrating, while the
             // quantity is the element's own text.
             EXPECT_EQ(c.valueForKey(u"Quantity").toInt(), 3);
             EXPECT_EQ(c.valueForKey(u"MyRating").toInt(), 4);
         }},
        {"rating not a number", kImport, "<mainsection><myrating>good</myrating></mainsection>",
         [](CBComic& c) { EXPECT_EQ(c.valueForKey(u"MyRating").toInt(), 0); }},
        {"cloud record without quantity", kCloud, "<title>x</title>",
         [](CBComic& c) { EXPECT_EQ(c.valueForKey(u"Quantity").toInt(), 1); }},
        {"last edit date is now", kImport, "<lastmodified>2001-01-01</lastmodified>",
         [](CBComic& c) { EXPECT_EQ(c.valueForKey(u"LastEditDate").toDateTime(), kClock); }},
        {"tags", kImport,
         "<tags><tag><displayname>Signed</displayname></tag>"
         "<tag><displayname>Boxed</displayname></tag></tags>",
         [](CBComic& c) { EXPECT_EQ(c.toMany(*c.propertyNamed(u"Tags")).size(), 2); }},
        {"loan", kImport, kLoan,
         [](CBComic& c) {
             // The loan is reached through LastLoan, which holds a general object, so it is cast
             // and checked for null before its fields are read.
             const auto* loan = dynamic_cast<CBLoan*>(c.valueForKey(u"LastLoan").toObject());
             ASSERT_NE(loan, nullptr);
             EXPECT_EQ(loan->valueForKeyPath(u"Loaner.DisplayName"_s).toString(), u"Kim & Co"_s);
             EXPECT_EQ(loan->valueForKey(u"Note").toString(), u"Careful"_s);
             EXPECT_EQ(loan->valueForKey(u"Title").toString(), u"Summer"_s);
             // The record has a date without a time; the loan is stored at noon local time.
             EXPECT_EQ(loan->LoanDate(), QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::LocalTime));
             // A due date without its day is left unset; the loan still counts.
             EXPECT_FALSE(loan->DueDate().isValid());
             // The same single loan must also be in the history, not just in LastLoan.
             EXPECT_EQ(c.toMany(*c.propertyNamed(u"LoanHistory")).size(), 1);
         }},
        {"prices and status", kCloud,
         "<purchaseprice>$12.50</purchaseprice><currentprice>20</currentprice>"
         "<collectionstatus listid=\"3\"/>",
         [](CBComic& c) {
             EXPECT_DOUBLE_EQ(c.valueForKey(u"PurchasePrice").toDouble(), 12.5);
             EXPECT_DOUBLE_EQ(c.valueForKey(u"CurrentValue").toDouble(), 20);
             // The status is not the list id itself: list id 3 is stored as 2.
             EXPECT_EQ(c.valueForKey(u"CollectionStatus").toInt(), 2);
         }},
        {"old user fields and user-defined values are accepted", kImport,
         "<mainsection><usertext1>a</usertext1><userlookup1><displayname>b</displayname>"
         "</userlookup1></mainsection><userdefinedvalues/>",
         [](CBComic&) {}},
    };
    for (const ParserCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A new comic for each case keeps fields set by one record from satisfying the checks of
        // another.
        CBComic* comic = newComic();
        ASSERT_NE(comic, nullptr);
        const ItemXmlLoadReport report = load(*comic, test.xml, test.queryType, true);
        // A row that cannot be applied is reported as a problem, so an empty list matters even for
        // the last case, whose check looks at nothing else.
        EXPECT_TRUE(report.problems.isEmpty()) << report.problems.join(u'\n').toStdString();
        test.check(*comic);
    }
}

// An id that reads as 0 would match any series not linked online.
TEST_F(FieldParsersTest, SeriesIsFoundByIdOnlyAboveZero)
{
    // This series is the trap: its id is 0, so a lookup by an id that was read as 0 would return
    // it, and the comic would end up with Other instead of Flash.
    CBItem* unlinked = named(u"Series"_s, u"Other"_s);
    unlinked->setValueForKey(u"TavID", Value(qint64(0)));
    CBItem* linked = named(u"Series"_s, u"Linked"_s);
    linked->setValueForKey(u"TavID", Value(qint64(77)));

    // The three forms are an empty id element, one that is no number, and no element at all. In
    // each, the series has to be found or made by its name.
    for (const QByteArray id : {"<bpseriesid/>", "<bpseriesid>abc</bpseriesid>", ""}) {
        SCOPED_TRACE(id.constData());
        CBComic* comic = newComic();
        load(*comic,
             "<mainsection><series><displayname>Flash</displayname>" + id +
                 "</series></mainsection>",
             kImport, true);
        EXPECT_EQ(text(*comic, u"Series.DisplayName"_s), u"Flash"_s);
    }
    CBComic* comic = newComic();
    load(*comic,
         "<mainsection><series><displayname>Renamed</displayname><bpseriesid>77</bpseriesid>"
         "</series></mainsection>",
         kImport, true);
    // The object itself is compared, not its name: id 77 must lead to the existing series although
    // the record calls it Renamed.
    EXPECT_EQ(comic->valueForKey(u"Series").toObject(), linked);
}

// Everything a reply says of the series is kept, on an add and on an update alike; what it
// leaves out keeps the stored value.
TEST_F(FieldParsersTest, SeriesKeepsItsNameArticleFrequencyAndIssueCount)
{
    const QByteArray full = "<mainsection><series><displayname>The Night Owl</displayname>"
                            "<bpseriesid>321</bpseriesid><lastname>Night Owl</lastname>"
                            "<the>The</the><frequency>Monthly</frequency>"
                            "<issuecount>42</issuecount></series></mainsection>";
    // Three comics are loaded one after the other, and each has to end up with the same series,
    // first made and then found again.
    for (const int type : {kAdding, kUpdating, kImport}) {
        SCOPED_TRACE(type);
        CBComic* comic = newComic();
        load(*comic, full, type, true);
        const auto* series = dynamic_cast<const CBSeries*>(comic->Series());
        ASSERT_NE(series, nullptr);
        EXPECT_EQ(series->DisplayName(), u"The Night Owl"_s);
        EXPECT_EQ(series->TavID(), 321);
        EXPECT_EQ(series->Name(), u"Night Owl"_s);
        EXPECT_EQ(series->The(), u"The"_s);
        // The sort name is not in the record; it follows from the name and the article, Night Owl
        // and The giving "Night Owl, The".
        EXPECT_EQ(series->SortName(), u"Night Owl, The"_s);
        // Checked for null first, so that a missing frequency is told apart from one with another
        // name.
        ASSERT_NE(series->Frequency(), nullptr);
        EXPECT_EQ(text(*comic, u"Series.Frequency.DisplayName"_s), u"Monthly"_s);
        EXPECT_EQ(series->NumIssues(), 42);
    }
    // Three loads leave one series and one frequency. A higher count would mean that a load made a
    // new object instead of finding the stored one.
    EXPECT_EQ(countOf(u"Series"_s), 1);
    EXPECT_EQ(countOf(u"Frequency"_s), 1);

    // A later reply with the id alone changes the id's series and nothing else of it.
    CBComic* comic = newComic();
    // This record leaves out the name, article, frequency and issue count. Missing elements must
    // not be read as empty values, or the 42 issues and the frequency would be lost.
    load(*comic,
         "<mainsection><series><displayname>The Night Owl</displayname>"
         "<bpseriesid>321</bpseriesid></series></mainsection>",
         kAdding, true);
    const auto* series = dynamic_cast<const CBSeries*>(comic->Series());
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->Name(), u"Night Owl"_s);
    EXPECT_EQ(series->NumIssues(), 42);
    EXPECT_EQ(text(*comic, u"Series.Frequency.DisplayName"_s), u"Monthly"_s);
}

// Percent-escaped UTF-8 paths, as the item XML writer emits them, come back whole.
TEST_F(FieldParsersTest, CoverPathsArePercentDecoded)
{
    metadata.init();
    const ItemXmlLoader loader(metadata);
    // Traced by hand, %C3%A9 is é, %20 a space, %23 a number sign and %25 a percent sign, so the
    // front path ends in "été #1%.jpg". Decoding must happen once only, since the percent sign it
    // yields is part of the name.
    auto parsed = XmlDocument::parse("<comic><coverfront>/tmp/%C3%A9t%C3%A9%20%231%25.jpg"
                                     "</coverfront><coverback>%E6%BC%AB.png</coverback></comic>");
    ASSERT_TRUE(parsed.ok());
    const XmlNode root = parsed.document->root();
    CBComic* comic = newComic();
    QStringList problems;
    // The two rows are fetched by key and applied one at a time, so only the cover parsers run
    // here and not all rows of the query type.
    for (const char* key : {"addCoverFront", "addCoverBack"}) {
        const auto row = metadata.xmlParsingMetadataForKey(QString::fromLatin1(key));
        // The problems of both rows are gathered in one list, which is checked after the loop.
        loader.applyRow(*comic, root.selectLast(row.xpath), row, kImport, problems);
    }
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(comic->coverFront(), u"/tmp/été #1%.jpg"_s);
    EXPECT_EQ(comic->coverBack(), u"漫.png"_s);
}

// --- Without the override flag
// ---------------------------------------------------------------------

TEST_F(FieldParsersTest, OverrideOffKeepsWhatTheItemHas)
{
    // The comic is given a title, quantity, price, series and edition directly, and a genre and a
    // credit through a first load with the flag on. The subtitle stays empty, so the second load
    // has one field it may fill.
    CBComic* comic = newComic();
    comic->setTitle(u"Old"_s);
    comic->setValueForKey(u"Quantity", Value(qint64(3)));
    comic->setValueForKey(u"PurchasePrice", Value(7.0));
    comic->setValueForKey(
        u"Series", Value(static_cast<cv::model::Reflectable*>(named(u"Series"_s, u"Kept"_s))));
    comic->setValueForKey(
        u"Edition", Value(static_cast<cv::model::Reflectable*>(named(u"Edition"_s, u"First"_s))));
    load(*comic,
         "<genres><genre><displayname>Horror</displayname></genre></genres><mainsection>"
         "<credits>" +
             kCredit + "</credits></mainsection>",
         kImport, true);

    // Nearly every element here competes with a value the comic has. With the flag off, the record
    // may fill the empty subtitle and add the new credit, but must not replace the title, series,
    // edition, genre, quantity or price.
    load(*comic,
         "<mainsection><title>New</title><subtitle>Filled</subtitle><credits>" + kCredit +
             "<credit><role id=\"dfWriter\"/><person><displayname>Neil Gaiman</displayname>"
             "</person></credit></credits><series><displayname>Other</displayname></series>"
             "</mainsection><quantity>1</quantity><purchaseprice>9</purchaseprice>"
             "<edition><displayname>Second</displayname></edition>"
             "<genres><genre><displayname>Crime</displayname></genre></genres>"
             "<rare boolvalue=\"1\"/>" +
             kLoan,
         kImport, false);
    EXPECT_EQ(comic->Title(), u"Old"_s);
    EXPECT_EQ(text(*comic, u"SubTitle"_s), u"Filled"_s);
    EXPECT_EQ(text(*comic, u"Edition.DisplayName"_s), u"First"_s);
    EXPECT_EQ(text(*comic, u"Series.DisplayName"_s), u"Kept"_s);
    EXPECT_EQ(comic->genresString(), u"Horror"_s);
    // The credit the item has is not repeated; a new one is added after it.
    EXPECT_EQ(comic->creatorStringWithRoleID(0), u"Alan Moore; Neil Gaiman"_s);
    EXPECT_EQ(comic->valueForKey(u"Quantity").toInt(), 3);
    EXPECT_DOUBLE_EQ(comic->valueForKey(u"PurchasePrice").toDouble(), 7);
    // The rare mark and the loan stay out even though the comic had neither. The count makes sure
    // that no loan object was created and then left unused.
    EXPECT_FALSE(comic->valueForKey(u"Rare").toBool());
    EXPECT_EQ(comic->valueForKey(u"LastLoan").toObject(), nullptr);
    EXPECT_EQ(countOf(u"Loan"_s), 0);

    // The same record again changes nothing.
    const ItemXmlLoadReport again = load(*comic,
                                         "<mainsection><subtitle>Filled</subtitle><credits>" +
                                             kCredit + "</credits></mainsection>",
                                         kImport, false);
    // The subtitle and the credit are both there already, so the report must not claim an update.
    EXPECT_FALSE(again.didUpdate);
}

TEST_F(FieldParsersTest, QuantityKeepsTwoOrMoreOnlyWithoutOverride)
{
    struct Case {
        // The record's quantity depends on the expected value: 5 where 5 is expected, otherwise 1.
        // Holding 3 without override keeps 3 against the record's 1, and with override it becomes
        // 1. Holding 1 gives way to 5 in both cases, since a single copy does not count as a value
        // worth keeping.
        qint64 held;
        bool override;
        qint64 expected;
    };
    for (const Case& c :
         {Case{3, false, 3}, Case{3, true, 1}, Case{1, false, 5}, Case{1, true, 5}}) {
        // Turns the case into one number for the failure message: the held quantity and then the
        // flag, as in 30, 31, 10 and 11.
        SCOPED_TRACE(c.held * 10 + c.override);
        CBComic* comic = newComic();
        comic->setValueForKey(u"Quantity", Value(c.held));
        load(*comic, c.expected == 5 ? "<quantity>5</quantity>" : "<quantity>1</quantity>", kImport,
             c.override);
        EXPECT_EQ(comic->valueForKey(u"Quantity").toInt(), c.expected);
    }
}

TEST_F(FieldParsersTest, TagsAreReplacedByTheRecordsOnes)
{
    CBComic* comic = newComic();
    // Both loads have the flag on. After the second, tag A has to be gone and not joined by B.
    load(*comic, "<tags><tag><displayname>A</displayname></tag></tags>", kImport, true);
    load(*comic, "<tags><tag><displayname>B</displayname></tag></tags>", kImport, true);
    const auto tags = comic->toMany(*comic->propertyNamed(u"Tags"));
    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ((*tags.begin())->valueForKey(u"DisplayName").toString(), u"B"_s);
    // A tags element without entries still counts as a list, an empty one, and so clears what the
    // comic has.
    load(*comic, "<tags/>", kImport, true);
    EXPECT_TRUE(comic->toMany(*comic->propertyNamed(u"Tags")).isEmpty());
}

// Updating with the "always" choice replaces the lists; "when empty" adds to them.
TEST_F(FieldParsersTest, UpdateChoiceDecidesWhetherCreditsAreReplaced)
{
    // Choice 1 is "when empty" and choice 2 is "always"; both passes start from a new comic with a
    // penciller named Old and a character named Robin.
    for (const int choice : {1, 2}) {
        SCOPED_TRACE(choice);
        fixture.environment.defaults.insert(u"kSearchPreferencesUpdateCreators"_s, choice);
        fixture.environment.defaults.insert(u"kSearchPreferencesUpdateCharacters"_s, choice);
        CBComic* comic = newComic();
        load(*comic,
             "<mainsection><credits><credit><role id=\"dfPenciler\"/><person><displayname>Old"
             "</displayname></person></credit></credits><characters><character><displayname>"
             "Robin</displayname></character></characters></mainsection>",
             kImport, true);
        // Credits from the earlier pass are still in the store, so the count is compared with this
        // value and not with a fixed number.
        const qint64 creditsBefore = countOf(u"Creator"_s);
        // The flag is off here, so the replacement under choice 2 comes from the user's choice
        // alone.
        load(*comic,
             "<mainsection><credits>" + kCredit +
                 "</credits><characters><character><displayname>Batman</displayname>"
                 "</character></characters></mainsection>",
             kUpdating, false);
        // Under choice 1 the old entry stays and the new one follows it; under choice 2 only the
        // record's entries are left. Characters behave the same way as credits.
        EXPECT_EQ(comic->creatorStringWithRoleID(0),
                  choice == 2 ? u"Alan Moore"_s : u"Old; Alan Moore"_s);
        EXPECT_EQ(comic->allCharacterString(), choice == 2 ? u"Batman"_s : u"Robin; Batman"_s);
        // Replaced credit records are deleted, not left behind without an item.
        EXPECT_EQ(countOf(u"Creator"_s), choice == 2 ? creditsBefore : creditsBefore + 1);
    }
}

// Updating replaces a price the item has only with the "always" choice; the override flag,
// off while updating, does not stand in the way.
TEST_F(FieldParsersTest, UpdateChoiceDecidesWhetherThePriceIsReplaced)
{
    struct Case {
        int choice;
        double held;
        double expected;
    };
    // With choice 0 or 1 a held price of 3 stays. A held price of 0 counts as empty, so choice 1
    // fills it with 3.5, and choice 2 replaces the 3 with 3.5.
    for (const Case& c : {Case{0, 3, 3}, Case{1, 3, 3}, Case{1, 0, 3.5}, Case{2, 3, 3.5}}) {
        // Choice and held price as one number for the failure message: 3, 13, 10 and 23.
        SCOPED_TRACE(c.choice * 10 + int(c.held));
        fixture.environment.defaults.insert(u"kSearchPreferencesUpdateCoverPrice"_s, c.choice);
        CBComic* comic = newComic();
        comic->setValueForKey(u"CoverPrice", Value(c.held));
        load(*comic, "<coverprice>3.50</coverprice>", kUpdating, false);
        EXPECT_DOUBLE_EQ(comic->valueForKey(u"CoverPrice").toDouble(), c.expected);
    }
}

} // namespace

namespace
{

// An imported record's user-defined values reach the item: a field the database lacks is made
// from the definition element, and a second read of the same field replaces the value.
TEST_F(FieldParsersTest, UserDefinedValuesOfAnImportedRecord)
{
    CBComic* comic = newComic();
    // %1 marks the place of the value. It is replaced in a copy for each load, so both records
    // define exactly the same field and differ in the value alone.
    const QByteArray values = "<userdefinedvalues><userdefinedvalue><userdefinedfield><label>"
                              "Signed by</label><type>text</type><listtypes><listtype>2"
                              "</listtype></listtypes></userdefinedfield><value>%1</value>"
                              "</userdefinedvalue></userdefinedvalues>";
    load(*comic, QByteArray(values).replace("%1", "Ann"), kImport, true);
    // The field is looked up by its label in the environment, which shows that the first load made
    // it. Its metaKey is needed below to build the key under which the comic answers.
    const auto field =
        fixture.environment.userFields.findUserDefinedFieldByFieldName(u"Signed by"_s);
    ASSERT_TRUE(field);
    // The value is read through the comic's ordinary key lookup, with the field's metaKey followed
    // by the suffix for its text.
    EXPECT_EQ(text(*comic, field->metaKey + u"xUDFxstring"_s), u"Ann"_s);
    load(*comic, QByteArray(values).replace("%1", "Bob"), kImport, true);
    EXPECT_EQ(text(*comic, field->metaKey + u"xUDFxstring"_s), u"Bob"_s);
    // One value after two loads: the second record found the field by its definition and did not
    // add another entry.
    EXPECT_EQ(comic->userDefinedValues().getUserDefinedValues().size(), 1u);
}

} // namespace

namespace
{

// Web links to the collection's pages at the online collection service are moved to the online
// item database whenever a record's links are read; other links and unset sites change nothing.
TEST_F(FieldParsersTest, OldCollectionLinksPointToTheItemDatabase)
{
    struct Case {
        // States whether both site preferences are set; without them there is nothing to compare a
        // link's host with.
        bool sitesSet;
        const char* url;
        const char* description;
        const char* expectedUrl;
        const char* expectedDescription;
    };
    // In the first case the host changes and the database part of the path drops out, and the
    // service's name in the description is replaced whatever its case. In the second the host
    // differs, so even a description with that name stays. In the third the sites are unset and
    // nothing changes.
    const Case cases[] = {
        {true, "https://cloud.test/comics/database/item/7", "My NIMBORA page",
         "https://items.test/comics/item/7", "My Ostrel page"},
        {true, "https://other.test/comics/database/item/7", "Nimbora",
         "https://other.test/comics/database/item/7", "Nimbora"},
        {false, "https://cloud.test/comics/database/item/7", "Nimbora",
         "https://cloud.test/comics/database/item/7", "Nimbora"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The preferences live in the fixture and outlast a pass of the loop, so they are removed
        // first; otherwise the last case would still see the sites of the earlier ones.
        fixture.environment.defaults.remove(u"kPreferencesCloudCollectionSite"_s);
        fixture.environment.defaults.remove(u"kPreferencesOnlineWebHost"_s);
        if (c.sitesSet) {
            fixture.environment.defaults.insert(u"kPreferencesCloudCollectionSite"_s,
                                                u"https://cloud.test"_s);
            // This address ends in a slash and the other one does not; the expected link has a
            // single slash after the host, so the join has to allow for both.
            fixture.environment.defaults.insert(u"kPreferencesOnlineWebHost"_s,
                                                u"https://items.test/"_s);
        }
        CBComic* comic = newComic();
        load(*comic,
             "<links><link><url>" + QByteArray(c.url) + "</url><description>" +
                 QByteArray(c.description) + "</description></link></links>",
             kImport, true);
        // A later record's links rewrite the ones the item has.
        load(*comic, "<links><link><url>http://example.org</url></link></links>", kImport, false);
        const auto links = comic->toMany(*comic->propertyNamed(u"OnlineLinks"));
        // With the flag off, the second record's own link is not added, so the one link left is
        // the first, and its address and description can be checked directly.
        ASSERT_EQ(links.size(), 1);
        EXPECT_EQ((*links.begin())->valueForKey(u"URL").toString(),
                  QString::fromLatin1(c.expectedUrl));
        EXPECT_EQ((*links.begin())->valueForKey(u"Description").toString(),
                  QString::fromLatin1(c.expectedDescription));
    }
}

} // namespace
