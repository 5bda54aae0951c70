/*
 * Checks the rules that turn what a field holds into a decision about the stored value. A decision
 * has three outcomes: no value at all keeps what is stored, a present Value holding nothing
 * removes it, and any other Value is written. A table of cases, each a callable with its expected
 * decision, runs through one parameterised test. Two plain tests cover the text form of the result
 * and the question whether a combo entry differs from the stored name.
 */
#include "editing/ValueTransfer.h"
#include "model/core/Value.h"

#include <gtest/gtest.h>

#include <functional>

namespace cv
{
namespace
{

using model::Value;
using ValueTransfer::Decision;

const Decision kKeep = std::nullopt;
// A present optional around an empty Value, so has_value() is true here and false for kKeep.
// Mixing the two up would turn "remove it" into "leave it alone".
const Decision kNil = Value();
// An empty string gives a present, empty text, which is a different decision from kNil: with the
// clear flag a text field gives the first and a combo the second.
Decision text(const char* s)
{
    return Value(QString::fromUtf8(s));
}

struct TransferCase {
    // Becomes part of the test's name through the generator at the end of the table, so it has to
    // be unique there and made of letters and digits.
    const char* name;
    // Held as a callable so that the rule runs inside the test body, under the name of its case,
    // and not while the table is being built.
    std::function<Decision()> rule;
    Decision expected;
};

class ValueTransferTest : public ::testing::TestWithParam<TransferCase>
{
};

TEST_P(ValueTransferTest, DecidesWhatEveryItemGets)
{
    const TransferCase& c = GetParam();
    const Decision got = c.rule();
    // Stops the test on a mismatch, because the lines below dereference both optionals after
    // looking at only one of them.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
        // The type is compared besides the content, so that an integer 0 and a decimal 0.0, or
        // nothing and an empty text, cannot stand in for each other.
        EXPECT_EQ(got->type(), c.expected->type());
        EXPECT_TRUE(*got == *c.expected) << got->toString().toStdString();
    }
}

FieldInput in(const char* s, bool clearAll = false)
{
    // The last member stays false for the combo cases too, so their different outcome comes from
    // the function called and not from the input.
    return {QString::fromUtf8(s), clearAll, false};
}

// The multiple-edit rules: blank keeps, clear-all empties by kind, a decimal needs a value above
// 0, a text reading 0 with zero not allowed writes empty, line endings become "\n".
INSTANTIATE_TEST_SUITE_P(
    Rules, ValueTransferTest,
    ::testing::Values(
        TransferCase{"BlankTextKeeps", [] { return ValueTransfer::fromClearableText(in("")); },
                     kKeep},
        TransferCase{"SpacesOnlyKeep", [] { return ValueTransfer::fromClearableText(in("  ")); },
                     kKeep},
        TransferCase{"TypedTextApplies",
                     [] { return ValueTransfer::fromClearableText(in("Marvel")); }, text("Marvel")},
        TransferCase{"ClearFlagTextGivesEmpty",
                     [] { return ValueTransfer::fromClearableText(in("", true)); }, text("")},
        TransferCase{"ClearFlagComboGivesNothing",
                     [] { return ValueTransfer::fromClearableCombo(in("", true)); }, kNil},
        TransferCase{"ClearFlagTextViewGivesEmpty",
                     [] { return ValueTransfer::fromClearableTextView(in("", true)); }, text("")},
        TransferCase{"ClearFlagIntegerGivesZero",
                     [] { return ValueTransfer::fromClearableInteger(std::nullopt, true); },
                     Value(0)},
        TransferCase{"ClearFlagDecimalGivesZeroPointZero",
                     [] { return ValueTransfer::fromClearableDecimal(2.5, true); }, Value(0.0)},
        TransferCase{"DecimalZeroKeeps",
                     [] { return ValueTransfer::fromClearableDecimal(0.0, false); }, kKeep},
        TransferCase{"DecimalNegativeKeeps",
                     [] { return ValueTransfer::fromClearableDecimal(-1.5, false); }, kKeep},
        TransferCase{"DecimalMissingKeeps",
                     [] { return ValueTransfer::fromClearableDecimal(std::nullopt, false); },
                     kKeep},
        TransferCase{"DecimalAboveZeroApplies",
                     [] { return ValueTransfer::fromClearableDecimal(1.5, false); }, Value(1.5)},
        TransferCase{"IntegerAppliesAsGiven",
                     [] { return ValueTransfer::fromClearableInteger(-3, false); }, Value(-3)},
        TransferCase{"ZeroWithoutAllowZeroGivesEmpty",
                     [] { return ValueTransfer::fromText(in("0"), false, false); }, text("")},
        TransferCase{"ZeroWithoutAllowZeroButBlankAllowedGivesNothing",
                     [] { return ValueTransfer::fromText(in("0"), true, false); }, kNil},
        TransferCase{"ZeroWithAllowZeroIsText",
                     [] { return ValueTransfer::fromText(in("0"), false, true); }, text("0")},
        TransferCase{"ComboZeroWithoutAllowZero",
                     [] { return ValueTransfer::fromClearableCombo(in("0"), false); }, text("")},
        TransferCase{"BlankWithBlankAllowedGivesNothing",
                     [] { return ValueTransfer::fromText(in(" "), true, true); }, kNil},
        TransferCase{"CrLfBecomesLf",
                     [] { return ValueTransfer::fromClearableTextView(in("a\r\nb\rc")); },
                     text("a\nb\nc")},
        TransferCase{"CrLfAtTheFirstCharacterToo",
                     [] { return ValueTransfer::fromClearableTextView(in("\r\nstory")); },
                     text("\nstory")},
        TransferCase{"TabIsNotBlank", [] { return ValueTransfer::fromClearableText(in("\t")); },
                     text("\t")},
        TransferCase{"PopUpBlankTitleKeeps",
                     [] { return ValueTransfer::fromPopUpTitle(QString(), false); }, kKeep},
        TransferCase{"PopUpBlankTitleAllowedGivesNothing",
                     [] { return ValueTransfer::fromPopUpTitle(QString(), true); }, kNil},
        TransferCase{"PopUpTitleApplies",
                     [] { return ValueTransfer::fromPopUpTitle("Mint", false); }, text("Mint")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValueTransferTextTest, TheTextOutParameterIsNeverNothing)
{
    // The flags are blank allowed, then zero allowed. A blank that is not allowed still means
    // keep, so the optional itself is empty.
    EXPECT_EQ(ValueTransfer::toText(in(""), false, true), std::nullopt);
    // With the same flags fromText gives a Value holding nothing for a blank; the text form has no
    // such state and gives an empty string. QString treats null and empty as equal, so this line
    // does not tell those two apart.
    EXPECT_EQ(ValueTransfer::toText(in(""), true, true), QString(""));
    EXPECT_EQ(ValueTransfer::toText(in("0"), false, false), QString(""));
    EXPECT_EQ(ValueTransfer::toText(in("a\r\n"), false, true), QString("a\n"));
    // Zero not being allowed empties only a text that reads 0; other numbers pass as typed.
    EXPECT_EQ(ValueTransfer::toText(in("12"), false, false), QString("12"));
}

TEST(ValueTransferPickListTest, MarksAComboChangeOnlyWhenTheNameDiffers)
{
    struct Case {
        Value stored;
        Value typed;
        bool marks;
    };
    // Nothing against nothing is no change, while a name that appears, disappears or differs is
    // one. The last row shows that the texts are compared and not the types: a stored integer 3
    // and a typed "3" count as the same.
    const Case cases[] = {
        {Value(), Value("Marvel"), true},          {Value(), Value(), false},
        {Value("Marvel"), Value("Marvel"), false}, {Value("Marvel"), Value("DC"), true},
        {Value("Marvel"), Value(), true},          {Value(3), Value("3"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueTransfer::changesPickListValue(c.stored, c.typed), c.marks)
            << c.stored.toString().toStdString() << " -> " << c.typed.toString().toStdString();
    }
}

} // namespace
} // namespace cv
