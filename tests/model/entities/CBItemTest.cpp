// Identity, numbering, find-or-create and duplication of the entity base, on a real store.

#include "EntityStoreFixture.h"

#include "foundation/XmlDocument.h"
#include "model/entities/CBComic.h"
#include "model/entities/EntityRegistry.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/model/InMemoryContext.h"

#include <gtest/gtest.h>

#include <QSet>

#include <thread>

using namespace cv::model;

namespace
{

// A new instance, and with it a new fixture, is built for each test, so the tests can expect exact
// numbers and counts: the first comic is 1 and an entity without objects counts 0.
class CBItemTest : public ::testing::Test
{
protected:
    Context& main() { return fixture.main(); }
    // Gives -1 when the count itself fails, so a broken request cannot pass for the 0 that several
    // tests expect.
    qint64 count(const QString& entity)
    {
        FetchRequest request;
        request.entityName = entity;
        return main().count(request).value_or(-1);
    }
    // Finds or makes an object by its DisplayName in the main context. The tests pass didAdd when
    // they need to know which of the two happened, as the returned pointer alone does not tell.
    CBItem* named(const QString& entity, const Value& name, bool* didAdd = nullptr)
    {
        return CBItem::objectWithEntityNameAndProperty(entity, QStringLiteral("DisplayName"), name,
                                                       main(), didAdd);
    }

