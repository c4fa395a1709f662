// Advice to the operating system about memory the mode is about to fill.
#pragma once
#include <cstddef>

namespace platform {

// Says that every byte of [at, at + bytes) of a heap block is about to be
// written: large ranges are then backed by large pages where the system
// offers them, and mapped in one call rather than one fault per page. The
// contents never change; where the system takes no such advice, nothing
// happens.
void PrepareForWriting(void* at, size_t bytes);

}  // namespace platform
