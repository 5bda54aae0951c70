// Persons, characters, owners, loaners and loans on a real store.

#include "EntityStoreFixture.h"

#include "foundation/XmlDocument.h"
#include "model/entities/CBCharacterPerson.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBCreditPerson.h"
#include "model/entities/CBLoan.h"
#include "model/entities/CBLoaner.h"
#include "model/entities/CBOwner.h"

#include <gtest/gtest.h>

using namespace cv::model;
using namespace Qt::StringLiterals;

namespace
{

class PersonsAndLoansTest : public ::testing::Test
{
protected:
    PersonsAndLoansTest()
    {
        fixture.environment.defaults.insert(u"kPreferencesTitleSort"_s,
                                            QStringList{u"the"_s, u"a"_s});
    }
    Context& main() { return fixture.main(); }
    template <class T>
    T* person(const QString& entity, const QString& name)
    {
        return dynamic_cast<T*>(
            CBItem::objectWithEntityNameAndProperty(entity, u"DisplayName"_s, name, main()));
    }
    CBItem* insert(const QString& entity)
    {
        return CBItem::newObjectWithEntityName(entity, main());
    }
    // Links a new loan in both places an item keeps loans: as its current loan and in its history.
    // Returning a loan clears the first and leaves the second, so tests need both set. A second
    // call for the same item replaces the current loan, while the earlier one stays in the
    // history.
    CBLoan* loan(CBLoaner* loaner, CBItem* item)
    {
        auto* l = dynamic_cast<CBLoan*>(insert(u"Loan"_s));
        l->setValueForKey(u"Loaner", loaner);
        item->setValueForKey(u"LastLoan", l);
        item->addToMany(*item->propertyNamed(u"LoanHistory"), l);
        return l;
    }
    // Changes a preference in the middle of a test. Texts computed on request follow it at once;
    // stored fields keep their value until something generates them again.
    void setting(const QString& key, const QVariant& value)
    {
        fixture.environment.defaults.insert(key, value);
    }

