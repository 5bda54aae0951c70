#include "FixtureModel.h"

#include "model/core/ObjectSet.h"
#include "support/SanitizerBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <dlfcn.h>

using namespace cv::model;
using namespace cv::model::fixture;

namespace
{

// Plain objects to be members: a set never looks inside them.
class ObjectSetTest : public ::testing::Test
{
protected:
    std::vector<Object*> make(int count)
    {
        std::vector<Object*> made;
        for (int i = 0; i < count; ++i) {
            m_owned.push_back(std::make_unique<FxLookup>());
            made.push_back(m_owned.back().get());
        }
        return made;
    }
    static ObjectSet setOf(const std::vector<Object*>& members)
    {
        ObjectSet set;
        for (Object* member : members)
            set.insert(member);
        return set;
    }
    // Everything a reader can see agrees with `expected`, in its order.
    static void expectHolds(const ObjectSet& set, const std::vector<Object*>& expected)
    {
        ASSERT_EQ(set.size(), qsizetype(expected.size()));
        EXPECT_EQ(set.isEmpty(), expected.empty());
        EXPECT_EQ(set.items(), expected);
        EXPECT_EQ(std::vector<Object*>(set.begin(), set.end()), expected);
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(set.at(qsizetype(i)), expected[i]);
            EXPECT_TRUE(set.contains(expected[i])) << "member " << i;
        }
        EXPECT_EQ(set.toList().size(), qsizetype(expected.size()));
    }

private:
    std::vector<std::unique_ptr<Object>> m_owned;
};

// Sizes on both sides of the first allocation, of each growth and of the membership index.
const int kSizes[] = {0, 1, 2, 3, 5, 23, 24, 25, 64, 300};

} // namespace

TEST_F(ObjectSetTest, AnEmptySetIsOnePointerAndHoldsNothing)
{
    EXPECT_EQ(sizeof(ObjectSet), sizeof(void*));
    const ObjectSet empty;
    const auto outsider = make(1);
    expectHolds(empty, {});
    EXPECT_FALSE(empty.contains(outsider[0]));
    EXPECT_FALSE(empty.contains(nullptr));
    EXPECT_EQ(empty.begin(), empty.end());
    EXPECT_EQ(empty, ObjectSet());
}

TEST_F(ObjectSetTest, InsertKeepsOrderAndRefusesDuplicatesAndNull)
{
    for (int n : kSizes) {
        SCOPED_TRACE(n);
        const auto members = make(n);
        const auto outsider = make(1);
        ObjectSet set = setOf(members);
        expectHolds(set, members);
        EXPECT_FALSE(set.contains(outsider[0]));
        EXPECT_FALSE(set.insert(nullptr));
        for (Object* member : members)
            EXPECT_FALSE(set.insert(member));
        expectHolds(set, members);
    }
}

TEST_F(ObjectSetTest, RemoveKeepsTheOthersInOrderDownToEmptyAndBack)
{
    for (int n : kSizes) {
        SCOPED_TRACE(n);
        std::vector<Object*> expected = make(n);
        ObjectSet set = setOf(expected);
        const auto outsider = make(1);
        EXPECT_FALSE(set.remove(outsider[0]));
        // Middle, first, last in turn: each removal must shift the rest, not swap them.
        int turn = 0;
        while (!expected.empty()) {
            const size_t at = turn % 3 == 0   ? expected.size() / 2
                              : turn % 3 == 1 ? 0
                                              : expected.size() - 1;
            Object* gone = expected[at];
            expected.erase(expected.begin() + std::ptrdiff_t(at));
            ASSERT_TRUE(set.remove(gone));
            EXPECT_FALSE(set.contains(gone));
            EXPECT_FALSE(set.remove(gone));
            expectHolds(set, expected);
            ++turn;
        }
        // An emptied set takes members again, at the end.
        const auto again = make(3);
        for (Object* member : again)
            EXPECT_TRUE(set.insert(member));
        expectHolds(set, again);
    }
}

