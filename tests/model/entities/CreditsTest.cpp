// Credits and character appearances: ranked lists, roles that follow renamed fields, merge
// comparison, the transient person texts (made when first read, not for every record loaded)
// and duplication.

#include "EntityStoreFixture.h"

#include "model/entities/CBCharacter.h"
#include "model/entities/CBCharacterPerson.h"
#include "model/entities/CBCreator.h"
#include "model/entities/CBCreditPerson.h"
#include "model/entities/RankedLists.h"
#include "registry/CBComicApplicationDelegate.h"

#include <gtest/gtest.h>

using namespace cv::model;
using namespace Qt::StringLiterals;

namespace
{

// Gives each test a fresh store and the field name metadata that roles are looked up in, with
// helpers that build records the way the tests need them: a person found by name, a credit linked
// to it, and the credit appended to an owner's ranked list. Tests that check saved data save,
// reopen the fixture and fetch again instead of using the earlier pointers.
class CreditsTest : public ::testing::Test
{
protected:
    CreditsTest()
    {
        metadata.init();
        metadata.initFieldNameMetadata();
    }
    // Asks the fixture at every call, so code that runs after reopen() gets the fixture's current
    // context.
    Context& main() { return fixture.main(); }
    CBItem* insert(const QString& entity)
    {
        return CBItem::newObjectWithEntityName(entity, main());
    }
    // Looks a person up by display name and makes one when there is none, so two credits for "Jane
    // Smith" share one person. The entity name and T must belong together, or the cast gives null.
    template <class T>
    T* person(const QString& entity, const QString& name)
    {
        return dynamic_cast<T*>(
            CBItem::objectWithEntityNameAndProperty(entity, u"DisplayName"_s, name, main()));
    }
    // The rank is not set here: appending links the credit to its owner and gives it the list's
    // count plus one. The owner may be a comic or a story in it.
    CBCreator* credit(CBItem* owner, const QString& name, int roleID)
    {
        auto* c = dynamic_cast<CBCreator*>(insert(u"Creator"_s));
        c->setValueForKey(u"CreditPerson", person<CBCreditPerson>(u"CreditPerson"_s, name));
        c->setValueForKey(u"RoleID", roleID);
        RankedLists::append(*owner, u"Creators", *c);
        return c;
    }
    // Writes each record as "name=rank" in the order the list is returned. Nothing is sorted here,
    // so comparing the result checks the list's order as well as its numbers.
    QStringList names(const Object& owner, QStringView list)
    {
        QStringList result;
        for (const Reflectable* r : owner.valueForKey(list).toObjects())
            result << r->valueForKey(u"DisplayName").toString() + QLatin1Char('=') +
                          r->valueForKey(u"Rank").toString();
        return result;
    }
    // Null unless the store holds exactly one comic. Callers dereference the result at once, so
    // they must have saved just one.
    Object* onlyComic()
    {
        FetchRequest request;
        request.entityName = u"Comic"_s;
        const FetchResult result = main().fetch(request);
        return result.objects.size() == 1 ? result.objects.front() : nullptr;
    }

