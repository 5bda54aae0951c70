#include "editing/widgets/SavingProgress.h"

#include <QProgressBar>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

namespace cv
{
namespace
{

// Items saved by one OK, and the fewest and most moves of the bar until they are stored: each
// move repaints the window, so a hundred thousand items move it no more often than a few
// thousand do, and yet it moves while they are done.
struct SavedItems {
    qsizetype items;
    qsizetype fewestMoves;
    qsizetype mostMoves;
};

void PrintTo(const SavedItems& saved, std::ostream* out)
{
    *out << saved.items << " items";
}

class SavingProgressTest : public testing::TestWithParam<SavedItems>
{
};

TEST_P(SavingProgressTest, TheBarMovesABoundedNumberOfTimes)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    SavingProgress progress;
    progress.begin(window, GetParam().items);
    auto* dialog = window.findChild<QProgressDialog*>();
    ASSERT_NE(dialog, nullptr) << "no progress window";
    auto* bar = dialog->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    const QSignalSpy moves(bar, &QProgressBar::valueChanged);
    for (qsizetype item = 0; item < GetParam().items; ++item)
        progress.itemDone();
    progress.storing();

    EXPECT_GE(moves.count(), GetParam().fewestMoves);
    EXPECT_LE(moves.count(), GetParam().mostMoves);
    EXPECT_EQ(bar->value(), bar->maximum() - 1) << "storing is the last step";
    progress.end();
    EXPECT_EQ(window.findChild<QProgressDialog*>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ItemCounts, SavingProgressTest,
                         testing::Values(SavedItems{2'000, 5, 10}, SavedItems{20'000, 20, 60},
                                         SavedItems{100'000, 20, 60}));

} // namespace
} // namespace cv
