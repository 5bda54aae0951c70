// Objects made in a context's arena: values kept apart across regions, blocks reused, lifetimes
// past the owner, constructors that throw, several threads at once, large regions made resident
// ahead of the objects and no further.

#include "FixtureModel.h"

#include "model/core/ObjectArena.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace cv::model;
using namespace cv::model::fixture;

namespace
{

class RefusingLookup : public FxLookup
{
public:
    RefusingLookup() { throw std::runtime_error("refused"); }
};

template <class T>
std::unique_ptr<T> makeIn(ObjectArena& arena)
{
    std::unique_ptr<Object> made = T::staticClassInfo().createIn(arena);
    return std::unique_ptr<T>(static_cast<T*>(made.release()));
}

// Bytes of [start, start + bytes) the system holds in memory.
std::size_t residentBytes(const char* start, std::size_t bytes)
{
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((bytes + page - 1) / page);
    if (mincore(const_cast<char*>(start), bytes, pages.data()) != 0)
        return 0;
    std::size_t resident = 0;
    for (const unsigned char held : pages)
        resident += (held & 1) ? page : 0;
    return resident;
}

bool kernelPopulatesAhead()
{
#ifdef MADV_POPULATE_WRITE
    const std::size_t bytes = 4096;
    void* probe = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    const bool populated = madvise(probe, bytes, MADV_POPULATE_WRITE) == 0;
    munmap(probe, bytes);
    return populated;
#else
    return false;
#endif
}

} // namespace

TEST(ObjectArena, ObjectsOfSeveralSizesKeepTheirOwnValuesAcrossRegions)
{
    auto arena = ObjectArena::create();
    std::vector<std::unique_ptr<FxComic>> comics;
    std::vector<std::unique_ptr<FxLookup>> lookups;
    std::vector<std::unique_ptr<FxCreator>> creators;
    // Enough to fill the small first regions and reach the large ones.
    const int count = 30000;
    for (int i = 0; i < count; ++i) {
        comics.push_back(makeIn<FxComic>(*arena));
        comics.back()->m_title = QString::number(i);
        comics.back()->m_price = i;
        lookups.push_back(makeIn<FxLookup>(*arena));
        lookups.back()->m_displayName = QString::number(-i);
        creators.push_back(makeIn<FxCreator>(*arena));
        creators.back()->m_roleID = i;
    }
    EXPECT_EQ(arena->liveBlocks(), size_t(3 * count));
    EXPECT_GT(arena->reservedBytes(), size_t(4) << 20);
    // Freed blocks are taken again by new objects; none may land on a live one.
    for (int i = 0; i < count; i += 3) {
        comics[size_t(i)].reset();
        lookups[size_t(i)].reset();
    }
    for (int i = 0; i < count; i += 3) {
        comics[size_t(i)] = makeIn<FxComic>(*arena);
        comics[size_t(i)]->m_title = QString::number(i);
        comics[size_t(i)]->m_price = i;
        lookups[size_t(i)] = makeIn<FxLookup>(*arena);
        lookups[size_t(i)]->m_displayName = QString::number(-i);
    }
    EXPECT_EQ(arena->liveBlocks(), size_t(3 * count));
    for (int i = 0; i < count; ++i) {
        const auto at = size_t(i);
        ASSERT_EQ(comics[at]->m_title, QString::number(i)) << i;
        ASSERT_EQ(comics[at]->m_price, double(i)) << i;
        ASSERT_TRUE(comics[at]->m_issue.isNull()) << i;
        ASSERT_EQ(comics[at]->m_series, nullptr) << i;
        ASSERT_EQ(lookups[at]->m_displayName, QString::number(-i)) << i;
        ASSERT_EQ(creators[at]->m_roleID, std::optional<qint64>(i)) << i;
    }
    comics.clear();
    lookups.clear();
    creators.clear();
    EXPECT_EQ(arena->liveBlocks(), 0U);
}

