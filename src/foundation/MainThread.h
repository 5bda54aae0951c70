#pragma once

#include <stdexcept>

namespace cv
{

// Raised when work that touches main-thread objects (windows, the main context) is called from
// another thread.
class IsNotMainThread : public std::logic_error
{
public:
    IsNotMainThread();
    static const char* name() { return "IsNotMainThread"; }
};

// Throws IsNotMainThread off the application's main thread; does nothing on it. Before the
// application object exists there is no main thread to guard, so nothing is checked.
void assertIsMainThread();

} // namespace cv
