// Byte-order reversal in place, for servers reading or writing formats of
// the other byte order.
#include <cstdint>
#include <utility>
#include "files/published.h"

void SwapBytesAny(void* address, int32_t count) {
    if (!address || count < 2) return;
    auto* bytes = static_cast<uint8_t*>(address);
    for (int32_t i = 0; i < count / 2; ++i) std::swap(bytes[i], bytes[count - 1 - i]);
}

void SwapBytes(void* address, int32_t size) {
    if (size == 2 || size == 4 || size == 8) SwapBytesAny(address, size);
}

void SwapDouble(void* address) { SwapBytesAny(address, 8); }

// 32 bits on every platform, whatever the name says.
void SwapLong(void* address) { SwapBytesAny(address, 4); }

void SwapShort(void* address) { SwapBytesAny(address, 2); }
