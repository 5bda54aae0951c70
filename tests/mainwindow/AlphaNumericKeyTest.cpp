/*
 * Holds AlphaNumericKey to the text comparison it stands in for. CBString::alphaNumericCompare
 * serves as the reference: keys are built from a list of awkward texts, and both comparing two
 * keys and subtracting their ranks must give the sign that the reference gives for the texts. A
 * second test pins down the rank numbers themselves.
 */
#include "mainwindow/AlphaNumericKey.h"

#include "foundation/CBString.h"

#include <gtest/gtest.h>

#include <random>

using cv::mainwindow::AlphaNumericKey;

namespace
{

// Reduces a result to -1, 0 or 1, as comparisons promise a sign and not a size: 5 gives 1 - 0 = 1.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

// Texts that stress the comparison: shared long beginnings, digit runs with leading zeros and
// of other scripts, case variants, "[None]", the empty text, characters below the digits.
std::vector<QString> trickyTexts()
{
    std::vector<QString> texts = {
        QString(),
        QStringLiteral(""),
        QStringLiteral("[None]"),
        QStringLiteral("[none]"),
        QStringLiteral("0"),
        QStringLiteral("00"),
        QStringLiteral("000x"),
        QStringLiteral("a"),
        QStringLiteral("A"),
        QStringLiteral("a0"),
        QStringLiteral("a00"),
        QStringLiteral("a 1"),
        QStringLiteral("a1"),
        QStringLiteral("a01"),
        QStringLiteral("a1b"),
        QStringLiteral("a10"),
        QStringLiteral("a9"),
        QStringLiteral("a1000"),
        QStringLiteral("a\u0663"), // Arabic-Indic three
        QStringLiteral("a3"),
        QStringLiteral("!"),
        QStringLiteral("\u00e9"),
        QStringLiteral("E"),
        QString(QChar(0)),
        QStringLiteral("Issue 10"),
        QStringLiteral("issue 9"),
    };
    // A fixed seed repeats the same texts on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(7);
    const QString alphabet = QStringLiteral("aAbB0123 9.-\u0661Zz");
    std::uniform_int_distribution<int> length(0, 30);
    std::uniform_int_distribution<int> letter(0, int(alphabet.size()) - 1);
    for (int i = 0; i < 300; ++i) {
        // Every third text gets the 19 shared characters, so such pairs differ late if at all.
        QString text = i % 3 == 0 ? QStringLiteral("Amazing Spider-Man ") : QString();
        for (int n = length(random); n > 0; --n)
            text += alphabet[letter(random)];
        texts.push_back(text);
    }
    return texts;
}

} // namespace

TEST(AlphaNumericKey, OrdersAsTheTextComparison)
{
    const std::vector<QString> texts = trickyTexts();
    std::vector<AlphaNumericKey> keys;
    for (const QString& text : texts)
        keys.emplace_back(text);
    const std::vector<int> ranks = AlphaNumericKey::ranks(keys);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Visits both orders of a pair and each text with itself, so asymmetry and a text unequal
        // to itself would show.
        for (std::size_t j = 0; j < texts.size(); ++j) {
            const int expected = sign(cv::CBString::alphaNumericCompare(texts[i], texts[j]));
            ASSERT_EQ(sign(compare(keys[i], keys[j])), expected)
                << texts[i].toStdString() << " vs " << texts[j].toStdString();
            // Ranks are in the order of the keys passed in, so index i means the same text in
            // both. Equal keys must share a rank, or the difference wouldn't be 0.
            ASSERT_EQ(sign(ranks[i] - ranks[j]), expected)
                << texts[i].toStdString() << " vs " << texts[j].toStdString();
        }
    }
}

TEST(AlphaNumericKey, RanksAreDenseFromZero)
{
    const std::vector<AlphaNumericKey> keys = {
        AlphaNumericKey(QStringLiteral("b")), AlphaNumericKey(QStringLiteral("[None]")),
        AlphaNumericKey(QStringLiteral("B")), AlphaNumericKey(QStringLiteral("a2")),
        AlphaNumericKey(QStringLiteral("a02"))};
    // Case and leading zeros don't count, so "b" and "B" share 2 while "a2" and "a02" share 1,
    // with "[None]" first at 0. Dense means that the shared 1 is followed by 2, not 3.
    EXPECT_EQ(AlphaNumericKey::ranks(keys), (std::vector<int>{2, 0, 2, 1, 1}));
    EXPECT_TRUE(AlphaNumericKey::ranks({}).empty());
}
