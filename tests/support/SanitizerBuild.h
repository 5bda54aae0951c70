#pragma once

// CV_SANITIZER_BUILD is defined where AddressSanitizer or ThreadSanitizer answers the program's
// memory calls. A test program that puts its own counting malloc, operator new or memmove in
// front of the library's hides from the sanitizer how blocks pass between threads (reported as
// races inside the toolkit's thread pool), so such builds count nothing and skip the bound.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CV_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CV_SANITIZER_BUILD 1
#endif
#endif
