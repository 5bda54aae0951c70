#include "model/core/ObjectArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <new>
#include <thread>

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
// How far past the next block memory is backed early: enough that the helper stays ahead of a
// loading thread, little enough to add almost nothing to what a load would back anyway.
constexpr std::size_t kAhead = std::size_t{8} << 20;

char* roundUp(char* address, std::size_t alignment)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    return reinterpret_cast<char*>((at + alignment - 1) / alignment * alignment);
}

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

// One thread that has ranges of the arena's regions backed, in the order asked. Backing a page
// that is already in use leaves its contents alone, so the loading thread may write to a page
// the helper has not reached yet.
class ObjectArena::Preparer
{
public:
    Preparer()
        : m_thread([this] { run(); })
    {
    }
    ~Preparer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_stopping.store(true, std::memory_order_relaxed);
        m_wake.notify_all();
        m_thread.join();
    }
    Preparer(const Preparer&) = delete;
    Preparer& operator=(const Preparer&) = delete;

    // False once the system refused to back memory early: nothing more is asked then.
    bool works() const { return m_works.load(std::memory_order_relaxed); }

    void ask(char* from, char* to)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_asked.emplace_back(from, to);
        }
        m_wake.notify_one();
    }

    void waitUntilDone() const
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_asked.empty() && !m_busy; });
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_asked.empty(); });
            if (m_stop)
                return;
            const auto [from, to] = m_asked.front();
            m_asked.pop_front();
            m_busy = true;
            lock.unlock();
            // A huge page a call, so that an arena going away waits for one page at most.
            for (char* at = from; at < to && works(); at += kHugePage) {
                if (m_stopping.load(std::memory_order_relaxed))
                    break;
                if (madvise(at, std::min<std::size_t>(kHugePage, std::size_t(to - at)),
                            MADV_POPULATE_WRITE) != 0 &&
                    errno == EINVAL)
                    m_works.store(false, std::memory_order_relaxed); // an older kernel
            }
            lock.lock();
            m_busy = false;
            m_done.notify_all();
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    mutable std::condition_variable m_done;
    std::deque<std::pair<char*, char*>> m_asked;
    bool m_busy = false;
    bool m_stop = false;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_works{true};
    std::thread m_thread; // last: starts once the members it reads are made
};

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
    // The helper may be backing a region: it stops before the regions go.
    m_preparer.reset();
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
    ++m_live;
    keepMemoryAhead();
    return block;
}

void ObjectArena::keepMemoryAhead()
{
    // Only the large regions: a context that loads a handful of objects starts no thread.
    if (m_regions.empty() || m_regions.back().bytes < kHugePage)
        return;
    if (m_askedUpTo > m_next && std::size_t(m_askedUpTo - m_next) >= kAhead / 2)
        return;
    // From where the last request ended (page aligned, as the system wants), not from m_next.
    char* const from = m_askedUpTo;
    char* const to = std::min(roundUp(m_next + kAhead, kHugePage), m_end);
    if (to <= from)
        return;
    if (!m_preparer)
        m_preparer = std::make_unique<Preparer>();
    if (!m_preparer->works())
        return;
    m_preparer->ask(from, to);
    m_askedUpTo = to;
}

void ObjectArena::waitForMemoryAhead() const
{
    const std::lock_guard lock(m_mutex);
    if (m_preparer)
        m_preparer->waitUntilDone();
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
    m_next = static_cast<char*>(base);
    m_end = m_next + bytes;
    m_askedUpTo = m_next;
    m_nextRegionBytes = std::min(bytes * 4, kLargestRegion);
}

} // namespace cv::model
