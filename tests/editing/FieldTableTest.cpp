// The comic window's field table: every field survives a load and a save in single edit, and the
// read, rating and sort-title conveniences follow the settings.

#include "editing/FieldTable.h"
#include "editing/ComicEditRules.h"
#include "model/core/Value.h"

#include <gtest/gtest.h>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using model::Value;

// Gives each kind of control a value it can show and hand back. The text samples carry the row's
// key, so a value that ended up in another row's field would not compare equal.
Value sampleFor(const FieldRow& row)
{
    switch (row.control) {
    case FieldControl::TextField:
    case FieldControl::ComboBox:
        // Rows saved by the date rule get digits; a phrase is used for the other text rows.
        return row.save == SaveRule::Date ? Value(u"12"_s) : Value(u"Text of "_s + row.key);
    case FieldControl::IntField:
        return Value(7);
    case FieldControl::DecimalField:
        return Value(2.5);
    case FieldControl::CheckBox:
        return Value(1);
    case FieldControl::TextView:
        return Value(u"first\nsecond"_s);
    case FieldControl::StatusChoice:
        return Value(3);
    case FieldControl::Rating:
        return Value(4);
    case FieldControl::ReadOnly:
        return Value(u"shown"_s);
    }
    // The switch has no default label, so a compiler that warns about unhandled enumerators points
    // at a new control kind that has no sample yet.
    return {};
}

// What the control holds after showing `shown`, read back as the window reads it.
FieldEntry entryAfterShowing(const FieldRow& row, const FieldShown& shown)
{
    FieldEntry entry{shown.text, false, shown.number, shown.checkState};
    if (row.control == FieldControl::IntField || row.control == FieldControl::DecimalField)
        entry.number = shown.text.toDouble();
    return entry;
}

TEST(FieldTableTest, EveryFieldRoundTripsInSingleEdit)
{
    QStringList keys;
    for (const FieldTable::Entry& entry : FieldTable::comic()) {
        const FieldRow& row = entry.row;
        EXPECT_FALSE(keys.contains(row.key)) << "twice: " << row.key.toStdString();
        keys.append(row.key);
        const Value stored = sampleFor(row);
        // One stored value in the list stands for a single edit, matched by the false passed to
        // save.
        const FieldShown shown = FieldRules::load(row, {stored});
        const ValueTransfer::Decision saved =
            FieldRules::save(row, entryAfterShowing(row, shown), false);
        // Rows without a save rule must show their value but yield no decision. The continue keeps
        // them away from the dereference of saved below.
        if (row.save == SaveRule::None) {
            EXPECT_FALSE(saved) << row.key.toStdString();
            EXPECT_EQ(shown.text, u"shown"_s);
            continue;
        }
        ASSERT_TRUE(saved) << row.key.toStdString();
        // Compared as text, so a row may save another value type than it loaded, as long as both
        // read the same.
        EXPECT_EQ(saved->toString(), stored.toString()) << row.key.toStdString();
    }
    // Keys are appended once per row, so adding or removing a table row means changing this
    // number.
    EXPECT_EQ(keys.size(), 50);
    EXPECT_NE(FieldTable::find(u"seriesString"_s), nullptr);
    EXPECT_EQ(FieldTable::find(u"Title"_s), nullptr) << "the base window owns the title";
}

TEST(FieldTableTest, SeveralItemsStartUntouched)
{
    // Status and rating of several items start outside their ranges, so OK writes neither.
    for (const char* key : {"CollectionStatus", "MyRating", "IssueNumber", "CoverPrice"}) {
        const FieldRow& row = FieldTable::find(QString::fromLatin1(key))->row;
        // Two different values, 2 and 3, leave no common value to show, and the untouched entry
        // must then save nothing.
        const FieldShown shown = FieldRules::load(row, {Value(2), Value(3)});
        EXPECT_FALSE(FieldRules::save(row, entryAfterShowing(row, shown), true)) << key;
    }
}

TEST(ComicEditRulesTest, ReadAndRatingFollowTheSettings)
{
    const QDate today(2015, 3, 7);
    const ComicEditRules::ReadSettings both{true, true};
    // Rating 3 with both settings on marks the comic read and dates it. The parts are plain
    // numbers, so March gives 3 and not 03.
    const auto rated = ComicEditRules::ratingChanged(3, both, today);
    EXPECT_TRUE(rated.setRead);
    ASSERT_TRUE(rated.readDate);
    EXPECT_EQ(rated.readDate->year, u"2015"_s);
    EXPECT_EQ(rated.readDate->month, u"3"_s);
    EXPECT_EQ(rated.readDate->day, u"7"_s);

    // A rating of 0 does not mark the comic read. In the two calls after it, the first setting
    // decides about the read mark and the second about the date alone.
    EXPECT_FALSE(ComicEditRules::ratingChanged(0, both, today).setRead);
    EXPECT_FALSE(ComicEditRules::ratingChanged(3, {false, true}, today).setRead);
    const auto noDate = ComicEditRules::ratingChanged(3, {true, false}, today);
    EXPECT_TRUE(noDate.setRead);
    EXPECT_FALSE(noDate.readDate);
    EXPECT_FALSE(ComicEditRules::readDateForReadBox(false, both, today));
    EXPECT_TRUE(ComicEditRules::readDateTyped(u"2015"_s));
    EXPECT_FALSE(ComicEditRules::readDateTyped(u""_s));
}

TEST(ComicEditRulesTest, SortTitle)
{
    // The words are lower case while the titles start with "The", so the match has to ignore case.
    // A title made of nothing but such a word keeps it, a double space shrinks to one, and an
    // empty title gives no value.
    const QStringList words{u"the"_s, u"a"_s};
    const struct {
        QString title;
        std::optional<QString> expected;
    } cases[] = {
        {u"The Amazing  Spider-Man"_s, u"Amazing Spider-Man"_s},
        {u"the X"_s, u"X"_s},
        {u"The"_s, u"The"_s},
        {u"Batman Returns"_s, u"Batman Returns"_s},
        {u""_s, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComicEditRules::sortTitle(c.title, words), c.expected) << c.title.toStdString();
}

TEST(ComicEditRulesTest, TheCapitaliseButtonNeverEmptiesATitle)
{
    // Method 1 gives upper case and method 2 lower case. An empty optional tells the caller to
    // leave the title as it is, which is different from an empty string.
    const struct {
        QString title;
        int method;
        std::optional<QString> expected;
    } cases[] = {
        {u"the dark knight"_s, 1, u"THE DARK KNIGHT"_s},
        {u"THE DARK KNIGHT"_s, 2, u"the dark knight"_s},
        {u"the dark knight"_s, 0, std::nullopt}, // no method chosen: the title stays
        {u""_s, 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComicEditRules::capitalizedTitle(c.title, {c.method, {}}), c.expected)
            << c.title.toStdString() << " by " << c.method;
}

} // namespace
} // namespace cv
