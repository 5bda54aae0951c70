#include "support/heap/HeapBlocks.h"

#include "support/SanitizerBuild.h"

#if defined(__GLIBC__) && !defined(CV_SANITIZER_BUILD)

namespace
{
// Per thread: a helper thread of the toolkit allocating meanwhile does not blur a test's count.
// Initial-exec storage of the executable: reading it never allocates.
thread_local std::size_t t_blocks = 0;
} // namespace

extern "C" void* __libc_malloc(std::size_t size);

// Every block the program's code and its libraries ask for passes here (strings, lists and
// operator new all end in malloc); glibc's own allocator then serves it as usual.
extern "C" void* malloc(std::size_t size)
{
    ++t_blocks;
    return __libc_malloc(size);
}

namespace cv::test
{

std::optional<std::size_t> heapBlocksMadeByThisThread()
{
    return t_blocks;
}

} // namespace cv::test

#else

namespace cv::test
{

std::optional<std::size_t> heapBlocksMadeByThisThread()
{
    return std::nullopt;
}

} // namespace cv::test

#endif
