// The comic item, its sections, issue runs and the trade-paperback merge, on a real store.

#include "EntityStoreFixture.h"

#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBCreditPerson.h"
#include "model/entities/CBSeries.h"

#include <gtest/gtest.h>

using namespace cv::model;

namespace
{

// Checks comics, their sections and the paperback built from several comics, mostly by writing
// fields under string keys and reading back derived texts. Related records come from named, which
// looks them up by DisplayName, so one name can link several comics to the same person or series.
// Sections are made from a comic's data, and the merge test then expects a paperback with one
// ranked section per source comic. Saving is a step of its own in several tests: it clears date
// parts that are out of range and carries removed credits through to the store. The issue run test
// works on plain string lists and needs no store.
class ComicTest : public ::testing::Test
{
protected:
    Context& context() { return fixture.main(); }
    CBComic* newComic()
    {
        return dynamic_cast<CBComic*>(
            CBItem::newObjectWithEntityName(QStringLiteral("Comic"), context()));
    }
    Object* named(const char* entity, const QString& name)
    {
        // Repeated calls with one name are expected to return the same record. The merge test
        // depends on this when it asks for "P" and "C" several times and counts one person and one
        // character.
        return CBItem::objectWithEntityNameAndProperty(
            QString::fromLatin1(entity), QStringLiteral("DisplayName"), Value(name), context());
    }
    CBCreditPerson* person(const QString& name)
    {
        return dynamic_cast<CBCreditPerson*>(named("CreditPerson", name));
    }
    void setDefault(const char* key, const QVariant& value)
    {
        fixture.environment.defaults.insert(QString::fromLatin1(key), value);
    }
    static void set(Reflectable* o, const char* key, const Value& v)
    {
        o->setValueForKey(QString::fromLatin1(key), v);
    }
    // Passes the object as a Reflectable pointer, the form in which toObject hands it back in
    // displayName.
    static Value ref(Object* o) { return Value(static_cast<Reflectable*>(o)); }
    static QString displayName(const Reflectable* o, const char* key)
    {
        const auto* value = o->valueForKey(QString::fromLatin1(key)).toObject();
        // An unset relation gives an empty name instead of a null dereference, so a missing link
        // shows up as a failed comparison.
        return value ? value->valueForKey(u"DisplayName").toString() : QString();
    }

