/*
 * Checks which predicates are turned into an SQL condition and which are left to evaluation in
 * memory. Each row of one table is parsed, translated for the comic class under the table alias
 * "c", and compared with the expected text and bindings. The rows that must be declined matter as
 * much as the others: a condition whose SQL meaning could differ from the in-memory result has to
 * yield nothing.
 */
#include "FixtureModel.h"

#include "model/core/Predicate.h"

#include <gtest/gtest.h>

using namespace cv::model;
using namespace cv::model::fixture;

TEST(PredicateSql, SimpleShapesTranslate)
{
    const ClassInfo& comic = FxComic::staticClassInfo();
    struct Row {
        const char16_t* text;
        ValueList arguments;
        const char* sql; // nullptr: stays in memory
        ValueList bindings;
    };
    // Equality becomes IS because SQLite then treats NULL as an ordinary value, giving 0 or 1
    // where = would give NULL; the coalesce under NOT serves the same end. ItemDelegate is folded
    // into the comic's own row and needs no join, whereas one hop to Series becomes a subselect.
    // YES is bound as 1.
    const Row rows[] = {
        {u"Title == %@", {QStringLiteral("A")}, "c.title IS ?", {QStringLiteral("A")}},
        {u"TAVID != '0'", {}, "c.tavid IS NOT ?", {QStringLiteral("0")}},
        {u"Series == nil", {}, "c.series_id IS NULL", {}},
        {u"Title == nil OR CollectionStatus IN {1, 4}",
         {},
         "(c.title IS NULL) OR (c.collection_status IN (?,?))",
         {1, 4}},
        {u"ItemDelegate.UniqueID > 5", {}, "c.UniqueID > ?", {5}},
        {u"Series.DisplayName == 'Harbor'",
         {},
         "c.series_id IN (SELECT id FROM series WHERE display_name IS ?)",
         {QStringLiteral("Harbor")}},
        {u"NOT (ReadIt == YES)", {}, "NOT coalesce((c.ReadIt IS ?), 0)", {1}},
        {u"Title CONTAINS[cd] 'x'", {}, nullptr, {}},
        {u"ANY Genres.DisplayName == 'x'", {}, nullptr, {}},
        {u"Series.Frequency.DisplayName == 'x'", {}, nullptr, {}},
        {u"issueFull == 'x'", {}, nullptr, {}},
        {u"Title ==[d] 'x'", {}, nullptr, {}},
        {u"Series.DisplayName != 'x'", {}, nullptr, {}},
        {u"Title ==[c] 'a'", {}, "c.title COLLATE NOCASE IS ?", {QStringLiteral("a")}},
        // NOCASE folds ASCII only; SQLite would convert a number for a text column and back.
        {u"Title ==[c] %@", {QStringLiteral("émile")}, nullptr, {}},
        {u"Title IN[c] {'a', 'É'}", {}, nullptr, {}},
        {u"TAVID == 0", {}, nullptr, {}},
        {u"NOT (TAVID == YES)", {}, nullptr, {}},
        {u"CollectionStatus > '1'", {}, nullptr, {}},
        // KELVIN SIGN and LONG S fold to k and s in memory; NOCASE never matches them.
        {u"Title ==[c] 'Kelvin'", {}, nullptr, {}},
        {u"Title IN[c] {'a', 'sun'}", {}, nullptr, {}},
        {u"Title IN[c] {'a', 'b'}",
         {},
         "c.title COLLATE NOCASE IN (?,?)",
         {QStringLiteral("a"), QStringLiteral("b")}},
        // SQLite orders by code point, the evaluation by UTF-16 unit: they differ from U+D800 up.
        {u"Title < %@", {QStringLiteral("Z\u00e9")}, "c.title < ?", {QStringLiteral("Z\u00e9")}},
        {u"Title < %@", {QString::fromUtf16(u"\uff21")}, nullptr, {}},
        {u"Title >= %@", {QString::fromUtf16(u"a\U0001F600")}, nullptr, {}},
    };
    for (const Row& r : rows) {
        const Predicate p = Predicate::parse(QString::fromUtf16(r.text), r.arguments);
        ASSERT_TRUE(p.isValid());
        const auto sql = p.toSql(comic, fixtureClasses(), QStringLiteral("c"));
        const std::string label = QString::fromUtf16(r.text).toStdString();
        // A declined row ends here, since reading through an empty optional would be undefined
        // behaviour.
        if (!r.sql) {
            EXPECT_FALSE(sql.has_value()) << label;
            continue;
        }
        ASSERT_TRUE(sql.has_value()) << label;
        // The text is compared literally, so even a change of brackets or spacing in the generated
        // SQL has to be matched in the rows.
        EXPECT_EQ(sql->where, QLatin1String(r.sql)) << label;
        // Order counts, because the question marks are filled by position.
        EXPECT_EQ(sql->bindings, r.bindings) << label;
    }
}