    cv::test::EntityStoreFixture fixture;
    cv::CBComicApplicationDelegate metadata;
};

TEST_F(CreditsTest, ReadersAppendWithCountPlusOneAndMovesRenumberOneToN)
{
    CBItem* comic = insert(u"Comic"_s);
    for (const QString& name : {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s})
        credit(comic, name, 1);
    EXPECT_EQ(names(*comic, u"Creators"),
              (QStringList{u"A=1"_s, u"B=2"_s, u"C=3"_s, u"D=4"_s, u"E=5"_s}));
    // Takes the row at index 3, which is D, and puts it at index 1, before B. The ranks are then
    // renumbered from 1 to 5, so B and C move up by one while A and E keep theirs.
    RankedLists::moveRows(*comic, u"Creators", {3}, 1);
    EXPECT_EQ(names(*comic, u"Creators"),
              (QStringList{u"A=1"_s, u"D=2"_s, u"B=3"_s, u"C=4"_s, u"E=5"_s}));
    // After reopening, the list is built from the stored records, so the new order must have been
    // saved in the ranks and not only kept in memory.
    ASSERT_TRUE(main().save());
    fixture.reopen();
    EXPECT_EQ(names(*onlyComic(), u"Creators"),
              (QStringList{u"A=1"_s, u"D=2"_s, u"B=3"_s, u"C=4"_s, u"E=5"_s}));
}

TEST_F(CreditsTest, RankHundredSortsAfterNinetyNine)
{
    // 101 records take the ranks past two digits. Compared as text, "100" would sort before "99";
    // the checks at indexes 98 to 100 need numeric order.
    CBItem* comic = insert(u"Comic"_s);
    for (int i = 0; i < 101; ++i) {
        auto* appearance = dynamic_cast<CBCharacter*>(insert(u"Character"_s));
        appearance->setValueForKey(
            u"CharacterPerson",
            person<CBCharacterPerson>(u"CharacterPerson"_s, u"Hero %1"_s.arg(i + 1)));
        RankedLists::append(*comic, u"Characters", *appearance);
    }
    ASSERT_TRUE(main().save());
    fixture.reopen();
    const QStringList list = names(*onlyComic(), u"Characters");
    ASSERT_EQ(list.size(), 101);
    EXPECT_EQ(list[98], u"Hero 99=99"_s);
    EXPECT_EQ(list[99], u"Hero 100=100"_s);
    EXPECT_EQ(list[100], u"Hero 101=101"_s);
}

TEST_F(CreditsTest, TheRoleFollowsTheUsersNameOfTheRoleField)
{
    CBCreator* c = credit(insert(u"Comic"_s), u"Jane Smith"_s, 1);
    EXPECT_EQ(c->role(metadata), u"Writer"_s);
    // The credit stores only the role's number. Renaming the field under key 401 therefore changes
    // the text of role 1 without touching the record.
    metadata.setFieldNameMetadataForKey(u"401"_s, u"Author"_s);
    EXPECT_EQ(c->role(metadata), u"Author"_s);
    // Moves the credit off role 1 first, so that the 1 read back can only come from setRole
    // finding "Author" among the current field names.
    c->setValueForKey(u"RoleID", 2);
    c->setRole(u"Author"_s, metadata);
    EXPECT_EQ(c->valueForKey(u"RoleID").toInt(), 1);
    // A name that matches no role clears the number instead of keeping the old one. A number
    // without a role, such as 99, reads as a null text.
    c->setRole(u"Nobody"_s, metadata);
    EXPECT_TRUE(c->valueForKey(u"RoleID").isNil());
    EXPECT_TRUE(c->role(metadata).isNull());
    c->setValueForKey(u"RoleID", 99);
    EXPECT_TRUE(c->role(metadata).isNull());
}

TEST_F(CreditsTest, MergeComparisonWantsPersonRoleAndOwner)
{
    CBItem* comic = insert(u"Comic"_s);
    CBItem* story = insert(u"ComicStory"_s);
    // The story belongs to the comic, yet a credit on the story does not match the same credit on
    // the comic: the direct owners are compared, not the comic both lead to.
    story->setValueForKey(u"Comic", comic);
    CBCreator* writer = credit(comic, u"Jane Smith"_s, 1);
    CBCreator* artist = credit(comic, u"Jane Smith"_s, 2);
    CBCreator* again = credit(comic, u"Jane Smith"_s, 1);
    CBCreator* other = credit(insert(u"Comic"_s), u"Jane Smith"_s, 1);
    CBCreator* onSection = credit(story, u"Jane Smith"_s, 1);
    CBCreator* sectionAgain = credit(story, u"Jane Smith"_s, 1);
    EXPECT_FALSE(writer->compareForMerge(*artist));
    EXPECT_TRUE(writer->compareForMerge(*again));
    EXPECT_FALSE(writer->compareForMerge(*other));
    EXPECT_FALSE(writer->compareForMerge(*onSection));
    EXPECT_TRUE(onSection->compareForMerge(*sectionAgain));
    // The same comparison reached by its method name, with the argument and the result passed as
    // Values.
    EXPECT_EQ(writer->perform(u"compareForMerge:", {Value(again)}).value().toBool(), true);

    auto appearance = [&](CBItem* owner) {
        auto* a = dynamic_cast<CBCharacter*>(insert(u"Character"_s));
        a->setValueForKey(u"CharacterPerson",
                          person<CBCharacterPerson>(u"CharacterPerson"_s, u"Comet"_s));
        RankedLists::append(*owner, u"Characters", *a);
        return a;
    };
    CBCharacter* onItem = appearance(comic);
    EXPECT_FALSE(onItem->compareForMerge(*appearance(story)));
    EXPECT_TRUE(onItem->compareForMerge(*appearance(comic)));
}

TEST_F(CreditsTest, PersonTextsAndValuesGoThroughTheRecord)
{
    CBCreator* c = credit(insert(u"Comic"_s), u"Jane Smith"_s, 1);
    c->setFirstName(u"Jane"_s);
    c->setLastName(u"Smith"_s);
    // The names were set through the credit but are stored on its person, which builds "Smith,
    // Jane" from them.
    EXPECT_EQ(c->SortName(), u"Smith, Jane"_s) << "the person recomputes its sort name";
    // The preference must be set before loadTransients(), which makes the shown text anew in the
    // order then in force. Saving turns "Smith, Jane" back into the display name "Jane Smith"
    // before looking for the person.
    fixture.environment.defaults.insert(u"kPreferencesShowLastFirstName"_s, 1);
    c->loadTransients();
    EXPECT_EQ(c->valueForKey(u"creditPersonString").toString(), u"Smith, Jane"_s);
    EXPECT_EQ(c->saveCreditString(), u"Jane Smith"_s) << "finds the same person again";
    EXPECT_EQ(c->valueForKey(u"PersonUniqueID").toString(),
              QString::number(c->Person()->uniqueID()));

    // With no person linked there is nothing to hold a first name. The setter is still callable,
    // and the reads give null or nil.
    auto* lonely = dynamic_cast<CBCreator*>(insert(u"Creator"_s));
    lonely->setFirstName(u"X"_s);
    EXPECT_TRUE(lonely->DisplayName().isNull());
    EXPECT_TRUE(lonely->valueForKey(u"PersonUniqueID").isNil());

    auto* a = dynamic_cast<CBCharacter*>(insert(u"Character"_s));
    a->setValueForKey(u"CharacterPerson",
                      person<CBCharacterPerson>(u"CharacterPerson"_s, u"Comet"_s));
    a->setAlias(u"Comet"_s);
    a->setThe(u"The"_s);
    EXPECT_EQ(a->Person()->The(), u"The"_s);
    EXPECT_EQ(a->valueForKey(u"Alias").toString(), u"Comet"_s);
}

TEST_F(CreditsTest, ADuplicateKeepsPersonRoleRankAndOwnerUntilMoved)
{
    CBItem* comic = insert(u"Comic"_s);
    CBCreator* source = credit(comic, u"Jane Smith"_s, 3);
    // The copy is a new record with its own number but points to the same person. It keeps rank 1
    // as well, since duplicating does not append it to the list and so does not renumber it.
    CBItem* copy = CBItem::duplicate(*source, main());
    EXPECT_NE(copy->uniqueID(), source->uniqueID());
    EXPECT_EQ(copy->valueForKey(u"RoleID").toInt(), 3);
    EXPECT_EQ(copy->valueForKey(u"Rank").toInt(), 1);
    EXPECT_EQ(copy->valueForKey(u"CreditPerson").toObject(), source->Person());
    EXPECT_EQ(copy->valueForKey(u"BaseBookCollectible").toObject(), comic);
    CBItem* other = insert(u"Comic"_s);
    // A credit has one owner, so adding the copy to another comic's list also takes it out of the
    // first comic's, which is left with the source alone.
    other->addToMany(*other->propertyNamed(u"Creators"), copy);
    EXPECT_EQ(copy->collectible(), other);
    EXPECT_EQ(comic->valueForKey(u"Creators").toObjects().size(), 1);
}

// Loading every comic's credits and character appearances, as a rebuilt search text or a cleared
// list does, reads no record's shown person text, so the name order is not read for each
// record; a text read afterwards is the person's name in the user's order, and typed over it
// the shown name typed again is no change.
TEST_F(CreditsTest, LoadedRecordsMakeTheirPersonTextsWhenFirstRead)
{
    constexpr int kComics = 4;
    for (int i = 0; i < kComics; ++i) {
        CBItem* comic = insert(u"Comic"_s);
        CBCreator* c = credit(comic, u"Jane Smith"_s, 1);
        c->setFirstName(u"Jane"_s);
        c->setLastName(u"Smith"_s);
        auto* a = dynamic_cast<CBCharacter*>(insert(u"Character"_s));
        a->setValueForKey(u"CharacterPerson",
                          person<CBCharacterPerson>(u"CharacterPerson"_s, u"Comet"_s));
        RankedLists::append(*comic, u"Characters", *a);
    }
    ASSERT_TRUE(main().save());
    fixture.reopen();
    fixture.environment.defaults.insert(u"kPreferencesShowLastFirstName"_s, 1);
    // A reference, so the checks below see every read counted after this point. It is set to zero
    // because building the records may already have read the preference.
    int& nameOrderReads = fixture.environment.defaultReads[u"kPreferencesShowLastFirstName"_s];
    nameOrderReads = 0;

    FetchRequest request;
    request.entityName = u"Comic"_s;
    std::vector<Object*> records;
    for (Object* comic : main().fetch(request).objects)
        for (const char* list : {"Creators", "Characters"})
            for (Reflectable* record : comic->valueForKey(QString::fromLatin1(list)).toObjects())
                records.push_back(dynamic_cast<Object*>(record));
    // Four comics with one credit and one appearance each give 8 records. This guards the zero
    // below, which would also hold if nothing had been loaded.
    ASSERT_EQ(records.size(), size_t(2 * kComics));
    EXPECT_EQ(nameOrderReads, 0) << "for " << records.size() << " records loaded";

    struct Shown {
        const char* entity;
        const char* key;
        QString text;
    };
    const Shown shown[] = {{"Creator", "creditPersonString", u"Smith, Jane"_s},
                           {"Character", "characterPersonString", u"Comet"_s}};
    for (const Shown& s : shown) {
        // Takes the first record of the entity from the front of the list; the edit below depends
        // on this choice.
        const auto record = std::find_if(records.begin(), records.end(), [&](Object* r) {
            return r->entityName() == QLatin1String(s.entity);
        });
        ASSERT_NE(record, records.end()) << s.entity;
        EXPECT_EQ((*record)->valueForKey(QString::fromLatin1(s.key)).toString(), s.text) << s.entity;
    }
    // Two texts were made, so at most one read of the preference for each is allowed.
    EXPECT_LE(nameOrderReads, 2);

    // The first access of another credit is a write: the shown name typed again is no change.
    auto* typed = dynamic_cast<CBCreator*>(*std::find_if(
        records.rbegin(), records.rend(), [](Object* r) { return r->entityName() == u"Creator"; }));
    // The search runs from the back and so finds the last comic's credit, not the one whose text
    // was read above. Its text has not been asked for yet when the edit begins.
    ASSERT_NE(typed, nullptr);
    // Changes are recorded only between the start and the end of an edit, so without this call the
    // first check would pass for the wrong reason and the second would fail.
    typed->prepareItemForBeginEdit();
    typed->setValueForKey(u"creditPersonString", Value(u"Smith, Jane"_s));
    EXPECT_TRUE(typed->transientChanged().isEmpty());
    typed->setValueForKey(u"creditPersonString", Value(u"Doe, John"_s));
    EXPECT_EQ(typed->transientChanged(), QStringList({u"creditPersonString"_s}));
    // The surname-first text is turned round before it is saved: "Doe, John" becomes the display
    // name "John Doe".
    EXPECT_EQ(typed->saveCreditString(), u"John Doe"_s);
}

} // namespace
