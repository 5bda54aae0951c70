/*
 * Takes predicates from text to verdict. Format strings with arguments are first only parsed and
 * written back, then broken ones are shown to be refused, and a truth table evaluates valid ones
 * against the three comics of a small library. The closing tests build predicates without text,
 * from parts or from a function, and check that they combine under the same rules.
 */
#include "Library.h"

#include "model/core/Predicate.h"

#include <gtest/gtest.h>

using namespace cv::model;
using namespace cv::model::fixture;

namespace
{

// Placeholders use up the arguments from left to right: %K stands for a key within a path, %@ for
// a value, and %i, %d and %ld for integers.
struct Format {
    const char16_t* text;
    ValueList arguments;
};

// Keeps the rows short. The length is not passed, so the text must end in a zero, as a literal
// does.
QString str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace

// Every predicate form the application's tables and operations use.
TEST(Predicate, EveryFormTheApplicationUsesCompiles)
{
    // Parsing is given no class, so the keys here need not exist in the fixture model. A list
    // meant for one placeholder is wrapped in a Value of its own; a bare {1, 2} would count as two
    // arguments.
    const Format formats[] = {
        {u"%@ != nil", {str(u"Title")}},
        {u"%K = %@", {str(u"FieldMetaKey"), str(u"UDFxUDFxabc")}},
        {u"%K = %i", {str(u"TavID"), 42}},
        {u"%K.ItemDelegate.UniqueID == %ld", {str(u"Frequency"), 3}},
        {u"(CollectionStatus == %d)", {2}},
        {u"(CollectionStatus == 1 OR CollectionStatus == 4)", {}},
        {u"(CollectionStatus == 2 OR CollectionStatus == 3)", {}},
        {u"(SearchString = nil) or (SearchString = \"\") or (SearchString = \" \")", {}},
        {u"(Title CONTAINS[cd] %@ OR Note CONTAINS[cd] %@ OR Loaner.Email CONTAINS[cd] %@ OR "
         u"Loaner.DisplayName CONTAINS[cd] %@ ) AND ReturnDate = nil",
         {str(u"a"), str(u"a"), str(u"a"), str(u"a")}},
        {u"(dynamicFirstLetter CONTAINS %@) OR (dynamicFirstLetter CONTAINS %@)",
         {str(u"a"), str(u"A")}},
        {u"(dynamicFirstLetter MATCHES %@)", {str(u"[^a-zA-Z]|.*;[^a-zA-Z].*")}},
        {u"(folderSortName BEGINSWITH[c] %@) OR (folderSortName BEGINSWITH[c] %@)",
         {str(u"b"), str(u"B")}},
        {u"(folderSortName MATCHES %@)", {str(u"^[^a-zA-Z0-9].*")}},
        {u"(syncStatus == %d) AND (toProcess == YES)", {1}},
        {u"ALL Creators.RoleID != 1", {}},
        {u"ALL Creators.RoleID != 23", {}},
        {u"ANY Creator.RoleID == 1", {}},
        {u"ANY Creator.RoleID == 23", {}},
        {u"Age == nil", {}},
        {u"Characters.@count == 0", {}},
        {u"CollectionStatus != 1 AND CollectionStatus != 4", {}},
        {u"CollectionStatus != 2 AND CollectionStatus != 3", {}},
        {u"Delegate.%K = %@", {str(u"DisplayName"), str(u"x")}},
        {u"Delegate.DisplayName  CONTAINS[c] %@", {str(u"x")}},
        {u"Delegate.DisplayName == %@ AND FieldMetaKey = %@", {str(u"x"), str(u"y")}},
        {u"Delegate.DisplayName == %@", {str(u"x")}},
        {u"DisplayName  CONTAINS[c] %@", {str(u"x")}},
        {u"DisplayNameOrFirstLastName  CONTAINS[c] %@", {str(u"x")}},
        {u"FieldMetaKey = %@", {str(u"x")}},
        {u"FieldName = %@ AND FieldTypeString = %@ AND TableViewTypes = %@",
         {str(u"a"), str(u"b"), str(u"c")}},
        {u"FieldName = %@", {str(u"x")}},
        {u"Genres.@count == 0", {}},
        {u"ItemDelegate.UniqueID = %@", {5}},
        {u"ItemDelegate.UniqueID = %ld AND FieldMetaKey=%@", {5, str(u"k")}},
        {u"ItemDelegate.UniqueID > %@", {5}},
        {u"ItemDelegate.UniqueID IN %@", {Value(ValueList{1, 2})}},
        {u"LastLoan == nil", {}},
        {u"Loaner.ItemDelegate.UniqueID = %d", {4}},
        {u"MetaKey = %@", {str(u"x")}},
        {u"NimboraHash = %@", {str(u"h")}},
        {u"NimboraHash == %@", {str(u"h")}},
        {u"NimboraHash IN %@", {Value(ValueList{str(u"h")})}},
        {u"PublicationYear == nil", {}},
        {u"ReturnDate = nil", {}},
        {u"SearchString.SearchString CONTAINS[cd] %@", {str(u"x")}},
        {u"Series.Frequency == nil", {}},
        {u"TAVID != nil AND TAVID != '' AND TAVID != '0'", {}},
        {u"TAVID != nil", {}},
        {u"TAVID == nil OR TAVID == '' OR TAVID == '0'", {}},
        {u"Tags.@count == 0", {}},
        {u"Title = %@", {str(u"x")}},
        {u"existsInDatabase == %i || isClickRow == YES", {1}},
        {u"itemType = %@", {str(u"x")}},
        {u"used = 0", {}},
        {u"TRUEPREDICATE", {}},
        {u"NOT (Title LIKE[c] 'a*') AND Price BETWEEN {1, 5.5} AND NONE Genres == nil", {}},
        {u"! (Title ENDSWITH 'x') && Price >= -2", {}},
    };
    for (const Format& f : formats) {
        // Rows are checked with EXPECT, so one form that fails to parse does not hide the results
        // of those after it.
        const Predicate p = Predicate::parse(QString::fromUtf16(f.text), f.arguments);
        EXPECT_TRUE(p.isValid()) << QString::fromUtf16(f.text).toStdString() << ": "
                                 << p.errorString().toStdString();
        // The canonical text parses back to the same text.
        EXPECT_EQ(Predicate::parse(p.toString()).toString(), p.toString())
            << p.toString().toStdString();
    }
}

TEST(Predicate, MalformedTextIsInvalidAndMatchesNothing)
{
    Library lib;
    // Besides broken syntax, the rows cover too few arguments, too many, an unknown option letter,
    // an unknown placeholder, and ANY applied to a constant instead of a path.
    const Format bad[] = {
        {u"Title ==", {}},        {u"(Title == 'a'", {}}, {u"Title = 'open", {}},
        {u"Title FOO 'a'", {}},   {u"%@ == %@", {1}},     {u"Title == %@", {1, 2}},
        {u"Title ==[x] 'a'", {}}, {u"AND", {}},           {u"Title == 'a' garbage", {}},
        {u"ANY 'a' == 'a'", {}},  {u"Title == %y", {1}},
    };
    for (const Format& f : bad) {
        const Predicate p = Predicate::parse(QString::fromUtf16(f.text), f.arguments);
        EXPECT_FALSE(p.isValid()) << QString::fromUtf16(f.text).toStdString();
        EXPECT_FALSE(p.errorString().isEmpty());
        // An invalid predicate matches nothing, in contrast to an empty one, which matches
        // everything. A filter with a typing error therefore shows no rows rather than all of
        // them.
        EXPECT_FALSE(p.evaluate(*lib.first));
    }
    // Nesting deep enough to exhaust the stack is refused, not followed.
    for (const QString& deep :
         {QString(200000, u'(') + QStringLiteral("Title == 'a'"),
          QStringLiteral("NOT ").repeated(200000) + QStringLiteral("Title == nil")}) {
        // The bracketed text is never closed and would be invalid at any depth. The chain of NOT
        // is well formed, so it is the one that proves a limit on nesting.
        const Predicate p = Predicate::parse(deep);
        EXPECT_FALSE(p.isValid());
        EXPECT_FALSE(p.evaluate(*lib.first));
    }
    // The limit must not hit ordinary input: 50 balanced levels still have to parse.
    EXPECT_TRUE(
        Predicate::parse(QString(50, u'(') + QStringLiteral("Title == nil") + QString(50, u')'))
            .isValid());
}

TEST(Predicate, TruthTable)
{
    Library lib;
    // The three flags are the expected results for the library's first, second and third comic.
    struct Row {
        const char16_t* text;
        ValueList arguments;
        bool first, second, third;
    };
    // The rows fix the data as well: CollectionStatus is 2, 1 and 4 for the three comics, so > '1'
    // gives true, false, true once the text is read as a number. The third has neither title nor
    // series, so paths through its series read nil. [c] ignores case only and [d] accents only,
    // which is why the first title contains "CAFE" just with both. An unknown key equals nil, and
    // nothing is IN an empty list.
    const Row rows[] = {
        {u"ALL Creators.RoleID != 1", {}, false, true, true},
        {u"ALL Creators.RoleID != 2", {}, true, true, true},
        {u"ANY Creators.RoleID == 3", {}, true, false, false},
        {u"ANY Creators.CreditPerson.DisplayName == 'Ann Writer'", {}, true, false, false},
        {u"NONE Creators.RoleID == 1", {}, false, true, true},
        {u"NONE Creators.RoleID == 2", {}, true, true, true},
        {u"NONE Creators.RoleID == 3", {}, false, true, true},
        {u"Characters.@count == 0", {}, false, false, true},
        {u"Creators.@count > 1", {}, true, false, false},
        {u"Genres.@count == 0", {}, false, true, true},
        {u"Series == nil", {}, false, false, true},
        {u"Series.Frequency == nil", {}, false, false, true},
        {u"Series.DisplayName == %@", {QStringLiteral("Harbor")}, true, true, false},
        {u"Title == nil", {}, false, false, true},
        {u"Title CONTAINS[cd] %@", {QStringLiteral("CAFE")}, true, false, false},
        {u"Title CONTAINS[c] %@", {QStringLiteral("CAFE")}, false, false, false},
        {u"Title CONTAINS[d] %@", {QStringLiteral("Cafe")}, true, false, false},
        {u"Title CONTAINS %@", {QStringLiteral("harbor")}, false, false, false},
        {u"Title CONTAINS[cd] %@", {QStringLiteral("harbor")}, false, true, false},
        {u"Series.DisplayName CONTAINS[cd] 'HARB'", {}, true, true, false},
        {u"SearchString.SearchString CONTAINS[cd] %@",
         {QStringLiteral("CAFÉ")},
         true,
         false,
         false},
        {u"Title BEGINSWITH[c] 'the'", {}, false, true, false},
        {u"Title ENDSWITH 'HARBOR'", {}, false, true, false},
        {u"Title LIKE[cd] 'cafe*'", {}, true, false, false},
        {u"Title LIKE 'The ?ilent*'", {}, false, true, false},
        {u"Title MATCHES %@", {QStringLiteral("[^a-zA-Z].*")}, false, false, false},
        {u"Title MATCHES %@", {QStringLiteral("C.*r")}, true, false, false},
        {u"Title MATCHES %@", {QStringLiteral("Noir")}, false, false, false}, // whole text
        {u"TAVID != nil AND TAVID != '' AND TAVID != '0'", {}, true, false, false},
        {u"TAVID == nil OR TAVID == '' OR TAVID == '0'", {}, false, true, true},
        {u"CollectionStatus IN %@", {Value(ValueList{1, 4})}, false, true, true},
        {u"CollectionStatus IN {2, 3}", {}, true, false, false},
        // Lists handed over as variants (a list from the settings or a table) test their members.
        {u"Title IN %@",
         {Value::fromVariant(
             QStringList{QStringLiteral("x"), QStringLiteral("The Silent HARBOR")})},
         false,
         true,
         false},
        {u"CollectionStatus IN %@", {Value::fromVariant(QVariantList{4, 2})}, true, false, true},
        {u"NOT (CollectionStatus IN %@)", {Value::fromVariant(QVariantList{})}, true, true, true},
        {u"(CollectionStatus == 1 OR CollectionStatus == 4) AND Title != nil",
         {},
         false,
         true,
         false},
        {u"NOT (CollectionStatus == 2)", {}, false, true, true},
        {u"CollectionStatus > '1'", {}, true, false, true},
        {u"CollectionStatus BETWEEN {1, 2}", {}, true, true, false},
        {u"%K.Frequency.Delegate.%K == %@",
         {QStringLiteral("Series"), QStringLiteral("DisplayName"), QStringLiteral("Weekly")},
         true,
         true,
         false},
        {u"ItemDelegate.UniqueID == UniqueID", {}, true, true, true},
        {u"Genres CONTAINS %@", {Value(static_cast<Reflectable*>(nullptr))}, false, false, false},
        {u"TRUEPREDICATE", {}, true, true, true},
        {u"FALSEPREDICATE OR NoSuchKey == nil", {}, true, true, true},
    };
    for (const Row& r : rows) {
        const Predicate p = Predicate::parse(QString::fromUtf16(r.text), r.arguments);
        // Stops the whole test at a row that does not parse, since its verdicts would all be false
        // and prove nothing.
        ASSERT_TRUE(p.isValid()) << p.errorString().toStdString();
        const std::string label = QString::fromUtf16(r.text).toStdString();
        // One parsed predicate is evaluated for all three comics, so evaluation must leave nothing
        // behind that affects the next object.
        EXPECT_EQ(p.evaluate(*lib.first), r.first) << label << " / first";
        EXPECT_EQ(p.evaluate(*lib.second), r.second) << label << " / second";
        EXPECT_EQ(p.evaluate(*lib.third), r.third) << label << " / third";
    }
    // Objects as arguments.
    EXPECT_TRUE(Predicate::parse(u"Genres CONTAINS %@", {Value(lib.crime)}).evaluate(*lib.first));
    EXPECT_TRUE(Predicate::parse(u"Series == %@", {Value(lib.harbor)}).evaluate(*lib.second));
    // Evaluated on the person rather than on a comic: a predicate is not tied to a class, and its
    // keys are looked up on whatever object it is given.
    EXPECT_TRUE(Predicate::parse(u"ANY Creator.RoleID == 1").evaluate(*lib.writer));
    EXPECT_FALSE(Predicate::parse(u"ANY Creator.RoleID == 2").evaluate(*lib.writer));
}

TEST(Predicate, BuildersCompose)
{
    Library lib;
    // Both comics belong to Harbor, so the negated half decides: status 2 passes for the first,
    // status 1 fails for the second.
    const Predicate p = Predicate::andPredicate(
        {Predicate::equals(u"Series.DisplayName", QStringLiteral("Harbor")),
         Predicate::notPredicate(Predicate::equals(u"CollectionStatus", 1))});
    EXPECT_TRUE(p.evaluate(*lib.first));
    EXPECT_FALSE(p.evaluate(*lib.second));
    // A default predicate sets no condition and accepts even the comic without title and series.
    EXPECT_TRUE(Predicate().evaluate(*lib.third));
    // One invalid part makes the combination invalid. Dropping it silently would change what the
    // rest selects.
    EXPECT_FALSE(Predicate::orPredicate({Predicate::parse(u"(")}).isValid());
}

// A test given as code answers for itself inside the language's own connectives, describes
// itself, and leaves the whole predicate to memory rather than SQL.
TEST(Predicate, ATestGivenAsCodeComposes)
{
    Library lib;
    // The function sees only the key-value interface, so it works for any described object. A nil
    // title reads as empty text, which is why the third comic fails.
    const Predicate titled =
        Predicate::fromTest(QStringLiteral("has a title"), [](const cv::model::Reflectable& item) {
            return !item.valueForKey(u"Title").toString().isEmpty();
        });
    EXPECT_TRUE(titled.isValid());
    // Empty means "no condition", and a predicate that holds only a function must not be mistaken
    // for that.
    EXPECT_FALSE(titled.isEmpty());
    EXPECT_TRUE(titled.evaluate(*lib.first));
    EXPECT_FALSE(titled.evaluate(*lib.third));

    const Predicate both = Predicate::andPredicate(
        {titled, Predicate::notPredicate(Predicate::equals(u"TAVID", QStringLiteral("0")))});
    EXPECT_TRUE(both.evaluate(*lib.first));
    // The second comic has a title but its TAVID is "0", so the negated part rejects it; the third
    // already fails for want of a title.
    EXPECT_FALSE(both.evaluate(*lib.second));
    EXPECT_FALSE(both.evaluate(*lib.third));
    // The description stands in the text where a comparison would, so the words passed to fromTest
    // are what a reader of the combined predicate gets to see.
    EXPECT_EQ(both.toString(), QStringLiteral("has a title AND NOT TAVID == \"0\""));
    // The equality on TAVID is negated and joined to a function, so it cannot stand for the whole
    // predicate as a lookup by one value.
    EXPECT_FALSE(both.equalityLookup().has_value());
    // The TAVID half alone would not do as a condition: it would also let through comics the
    // function rejects. Hence the answer is nothing at all instead of a partial WHERE.
    EXPECT_FALSE(
        both.toSql(FxComic::staticClassInfo(), fixtureClasses(), QStringLiteral("c")).has_value());
}
