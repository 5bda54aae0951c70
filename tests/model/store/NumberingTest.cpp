// The store's running numbers, read for the high-water marks while other threads take numbers.

#include "model/store/Numbering.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using cv::model::Numbering;

// Saves read the marks while another thread numbers new objects. Every mark read must be a number
// that was given; under ThreadSanitizer a snapshot sharing the numbers' storage is reported.
TEST(Numbering, SnapshotWhileAnotherThreadNumbers)
{
    constexpr int Entities = 40;
    constexpr int Rounds = 1000;
    Numbering numbering;
    const auto start = [](const QString&) { return qint64(0); };
    std::atomic<bool> done{false};

    std::thread numberer([&] {
        for (int round = 0; round < Rounds; ++round) {
            for (int e = 0; e < Entities; ++e)
                numbering.next(QStringLiteral("Entity%1").arg(e), start);
        }
        done = true;
    });
    int snapshots = 0;
    bool ordered = true;
    while (!done || snapshots == 0) {
        const QHash<QString, qint64> marks = numbering.snapshot();
        for (auto it = marks.begin(); it != marks.end(); ++it)
            ordered = ordered && it.value() >= 1 && it.value() <= Rounds;
        ++snapshots;
    }
    numberer.join();
    EXPECT_TRUE(ordered);

    const QHash<QString, qint64> last = numbering.snapshot();
    ASSERT_EQ(last.size(), Entities);
    for (auto it = last.begin(); it != last.end(); ++it)
        EXPECT_EQ(it.value(), Rounds) << it.key().toStdString();
}
