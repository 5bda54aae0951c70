/*
 * Checks the text rules for cover file names with tables of inputs and expected results; no file
 * is created. A name joins the item's number, a short tag for the kind of cover and the title with
 * underscores, and ends in .jpg. The title is cut to 25 characters, lowercased, and each run of
 * characters other than ASCII letters, digits, hyphen and underscore becomes one underscore.
 * Further tables cover the two lookups from a cover's tag number and the name given to a copy.
 */
#include "model/entities/CoverNames.h"

#include "CoverTestSupport.h"

#include <gtest/gtest.h>

namespace names = cv::model::CoverNames;

TEST(CoverNames, FileNames)
{
    // The cut comes before the cleaning: "The Amazing Spider-Man #300 (1988)" is cut to "The
    // Amazing Spider-Man #3", and then the space and # together become one underscore, giving
    // the_amazing_spider-man_3. An empty title still leaves its underscore, as in 12_f_.jpg, and a
    // tag with no letter leaves two in a row, as in 7__watchmen.jpg.
    const struct {
        qint64 uniqueID;
        int tag;
        QString title;
        QString expected;
    } cases[] = {
        {12, 1, QStringLiteral("The Amazing Spider-Man #300 (1988)"),
         QStringLiteral("12_f_the_amazing_spider-man_3.jpg")},
        {12, 1, QStringLiteral("X-Men: God Loves, Man Kills"),
         QStringLiteral("12_f_x-men_god_loves_man_kil.jpg")},
        {12, 1, QString(), QStringLiteral("12_f_.jpg")},
        {12, 1, QStringLiteral(""), QStringLiteral("12_f_.jpg")},
        {7, 2, QStringLiteral("Watchmen"), QStringLiteral("7_b_watchmen.jpg")},
        {7, 3, QStringLiteral("Watchmen"), QStringLiteral("7_p_watchmen.jpg")},
        {7, 4, QStringLiteral("Watchmen"), QStringLiteral("7_p_watchmen.jpg")},
        {7, 5, QStringLiteral("Watchmen"), QStringLiteral("7_d_watchmen.jpg")},
        {7, 6, QStringLiteral("Watchmen"), QStringLiteral("7_d_watchmen.jpg")},
        {7, 7, QStringLiteral("Watchmen"), QStringLiteral("7_d_watchmen.jpg")},
        {7, 8, QStringLiteral("Watchmen"), QStringLiteral("7__watchmen.jpg")},
        {7, 0, QStringLiteral("Watchmen"), QStringLiteral("7__watchmen.jpg")},
        {7, -3, QStringLiteral("Watchmen"), QStringLiteral("7__watchmen.jpg")},
        // Exactly 25 characters are kept whole; the 26th goes before the replacement.
        {1, 1, QStringLiteral("abcdefghijklmnopqrstuvwxy"),
         QStringLiteral("1_f_abcdefghijklmnopqrstuvwxy.jpg")},
        {1, 1, QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
         QStringLiteral("1_f_abcdefghijklmnopqrstuvwxy.jpg")},
        {1, 1, QStringLiteral("abcdefghijklmnopqrstuvwx!z"),
         QStringLiteral("1_f_abcdefghijklmnopqrstuvwx_.jpg")},
        {1, 1, QStringLiteral("?!#: ..."), QStringLiteral("1_f__.jpg")},
        // Nothing of a title can reach outside the folder or add an extension of its own.
        {1, 1, QStringLiteral("../../etc/passwd"), QStringLiteral("1_f__etc_passwd.jpg")},
        {1, 1, QStringLiteral("Astérix & Obélix"), QStringLiteral("1_f_ast_rix_ob_lix.jpg")},
        {1, 1, QStringLiteral("Under_Score-Dash"), QStringLiteral("1_f_under_score-dash.jpg")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names::generateImageFileName(c.uniqueID, c.tag, c.title), c.expected)
            << c.tag << " " << c.title.toStdString();
    }
}

TEST(CoverNames, CallerSuffixIsCleanedLikeTheTitle)
{
    EXPECT_EQ(names::imageFileName(3, QStringLiteral("f"), QStringLiteral("A")),
              QStringLiteral("3_f_a.jpg"));
    // The run "../" becomes one underscore, which follows the separator after the number, so the
    // name starts with 3__x.
    EXPECT_EQ(names::imageFileName(3, QStringLiteral("../x"), QStringLiteral("A")),
              QStringLiteral("3__x_a.jpg"));
    EXPECT_EQ(names::imageFileName(3, QString(), QStringLiteral("A")), QStringLiteral("3__a.jpg"));
}

TEST(CoverNames, KeysAndTags)
{
    // Several tags can share a letter without sharing a key: 3 and 4 both give p, but PreviewArt
    // and MoviePoster. The letter alone therefore does not lead back to the key. Tags past the
    // known range give empty texts.
    const struct {
        int tag;
        QString nameTag;
        QString key;
    } cases[] = {
        {1, QStringLiteral("f"), QStringLiteral("FrontCover")},
        {2, QStringLiteral("b"), QStringLiteral("BackCover")},
        {3, QStringLiteral("p"), QStringLiteral("PreviewArt")},
        {4, QStringLiteral("p"), QStringLiteral("MoviePoster")},
        {5, QStringLiteral("d"), QStringLiteral("Backdrop")},
        {7, QStringLiteral("d"), QStringLiteral("Backdrop")},
        {8, QString(), QString()},
        {9, QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names::nameTag(c.tag), c.nameTag) << c.tag;
        EXPECT_EQ(names::coverKey(c.tag), c.key) << c.tag;
    }
}

TEST(CoverNames, DuplicateNames)
{
    // The suffix goes in four characters before the end, the length of ".jpg", without looking for
    // a dot. A name shorter than that, such as "ab", gets it at the front. Copying a copy adds a
    // second suffix instead of a number.
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {QStringLiteral("12_f_x.jpg"), QStringLiteral("12_f_x-copy.jpg")},
        {QStringLiteral("12_f_x-copy.jpg"), QStringLiteral("12_f_x-copy-copy.jpg")},
        {QStringLiteral("ab"), QStringLiteral("-copyab")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names::duplicateFileName(c.name), c.expected) << c.name.toStdString();
}