// A list emptied from its start (removing the first comics of a series) while others join at
// its end: the room freed at the start is used again, copies and reserved room see the members.
TEST_F(ObjectSetTest, RemovalsFromTheStartBetweenInsertsKeepTheOrder)
{
    for (int n : kSizes) {
        SCOPED_TRACE(n);
        std::vector<Object*> expected = make(n);
        ObjectSet set = setOf(expected);
        const std::vector<Object*> joining = make(n + 2);
        for (size_t i = 0; i < joining.size(); ++i) {
            if (!expected.empty() && i % 3 != 2) {
                ASSERT_TRUE(set.remove(expected.front()));
                expected.erase(expected.begin());
            }
            ASSERT_TRUE(set.insert(joining[i]));
            EXPECT_FALSE(set.insert(joining[i]));
            expected.push_back(joining[i]);
            expectHolds(set, expected);
        }
        expectHolds(ObjectSet(set), expected);
        const std::vector<Object*> more = make(40);
        set.reserve(set.size() + qsizetype(more.size()));
        for (Object* member : more)
            ASSERT_TRUE(set.insert(member));
        expected.insert(expected.end(), more.begin(), more.end());
        expectHolds(set, expected);
        // Near the end and in the middle as well.
        for (const size_t at : {expected.size() - 2, expected.size() / 2, size_t(1)}) {
            ASSERT_TRUE(set.remove(expected[at]));
            expected.erase(expected.begin() + std::ptrdiff_t(at));
            expectHolds(set, expected);
        }
    }
}

TEST_F(ObjectSetTest, ARemovedMemberInsertedAgainGoesLast)
{
    for (int n : {2, 30}) {
        SCOPED_TRACE(n);
        std::vector<Object*> expected = make(n);
        ObjectSet set = setOf(expected);
        Object* first = expected.front();
        ASSERT_TRUE(set.remove(first));
        ASSERT_TRUE(set.insert(first));
        expected.erase(expected.begin());
        expected.push_back(first);
        expectHolds(set, expected);
    }
}

TEST_F(ObjectSetTest, CopiesAndMovesAreIndependentWholeSets)
{
    for (int n : kSizes) {
        SCOPED_TRACE(n);
        const auto members = make(n);
        const auto extra = make(1);
        ObjectSet original = setOf(members);

        ObjectSet copy(original);
        expectHolds(copy, members);
        EXPECT_EQ(copy, original);
        copy.insert(extra[0]);
        if (n > 0)
            copy.remove(members.front());
        expectHolds(original, members); // the copy's changes stay in the copy
        EXPECT_FALSE(original.contains(extra[0]));

        ObjectSet moved(std::move(original));
        expectHolds(moved, members);
        expectHolds(original, {}); // NOLINT(bugprone-use-after-move): a moved-from set is empty
        original.insert(extra[0]);
        expectHolds(original, {extra[0]});
    }
}

TEST_F(ObjectSetTest, AssignmentReplacesWhateverWasThere)
{
    // Every pair of sizes, so small-over-large and large-over-small both run.
    for (int from : {0, 1, 30}) {
        for (int to : {0, 2, 40}) {
            SCOPED_TRACE(testing::Message() << from << " over " << to);
            const auto source = make(from);
            const ObjectSet sourceSet = setOf(source);
            const auto previous = make(to);

            ObjectSet copied = setOf(previous);
            copied = sourceSet;
            expectHolds(copied, source);
            for (Object* gone : previous)
                EXPECT_FALSE(copied.contains(gone));

            ObjectSet moved = setOf(previous);
            ObjectSet temporary = sourceSet;
            moved = std::move(temporary);
            expectHolds(moved, source);
            for (Object* gone : previous)
                EXPECT_FALSE(moved.contains(gone));
        }
    }
}

TEST_F(ObjectSetTest, SelfAssignmentKeepsTheMembers)
{
    for (int n : {0, 1, 30}) {
        SCOPED_TRACE(n);
        const auto members = make(n);
        ObjectSet set = setOf(members);
        ObjectSet& alias = set;
        set = alias;
        expectHolds(set, members);
        set = std::move(alias);
        expectHolds(set, members);
    }
}

TEST_F(ObjectSetTest, ReserveAndClearChangeRoomNotMembers)
{
    for (int n : {0, 1, 30}) {
        SCOPED_TRACE(n);
        std::vector<Object*> members = make(n);
        ObjectSet set = setOf(members);
        set.reserve(n + 40);
        expectHolds(set, members);
        set.reserve(0); // less than held: nothing to do
        expectHolds(set, members);
        const auto more = make(40);
        for (Object* member : more)
            EXPECT_TRUE(set.insert(member));
        members.insert(members.end(), more.begin(), more.end());
        expectHolds(set, members);
        set.clear();
        expectHolds(set, {});
        for (Object* member : members)
            EXPECT_FALSE(set.contains(member));
    }
}

TEST_F(ObjectSetTest, ItemsIsASnapshotThatOutlivesChanges)
{
    const auto members = make(3);
    ObjectSet set = setOf(members);
    const std::vector<Object*> snapshot = set.items();
    set.remove(members[1]);
    set.clear();
    EXPECT_EQ(snapshot, members);
}

