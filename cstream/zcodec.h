// zlib behind internal names: the library exports entry points called
// "compress" and "uncompress" itself, so it never calls zlib's by name.
#pragma once
#include <cstdint>
#include <vector>

namespace cstream_internal {

// zlib format. False when the output does not fit *destLength bytes.
bool DeflateInto(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength);
bool InflateInto(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength);
// Deflates into a growing vector.
bool DeflateAll(const uint8_t* source, uint32_t sourceLength, std::vector<uint8_t>& out);

}  // namespace cstream_internal