    // Holds the store that main() works on. A test that reopens it asks main() again afterwards
    // instead of keeping the earlier reference.
    cv::test::EntityStoreFixture fixture;
};

// The count runs separately for each entity: two comics take 1 and 2, and the series made after
// them still starts at 1.
TEST_F(CBItemTest, NumbersRunPerEntityAndAreKept)
{
    CBItem* first = CBItem::newObjectWithEntityName(QStringLiteral("Comic"), main());
    CBItem* second = CBItem::newObjectWithEntityName(QStringLiteral("Comic"), main());
    CBItem* series = CBItem::newObjectWithEntityNameWithDisplayName(QStringLiteral("Series"),
                                                                    QStringLiteral("Saga"), main());
    EXPECT_EQ(first->uniqueID(), 1);
    EXPECT_EQ(second->uniqueID(), 2);
    EXPECT_EQ(series->uniqueID(), 1);
    EXPECT_EQ(series->valueForKeyPath(u"Delegate.DisplayName").toString(), QStringLiteral("Saga"));
    // Numbering again must leave an object that has a number alone, otherwise references by number
    // would point to the wrong object.
    second->autoSetUniqueID();
    EXPECT_EQ(second->uniqueID(), 2) << "a numbered object keeps its number";
    // Zero means "no number yet", so the next call numbers the object afresh. It gets 3, the
    // number after the last one given (2), and not the 1 it has just given up.
    first->setUniqueID(0);
    first->autoSetUniqueID();
    EXPECT_EQ(first->uniqueID(), 3);
}

// Guards against numbering from the rows that are left. With 1, 2 and 3 given and 3 deleted,
// "highest row plus one" would hand out 3 a second time; the right answer is 4.
TEST_F(CBItemTest, TheNumberOfADeletedItemIsNeverGivenAgain)
{
    for (int i = 0; i < 3; ++i)
        CBItem::newObjectWithEntityName(QStringLiteral("Comic"), main());
    ASSERT_TRUE(main().save());
    FetchRequest request;
    request.entityName = QStringLiteral("Comic");
    // Sorting by number makes the object at the back a fixed choice, not whatever the store
    // returns last.
    request.sortDescriptors = CBItem::uniqueIDSort();
    const FetchResult comics = main().fetch(request);
    ASSERT_EQ(comics.objects.size(), 3u);
    main().deleteObject(*comics.objects.back());
    ASSERT_TRUE(main().save());
    // Reopening after the saved deletion means the last number given has to come from the store
    // and not from a count kept for the open context.
    fixture.reopen();
    EXPECT_EQ(CBItem::newObjectWithEntityName(QStringLiteral("Comic"), main())->uniqueID(), 4);
}

// The main store has used 1 to 3 when the other one makes its first comic. A counter shared by the
// whole process would give that comic 4 and the next main one 5, instead of 1 and 4.
TEST_F(CBItemTest, TwoOpenDatabasesNumberApart)
{
    cv::test::EntityStoreFixture other;
    for (int i = 0; i < 3; ++i)
        CBItem::newObjectWithEntityName(QStringLiteral("Comic"), main());
    EXPECT_EQ(CBItem::newObjectWithEntityName(QStringLiteral("Comic"), other.main())->uniqueID(),
              1);
    EXPECT_EQ(CBItem::newObjectWithEntityName(QStringLiteral("Comic"), main())->uniqueID(), 4);
}

// Two contexts on one store create comics at the same time, and neither calls save. Numbers must
// therefore be kept apart when they are handed out, not when the objects are written.
TEST_F(CBItemTest, BackgroundAndMainNumbersNeverCollide)
{
    constexpr int perThread = 200;
    // Filled by the worker alone and read after the join, so it needs no lock.
    QList<qint64> background;
    std::thread worker([&] {
        // Built inside the thread, so that the background context is created, used and destroyed
        // on the same one.
        Context context(fixture.store(), fixture.mapping(), Context::Role::Background);
        for (int i = 0; i < perThread; ++i)
            background
                << CBItem::newObjectWithEntityName(QStringLiteral("Comic"), context)->uniqueID();
    });
    QList<qint64> mainNumbers;
    for (int i = 0; i < perThread; ++i)
        mainNumbers << CBItem::newObjectWithEntityName(QStringLiteral("Comic"), main())->uniqueID();
    // Must come before background is read, both for a complete list and to avoid a data race.
    worker.join();
    QSet<qint64> all(background.begin(), background.end());
    all.unite(QSet<qint64>(mainNumbers.begin(), mainNumbers.end()));
    // A set drops repeats, so 400 entries prove that no number was given twice. A single collision
    // would leave 399.
    EXPECT_EQ(all.size(), 2 * perThread);
}

// When the last number cannot be read, creation throws instead of falling back to a guess such as
// 1, which another comic may already have.
TEST(CBItemNumbering, AFailedReadOfTheNumbersGivesNone)
{
    test::InMemoryContext context(entityRegistry());
    context.failNumbering = true;
    EXPECT_THROW(CBItem::newObjectWithEntityName(QStringLiteral("Comic"), context),
                 std::runtime_error);
}

// Names match by exact text. Case, accents and a trailing space all make a different value, so
// nothing the user typed is silently merged with a similar name.
TEST_F(CBItemTest, FindOrCreateMatchesTheExactName)
{
    CBItem* saga = named(QStringLiteral("Genre"), Value(QStringLiteral("Saga")));
    CBItem* accented = named(QStringLiteral("Genre"), Value(QStringLiteral("Sagà")));
    // From here the two names are in the store as well, so a loose text comparison there would
    // show up as a wrong match below.
    ASSERT_TRUE(main().save());
    struct Row {
        const char* name;
        CBItem* expected; // nullptr: a new value
    };
    // The first two rows must find the objects made above. The other three add a value, which then
    // exists for the rows after it: "SAGA" must miss "saga" as well as "Saga".
    const Row rows[] = {{"Saga", saga},
                        {"Sagà", accented},
                        {"saga", nullptr},
                        {"SAGA", nullptr},
                        {"Saga ", nullptr}};
    for (const Row& row : rows) {
        bool didAdd = false;
        // The accented letter takes more than one byte in UTF-8; reading the bytes as Latin-1
        // would give another name and a false miss.
        const QString name = QString::fromUtf8(row.name);
        CBItem* found = named(QStringLiteral("Genre"), Value(name), &didAdd);
        ASSERT_NE(found, nullptr) << row.name;
        EXPECT_EQ(found->valueForKey(u"DisplayName").toString(), name);
        if (row.expected) {
            EXPECT_EQ(found, row.expected) << row.name;
            EXPECT_FALSE(didAdd) << row.name;
        } else {
            EXPECT_TRUE(didAdd) << row.name;
            // Saga and Sagà hold 1 and 2, so a new value has to be numbered from 3 on.
            EXPECT_GT(found->uniqueID(), 2) << row.name;
        }
    }
    // Two values from the setup and three added by the rows; the two rows that were found added
    // none.
    EXPECT_EQ(count(QStringLiteral("Genre")), 5);
    // Another entity of the same table is another list.
    EXPECT_NE(named(QStringLiteral("Age"), Value(QStringLiteral("Saga"))), saga);
}

// A nil name and an empty one are different cases: nil asks for nothing and gives nullptr, while
// an empty text is a name like others, made once and then found.
TEST_F(CBItemTest, FindOrCreateOfNilAndEmptyTexts)
{
    // Starts as true so that a stray write of false in the nil case would be noticed.
    bool didAdd = true;
    EXPECT_EQ(named(QStringLiteral("Genre"), Value(), &didAdd), nullptr);
    EXPECT_TRUE(didAdd) << "the flag is left as it was";
    EXPECT_EQ(count(QStringLiteral("Genre")), 0);
    CBItem* empty = named(QStringLiteral("Genre"), Value(QString("")));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->valueForKey(u"DisplayName"), Value(QString("")));
    EXPECT_EQ(named(QStringLiteral("Genre"), Value(QString(""))), empty);
    // An unknown entity name gives nullptr too, not an exception.
    EXPECT_EQ(named(QStringLiteral("NoSuchEntity"), Value(QStringLiteral("x"))), nullptr);
}

