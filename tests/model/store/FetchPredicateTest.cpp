// A background context narrows its fetches in SQL; it must find exactly what evaluating the
// predicate in memory over every object finds.

#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <set>

using namespace cv::model;
using namespace cv::standin;
using cv::test::StoreFixture;

namespace
{

// Objects belong to the context that fetched them, so results from two contexts can't be compared
// by pointer; their UniqueID values can. The set drops order and duplicates, so neither takes part
// in the comparison.
std::set<qint64> uniqueIds(const std::vector<Object*>& objects)
{
    std::set<qint64> ids;
    for (const Object* o : objects)
        ids.insert(o->valueForKey(u"UniqueID").toInt());
    return ids;
}

// Title, hash and pages come in as Value so that a caller can pass Value() for nil, which is
// distinct from an empty string or 0. The book is inserted first because nextUniqueID() takes the
// object it numbers.
Object* addBook(Context& context, const Value& title, const Value& hash, double price,
                const Value& pages, Object* publisher)
{
    Object* book = context.insertNewObject(QStringLiteral("Book"));
    book->setValueForKey(u"UniqueID", context.nextUniqueID(*book));
    book->setValueForKey(u"Title", title);
    book->setValueForKey(u"NimboraHash", hash);
    book->setValueForKey(u"Price", price);
    book->setValueForKey(u"Pages", pages);
    book->setValueForKey(u"Publisher", Value(static_cast<Reflectable*>(publisher)));
    return book;
}

} // namespace

