/*
 * Pins down the small rules behind the edit windows: which typed texts are accepted, when Delete
 * clears a value for all items, what titles and mixed values show, where popups go and what
 * completion offers. Nearly every test feeds fixed inputs to a rule and compares the answer, with
 * no store or undo stack involved. The clear-all tests differ in that one object carries its state
 * from call to call, so the order of their calls matters.
 */
#include "editing/CBTextFormatters.h"
#include "editing/ClearAllState.h"
#include "editing/CompletionSource.h"
#include "editing/EditViewPresenter.h"
#include "editing/PopupGeometry.h"
#include "model/core/Value.h"

#include <gtest/gtest.h>

namespace cv
{
namespace
{

using model::Value;

// One text with the state each of the five formatters must give it. Intermediate lets typing go on
// because the text may still become valid, while Invalid makes an input field refuse the
// keystroke.
struct ValidatorCase {
    const char* text;
    QValidator::State noEmpty;
    QValidator::State number;
    QValidator::State numberString;
    QValidator::State digitsOnly;
    QValidator::State signedDigits;
};

TEST(TextFormattersTest, JudgeTypedText)
{
    using S = QValidator::State;
    // The rows are chosen to tell the formatters apart: "1.5" passes as a number string but not as
    // digits only, and a lone "-" is a possible start only for signedDigits.
    const ValidatorCase cases[] = {
        {"", S::Intermediate, S::Invalid, S::Acceptable, S::Acceptable, S::Acceptable},
        {" ", S::Acceptable, S::Invalid, S::Invalid, S::Invalid, S::Invalid},
        {"Batman", S::Acceptable, S::Invalid, S::Invalid, S::Invalid, S::Invalid},
        {"12", S::Acceptable, S::Acceptable, S::Acceptable, S::Acceptable, S::Acceptable},
        {"1.5", S::Acceptable, S::Acceptable, S::Acceptable, S::Invalid, S::Invalid},
        {",", S::Acceptable, S::Invalid, S::Invalid, S::Invalid, S::Invalid},
        {"-", S::Acceptable, S::Invalid, S::Invalid, S::Invalid, S::Intermediate},
        {"-3", S::Acceptable, S::Acceptable, S::Invalid, S::Invalid, S::Acceptable},
        {"--3", S::Acceptable, S::Intermediate, S::Invalid, S::Invalid, S::Invalid},
        {"3-", S::Acceptable, S::Intermediate, S::Invalid, S::Invalid, S::Invalid},
        {"1.5a", S::Acceptable, S::Intermediate, S::Invalid, S::Invalid, S::Invalid},
        {"\u0663\u0664", S::Acceptable, S::Acceptable, S::Acceptable, S::Acceptable,
         S::Acceptable},
    };
    CBNoEmptyTextFormatter noEmpty;
    CBNumberFormatter number;
    // The decimal separator follows the locale, so it is fixed here; otherwise "1.5" could be
    // judged differently on a machine whose language writes "1,5".
    number.setLocale(QLocale::c());
    CBNumberStringFormatter numberString;
    CBNumberNoSymbolsStringFormatter digitsOnly;
    CBSignedNumberNoSymbolsStringFormatter signedDigits;
    for (const ValidatorCase& c : cases) {
        // validate takes the text and the cursor by reference, so both must be variables. The same
        // text goes through all the formatters in turn, and the expected states assume that none
        // of them rewrites it.
        QString text = QString::fromUtf8(c.text);
        int pos = 0;
        SCOPED_TRACE(c.text);
        EXPECT_EQ(noEmpty.validate(text, pos), c.noEmpty);
        // For these Arabic-Indic digits the number column of the row is not compared; the three
        // digit formatters below still have to accept them.
        if (text != QStringLiteral("\u0663\u0664")) { // the C locale reads only 0-9
            EXPECT_EQ(number.validate(text, pos), c.number);
        }
        EXPECT_EQ(numberString.validate(text, pos), c.numberString);
        EXPECT_EQ(digitsOnly.validate(text, pos), c.digitsOnly);
        EXPECT_EQ(signedDigits.validate(text, pos), c.signedDigits);
    }
    EXPECT_EQ(CBNoEmptyTextFormatter::errorText(), "Title can't be empty.");
}

TEST(ClearAllStateTest, DeleteTogglesClearAllOnlyInMultipleEdit)
{
    // shown is compared only in rows that enter clear-all, so it stays empty in the others.
    struct Case {
        ClearAllState::Kind kind;
        const char* text;
        bool entersClearAll;
        const char* shown;
    };
    // Blank means spaces only, so a tab does not enter clear-all. For numbers the zero text counts
    // as empty too, and an Integer field with no text at all comes back as "0".
    const Case cases[] = {
        {ClearAllState::Kind::Text, "", true, ""},
        {ClearAllState::Kind::Text, "  ", true, ""},
        {ClearAllState::Kind::Text, "\t", false, ""},
        {ClearAllState::Kind::Text, "x", false, ""},
        {ClearAllState::Kind::Decimal, "0.00", true, "0.00"},
        {ClearAllState::Kind::Decimal, "1.50", false, ""},
        {ClearAllState::Kind::Integer, "0", true, "0"},
        {ClearAllState::Kind::Integer, "", true, "0"},
        {ClearAllState::Kind::Integer, "7", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClearAllState state(c.kind);
        // The state starts in single edit, and this press must leave it unchanged because the same
        // object is used for the multiple edit below.
        EXPECT_FALSE(state.pressDelete(c.text).consumed) << "single edit deletes normally";
        state.setEditingMultipleValues(true);
        const auto first = state.pressDelete(c.text);
        EXPECT_EQ(first.consumed, c.entersClearAll);
        EXPECT_EQ(state.isClearAll(), c.entersClearAll);
        if (c.entersClearAll) {
            EXPECT_EQ(first.text, QString::fromUtf8(c.shown));
            // The second press gets the text the first one returned, as the field would then show
            // it. It is consumed as well, but it switches clear-all off again.
            const auto second = state.pressDelete(first.text);
            EXPECT_TRUE(second.consumed);
            EXPECT_FALSE(state.isClearAll());
        }
    }
}

TEST(ClearAllStateTest, TypingOrAModeChangeEndsClearAll)
{
    ClearAllState state(ClearAllState::Kind::Text);
    state.setEditingMultipleValues(true);
    state.pressDelete("");
    // The result tells whether this change ended clear-all, so it is true once and false for the
    // next change.
    EXPECT_TRUE(state.textChanged());
    EXPECT_FALSE(state.isClearAll());
    EXPECT_FALSE(state.textChanged()) << "later typing is plain typing";
    // Clear-all is entered again, because the typing above already ended it and the mode change
    // needs something to end.
    state.pressDelete("");
    state.setEditingMultipleValues(false);
    EXPECT_FALSE(state.isClearAll());
}

TEST(EditViewPresenterTest, TitlesHintsAndMixedValues)
{
    // A single item with an empty name is a new one, which turns the title from editing to adding.
    EXPECT_EQ(EditViewPresenter::windowTitle("Comic", {""}), "Add Comic");
    EXPECT_EQ(EditViewPresenter::windowTitle("Comic", {"Batman 1"}), "Editing Comic: Batman 1");
    EXPECT_EQ(EditViewPresenter::windowTitle("Comic", {"Batman 1", "Batman 2"}),
              "Editing multiple items");
    EXPECT_TRUE(EditViewPresenter::hintLines(false).isEmpty());
    EXPECT_EQ(EditViewPresenter::hintLines(true),
              (QStringList{"Enter a value to apply it to ALL items.",
                           "Leave fields empty to keep current values.",
                           "Use delete on an empty field to clear values."}));

    EXPECT_EQ(EditViewPresenter::fieldText({Value("DC"), Value("DC")}), "DC");
    EXPECT_EQ(EditViewPresenter::fieldText({Value("DC"), Value("Marvel")}), "[var]");
    // A missing value counts as different from a present one, so the items are mixed although only
    // one text exists.
    EXPECT_EQ(EditViewPresenter::fieldText({Value("DC"), Value()}), "[var]");
    // 2 and 2.0 are compared as numbers, so they are one common value, and it is shown without
    // decimals.
    EXPECT_EQ(EditViewPresenter::fieldText({Value(2), Value(2.0)}), "2");
    EXPECT_EQ(EditViewPresenter::fieldText({}), "");

    // fieldText puts the marker in the text itself; fieldDisplay moves it to the placeholder and
    // leaves the text empty.
    const auto mixed = EditViewPresenter::fieldDisplay({Value("DC"), Value("Marvel")});
    EXPECT_EQ(mixed.text, "") << "the marker is never a value that could be saved";
    EXPECT_EQ(mixed.placeholder, "[var]");
    const auto same = EditViewPresenter::fieldDisplay({Value("DC"), Value("DC")});
    EXPECT_EQ(same.text, "DC");
    EXPECT_TRUE(same.placeholder.isEmpty());
}

TEST(PopupGeometryTest, FitsImagesToTheVisibleArea)
{
    struct Case {
        QSize image;
        QSize visible;
        QSize shown;
    };
    // Images are only ever shrunk, so 300 x 400 keeps its size. A height that is too large is
    // fitted first: 1000 x 3000 in 878 gives 1000 * 878 / 3000 = 292.67, so 293. Width decides
    // when the height already fits: 2000 x 500 in 1280 gives 500 * 1280 / 2000 = 320.
    const Case cases[] = {
        {{1000, 3000}, {1440, 878}, {293, 878}},
        {{2000, 500}, {1280, 778}, {1280, 320}},
        {{300, 400}, {1280, 778}, {300, 400}},
        {{3000, 2000}, {1000, 1000}, {1500, 1000}}, // height first, width not checked again
        {{5, 3}, {2, 2}, {3, 2}},                   // 3.33 rounds to 3
        {{3, 4}, {10, 2}, {2, 2}},                  // 1.5 rounds away from zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopupGeometry::fittedImageSize(c.image, c.visible), c.shown);
}

TEST(PopupGeometryTest, AnchorsBelowAndStaysOnTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    // The popup's top is the control's top plus its height: 100 + 20 = 120.
    EXPECT_EQ(PopupGeometry::anchoredRect({100, 100, 80, 20}, {200, 150}, screen),
              QRect(100, 120, 200, 150));
    // Below the control the popup would end at 720 + 150 = 870, past 800, so it goes above at 700
    // - 150 = 550.
    EXPECT_EQ(PopupGeometry::anchoredRect({100, 700, 80, 20}, {200, 150}, screen),
              QRect(100, 550, 200, 150))
        << "above the control where the screen ends";
    // From x = 900 the popup would reach 1100, so it is shifted left to 1000 - 200 = 800 while
    // staying below the control.
    EXPECT_EQ(PopupGeometry::anchoredRect({900, 100, 80, 20}, {200, 150}, screen),
              QRect(800, 120, 200, 150));
}

TEST(PopupGeometryTest, YearOnlyDatesOpenOnTheFirstOfJanuary)
{
    // A missing month or day is taken as 1. Month 13 gives an invalid date instead of running over
    // into the next year.
    EXPECT_EQ(PopupGeometry::pickerDate("1987"), QDate(1987, 1, 1));
    EXPECT_EQ(PopupGeometry::pickerDate("1987-05"), QDate(1987, 5, 1));
    EXPECT_EQ(PopupGeometry::pickerDate("1987-05-17"), QDate(1987, 5, 17));
    EXPECT_FALSE(PopupGeometry::pickerDate("soon").isValid());
    EXPECT_FALSE(PopupGeometry::pickerDate("1987-13").isValid());
}

TEST(CompletionTest, ListsMatchesIgnoringCaseAndTheKeysThatReopen)
{
    const StringListCompletionSource source({"Stan Lee", "steve Ditko", "Jack Kirby"});
    // Matches keep the order and the spelling of the source, and an empty text offers the whole
    // list.
    EXPECT_EQ(source.completions("st"), (QStringList{"Stan Lee", "steve Ditko"}));
    EXPECT_EQ(source.completions(""), (QStringList{"Stan Lee", "steve Ditko", "Jack Kirby"}));
    EXPECT_TRUE(AutocompleteRules::reopensList(Qt::Key_A));
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Delete,
                    Qt::Key_Backspace, Qt::Key_Enter, Qt::Key_Return, Qt::Key_F5})
        EXPECT_FALSE(AutocompleteRules::reopensList(key)) << key;
    // Only a text of one letter is capitalised; from the second letter on it is left as typed.
    EXPECT_EQ(AutocompleteRules::comboText("x"), "X");
    EXPECT_EQ(AutocompleteRules::comboText("xy"), "xy");
}

} // namespace
} // namespace cv
