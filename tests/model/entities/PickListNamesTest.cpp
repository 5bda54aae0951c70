// The naming rules of pick-list values, persons and characters, as tables of typed names.

#include "model/entities/PickListNames.h"

#include <gtest/gtest.h>

using namespace cv::model::PickListNames;
using namespace Qt::StringLiterals;

namespace
{

// Typed names are split into parts and joined again by plain functions on strings, with no store
// involved. Values split into an article and the rest; persons add a first and last name;
// characters add an alias, with a mode that decides which side is written and which goes in
// brackets. Most tests are tables whose rows give the typed text and the expected parts, and the
// failing row's text or setting is printed with the message. This list is in lower case, yet it
// has to match articles typed in any case.
const QStringList kArticles{QStringLiteral("the"), QStringLiteral("a"), QStringLiteral("an")};

// A null article marks a row where no split is expected; its name is then never read.
struct ArticleCase {
    const char* typed;
    const char* the;  // nullptr: no article found
    const char* name; // the rest
};

TEST(PickListNames, LeadingArticlesAreSplitOffAsTyped)
{
    // An article counts only as a whole word with something after it: "Theatre" merely begins with
    // one, and "The" would leave nothing. Space around the text and between article and rest is
    // dropped, while the typed case stays, so "the walking dead" gives "the" and not "The".
    const ArticleCase cases[] = {
        {"The Walking Dead", "The", "Walking Dead"},
        {"the walking dead", "the", "walking dead"},
        {"  The   Walking Dead  ", "The", "Walking Dead"},
        {"\tAn Owl", "An", "Owl"},
        {"Theatre", nullptr, nullptr},
        {"The", nullptr, nullptr}, // an article alone is the name
        {"Walking Dead", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const ArticleCase& c : cases) {
        const auto split = splitLeadingArticle(QString::fromUtf8(c.typed), kArticles);
        // Presence is compared first, so the parts below are read only when a split was made.
        ASSERT_EQ(split.has_value(), c.the != nullptr) << c.typed;
        if (split) {
            EXPECT_EQ(split->article, QString::fromUtf8(c.the)) << c.typed;
            EXPECT_EQ(split->rest, QString::fromUtf8(c.name)) << c.typed;
        }
    }
}

TEST(PickListNames, ValueSortAndDisplayNames)
{
    EXPECT_EQ(valueSortName(u"Walking Dead"_s, u"The"_s, u"The Walking Dead"_s),
              u"Walking Dead, The"_s);
    // Without a name the article is ignored and the third argument, the display name, is the sort
    // name.
    EXPECT_EQ(valueSortName(QString(), u"The"_s, u"The Walking Dead"_s), u"The Walking Dead"_s);
    EXPECT_EQ(valueSortName(u"Saga"_s, QString(), u"x"_s), u"Saga"_s);
    EXPECT_EQ(valueDisplayName(u"Walking Dead"_s, u"The"_s), u"The Walking Dead"_s);
    EXPECT_EQ(valueDisplayName(u"Saga"_s, QString()), u"Saga"_s);
    // An article alone makes no display name: the answer is no value, not "The".
    EXPECT_FALSE(valueDisplayName(QString(), u"The"_s).has_value());
    // The sort text drops a leading article of the lower-case list only from a text of several
    // words: a sort name already split keeps its form.
    EXPECT_EQ(valueSortText(u"The Walking Dead"_s, {}, kArticles), u"Walking Dead"_s);
    EXPECT_EQ(valueSortText(u"Walking Dead, The"_s, {}, kArticles), u"Walking Dead, The"_s);
    // With no sort name the display name is used, and the same article rule applies to it: "The
    // Boys" gives "Boys", while the single word "The" stays.
    EXPECT_EQ(valueSortText({}, u"The Boys"_s, kArticles), u"Boys"_s);
    EXPECT_EQ(valueSortText({}, u"The"_s, kArticles), u"The"_s);
}

// The sort and rebuilt columns are made from the split parts, so a wrong split shows up there as
// well.
struct PersonCase {
    const char* typed;
    const char* first;
    const char* last;
    const char* the;
    const char* sort;
    const char* rebuilt; // generateDisplayNameFromFields
};

TEST(PickListNames, PersonsSplitAtTheCommaOrTheFirstSpace)
{
    // A comma wins over a space, and only the first one splits: "Lee, Stan, Jr." has the last name
    // "Lee" and the first name "Stan, Jr.", so rebuilding gives "Stan, Jr. Lee" and not the typed
    // text. Without a comma the first space splits, leaving "Jane Watson" as a last name. A single
    // word is a last name, also after an article is taken off, as in "The Edge".
    const PersonCase cases[] = {
        {"Stan Lee", "Stan", "Lee", "", "Lee, Stan", "Stan Lee"},
        {"Lee, Stan", "Stan", "Lee", "", "Lee, Stan", "Stan Lee"},
        {"Lee, Stan, Jr.", "Stan, Jr.", "Lee", "", "Lee, Stan, Jr.", "Stan, Jr. Lee"},
        {"Mary Jane Watson", "Mary", "Jane Watson", "", "Jane Watson, Mary", "Mary Jane Watson"},
        {"The Edge", "", "Edge", "The", "Edge, The", "The Edge"},
        {"Theodore Lee", "Theodore", "Lee", "", "Lee, Theodore", "Theodore Lee"},
        {"Moebius", "", "Moebius", "", "Moebius", "Moebius"},
        {"  Stan   Lee ", "Stan", "Lee", "", "Lee, Stan", "Stan Lee"},
    };
    for (const PersonCase& c : cases) {
        const PersonName name = splitPersonName(QString::fromUtf8(c.typed), kArticles);
        EXPECT_EQ(name.first, QString::fromUtf8(c.first)) << c.typed;
        EXPECT_EQ(name.last, QString::fromUtf8(c.last)) << c.typed;
        EXPECT_EQ(name.the, QString::fromUtf8(c.the)) << c.typed;
        EXPECT_EQ(personSortName(name, QString::fromUtf8(c.typed)), QString::fromUtf8(c.sort))
            << c.typed;
        EXPECT_EQ(personDisplayName(name).value_or(QString()), QString::fromUtf8(c.rebuilt))
            << c.typed;
    }
}

TEST(PickListNames, PersonSortNameFallsBackPartByPart)
{
    // The parts are given as first, last, article. With no last name the first takes its place
    // before the article; with no parts at all the second argument is used.
    EXPECT_EQ(personSortName({u"Anna"_s, {}, u"The"_s}, u"x"_s), u"Anna, The"_s);
    EXPECT_EQ(personSortName({u"Anna"_s, {}, {}}, u"x"_s), u"Anna"_s);
    EXPECT_EQ(personSortName({}, u"Display"_s), u"Display"_s);
    EXPECT_FALSE(personDisplayName({}).has_value());
}

// A null sort or display stands for a mode that gives no name, so the caller leaves the old one.
struct ModeCase {
    int setting;
    const char* sort;
    const char* display; // nullptr: unchanged
};

TEST(PickListNames, TheFourCharacterNameModes)
{
    // The article sits in the person part but is written with the alias: "The Comet", never "The
    // Anna Berg". Modes 1 and 2 differ in which name stands outside the brackets. Settings 0 and 4
    // both give the real name alone, and a number outside the known modes, such as 7, gives
    // nothing.
    const CharacterName comet{{u"Anna"_s, u"Berg"_s, u"The"_s}, u"Comet"_s};
    const ModeCase cases[] = {
        {0, "Berg, Anna", "Anna Berg"},
        {1, "Comet, The (Berg, Anna)", "The Comet (Anna Berg)"},
        {2, "Berg, Anna (Comet, The)", "Anna Berg (The Comet)"},
        {3, "Comet, The", "The Comet"},
        {4, "Berg, Anna", "Anna Berg"},
        {7, nullptr, nullptr},
    };
    for (const ModeCase& c : cases) {
        const CharacterNameMode mode = characterNameMode(c.setting);
        const auto sort = characterSortName(comet, u"Typed"_s, mode);
        const auto display = characterDisplayName(comet, mode);
        EXPECT_EQ(sort.value_or(u"<none>"_s), c.sort ? QString::fromUtf8(c.sort) : u"<none>"_s)
            << c.setting;
        EXPECT_EQ(display.value_or(u"<none>"_s),
                  c.display ? QString::fromUtf8(c.display) : u"<none>"_s)
            << c.setting;
    }
    // Parts missing on one side.
    const CharacterName noLast{{u"Anna"_s, {}, u"The"_s}, u"Comet"_s};
    EXPECT_EQ(characterDisplayName(noLast, CharacterNameMode::RealNameWithAlias),
              u"Anna (The Comet)"_s);
    const CharacterName aliasOnly{{{}, {}, u"The"_s}, u"Comet"_s};
    // The mode asks for the real name, but there is none, so the alias with its article is used
    // before the typed text is.
    EXPECT_EQ(characterSortName(aliasOnly, u"x"_s, CharacterNameMode::RealNameOnly),
              u"Comet, The"_s);
    EXPECT_EQ(characterSortName({}, u"Typed"_s, CharacterNameMode::AliasWithRealName), u"Typed"_s);
    EXPECT_FALSE(characterDisplayName({}, CharacterNameMode::AliasOnly).has_value());
    EXPECT_EQ(characterRealName(aliasOnly, u"x"_s), u"Comet, The"_s);
}

// An empty string in a column means the part must come out empty, not that it goes unchecked.
struct SplitCase {
    int setting;
    const char* typed;
    const char* first;
    const char* last;
    const char* alias;
    const char* the;
};

TEST(PickListNames, CharacterNamesSplitByMode)
{
    // Text without brackets goes to the mode's leading side: "The Comet" in mode 1 is an alias,
    // "Anna Berg" in mode 2 a real name. "Anna B. Berg" keeps the initial with the first name,
    // while "Mary Jane Watson" splits at the first space. In mode 3 a comma matters only before an
    // article, so "Doe, John" stays whole and "Comet, The" is split.
    const SplitCase cases[] = {
        {1, "Comet (Anna Berg)", "Anna", "Berg", "Comet", ""},
        {1, "The Comet", "", "", "Comet", "The"},
        {1, "Comet, The (Berg, Anna)", "Anna", "Berg", "Comet", "The"},
        {2, "Anna Berg", "Anna", "Berg", "", ""},
        {2, "Anna Berg (The Comet)", "Anna", "Berg", "Comet", "The"},
        {0, "Anna B. Berg", "Anna B.", "Berg", "", ""},
        {4, "K Lena Moss", "K", "Lena Moss", "", ""},
        {0, "Mary Jane Watson", "Mary", "Jane Watson", "", ""},
        {3, "Doe, John", "", "", "Doe, John", ""},
        {3, "Comet, The", "", "", "Comet", "The"},
    };
    // Every old part is filled, so the empty columns above prove that a part the typed text lacks
    // is cleared and not carried over.
    const CharacterName before{{u"old"_s, u"old"_s, u"old"_s}, u"old"_s};
    for (const SplitCase& c : cases) {
        const auto name =
            splitCharacterName(QString::fromUtf8(c.typed), before, characterNameMode(c.setting));
        ASSERT_TRUE(name.has_value()) << c.typed;
        EXPECT_EQ(name->person.first, QString::fromUtf8(c.first)) << c.typed;
        EXPECT_EQ(name->person.last, QString::fromUtf8(c.last)) << c.typed;
        EXPECT_EQ(name->alias, QString::fromUtf8(c.alias)) << c.typed;
        EXPECT_EQ(name->person.the, QString::fromUtf8(c.the)) << c.typed;
    }
    // No typed text, or no mode, gives no result at all, which differs from a name with empty
    // parts.
    EXPECT_FALSE(splitCharacterName({}, before, CharacterNameMode::AliasOnly).has_value());
    EXPECT_FALSE(splitCharacterName(u"X"_s, before, CharacterNameMode::None).has_value());
}

TEST(PickListNames, BracketsKeepTrailingText)
{
    // The text after the first opening bracket is taken whole, so a closing bracket that is not at
    // the end stays: "Y) Z". The space before the bracket is dropped.
    const Brackets nested = parseBrackets(u"X (Y) Z"_s);
    EXPECT_TRUE(nested.success);
    EXPECT_EQ(nested.before, u"X"_s);
    EXPECT_EQ(nested.between, u"Y) Z"_s);
    const Brackets none = parseBrackets(u"No bracket"_s);
    EXPECT_FALSE(none.success);
    // Without a bracket the text is not handed back in before, so a caller has to check success
    // and use its own text.
    EXPECT_TRUE(none.before.isEmpty() && none.between.isEmpty());
}

} // namespace