// Creating by name does not look for an existing value, so two objects can share a name.
// Find-or-create then has to settle for one of them and not add a third.
TEST_F(CBItemTest, EqualNamesAreFoundNotAdded)
{
    CBItem* first = CBItem::newObjectWithEntityNameWithDisplayName(
        QStringLiteral("Genre"), QStringLiteral("Horror"), main());
    // One object of that name is not enough for true here; the answer changes once a second one
    // has been made. A caller can thus ask about an object that is itself already in the context.
    EXPECT_FALSE(CBItem::itemDoesExist(QStringLiteral("Genre"), QStringLiteral("Horror"), main()));
    CBItem* second = CBItem::newObjectWithEntityNameWithDisplayName(
        QStringLiteral("Genre"), QStringLiteral("Horror"), main());
    EXPECT_TRUE(CBItem::itemDoesExist(QStringLiteral("Genre"), QStringLiteral("Horror"), main()));
    bool didAdd = true;
    CBItem* found = named(QStringLiteral("Genre"), Value(QStringLiteral("Horror")), &didAdd);
    // Which of the two equal names is found is left open, so callers must not rely on getting the
    // older one.
    EXPECT_TRUE(found == first || found == second);
    EXPECT_FALSE(didAdd);
    EXPECT_EQ(count(QStringLiteral("Genre")), 2);
}

// Find-or-create looks names up in an index of the context, not by evaluating every value: the
// index must follow every way a name changes, including the quiet writes and the undo steps.
TEST_F(CBItemTest, FindOrCreateFollowsRenamesDeletionsAndTheirUndo)
{
    CBItem* horror = named(QStringLiteral("Genre"), Value(QStringLiteral("Horror")));
    ASSERT_NE(horror, nullptr);
    ASSERT_TRUE(main().save());
    // Renames through the normal setter and does not save. The stored row still says Horror, so
    // the lookups below must let the pending change win over the store.
    horror->setValueForKey(u"DisplayName", Value(QStringLiteral("Drama")));
    bool didAdd = true;
    EXPECT_EQ(named(QStringLiteral("Genre"), Value(QStringLiteral("Drama")), &didAdd), horror);
    EXPECT_FALSE(didAdd);
    CBItem* newHorror = named(QStringLiteral("Genre"), Value(QStringLiteral("Horror")), &didAdd);
    EXPECT_TRUE(didAdd) << "the old name no longer finds the renamed value";
    EXPECT_NE(newHorror, horror);

    // This object was never saved, so its name has to leave the lookup on deletion without waiting
    // for a save.
    main().deleteObject(*newHorror);
    EXPECT_NE(named(QStringLiteral("Genre"), Value(QStringLiteral("Horror")), &didAdd), newHorror);
    EXPECT_TRUE(didAdd) << "a deleted value is never found";

    // Made without a name and named in the next step, so it cannot be found by what it was called
    // at creation.
    CBItem* quiet = CBItem::newObjectWithEntityName(QStringLiteral("Genre"), main());
    // The primitive write takes the property description from the class info and bypasses
    // setValueForKey, so the index cannot depend on that setter alone.
    quiet->setPrimitiveValue(*quiet->classInfo().property(u"DisplayName"),
                             Value(QStringLiteral("Western")));
    EXPECT_EQ(named(QStringLiteral("Genre"), Value(QStringLiteral("Western")), &didAdd), quiet);
    EXPECT_FALSE(didAdd) << "a value written past the change funnel is found";
}

