/*
 * Checks the conversion of ISBN texts of several lengths to 13 digits, and the refusal of unusable
 * ones with a null string and one console line. The console is captured to compare that line, and
 * also to read the verdict of the module's own self-test.
 */
#include "foundation/ISBN.h"

#include "MessageCapture.h"

#include <gtest/gtest.h>

using cv::test::MessageCapture;

TEST(ISBN, ConvertsToIsbn13)
{
    // The check digit is computed anew from the first twelve digits, weighted 1 and 3 in turn:
    // 978902342493 sums to 118, and 2 more reach 120, so the digit is 2. A ten-character code
    // loses its own check digit and gets 978 in front, even if it starts with 979.
    const struct {
        const char* input;
        const char* isbn13;
    } cases[] = {
        {"9789023424932", "9789023424932"},
        {"978902342493", "9789023424932"},
        {"902342493", "9789023424932"},
        {"075662441X", "9780756624415"},
        {" 0-7566-2441-X\n", "9780756624415"},
        {"9780756624410", "9780756624415"}, // a wrong check digit is recomputed
        {"9791032305690", "9791032305690"}, // a 979 code keeps its own prefix
        {"979103230569", "9791032305690"},
        {"9791234567", "9789791234566"}, // an ISBN-10 of the 979 group
    };
    for (const auto& [input, isbn13] : cases)
        EXPECT_EQ(cv::ISBN::ISBN13String(QString::fromUtf8(input)), QLatin1String(isbn13)) << input;
}

TEST(ISBN, RefusesShortAndNonDigitTextsWithAConsoleLine)
{
    // The last row contains an Arabic-Indic digit, which Unicode counts as a digit but an ISBN
    // does not allow.
    const struct {
        const char* input;
        const char* consoleText;
    } cases[] = {
        {"12345", "ISBN string '12345' too short"},
        {"", "ISBN string '' too short"},
        {"978 1234 56789", "ISBN string '978 1234 56789' contains non-digits"},
        {"97812345678٣9", "ISBN string '97812345678٣9' contains non-digits"},
    };
    for (const auto& [input, consoleText] : cases) {
        MessageCapture capture;
        EXPECT_TRUE(cv::ISBN::ISBN13String(QString::fromUtf8(input)).isNull()) << input;
        // Stops here if nothing was printed, because first() below needs a non-empty list. The
        // source line number inside the brackets is not compared, so edits to ISBN.cpp do not
        // break the test.
        ASSERT_EQ(capture.lines().size(), 1) << input;
        EXPECT_TRUE(capture.lines().first().startsWith(QLatin1String("ISBN.cpp [")));
        EXPECT_TRUE(
            capture.lines().first().endsWith(QLatin1String("]: ") + QString::fromUtf8(consoleText)))
            << qPrintable(capture.lines().first());
    }
}

TEST(ISBN, SelfTestPasses)
{
    MessageCapture capture;
    cv::ISBN::testISBN13();
    EXPECT_EQ(capture.lines(), QStringList(QStringLiteral("testISBN13 SUCCEEDED")));
}