// Expected results are computed by evaluation, not written out, so a row checks agreement only. A
// new row tells most when some books below match it and others don't.
TEST(FetchPredicate, StoreNarrowingFindsWhatEvaluationFinds)
{
    StoreFixture f;
    Context& main = f.main();
    Object* marvel = main.insertNewObject(QStringLiteral("Publisher"));
    marvel->setValueForKey(u"UniqueID", main.nextUniqueID(*marvel));
    marvel->setValueForKey(u"DisplayName", QStringLiteral("Éditions Ünter"));
    // Hashes are text but the predicates compare them with numbers: as text "10" sorts before "5",
    // as a number it lies above.
    addBook(main, QStringLiteral("ÉMILE"), QStringLiteral("10"), 2.5, Value(qint64(120)), marvel);
    // Nil pages matter under NOT: in SQL, NULL >= 40 is NULL and so is its negation, so a plain
    // translation of NOT (Pages >= 40) would lose this row.
    addBook(main, QStringLiteral("émile"), QStringLiteral("9"), 0, Value(), nullptr);
    addBook(main, QStringLiteral("Abc"), QStringLiteral("1"), 10, Value(qint64(0)), marvel);
    addBook(main, Value(), Value(), 3, Value(qint64(40)), nullptr);
    // Pairs with the nil title above, so that Title == '' and Title != nil have to tell empty from
    // missing.
    addBook(main, QLatin1String(""), QStringLiteral("0"), 4, Value(qint64(7)), nullptr);
    // Texts where SQLite and the evaluation part ways: letters that case-fold to ASCII, and
    // units above U+D800, ordered by code point in SQLite and by UTF-16 unit in memory.
    addBook(main, QString::fromUtf16(u"\u212Aelvin"), Value(), 1, Value(), nullptr);
    addBook(main, QString::fromUtf16(u"\u017Fun"), Value(), 1, Value(), nullptr);
    // NOCASE folds ASCII letters only, so by itself it would match this title to 'KELVIN' but not
    // the one starting with U+212A.
    addBook(main, QStringLiteral("kelvin"), Value(), 1, Value(), nullptr);
    // U+1F600 is the units D83D DE00 in UTF-16. Against the bound U+FF00 it is therefore smaller
    // by unit but larger by code point.
    addBook(main, QString::fromUtf16(u"\U0001F600 smile"), Value(), 1, Value(), nullptr);
    addBook(main, QString::fromUtf16(u"\uFF21 wide"), Value(), 1, Value(), nullptr);
    addBook(main, QString::fromUtf16(u"\uE000 private"), Value(), 1, Value(), nullptr);
    // NOCASE stops at U+0000: "a\0b" and "A\0C" would be the same text to it.
    addBook(main, QString::fromUtf16(u"a\0b", 3), Value(), 1, Value(), nullptr);
    // The background context reads from the store, so the books must be saved before it fetches.
    ASSERT_TRUE(main.save());

    struct Row {
        const char16_t* text;
        ValueList arguments;
    };
    // Strings holding U+0000 pass their length, since fromUtf16() would otherwise stop at the
    // zero.
    const Row rows[] = {
        {u"Title ==[c] %@", {QStringLiteral("émile")}},
        {u"Title ==[c] 'abc'", {}},
        {u"Title IN[c] {'ÉMILE', 'abc'}", {}},
        {u"NOT (Title ==[c] %@)", {QStringLiteral("Émile")}},
        {u"NimboraHash > 5", {}},
        {u"NimboraHash == 10", {}},
        {u"NOT (NimboraHash == 0)", {}},
        {u"NOT (NimboraHash IN {0, 1})", {}},
        {u"NOT (NimboraHash == YES)", {}},
        {u"Price > '2'", {}},
        {u"Price == 2.5 OR Pages < 10", {}},
        {u"Pages == nil", {}},
        {u"NOT (Pages >= 40)", {}},
        {u"Title == ''", {}},
        {u"Title != nil AND NOT (Title == '')", {}},
        {u"Publisher == nil", {}},
        {u"Publisher.DisplayName ==[c] %@", {QStringLiteral("éditions ünter")}},
        {u"NOT (Publisher.DisplayName == %@)", {QStringLiteral("Éditions Ünter")}},
        {u"Title ==[c] 'KELVIN'", {}},
        {u"Title ==[c] %@", {QStringLiteral("sun")}},
        {u"Title IN[c] {'Kelvin', 'SUN'}", {}},
        {u"Title BEGINSWITH[c] 'k'", {}},
        {u"Title < %@", {QString::fromUtf16(u"\uFF00")}},
        {u"Title <= %@", {QString::fromUtf16(u"\uE000")}},
        {u"Title > %@", {QString::fromUtf16(u"\U0001F000")}},
        {u"Title >= %@", {QString::fromUtf16(u"\U0001F000")}},
        {u"Title <= %@", {QStringLiteral("z")}},
        {u"Title ==[c] %@", {QString::fromUtf16(u"A\0C", 3)}},
        {u"Title ==[c] %@", {QString::fromUtf16(u"A\0B", 3)}},
        {u"NOT (Title ==[c] %@)", {QString::fromUtf16(u"a\0c", 3)}},
    };
    Context background(f.store(), f.mapping(), Context::Role::Background);
    for (const Row& r : rows) {
        const std::string label = QString::fromUtf16(r.text).toStdString();
        const Predicate p = Predicate::parse(QString::fromUtf16(r.text), r.arguments);
        ASSERT_TRUE(p.isValid()) << label << ": " << p.errorString().toStdString();
        FetchRequest all;
        all.entityName = QStringLiteral("Book");
        std::vector<Object*> expected;
        // No predicate goes into this fetch; each book is tested in memory instead.
        for (Object* o : main.fetch(all).objects)
            if (p.evaluate(*o))
                expected.push_back(o);
        FetchRequest narrowed = all;
        narrowed.predicate = p;
        const FetchResult found = background.fetch(narrowed);
        ASSERT_TRUE(found.ok()) << label;
        EXPECT_EQ(uniqueIds(found.objects), uniqueIds(expected)) << label;
        // A count has no objects to inspect, so it is compared separately with the number of
        // evaluated matches.
        EXPECT_EQ(background.count(narrowed), qint64(expected.size())) << label;
    }
}
