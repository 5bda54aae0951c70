// The load and save rules of the edit windows' fields, the link panel's rules and the undo
// history the model records through the window's undo stack.

#include "editing/FieldRules.h"
#include "editing/EditStoreFixture.h"
#include "editing/LinkPanelState.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace cv
{
namespace
{

using namespace Qt::StringLiterals;
using model::Value;

// One row of a field table, what its control holds, and the value that saving must write to the
// items.
struct SaveCase {
    const char* name;
    FieldRow row;
    FieldEntry entry;
    bool multiple;
    std::optional<Value> expected; // nothing: the items keep their values
};

// The rows share their rules with the save and load tests below, so changing one affects both.
const FieldRow kText{u"SubTitle"_s, FieldControl::TextField, LoadRule::Show, SaveRule::Text};
const FieldRow kCombo{u"seriesString"_s, FieldControl::ComboBox, LoadRule::Show, SaveRule::Text};
const FieldRow kDate{u"ReadDay"_s, FieldControl::ComboBox, LoadRule::Show, SaveRule::Date};
const FieldRow kInt{u"IssueNumber"_s, FieldControl::IntField, LoadRule::Local, SaveRule::Int};
// Amount differs from Local in loading: a 0 is shown blank, as for something nobody filled in.
const FieldRow kPrice{u"CoverPrice"_s, FieldControl::DecimalField, LoadRule::Amount,
                      SaveRule::Price};
const FieldRow kBox{u"ReadIt"_s, FieldControl::CheckBox, LoadRule::Box, SaveRule::Box};
const FieldRow kView{u"Notes"_s, FieldControl::TextView, LoadRule::View, SaveRule::View};
// The last value is what the control starts at with several items. -1 matches no choice, so saving
// can tell an untouched control from a chosen 0.
const FieldRow kStatus{u"CollectionStatus"_s, FieldControl::StatusChoice, LoadRule::Local,
                       SaveRule::Status, -1};
const FieldRow kRating{u"MyRating"_s, FieldControl::Rating, LoadRule::Local, SaveRule::Rating, -1};
const FieldRow kShown{u"tavID"_s, FieldControl::ReadOnly, LoadRule::SingleOnly, SaveRule::None};

// A text control has no number to report, so it stays empty; the last member is the tick state,
// unused here.
FieldEntry typed(const QString& text, bool clearAll = false)
{
    return {text, clearAll, std::nullopt, 0};
}
// Number fields give both the typed text and its value. The text is needed because a blank field
// and a typed 0 can have the same number.
FieldEntry number(const QString& text, double value, bool clearAll = false)
{
    return {text, clearAll, value, 0};
}
FieldEntry chosen(double value)
{
    return {{}, false, value, 0};
}
// 1 is ticked, 0 unticked and -1 mixed.
FieldEntry ticked(int state)
{
    return {{}, false, std::nullopt, state};
}

// In single edit the entry is stored as it stands, so 0 and -2 are written and a blank becomes no
// value. In multiple edit a blank, a number of 0 or less, or a -1 choice keeps what each item has,
// unless clear-all is set. Clearing gives an empty text for a text field but no value for a combo
// box, and 0 for a number. Rating 0 is a real choice and is written.
const SaveCase kSaveCases[] = {
    {"single: an empty text is no value", kText, typed(u""_s), false, Value()},
    {"single: a text is stored", kText, typed(u"Rising"_s), false, Value(u"Rising"_s)},
    {"single: line ends are normalised", kView, typed(u"a\r\nb"_s), false, Value(u"a\nb"_s)},
    {"multiple: a blank text keeps", kText, typed(u"  "_s), true, std::nullopt},
    {"multiple: clear-all empties a text", kText, typed(u""_s, true), true, Value(u""_s)},
    {"multiple: clear-all empties a combo to no value", kCombo, typed(u""_s, true), true, Value()},
    {"multiple: a typed text reaches all", kCombo, typed(u"X-Men"_s), true, Value(u"X-Men"_s)},
    {"single: a date part 0 is no value", kDate, typed(u"0"_s), false, Value()},
    {"multiple: a date part 0 is empty", kDate, typed(u"0"_s), true, Value(u""_s)},
    {"single: the number is stored as is", kInt, number(u"-2"_s, -2.0, false), false, Value(-2)},
    {"multiple: issue number 0 keeps", kInt, number(u"0"_s, 0.0, false), true, std::nullopt},
    {"multiple: a negative number keeps", kInt, number(u"-1"_s, -1.0, false), true, std::nullopt},
    {"multiple: a cleared number is 0", kInt, number(u"0"_s, 0.0, true), true, Value(0)},
    {"multiple: 7 reaches all", kInt, number(u"7"_s, 7.0, false), true, Value(7)},
    {"multiple: price 0 keeps", kPrice, number(u"0"_s, 0.0, false), true, std::nullopt},
    {"multiple: price 2.5 reaches all", kPrice, number(u"2.5"_s, 2.5, false), true, Value(2.5)},
    {"multiple: a cleared price is 0.0", kPrice, number(u"0.00"_s, 0.0, true), true, Value(0.0)},
    {"single: price 0 is stored", kPrice, number(u"0"_s, 0.0, false), false, Value(0.0)},
    {"single: a blank number is no value", kInt, typed(u""_s), false, Value()},
    {"single: a blank price is no value", kPrice, typed(u" "_s), false, Value()},
    {"multiple: a mixed box keeps", kBox, ticked(-1), true, std::nullopt},
    {"multiple: a ticked box reaches all", kBox, ticked(1), true, Value(1)},
    {"single: an unticked box is 0", kBox, ticked(0), false, Value(0)},
    {"multiple: status -1 keeps", kStatus, chosen(-1.0), true, std::nullopt},
    {"multiple: status 3 reaches all", kStatus, chosen(3.0), true, Value(3)},
    {"multiple: rating -1 keeps", kRating, chosen(-1.0), true, std::nullopt},
    {"multiple: rating 0 reaches all", kRating, chosen(0.0), true, Value(0)},
    {"a shown field is never written", kShown, typed(u"123"_s), false, std::nullopt},
};

class FieldSaveTest : public testing::TestWithParam<SaveCase>
{
};

TEST_P(FieldSaveTest, WritesWhatTheRowSays)
{
    const SaveCase& c = GetParam();
    const ValueTransfer::Decision decision = FieldRules::save(c.row, c.entry, c.multiple);
    // Stops the test on a mismatch, because the block below reads both values and one of them
    // would be missing.
    ASSERT_EQ(decision.has_value(), c.expected.has_value()) << c.name;
    if (decision) {
        // The type is compared as well as the text, so that no value and an empty text count as
        // different results.
        EXPECT_EQ(decision->type(), c.expected->type()) << c.name;
        EXPECT_EQ(decision->toString(), c.expected->toString()) << c.name;
    }
}

// Makes a test of each row, so one failing row does not hide the others.
INSTANTIATE_TEST_SUITE_P(Rows, FieldSaveTest, testing::ValuesIn(kSaveCases));

TEST(FieldLoadTest, SingleShowsTheValueMultipleTheCommonOneOrVar)
{
    EXPECT_EQ(FieldRules::load(kText, {Value(u"a"_s)}).text, u"a"_s);
    EXPECT_EQ(FieldRules::load(kText, {Value()}).text, u""_s);
    // The marker is only a placeholder; the text stays empty, which saving several items reads as
    // keep.
    const FieldShown mixed = FieldRules::load(kText, {Value(u"a"_s), Value(u"b"_s)});
    EXPECT_EQ(mixed.text, u""_s);
    EXPECT_EQ(mixed.placeholder, u"[var]"_s);

    EXPECT_EQ(FieldRules::load(kInt, {Value(5)}).number, 5.0);
    // A number nobody gave shows blank; a chosen status or rating still shows its first choice.
    EXPECT_EQ(FieldRules::load(kInt, {Value()}).text, u""_s);
    // For the price the number itself is missing too, not just its text.
    EXPECT_FALSE(FieldRules::load(kPrice, {Value()}).number.has_value());
    EXPECT_EQ(FieldRules::load(kInt, {Value(0)}).text, u"0"_s) << "issue 0 is an issue";
    // Has the same control and save rule as kInt, so the blank 0 below is due to the Amount load
    // rule alone.
    const FieldRow pages{u"NumberOfPages"_s, FieldControl::IntField, LoadRule::Amount,
                         SaveRule::Int};
    EXPECT_EQ(FieldRules::load(pages, {Value(0)}).text, u""_s) << "0 pages are none";
    EXPECT_EQ(FieldRules::load(pages, {Value(48)}).text, u"48"_s);
    EXPECT_EQ(FieldRules::load(kStatus, {Value()}).number, 0.0);
    // Even a common value goes to the placeholder only. The number stays 0, which saving several
    // items ignores, so an untouched field changes nothing.
    const FieldShown numbers = FieldRules::load(kInt, {Value(5), Value(5)});
    EXPECT_EQ(numbers.number, 0.0) << "several items start at the row's default";
    EXPECT_EQ(numbers.text, u""_s);
    EXPECT_EQ(numbers.placeholder, u"5"_s);
    EXPECT_EQ(FieldRules::load(kStatus, {Value(1), Value(2)}).number, -1.0);
    // Equal ratings still start at -1; showing 3 here would write it back to the items on saving.
    EXPECT_EQ(FieldRules::load(kRating, {Value(3), Value(3)}).number, -1.0);

    // Differing ticks give the mixed state, which saving leaves alone.
    EXPECT_EQ(FieldRules::load(kBox, {Value(1), Value(0)}).checkState, -1);
    EXPECT_EQ(FieldRules::load(kBox, {Value(1), Value(1)}).checkState, 1);
    // No value counts as unticked, so together with a 0 the box is not mixed.
    EXPECT_EQ(FieldRules::load(kBox, {Value(), Value(0)}).checkState, 0);

    EXPECT_EQ(FieldRules::load(kShown, {Value(u"9"_s)}).text, u"9"_s);
    // SingleOnly shows nothing for several items, even when their values are equal.
    EXPECT_EQ(FieldRules::load(kShown, {Value(u"9"_s), Value(u"9"_s)}).text, u""_s);
    EXPECT_EQ(FieldRules::load(kView, {Value(u"x"_s), Value(u"y"_s)}).text, u""_s);
}

TEST(LinkPanelStateTest, OkNeedsBothTextsAndThePanelSitsCentredOnTop)
{
    LinkPanelState link;
    EXPECT_FALSE(link.okEnabled());
    // One text alone must not enable OK, so the button is checked after each is set.
    link.url = u"https://example.org"_s;
    EXPECT_FALSE(link.okEnabled());
    link.description = u"Home"_s;
    EXPECT_TRUE(link.okEnabled());

    // Centred across the parent, 100 + (800 - 400) / 2 = 300, with its top on the parent's top at
    // 50.
    EXPECT_EQ(LinkPanelState::panelOrigin(QRect(100, 50, 800, 600), QSize(400, 200)),
              QPoint(300, 50));

    QMimeData text;
    text.setText(u"www.example.org"_s);
    EXPECT_EQ(LinkPanelState::urlFromClipboard(&text), u"www.example.org"_s);
    // Clipboard data without text and no data at all both give no address, as distinct from an
    // empty one.
    QMimeData none;
    EXPECT_EQ(LinkPanelState::urlFromClipboard(&none), std::nullopt);
    EXPECT_EQ(LinkPanelState::urlFromClipboard(nullptr), std::nullopt);
}

TEST(UndoStackSinkTest, ModelChangesUndoAndRedoThroughTheStack)
{
    test::EditStoreFixture store;
    model::CBComic* comic = store.comic(u"Old"_s);
    // Read from the new comic and not assumed, because the model decides what a new comic starts
    // with.
    const qint64 quantity = comic->valueForKey(u"Quantity").toInt();
    // Opens the group by hand, so both model changes below must land in one step.
    store.stack.beginMacro(u"Edit"_s);
    comic->setTitle(u"New"_s);
    comic->setValueForKey(u"Quantity", Value(4));
    // If this closed the "Edit" macro, the endMacro below would have nothing to close.
    store.sink.endGroup(); // a close without a group of its own is ignored
    store.stack.endMacro();
    ASSERT_EQ(store.stack.count(), 1);
    // One undo must bring back both the title and the quantity, and one redo must set both again.
    store.stack.undo();
    EXPECT_EQ(comic->Title(), u"Old"_s);
    EXPECT_EQ(comic->valueForKey(u"Quantity").toInt(), quantity);
    store.stack.redo();
    EXPECT_EQ(comic->Title(), u"New"_s);
    EXPECT_EQ(comic->valueForKey(u"Quantity").toInt(), 4);
}

} // namespace
} // namespace cv
