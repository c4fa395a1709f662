// Memory advice through madvise.
#include "platform/memory.h"
#include <sys/mman.h>
#include <unistd.h>
#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace platform {

namespace {

// Below this a range is left to the ordinary faults: the calls would cost
// more than the faults they save.
constexpr size_t kLargeRange = size_t{1} << 21;
// The large page of x86-64.
constexpr uintptr_t kLargePage = uintptr_t{1} << 21;

}  // namespace

void PrepareForWriting(void* at, size_t bytes) {
    if (!at || bytes < kLargeRange) return;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(at), end = begin + bytes;
    // Large pages only inside the range: the advice holds for every page it
    // names, and the pages around it may belong to other blocks.
    const uintptr_t largeBegin = (begin + kLargePage - 1) & ~(kLargePage - 1), largeEnd = end & ~(kLargePage - 1);
    if (largeEnd > largeBegin)
        (void)madvise(reinterpret_cast<void*>(largeBegin), largeEnd - largeBegin, MADV_HUGEPAGE);
    // Mapping the pages in advance leaves what they hold as it is, so the
    // range may widen to whole pages.
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = begin & ~(page - 1), last = (end + page - 1) & ~(page - 1);
    (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

}  // namespace platform
