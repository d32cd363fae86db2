// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace norvalis {

/// Orderings between threads that pass through Qt, told to the thread
/// sanitizer build.
///
/// Qt is not built with the sanitizer, which sees neither its locks nor its
/// atomics: what one thread did before a queued call or before QThread::wait
/// returned is ordered before what the other does after, but the sanitizer
/// cannot tell, and reports the two as a race. A thread that hands over calls
/// `handOver(token)` after its part; the other calls `takeOver(token)` before
/// its own, with the same token. In every other build they are nothing.
namespace qthandover {

inline void handOver([[maybe_unused]] const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void *>(token));
#endif
}

inline void takeOver([[maybe_unused]] const void *token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void *>(token));
#endif
}

} // namespace qthandover
} // namespace norvalis
