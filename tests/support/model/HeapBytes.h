#pragma once

// The bytes the program's heap holds at the moment, for tests that bound what an operation keeps
// per object. Zero where the allocator does not tell, so such a bound then holds trivially.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstddef>

namespace cv::test
{

inline std::size_t heapBytesInUse()
{
#if defined(__GLIBC__)
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

} // namespace cv::test