    cv::test::EntityStoreFixture fixture;
};

TEST_F(PersonsAndLoansTest, PersonsSplitTheirNamesAndSortByLastName)
{
    auto* stan = person<CBCreditPerson>(u"CreditPerson"_s, u"Stan Lee"_s);
    EXPECT_EQ(stan->SortName(), u"Stan Lee"_s) << "find-or-create sorts by the typed name";
    stan->generateFieldsFromDisplayName();
    EXPECT_EQ(stan->FirstName(), u"Stan"_s);
    EXPECT_EQ(stan->LastName(), u"Lee"_s);
    // The sort text is built from the split name, last name first: "Stan Lee" gives "Lee, Stan".
    EXPECT_EQ(stan->valueForKey(u"theSortName").toString(), u"Lee, Stan"_s);
    EXPECT_EQ(stan->DisplayNameOrFirstLastName(), u"Stan Lee"_s);
    setting(u"kPreferencesShowLastFirstName"_s, 1);
    EXPECT_EQ(stan->DisplayNameOrFirstLastName(), u"Lee, Stan"_s);
    // The letter comes from the last name, L for Lee, not from the S that starts the display name.
    EXPECT_EQ(stan->folderFirstLetter(), u"L"_s);
    // The text is split at the comma into last and first name, the same form the getter returns
    // under this setting.
    stan->setDisplayNameOrFirstLastName(u"Kirby, Jack"_s);
    EXPECT_EQ(stan->LastName(), u"Kirby"_s);
    EXPECT_EQ(stan->FirstName(), u"Jack"_s);
    EXPECT_EQ(stan->DisplayName(), u"Stan Lee"_s) << "the display name is left alone";

    // The article goes into a field of its own. The one word left, "Edge", becomes the last name
    // and the first name stays empty, so the sort name is "Edge, The".
    auto* edge = person<CBCreditPerson>(u"CreditPerson"_s, u"The Edge"_s);
    edge->generateFieldsFromDisplayName();
    EXPECT_EQ(edge->The(), u"The"_s);
    EXPECT_EQ(edge->SortName(), u"Edge, The"_s);
    EXPECT_EQ(edge->LastFirstName(), u"The Edge"_s) << "without a first name";
    EXPECT_EQ(edge->LastNameOrSortNameIfEmpty(), u"Edge"_s);
    // With this setting the sort string is the display name as it stands, with the article still
    // in front.
    setting(u"kPreferencesSortOnPersonDisplayName"_s, true);
    EXPECT_EQ(edge->sortString(), u"The Edge"_s);
}

TEST_F(PersonsAndLoansTest, CharactersFollowTheNameMode)
{
    // The text before the parentheses becomes the alias, and the text inside them is split into
    // first and last name. Mode 1 then puts the alias first in the sort name, with the real name
    // reversed inside the parentheses.
    auto* comet = person<CBCharacterPerson>(u"CharacterPerson"_s, u"Comet (Anna Berg)"_s);
    setting(u"kPreferencesAutoGenerateCharacterName"_s, 1);
    comet->generateFieldsFromDisplayName();
    EXPECT_EQ(comet->Alias(), u"Comet"_s);
    EXPECT_EQ(comet->FirstName(), u"Anna"_s);
    EXPECT_EQ(comet->LastName(), u"Berg"_s);
    EXPECT_EQ(comet->SortName(), u"Comet (Berg, Anna)"_s);

    // The sort text is computed by the mode in force, the stored sort name is not read.
    setting(u"kPreferencesAutoGenerateCharacterName"_s, 2);
    EXPECT_EQ(comet->valueForKey(u"theSortName").toString(), u"Berg, Anna (Comet)"_s);
    // Mode 2 puts the real name first and the alias in parentheses. The display name keeps the
    // order "Anna Berg", while the sort text above turns it into "Berg, Anna".
    comet->generateDisplayNameFromFields();
    EXPECT_EQ(comet->DisplayName(), u"Anna Berg (Comet)"_s);
    setting(u"kPreferencesAutoGenerateCharacterName"_s, 9);
    comet->updateSortName();
    EXPECT_EQ(comet->SortName(), u"Comet (Berg, Anna)"_s) << "an unknown mode stores nothing";
    // For an unknown mode the computed sort text equals the display name generated under mode 2,
    // not the stored sort name, which still dates from mode 1.
    EXPECT_EQ(comet->theSortName(), u"Anna Berg (Comet)"_s);
    EXPECT_EQ(comet->generatedRealName(), u"Berg, Anna"_s);
}

TEST_F(PersonsAndLoansTest, UseCountsOfPersonKinds)
{
    auto* writer = person<CBCreditPerson>(u"CreditPerson"_s, u"Jane Smith"_s);
    auto* hero = person<CBCharacterPerson>(u"CharacterPerson"_s, u"Comet"_s);
    auto* owner = person<CBOwner>(u"Owner"_s, u"Me"_s);
    auto* friendly = person<CBLoaner>(u"Loaner"_s, u"Pat"_s);
    CBItem* comic = insert(u"Comic"_s);
    CBItem* other = insert(u"Comic"_s);
    CBItem* story = insert(u"ComicStory"_s);
    story->setValueForKey(u"Comic", comic);
    // One credit record attached to an item and to a section counts twice.
    CBItem* credit = insert(u"Creator"_s);
    credit->setValueForKey(u"CreditPerson", writer);
    credit->setValueForKey(u"BaseBookCollectible", comic);
    credit->setValueForKey(u"Story", story);
    // The appearance is linked to the story alone, so the character counts once, although the
    // story belongs to a comic.
    CBItem* appearance = insert(u"Character"_s);
    appearance->setValueForKey(u"CharacterPerson", hero);
    appearance->setValueForKey(u"Story", story);
    comic->setValueForKey(u"Owner", owner);
    other->setValueForKey(u"Owner", owner);
    loan(friendly, comic)->returnLoan();
    loan(friendly, other);
    ASSERT_TRUE(main().save());
    // The counts are asked of a freshly opened store, so they rest on what was saved. Each person
    // is looked up again by name instead of through the pointers obtained before the reopen.
    fixture.reopen();

    EXPECT_EQ(person<CBCreditPerson>(u"CreditPerson"_s, u"Jane Smith"_s)->used(), 2);
    EXPECT_EQ(person<CBCharacterPerson>(u"CharacterPerson"_s, u"Comet"_s)->used(), 1);
    EXPECT_EQ(person<CBOwner>(u"Owner"_s, u"Me"_s)->used(), 2);
    EXPECT_EQ(person<CBLoaner>(u"Loaner"_s, u"Pat"_s)->valueForKey(u"used").toInt(), 2)
        << "a returned loan still counts";
}

TEST_F(PersonsAndLoansTest, OverdueAndReturnDates)
{
    auto* pat = person<CBLoaner>(u"Loaner"_s, u"Pat"_s);
    CBItem* comic = insert(u"Comic"_s);
    CBLoan* open = loan(pat, comic);
    const QDateTime now = fixture.environment.clock;
    EXPECT_FALSE(open->isOverdue()) << "no due date";
    // The due date is compared with the clock to the moment, not by day: a minute earlier is
    // overdue and a minute later is not, though the earlier one falls on the same day as the
    // clock.
    open->setDueDate(now.addSecs(-60));
    EXPECT_TRUE(open->isOverdue());
    open->setDueDate(now.addSecs(60));
    EXPECT_FALSE(open->isOverdue());
    EXPECT_FALSE(open->isReturned());

    open->setDueDate(now.addSecs(-60));
    // Returning stamps the loan with the clock's time and clears the item's current loan, but
    // keeps the loan in the history.
    open->returnLoan();
    EXPECT_TRUE(open->isReturned());
    EXPECT_EQ(open->ReturnDate(), now);
    EXPECT_TRUE(open->isOverdue()) << "the test does not look at the return date";
    EXPECT_EQ(comic->valueForKey(u"LastLoan").toObject(), nullptr);
    EXPECT_TRUE(comic->valueForKey(u"LoanHistory").toObjects().contains(open));

    // A loan only in the history touches no item when returned.
    CBLoan* next = loan(pat, comic);
    auto* old = dynamic_cast<CBLoan*>(insert(u"Loan"_s));
    comic->addToMany(*comic->propertyNamed(u"LoanHistory"), old);
    old->returnLoan();
    EXPECT_EQ(comic->valueForKey(u"LastLoan").toObject(), next);

    // The due date lies 60 seconds before the clock and the return date is the clock itself; both
    // fall on January 2, 2024.
    EXPECT_EQ(open->dueDateSortString(), u"2024-01-02"_s);
    EXPECT_EQ(open->returnDateString(), u"Tuesday, January 2, 2024"_s);
    EXPECT_TRUE(next->dueDateSortString().isEmpty());
    // A missing date gives an empty string that is not null, a difference QString keeps.
    EXPECT_FALSE(next->dueDateSortString().isNull());
}

TEST_F(PersonsAndLoansTest, LoanTextsAndLoanerAddresses)
{
    auto* pat = person<CBLoaner>(u"Loaner"_s, u"Pat"_s);
    CBLoan* l = loan(pat, insert(u"Comic"_s));
    EXPECT_TRUE(l->loanDescription().isEmpty());
    // The description stays empty until this call, even though the loaner is already set. The
    // email set afterwards shows up without a second call.
    l->loadTransients();
    EXPECT_EQ(l->loanDescription(), u"Pat"_s);
    pat->setEmail(u"pat@example.org"_s);
    EXPECT_EQ(l->loanDescription(), u"Pat (pat@example.org)"_s);
    EXPECT_EQ(l->keyPathsNeedsObserving(), QStringList{u"loanerString"_s});

    // Of the two email elements the later one wins, and its &amp; arrives as a plain ampersand.
    const cv::XmlParseResult doc = cv::XmlDocument::parse(
        "<loanedto><email>a@x</email><email>b&amp;c@x</email><address>Main St</address>"
        "</loanedto>");
    // The document is dereferenced on the next line, so a failed parse has to end the test here.
    ASSERT_TRUE(doc.ok());
    pat->parseLoaner(doc.document->root());
    EXPECT_EQ(pat->Email(), u"b&c@x"_s);
    EXPECT_EQ(pat->Address(), u"Main St"_s);
    const cv::XmlParseResult none = cv::XmlDocument::parse("<loanedto/>");
    pat->parseLoaner(none.document->root());
    EXPECT_EQ(pat->Email(), u"b&c@x"_s) << "absent children leave the fields";

    // The copy refers to the same loaner object, not to a duplicate of it, and has its loaner text
    // without the test loading it.
    CBItem* copy = CBItem::duplicate(*l, main());
    EXPECT_EQ(copy->valueForKey(u"Loaner").toObject(), pat);
    EXPECT_EQ(copy->valueForKey(u"loanerString").toString(), u"Pat"_s);
}

} // namespace
