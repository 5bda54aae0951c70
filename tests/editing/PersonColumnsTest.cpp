// The person tables' columns as data, what a cell writes, and the completions a cell offers
// from the store.

#include "editing/PersonColumns.h"
#include "editing/EditStoreFixture.h"
#include "editing/LazyPersonList.h"

#include <gtest/gtest.h>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using PersonColumns::EditType;

// Checks column lookup and the write decided for an edited cell, then the suggestions given for
// typed text. The column checks need no store; the two later tests fill a fresh one with
// CreditPerson records before asking for matches. PersonCellCompletion draws on either a column's
// entity in the store or a fixed list handed to it, while LazyPersonList keeps what it fetched, so
// the order of the typed texts in its test matters.
TEST(PersonColumnsTest, TablesAreBuiltFromKeysWithRemoveLast)
{
    EXPECT_EQ(PersonColumns::comicColumns().size(), 13);
    EXPECT_EQ(PersonColumns::headers(PersonColumns::creditColumnKeys()),
              (QStringList{u""_s, u""_s, u"Role"_s, u"Display Name"_s, u"First Name"_s,
                           u"Last Name"_s, u"Sort Name"_s, u"ID"_s, u""_s}));
    EXPECT_EQ(PersonColumns::characterColumnKeys().at(2), u"DisplayName"_s);
    EXPECT_EQ(PersonColumns::column(u"EditCreator"_s).buttonTag, 6);
    EXPECT_EQ(PersonColumns::column(u"EditCharacter"_s).buttonTag, 2);
    // An unknown key gives back a blank column, with no edit type and an empty key, rather than an
    // error.
    EXPECT_EQ(PersonColumns::column(u"Nope"_s).editType, EditType::None);
    EXPECT_TRUE(PersonColumns::column(u"Nope"_s).key.isEmpty());

    // A required column keeps its value when emptied; others take the empty text.
    EXPECT_EQ(PersonColumns::cellWrite(PersonColumns::column(u"Role"_s), u""_s), std::nullopt);
    EXPECT_EQ(PersonColumns::cellWrite(PersonColumns::column(u"DisplayName"_s), u""_s),
              std::nullopt);
    // The two empty-looking results differ: nullopt means leave the cell alone, while an empty
    // text is a real write that clears it.
    EXPECT_EQ(PersonColumns::cellWrite(PersonColumns::column(u"Alias"_s), u""_s), u""_s);
    EXPECT_EQ(PersonColumns::cellWrite(PersonColumns::column(u"Role"_s), u"Inker"_s), u"Inker"_s);
}

TEST(PersonCellCompletionTest, MatchesSortedWithTheExactNameFirst)
{
    test::EditStoreFixture store;
    for (const QString& name :
         {u"Stanley Kubrick"_s, u"Jack Kirby"_s, u"Stan"_s, u"stan lee"_s, u"Bastian"_s})
        model::CBItem::objectWithEntityNameAndProperty(u"CreditPerson"_s, u"DisplayName"_s,
                                                       model::Value(name), store.main());
    // The column is a copy, so turning it into a pick list over CreditPerson leaves the shared
    // definition as it was.
    PersonColumns::Column names = PersonColumns::column(u"DisplayName"_s);
    names.editType = EditType::PickList;
    names.editEntity = u"CreditPerson"_s;
    const PersonCellCompletion completion(names, &store.main());
    // Matching ignores case and looks inside the name, so "st" finds "Bastian" but not "Jack
    // Kirby". Sorting ignores case too; otherwise "stan lee" would come after "Stanley Kubrick".
    EXPECT_EQ(completion.completions(u"st"_s),
              (QStringList{u"Bastian"_s, u"Stan"_s, u"stan lee"_s, u"Stanley Kubrick"_s}));
    EXPECT_EQ(completion.completions(u"Stan"_s),
              (QStringList{u"Stan"_s, u"stan lee"_s, u"Stanley Kubrick"_s}));
    EXPECT_EQ(completion.completions(u"stan lee"_s).first(), u"stan lee"_s);
    // An empty text filters nothing, so all five names come back.
    EXPECT_EQ(completion.completions(u""_s).size(), 5);

    const PersonCellCompletion pseudonyms(PersonColumns::column(u"Pseudonym"_s), &store.main());
    EXPECT_TRUE(pseudonyms.completions(u"st"_s).isEmpty()) << "no such list: nothing, no error";

    const PersonCellCompletion roles(PersonColumns::column(u"Role"_s), nullptr,
                                     {u"Writer"_s, u"Artist"_s, u"Cover Artist"_s});
    // The role cell opens on its current role: every role stays on offer, that one first.
    EXPECT_EQ(roles.completions(u"Writer"_s),
              (QStringList{u"Writer"_s, u"Artist"_s, u"Cover Artist"_s}));
    EXPECT_EQ(roles.completions(u"Artist"_s),
              (QStringList{u"Artist"_s, u"Writer"_s, u"Cover Artist"_s}));
    EXPECT_EQ(roles.completions(u""_s).size(), 3);
    // Having a store is not enough: the first name column offers nothing for the same "st" that
    // found four display names.
    const PersonCellCompletion text(PersonColumns::column(u"FirstName"_s), &store.main());
    EXPECT_TRUE(text.completions(u"st"_s).isEmpty());
}

TEST(LazyPersonListTest, OneCharacterNothingTwoFetchThreeNarrow)
{
    test::EditStoreFixture store;
    for (const QString& name : {u"Stan Lee"_s, u"Steve Ditko"_s, u"Jack Kirby"_s})
        model::CBItem::objectWithEntityNameAndProperty(u"CreditPerson"_s, u"DisplayName"_s,
                                                       model::Value(name), store.main());
    LazyPersonList list(store.main(), u"CreditPerson"_s);
    EXPECT_TRUE(list.typed(u"s"_s).isEmpty());
    EXPECT_EQ(list.fetchCount(), 0);
    EXPECT_EQ(list.typed(u"st"_s).size(), 2);
    EXPECT_EQ(list.fetchCount(), 1);
    // "sta" extends "st", so the two rows already held are enough, and "Steve Ditko" drops out.
    EXPECT_EQ(list.typed(u"sta"_s), QStringList{u"Stan Lee"_s});
    EXPECT_EQ(list.fetchCount(), 1) << "three characters narrow without a fetch";
    // "Kirb" does not extend the text fetched before, and the held rows lack "Jack Kirby", so the
    // count goes to 2.
    EXPECT_EQ(list.typed(u"Kirb"_s), QStringList{u"Jack Kirby"_s}) << "a pasted text fetches";
    EXPECT_EQ(list.fetchCount(), 2);
}

} // namespace
} // namespace cv
