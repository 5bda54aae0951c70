/*
 * Pins down the text helpers for sorting, capitalising, trimming and cleaning up titles, prices
 * and paths. Most checks are pairs of input and exact expected text, and the sort comparison is
 * also tested for the mathematical rules that sorting relies on. The helpers are free functions
 * without shared state here, so the tests can run in any order. Qt treats a null and an empty
 * string as equal, so the comparisons with QString() accept either.
 */
#include "foundation/CBString.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace s = cv::CBString;

namespace
{

// Reduces a comparison result to -1, 0 or 1, because only its sign has meaning. For -5 it computes
// 0 - 1 = -1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

TEST(CBString, AlphaNumericCompareSortsNoneThenNumbersByValue)
{
    // Mixes upper and lower case and one- and two-digit numbers. A plain character comparison
    // would put "Issue 10" before "Issue 9" and all capitals before "issue 2".
    std::vector<QString> texts = {QStringLiteral("Issue 10"), QStringLiteral("issue 2"),
                                  QStringLiteral("[None]"), QStringLiteral("Issue 9")};
    std::sort(texts.begin(), texts.end(),
              [](const QString& a, const QString& b) { return s::alphaNumericCompare(a, b) < 0; });
    const std::vector<QString> expected = {QStringLiteral("[None]"), QStringLiteral("issue 2"),
                                           QStringLiteral("Issue 9"), QStringLiteral("Issue 10")};
    EXPECT_EQ(texts, expected);
}

// std::sort needs a strict weak ordering: antisymmetric signs, equivalence for texts equal but for
// case, and transitivity over a mixed set (numbers, leading zeros, other scripts' digits,
// "[None]").
TEST(CBString, AlphaNumericCompareIsAStrictWeakOrdering)
{
    const QStringList texts = {
        QStringLiteral("[None]"),  QStringLiteral("[none]"),  QString(),
        QStringLiteral("a"),       QStringLiteral("A"),       QStringLiteral("a05"),
        QStringLiteral("a5"),      QStringLiteral("a\u0665"), QStringLiteral("a:"),
        QStringLiteral("a10"),     QStringLiteral("ab"),      QStringLiteral("Zebra"),
        QStringLiteral("zebra 2"), QStringLiteral("0"),       QStringLiteral("00"),
        QStringLiteral("\u00e9"),  QStringLiteral("b")};
    for (const QString& a : texts) {
        EXPECT_EQ(s::alphaNumericCompare(a, a), 0) << a.toStdString();
        for (const QString& b : texts) {
            const int ab = sign(s::alphaNumericCompare(a, b));
            // Swapping the arguments must flip the sign. This also covers equal texts, where both
            // results have to be 0.
            EXPECT_EQ(ab, -sign(s::alphaNumericCompare(b, a)))
                << a.toStdString() << " / " << b.toStdString();
            for (const QString& c : texts) {
                const int bc = sign(s::alphaNumericCompare(b, c));
                const int ac = sign(s::alphaNumericCompare(a, c));
                // Using "not greater" instead of "less" tests equivalence as well. If a equals b
                // and b equals c, this triple demands a <= c and the reversed triple, which the
                // loops also visit, demands c <= a, so a and c must compare equal.
                if (ab <= 0 && bc <= 0) {
                    EXPECT_LE(ac, 0)
                        << a.toStdString() << " " << b.toStdString() << " " << c.toStdString();
                }
            }
        }
    }
    EXPECT_EQ(s::alphaNumericCompare(QStringLiteral("Issue"), QStringLiteral("ISSUE")), 0);
    EXPECT_EQ(s::alphaNumericCompare(QStringLiteral("a05"), QStringLiteral("a5")), 0);
    // "[None]" sorts ahead of everything, even of an empty string.
    EXPECT_LT(s::alphaNumericCompare(QStringLiteral("[None]"), QString()), 0);
    EXPECT_LT(s::alphaNumericCompare(QStringLiteral("Issue"), QStringLiteral("Issue 1")), 0);
}

// One row of the table below. The result is computed while the table is built, and the name
// identifies the row when the comparison fails.
struct TitleCase {
    const char* name;
    QString result;
    QString expected;
};

// The capitalisation methods, sort titles and price texts as the user's settings drive them.
TEST(CBString, TitleAndPriceTexts)
{
    // The lists are in lower case but are matched against words of any case, such as "The" and
    // "OF" below.
    const QStringList articles = {QStringLiteral("the"), QStringLiteral("a")};
    const QStringList minor = {QStringLiteral("of"), QStringLiteral("the")};
    const QString fall = QStringLiteral("THE FALL OF THE CITY");
    // Puts the method number first and passes the same list of minor words each time, which keeps
    // the table rows short. Methods 1 to 6 give upper case, lower case, first letter, first letter
    // unless listed, all words except those starting with a digit, and all words except the listed
    // ones.
    const auto method = [&](int m, const QString& text) {
        return s::makeCapitalizedTitleWithMethod(text, m, minor);
    };
    // Rows that look alike differ in their rules. With exceptions, the first word is capitalised
    // even when listed, so "THE FALL OF" starts with "The", while the first-letter variant leaves
    // a listed first word in lower case: "The END" becomes "the end". A leading space counts as
    // the first letter and is then trimmed, which is why " Hello" gives "hello". A lone "The"
    // keeps its article, as nothing would remain to sort by. A currency sign is removed together
    // with the spaces when it leads the text, but "12 $" stays as it is.
    const std::vector<TitleCase> cases = {
        {"with exceptions", s::capitalizedStringWithExceptions(fall, minor),
         QStringLiteral("The Fall of the City")},
        {"exceptions keep two spaces",
         s::capitalizedStringWithExceptions(QStringLiteral("OF  the x"), minor),
         QStringLiteral("Of  the X")},
        {"without numbers", s::capitalizedStringWithoutNumbers(QStringLiteral("2nd issue")),
         QStringLiteral("2nd Issue")},
        {"without numbers keeps digit words",
         s::capitalizedStringWithoutNumbers(QStringLiteral("2ND ISSUE\tOF")),
         QStringLiteral("2ND Issue\tOf")},
        {"first letter", s::capitalizedFirstLetterString(QStringLiteral("hELLO World ")),
         QStringLiteral("Hello world")},
        {"first letter of a space", s::capitalizedFirstLetterString(QStringLiteral(" Hello")),
         QStringLiteral("hello")},
        {"first letter empty", s::capitalizedFirstLetterString(QString()), QString()},
        {"first letter listed",
         s::capitalizedFirstLetterStringWithExceptions(QStringLiteral("The END"), minor),
         QStringLiteral("the end")},
        {"first letter not listed",
         s::capitalizedFirstLetterStringWithExceptions(QStringLiteral("an END"), minor),
         QStringLiteral("An end")},
        {"method 1", method(1, QStringLiteral("x-Men")), QStringLiteral("X-MEN")},
        {"method 2", method(2, QStringLiteral("X-Men")), QStringLiteral("x-men")},
        {"method 3", method(3, QStringLiteral("the FALL")), QStringLiteral("The fall")},
        {"method 4", method(4, QStringLiteral("the FALL")), QStringLiteral("the fall")},
        {"method 5", method(5, QStringLiteral("the 1st FALL")), QStringLiteral("The 1st Fall")},
        {"method 6", method(6, fall), QStringLiteral("The Fall of the City")},
        {"method unknown", method(0, fall), QString()},
        {"method on empty", method(1, QString()), QString()},
        {"sort title",
         s::makeTitleSortWithExceptions(QStringLiteral("The Silent Harbor"), articles),
         QStringLiteral("Silent Harbor")},
        {"sort title one word", s::makeTitleSortWithExceptions(QStringLiteral("The"), articles),
         QStringLiteral("The")},
        {"sort title unlisted",
         s::stringByRemovingFirstWordInArray(QStringLiteral("An Age"), articles),
         QStringLiteral("An Age")},
        {"sort title empty", s::makeTitleSortWithExceptions(QString(), articles), QString()},
        {"currency sign", s::removeCurrency(QStringLiteral("$ 1 000")), QStringLiteral("1000")},
        {"currency after digits", s::removeCurrency(QStringLiteral("12 $")),
         QStringLiteral("12 $")},
        {"currency empty", s::removeCurrency(QString()), QString()},
    };
    for (const TitleCase& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(CBString, TrimmingBlankAndLetters)
{
    // The line break sits between the letters and the trailing blanks to show that trimming takes
    // spaces and tabs but stops at a line break.
    const QString padded = QStringLiteral(" \t a b\n \t");
    EXPECT_EQ(s::stringByTrimmingLeadingWhitespace(padded), QStringLiteral("a b\n \t"));
    EXPECT_EQ(s::stringByTrimmingEndingWhitespace(padded), QStringLiteral(" \t a b\n"));
    EXPECT_EQ(s::stringByTrimmingLeadingAndEndingWhiteSpace(padded), QStringLiteral("a b\n"));
    EXPECT_EQ(s::stringByTrimmingLeadingAndEndingWhiteSpace(QStringLiteral(" \t ")), QString());
    // Removes line feeds alone, so the carriage return of a "\r\n" pair stays behind.
    EXPECT_EQ(s::stringWithoutNewLine(QStringLiteral("a\nb\r\n")), QStringLiteral("ab\r"));

    // Blank means empty or made of spaces. A single tab or line break is enough to make a text not
    // blank.
    EXPECT_TRUE(s::isBlank(QString()));
    EXPECT_TRUE(s::isBlank(QStringLiteral("   ")));
    EXPECT_FALSE(s::isBlank(QStringLiteral(" \t ")));
    EXPECT_FALSE(s::isBlank(QStringLiteral(" \n")));

    EXPECT_TRUE(s::getFirstLetter(QString()).isEmpty());
    EXPECT_EQ(s::getFirstLetter(QStringLiteral("batman")), QStringLiteral("b"));
    // This character takes two UTF-16 units. Returning the first unit alone would give half a
    // character.
    EXPECT_EQ(s::getFirstLetter(QStringLiteral("\U0001F600x")), QStringLiteral("\U0001F600"));
}

TEST(CBString, FilePathsAndIdentities)
{
    EXPECT_EQ(s::removeFileString(QStringLiteral("file:///Users/x/cover.jpg?1")),
              QStringLiteral("/Users/x/cover.jpg"));
    EXPECT_EQ(s::removeFileString(QStringLiteral("/plain/path.jpg")),
              QStringLiteral("/plain/path.jpg"));
    EXPECT_EQ(s::removeFileString(QStringLiteral("a.jpg")), QStringLiteral("a.jpg"));
    EXPECT_EQ(s::removeFileString(QStringLiteral("x?file://")), QStringLiteral("x"));
    EXPECT_EQ(s::removeFileString(QString()), QString());

    // The identity is 32 lower-case hexadecimal digits, without the braces and dashes of QUuid's
    // default text.
    const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    const QString first = s::UUID();
    EXPECT_TRUE(hex32.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, s::UUID());

    // The description has to come from the file name, as there is no such file to inspect. Its
    // wording depends on the system, so the test asks just for some text that differs between the
    // two types.
    EXPECT_FALSE(s::humanReadableFiletype(QStringLiteral("/nowhere/cover.jpg")).isEmpty());
    EXPECT_NE(s::humanReadableFiletype(QStringLiteral("/nowhere/cover.jpg")),
              s::humanReadableFiletype(QStringLiteral("/nowhere/list.xml")));
}