TEST_F(ObjectSetTest, InitializerListDropsNullAndDuplicates)
{
    const auto members = make(2);
    const ObjectSet set{members[0], nullptr, members[1], members[0]};
    expectHolds(set, members);
}

namespace
{

// The bytes moved by memmove on this thread while a count is open: the test program's own
// definition counts them, then passes the call on. Moving the members after a removed one is how
// a list closes the gap.
thread_local std::uint64_t* tl_movedBytes = nullptr;

using Memmove = void* (*)(void*, const void*, std::size_t);

} // namespace

#ifndef CV_SANITIZER_BUILD
extern "C" void* memmove(void* to, const void* from, std::size_t bytes)
{
    static const auto real = reinterpret_cast<Memmove>(dlsym(RTLD_NEXT, "memmove"));
    if (tl_movedBytes)
        *tl_movedBytes += bytes;
    if (real)
        return real(to, from, bytes);
    // While the loader looks the real one up: byte by byte, through pointers the compiler may
    // not turn back into a call of this very function.
    auto* target = static_cast<volatile unsigned char*>(to);
    const auto* source = static_cast<const volatile unsigned char*>(from);
    if (target < source) {
        for (std::size_t i = 0; i < bytes; ++i)
            target[i] = source[i];
    } else {
        for (std::size_t i = bytes; i > 0; --i)
            target[i - 1] = source[i - 1];
    }
    return to;
}
#endif

namespace
{

// The bytes `work` moved through memmove.
template <class Work>
std::uint64_t bytesMovedBy(Work&& work)
{
    std::uint64_t moved = 0;
    tl_movedBytes = &moved;
    work();
    tl_movedBytes = nullptr;
    return moved;
}

} // namespace

// A value used by every comic of a large collection loses them all in the order the list shows
// them, which is seldom the order it holds them in: each removal moves a few members at most,
// not half the list. Members taken out from within, read between, copied and put back: every
// reader sees the others in their order, a member put back goes last.
TEST_F(ObjectSetTest, RemovalsFromWithinALargeSetMoveNoOthersAndKeepTheOrder)
{
    const int n = 20000;
    const std::vector<Object*> members = make(n);
    std::vector<Object*> order = members;
    std::shuffle(order.begin(), order.end(), std::mt19937(68));
    ObjectSet emptied = setOf(members);
    const std::uint64_t moved = bytesMovedBy([&] {
        for (Object* member : order)
            emptied.remove(member);
    });
    EXPECT_TRUE(emptied.isEmpty());
#ifndef CV_SANITIZER_BUILD
    EXPECT_LT(moved, std::uint64_t(n) * 4 * sizeof(Object*)) << "bytes moved by " << n << " removals";
#else
    (void)moved;
#endif

    std::vector<Object*> expected = make(300);
    ObjectSet set = setOf(expected);
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // A few out of the middle, unread in between.
        for (int i = 0; i < 3; ++i) {
            const size_t at = 1 + random() % (expected.size() - 2);
            ASSERT_TRUE(set.remove(expected[at]));
            EXPECT_FALSE(set.contains(expected[at]));
            EXPECT_FALSE(set.remove(expected[at]));
            expected.erase(expected.begin() + std::ptrdiff_t(at));
            EXPECT_EQ(set.size(), qsizetype(expected.size()));
        }
        if (round % 4 == 0)
            expectHolds(ObjectSet(set), expected);
        if (round % 4 == 1) {
            // A member taken out comes back, after the others.
            Object* back = expected[expected.size() / 2];
            ASSERT_TRUE(set.remove(back));
            ASSERT_TRUE(set.insert(back));
            expected.erase(std::find(expected.begin(), expected.end(), back));
            expected.push_back(back);
        }
        if (round % 4 == 2) {
            EXPECT_EQ(set, setOf(expected));
        }
        expectHolds(set, expected);
    }
    // Down to nothing from within, then used again.
    while (expected.size() > 2) {
        const size_t at = expected.size() / 2;
        ASSERT_TRUE(set.remove(expected[at]));
        expected.erase(expected.begin() + std::ptrdiff_t(at));
    }
    for (Object* last : std::vector<Object*>(expected))
        ASSERT_TRUE(set.remove(last));
    expectHolds(set, {});
    const auto again = make(30);
    for (Object* member : again)
        ASSERT_TRUE(set.insert(member));
    expectHolds(set, again);
}