    cv::test::EntityStoreFixture fixture;
};

TEST_F(ComicTest, IssueTextFollowsTheNumberFormatSetting)
{
    struct Case {
        Value number;
        QString extension;
        QVariant format;
        Value expected;
    };
    // Formats 2, 3 and 4 put a space, a hyphen or a slash between number and extension. An unset
    // format or an unknown one such as 7 joins them directly. The separator needs both sides, so
    // "A" or 5 alone stays bare, and with both missing the result is nil rather than empty text. A
    // fraction such as 12.5 is kept.
    const Case cases[] = {
        {Value(5), QStringLiteral("A"), QVariant(), Value(QStringLiteral("5A"))},
        {Value(5), QStringLiteral("A"), 2, Value(QStringLiteral("5 A"))},
        {Value(5), QStringLiteral("A"), 3, Value(QStringLiteral("5-A"))},
        {Value(5), QStringLiteral("A"), 4, Value(QStringLiteral("5/A"))},
        {Value(5), QStringLiteral("A"), 7, Value(QStringLiteral("5A"))},
        {Value(), QStringLiteral("A"), 2, Value(QStringLiteral("A"))},
        {Value(5), QString(), 2, Value(QStringLiteral("5"))},
        {Value(12.5), QString(), 2, Value(QStringLiteral("12.5"))},
        {Value(), QString(), 2, Value()},
    };
    CBComic* comic = newComic();
    auto* story = dynamic_cast<CBComicStory*>(
        CBItem::newObjectWithEntityName(QStringLiteral("ComicStory"), context()));
    for (const Case& c : cases) {
        // The key is rewritten for each case, and an invalid QVariant stands for a preference
        // without a value. This way no format carries over from the case before.
        fixture.environment.defaults.insert(QStringLiteral("kPreferencesIssueNumberFormat"),
                                            c.format);
        // Comic and section must give the same text for the same fields. The casts give both list
        // elements one common type.
        for (Reflectable* item :
             {static_cast<Reflectable*>(comic), static_cast<Reflectable*>(story)}) {
            set(item, "IssueNumber", c.number);
            set(item, "IssueExtension", Value(c.extension));
            EXPECT_EQ(item->valueForKey(u"issueFull"), c.expected)
                << c.number.toString().toStdString() << " " << c.extension.toStdString()
                << " format " << c.format.toInt();
        }
    }
}

TEST_F(ComicTest, TitlesAndUndoTitles)
{
    struct Case {
        const char* series;
        Value number;
        const char* arc;
        const char* title;
        const char* subtitle;
        const char* full;
        const char* outline;
        const char* undo;
    };
    // The arc and title are joined by a comma and the subtitle follows after a dash, but a
    // subtitle alone gets no dash. The outline puts the series and "#number" in front. The undo
    // text is shorter: series with number gives "Batman #12", a number alone gives "3", and
    // without a number it is the title. The last row has neither number nor title, so its undo
    // text is empty although the series is set.
    const Case cases[] = {
        {"Batman", Value(12), nullptr, "Knightfall", nullptr, "Knightfall", "Batman #12 Knightfall",
         "Batman #12"},
        {nullptr, Value(), nullptr, "Alone", nullptr, "Alone", "Alone", "Alone"},
        {nullptr, Value(), "Knightfall", "Part One", nullptr, "Knightfall, Part One",
         "Knightfall, Part One", "Part One"},
        {nullptr, Value(3), "Knightfall", "Part One", "Prologue", "Knightfall, Part One - Prologue",
         "#3 Knightfall, Part One - Prologue", "3"},
        {"Batman", Value(), nullptr, nullptr, "Prologue", "Prologue", "Batman Prologue", ""},
    };
    for (const Case& c : cases) {
        CBComic* comic = newComic();
        // Skipping the null case leaves the relation unset and avoids looking up a record without
        // a name.
        if (c.series)
            set(comic, "Series", ref(named("Series", QString::fromLatin1(c.series))));
        set(comic, "IssueNumber", c.number);
        if (c.arc)
            set(comic, "StoryArc", ref(named("StoryArc", QString::fromLatin1(c.arc))));
        set(comic, "Title", c.title ? Value(QString::fromLatin1(c.title)) : Value());
        set(comic, "SubTitle", c.subtitle ? Value(QString::fromLatin1(c.subtitle)) : Value());
        EXPECT_EQ(comic->valueForKey(u"fullTitleString").toString(), QLatin1String(c.full));
        EXPECT_EQ(comic->valueForKey(u"outlineTitle").toString(), QLatin1String(c.outline));
        EXPECT_EQ(comic->valueForKey(u"undoString").toString(), QLatin1String(c.undo));
    }
}

// The tag column shows and sorts by the tags in their sort order, whatever the letter case.
TEST_F(ComicTest, TagTextsFollowTheTagsSortNames)
{
    CBComic* comic = newComic();
    EXPECT_EQ(comic->valueForKey(u"tagsString").toString(), QString());
    // The tags are added out of order and in mixed case on purpose. A plain comparison by
    // character code would put "Signed" first, since capitals come before small letters.
    for (const char* tag : {"Signed", "key issue", "bagged"})
        comic->addToMany(*comic->propertyNamed(u"Tags"), named("Tag", QString::fromLatin1(tag)));
    EXPECT_EQ(comic->valueForKey(u"tagsString").toString(),
              QStringLiteral("bagged; key issue; Signed"));
    EXPECT_EQ(comic->valueForKey(u"tagsStringSort").toString(),
              QStringLiteral("bagged; key issue; Signed"));
}

// The mobile export reaches the publication date through the comic's "pubDate" key.
TEST_F(ComicTest, PublicationDateOfTheMobileExport)
{
    CBComic* comic = newComic();
    comic->setValueForKey(u"PublicationYear", Value(QStringLiteral("1985")));
    comic->setValueForKey(u"PublicationMonth", Value(QStringLiteral("3")));
    // The date arrives as an object that is itself called by selector name, so both the key and
    // "toXML:" must stay reachable by these exact strings.
    Reflectable* date = comic->valueForKey(u"pubDate").toObject();
    ASSERT_NE(date, nullptr);
    const std::optional<Value> xml =
        date->perform(u"toXML:", {Value(QStringLiteral("publicationdate"))});
    // The result is optional, so its presence is checked before it is read.
    ASSERT_TRUE(xml.has_value());
    // The route through the key must give the same XML as a publication date built directly from
    // the comic. Month 3 appears in it as a lower-case name.
    EXPECT_EQ(xml->toString(), CBPublicationDate(comic).toXML(QStringLiteral("publicationdate")));
    EXPECT_TRUE(xml->toString().contains(QStringLiteral("march 1985")))
        << xml->toString().toStdString();
}

TEST_F(ComicTest, DatePartsOutOfRangeAreClearedOnSave)
{
    CBComic* comic = newComic();
    set(comic, "ReleaseMonth", Value(QStringLiteral("13")));
    set(comic, "ReleaseDay", Value(QStringLiteral("31")));
    set(comic, "PublicationMonth", Value(QStringLiteral("0")));
    set(comic, "PublicationDay", Value(QStringLiteral("32")));
    set(comic, "PublicationYear", Value(QStringLiteral("1985")));
    // Cleaning happens during the save, which must still succeed: 13 is dropped as a month and 32
    // as a day, while a day of 31 remains.
    ASSERT_TRUE(context().save());
    EXPECT_TRUE(comic->valueForKey(u"ReleaseMonth").toString().isEmpty());
    EXPECT_EQ(comic->valueForKey(u"ReleaseDay").toString(), QStringLiteral("31"));
    // A month of "0" is within the accepted range and survives, unlike 13.
    EXPECT_EQ(comic->valueForKey(u"PublicationMonth").toString(), QStringLiteral("0"));
    EXPECT_TRUE(comic->valueForKey(u"PublicationDay").toString().isEmpty());
    // The kept month 0 and the cleared day both appear as 0 in the sort text.
    EXPECT_EQ(comic->valueForKey(u"publicationDateSortString").toString(),
              QStringLiteral("1985-0-0"));
}

TEST_F(ComicTest, PublicationDateFromPartialParts)
{
    CBComic* comic = newComic();
    set(comic, "PublicationMonth", Value(QStringLiteral("3")));
    set(comic, "PublicationDay", Value(QStringLiteral("15")));
    EXPECT_TRUE(comic->publicationDate().isValid()); // year 0
    set(comic, "PublicationYear", Value(QStringLiteral("1985")));
    set(comic, "PublicationDay", Value());
    // A missing day counts as the first of the month, so 1985 and 3 give 1 March 1985. The
    // purchase date differs here, as it is invalid without a day.
    EXPECT_EQ(comic->publicationDate().date(), QDate(1985, 3, 1));
    set(comic, "PublicationMonth", Value());
    // The month has no such substitute, so a year alone gives no valid date.
    EXPECT_FALSE(comic->publicationDate().isValid());
}

TEST_F(ComicTest, CreditsByRoleAndTheirDropOperations)
{
    CBComic* comic = newComic();
    CBCreditPerson* stan = person(QStringLiteral("Stan Lee"));
    CBCreditPerson* jack = person(QStringLiteral("Jack Kirby"));
    // This credit goes through the selector name and a wrapped pointer, while the next two call
    // the methods directly, so both ways in are covered.
    ASSERT_TRUE(comic->perform(u"updateWriter:", {ref(stan)}));
    comic->updateArtist(jack);
    comic->updateWriter(jack);
    // New credits are ranked after the existing ones, as readers rank them.
    std::vector<qint64> ranks;
    for (const Object* credit : comic->Creators())
        ranks.push_back(credit->valueForKey(u"Rank").toInt());
    // Sorting removes any dependence on the order in which Creators() returns the records. What
    // matters is that three credits hold the ranks 1, 2 and 3 without gaps or repeats.
    std::sort(ranks.begin(), ranks.end());
    EXPECT_EQ(ranks, (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(comic->valueForKey(u"writerString").toString(),
              QStringLiteral("Stan Lee; Jack Kirby"));
    EXPECT_EQ(comic->valueForKey(u"artistString").toString(), QStringLiteral("Jack Kirby"));
    // The text has one entry per credit and not per person, so Jack Kirby appears twice, as artist
    // and as writer.
    EXPECT_EQ(comic->valueForKey(u"allCreatorsString").toString(),
              QStringLiteral("Stan Lee; Jack Kirby; Jack Kirby"));
    // Saving first puts the credits in the store, so the removal below has stored records to
    // delete.
    ASSERT_TRUE(context().save());

    // Dropping no person removes the role's records from the store, not only from the comic.
    comic->updateWriter(nullptr);
    ASSERT_TRUE(context().save());
    // Both writer credits are gone, and Jack Kirby's artist credit is the one left.
    EXPECT_EQ(comic->Creators().size(), 1);
    EXPECT_TRUE(comic->valueForKey(u"writerString").toString().isEmpty());
    FetchRequest all;
    all.entityName = QStringLiteral("Creator");
    // The count is optional. Falling back to -1 makes a failed count differ from a real result.
    EXPECT_EQ(context().count(all).value_or(-1), 1);
}

TEST_F(ComicTest, LinkStateOfPaperbacks)
{
    CBComic* comic = newComic();
    set(comic, "TAVID", Value(QStringLiteral("-999")));
    EXPECT_FALSE(comic->isLinked());
    set(comic, "TAVID", Value(QStringLiteral("77")));
    set(comic, "IsTPB", Value(true));
    // Without sections a paperback is judged by its own id, here "77".
    EXPECT_TRUE(comic->isLinked()); // no sections
    // The source comics are fresh and empty, so the sections bring no id of their own and the two
    // set below decide the outcome.
    auto* linked = CBComicStory::createTPBStoryFromComic(*newComic(), context());
    auto* never = CBComicStory::createTPBStoryFromComic(*newComic(), context());
    set(linked, "TAVID", Value(QStringLiteral("5")));
    set(never, "TAVID", Value(QStringLiteral("-999")));
    comic->addToMany(*comic->propertyNamed(u"Stories"), linked);
    comic->addToMany(*comic->propertyNamed(u"Stories"), never);
    // One section linked and one marked "-999" is not enough for the paperback to count as linked.
    // The marked section does not count as unlinked either, because the user chose to leave it.
    EXPECT_FALSE(comic->isLinked());
    EXPECT_FALSE(comic->hasUnlinkedSections());
    // Unlinking reaches down into the sections: the id "5" becomes "0", which unlike "-999" counts
    // as unlinked.
    comic->unlink();
    EXPECT_EQ(linked->TAVID(), QStringLiteral("0"));
    EXPECT_TRUE(comic->hasUnlinkedSections());
}

TEST_F(ComicTest, CoverNamesOfTheComicAndItsSeriesBackdrop)
{
    CBComic* comic = newComic();
    // The id is part of the file name, so it is fixed here to make the expected names predictable.
    comic->setUniqueID(7);
    set(comic, "Title", Value(QStringLiteral("The Amazing Spider-Man: Special Edition!")));
    // The name holds the id, a letter for the image kind and a shortened title in lower case, with
    // underscores for spaces and without the colon. This title is cut right after the "s" of
    // "Special".
    EXPECT_EQ(comic->generateImageFileName(1), QStringLiteral("7_f_the_amazing_spider-man_s.jpg"));
    auto* series = dynamic_cast<CBItem*>(named("Series", QStringLiteral("Batman")));
    series->setUniqueID(3);
    set(comic, "Series", ref(series));
    // Kind 5 is the series backdrop, so the name uses the series' id 3 and its name with the
    // capital kept, not the comic's id 7 and title.
    EXPECT_EQ(comic->generateImageFileName(5), QStringLiteral("3_d_Batman.jpg"));
    comic->saveLookupItemsBackdrop(QStringLiteral("3_d_Batman.jpg"));
    // The series stores its backdrop once its class declares one.
    if (series->classInfo().property(u"Backdrop")) {
        EXPECT_EQ(comic->valueForKey(u"seriesBackdropImageLocation").toString(),
                  fixture.environment.images + QStringLiteral("/3_d_Batman.jpg"));
    }
    set(comic, "PreviewArt", Value(QStringLiteral("7_p_x.jpg")));
    // The field holds a bare file name, and the getter puts the image folder in front.
    EXPECT_EQ(comic->frontCoverImageLocation(),
              fixture.environment.images + QStringLiteral("/7_p_x.jpg"));
    // Preview art serves for display but is not offered for upload, so this path stays empty.
    EXPECT_TRUE(comic->frontCoverImageLocationForUpload().isEmpty());
}

TEST_F(ComicTest, SectionFromAComicTakesOnlyWhatItLacks)
{
    CBComic* comic = newComic();
    set(comic, "Title", Value(QStringLiteral("Origins")));
    set(comic, "IssueNumber", Value(4));
    set(comic, "TAVID", Value(QStringLiteral("99")));
    set(comic, "Series", ref(named("Series", QStringLiteral("X"))));
    comic->addCharacter(named("CharacterPerson", QStringLiteral("A")));
    comic->addCharacter(named("CharacterPerson", QStringLiteral("B")));
    comic->updateWriter(person(QStringLiteral("X Writer")));
    comic->updateArtist(person(QStringLiteral("Y Artist")));

    // The section is made after the fields, characters and credits are set, since it copies what
    // the comic holds at the time of the call.
    CBComicStory* story = CBComicStory::createTPBStoryFromComic(*comic, context());
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->Title(), QStringLiteral("Origins"));
    EXPECT_EQ(story->TAVID(), QStringLiteral("99"));
    EXPECT_EQ(story->charactersString(), QStringLiteral("A; B"));
    EXPECT_EQ(story->creatorsString(), QStringLiteral("X Writer; Y Artist"));
    // The values are equal because the section refers to the same series record as the comic.
    EXPECT_EQ(story->valueForKey(u"Series"), comic->valueForKey(u"Series"));

    set(comic, "Title", Value(QStringLiteral("Changed")));
    // The update fills gaps only. The section already has a title, so "Changed" is not taken over,
    // and the two credits and two characters are not added a second time.
    story->updateFromComic(*comic);
    EXPECT_EQ(story->Title(), QStringLiteral("Origins"));
    EXPECT_EQ(story->Creators().size(), 2);
    EXPECT_EQ(story->Characters().size(), 2);
    ASSERT_TRUE(context().save());
}

TEST_F(ComicTest, DuplicateCopiesRecordsAndSections)
{
    CBComic* comic = newComic();
    set(comic, "Title", Value(QStringLiteral("Source")));
    set(comic, "Imprint", ref(named("Imprint", QStringLiteral("Vertigo"))));
    comic->updateWriter(person(QStringLiteral("W")));
    comic->addCharacter(named("CharacterPerson", QStringLiteral("C")));
    // The section is created after the writer and the character are added, so it carries its own
    // credit for "W", which the copy's section is checked for below.
    CBComicStory* story = CBComicStory::createTPBStoryFromComic(*comic, context());
    comic->addToMany(*comic->propertyNamed(u"Stories"), story);
    story->setRank(1);

    auto* copy = dynamic_cast<CBComic*>(CBItem::duplicate(*comic, context()));
    ASSERT_NE(copy, nullptr);
    // The copy needs an id of its own, while the imprint is a shared record that both comics point
    // to.
    EXPECT_NE(copy->uniqueID(), comic->uniqueID());
    EXPECT_EQ(copy->valueForKey(u"Imprint"), comic->valueForKey(u"Imprint"));
    EXPECT_EQ(copy->valueForKey(u"writerString").toString(), QStringLiteral("W"));
    EXPECT_EQ(copy->allCharacterString(), QStringLiteral("C"));
    ASSERT_EQ(copy->Stories().size(), 1);
    // The copy must have a section of its own. Pointing to the source's section would tie the two
    // comics together.
    EXPECT_NE(copy->rankedStories().front(), story);
    EXPECT_EQ(copy->rankedStories().front()->creatorsString(), QStringLiteral("W"));
    // The source keeps its own records.
    EXPECT_EQ(comic->Creators().size(), 1);
    ASSERT_TRUE(context().save());
}

TEST(IssueRuns, CompressedRunsAndNamedIssues)
{
    // Numeric entries are padded on the left to two characters, as in " 5", and the padding is
    // gone from the expected output.
    struct Case {
        QStringList entries;
        QStringList expected;
    };
    // Two neighbours already form a run, as in "7-8", and unsorted input with a repeat, 12, 12 and
    // 11, gives "11-12". In the last case "Annual" sits between 0 and 1 and breaks what would
    // otherwise be the run "0-1".
    const Case cases[] = {
        {{" 1", " 2", " 3", " 5", " 7", " 8"}, {"1-3", "5", "7-8"}},
        {{" 5"}, {"5"}},
        {{" 9", "10"}, {"9-10"}},
        {{"12", "12", "11"}, {"11-12"}},
        // A named issue sorts with value 0 but never joins a run.
        {{"Annual", " 1", " 2"}, {"Annual", "1-2"}},
        {{" 0", "Annual", " 1"}, {"0", "Annual", "1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBComic::generateSequences(c.entries), c.expected)
            << c.entries.join(u',').toStdString();
}

TEST_F(ComicTest, HaveOrWantByCollectionStatus)
{
    CBComic* comic = newComic();
    QStringList have, wanted;
    // The second number names the list that should receive the issue: 1 for owned, 2 for wanted, 0
    // for neither. Statuses 2 and 3 count as owned, 1 and 4 as wanted.
    const std::pair<qint64, int> statuses[] = {{2, 1}, {3, 1}, {1, 2}, {4, 2}, {0, 0}};
    for (auto [status, list] : statuses) {
        // The call appends to the lists it is given, so they have to be emptied between statuses.
        have.clear();
        wanted.clear();
        comic->setCollectionStatus(status);
        CBComic::determineHaveOrWant(*comic, have, wanted, Value(5), QString());
        // The number 5 is added as " 5", the padded form that the issue run test feeds to
        // generateSequences.
        EXPECT_EQ(have, list == 1 ? QStringList{" 5"} : QStringList{});
        EXPECT_EQ(wanted, list == 2 ? QStringList{" 5"} : QStringList{});
    }
    have.clear();
    comic->setCollectionStatus(2);
    // Without a number the extension alone is the entry. The second call has neither and must add
    // nothing, leaving "Annual" as the single entry.
    CBComic::determineHaveOrWant(*comic, have, wanted, Value(), QStringLiteral("Annual"));
    CBComic::determineHaveOrWant(*comic, have, wanted, Value(), QString());
    EXPECT_EQ(have, QStringList{"Annual"});
}

TEST_F(ComicTest, TradePaperbackMerge)
{
    // An empty list of comics yields null instead of an empty paperback.
    EXPECT_EQ(CBComic::mergeComicsIntoTPB(nullptr, {}, context()), nullptr);

    // The sources are filled unevenly so the result shows where each value came from. The first
    // has no series, so S2 from the second must win over S3, and the age exists on the third
    // alone.
    CBComic* first = newComic();
    CBComic* second = newComic();
    CBComic* third = newComic();
    set(first, "Title", Value(QStringLiteral("One")));
    set(second, "Title", Value(QStringLiteral("Two")));
    set(third, "Title", Value(QStringLiteral("Three")));
    set(second, "Series", ref(named("Series", QStringLiteral("S2"))));
    set(third, "Series", ref(named("Series", QStringLiteral("S3"))));
    set(third, "Age", ref(named("Age", QStringLiteral("Golden"))));
    set(first, "ReleaseYear", Value(QStringLiteral("2001")));
    // The second and third comics get complete dates, while the first keeps just the year 2001.
    // The merged year must be 2002, so the first comic's partial date is passed over even though
    // it comes earliest.
    for (auto [c, y] : {std::pair{second, "2002"}, std::pair{third, "2003"}}) {
        set(c, "ReleaseYear", Value(QString::fromLatin1(y)));
        set(c, "ReleaseMonth", Value(QStringLiteral("1")));
        set(c, "ReleaseDay", Value(QStringLiteral("2")));
    }
    // One person is credited as writer on two comics and as artist on one. After the merge the two
    // writer credits must become one, leaving two credits in total.
    first->updateWriter(person(QStringLiteral("P")));
    second->updateArtist(person(QStringLiteral("P")));
    second->updateWriter(person(QStringLiteral("P")));
    first->addCharacter(named("CharacterPerson", QStringLiteral("C")));
    second->addCharacter(named("CharacterPerson", QStringLiteral("C")));

    CBComic* tpb = CBComic::mergeComicsIntoTPB(nullptr, {first, second, third}, context());
    ASSERT_NE(tpb, nullptr);
    EXPECT_TRUE(tpb->IsTPB());
    const auto stories = tpb->rankedStories();
    // Stopping here on a wrong size protects the indexed reads that follow.
    ASSERT_EQ(stories.size(), 3u);
    EXPECT_EQ(stories[0]->Title(), QStringLiteral("One"));
    EXPECT_EQ(stories[2]->Title(), QStringLiteral("Three"));
    // Ranks start at 1 and follow the order of the comics passed in, so "One" has rank 1 and
    // "Three" rank 3.
    for (size_t i = 0; i < stories.size(); ++i)
        EXPECT_EQ(stories[i]->Rank(), qint64(i + 1));
    EXPECT_EQ(displayName(tpb, "Series"), QStringLiteral("S2"));
    EXPECT_EQ(displayName(tpb, "Age"), QStringLiteral("Golden"));
    EXPECT_EQ(tpb->valueForKey(u"ReleaseYear").toString(), QStringLiteral("2002"));
    // The person keeps both roles, each once.
    EXPECT_EQ(tpb->valueForKey(u"writerString").toString(), QStringLiteral("P"));
    EXPECT_EQ(tpb->valueForKey(u"artistString").toString(), QStringLiteral("P"));
    EXPECT_EQ(tpb->Creators().size(), 2);
    EXPECT_EQ(tpb->allCharacterString(), QStringLiteral("C"));
    // The merged comics are unchanged.
    EXPECT_EQ(second->Creators().size(), 2);
    EXPECT_FALSE(first->IsTPB());
    // The paperback, its sections and the source comics must also be accepted by the store
    // together.
    ASSERT_TRUE(context().save());
}

} // namespace
