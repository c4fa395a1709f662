// The stream-library forwarders: the mode and everyone reaching the mode's
// published names call the library through these. Each gives 0 (NULL)
// when the library or its entry is missing. Declared in namespace cstream
// so that they never clash with the library's own symbols.
#pragma once
#include "host/cstream_api.h"

namespace cstream {

#define CSTREAM_FORWARDER(ret, name, params, args) ret name params;
CSTREAM_ENTRIES(CSTREAM_FORWARDER)
#undef CSTREAM_FORWARDER

// Published under these names in place of "compress" and "uncompress".
int32_t QY_compress(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength);
int32_t QY_uncompress(uint8_t* dest, uint32_t* destLength, const uint8_t* source, uint32_t sourceLength);

}  // namespace cstream
