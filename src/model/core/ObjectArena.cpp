#include "model/core/ObjectArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <new>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define CV_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define CV_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#else
#define CV_POISON(address, bytes) ((void)(address), (void)(bytes))
#define CV_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

namespace cv::model
{
namespace
{

// Before every object: which arena it came from and the size of its block. Sixteen bytes keep
// the object as aligned as the heap would.
struct Header {
    ObjectArena* arena;
    std::size_t blockBytes;
};
static_assert(sizeof(Header) == __STDCPP_DEFAULT_NEW_ALIGNMENT__);

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kFirstRegion = std::size_t{256} << 10;
constexpr std::size_t kLargestRegion = std::size_t{32} << 20;
// Larger objects are rare and go to the heap: a region is never mostly one object.
constexpr std::size_t kLargestBlock = kFirstRegion / 8;

std::size_t blockBytesFor(std::size_t size)
{
    const std::size_t unit = alignof(Header) > 16 ? alignof(Header) : 16;
    return (size + sizeof(Header) + unit - 1) / unit * unit;
}

Header* headerOf(void* object)
{
    return static_cast<Header*>(object) - 1;
}

// Anonymous memory whose start is aligned to `alignment`; the extra is returned at once.
void* mapAligned(std::size_t bytes, std::size_t alignment)
{
    const std::size_t padded = bytes + alignment;
    void* mapped =
        mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + alignment - 1) / alignment * alignment;
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::uintptr_t tail = aligned + bytes;
    const std::uintptr_t end = start + padded;
    if (end > tail)
        munmap(reinterpret_cast<void*>(tail), end - tail);
    return reinterpret_cast<void*>(aligned);
}

} // namespace

void ObjectArena::Release::operator()(ObjectArena* arena) const noexcept
{
    if (arena && arena->releaseOwner())
        delete arena;
}

ObjectArena::Owner ObjectArena::create()
{
    return Owner(new ObjectArena);
}

ObjectArena::~ObjectArena()
{
    // A region is unmapped only once nothing is backing it any more.
    m_populating.clear();
    for (const Region& region : m_regions) {
        // The sanitizer's marks outlive the mapping: the next region mapped at this address
        // would otherwise start out poisoned.
        CV_UNPOISON(region.base, region.bytes);
        munmap(region.base, region.bytes);
    }
}

void* ObjectArena::allocateObject(std::size_t size, ObjectArena* arena)
{
    const std::size_t blockBytes = blockBytesFor(size);
    if (blockBytes > kLargestBlock)
        arena = nullptr;
    void* block = arena ? arena->take(blockBytes) : ::operator new(blockBytes);
    auto* header = static_cast<Header*>(block);
    header->arena = arena;
    header->blockBytes = blockBytes;
    return header + 1;
}

void ObjectArena::freeObject(void* object) noexcept
{
    if (!object)
        return;
    Header* header = headerOf(object);
    ObjectArena* arena = header->arena;
    if (!arena) {
        ::operator delete(header);
        return;
    }
    if (arena->give(header, header->blockBytes))
        delete arena;
}

std::size_t ObjectArena::blockBytesOf(const void* object)
{
    return object ? (static_cast<const Header*>(object) - 1)->blockBytes : 0;
}

std::size_t ObjectArena::liveBlocks() const
{
    const std::lock_guard lock(m_mutex);
    return m_live;
}

std::size_t ObjectArena::reservedBytes() const
{
    const std::lock_guard lock(m_mutex);
    std::size_t total = 0;
    for (const Region& region : m_regions)
        total += region.bytes;
    return total;
}

void* ObjectArena::take(std::size_t blockBytes)
{
    const std::lock_guard lock(m_mutex);
    const auto list = std::find_if(m_free.begin(), m_free.end(),
                                   [&](const auto& entry) { return entry.first == blockBytes; });
    if (list == m_free.end()) {
        // Every size handed out has its list before the first block goes, so giving a block
        // back never allocates.
        m_free.emplace_back(blockBytes, nullptr);
    } else if (list->second) {
        FreeBlock* block = list->second;
        CV_UNPOISON(block, blockBytes);
        list->second = block->next;
        ++m_live;
        return block;
    }
    if (std::size_t(m_end - m_next) < blockBytes)
        addRegion(blockBytes);
    void* block = m_next;
    m_next += blockBytes;
    m_filled.store(m_next, std::memory_order_relaxed);
    ++m_live;
    return block;
}