TEST(ObjectArena, AFreedBlockServesTheNextObjectOfItsSizeOnly)
{
    auto arena = ObjectArena::create();
    auto first = makeIn<FxComic>(*arena);
    const void* where = first.get();
    first.reset();
    // Another size leaves the freed block alone.
    auto other = makeIn<FxLookup>(*arena);
    EXPECT_NE(static_cast<const void*>(other.get()), where);
    auto second = makeIn<FxComic>(*arena);
    EXPECT_EQ(static_cast<const void*>(second.get()), where);
    EXPECT_EQ(arena->liveBlocks(), 2U);
}

TEST(ObjectArena, ObjectsStayUsableAfterTheOwnerLetsGo)
{
    auto arena = ObjectArena::create();
    std::vector<std::unique_ptr<FxComic>> kept;
    for (int i = 0; i < 1000; ++i) {
        kept.push_back(makeIn<FxComic>(*arena));
        kept.back()->m_title = QString::number(i);
    }
    arena.reset();
    // The arena goes with its last object (a leak or an early unmap shows under the sanitizers).
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(kept[size_t(i)]->m_title, QString::number(i));
        kept[size_t(i)].reset();
    }
}

TEST(ObjectArena, AConstructorThatThrowsGivesItsBlockBack)
{
    auto arena = ObjectArena::create();
    EXPECT_THROW(delete new (*arena) RefusingLookup(), std::runtime_error);
    EXPECT_EQ(arena->liveBlocks(), 0U);
}

TEST(ObjectArena, HeapObjectsAndLargeBlocksBypassTheArena)
{
    auto arena = ObjectArena::create();
    // An ordinary object made with new carries no arena and is deleted the ordinary way.
    auto plain = std::make_unique<FxComic>();
    plain->m_title = QStringLiteral("plain");
    EXPECT_EQ(plain->m_title, QStringLiteral("plain"));
    void* large = ObjectArena::allocateObject(size_t(1) << 20, arena.get());
    EXPECT_EQ(arena->liveBlocks(), 0U);
    EXPECT_EQ(arena->reservedBytes(), 0U);
    ObjectArena::freeObject(large);
    ObjectArena::freeObject(nullptr);
}

TEST(ObjectArena, ThreadsMakeAndDeleteObjectsInOneArena)
{
    auto arena = ObjectArena::create();
    std::vector<std::unique_ptr<FxComic>> survivors[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&arena, &kept = survivors[t], t] {
            for (int i = 0; i < 5000; ++i) {
                auto comic = makeIn<FxComic>(*arena);
                comic->m_title = QStringLiteral("%1-%2").arg(t).arg(i);
                if (i % 2 == 0)
                    kept.push_back(std::move(comic));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(arena->liveBlocks(), 4U * 2500U);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 2500; ++i)
            ASSERT_EQ(survivors[t][size_t(i)]->m_title, QStringLiteral("%1-%2").arg(t).arg(2 * i));
}

TEST(ObjectArena, ALargeRegionIsMadeResidentAheadOfTheObjectsAndNoFurther)
{
    if (!kernelPopulatesAhead())
        GTEST_SKIP() << "the kernel cannot populate memory ahead of its use";
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    constexpr std::size_t kChunk = 64 * 1024;
    auto arena = ObjectArena::create();
    // Filled as a load fills it, until the arena starts its largest region.
    std::size_t reserved = arena->reservedBytes();
    char* regionStart = nullptr;
    while (!regionStart || reserved < 32 * kMiB) {
        char* chunk = arena->keepBytes(kChunk);
        std::memset(chunk, 1, kChunk);
        if (arena->reservedBytes() != reserved) {
            regionStart = chunk;
            reserved = arena->reservedBytes();
        }
    }
    // The current region (at least 32 MiB) holds one chunk; two MiB more are written.
    for (std::size_t filled = kChunk; filled < 2 * kMiB; filled += kChunk)
        std::memset(arena->keepBytes(kChunk), 1, kChunk);
    const std::size_t regionBytes = 32 * kMiB;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (residentBytes(regionStart, regionBytes) < 6 * kMiB &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(residentBytes(regionStart, regionBytes), 6 * kMiB)
        << "the pages past the objects were not made ready";
    // Once the objects stop coming, nothing more of the region is made resident.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(residentBytes(regionStart, regionBytes), 16 * kMiB)
        << "the region was made resident far past its objects";
}