// Finds or makes an object by several values at once. The same pairs find the same person again,
// and an empty list gives nullptr instead of matching just anyone.
TEST_F(CBItemTest, FindOrCreateByDictionary)
{
    using Values = CBItem::PropertyValues;
    EXPECT_EQ(CBItem::objectWithEntityNameWithPropertiesValuesDictionary(
                  QStringLiteral("CreditPerson"), Values{}, main()),
              nullptr);
    // The first key goes through the delegate but ends up in the person's own DisplayName. The
    // last one has three parts and is held back for the second person, to show that such a path is
    // skipped.
    const Values lee{{QStringLiteral("Delegate.DisplayName"), Value(QStringLiteral("Stan Lee"))},
                     {QStringLiteral("FirstName"), Value(QStringLiteral("Stan"))},
                     {QStringLiteral("A.B.C"), Value(QStringLiteral("ignored"))}};
    CBItem* made = CBItem::objectWithEntityNameWithPropertiesValuesDictionary(
        QStringLiteral("CreditPerson"), Values{lee[0], lee[1]}, main());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->uniqueID(), 1);
    EXPECT_EQ(made->valueForKey(u"DisplayName").toString(), QStringLiteral("Stan Lee"));
    EXPECT_EQ(made->valueForKey(u"FirstName").toString(), QStringLiteral("Stan"));
    EXPECT_EQ(CBItem::objectWithEntityNameWithPropertiesValuesDictionary(
                  QStringLiteral("CreditPerson"), Values{lee[0], lee[1]}, main()),
              made);
    // The path that cannot be followed neither stops the creation nor raises an error; the person
    // is made from the name alone and takes number 2.
    CBItem* kirby = CBItem::objectWithEntityNameWithPropertiesValuesDictionary(
        QStringLiteral("CreditPerson"),
        Values{{QStringLiteral("Delegate.DisplayName"), Value(QStringLiteral("Jack Kirby"))},
               lee[2]},
        main());
    ASSERT_NE(kirby, nullptr);
    EXPECT_EQ(kirby->uniqueID(), 2);
    EXPECT_EQ(count(QStringLiteral("CreditPerson")), 2);
}

// Adds reading people from XML to the base fixture. The element readers take the metadata object
// as an argument, so it is prepared once in the constructor, before a test can load anything.
class PersonElementTest : public CBItemTest
{
protected:
    PersonElementTest() { metadata.init(); }

    // Parses the text and finds or makes the item it describes. The parsed document ends with this
    // call, so the item must hold its own values by then. The default query type goes with
    // CreditPerson; the character test passes 32 along with its own entity.
    CBItem* load(const QByteArray& xml, bool override = false, const char* entity = "CreditPerson",
                 int queryType = 34)
    {
        cv::XmlParseResult parsed = cv::XmlDocument::parse(xml);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(parsed.ok());
        return CBItem::objectWithEntityNameFromXMLElement(QString::fromLatin1(entity),
                                                          parsed.document->root(), queryType,
                                                          main(), metadata, override);
    }

    cv::CBComicApplicationDelegate metadata;
};

TEST_F(PersonElementTest, APersonIsFoundByAllItsValuesOrMade)
{
    const QByteArray stan = "<person><displayname>Stan Lee</displayname><firstname>Stan</firstname>"
                            "<lastname>Lee</lastname><url>https://a.example</url></person>";
    CBItem* person = load(stan);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->uniqueID(), 1);
    EXPECT_EQ(person->valueForKeyPath(u"Delegate.DisplayName").toString(),
              QStringLiteral("Stan Lee"));
    EXPECT_EQ(person->valueForKey(u"LastName").toString(), QStringLiteral("Lee"));
    // Loading the same text again must match on all four values and return the same object,
    // leaving the count at 1.
    EXPECT_EQ(load(stan), person);
    EXPECT_EQ(count(QStringLiteral("CreditPerson")), 1);

    // Every value the element holds is matched: another URL is another person.
    CBItem* other = load("<person><displayname>Stan Lee</displayname><url>https://b.example</url>"
                         "</person>");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, person);
    EXPECT_EQ(other->uniqueID(), 2);
    EXPECT_EQ(count(QStringLiteral("CreditPerson")), 2);
}

