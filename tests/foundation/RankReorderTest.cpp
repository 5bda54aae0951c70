#include "foundation/RankReorder.h"

#include <QVariantMap>

#include <gtest/gtest.h>

using namespace cv::RankReorder;

namespace
{

// Letters of the rows in their new order, e.g. "ADBCE".
QString lettersInOrder(const QList<qsizetype>& order)
{
    QString letters;
    for (const qsizetype row : order)
        letters += QChar(char16_t(u'A' + row));
    return letters;
}

} // namespace

TEST(RankReorder, DropsRowsAtTheDropRow)
{
    const struct {
        QList<qsizetype> dragged;
        qsizetype dropRow;
        const char* order;
    } cases[] = {
        {{3}, 1, "ADBCE"},
        {{1, 3}, 5, "ACEBD"},
        {{3, 1}, 0, "BDACE"}, // dragged rows keep their ascending order
        {{0}, 0, "ABCDE"},
        {{2}, 3, "ABCDE"},
        {{}, 2, "ABCDE"},
        {{1, 7, -1}, 9, "ACDEB"}, // rows out of range ignored, drop row clamped
        {{4, 4}, -3, "EABCD"},
    };
    for (const auto& [dragged, dropRow, order] : cases)
        EXPECT_EQ(lettersInOrder(reorderedRows(5, dragged, dropRow)), QLatin1String(order))
            << order;
    EXPECT_TRUE(reorderedRows(0, {0}, 0).isEmpty());
}

TEST(RankReorder, RanksFollowTheNewOrderFromTheStartRank)
{
    // D dragged to row 1: A 0, D 1, B 2, C 3, E 4 (indexed by original row).
    EXPECT_EQ(reorderedRanks(5, {3}, 1), QList<int>({0, 2, 3, 1, 4}));
    // Rows 1 and 3 at row 5: A 0, C 1, E 2, B 3, D 4.
    EXPECT_EQ(reorderedRanks(5, {1, 3}, 5), QList<int>({0, 3, 1, 4, 2}));
    EXPECT_EQ(reorderedRanks(5, {1, 3}, 5, 1), QList<int>({1, 4, 2, 5, 3}));
}

TEST(RankReorder, MovesOneRowByASwap)
{
    const struct {
        qsizetype rowCount;
        qsizetype row;
        Direction direction;
        int minimalRank;
        std::optional<RankSwap> swap;
    } cases[] = {
        {5, 2, Direction::Up, 0, RankSwap{{2, 1}, {1, 2}}},
        {5, 2, Direction::Down, 0, RankSwap{{2, 3}, {3, 2}}},
        {5, 2, Direction::Up, 1, RankSwap{{2, 2}, {1, 3}}},
        {5, 4, Direction::Up, 1, RankSwap{{4, 4}, {3, 5}}},
        {5, 0, Direction::Up, 0, std::nullopt},   // first row up
        {5, 4, Direction::Down, 1, std::nullopt}, // last row down
        {1, 0, Direction::Down, 0, std::nullopt}, // a single row
        {5, 5, Direction::Up, 0, std::nullopt},   // no such row
        {5, -1, Direction::Down, 0, std::nullopt},
    };
    for (const auto& [rowCount, row, direction, minimalRank, swap] : cases)
        EXPECT_EQ(moveItem(rowCount, row, direction, minimalRank), swap)
            << rowCount << " rows, row " << row;
}

// Ranks are written as text; ordering them as text would put "100" before "99".
TEST(RankReorder, MutableArrayOrdersRanksNumerically)
{
    QList<QVariantMap> stories;
    for (int i = 0; i < 101; ++i)
        stories.append({{QStringLiteral("Title"), QString::number(i)}});
    const auto setRank = [](QVariantMap& story, const QString& rank) {
        story.insert(QStringLiteral("Rank"), rank);
    };

    reorderItemsInMutableArray(stories, {0}, 101, 0, setRank);

    ASSERT_EQ(stories.size(), 101);
    EXPECT_EQ(stories[0].value(QStringLiteral("Rank")), QStringLiteral("00"));
    EXPECT_EQ(stories[0].value(QStringLiteral("Title")), QStringLiteral("1"));
    EXPECT_EQ(stories[7].value(QStringLiteral("Rank")), QStringLiteral("07"));
    EXPECT_EQ(stories[99].value(QStringLiteral("Rank")), QStringLiteral("99"));
    EXPECT_EQ(stories[100].value(QStringLiteral("Rank")), QStringLiteral("100"));
    EXPECT_EQ(stories[100].value(QStringLiteral("Title")), QStringLiteral("0"));
}
