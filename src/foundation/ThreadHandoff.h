#pragma once

// Work handed to a QThreadPool and replies posted back as events are ordered by Qt's own locks,
// which the thread sanitizer cannot see (Qt is not built with it). These marks tell it about that
// order at the two hand-over points; in other builds they compile to nothing.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define CV_HANDOFF_SEND(token) __tsan_release(const_cast<void*>(static_cast<const void*>(token)))
#define CV_HANDOFF_RECEIVE(token) __tsan_acquire(const_cast<void*>(static_cast<const void*>(token)))
#else
#define CV_HANDOFF_SEND(token) static_cast<void>(token)
#define CV_HANDOFF_RECEIVE(token) static_cast<void>(token)
#endif