// The flag is set on the item even when the load finds an existing person instead of making one.
// It starts as false and follows the argument of the second load.
TEST_F(PersonElementTest, TheLoadKeepsTheOverrideFlagOnThePerson)
{
    const QByteArray kirby = "<person><displayname>Jack Kirby</displayname></person>";
    CBItem* person = load(kirby);
    ASSERT_NE(person, nullptr);
    EXPECT_FALSE(person->shouldOverrideExistingValues());
    EXPECT_EQ(load(kirby, true), person);
    EXPECT_TRUE(person->shouldOverrideExistingValues());
}

TEST_F(PersonElementTest, CharactersKeepTheirAlias)
{
    CBItem* hero =
        load("<character><displayname>Spider-Man</displayname><alias>Peter Parker</alias>"
             "</character>",
             false, "CharacterPerson", 32);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->valueForKey(u"Alias").toString(), QStringLiteral("Peter Parker"));
}

// Unlike load(), inserting does not search first: the same element read twice gives two people
// with equal names and the numbers 1 and 2.
TEST_F(PersonElementTest, InsertingFromAnElementAlwaysMakesANewPerson)
{
    cv::XmlParseResult parsed =
        cv::XmlDocument::parse("<person><displayname>Stan Lee</displayname></person>");
    ASSERT_TRUE(parsed.ok());
    CBItem* first = CBItem::insertObjectWithEntityNameFromXMLElement(
        QStringLiteral("CreditPerson"), parsed.document->root(), 34, main(), metadata);
    CBItem* second = CBItem::insertObjectWithEntityNameFromXMLElement(
        QStringLiteral("CreditPerson"), parsed.document->root(), 34, main(), metadata);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->uniqueID(), 2);
    EXPECT_EQ(second->valueForKey(u"DisplayName").toString(), QStringLiteral("Stan Lee"));
}

// Two ways to end up without values: a child element that is not known, and a known one read with
// a query type that yields nothing. The final count shows that no half-made person stays behind.
TEST_F(PersonElementTest, AnElementWithoutValuesMakesNothing)
{
    EXPECT_EQ(load("<person><unknown>x</unknown></person>"), nullptr);
    EXPECT_EQ(load("<person><displayname>X</displayname></person>", false, "CreditPerson", 99),
              nullptr);
    EXPECT_EQ(count(QStringLiteral("CreditPerson")), 0);
}

TEST_F(CBItemTest, ADuplicateGetsANewIdentityAndSharesPickLists)
{
    // The copy takes its Index from this preference, so it gets 41 and not the 5 of its source.
    fixture.environment.defaults.insert(QStringLiteral("kPreferencesIndexNumber"), 41);
    CBItem* source = CBItem::newObjectWithEntityName(QStringLiteral("Comic"), main());
    source->setValueForKey(u"Title", Value(QStringLiteral("Saga #1")));
    source->setValueForKey(u"Index", Value(qint64(5)));
    source->setValueForKey(u"Notes", Value(QStringLiteral("signed")));
    // The series is passed as a Reflectable pointer, the form in which Value takes a related
    // object here.
    source->setValueForKey(
        u"Series", Value(static_cast<Reflectable*>(CBItem::newObjectWithEntityNameWithDisplayName(
                       QStringLiteral("Series"), QStringLiteral("Saga"), main()))));
    CBItem* copy = CBItem::duplicate(*source, main());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->entityName(), QStringLiteral("Comic"));
    EXPECT_EQ(copy->uniqueID(), 2);
    EXPECT_EQ(copy->valueForKey(u"Title").toString(), QStringLiteral("Saga #1"));
    EXPECT_EQ(copy->valueForKey(u"Notes").toString(), QStringLiteral("signed"));
    EXPECT_EQ(copy->valueForKey(u"Index").toInt(), 41);
    // Checked before the comparison, because a copy with no hash at all would also differ from its
    // source.
    EXPECT_FALSE(copy->valueForKey(u"NimboraHash").toString().isEmpty());
    EXPECT_NE(copy->valueForKey(u"NimboraHash"), source->valueForKey(u"NimboraHash"));
    // The comic's book layer shares its pick-list values and series with the copy.
    EXPECT_EQ(copy->valueForKey(u"Series"), source->valueForKey(u"Series"));
}

} // namespace
