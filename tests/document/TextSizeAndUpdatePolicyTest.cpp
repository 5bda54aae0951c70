/*
 * Checks two sets of rules through tables of cases: how the text size commands step a font within
 * bounds and turn it into a whole detail view size, and when downloaded data may go into a field.
 * The size commands share one signature, so a single loop can run them. The field rules are asked
 * twice, with the choices passed directly and with the choices read from user defaults, and both
 * must agree.
 */
#include "document/FieldUpdatePolicy.h"
#include "document/TextSize.h"
#include "document/UserDefaults.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace cv::document;
using namespace Qt::StringLiterals;

namespace
{

// Must stay above kStartFont, which copies it: objects at namespace scope in one file are
// initialized in the order they are declared.
const QString kSystemFamily = u"Cantarell"_s;

using TextSize::TextFont;

struct SizeCase {
    const char* name;
    std::function<TextFont(const std::optional<TextFont>&)> command;
    std::optional<TextFont> current;
    TextFont expected;
    int detailViewSize;
};

TextFont larger(const std::optional<TextFont>& font)
{
    return TextSize::larger(font, kSystemFamily);
}

TextFont smaller(const std::optional<TextFont>& font)
{
    return TextSize::smaller(font, kSystemFamily);
}

// The desktop's font the program started with.
const TextFont kStartFont{kSystemFamily, 10.5};

// Ignores the current font; the parameter is there only to fit SizeCase::command.
TextFont byDefault(const std::optional<TextFont>&)
{
    return TextSize::defaultFont(kStartFont);
}

} // namespace

// The rows fit a step of 3 points between 4 and 31: 12.5 becomes 15.5, 30 would reach 33 and is
// held at 31, 5 would reach 2 and is held at 4. Without a font the step starts from 13, giving 16
// or 10.
TEST(TextSize, CommandsStepWithinTheirBounds)
{
    const TextFont serif30{u"Serif"_s, 30.0};
    const SizeCase cases[] = {
        {"larger from 30", larger, serif30, {u"Serif"_s, 31.0}, 31},
        {"larger from 31 stays", larger, TextFont{u"Serif"_s, 31.0}, {u"Serif"_s, 31.0}, 31},
        {"larger from 12.5", larger, TextFont{u"Serif"_s, 12.5}, {u"Serif"_s, 15.5}, 15},
        {"larger without a font", larger, std::nullopt, {kSystemFamily, 16.0}, 16},
        {"smaller from 5", smaller, TextFont{u"Serif"_s, 5.0}, {u"Serif"_s, 4.0}, 4},
        {"smaller from 4 stays", smaller, TextFont{u"Serif"_s, 4.0}, {u"Serif"_s, 4.0}, 4},
        {"smaller without a font", smaller, std::nullopt, {kSystemFamily, 10.0}, 10},
        {"default from 30", byDefault, serif30, kStartFont, 10},
        {"default without a font", byDefault, std::nullopt, kStartFont, 10},
        {"default, start size unknown",
         [](const std::optional<TextFont>&) {
             return TextSize::defaultFont({kSystemFamily, -1});
         },
         serif30,
         {kSystemFamily, 13.0},
         13},
    };
    for (const SizeCase& c : cases) {
        const TextFont font = c.command(c.current);
        EXPECT_EQ(font, c.expected)
            << c.name << ": " << font.family.toStdString() << " " << font.pointSize;
        // Fractions are cut off, not rounded: 15.5 gives 15.
        EXPECT_EQ(TextSize::detailViewFontSize(font), c.detailViewSize) << c.name;
    }
    // A second step from the bound stays at the bound.
    EXPECT_EQ(larger(larger(serif30)).pointSize, 31.0);
    EXPECT_EQ(smaller(smaller(TextFont{u"Serif"_s, 5.0})).pointSize, 4.0);
}

TEST(TextSize, OddSizesConvertSafely)
{
    // Converting a NaN or a double outside the range of int is undefined in C++, so these values
    // must be caught before the cast. Negative and NaN sizes give 0, huge ones 1000.
    EXPECT_EQ(TextSize::detailViewFontSize({u"Serif"_s, -3.0}), 0);
    EXPECT_EQ(TextSize::detailViewFontSize({u"Serif"_s, std::nan("")}), 0);
    EXPECT_EQ(TextSize::detailViewFontSize({u"Serif"_s, 1e300}), 1000);
}

TEST(FieldUpdatePolicy, DecidesByQueryTypeAndChoice)
{
    using namespace FieldUpdatePolicy;
    struct Case {
        int queryType;
        int choice; // the download choice for adding, the update choice for updating
        bool takesIntoEmpty;
        bool takesIntoFilled;
        bool replacesRelated;
    };
    // Updating separates all three choices: 0 takes nothing, 1 fills only empty fields, 2 also
    // overwrites and replaces related objects. Adding treats 1 and 2 alike, and any choice is
    // ignored for query type 0.
    const Case cases[] = {
        {kDetailsForUpdating, 0, false, false, false},
        {kDetailsForUpdating, 1, true, false, false},
        {kDetailsForUpdating, 2, true, true, true},
        {kDetailsForAdding, 0, false, false, false},
        {kDetailsForAdding, 1, true, true, false},
        {kDetailsForAdding, 2, true, true, false},
        {0, 0, true, true, false},
        {0, 1, true, true, false},
        {0, 2, true, true, false},
    };
    for (const Case& c : cases) {
        // The choice that does not apply to the query type is set to its opposite, so a mix-up
        // of the two shows.
        const int download = c.queryType == kDetailsForAdding ? c.choice : 2 - c.choice;
        // Updating with choice 0 gives update 0 and download 2, so reading the wrong one would let
        // data in. Choice 1 mirrors to itself, so the rows with 0 and 2 tell the two apart. For
        // query type 0 both get the mirrored value.
        const int update = c.queryType == kDetailsForUpdating ? c.choice : 2 - c.choice;
        EXPECT_EQ(shouldDownload(c.queryType, download, update, QString()), c.takesIntoEmpty)
            << c.queryType << "/" << c.choice;
        EXPECT_EQ(shouldDownload(c.queryType, download, update, u"Marvel"_s), c.takesIntoFilled)
            << c.queryType << "/" << c.choice;
        // Takes the applicable choice directly; adding with choice 2 must still give false, so the
        // query type counts as well.
        EXPECT_EQ(shouldModifyExistingObjects(c.queryType, c.choice), c.replacesRelated)
            << c.queryType << "/" << c.choice;

        UserDefaults defaults{QString()};
        defaults.setValue(u"kPreferencesDownloadPublisher"_s, download);
        defaults.setValue(u"kPreferencesUpdatePublisher"_s, update);
        // This overload looks both choices up by key, so both are stored first; its result must
        // match the direct call for a filled field.
        EXPECT_EQ(shouldDownload(defaults, u"kPreferencesDownloadPublisher"_s,
                                 u"kPreferencesUpdatePublisher"_s, u"Marvel"_s, c.queryType),
                  c.takesIntoFilled)
            << c.queryType << "/" << c.choice;
    }
}
