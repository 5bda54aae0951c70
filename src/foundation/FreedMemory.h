#pragma once

namespace cv
{

// Hands the heap's free pages back to the system. After a large transient burst (an open's bulk
// reads and its first sort, which build and drop per-row copies) the allocator keeps the freed
// pages mapped, and the program's resident memory stays at its peak. Does nothing where the
// allocator offers no such call.
void returnFreedMemoryToSystem();

} // namespace cv
