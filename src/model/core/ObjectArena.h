#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace cv::model
{

// Memory for the objects a context loads in bulk. A large table's objects are carved from big
// regions the kernel is asked to back with huge pages, so loading a hundred thousand rows takes a
// few hundred page faults instead of tens of thousands; a freed block is kept for the next object
// of the same size. Each such region is made ready by a thread of its own while the objects fill
// it: the kernel clears every page before its first use, and on the loading thread that clearing
// was a sixth of the first load of a large collection.
//
// Every stored object, wherever it came from, carries a small header naming its arena (none for
// an ordinary heap object), so deleting it needs no knowledge of where it was made. The arena
// lives until its owner let it go and the last of its objects was deleted, whichever comes last:
// objects kept past their context (an undo stack, a caller's list) stay valid. Safe to use from
// several threads.
class ObjectArena
{
public:
    // Lets the owner's reference go; the arena goes once its last object is deleted too.
    struct Release {
        void operator()(ObjectArena* arena) const noexcept;
    };
    using Owner = std::unique_ptr<ObjectArena, Release>;

    static Owner create();

    ObjectArena(const ObjectArena&) = delete;
    ObjectArena& operator=(const ObjectArena&) = delete;

    // Storage for an object of `size` bytes, from `arena` or, without one, from the heap.
    static void* allocateObject(std::size_t size, ObjectArena* arena);
    // Gives back what allocateObject returned.
    static void freeObject(void* object) noexcept;

    // `bytes` of unaligned memory that stays until the arena goes (after its last object): the
    // texts a load keeps undecoded in the objects it makes here (see DeferredText).
    char* keepBytes(std::size_t bytes);

    // The bytes the block of `object` (as allocateObject returned it) takes, its header included
    // (for tests and diagnostics).
    static std::size_t blockBytesOf(const void* object);
    // Blocks handed out and not given back yet (for tests and diagnostics).
    std::size_t liveBlocks() const;
    // Bytes reserved from the system.
    std::size_t reservedBytes() const;

private:
    struct Region {
        void* base = nullptr;
        std::size_t bytes = 0;
    };
    struct FreeBlock {
        FreeBlock* next;
    };

    ObjectArena() = default;
    ~ObjectArena();

    void* take(std::size_t blockBytes);
    // Returns whether the arena is to be destroyed now.
    bool give(void* block, std::size_t blockBytes) noexcept;
    bool releaseOwner() noexcept;
    void addRegion(std::size_t atLeast);
    // Has the kernel back `region` on a thread of its own (see the class comment).
    void populateAside(Region region);

    mutable std::mutex m_mutex;
    std::vector<Region> m_regions;
    // Stopped and joined before the regions are unmapped.
    std::vector<std::jthread> m_populating;
    char* m_next = nullptr;
    char* m_end = nullptr;
    // m_next, for the threads that back a region ahead of the objects.
    std::atomic<const char*> m_filled{nullptr};
    std::size_t m_nextRegionBytes = 0;
    // Freed blocks by block size; an entity has one size, so the list stays a handful long.
    std::vector<std::pair<std::size_t, FreeBlock*>> m_free;
    std::size_t m_live = 0;
    bool m_owned = true;
};

} // namespace cv::model
