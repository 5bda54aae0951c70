/*
 * Checks how a column header click, a stored sort key and a sort set are turned into SortField
 * values, and how those become the keys of a sort engine. Column metadata comes from the table in
 * the comic registry through comicRow, so the expectations depend on its "Age" and "CoverPrice"
 * rows. A pick-list column sorts by a path other than the one it displays, while a price sorts on
 * its own path with another comparator.
 */
#include "mainwindow/SortPlans.h"

#include "registry/ComicRows.h"

#include <gtest/gtest.h>

#include <algorithm>

using cv::CBTableColumn;
using cv::CBTableColumnMetadata;
using cv::mainwindow::SortField;
using cv::model::Comparator;
namespace plans = cv::mainwindow::SortPlans;

namespace
{

CBTableColumnMetadata comicRow(const QString& key)
{
    // The table is built on the first call and kept for later ones; each caller gets a copy of its
    // row, so changing that copy leaves the table alone.
    static const std::vector<CBTableColumnMetadata> rows = cv::comic::tableColumnRows();
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const CBTableColumnMetadata& r) {
        return r.columnKey == key;
    });
    // An unknown key gives a default row instead of a failure, which the sort set test needs for
    // "NoSuchField".
    return at == rows.end() ? CBTableColumnMetadata() : *at;
}

// Flattens a sort to text so that a failed comparison prints path, comparator number and
// direction; no sort at all reads "none".
std::string describe(const std::optional<SortField>& f)
{
    if (!f)
        return "none";
    return f->keyPath.toStdString() + " " + std::to_string(int(f->key.comparator)) +
           (f->key.ascending ? " asc" : " desc");
}

} // namespace

TEST(SortPlans, PrototypeKeysAsAHeaderClickStoresThem)
{
    const CBTableColumnMetadata age = comicRow(QStringLiteral("Age"));
    ASSERT_EQ(age.columnBindingKeyPath, QStringLiteral("Age.DisplayName"));
    EXPECT_EQ(plans::prototypeKey(age, false), QStringLiteral("Age.DisplayName_columnKey"));
    EXPECT_EQ(plans::prototypeKey(age, true), QStringLiteral("self"));
    // Only the binding path differs from "Age", so the change from a column key to "self" must
    // come from that path.
    CBTableColumnMetadata userField = age;
    userField.columnBindingKeyPath = QStringLiteral("UDFxUDFx3.DisplayName");
    EXPECT_EQ(plans::prototypeKey(userField, false), QStringLiteral("self"));
}

TEST(SortPlans, ColumnStoredAndTitleSorts)
{
    const CBTableColumnMetadata age = comicRow(QStringLiteral("Age"));
    const CBTableColumnMetadata price = comicRow(QStringLiteral("CoverPrice"));
    const CBTableColumnMetadata none;

    // A header click on "Age" sorts by the pick-list value's sort name; a price by number.
    EXPECT_EQ(plans::columnSort(age, false), (SortField{QStringLiteral("Age.theSortName"),
                                                        {Comparator::AlphaNumericCompare, false}}));
    EXPECT_EQ(plans::columnSort(price, true),
              (SortField{QStringLiteral("CoverPrice"), {Comparator::Compare, true}}));

    // The header is held by reference, so the rows used here must be locals that outlive the
    // table.
    const struct {
        const char* key;
        const CBTableColumnMetadata& header;
        std::optional<SortField> expected;
    } cases[] = {
        {"", age, std::nullopt},
        {"custom", age, std::nullopt},
        {"Age.DisplayName_columnKey", age,
         SortField{QStringLiteral("Age.theSortName"), {Comparator::AlphaNumericCompare, false}}},
        {"self", price, SortField{QStringLiteral("CoverPrice"), {Comparator::Compare, false}}},
        {"self", none,
         SortField{QStringLiteral("Title"), {Comparator::AlphaNumericCompare, false}}},
        {"Title", none,
         SortField{QStringLiteral("Title"), {Comparator::AlphaNumericCompare, false}}},
    };
    for (const auto& c : cases) {
        const auto sort = plans::storedSort(QString::fromLatin1(c.key), false, c.header);
        EXPECT_EQ(describe(sort), describe(c.expected)) << c.key;
    }
}

TEST(SortPlans, SortSetLevelsInSetOrderWithTheirDirections)
{
    const QList<CBTableColumn> columns = {
        CBTableColumn::tableColumnWithKey(QStringLiteral("Age"), true, true),
        CBTableColumn::tableColumnWithKey(QStringLiteral("NoSuchField"), true, true),
        CBTableColumn::tableColumnWithKey(QStringLiteral("CoverPrice"), true, false),
    };
    // The unknown middle column yields no level, so three columns give two fields and CoverPrice
    // moves up to index 1.
    const auto fields = plans::sortSetFields(columns, comicRow);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0], (SortField{QStringLiteral("Age.theSortName"),
                                    {Comparator::AlphaNumericCompare, true}}));
    EXPECT_EQ(fields[1], (SortField{QStringLiteral("CoverPrice"), {Comparator::Compare, false}}));
    const auto engine = plans::engineFor(fields);
    ASSERT_EQ(engine.keys().size(), 2u);
    // The descending flag of the second column must survive both steps, from column to field and
    // from field to engine key.
    EXPECT_FALSE(engine.keys()[1].ascending);
}