char* ObjectArena::keepBytes(std::size_t bytes)
{
    // Rounded up, so the next object's block stays aligned.
    const std::size_t blockBytes = (bytes + 15) / 16 * 16;
    const std::lock_guard lock(m_mutex);
    if (std::size_t(m_end - m_next) < blockBytes)
        addRegion(blockBytes);
    char* kept = m_next;
    m_next += blockBytes;
    m_filled.store(m_next, std::memory_order_relaxed);
    return kept;
}

bool ObjectArena::give(void* block, std::size_t blockBytes) noexcept
{
    const std::lock_guard lock(m_mutex);
    const auto list = std::find_if(m_free.begin(), m_free.end(),
                                   [&](const auto& entry) { return entry.first == blockBytes; });
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = list->second;
    list->second = freed;
    CV_POISON(freed, blockBytes);
    --m_live;
    return !m_owned && m_live == 0;
}

bool ObjectArena::releaseOwner() noexcept
{
    const std::lock_guard lock(m_mutex);
    m_owned = false;
    return m_live == 0;
}

void ObjectArena::addRegion(std::size_t atLeast)
{
    // Small first, so a context that loads a handful of objects keeps a small footprint; large
    // regions for a large table, backed by huge pages where the system offers them.
    std::size_t bytes = std::max(m_nextRegionBytes, kFirstRegion);
    while (bytes < atLeast)
        bytes *= 2;
    const bool huge = bytes >= kHugePage;
    m_regions.reserve(m_regions.size() + 1);
    void* base = mapAligned(bytes, huge ? kHugePage : 4096);
    if (huge)
        madvise(base, bytes, MADV_HUGEPAGE);
    m_regions.push_back(Region{base, bytes});
    if (huge)
        populateAside(m_regions.back());
    m_next = static_cast<char*>(base);
    m_end = m_next + bytes;
    m_filled.store(m_next, std::memory_order_relaxed);
    m_nextRegionBytes = std::min(bytes * 4, kLargestRegion);
}

void ObjectArena::populateAside(Region region)
{
#ifdef MADV_POPULATE_WRITE
    // A huge page at a time, a few ahead of the objects and no further: a region the load does
    // not fill is not made resident for nothing. A page the objects reached first is skipped by
    // the kernel. The memory itself is not touched here, so nothing the objects write races
    // with it. Once the objects stop coming for a while, the rest is left to fault in as used.
    static constexpr std::size_t kAhead = 4 * kHugePage;
    static constexpr auto kPause = std::chrono::milliseconds(1);
    static constexpr int kIdlePauses = 50;
    const auto populate = [region, filled = &m_filled](std::stop_token stop) {
        char* const base = static_cast<char*>(region.base);
        const auto reached = [&] {
            const char* at = filled->load(std::memory_order_relaxed);
            return at >= base && at <= base + region.bytes ? std::size_t(at - base)
                                                           : region.bytes; // moved on
        };
        for (std::size_t at = 0; at < region.bytes; at += kHugePage) {
            std::size_t seen = reached();
            for (int idle = 0; seen + kAhead < at; ++idle) {
                if (stop.stop_requested() || idle == kIdlePauses)
                    return;
                std::this_thread::sleep_for(kPause);
                const std::size_t now = reached();
                idle = now == seen ? idle : 0;
                seen = now;
            }
            if (stop.stop_requested() || madvise(base + at, std::min(kHugePage, region.bytes - at),
                                                 MADV_POPULATE_WRITE) != 0)
                return; // an older kernel, or no memory to spare now: the objects fault it in
        }
    };
    try {
        m_populating.emplace_back(populate);
    } catch (const std::system_error&) {
        // No thread to spare: the objects fault the region in themselves, as they always could.
    }
#else
    (void)region;
#endif
}

} // namespace cv::model
